/*
 * Reads the semicolon-style setting lines that tie a field to its editing control, and uses them
 * to find that control or to spot a rich-text field. Where the lines do not mark a field, its blob
 * contents can be sampled instead. Converting rich text to plain text runs it through a rich edit
 * and a stream that the caller keeps between calls.
 */
#include "controls/foundation/EditControlTypes.h"

#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/SettingLines.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Edit.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

bool IsEditControlTypeName(const String& TypeName) {
  return SameText(TypeName, "CustomEdit") || SameText(TypeName, "LookupCombo") || SameText(TypeName, "Combo");
}

bool FindCustomEditControl(TComponent* Component, TComponent* Owner, TField* Field, TWinControl*& Control) {
  if (!Component || !Field) return false;
  TStrings* lines = GetControlTypeProp(GetControlTypeSource(Component, Field->DataSet()));
  if (!lines) return false;
  for (int i = 0; i < lines->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lines->Strings(i), kListItemSeparator);
    if (items.size() < 2 || !SameText(items[0], Field->FieldName())) continue;
    if (!IsEditControlTypeName(items[1]) && items[1] != "RichEdit") continue;
    auto* edit = Owner ? dynamic_cast<TCustomEdit*>(Owner->FindComponent(SettingItem(items, 2))) : nullptr;
    // The first usable line for the field decides: if its third item names no edit, later lines
    // are not tried.
    if (!edit) return false;
    Control = edit;
    return true;
  }
  return false;
}

bool IsRichTextField(TField* Field, bool ReadContent) {
  if (!Field || !Field->IsBlob() || !Field->DataSet()) return false;
  TDataSet* dataSet = Field->DataSet();
  if (TStrings* lines = GetControlTypeProp(dataSet)) {
    const String marker = Field->FieldName() + ";RichEdit";
    // Only the start of each line is compared, case included, so more items may follow the type.
    for (int i = 0; i < lines->Count(); ++i)
      if (lines->Strings(i).compare(0, marker.size(), marker) == 0) return true;
  }
  if (!ReadContent) return false;
  // The blanks make a short, empty or unopened blob fail the comparison: four bytes read leave a
  // blank in the fifth place.
  char head[5] = {' ', ' ', ' ', ' ', ' '};
  if (std::unique_ptr<TStream> blob = dataSet->CreateBlobStream(Field, bmRead)) blob->Read(head, sizeof head);
  return String(head, sizeof head) == "{\\rtf";
}

String RichTextToPlainText(TComponent* Owner, const String& RichText, std::unique_ptr<TMemoryStream>& Stream,
                           TCustomRichEdit*& RichEdit) {
  if (!Stream) Stream = std::make_unique<TMemoryStream>();
  // The stream is reused, so the bytes of a longer earlier text must go before the new ones are
  // written.
  Stream->Clear();
  Stream->Write(RichText.data(), static_cast<Integer>(RichText.size()));
  if (!RichEdit) {
    RichEdit = new TRichEdit(Owner);
    RichEdit->SetVisible(false);
    if (auto* parent = dynamic_cast<TWinControl*>(Owner)) RichEdit->SetParent(parent);
  }
  // With plain text on, the markup itself would be loaded as the text.
  RichEdit->SetPlainText(false);
  // Writing left the position at the end, so loading needs it back at the start.
  Stream->SetPosition(0);
  RichEdit->Lines()->LoadFromStream(*Stream);
  return RichEdit->Text();
}
