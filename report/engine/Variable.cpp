/*
 * Keeps a typed value that is reset and recalculated when chosen report events arrive, and prints
 * it as formatted text. Init links the variable to the senders of its two timings and empties its
 * value slots; during the run EventNotify matches the sender and event id and leads to Reset or
 * Compute, where handlers and scripts may replace the value. The data type selects which slot
 * GetValue, SetValue and GetValueText use. The slots are saved by page number and restored from
 * there, with the string kept in a map beside the fixed-size record. The look-ahead list receives
 * the texts of the first pass under a key that drawing works out again. The last part describes
 * the same properties and events to scripts.
 */
#include "report/engine/Variable.h"

#include <algorithm>
#include <cstring>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Format.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The last field, the Single at 52, takes 4 bytes and so ends the record at 56. A new field needs
// a larger size here, because the constructor passes this number to the cache and both record
// buffers are sized by it.
constexpr Integer kVariableRecordSize = 56;
// Field offsets of the page-state record, naturally aligned.
constexpr int kDrawAt = 0, kResetAt = 1, kBooleanAt = 2, kCharAt = 3, kCurrencyAt = 8, kIntegerAt = 16,
              kDateTimeAt = 24, kDoubleAt = 32, kExtendedAt = 40, kSingleAt = 52;
// The space from 40 to 50 in the record. The copy takes the smaller of this and the type's own
// size, so an Extended with padding gives up its first 10 bytes and an 8-byte one is copied whole.
constexpr std::size_t kExtendedBytes = 10;

// Decides whether a handler replaced the value. A different variant type counts as a change even
// when the numbers agree: an Integer 1 turned into a Double 1.0 goes back through SetValue, which
// converts it to the variable's data type.
bool VariantChanged(const Variant& a, const Variant& b) {
  if (a.VarType() != b.VarType()) return true;
  try {
    return !(a == b);
  } catch (const Exception&) {
    // Values that cannot be compared are taken as changed, so that the handler's result is not
    // dropped.
    return true;
  }
}

// Both range tests depend on the order of the TppVarEventType enumerators. A timing inserted
// between the two ends would join the range.
bool IsGroupTiming(TppVarEventType t) { return t >= veGroupStart && t <= veGroupBeforeFooter; }
bool IsPageTiming(TppVarEventType t) { return t >= vePageStart && t <= veColumnEnd; }

// Copies bytes instead of casting the record pointer, which avoids alignment and aliasing trouble.
// There is no bounds check: the offset plus the size of T must stay inside the record, and T must
// be a plain value type.
template <class T>
void Put(Byte* record, int at, const T& value) {
  std::memcpy(record + at, &value, sizeof value);
}
// The type of the target decides how many bytes are read, so it has to be the type that Put wrote
// at that offset.
template <class T>
void Take(const Byte* record, int at, T& value) {
  std::memcpy(&value, record + at, sizeof value);
}

// Messages of the data type names, in TppDataType order up to dtString.
constexpr int kDataTypeMessages[] = {363, 303, 311, 304, 334, 335, 337, 339, 341, 409, 324};

}  // namespace

// ---- TppCustomVariable -----------------------------------------------------------------

TppCustomVariable::TppCustomVariable(TComponent* AOwner) : TppCustomText(AOwner) {}

// The data type is added after the inherited text settings, so the command carries the type along
// with the text.
void TppCustomVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  aDrawCommand->SetDataType(GetDataType());
}

// ---- TppVariable -----------------------------------------------------------------------

TppVariable::TppVariable(TComponent* AOwner) : TppCustomVariable(AOwner) {
  // PropertiesToDrawCommand casts its command to this class before it fills in look-ahead data;
  // with another class that step would be skipped.
  SetDrawCommandClass(TppDrawVariable::StaticClass());
  SetDefaultProp("DataType", etValueList);
  SetCacheRecordSize(kVariableRecordSize);
  // The mask must exist from the start, as a variable whose timings are never set would otherwise
  // listen to no event ids.
  UpdateEventMask();
}

TppVariable::~TppVariable() = default;

// Passing no other component makes Unsubscribe leave the source even when both slots share it.
// This comes before the inherited part, so that no sender keeps a subscriber that is being
// destroyed.
void TppVariable::BeforeDestruction() {
  Unsubscribe(calcComponent_, nullptr);
  Unsubscribe(resetComponent_, nullptr);
  calcComponent_ = resetComponent_ = nullptr;
  lookAheadList_.reset();
  inherited::BeforeDestruction();
}

// ---- timing ----

void TppVariable::UpdateEventMask() {
  // The ids are kept as fields because EventNotify compares them with each incoming event. The
  // mask is built from nothing, which drops the ids of the former timings; two timings with the
  // same id simply share one entry.
  calcEventId_ = ppVarEventTypeToEventId(calcType_);
  resetEventId_ = ppVarEventTypeToEventId(resetType_);
  EventNotifies() = TppEventIds();
  EventNotifies().Include(calcEventId_);
  EventNotifies().Include(resetEventId_);
}

