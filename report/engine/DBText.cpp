/*
 * Turns one pipeline field into display text and decides at each print attempt whether that text
 * appears. The engine's traversal event reaches EventNotify, which runs Compute; CheckPriorValue
 * then compares the new text with the stored one, and AfterPrintPosition uses the result to print
 * or suppress. Init and Reset clear this shared state at the start of a run and after a reset
 * group break, and the cache methods save and restore it per page. The second half describes the
 * same properties to scripts through one table.
 */
#include "report/engine/DBText.h"

#include <cstring>

#include "platform/components/ClassRegistry.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Group.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The literal that keeps the first repeated value after a regenerated page suppressed.
const char* const kIgnorePriorValue = "Ignore";
// The last byte in use is offset 9; the two bytes after it pad the record to a multiple of the
// 4-byte page number.
constexpr Integer kDBTextRecordSize = 12;

// Strings are left out, so a text field holding "0" still prints under BlankWhenZero. Dates count
// because their value is read as a double.
bool IsZeroableVarType(TVarType type) {
  // Any integer width a field may hand out counts too.
  return VarTypeIsInteger(type) || type == varSingle || type == varDouble || type == varCurrency ||
         type == varDate;
}

bool IsZero(const Variant& value) {
  if (value.VarType() == varCurrency) return value.AsCurrency().Units() == 0;
  return value.AsDouble() == 0.0;
}

// Null is not an empty string here; GetValueText treats the two differently.
bool IsEmptyString(const Variant& value) {
  if (value.VarType() == varString) return value.AsString().empty();
  if (value.VarType() == varOleStr) return value.AsWideString().empty();
  return false;
}

bool GroupKeptTogether(TppCommunicator* aGroup) {
  auto* group = dynamic_cast<TppGroup*>(aGroup);
  return group && group->KeptTogether();
}

}  // namespace

TppDBText::TppDBText(TComponent* AOwner) : TppCustomText(AOwner) {
  SetAutoSizeQuietly(false);
  SetDefaultProp("DataField", etList);
  // EventNotify waits for this event to run Compute; Init later adds the component to the report's
  // listeners.
  EventNotifies().Include(ppEvent::EngineTraversal);
  SetCacheRecordSize(kDBTextRecordSize);
}

// ---- switches ----

void TppDBText::SetBlankWhenZero(bool value) {
  if (blankWhenZero_ == value) return;
  blankWhenZero_ = value;
  PropertyChanged();
}

void TppDBText::SetReprintOnSubsequent(bool value) {
  if (reprintOnSubsequent_ == value) return;
  reprintOnSubsequent_ = value;
  ReportChanged();
  PropertyChanged();
}

void TppDBText::SetSuppressRepeatedValues(bool value) {
  if (suppressRepeatedValues_ == value) return;
  suppressRepeatedValues_ = value;
  ReportChanged();
  PropertyChanged();
}

void TppDBText::SetDisplayFormat(const String& value) {
  inherited::SetDisplayFormat(value);
  SetCaption(GetText());
}

void TppDBText::SetDataField(const String& value) {
  inherited::SetDataField(value);
  // Going through Notify rather than setting the caption directly applies its guards, so the
  // caption is refreshed in the designer but not while printing or destroying.
  Notify(this, ppopDataChange);
}

void TppDBText::SetUserName(const String& aUserName) {
  inherited::SetUserName(aUserName);
  if (IsReading()) return;
  // A component being loaded keeps its caption, unless ppcfLoading is set as well; then the
  // refresh goes ahead.
  if (ComponentState().Contains(csLoading) && !(Flags() & ppcfLoading)) return;
  SetCaption(GetText());
}

String TppDBText::GetDescription() {
  if (DataField().empty()) return UserName();
  return UserName() + ": " + DataField();
}

void TppDBText::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove && aOperation != ppopDataChange) return;
  if (!InDesigner() || IsDestroying() || IsPrinting()) return;
  if (aCommunicator && dynamic_cast<TppDrawVariable*>(aCommunicator->Owner())) return;
  SetCaption(GetText());
}

// ---- the value ----

void TppDBText::FieldReadFailed(const Exception& aError) {
  TppCustomReport* report = GetReport();
  // Outside generation this returns and the callers fall back on their own: GetFieldValue gives 0,
  // GetValueText leaves the text empty.
  if (!report || !report->Engine()->Generating()) return;
  report->CancelOnError(aError);
  // A report whose error handling returns still stops.
  throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + aError.Message());
}

