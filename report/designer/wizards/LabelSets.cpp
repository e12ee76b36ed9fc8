/*
 * Turns comma-separated label stock rows into definitions, applies a definition to a report, and
 * keeps the registry of label sets. A row goes through GetLabelDefinition, which checks it field
 * by field with RowReader, and the result is then handed to ApplyToReport. The list functions
 * search the registry by printer kind and product name and attach the set to each entry, so a
 * caller can get from a chosen entry back to its set.
 */
#include "report/designer/wizards/LabelSets.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/BandedReport.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

constexpr std::size_t kShortStringLength = 255;
// Fields 0 to 13 are present in each valid row; the column positions follow from field 14 on.
constexpr int kFixedFields = 14;

std::vector<TppLabelSetClass>& Registry() {
  // Being local to the function, the list is built on first use, so a set can be registered at any
  // point of start-up.
  static std::vector<TppLabelSetClass> registry;
  return registry;
}

// The rows are written with "." decimals; the user's settings must neither be read nor changed.
const TFormatSettings& RowSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

class RowReader {
 public:
  // Only references to the set and the fields are kept, so both must outlive the reader.
  RowReader(const TppLabelSet& aSet, int aIndex, const TStrings& aFields)
      : set_(aSet), index_(aIndex), fields_(aFields) {}

  [[noreturn]] void Fail(const String& reason) const {
    throw EDesignError("Label set \"" + set_.GetProductName() + "\", row " + IntToStr(index_) + ": " + reason);
  }
  Single Number(int field, const char* name) const {
    Extended value = 0;
    if (!TextToFloat(fields_[field], value, RowSettings()))
      Fail(String(name) + " (field " + IntToStr(field) + ") \"" + fields_[field] + "\" is not a number");
    return static_cast<Single>(value);
  }
  Integer Whole(int field, const char* name) const {
    Integer value = 0;
    if (!TryStrToInt(fields_[field], value))
      Fail(String(name) + " (field " + IntToStr(field) + ") \"" + fields_[field] + "\" is not a whole number");
    return value;
  }

 private:
  const TppLabelSet& set_;
  int index_;
  const TStrings& fields_;
};

}  // namespace

// Does not throw on a short or empty row: missing fields count as empty text, and an empty row
// gives just " - ".
String TppLabelSet::GetLabelDescription(int index) const {
  TStringList fields;
  ppParseCommaList(GetLabelText(index), fields);
  const String type = fields.Count() > 0 ? fields[0] : String();
  const String stock = fields.Count() > 1 ? fields[1] : String();
  return stock + " - " + type;
}

void TppLabelSet::GetLabelDefinition(int index, TppLabelDefinition& definition) const {
  TStringList fields;
  ppParseCommaList(GetLabelText(index), fields);
  const RowReader row(*this, index, fields);
  // Checked before any field is read, since the code below indexes fields 0 to 13 without further
  // tests.
  if (fields.Count() < kFixedFields)
    row.Fail("the row has " + IntToStr(fields.Count()) + " fields, at least " + IntToStr(kFixedFields) + " needed");

  // Filled aside so that a bad row leaves the caller's record as it was.
  TppLabelDefinition result;
  result.SetName = GetProductName().substr(0, kShortStringLength);
  result.DotMatrix = IsDotMatrix();
  result.LabelType = fields[0].substr(0, kShortStringLength);
  result.StockName = fields[1].substr(0, kShortStringLength);
  result.LabelWidth = row.Number(2, "label width");
  result.LabelHeight = row.Number(3, "label height");
  result.PaperWidth = row.Number(4, "paper width");
  result.PaperHeight = row.Number(5, "paper height");
  result.TopMargin = row.Number(6, "top margin");
  result.BottomMargin = row.Number(7, "bottom margin");
  result.LeftMargin = row.Number(8, "left margin");
  result.RightMargin = row.Number(9, "right margin");
  const Integer orientation = row.Whole(10, "orientation");
  if (orientation != 0 && orientation != 1) row.Fail("orientation " + IntToStr(orientation) + " is neither 0 nor 1");
  result.Orientation = static_cast<Byte>(orientation);
  // Paper wider than it is high counts as landscape even if the row says 0: 11 by 8.5 gives
  // orientation 1.
  if (result.PaperWidth > result.PaperHeight) result.Orientation = 1;
  result.Gap = row.Number(11, "gap");
  const Integer units = row.Whole(12, "units");
  // The range is tested on the whole number, before the narrowing to Byte could turn a bad value
  // such as 256 into a valid one.
  if (units < 0 || units > static_cast<Integer>(utMMThousandths)) row.Fail("units " + IntToStr(units) + " unknown");
  result.Units = static_cast<Byte>(units);
  const Integer count = row.Whole(13, "column count");
  // ColumnPositions has room for kMaxColumns entries, so this bound protects the loop that fills
  // it.
  if (count < 0 || count > TppLabelDefinition::kMaxColumns)
    row.Fail("column count " + IntToStr(count) + " outside 0 to " + IntToStr(TppLabelDefinition::kMaxColumns));
  // Three columns need at least 14 + 3 = 17 fields. Further fields are ignored.
  if (fields.Count() < kFixedFields + count)
    row.Fail(IntToStr(count) + " columns but " + IntToStr(fields.Count() - kFixedFields) + " positions");
  result.ColumnCount = count;
  for (int k = 0; k < count; ++k) result.ColumnPositions[k] = row.Number(kFixedFields + k, "column position");
  definition = result;
}