// Changes the timing and the mask but not the component. For report, traversal, page and column
// timings Init supplies the matching sender; for the others the component has to be set
// separately.
void TppVariable::SetCalcType(TppVarEventType value) {
  calcType_ = value;
  UpdateEventMask();
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetResetType(TppVarEventType value) {
  resetType_ = value;
  UpdateEventMask();
  PropertyChanged();
  ReportChanged();
}

// Tells where to subscribe for a component: an engine's events are received through its report,
// any other component broadcasts its own. Null stays null. The slot itself still holds the engine,
// and EventNotify compares the sender with the slot, not with this source.
TppCommunicator* TppVariable::EventSource(TppCommunicator* aComponent) {
  if (auto* engine = dynamic_cast<TppEngine*>(aComponent)) return engine->Report();
  return aComponent;
}

void TppVariable::Subscribe(TppCommunicator* aComponent) {
  if (TppCommunicator* source = EventSource(aComponent)) source->AddEventNotify(this);
}

// Leaves the component's broadcast unless the other component still needs it.
void TppVariable::Unsubscribe(TppCommunicator* aComponent, TppCommunicator* aOther) {
  TppCommunicator* source = EventSource(aComponent);
  // Sources are compared, not components. With the engine as calc component and its report as
  // reset component both lead to the report, so letting go of one must leave the single
  // subscription in place for the other.
  if (!source || source == EventSource(aOther)) return;
  source->RemoveEventNotify(this);
}

// The slot is a reference to one of the two component fields and aOther is the content of the
// other one. The old link is dropped before the slot is overwritten, since afterwards the old
// sender could no longer be found.
void TppVariable::Relink(TppCommunicator*& aSlot, TppCommunicator* aValue, TppCommunicator* aOther) {
  Unsubscribe(aSlot, aOther);
  aSlot = aValue;
  Subscribe(aValue);
}

void TppVariable::SetCalcComponent(TppCommunicator* value) {
  if (value == calcComponent_) return;
  Relink(calcComponent_, value, resetComponent_);
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetResetComponent(TppCommunicator* value) {
  if (value == resetComponent_) return;
  Relink(resetComponent_, value, calcComponent_);
  PropertyChanged();
  ReportChanged();
}

// The component as the layout stores it. A group is stored as a reference; a pipeline is left out
// here because DefineProperties writes it by name, and with report, page or column timings Init
// finds the sender again.
TppCommunicator* TppVariable::StoredCalcComponent() const {
  if (!IsGroupTiming(calcType_) || dynamic_cast<TppDataPipeline*>(calcComponent_)) return nullptr;
  return calcComponent_;
}

TppCommunicator* TppVariable::StoredResetComponent() const {
  if (!IsGroupTiming(resetType_) || dynamic_cast<TppDataPipeline*>(resetComponent_)) return nullptr;
  return resetComponent_;
}

void TppVariable::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || !aCommunicator) return;
  // The second test covers a slot that holds the engine while it is the report that goes away. The
  // field is cleared without unsubscribing, as the sender itself is being removed.
  if (calcComponent_ && (calcComponent_ == aCommunicator || EventSource(calcComponent_) == aCommunicator))
    calcComponent_ = nullptr;
  if (resetComponent_ && (resetComponent_ == aCommunicator || EventSource(resetComponent_) == aCommunicator))
    resetComponent_ = nullptr;
}

void TppVariable::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (!aSender) return;
  // The same timing for both resets first.
  if (aSender == resetComponent_ && aEventID == resetEventId_) {
    // Counted before the calculation below, so that a value computed by the same event gets its
    // look-ahead key from the new group number and not from the one just finished.
    if (IsGroupTiming(resetType_)) ++resetCount_;
    Reset();
  }
  // Both tests run for one event. If a group start is both the reset and the calc timing, the
  // value is emptied first and then calculated for the new group; the other order would wipe the
  // fresh result.
  if (aSender == calcComponent_ && aEventID == calcEventId_) Compute();
}

// Subscribers sort by band rank first and by calculation order within the band. The number is
// padded to 8 places so that text order equals number order: 9 with seven blanks before it sorts
// ahead of 10 with six.
void TppVariable::GetEventNotifySortKey(String& aKey) {
  const String rank = Band() ? Band()->GetRank() : String();
  aKey = rank + Format("%8d", CalcOrder());
}

// ---- calculation order ----

Integer TppVariable::CalcOrder() {
  // While the layout is read the band's list is not complete, so the order from the stream is
  // reported. Without a band the result is -1; after loading it is the actual position in the
  // band.
  if (IsReadingOrLoading() || !Band()) return Band() ? storedCalcOrder_ : -1;
  return Band()->IndexOfVariable(this);
}

