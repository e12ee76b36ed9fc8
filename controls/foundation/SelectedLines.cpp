/*
 * Carries a field layout between a string list and a dataset, one tab-separated line per shown
 * field. Applying it takes two passes: the lines are first parsed against the dataset's fields,
 * then every field is hidden and the named ones are set up and shown again. The reverse direction
 * writes the visible fields out as lines of the same form.
 */
#include "controls/foundation/SelectedLines.h"

#include <vector>

#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

struct SelectedLine {
  Integer index;
  TField* field;
  Integer width;
  String title;
};

// Reads every line first, so that a bad width leaves the fields as they were.
std::vector<SelectedLine> ReadSelected(TDataSet* dataSet, TStrings* selected) {
  std::vector<SelectedLine> lines;
  for (int i = 0; selected && i < selected->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(selected->Strings(i), kTabItemSeparator);
    TField* field = dataSet->FindField(SettingItem(items, 0));
    if (!field) continue;
    // Only lines of known fields get here, so a bad width on a line for a missing field raises
    // nothing. The index is the line's own position in the list, so skipped lines still count.
    lines.push_back({i, field, StrToInt(SettingItem(items, 1)), SettingItem(items, 2)});
  }
  return lines;
}

// Enables the dataset's controls again however the block is left.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(TDataSet* dataSet) : dataSet_(dataSet) { dataSet_->DisableControls(); }
  ~ControlsDisabled() { dataSet_->EnableControls(); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  TDataSet* dataSet_;
};

}  // namespace

void ApplySelectedToFields(TDataSet* DataSet, TStrings* Selected) {
  if (!DataSet) return;
  const std::vector<SelectedLine> lines = ReadSelected(DataSet, Selected);
  ControlsDisabled disabled(DataSet);
  // A copy: moving a field reorders the dataset's list.
  const std::vector<TField*> fields(DataSet->Fields()->begin(), DataSet->Fields()->end());
  for (TField* field : fields) field->SetVisible(false);
  // With fields A, B, C and lines for C then A, C moves to index 0, giving C, A, B, and A keeps
  // index 1; B stays hidden. A field named twice ends with the later line's settings.
  for (const SelectedLine& line : lines) {
    line.field->SetDisplayWidth(line.width);
    line.field->SetDisplayLabel(line.title);
    line.field->SetIndex(line.index);
    line.field->SetVisible(true);
  }
}

void GetSelectedFromFields(TDataSet* DataSet, TStrings* Strings) {
  Strings->Clear();
  if (!DataSet) return;
  for (TField* field : *DataSet->Fields()) {
    if (!field->Visible()) continue;
    Strings->Add(field->FieldName() + kTabItemSeparator + IntToStr(field->DisplayWidth()) + kTabItemSeparator +
                 field->DisplayLabel());
  }
}

bool FindFieldInSelected(TStrings* Strings, const String& FieldName, Integer& Index) {
  const Integer found = FindSettingLine(Strings, FieldName, kTabItemSeparator);
  if (found < 0) return false;
  Index = found;
  return true;
}

void FieldNameFromDisplayLabel(TDataSet* DataSet, const String& DisplayLabel, String& FieldName) {
  FieldName.clear();
  if (!DataSet) return;
  // Both sides are converted, so "Ship~Date" finds a field labelled "ship date"; the first match
  // wins.
  const String wanted = ReplaceChar(DisplayLabel, '~', ' ');
  for (TField* field : *DataSet->Fields()) {
    if (!SameText(ReplaceChar(field->DisplayLabel(), '~', ' '), wanted)) continue;
    FieldName = field->FieldName();
    return;
  }
}
