/*
 * Each record passes through Compute, which reads the field, raises the divisor and folds the
 * value into the running result; Reset returns both to zero. The result stays an undivided total,
 * and GetValueText divides it for an average only when text is made. SaveStateToCache and
 * RestoreStateFromCache carry value and divisor per page, stored behind the base class's own
 * record. For look-ahead, the first pass stores the text of each interval under LookAheadKey, and
 * PropertiesToDrawCommand hands the list and the same key to the draw command. The RTTI class at
 * the end offers this state and its methods to scripts by name.
 */
#include "report/engine/DBCalc.h"

#include <cstring>

#include "platform/runtime/Streams.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ResourceManager.h"

namespace {

constexpr int kCountMessage = 1028;  // 1028 "Count" .. 1032 "Average", in TppDBCalcType order

bool IsMoneyField(TppDataType aType) { return aType == dtCurrency; }

// Currency is not in this set; GetFieldValueAsFloat deals with it before asking here.
bool IsNumberVarType(TVarType type) { return VarTypeIsInteger(type) || type == varSingle || type == varDouble; }

// Lets the data text's page-state code write and read its own part of the record through a
// scratch stream of that part's size, since that code knows only its own record.
class TBaseRecordScope {
 public:
  // The initialisers take the owner's real stream, count and position before the body replaces
  // them. Count 1 and position 0 make the scratch stream look like a cache holding a single
  // record, which is why the calls made under this scope pass page 0.
  TBaseRecordScope(TppCacheable* aOwner, TStream* aScratch)
      : owner_(aOwner),
        stream_(aOwner->CacheStream()),
        count_(aOwner->CacheCount()),
        position_(aOwner->CachePosition()) {
    owner_->SetCacheStream(aScratch);
    owner_->SetCacheCount(1);
    owner_->SetCachePosition(0);
  }
  // Runs on an exception too, so the owner never stays attached to the scratch stream. The cache
  // record size is not covered here; the callers change it and put it back themselves.
  ~TBaseRecordScope() {
    owner_->SetCacheStream(stream_);
    owner_->SetCacheCount(count_);
    owner_->SetCachePosition(position_);
  }
  // A copy would put the saved cache settings back a second time, perhaps after they had changed
  // again.
  TBaseRecordScope(const TBaseRecordScope&) = delete;
  TBaseRecordScope& operator=(const TBaseRecordScope&) = delete;

 private:
  TppCacheable* owner_;
  TStream* stream_;
  Integer count_;
  Integer position_;
};

}  // namespace

// The base record size has to be read before SetCacheRecordSize enlarges it, since it marks where
// this class's part begins. With a base record of 20 bytes the flag lies at 20, the divisor at (20
// + 8) / 8 * 8 = 24, the value at 32, and the whole record takes 40 bytes.
TppDBCalc::TppDBCalc(TComponent* AOwner) : TppDBText(AOwner), baseRecord_(std::make_unique<TMemoryStream>()) {
  SetDrawCommandClass(TppDrawVariable::StaticClass());
  // The data text's record, then a money flag, Divisor and Value, each 8 bytes aligned.
  baseRecordSize_ = CacheRecordSize();
  moneyOffset_ = baseRecordSize_;
  divisorOffset_ = (moneyOffset_ + 1 + 7) / 8 * 8;
  valueOffset_ = divisorOffset_ + 8;
  SetCacheRecordSize(valueOffset_ + 8);
}

TppDBCalc::~TppDBCalc() = default;

// ---- settings ----

void TppDBCalc::SetDBCalcType(TppDBCalcType value) {
  dbCalcType_ = value;
  if (InDesigner() && !IsPrinting()) {
    Notify(this, ppopDataChange);
    PropertyChanged();
  }
  ReportChanged();
}

void TppDBCalc::SetLookAhead(bool value) { ppSetLookAhead(this, lookAhead_, value); }

bool TppDBCalc::LookAheadActive() { return ppLookAheadActive(GetMainReport(), lookAhead_); }