// Other exception types than the two caught here reach the caller, which can be a script reading
// FieldValue.
Variant TppDBText::GetFieldValue() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline || DataField().empty()) return Variant(0);
  try {
    return pipeline->GetFieldValue(DataField());
  } catch (const EDataError& error) {
    FieldReadFailed(error);
  } catch (const EConvertError& error) {
    FieldReadFailed(error);
  }
  return Variant(0);
}

// The text is cleared first, so each early return below that assigns nothing prints blank.
void TppDBText::GetValueText(String& aText) {
  aText.clear();
  if (!IsDataAvailable()) {
    if (IsPrinting()) return;
    // The designer without data shows what the text would print.
    if (DataField().empty()) aText = UserName();
    else if (IppPipelineFields* fields = PipelineFields()) aText = fields->GetFieldDisplayName(DataField());
    else aText = DataField();
    return;
  }
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return;
  // A field whose type cannot be determined is formatted as a string instead of failing.
  TppDataType dataType = dtString;
  try {
    dataType = pipeline->GetFieldDataType(DataField());
  } catch (const std::exception&) {
    dataType = dtString;
  }
  // With an OnFormat handler the default formatting runs without the display format; the handler
  // receives the real format and may replace the text.
  const String format = OnFormat.Assigned() ? String() : GetDisplayFormat();
  Variant value;
  // A value that cannot be read prints nothing rather than a made-up 0; while the report
  // generates it stops the run.
  try {
    value = pipeline->GetFieldValue(DataField());
  } catch (const EDataError& error) {
    FieldReadFailed(error);
    return;
  } catch (const EConvertError& error) {
    FieldReadFailed(error);
    return;
  } catch (const EVariantError& error) {
    FieldReadFailed(error);
    return;
  }
  const bool isNull = VarIsNull(value);
  // The raw value is tested, not its formatted text: 0.004 under a two-decimal format still
  // prints, while 0.0 returns here and never reaches OnFormat. Null is kept out because it has no
  // number to compare.
  if (blankWhenZero_ && !isNull && IsZeroableVarType(value.VarType()) && IsZero(value)) return;
  if (IsEmptyString(value)) return;
  // Null in other field types goes on to the formatter and the handler.
  if ((dataType == dtDate || dataType == dtDateTime) && isNull) return;
  try {
    aText = ppFormatValue(format, dataType, value);
  } catch (const EVariantError&) {
    // The handler below still runs after a failed conversion, starting from an empty text.
    aText.clear();
  }
  OnFormat.CallIfAssigned(this, GetDisplayFormat(), dataType, value, aText);
}

// ---- repeated values ----

void TppDBText::ClearPriorValue() {
  alreadyPrinted_ = false;
  // -1 means that no value has been recorded yet; PageStarted tests for it.
  firstPage_ = -1;
  priorValue_.clear();
  priorValueSame_ = false;
  currentText_.clear();
}

Integer TppDBText::AbsolutePageNo() const {
  TppCustomReport* report = GetReport();
  return report ? report->Engine()->AbsolutePageNo() : 0;
}

// Texts A, A, B with A first seen on page 3: the first A differs from the cleared prior value and
// sets firstPage_ to 3, the second is marked the same and leaves the page alone, B starts over.
// ResetOnCompute makes even an equal text count as new.
void TppDBText::CheckPriorValue() {
  currentText_ = GetText();
  const bool guard = suppressRepeatedValues_ && !reprintOnSubsequent_ && ResetGroup() &&
                     !GroupKeptTogether(ResetGroup());
  // The marker is not overwritten in this branch, so each following text also counts as repeated
  // until Reset or Init clears it.
  if (guard && priorValue_ == kIgnorePriorValue) {
    priorValueSame_ = true;
  } else if (ResetOnCompute() || priorValue_ != currentText_) {
    priorValue_ = currentText_;
    priorValueSame_ = false;
    firstPage_ = AbsolutePageNo();
  } else {
    priorValueSame_ = true;
  }
}

void TppDBText::Compute() {
  CheckPriorValue();
  // CheckPriorValue reads the flag, so it is cleared afterwards; the forced new value then holds
  // for one computation.
  SetResetOnCompute(false);
}

