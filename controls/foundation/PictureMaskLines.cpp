/*
 * Reads, writes and checks the picture masks that a component keeps as text lines, one for a
 * field. Getting and setting both look the line up by field name and then consult the table, whose
 * own picture overrides the line's mask. Getting may therefore also write, when it finds a mask
 * that the table's picture replaces. Validation uses the same lookup, so typing and posting follow
 * the same mask.
 */
#include "controls/foundation/PictureMaskLines.h"

#include <vector>

#include "controls/foundation/Intl.h"
#include "controls/foundation/PictureValidator.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/StringList.h"

namespace {

struct MaskLine {
  String mask;
  bool autoFill = false;
  bool flag = false;
};

// Item 0 is the field name. "Zip", "#####", "T", "F" joined by tabs gives the mask "#####",
// autoFill true and flag false.
MaskLine ReadMaskLine(const String& line) {
  const std::vector<String> items = SplitSettingLine(line, kTabItemSeparator);
  return {SettingItem(items, 1), SettingItem(items, 2) == "T", SettingItem(items, 3) == "T"};
}

}  // namespace

void GetFieldPictureMask(TComponent* Component, const String& FieldName, bool UseTableMask, bool& Flag,
                         bool& AutoFill, String& Mask) {
  // Results are set to their defaults first, so they are defined even when no line is found.
  Mask.clear();
  AutoFill = true;
  Flag = true;
  TStrings* lines = GetPictureMasksProp(Component);
  const Integer index = FindSettingLine(lines, FieldName, kTabItemSeparator);
  if (index >= 0) {
    const MaskLine line = ReadMaskLine(lines->Strings(index));
    Mask = line.mask;
    AutoFill = line.autoFill;
    Flag = line.flag;
  }
  // Callers that want just the stored line stop here, and nothing is written.
  if (!UseTableMask) return;
  String tablePicture;
  GetParadoxPictureFor(dynamic_cast<TDataSet*>(Component), FieldName, tablePicture);
  if (tablePicture.empty()) return;
  // The table's picture is written over the line's mask, keeping the line's switches.
  if (!Mask.empty()) SetFieldPictureMask(Component, FieldName, String(), false, true, true, Flag, AutoFill);
  Mask = tablePicture;
}

// Merges the arguments with the existing line, then stores, adds or deletes it. For a field with
// its own table picture, that picture replaces the mask passed in.
void SetFieldPictureMask(TComponent* Component, const String& FieldName, const String& Mask, bool SetFlag,
                         bool SetAutoFill, bool SetMask, bool Flag, bool AutoFill) {
  TStrings* lines = GetPictureMasksProp(Component);
  if (!lines) return;
  String mask = Mask;
  String tablePicture;
  GetParadoxPictureFor(dynamic_cast<TDataSet*>(Component), FieldName, tablePicture);
  if (!tablePicture.empty()) mask = tablePicture;

  const Integer index = FindSettingLine(lines, FieldName, kTabItemSeparator);
  if (index >= 0) {
    const MaskLine current = ReadMaskLine(lines->Strings(index));
    // Comes after the table's picture, so a caller that leaves the mask unchanged keeps the line's
    // text.
    if (!SetMask) mask = current.mask;
    if (!SetAutoFill) AutoFill = current.autoFill;
    if (!SetFlag) Flag = current.flag;
  }
  // The order of items must match the positions that ReadMaskLine reads.
  const String line = FieldName + kTabItemSeparator + mask + kTabItemSeparator + BoolToTF(AutoFill) +
                      kTabItemSeparator + BoolToTF(Flag);
  // Deleting the line drops its two switches as well; a later read then gives both as true.
  if (index >= 0 && mask.empty())
    lines->Delete(index);
  else if (index >= 0)
    lines->SetStrings(index, line);
  else if (!mask.empty())
    lines->Add(line);
}

void ValidatePictureMasks(TDataSet* DataSet, const TwwInvalidValueEvent& OnInvalidValue) {
  if (!DataSet || !GetPictureMasksProp(DataSet)) return;
  for (TField* field : *DataSet->Fields()) {
    bool flag = false;
    bool autoFill = false;
    String mask;
    GetFieldPictureMask(DataSet, field->FieldName(), true, flag, autoFill, mask);
    if (mask.empty() || field->ReadOnly() || IsPictureTextComplete(mask, field->AsString())) continue;
    field->FocusControl();
    // Focus and event come before DatabaseError, which throws and so ends both the loop and the
    // post.
    OnInvalidValue.CallIfAssigned(DataSet, field);
    DatabaseError(GlobalIntl->UserMessages()->PictureValidateError + field->DisplayName());
  }
}

bool IsPictureTextComplete(const String& Mask, const String& Text) {
  // A blank value is accepted here; whether the field must be filled is not tested.
  if (Text.empty()) return true;
  String text = Text;
  TwwPictureValidator validator(Mask, false);
  return validator.MatchPicture(text, false) == pmComplete;
}

void GetParadoxPictureFor(TDataSet* Table, const String& FieldName, String& Picture) {
  Picture.clear();
  auto* table = dynamic_cast<TwwTable*>(Table);
  // The field is looked up first, so the table is asked for a picture only for a field it has.
  if (table && table->FindField(FieldName)) table->GetParadoxPicture(FieldName, Picture);
}

bool RefuseMaskForTablePicture(TDataSet* DataSet, const String& FieldName) {
  String picture;
  GetParadoxPictureFor(DataSet, FieldName, picture);
  // Without a table picture the caller may go on and no message appears.
  if (picture.empty()) return false;
  MessageDlg(PictureMaskWarnings::TablePictureDefined, mtWarning, TMsgDlgButtons{mbOK});
  return true;
}