// Currency is tested first so that it does not pass through a double. The divisor is not changed:
// setting 10 while the divisor is 4 makes an average print 2.5.
void TppDBCalc::SetValue(const Variant& aValue) {
  if (aValue.VarType() == varCurrency) value_ = TppCalcValue::FromMoney(aValue.AsCurrency());
  else if (aValue.IsNull() || aValue.IsEmpty()) value_ = TppCalcValue::FromNumber(0);
  else value_ = TppCalcValue::FromNumber(aValue.AsDouble());
}

// In the designer, placing the component in a group band makes that group its reset group, and any
// other band clears it. While a report is being read this is skipped, or the band assignment would
// overwrite the reset group being loaded.
void TppDBCalc::SetBand(TppBand* aBand) {
  inherited::SetBand(aBand);
  if (!InDesigner() || IsReadingOrLoading()) return;
  auto* groupBand = dynamic_cast<TppGroupBand*>(aBand);
  SetResetGroup(groupBand ? static_cast<TppCommunicator*>(groupBand->Group()) : nullptr);
}

String TppDBCalc::KindName() const {
  // A type outside the range gives an empty name instead of some unrelated string resource.
  if (dbCalcType_ < dcCount || dbCalcType_ > dcAverage) return String();
  return ppLoadStr(kCountMessage + static_cast<int>(dbCalcType_));
}

String TppDBCalc::GetDescription() {
  if (!DataField().empty()) return UserName() + ": " + KindName() + "(" + DataField() + ")";
  return UserName() + ": " + KindName() + "(" + (dbCalcType_ == dcCount ? "*)" : "?)");
}

// ---- accumulation ----

TppCalcValue TppDBCalc::GetFieldValueAsFloat() {
  // Fires on the first value taken after a reset, ahead of the early return below, so a count
  // without a field raises it too. The handler still sees the divisor and value from before this
  // record.
  if (ResetOnCompute()) OnGroupBreak.CallIfAssigned(this);
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline || DataField().empty()) return TppCalcValue::FromNumber(0);
  const Variant value = GetFieldValue();
  TppDataType fieldType = dtNotKnown;
  // A failed type lookup only loses the knowledge that the field is money; the value is still
  // taken according to its variant type.
  try {
    fieldType = pipeline->GetFieldDataType(DataField());
  } catch (const Exception&) {
    fieldType = dtNotKnown;
  }
  const TVarType type = value.VarType();
  if (type == varCurrency) return TppCalcValue::FromMoney(value.AsCurrency());
  // Null in a money field becomes a money zero rather than a plain 0, so a minimum or maximum that
  // starts with it stays in exact units.
  if (type == varNull && IsMoneyField(fieldType)) return TppCalcValue::FromMoney(Currency());
  // A money field that hands out floats is still counted in 1/10000 units.
  if (IsNumberVarType(type) && IsMoneyField(fieldType)) return TppCalcValue::FromMoney(Currency(value.AsExtended()));
  // Dates join as day numbers, which lets minimum and maximum compare them; GetValueText turns the
  // result back into a date.
  if (IsNumberVarType(type) || type == varDate) return TppCalcValue::FromNumber(value.AsDouble());
  // Null, strings, Booleans and everything else add nothing.
  return TppCalcValue::FromNumber(0);
}

