/*
 * Turns a kind and a data type into the printed text of a calculated component. System kinds take
 * their value from the clock and the engine's current page when asked, while the custom kind
 * formats whichever slot customType_ selects. During printing Compute lets OnCalc fill those
 * slots, GetValueText then formats them, and the cache pair carries them from page to page.
 * Loading an old layout only flags its calcs in ConvertFromVersion; ppReplaceLegacyCalcs later
 * swaps the flagged ones for variables, band by band.
 */
#include "report/engine/Calc.h"

#include <cstring>
#include <vector>

#include "platform/components/Reader.h"
#include "platform/runtime/Clock.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Variable.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// DrawComponent, then the Boolean, date-time, Integer and Double slots, naturally aligned.
constexpr Integer kCalcRecordSize = 32;
// The two flags share the first eight bytes, so the date-time starts on a multiple of 8; the
// Double at 24 ends the record at 32. Save and restore both use these offsets, so they can only
// move together.
constexpr int kCalcDrawAt = 0, kCalcBooleanAt = 1, kCalcDateTimeAt = 8, kCalcIntegerAt = 16, kCalcDoubleAt = 24;
// GetDescription indexes this table with the kind's ordinal, so the entries have to keep the order
// of the kinds that precede ctCustom.
constexpr int kCalcTypeMessages[] = {303, 304, 305, 306, 307, 308, 309, 310, 311};

// These kinds yield finished text, which GetValueText takes as it is, without applying the display
// format.
bool IsPageTextKind(TppCalcType kind) { return kind == ctPageSet || kind == ctPageSetDesc || kind == ctPageNoDesc; }

}  // namespace

TppCalc::TppCalc(TComponent* AOwner) : TppCustomText(AOwner) {
  SetDrawCommandClass(TppDrawCalc::StaticClass());
  SetDefaultProp("CalcType", etValueList);
  // The cache calls below pass a bare record pointer with no length, so this size has to equal
  // that of their buffers.
  SetCacheRecordSize(kCalcRecordSize);
}

// The page texts and ctCustom fall to the default, so picking ctCustom outside streaming starts
// with dtString until SetCustomType changes it.
TppDataType TppCalc::DataTypeOfKind(TppCalcType aKind) {
  switch (aKind) {
    case ctDate: return dtDate;
    case ctDateTime:
    case ctPrintDateTime: return dtDateTime;
    case ctPageCount:
    case ctPageNo: return dtInteger;
    case ctTime: return dtTime;
    default: return dtString;
  }
}

void TppCalc::SetCalcType(TppCalcType value) {
  calcType_ = value;
  // While streaming only the kind is stored, so a type read from the layout survives: ctCustom
  // with dtDouble stays dtDouble, where the assignment below would turn it into dtString.
  if (IsReadingOrLoading()) return;
  customType_ = DataTypeOfKind(value);
  if (InDesigner() && !IsPrinting()) {
    SetCaption(GetText());
    PropertyChanged();
  }
}

void TppCalc::SetCustomType(TppDataType value) {
  // For system kinds the type must stay the one derived from the kind, because GetValueText
  // formats with it; other assignments are dropped silently.
  if (!IsReadingOrLoading() && calcType_ != ctCustom) return;
  customType_ = value;
}

void TppCalc::SetDisplayFormat(const String& value) {
  inherited::SetDisplayFormat(value);
  if (InDesigner() && !IsPrinting()) SetCaption(GetText());
}

Variant TppCalc::SystemValue() {
  // Without a report, or outside printing, the calc shows page 1 of 1 and the current time, which
  // gives the designer a sample.
  Integer pageNo = 1;
  Integer pageCount = 1;
  TDateTime printDateTime = Now();
  TppCustomReport* report = GetReport();
  if (report && IsPrinting()) {
    TppPage* page = report->Engine()->Page();
    pageNo = page->PageNo();
    pageCount = page->PageCount();
    // A page time of 0 counts as not set, and the current time stays.
    if (page->PrintDateTime() != 0) printDateTime = page->PrintDateTime();
  }
  switch (calcType_) {
    case ctDate: return Variant::FromDate(Date());
    case ctDateTime: return Variant::FromDate(Now());
    case ctPrintDateTime: return Variant::FromDate(printDateTime);
    case ctPageCount: return Variant(pageCount);
    case ctPageNo: return Variant(pageNo);
    case ctTime: return Variant::FromDate(Time());
    case ctPageSet:
    case ctPageSetDesc:
    case ctPageNoDesc: {
      String text;
      ppMakeSystemVarText(ppCalcTypeToVarType(calcType_), pageNo, pageCount, printDateTime, true, text);
      return Variant(text);
    }
    default: return Variant();
  }
}