// During reading the number is just remembered and the band's list is left alone. Later the same
// call moves the variable and counts as a change of the layout.
void TppVariable::SetCalcOrder(Integer value) {
  if (IsReadingOrLoading()) {
    storedCalcOrder_ = static_cast<SmallInt>(value);
    return;
  }
  MoveInCalcOrder(value);
  PropertyChanged();
  ReportChanged();
}

void TppVariable::MoveInCalcOrder(Integer aIndex) {
  TppBand* band = Band();
  if (!band || band->IndexOfVariable(this) < 0) return;
  band->RemoveVariable(this);
  // The variable is already out of the list here, so the upper limit is the count without it. With
  // three variables and index 9 the count is 2, the index becomes 2, and the variable ends up
  // last.
  band->InsertVariable(std::clamp<Integer>(aIndex, 0, band->GetVariableCount()), this);
  ResortSubscriptions();
}

// Every variable of the band takes its new place among its senders' subscribers.
void TppVariable::ResortSubscriptions() {
  TppBand* band = Band();
  if (!band) return;
  // Moving one variable shifts the positions of its neighbours and with them their sort keys, so
  // the whole band is sorted again and not just the moved one.
  for (int i = 0; i < band->GetVariableCount(); ++i) {
    auto* variable = dynamic_cast<TppVariable*>(band->GetVariable(i));
    if (!variable) continue;
    for (TppCommunicator* component : {variable->calcComponent_, variable->resetComponent_})
      if (TppCommunicator* source = EventSource(component)) source->SortEventNotifies(variable);
  }
}

// The sort key begins with the band's rank, so a new band means a new place among the subscribers.
// The inherited call comes first because the key is read from the band now set.
void TppVariable::SetBand(TppBand* aBand) {
  inherited::SetBand(aBand);
  ResortSubscriptions();
}

// ---- the value ----

void TppVariable::SetDataType(TppDataType value) {
  // Types past dtString have no slot, so the current type stays. Switching the type converts
  // nothing: the other slots keep what they held, and GetValue reads from the newly selected one.
  if (value <= dtString) dataType_ = value;
  PropertyChanged();
  ReportChanged();
}

// Reads the slot selected by the data type. The three date and time types share one slot, and
// Single and Extended values leave as Double, so an Extended may lose digits on this way.
Variant TppVariable::GetValue() const {
  switch (dataType_) {
    case dtBoolean: return Variant(boolean_);
    case dtDate:
    case dtTime:
    case dtDateTime: return Variant::FromDate(dateTime_);
    case dtInteger: return Variant(integer_);
    case dtSingle: return Variant(static_cast<Double>(single_));
    case dtDouble: return Variant(double_);
    case dtExtended: return Variant(static_cast<Double>(extended_));
    case dtCurrency: return Variant(currency_);
    case dtChar: return Variant(String(1, char_));
    case dtString: return Variant(string_);
    default: return Variant();
  }
}