// Returns the new running result without storing it. Compute must have raised divisor_ already and
// must call this while ResetOnCompute still tells whether this is the first record of the
// interval.
TppCalcValue TppDBCalc::Accumulate(const TppCalcValue& aValue) const {
  const bool first = ResetOnCompute();
  switch (dbCalcType_) {
    // The divisor already includes the current record, so the third record gives 3 whatever the
    // field holds.
    case dcCount: return TppCalcValue::FromNumber(divisor_);
    case dcSum:
    case dcAverage:
      // Money stays exact while everything summed since the reset was money; values that
      // add nothing (Null, texts) do not turn it into a double.
      if (value_.IsMoney || value_.Number == 0) {
        if (aValue.IsMoney) return TppCalcValue::FromMoney((value_.IsMoney ? value_.Money : Currency()) + aValue.Money);
        if (value_.IsMoney && aValue.Number == 0) return value_;
      }
      return TppCalcValue::FromNumber(value_.AsDouble() + aValue.AsDouble());
    case dcMinimum:
    case dcMaximum: {
      // After a reset value_ is 0, which would beat every positive field in a minimum. Taking the
      // first value as it is, the records 7, 4, 9 run through 7, 4, 4.
      if (first) return aValue;
      // Two money values are compared in exact units, a mixed pair as doubles. On a tie the
      // earlier value is kept.
      const bool bothMoney = aValue.IsMoney && value_.IsMoney;
      const bool less = bothMoney ? aValue.Money < value_.Money : aValue.AsDouble() < value_.AsDouble();
      const bool greater = bothMoney ? aValue.Money > value_.Money : aValue.AsDouble() > value_.AsDouble();
      if (dbCalcType_ == dcMinimum) return less ? aValue : value_;
      return greater ? aValue : value_;
    }
  }
  return TppCalcValue::FromNumber(0);
}

void TppDBCalc::Compute() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  // Without records in the field's pipeline nothing is accumulated. The value is cleared only when
  // the report's own pipeline has no records either; otherwise the earlier result stands. The
  // events and the look-ahead update below run in both cases.
  if (pipeline && (pipeline->State() & ppdaNoRecords)) {
    TppCustomReport* report = GetReport();
    auto* reportPipeline = report ? dynamic_cast<TppDataPipeline*>(report->DataPipeline()) : nullptr;
    if (reportPipeline && (reportPipeline->State() & ppdaNoRecords)) value_ = TppCalcValue();
  } else {
    // The order matters: the field is read first because that may raise OnGroupBreak, then the
    // divisor grows, then Accumulate uses it as the count.
    const TppCalcValue x = GetFieldValueAsFloat();
    divisor_ += 1;
    value_ = Accumulate(x);
  }
  // Called after the accumulation because the steps above depend on ResetOnCompute, which is base
  // class state.
  inherited::Compute();
  // The handlers run before the look-ahead update, so a value they set through SetValue is the one
  // that goes into the list.
  OnCalc.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::VariableCalc, nullptr);
  UpdateLookAheadValue();
}

void TppDBCalc::Reset() {
  inherited::Reset();
  value_ = TppCalcValue();
  divisor_ = 0;
  // Only a footer or column footer whose state has been stored before writes its record again; in
  // other bands a reset changes just the live value.
  if (!stateSaved_ || !Band()) return;
  const TppBandType kind = Band()->GetBandType();
  if (kind != btFooter && kind != btColumnFooter) return;
  // The page's record then holds the value after this reset.
  stateSaved_ = false;
  if (TppCustomReport* main = GetMainReport()) SaveStateToCache(main->Engine()->AbsolutePageNo());
}

// Break numbers start again from 0 here, so the keys made from them count from the start of the
// run. Value and divisor are not touched.
void TppDBCalc::Init() {
  inherited::Init();
  resetCount_ = 0;
}

void TppDBCalc::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  // The sender is tested for null because a missing sender would otherwise equal a missing reset
  // group. Counting comes before the base call, so whatever that does for the break already sees
  // the new number.
  if (aSender && aSender == ResetGroup() && aEventID == ppEvent::GroupAfterBreak) ++resetCount_;
  inherited::EventNotify(aSender, aEventID, aParams);
}

// ---- the text ----

TppDataType TppDBCalc::ResultDataType() {
  if (dbCalcType_ == dcCount) return dtInteger;
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return dtDouble;
  TppDataType fieldType = dtNotKnown;
  try {
    fieldType = pipeline->GetFieldDataType(DataField());
  } catch (const Exception&) {
    return dtDouble;
  }
  if (fieldType == dtDate || fieldType == dtTime || fieldType == dtDateTime) return dtDateTime;
  return dtDouble;
}