void TppLabelSet::ApplyToReport(const TppLabelDefinition& definition, TppBandedReport* report) {
  if (!report) return;
  // A definition need not come from GetLabelDefinition, so the units are tested again before the
  // cast, and before the report is touched.
  if (definition.Units > static_cast<Byte>(utMMThousandths))
    throw EDesignError("Label units " + IntToStr(static_cast<Integer>(definition.Units)) + " unknown");
  // The units go first because all the lengths set below are expressed in them.
  report->SetUnits(static_cast<TppUnitType>(definition.Units));

  TppPrinterSetup* setup = report->PrinterSetup();
  setup->SetOrientation(definition.Orientation == 1 ? poLandscape : poPortrait);
  setup->SetPaperWidth(definition.PaperWidth);
  setup->SetPaperHeight(definition.PaperHeight);
  setup->SetMarginLeft(definition.LeftMargin);
  setup->SetMarginTop(definition.TopMargin);
  setup->SetMarginBottom(definition.BottomMargin);
  setup->SetMarginRight(definition.RightMargin);

  TppBand* detail = report->GetDetailBand();
  detail->SetHeight(definition.LabelHeight);
  if (auto* band = dynamic_cast<TppCustomBand*>(detail)) band->SetBottomOffset(definition.Gap);

  report->SetColumns(definition.ColumnCount);
  TStrings* positions = report->ColumnPositions();
  // Cleared in any case, so a report going from several columns to one keeps no old positions.
  positions->Clear();
  if (report->Columns() > 1) {
    // The count is read back from the report, so it is capped at what the definition's array can
    // hold.
    const int shown = std::min<Integer>(report->Columns(), TppLabelDefinition::kMaxColumns);
    for (int k = 0; k < shown; ++k) positions->Add(FloatToStr(definition.ColumnPositions[k]));
  }
  report->SetColumnWidth(definition.LabelWidth);

  // Deleting null does nothing, so a report without one of these bands needs no test.
  delete report->GetHeaderBand();
  delete report->GetFooterBand();
}

void ppRegisterLabelSet(TppLabelSetClass aSet) {
  auto& registry = Registry();
  // A null set or one already listed is ignored, which makes repeated registration harmless.
  if (aSet && std::find(registry.begin(), registry.end(), aSet) == registry.end()) registry.push_back(aSet);
}

void ppUnregisterLabelSet(TppLabelSetClass aSet) {
  auto& registry = Registry();
  // Removing a set that is not listed leaves the registry unchanged.
  registry.erase(std::remove(registry.begin(), registry.end(), aSet), registry.end());
}

void ppGetLabelProducts(bool aDotMatrix, TStrings* aList) {
  aList->Clear();
  // The registry holds const sets while the list takes plain object pointers, hence the cast. The
  // instances are shared statics, so the list does not own them.
  for (TppLabelSetClass set : Registry())
    if (set->IsDotMatrix() == aDotMatrix) aList->AddObject(set->GetProductName(), const_cast<TppLabelSet*>(set));
}

void ppGetLabels(const String& aProductName, bool aDotMatrix, TStrings* aList) {
  aList->Clear();
  for (TppLabelSetClass set : Registry()) {
    // The name alone is not enough: "Avery Standard" is both a laser and a dot matrix set.
    if (set->IsDotMatrix() != aDotMatrix || !SameText(set->GetProductName(), aProductName)) continue;
    auto* object = const_cast<TppLabelSet*>(set);
    // A row is added even if its description is empty, because an entry's position must stay equal
    // to its row index. The search ends with the first matching set.
    for (int i = 0; i < set->GetLabelCount(); ++i) aList->AddObject(set->GetLabelDescription(i), object);
    return;
  }
}

void RegisterLabelSets() {
  ppRegisterLabelSet(ppLabelSetClass<TppAveryA4A5LaserJetLabels>());
  ppRegisterLabelSet(ppLabelSetClass<TppAveryUKDotMatrixLabels>());
  ppRegisterLabelSet(ppLabelSetClass<TppAveryFranceDotMatrixLabels>());
  ppRegisterLabelSet(ppLabelSetClass<TppAveryStdDotMatrixLabels>());
  ppRegisterLabelSet(ppLabelSetClass<TppAveryStdLaserJetLabels>());
}

void UnregisterLabelSets() {
  ppUnregisterLabelSet(ppLabelSetClass<TppAveryStdLaserJetLabels>());
  ppUnregisterLabelSet(ppLabelSetClass<TppAveryStdDotMatrixLabels>());
  ppUnregisterLabelSet(ppLabelSetClass<TppAveryFranceDotMatrixLabels>());
  ppUnregisterLabelSet(ppLabelSetClass<TppAveryUKDotMatrixLabels>());
  ppUnregisterLabelSet(ppLabelSetClass<TppAveryA4A5LaserJetLabels>());
}