// Converts the value to the present data type and leaves that type alone, unlike the SetAs
// methods. Null and empty variants are ignored, so the previous value stays.
void TppVariable::SetValue(const Variant& aValue) {
  if (aValue.IsNull() || aValue.IsEmpty()) return;
  switch (dataType_) {
    case dtBoolean: boolean_ = aValue.AsBoolean(); break;
    case dtDate:
    case dtTime:
    case dtDateTime: dateTime_ = aValue.AsDouble(); break;
    case dtInteger: integer_ = aValue.AsInteger(); break;
    case dtSingle: single_ = static_cast<Single>(aValue.AsDouble()); break;
    case dtDouble: double_ = aValue.AsDouble(); break;
    case dtExtended: extended_ = aValue.AsExtended(); break;
    case dtCurrency: currency_ = aValue.AsCurrency(); break;
    case dtChar: {
      // An empty text leaves no character to take: the slot holds #0.
      const String text = aValue.AsString();
      char_ = text.empty() ? '\0' : text[0];
      break;
    }
    case dtString: string_ = aValue.AsString(); break;
    default: return;
  }
  // A value computed while the report prints is no change of the layout: resetting the
  // report then would throw away the page states of the run in progress.
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

// The SetAs methods fill their own slot and make its type the data type, so an assignment in a
// handler can change the type of the variable. While printing they stop before the change notices,
// for the reason given in SetValue.
void TppVariable::SetAsBoolean(bool value) {
  boolean_ = value;
  dataType_ = dtBoolean;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsChar(char value) {
  char_ = value;
  dataType_ = dtChar;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsCurrency(Currency value) {
  currency_ = value;
  dataType_ = dtCurrency;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

// The type becomes dtDateTime even if it was dtDate or dtTime before. The scripts' AsDate and
// AsTime arrive here as well.
void TppVariable::SetAsDateTime(TDateTime value) {
  dateTime_ = value;
  dataType_ = dtDateTime;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsDouble(Double value) {
  double_ = value;
  dataType_ = dtDouble;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsExtended(Extended value) {
  extended_ = value;
  dataType_ = dtExtended;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsInteger(Integer value) {
  integer_ = value;
  dataType_ = dtInteger;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsSingle(Single value) {
  single_ = value;
  dataType_ = dtSingle;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

void TppVariable::SetAsString(const String& value) {
  string_ = value;
  dataType_ = dtString;
  if (IsPrinting()) return;
  PropertyChanged();
  ReportChanged();
}

// The string slot and the type are set before the inherited call, so whatever reads the value
// during that call already finds the new text.
void TppVariable::SetText(const String& value) {
  string_ = value;
  dataType_ = dtString;
  inherited::SetText(value);
}

// Empties the slots of all types, not just the current one, and keeps the data type. The date slot
// is the exception: it starts at the present moment, so a date variable without any calculation
// prints the time of its last reset.
void TppVariable::ClearSlots() {
  boolean_ = false;
  char_ = '\0';
  currency_ = Currency();
  integer_ = 0;
  single_ = 0;
  double_ = 0;
  extended_ = 0;
  string_.clear();
  dateTime_ = Now();
}

// ---- generation ----

void TppVariable::Init() {
  inherited::Init();
  UpdateEventMask();
  TppCustomReport* report = GetReport();
  // Picks the sender that a timing needs: the engine for traversal and report start or end, the
  // report itself for page and column timings. Group and pipeline timings keep the component
  // chosen in the layout.
  auto componentFor = [report](TppVarEventType timing, TppCommunicator* current) -> TppCommunicator* {
    if (!report) return current;
    if (timing == veTraversal || timing == veReportStart || timing == veReportEnd) return report->Engine();
    if (IsPageTiming(timing)) return report;
    return current;
  };
  // The run's own wiring, not an edit: the report's pages stay.
  if (TppCommunicator* calc = componentFor(calcType_, calcComponent_); calc != calcComponent_)
    Relink(calcComponent_, calc, resetComponent_);
  // The calc slot has its final content by now, so the shared subscription is judged against the
  // new calc sender and not the one from before the run.
  if (TppCommunicator* reset = componentFor(resetType_, resetComponent_); reset != resetComponent_)
    Relink(resetComponent_, reset, calcComponent_);
  // The slots are emptied without DoReset, so OnReset is not called at this point. The strings of
  // earlier pages go too, because they belong to the run before.
  ClearSlots();
  resetCount_ = 0;
  pageStrings_.clear();
}

// The slots are emptied before DoReset, so a reset handler starts from the cleared value and may
// replace it with a starting value of its own.
void TppVariable::Reset() {
  inherited::Reset();
  ClearSlots();
  DoReset();
}

void TppVariable::DoReset() {
  Variant value = GetValue();
  if (OnReset.Assigned()) {
    const Variant old = value;
    OnReset(this, value);
    // Written back only on a change. A handler that assigned through SetAsInteger and left its
    // parameter alone would otherwise have its result overwritten by the old value.
    if (VariantChanged(value, old)) SetValue(value);
  }
  // Read again because the handler may have set the variable directly, type included. The script
  // event then starts from that result.
  value = GetValue();
  const Variant old = value;
  TraParamList params;
  params.AddParam("Value", daVariant, nullptr, String(), false, true);
  // The parameter gets the address of the local variant, so what a receiver writes there is seen
  // by the comparison after the event.
  params.SetParamValue(0, &value);
  SendEventNotify(this, ppEvent::VariableReset, &params);
  if (VariantChanged(value, old)) SetValue(value);
  SaveAgainAfterPageEnd(resetType_);
}

// Events also arrive outside printing, and there they leave the value alone. Calc itself has no
// such test.
void TppVariable::Compute() {
  if (IsPrinting()) Calc();
}

// Works in two steps: first the handler in code, then the script event, which sees the handler's
// result. The page state and the look-ahead text are taken last, when the value is final.
void TppVariable::Calc() {
  Variant value = GetValue();
  if (OnCalc.Assigned()) {
    const Variant old = value;
    OnCalc(this, value);
    if (VariantChanged(value, old)) SetValue(value);
  } else {
    // This handler runs only without OnCalc and gets no value parameter. What it assigns to the
    // variable is picked up by the reading of the value below.
    OldOnCalc.CallIfAssigned(this);
  }
  value = GetValue();
  const Variant old = value;
  TraParamList params;
  params.AddParam("Value", daVariant, nullptr, String(), false, true);
  params.SetParamValue(0, &value);
  SendEventNotify(this, ppEvent::VariableCalc, &params);
  if (VariantChanged(value, old)) SetValue(value);
  SaveAgainAfterPageEnd(calcType_);
  // In the first pass the finished text is filed under the key of the current reset span. GetText
  // has to run after both steps above, or an intermediate value would be filed.
  if (lookAheadList_ && ppFirstPassRunning(GetMainReport()))
    lookAheadList_->Update(LookAheadKey(), LookAheadCount(), GetText());
}

Integer TppVariable::AbsolutePageNo() const {
  TppCustomReport* main = GetMainReport();
  return main ? main->Engine()->AbsolutePageNo() : 0;
}

void TppVariable::SaveAgainAfterPageEnd(TppVarEventType aTiming) {
  // A calculation or reset at a page or column end can come after the page's state was saved, and
  // the record would then lack its result. The state is written again under the same page number;
  // with other timings, or before a first save, nothing happens.
  if (!stateSaved_ || (aTiming != vePageEnd && aTiming != veColumnEnd)) return;
  stateSaved_ = false;
  SaveStateToCache(AbsolutePageNo());
}

// ---- the text ----

void TppVariable::GetValueText(String& aText) {
  // In the designer there is no calculated value to show, so the user name stands in for it. A
  // report printing from within the designer takes the normal path.
  const bool designing = InDesigner() && !IsPrinting();
  const Variant value = designing ? Variant(UserName()) : (dataType_ <= dtString ? GetValue() : Variant(String()));
  if (designing) aText = value.AsString();
  else aText = ppFormatValue(OnFormat.Assigned() ? String() : GetDisplayFormat(), dataType_, value);
  OnFormat.CallIfAssigned(this, GetDisplayFormat(), dataType_, value, aText);
}

void TppVariable::SetDisplayFormat(const String& value) {
  inherited::SetDisplayFormat(value);
  // The caption shown in the designer is refreshed, since GetText may give another text once the
  // format changes.
  if (InDesigner() && !IsPrinting()) SetCaption(GetText());
}

void TppVariable::SetUserName(const String& aUserName) {
  inherited::SetUserName(aUserName);
  // The name is read back instead of using the argument, so the caption shows what the inherited
  // call really stored.
  SetCaption(UserName());
}

String TppVariable::GetDefaultPropHint() { return ppLoadStr(379); }

void TppVariable::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  for (int message : kDataTypeMessages) aList->Add(ppLoadStr(message));
}

// ---- look-ahead ----

void TppVariable::SetLookAhead(bool value) { ppSetLookAhead(this, lookAhead_, value); }

bool TppVariable::LookAheadActive() { return ppLookAheadActive(GetMainReport(), lookAhead_); }

Integer TppVariable::LookAheadCount() { return ppLookAheadCount(calcComponent_, Band(), GetReport()); }

// Builds the key that joins a calculation in the first pass with the drawing of the same reset
// span. For a reset at column start, page 3 and column 2 give the numbers 3 and 2, so both columns
// of a page stay apart; for a reset at report end both numbers are 0 and the whole report shares
// one key. Calc and PropertiesToDrawCommand must both use this method, or the texts would not be
// found.
String TppVariable::LookAheadKey() {
  TppCustomReport* report = GetReport();
  TppEngine* engine = report ? report->Engine() : nullptr;
  Integer resetNo = 0;
  switch (resetType_) {
    // A variable reset at each traversal uses its own calculation count, so that successive
    // calculations get different numbers.
    case veTraversal: resetNo = LookAheadCount(); break;
    // A negative count is raised to 0 so that the key never holds a number below zero for this
    // timing.
    case veDataPipelineTraversal: resetNo = std::max<Integer>(ppPipelineTraversalCount(resetComponent_), 0); break;
    case vePageStart:
    case vePageEnd:
    case veColumnStart:
    case veColumnEnd: resetNo = engine ? engine->AbsolutePageNo() : 0; break;
    case veReportStart:
    case veReportEnd: resetNo = 0; break;
    default:
      // Without a group there are no breaks to number, and the spans then share the number 0.
      resetNo = dynamic_cast<TppGroup*>(resetComponent_) ? ppGroupBreakNo(resetComponent_, resetCount_) : 0;
      break;
  }
  const Integer column =
      (resetType_ == veColumnStart || resetType_ == veColumnEnd) && engine ? engine->CurrentColumn() : 0;
  return ppLookAheadKey(ppLookAheadPrefix(report), resetNo, column);
}

void TppVariable::ProductionStarted() {
  inherited::ProductionStarted();
  // Whether look-ahead applies is decided anew at each production start. Other methods test the
  // list for null before they use it.
  TppLookAheadList::Restart(lookAheadList_, this, LookAheadActive());
}

void TppVariable::UpdateLookAhead() {
  inherited::UpdateLookAhead();
  if (lookAheadList_) lookAheadList_->ReleaseAll();
}

void TppVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  // The key is worked out at the moment of drawing, so the command is tied to the reset span in
  // force then and not to the one at the end of the page.
  if (command && lookAheadList_) lookAheadList_->FillDrawCommand(command, LookAheadKey(), GetMainReport());
}

// ---- page state ----

void TppVariable::SaveStateToCache(Integer aPageNo) {
  // Zeroed so that the gaps between the fields, such as bytes 4 to 7, do not carry stray memory
  // into the cache.
  Byte record[kVariableRecordSize] = {};
  record[kDrawAt] = DrawComponent() ? 1 : 0;
  record[kResetAt] = ResetOnCompute() ? 1 : 0;
  record[kBooleanAt] = boolean_ ? 1 : 0;
  record[kCharAt] = static_cast<Byte>(char_);
  // Currency is stored as its whole-number units, so no rounding takes place on the way to the
  // cache and back.
  Put(record, kCurrencyAt, currency_.Units());
  Put(record, kIntegerAt, integer_);
  Put(record, kDateTimeAt, dateTime_);
  Put(record, kDoubleAt, double_);
  std::memcpy(record + kExtendedAt, &extended_, std::min(kExtendedBytes, sizeof extended_));
  Put(record, kSingleAt, single_);
  WriteCacheRecord(aPageNo, record);
  // The string is kept beside the record, so that a page generated again starts from it too.
  pageStrings_[aPageNo] = string_;
  stateSaved_ = true;
}

void TppVariable::RestoreStateFromCache(Integer aPageNo) {
  Byte record[kVariableRecordSize] = {};
  // Without a record for the page the variable stays as it is. The data type is not part of the
  // record, so it too stays unchanged by a restore.
  if (!ReadCacheRecord(aPageNo, record)) return;
  SetDrawComponent(record[kDrawAt] != 0);
  SetResetOnCompute(record[kResetAt] != 0);
  boolean_ = record[kBooleanAt] != 0;
  char_ = static_cast<char>(record[kCharAt]);
  Int64 units = 0;
  Take(record, kCurrencyAt, units);
  currency_ = Currency::FromUnits(units);
  Take(record, kIntegerAt, integer_);
  Take(record, kDateTimeAt, dateTime_);
  Take(record, kDoubleAt, double_);
  // Just the first bytes are copied back, so the value is cleared first to leave nothing of the
  // old one in any bytes beyond them.
  extended_ = 0;
  std::memcpy(&extended_, record + kExtendedAt, std::min(kExtendedBytes, sizeof extended_));
  Take(record, kSingleAt, single_);
  if (auto it = pageStrings_.find(aPageNo); it != pageStrings_.end()) string_ = it->second;
}

// Drops the strings from the given page on, so they do not outlive the page states they belong to.
// With strings for pages 1 to 5 and a change at page 3, those of pages 1 and 2 remain.
void TppVariable::CacheStateChanged(Integer aPageNo) {
  inherited::CacheStateChanged(aPageNo);
  pageStrings_.erase(pageStrings_.lower_bound(aPageNo), pageStrings_.end());
}

// ---- streaming ----

void TppVariable::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TppVariable*>(Filer->Ancestor());
  // One row for the calc side and one for the reset side, held as member pointers so that a single
  // loop handles both in the same way.
  struct PipelineName {
    const char* Name;
    TppVarEventType TppVariable::*Timing;
    TppCommunicator* TppVariable::*Component;
    String TppVariable::*Pending;
  };
  static const PipelineName names[] = {
      {"CalcDataPipelineName", &TppVariable::calcType_, &TppVariable::calcComponent_,
       &TppVariable::pendingCalcPipelineName_},
      {"ResetDataPipelineName", &TppVariable::resetType_, &TppVariable::resetComponent_,
       &TppVariable::pendingResetPipelineName_}};
  for (const PipelineName& entry : names) {
    auto* pipeline = dynamic_cast<TppDataPipeline*>(this->*entry.Component);
    const String name = pipeline ? pipeline->Name() : String();
    auto* ancestorPipeline = ancestor ? dynamic_cast<TppDataPipeline*>(ancestor->*entry.Component) : nullptr;
    const String ancestorName = ancestorPipeline ? ancestorPipeline->Name() : String();
    // The name is written only for the pipeline timing with a pipeline linked, and in an inherited
    // layout only if it differs from the ancestor's. If both name the same pipeline, nothing is
    // written.
    const bool stored = this->*entry.Timing == veDataPipelineTraversal && pipeline &&
                        (!ancestor || name != ancestorName);
    // The reader captures this copy by value, because the loop entry is not something a lambda
    // should depend on when it runs later. Reading just notes the name; ResolveDataPipeline makes
    // the link.
    String TppVariable::*pending = entry.Pending;
    Filer->DefineProperty(
        entry.Name, [this, pending](TReader& reader) { this->*pending = reader.ReadString(); },
        [name](TWriter& writer) { writer.WriteString(name); }, stored);
  }
}

void TppVariable::ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines) {
  inherited::ResolveDataPipeline(aPipelines);
  for (TppCommunicator* pipeline : aPipelines) {
    if (!pipeline) continue;
    // The first pipeline with the name wins, as the slot is then no longer empty; upper and lower
    // case do not matter. An existing link is left alone, and one pipeline can fill both slots.
    // The pending names are kept, so a slot emptied later can be filled by another call.
    if (!calcComponent_ && !pendingCalcPipelineName_.empty() && SameText(pipeline->Name(), pendingCalcPipelineName_))
      SetCalcComponent(pipeline);
    if (!resetComponent_ && !pendingResetPipelineName_.empty() &&
        SameText(pipeline->Name(), pendingResetPipelineName_))
      SetResetComponent(pipeline);
  }
}

void TppVariable::Loaded() {
  inherited::Loaded();
  UpdateEventMask();
}

void TppVariable::Publish(TPublisher<TppVariable>& p) {
  // The getter gives the stored form, which is null for an engine, a report or a pipeline. Scripts
  // read the component really in use through GetPropValue.
  p.Property("CalcComponent", &TppVariable::StoredCalcComponent,
             [](TppVariable& v, TppCommunicator* c) { v.SetCalcComponent(c); });
  p.Property("CalcOrder", [](TppVariable& v) { return v.CalcOrder(); },
             [](TppVariable& v, Integer value) { v.SetCalcOrder(value); })
      .Default(-1);
  p.Property("CalcType", &TppVariable::CalcType, &TppVariable::SetCalcType).Default(veTraversal);
  p.Property("DataType", &TppVariable::DataType, &TppVariable::SetDataType).Default(dtString);
  p.Property("DisplayFormat", &TppVariable::GetDisplayFormat,
             [](TppVariable& v, const String& value) { v.SetDisplayFormat(value); });
  p.Property("LookAhead", &TppVariable::LookAhead, &TppVariable::SetLookAhead).Default(false);
  p.Property("OldOnCalc", &TppVariable::OldOnCalc);
  p.Property("OnCalc", &TppVariable::OnCalc);
  p.Property("OnFormat", &TppVariable::OnFormat);
  p.Property("OnReset", &TppVariable::OnReset);
  p.Property("ResetComponent", &TppVariable::StoredResetComponent,
             [](TppVariable& v, TppCommunicator* c) { v.SetResetComponent(c); });
  p.Property("ResetType", &TppVariable::ResetType, &TppVariable::SetResetType).Default(veReportEnd);
  PublishTextAppearance(p, true);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

namespace {

struct SlotProp {
  const char* Name;
  TraDataType DataType;
};

// These rows feed both the property list and the type records. A new row also needs its branch in
// GetPropValue and SetPropValue, where the buffer is cast to match the type named here.
const SlotProp kSlotProps[] = {
    {"AsBoolean", daBoolean}, {"AsChar", daChar},     {"AsCurrency", daCurrency}, {"AsDateTime", daDateTime},
    {"AsDate", daDate},       {"AsDouble", daDouble}, {"AsExtended", daExtended}, {"AsInteger", daInteger},
    {"AsSingle", daSingle},   {"AsString", daString}, {"AsTime", daTime},
};

const SlotProp* FindSlotProp(const String& name) {
  for (const SlotProp& prop : kSlotProps)
    if (SameText(name, prop.Name)) return &prop;
  return nullptr;
}

}  // namespace

void TraTppVariableRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // Each name is looked up first, since the inherited call may already have listed it and a script
  // should not see it twice.
  if (list->IndexOf("SaveToCache") < 0) list->AddMethod("SaveToCache");
  for (const SlotProp& prop : kSlotProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
  if (list->IndexOf("Value") < 0) list->AddProp("Value");
}

void TraTppVariableRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  if (!list) return;
  for (const char* name : {"OnCalc", "OnReset"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
  // The older handler has no value parameter, so scripts are offered OnCalc alone.
  list->RemoveProp("OldOnCalc");
}

bool TraTppVariableRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const SlotProp* prop = FindSlotProp(name)) {
    // The name comes from the table and not from the argument, so a script's own use of capitals
    // does not reach the record.
    PropToRec(prop->Name, prop->DataType, false, rec);
    return true;
  }
  // The event ids here have to be the ones that Calc and DoReset send, or a script handler would
  // wait for an event that does not come.
  if (SameText(name, "OnCalc")) EventToRec("OnCalc", ppEvent::VariableCalc, true, rec);
  else if (SameText(name, "OnReset")) EventToRec("OnReset", ppEvent::VariableReset, true, rec);
  else if (SameText(name, "SaveToCache")) MethodToRec("SaveToCache", true, rec);
  else if (SameText(name, "CalcOrder")) PropToRec("CalcOrder", daInteger, false, rec);
  else if (SameText(name, "CalcComponent")) ClassPropToRec("CalcComponent", TppCommunicator::StaticClass(), false, rec);
  else if (SameText(name, "ResetComponent"))
    ClassPropToRec("ResetComponent", TppCommunicator::StaticClass(), false, rec);
  else if (SameText(name, "CalcType")) EnumPropToRec("CalcType", "TppVarEventType", false, rec);
  else if (SameText(name, "ResetType")) EnumPropToRec("ResetType", "TppVarEventType", false, rec);
  else if (SameText(name, "DataType")) EnumPropToRec("DataType", "TppDataType", false, rec);
  else if (SameText(name, "Value")) PropToRec("Value", daVariant, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppVariableRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "OnCalc") || SameText(name, "OnReset")) {
    // Must match the parameter list that Calc and DoReset build: one variant called Value at
    // position 0.
    params->AddParam("Value", daVariant, nullptr, String(), false, true);
  } else if (SameText(name, "SaveToCache")) {
    params->AddParam("aCachePageNo", daInteger, nullptr, String(), false, false);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppVariableRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* variable = dynamic_cast<TppVariable*>(object);
  if (!variable || !SameText(name, "SaveToCache")) return inherited::CallMethod(object, name, params, get);
  // The call needs its page number, so without parameters it fails before anything is saved.
  if (!params) return false;
  Integer page = 0;
  params->ReadParamValue(0, &page);
  variable->SaveStateToCache(page);
  return true;
}

// The buffer is untyped, and the caller must supply one that fits the property: a Byte for
// Boolean, Char and the enumerations, an Int64 of units for Currency, a Double for dates and a
// TObject pointer for components.
bool TraTppVariableRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* v = dynamic_cast<TppVariable*>(object);
  if (!v || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "AsBoolean")) *static_cast<Byte*>(value) = v->AsBoolean() ? 1 : 0;
  else if (SameText(name, "AsChar")) *static_cast<Byte*>(value) = static_cast<Byte>(v->AsChar());
  else if (SameText(name, "AsCurrency")) *static_cast<Int64*>(value) = v->AsCurrency().Units();
  else if (SameText(name, "AsDateTime") || SameText(name, "AsDate") || SameText(name, "AsTime"))
    *static_cast<Double*>(value) = v->AsDateTime();
  else if (SameText(name, "AsDouble")) *static_cast<Double*>(value) = v->AsDouble();
  else if (SameText(name, "AsExtended")) *static_cast<Extended*>(value) = v->AsExtended();
  else if (SameText(name, "AsInteger")) *static_cast<Integer*>(value) = v->AsInteger();
  else if (SameText(name, "AsSingle")) *static_cast<Single*>(value) = v->AsSingle();
  else if (SameText(name, "AsString")) *static_cast<String*>(value) = v->AsString();
  else if (SameText(name, "CalcOrder")) *static_cast<Integer*>(value) = v->CalcOrder();
  else if (SameText(name, "CalcComponent")) *static_cast<TObject**>(value) = v->CalcComponent();
  else if (SameText(name, "ResetComponent")) *static_cast<TObject**>(value) = v->ResetComponent();
  else if (SameText(name, "CalcType")) *static_cast<Byte*>(value) = static_cast<Byte>(v->CalcType());
  else if (SameText(name, "ResetType")) *static_cast<Byte*>(value) = static_cast<Byte>(v->ResetType());
  else if (SameText(name, "DataType")) *static_cast<Byte*>(value) = static_cast<Byte>(v->DataType());
  else if (SameText(name, "Value")) *static_cast<Variant*>(value) = v->GetValue();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Reads the buffer in the same forms that GetPropValue writes. The As properties also change the
// data type, while Value converts to the present one: the text 7 assigned to Value of an Integer
// variable is stored as the number 7, but through AsString it turns the variable into a string.
bool TraTppVariableRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* v = dynamic_cast<TppVariable*>(object);
  if (!v || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "AsBoolean")) v->SetAsBoolean(*static_cast<const Byte*>(value) != 0);
  else if (SameText(name, "AsChar")) v->SetAsChar(static_cast<char>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "AsCurrency")) v->SetAsCurrency(Currency::FromUnits(*static_cast<const Int64*>(value)));
  else if (SameText(name, "AsDateTime") || SameText(name, "AsDate") || SameText(name, "AsTime"))
    v->SetAsDateTime(*static_cast<const Double*>(value));
  else if (SameText(name, "AsDouble")) v->SetAsDouble(*static_cast<const Double*>(value));
  else if (SameText(name, "AsExtended")) v->SetAsExtended(*static_cast<const Extended*>(value));
  else if (SameText(name, "AsInteger")) v->SetAsInteger(*static_cast<const Integer*>(value));
  else if (SameText(name, "AsSingle")) v->SetAsSingle(*static_cast<const Single*>(value));
  else if (SameText(name, "AsString")) v->SetAsString(*static_cast<const String*>(value));
  else if (SameText(name, "CalcOrder")) v->SetCalcOrder(*static_cast<const Integer*>(value));
  else if (SameText(name, "CalcComponent"))
    v->SetCalcComponent(dynamic_cast<TppCommunicator*>(*static_cast<TObject* const*>(value)));
  else if (SameText(name, "ResetComponent"))
    v->SetResetComponent(dynamic_cast<TppCommunicator*>(*static_cast<TObject* const*>(value)));
  else if (SameText(name, "CalcType")) v->SetCalcType(static_cast<TppVarEventType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "ResetType")) v->SetResetType(static_cast<TppVarEventType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "DataType")) v->SetDataType(static_cast<TppDataType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "Value")) v->SetValue(*static_cast<const Variant*>(value));
  else return inherited::SetPropValue(object, name, value);
  return true;
}

void RegisterVariableRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppVariableRTTI>());
}