void TppDBCalc::GetValueText(String& aText) {
  aText.clear();
  // On the design surface there is no result to show, so the text is the formula, such as the
  // type's name followed by (*) for a count without a field.
  if (InDesigner() && !IsPrinting()) {
    String field = DataField();
    if (auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline()); pipeline && !field.empty())
      field = pipeline->GetFieldAlias(field);
    if (field.empty()) field = dbCalcType_ == dcCount ? "*" : "?";
    aText = KindName() + "(" + field + ")";
    return;
  }
  TppCalcValue result = value_;
  // The average is worked out on a copy, leaving value_ as the exact total for the next record.
  // Money of 10.00 over 4 records gives 2.5 as a double, as a quotient need not fit into 1/10000
  // units. No records give 0 instead of a division by zero.
  if (dbCalcType_ == dcAverage) {
    if (divisor_ == 0) result = TppCalcValue::FromNumber(0);
    else if (value_.IsMoney) result = TppCalcValue::FromNumber(static_cast<Double>(value_.Money.ToExtended() / divisor_));
    else result = TppCalcValue::FromNumber(value_.Number / divisor_);
  }
  // Leaves before OnFormat, so a blanked zero never reaches the handler.
  if (BlankWhenZero() && result.IsZero()) return;
  const TppDataType dataType = ResultDataType();
  const Variant value = result.AsVariant();
  // A zero would be formatted as the date of day 0. The text stays empty instead, but OnFormat is
  // still called and can supply one.
  if (dataType == dtDateTime && result.IsZero()) {
    aText.clear();
  } else if (result.IsMoney && !GetDisplayFormat().empty()) {
    // An exact sum is formatted exactly: the float path would round 2.675 down.
    aText = ppFormatValue(GetDisplayFormat(), dtCurrency, value);
  } else {
    aText = ppFormatValue(GetDisplayFormat(), dataType, dataType == dtDateTime ? Variant::FromDate(result.AsDouble())
                                                                                : Variant(result.AsDouble()));
  }
  // The handler gets the unformatted value beside the finished text. For an exact money sum that
  // value is Currency although dataType says dtDouble.
  OnFormat.CallIfAssigned(this, GetDisplayFormat(), dataType, value, aText);
}

// ---- look-ahead ----

String TppDBCalc::LookAheadKey() {
  const bool active = LookAheadActive();
  const String prefix = active ? ppLookAheadPrefix(GetReport()) : String();
  TppCustomReport* report = GetReport();
  TppEngine* engine = report ? report->Engine() : nullptr;
  const TppBandType kind = Band() ? Band()->GetBandType() : btDetail;
  Integer resetNo = 0;
  Integer column = 0;
  if (ResetGroup()) {
    resetNo = ppGroupBreakNo(ResetGroup(), resetCount_);
  } else if (engine) {
    if (kind == btHeader || kind == btColumnHeader || kind == btColumnFooter || kind == btFooter)
      resetNo = engine->AbsolutePageNo();
    if (kind == btColumnHeader || kind == btColumnFooter) column = engine->CurrentColumn();
  }
  return ppLookAheadKey(prefix, resetNo, column);
}

Integer TppDBCalc::LookAheadCount() {
  // A group reads the report's pipeline, which comes last anyway.
  return ppLookAheadCount(DataPipeline(), Band(), GetReport());
}

String TppDBCalc::GetLookAheadValue(const String& aKey) {
  return lookAheadList_ ? lookAheadList_->GetValue(aKey, "0") : String("0");
}

void TppDBCalc::UpdateLookAheadValue() {
  // Texts are gathered in the first pass only, so the second pass reads finished results and does
  // not overwrite them with partial ones.
  if (!lookAheadList_ || !ppFirstPassRunning(GetMainReport())) return;
  lookAheadList_->Update(LookAheadKey(), LookAheadCount(), GetText());
}

void TppDBCalc::ProductionStarted() {
  inherited::ProductionStarted();
  // Restart is given the owning pointer itself and can replace the list. The list may be null, so
  // every other method here tests it before use.
  TppLookAheadList::Restart(lookAheadList_, this, LookAheadActive());
}