void TppDBText::AfterPrintPosition() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  const bool atFirstRecord = pipeline && (pipeline->State() & ppdaFirstRecord) != 0;
  bool prints;
  // A new value prints, and so does the first record while nothing has printed yet, even if its
  // text equals the prior value.
  if (!priorValueSame_ || (atFirstRecord && !alreadyPrinted_)) {
    alreadyPrinted_ = false;
    prints = true;
  } else if (suppressRepeatedValues_) {
    // With firstPage_ 3 and the value repeating on page 4, PageStarted has cleared
    // alreadyPrinted_, so the first repeat there prints and the next is suppressed. On page 3
    // itself repeats stay hidden.
    prints = reprintOnSubsequent_ && AbsolutePageNo() > firstPage_ && !alreadyPrinted_;
  } else {
    prints = DrawComponent();
  }
  if (prints) {
    alreadyPrinted_ = true;
  } else {
    // A suppressed text must also give up its space, or it would leave a gap in the layout.
    SetSpaceUsed(0);
    SetDrawComponent(false);
  }
  // The text just handled is now the prior value, so another print attempt without a new Compute
  // counts as a repeat, unless ResetOnCompute is set.
  CheckPriorValue();
}

// Without reprinting, the flag becomes true here, which also closes the first-record branch of
// AfterPrintPosition on later pages.
void TppDBText::PageStarted() {
  inherited::PageStarted();
  // With reprinting, the value may print once more on the new page.
  if (firstPage_ != -1) alreadyPrinted_ = !reprintOnSubsequent_;
}

void TppDBText::Reset() {
  inherited::Reset();
  ClearPriorValue();
}

void TppDBText::Init() {
  inherited::Init();
  ClearPriorValue();
  // The engine's record notices reach the components through its report.
  if (TppCustomReport* report = GetReport()) report->AddEventNotify(this);
}

void TppDBText::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // The null check matters: without a reset group, a null sender would equal ResetGroup() and
  // clear the state.
  if (aSender && aSender == ResetGroup() && aEventID == ppEvent::GroupAfterBreak) {
    Reset();
    return;
  }
  TppCustomReport* report = GetReport();
  if (report && aSender == report->Engine() && aEventID == ppEvent::EngineTraversal) Compute();
}

// The page-state record, laid out with natural alignment: DrawComponent at 0, AlreadyPrinted
// at 1, FirstPage at 4, PriorValueSame at 8, ResetOnCompute at 9.

void TppDBText::SaveStateToCache(Integer aPageNo) {
  // Zeroing the record gives the padding bytes a fixed content. The prior text itself is not
  // stored, which is why restoring has to work with a marker.
  Byte record[kDBTextRecordSize] = {};
  record[0] = DrawComponent() ? 1 : 0;
  record[1] = alreadyPrinted_ ? 1 : 0;
  std::memcpy(record + 4, &firstPage_, sizeof firstPage_);
  record[8] = priorValueSame_ ? 1 : 0;
  record[9] = ResetOnCompute() ? 1 : 0;
  WriteCacheRecord(aPageNo, record);
}

void TppDBText::RestoreStateFromCache(Integer aPageNo) {
  Byte record[kDBTextRecordSize] = {};
  // Without a record for the page the current state stays as it is.
  if (!ReadCacheRecord(aPageNo, record)) return;
  SetDrawComponent(record[0] != 0);
  alreadyPrinted_ = record[1] != 0;
  std::memcpy(&firstPage_, record + 4, sizeof firstPage_);
  priorValueSame_ = record[8] != 0;
  SetResetOnCompute(record[9] != 0);
  // After a regenerated page the first repeated value stays suppressed until the group resets.
  if (suppressRepeatedValues_ && !reprintOnSubsequent_ && ResetGroup()) priorValue_ = kIgnorePriorValue;
}

// ---- streaming ----