void TppCalc::GetValueText(String& aText) {
  aText.clear();
  Variant value;
  // Tested first, so that an ordinal beyond the known kinds leaves the text empty instead of
  // reaching the formatting branch at the end.
  if (calcType_ > ctCustom) {
    // nothing to show
  } else if (IsPageTextKind(calcType_)) {
    value = SystemValue();
    aText = value.AsString();
  } else if (calcType_ == ctCustom) {
    // Compute does not run OnCalc outside printing, so the slots hold nothing worth showing here.
    if (InDesigner() && !IsPrinting()) {
      aText = "Custom";
    } else {
      // Setting a slot does not change customType_. A handler that calls SetAsInteger(5) while the
      // type is dtDouble therefore prints double_, not 5.
      switch (customType_) {
        case dtBoolean: value = Variant(boolean_); break;
        case dtDate:
        case dtTime:
        case dtDateTime: value = Variant::FromDate(dateTime_); break;
        case dtInteger: value = Variant(integer_); break;
        case dtDouble: value = Variant(double_); break;
        case dtString: value = Variant(customText_); break;
        default: break;
      }
      if (!value.IsEmpty()) aText = ppFormatValue(GetDisplayFormat(), customType_, value);
    }
  } else {
    value = SystemValue();
    aText = ppFormatValue(GetDisplayFormat(), customType_, value);
  }
  // Runs last and on every path, so a handler can replace the text even where the value is empty
  // or the kind shows nothing.
  OnFormat.CallIfAssigned(this, GetDisplayFormat(), customType_, value, aText);
}

void TppCalc::SetText(const String& value) {
  if (calcType_ != ctCustom) return;
  customText_ = value;
  // The type has to change with the text, or GetValueText would go on reading another slot.
  customType_ = dtString;
  inherited::SetText(value);
}

void TppCalc::Reset() {
  inherited::Reset();
  boolean_ = false;
  integer_ = 0;
  double_ = 0;
  customText_.clear();
  // The date-time slot restarts at the current time rather than zero, and customType_ is kept, so
  // the next result is read from the same slot.
  dateTime_ = Now();
}

void TppCalc::Compute() {
  if (calcType_ != ctCustom || !IsPrinting()) return;
  // The reset comes before the handler, so the handler decides what is printed. If it adds 10 to
  // AsDouble on three calls from zero, the result is 30 without ResetOnCompute and 10 with it.
  if (ResetOnCompute()) Reset();
  OnCalc.CallIfAssigned(this);
}

void TppCalc::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  if (auto* command = dynamic_cast<TppDrawCalc*>(aDrawCommand)) command->SetCalcType(calcType_);
  // Set outside the cast, so a command of another class still learns the data type.
  aDrawCommand->SetDataType(customType_);
}

void TppCalc::ConvertFromVersion(Integer aVersion) {
  inherited::ConvertFromVersion(aVersion);
  // Both tests can apply: version 2500 gets its type from the kind and is flagged, 3500 is only
  // flagged, and 4000 is left alone.
  if (aVersion < 3000) customType_ = DataTypeOfKind(calcType_);
  if (aVersion < 3999) replaceAfterLoad_ = true;
}

void TppCalc::SaveStateToCache(Integer aPageNo) {
  // Zeroed so that the gaps between the slots hold fixed bytes.
  Byte record[kCalcRecordSize] = {};
  record[kCalcDrawAt] = DrawComponent() ? 1 : 0;
  record[kCalcBooleanAt] = boolean_ ? 1 : 0;
  std::memcpy(record + kCalcDateTimeAt, &dateTime_, sizeof dateTime_);
  std::memcpy(record + kCalcIntegerAt, &integer_, sizeof integer_);
  std::memcpy(record + kCalcDoubleAt, &double_, sizeof double_);
  WriteCacheRecord(aPageNo, record);
}

void TppCalc::RestoreStateFromCache(Integer aPageNo) {
  Byte record[kCalcRecordSize] = {};
  // With no record for the page, the current values stay untouched.
  if (!ReadCacheRecord(aPageNo, record)) return;
  SetDrawComponent(record[kCalcDrawAt] != 0);
  boolean_ = record[kCalcBooleanAt] != 0;
  std::memcpy(&dateTime_, record + kCalcDateTimeAt, sizeof dateTime_);
  std::memcpy(&integer_, record + kCalcIntegerAt, sizeof integer_);
  std::memcpy(&double_, record + kCalcDoubleAt, sizeof double_);
}

String TppCalc::GetDescription() {
  // ctCustom has no message in the table, and an ordinal above it gives an empty text, so the
  // table is not read past its end.
  const String kind = calcType_ == ctCustom ? String("Custom")
                      : calcType_ < ctCustom ? ppLoadStr(kCalcTypeMessages[static_cast<int>(calcType_)])
                                             : String();
  return Name() + ": " + kind;
}

void TppCalc::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  for (int message : kCalcTypeMessages) aList->Add(ppLoadStr(message));
  aList->Add("Custom");
}