void TppDBCalc::UpdateLookAhead() {
  inherited::UpdateLookAhead();
  if (lookAheadList_) lookAheadList_->ReleaseAll();
}

void TppDBCalc::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  // The cast succeeds for the draw command class chosen in the constructor. The base class fills
  // the command first, and the look-ahead list then works on a complete one.
  if (command && lookAheadList_) lookAheadList_->FillDrawCommand(command, LookAheadKey(), GetMainReport());
}

// ---- page state ----

void TppDBCalc::SaveStateToCache(Integer aPageNo) {
  // Filled with zeros so that the padding after the flag, and a base part that was not fully
  // written, have defined contents.
  std::vector<Byte> record(static_cast<std::size_t>(CacheRecordSize()), 0);
  baseRecord_->SetSize(0);
  {
    const Integer size = CacheRecordSize();
    TBaseRecordScope scope(this, baseRecord_.get());
    // The base code must see the size of its own record, not the enlarged one. The full size is
    // put back on the normal path and in the catch block; if it stayed small, later page records
    // would be read and written with the wrong length.
    SetCacheRecordSize(baseRecordSize_);
    try {
      inherited::SaveStateToCache(0);
    } catch (...) {
      SetCacheRecordSize(size);
      throw;
    }
    SetCacheRecordSize(size);
  }
  if (baseRecord_->Size() >= baseRecordSize_)
    std::memcpy(record.data(), baseRecord_->Memory(), static_cast<std::size_t>(baseRecordSize_));
  // The flag tells the reader how to take the eight value bytes: as whole money units or as a
  // double. An amount of 12.34 is stored as the integer 123400, so it comes back without rounding.
  record[static_cast<std::size_t>(moneyOffset_)] = value_.IsMoney ? 1 : 0;
  std::memcpy(record.data() + divisorOffset_, &divisor_, sizeof divisor_);
  if (value_.IsMoney) {
    const Int64 units = value_.Money.Units();
    std::memcpy(record.data() + valueOffset_, &units, sizeof units);
  } else {
    std::memcpy(record.data() + valueOffset_, &value_.Number, sizeof value_.Number);
  }
  // Must come after the scope has closed, since only then is the owner's real cache stream in
  // place again.
  WriteCacheRecord(aPageNo, record.data());
  stateSaved_ = true;
}

void TppDBCalc::RestoreStateFromCache(Integer aPageNo) {
  std::vector<Byte> record(static_cast<std::size_t>(CacheRecordSize()), 0);
  // A page without a record leaves the present value, divisor and base state as they are.
  if (!ReadCacheRecord(aPageNo, record.data())) return;
  baseRecord_->SetSize(0);
  // The base part is copied into the scratch stream first, so the base class's restore code finds
  // it there as the only record.
  baseRecord_->WriteBuffer(record.data(), baseRecordSize_);
  {
    const Integer size = CacheRecordSize();
    TBaseRecordScope scope(this, baseRecord_.get());
    SetCacheRecordSize(baseRecordSize_);
    try {
      inherited::RestoreStateFromCache(0);
    } catch (...) {
      SetCacheRecordSize(size);
      throw;
    }
    SetCacheRecordSize(size);
  }
  std::memcpy(&divisor_, record.data() + divisorOffset_, sizeof divisor_);
  // Only the reading chosen by the stored flag makes sense of the value bytes; taking a double's
  // bits as money units would give a meaningless amount.
  if (record[static_cast<std::size_t>(moneyOffset_)] != 0) {
    Int64 units = 0;
    std::memcpy(&units, record.data() + valueOffset_, sizeof units);
    value_ = TppCalcValue::FromMoney(Currency::FromUnits(units));
  } else {
    Double number = 0;
    std::memcpy(&number, record.data() + valueOffset_, sizeof number);
    value_ = TppCalcValue::FromNumber(number);
  }
}

// ---- streaming ----