void TppDBText::Publish(TPublisher<TppDBText>& p) {
  p.Property("DataPipeline", &TppDBText::DataPipeline, [](TppDBText& t, TppCommunicator* v) { t.SetDataPipeline(v); });
  p.Property("DataField", &TppDBText::DataField, [](TppDBText& t, const String& v) { t.SetDataField(v); });
  p.Property("DisplayFormat", &TppDBText::GetDisplayFormat,
             [](TppDBText& t, const String& v) { t.SetDisplayFormat(v); });
  // The defaults of the three switches repeat the initializers in the class; change both together.
  p.Property("BlankWhenZero", &TppDBText::BlankWhenZero, &TppDBText::SetBlankWhenZero).Default(false);
  p.Property("ParentDataPipeline", &TppDBText::ParentDataPipeline,
             [](TppDBText& t, bool v) { t.SetParentDataPipeline(v); })
      .Default(true);
  p.Property("ResetGroup", &TppDBText::ResetGroup, [](TppDBText& t, TppCommunicator* v) { t.SetResetGroup(v); });
  p.Property("ReprintOnSubsequent", &TppDBText::ReprintOnSubsequent, &TppDBText::SetReprintOnSubsequent)
      .Default(false);
  p.Property("SuppressRepeatedValues", &TppDBText::SuppressRepeatedValues, &TppDBText::SetSuppressRepeatedValues)
      .Default(false);
  p.Property("OnFormat", &TppDBText::OnFormat);
  PublishTextAppearance(p, false);
  PublishTextSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

namespace {

struct DBTextProp {
  const char* Name;
  TraDataType DataType;
  bool ReadOnly;
};

// Read-only entries are run state. SetPropValue relies on the writable ones being exactly these
// three booleans, so another writable entry needs its own branch there.
const DBTextProp kDBTextProps[] = {
    {"AlreadyPrinted", daBoolean, true},      {"PriorValueSame", daBoolean, true},
    {"FieldValue", daVariant, true},          {"FirstPage", daInteger, true},
    {"PriorValue", daString, true},           {"BlankWhenZero", daBoolean, false},
    {"ReprintOnSubsequent", daBoolean, false}, {"SuppressRepeatedValues", daBoolean, false},
};

const DBTextProp* FindDBTextProp(const String& name) {
  for (const DBTextProp& prop : kDBTextProps)
    if (SameText(name, prop.Name)) return &prop;
  return nullptr;
}

}  // namespace

void TraTppDBTextRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  // Inherited names come first, and a name already listed is not added twice.
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const DBTextProp& prop : kDBTextProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
}

bool TraTppDBTextRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  const DBTextProp* prop = FindDBTextProp(name);
  if (!prop) return inherited::GetPropRec(aClass, name, rec);
  PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  return true;
}

// The caller's buffer is untyped: each branch writes the type the table declares for that name,
// with booleans as one Byte. A mismatch would corrupt the caller's memory.
bool TraTppDBTextRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* text = dynamic_cast<TppDBText*>(object);
  if (!text || !value) return inherited::GetPropValue(object, name, value);
  auto boolean = [value](bool v) { *static_cast<Byte*>(value) = v ? 1 : 0; };
  if (SameText(name, "AlreadyPrinted")) boolean(text->AlreadyPrinted());
  else if (SameText(name, "PriorValueSame")) boolean(text->PriorValueSame());
  else if (SameText(name, "FieldValue")) *static_cast<Variant*>(value) = text->GetFieldValue();
  else if (SameText(name, "FirstPage")) *static_cast<Integer*>(value) = text->FirstPage();
  else if (SameText(name, "PriorValue")) *static_cast<String*>(value) = text->PriorValue();
  else if (SameText(name, "BlankWhenZero")) boolean(text->BlankWhenZero());
  else if (SameText(name, "ReprintOnSubsequent")) boolean(text->ReprintOnSubsequent());
  else if (SameText(name, "SuppressRepeatedValues")) boolean(text->SuppressRepeatedValues());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppDBTextRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* text = dynamic_cast<TppDBText*>(object);
  if (!text || !value) return inherited::SetPropValue(object, name, value);
  const DBTextProp* prop = FindDBTextProp(name);
  if (!prop) return inherited::SetPropValue(object, name, value);
  // Refused here rather than passed on, so the inherited class never sees a write to run state.
  if (prop->ReadOnly) return false;
  // Reading a Byte is valid because the read-only entries, which include the other types, have
  // already been turned away.
  const bool flag = *static_cast<const Byte*>(value) != 0;
  if (SameText(name, "BlankWhenZero")) text->SetBlankWhenZero(flag);
  else if (SameText(name, "ReprintOnSubsequent")) text->SetReprintOnSubsequent(flag);
  else text->SetSuppressRepeatedValues(flag);
  return true;
}

void RegisterDBTextRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBTextRTTI>());
}