void TppCalc::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts named the custom type by a field type.
  Filer->DefineProperty(
      "DataType",
      [this](TReader& reader) {
        // Only reading is provided for this property; a saved layout carries the type as
        // CustomType.
        const String name = reader.ReadIdent();
        struct Mapping {
          const char* FieldType;
          TppDataType DataType;
        };
        static const Mapping mappings[] = {
            {"ftString", dtString},   {"ftSmallint", dtInteger}, {"ftInteger", dtInteger}, {"ftWord", dtInteger},
            {"ftBytes", dtInteger},   {"ftFloat", dtDouble},     {"ftCurrency", dtDouble}, {"ftBoolean", dtBoolean},
            {"ftDate", dtDate},       {"ftTime", dtTime},        {"ftDateTime", dtDateTime}};
        // An unlisted name leaves the type as it was; ftCurrency, for one, becomes dtDouble.
        for (const Mapping& m : mappings)
          if (SameText(name, m.FieldType)) customType_ = m.DataType;
      },
      nullptr, false);
}

void TppCalc::Publish(TPublisher<TppCalc>& p) {
  p.Property("Alignment", &TppCalc::Alignment, [](TppCalc& c, TAlignment v) { c.SetAlignment(v); })
      .Default(taLeftJustify);
  // The default repeats the initial value of calcType_, so the two have to change together.
  p.Property("CalcType", &TppCalc::CalcType, &TppCalc::SetCalcType).Default(ctDate);
  p.Property("CustomType", &TppCalc::CustomType, &TppCalc::SetCustomType);
  p.Property("DisplayFormat", &TppCalc::GetDisplayFormat,
             [](TppCalc& c, const String& value) { c.SetDisplayFormat(value); });
  p.Property("OnCalc", &TppCalc::OnCalc);
  p.Property("OnFormat", &TppCalc::OnFormat);
  p.Property("OnGetText", &TppCalc::OnGetText);
  PublishTextAppearance(p, true);
  PublishComponentBasics(p);
}

// ---- replacing calcs of old layouts ----

namespace {

// Names are not copied here, because the calc still holds them at this point.
void CopyLooks(TppCalc* aCalc, TppCustomVariable* aTarget) {
  aTarget->SetAlignment(aCalc->Alignment());
  aTarget->SetAutoSize(aCalc->AutoSize());
  aTarget->SetColor(aCalc->Color());
  aTarget->SetDisplayFormat(aCalc->GetDisplayFormat());
  aTarget->SetFont(aCalc->Font());
  aTarget->SetTransparent(aCalc->Transparent());
  aTarget->SetVisible(aCalc->Visible());
  aTarget->SetWordWrap(aCalc->WordWrap());
  aTarget->OnDrawCommandClick = aCalc->OnDrawCommandClick;
  aTarget->OnDrawCommandCreate = aCalc->OnDrawCommandCreate;
  aTarget->OnGetText = aCalc->OnGetText;
  aTarget->OnPrint = aCalc->OnPrint;
  // The place last: sizing to a caption would move it.
  aTarget->SetBounds(aCalc->mmLeft(), aCalc->mmTop(), aCalc->mmWidth(), aCalc->mmHeight());
}

TppCustomVariable* ReplacementOf(TppCalc* aCalc, TppBand* aBand) {
  TComponent* owner = aCalc->Owner();
  if (aCalc->CalcType() == ctCustom) {
    auto* variable = new TppVariable(owner);
    variable->SetBand(aBand);
    variable->SetDataType(aCalc->CustomType());
    // The calc's handler is kept apart in OldOnCalc.
    variable->OldOnCalc = aCalc->OnCalc;
    variable->OnFormat = aCalc->OnFormat;
    return variable;
  }
  auto* variable = new TppSystemVariable(owner);
  // In its band first, so that a page-count kind finds the report it sets to two passes.
  variable->SetBand(aBand);
  variable->SetVarType(ppCalcTypeToVarType(aCalc->CalcType()));
  variable->OnFormat = aCalc->OnFormat;
  return variable;
}

}  // namespace

void ppReplaceLegacyCalcs(TppCustomReport* aReport) {
  if (!aReport) return;
  for (int b = 0; b < aReport->BandCount(); ++b) {
    TppBand* band = aReport->GetBand(b);
    // Collected first, because the replacing loop adds to and removes from the band's list, which
    // would upset a walk by index.
    std::vector<TppCalc*> calcs;
    for (int i = 0; i < band->GetObjectCount(); ++i)
      if (auto* calc = dynamic_cast<TppCalc*>(band->GetObject(i)); calc && calc->ReplaceAfterLoad())
        calcs.push_back(calc);
    for (TppCalc* calc : calcs) {
      // The position and both names are taken while the calc still exists. In a band A, calc, B
      // the index is 1; once the calc is gone and the replacement moved to 1, the order is A,
      // replacement, B.
      const int index = band->IndexOfObject(calc);
      TppCustomVariable* replacement = ReplacementOf(calc, band);
      CopyLooks(calc, replacement);
      const String name = calc->Name();
      const String userName = calc->UserName();
      delete calc;
      // The calc's place in the band's order, then its names, now free.
      band->MoveObject(band->IndexOfObject(replacement), index);
      replacement->SetName(name);
      replacement->SetUserName(userName);
    }
  }
}