void TppDBCalc::Publish(TPublisher<TppDBCalc>& p) {
  // The defaults repeat the member initialisers, dcSum and false, and have to change together with
  // them.
  p.Property("DBCalcType", &TppDBCalc::DBCalcType, &TppDBCalc::SetDBCalcType).Default(dcSum);
  p.Property("LookAhead", &TppDBCalc::LookAhead, &TppDBCalc::SetLookAhead).Default(false);
  p.Property("OnCalc", &TppDBCalc::OnCalc);
  p.Property("OnGroupBreak", &TppDBCalc::OnGroupBreak);
}

// ---- scripting description -------------------------------------------------------------

void TraTppDBCalcRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : {"Value", "Clear", "GetLookAheadKey", "GetLookAheadValue"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

void TraTppDBCalcRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  if (list && list->IndexOf("OnCalc") < 0) list->AddProp("OnCalc");
}

bool TraTppDBCalcRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Clear")) MethodToRec("Clear", false, rec);
  else if (SameText(name, "GetLookAheadKey")) FunctionToRec("GetLookAheadKey", rec);
  else if (SameText(name, "GetLookAheadValue")) FunctionToRec("GetLookAheadValue", rec);
  else if (SameText(name, "Divisor")) PropToRec("Divisor", daDouble, false, rec);
  else if (SameText(name, "Value")) PropToRec("Value", daVariant, true, rec);
  else if (SameText(name, "DBCalcType")) EnumPropToRec("DBCalcType", "TppDBCalcType", false, rec);
  else if (SameText(name, "OnCalc")) EventToRec("OnCalc", ppEvent::VariableCalc, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The order of the parameters is a contract with CallMethod, which addresses them by index: the
// key function has its result at 0, the value function has the key at 0 and its result at 1.
std::unique_ptr<TraParamList> TraTppDBCalcRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "GetLookAheadKey")) {
    params->AddParam("Result", daString, nullptr, String(), false, false);
  } else if (SameText(name, "GetLookAheadValue")) {
    params->AddParam("aLookAheadKey", daString, nullptr, String(), false, false);
    params->AddParam("Result", daString, nullptr, String(), false, false);
  } else if (SameText(name, "Clear") || SameText(name, "OnCalc")) {
    return params;
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppDBCalcRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* calc = dynamic_cast<TppDBCalc*>(object);
  if (!calc) return inherited::CallMethod(object, name, params, get);
  // Clear is a full Reset, so in a footer it can also rewrite the page's stored record.
  if (SameText(name, "Clear")) {
    calc->Reset();
    return true;
  }
  if (SameText(name, "GetLookAheadKey")) {
    if (!params) return false;
    const String key = calc->LookAheadKey();
    params->WriteParamValue(0, &key);
    return true;
  }
  if (SameText(name, "GetLookAheadValue")) {
    if (!params) return false;
    String key;
    params->ReadParamValue(0, &key);
    const String value = calc->GetLookAheadValue(key);
    params->WriteParamValue(1, &value);
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

// The caller's buffer must have the type announced by GetPropRec: a Double for Divisor, a Variant
// for Value. The enumeration travels as a single Byte.
bool TraTppDBCalcRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* calc = dynamic_cast<TppDBCalc*>(object);
  if (!calc || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "Divisor")) *static_cast<Double*>(value) = calc->Divisor();
  else if (SameText(name, "Value")) *static_cast<Variant*>(value) = calc->GetValue();
  else if (SameText(name, "DBCalcType")) *static_cast<Byte*>(value) = static_cast<Byte>(calc->DBCalcType());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Divisor and Value are set independently, so a script that wants a certain average has to set
// both. DBCalcType goes through its setter and therefore notifies the report as well.
bool TraTppDBCalcRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* calc = dynamic_cast<TppDBCalc*>(object);
  if (!calc || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Divisor")) calc->SetDivisor(*static_cast<const Double*>(value));
  else if (SameText(name, "Value")) calc->SetValue(*static_cast<const Variant*>(value));
  else if (SameText(name, "DBCalcType")) calc->SetDBCalcType(static_cast<TppDBCalcType>(*static_cast<const Byte*>(value)));
  else return inherited::SetPropValue(object, name, value);
  return true;
}

void RegisterDBCalcRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBCalcRTTI>());
}
