// TppDBCalc: a data text that prints a running count, sum, minimum, maximum or average of its
// field. It accumulates on every record the engine traverses, starts again when its reset group
// breaks (or a script calls Clear), and keeps its running state in its page-state record so that
// any page can be generated again. Money (currency and BCD fields) is summed exactly in scaled
// 64-bit units; only float fields go through doubles, so a footer sum equals the sum the database
// computes. With LookAhead over two passes each printing shows the final value of its interval.
#pragma once

#include <memory>

#include "platform/runtime/Currency.h"
#include "report/engine/DBText.h"
#include "report/engine/LookAhead.h"

// A running result: exact money while every value taken in was money, a double otherwise.
// Money is an exact count of 1/10000 units in the runtime's `Currency` while every value summed
// since the reset was money (a currency value, or any number from a field of type `dtCurrency`).
struct TppCalcValue {
  bool IsMoney = false;
  Currency Money;
  Double Number = 0;

  static TppCalcValue FromMoney(Currency aValue) { return {true, aValue, 0}; }
  static TppCalcValue FromNumber(Double aValue) { return {false, Currency(), aValue}; }
  Double AsDouble() const { return IsMoney ? Money.ToDouble() : Number; }
  bool IsZero() const { return IsMoney ? Money.Units() == 0 : Number == 0; }
  // Currency for money, a double otherwise.
  Variant AsVariant() const { return IsMoney ? Variant(Money) : Variant(Number); }
};

class TppDBCalc : public TppDBText {
  KOVAR_CLASS(TppDBCalc, TppDBText)
  using OwnerType = TComponent;

  explicit TppDBCalc(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  ~TppDBCalc() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void CalculationsClick(TObject* Sender);
  // The calculations command: the registered DB calc dialog with the type and the reset group;
  // OK sets both.
  void EditCalculations();
  TppDataType DisplayFormatType() override { return ResultDataType(); }

  TppDBCalcType DBCalcType() const { return dbCalcType_; }
  void SetDBCalcType(TppDBCalcType value);
  bool LookAhead() const { return lookAhead_; }
  void SetLookAhead(bool value);
  // The main report exists, prints in two passes and LookAhead is set.
  bool LookAheadActive();

  // ---- the running state ----
  const TppCalcValue& RunningValue() const { return value_; }
  Double Divisor() const { return divisor_; }
  void SetDivisor(Double value) { divisor_ = value; }
  // The exact running result: Currency for money, a double otherwise.
  Variant GetValue() const { return value_.AsVariant(); }
  // A money value stays money; anything else is taken as a number. Null and empty give 0.
  void SetValue(const Variant& aValue);
  TppLookAheadList* LookAheadList() const { return lookAheadList_.get(); }
  String LookAheadKey();
  Integer LookAheadCount();
  // The list's text for the key; "0" when the key is not in the list or there is no list.
  String GetLookAheadValue(const String& aKey);

  // ---- generation ----
  void Compute() override;
  void Reset() override;
  void GetValueText(String& aText) override;
  void ProductionStarted() override;
  void UpdateLookAhead() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SetBand(TppBand* aBand) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Init() override;
  void RestoreStateFromCache(Integer aPageNo) override;
  // The record is the data text's record followed by a money flag, the divisor and the value; the
  // data text's part is written and read by the data text's own code through a scratch stream of
  // that part's size (`TBaseRecordScope`), so the two classes never share field offsets.
  void SaveStateToCache(Integer aPageNo) override;
  String GetDescription() override;

  TNotifyEvent OnCalc;
  TNotifyEvent OnGroupBreak;

  static void Publish(TPublisher<TppDBCalc>& p);

 private:
  // The field's value as a number: money exactly, dates as day numbers, other kinds 0.
  TppCalcValue GetFieldValueAsFloat();
  TppCalcValue Accumulate(const TppCalcValue& aValue) const;
  void UpdateLookAheadValue();
  // "Count" ... "Average".
  String KindName() const;
  // The data type the result is formatted as.
  TppDataType ResultDataType();

  TppDBCalcType dbCalcType_ = dcSum;
  bool lookAhead_ = false;
  TppCalcValue value_;
  Double divisor_ = 0;
  std::unique_ptr<TppLookAheadList> lookAheadList_;
  bool stateSaved_ = false;
  // Breaks of the reset group seen in this run, for keys when the group does not count them.
  Integer resetCount_ = 0;
  // The data text's part of the page-state record, and where this class's part lies behind it.
  Integer baseRecordSize_ = 0;
  Integer moneyOffset_ = 0;
  Integer divisorOffset_ = 0;
  Integer valueOffset_ = 0;
  std::unique_ptr<class TMemoryStream> baseRecord_;
};

// Describes TppDBCalc to scripts: Value, Divisor, DBCalcType, OnCalc (event 33) and the
// methods Clear, GetLookAheadKey and GetLookAheadValue.
class TraTppDBCalcRTTI : public TraTppDBTextRTTI {
  KOVAR_CLASS(TraTppDBCalcRTTI, TraTppDBTextRTTI)

  TraTppDBCalcRTTI() = default;

  TClass RefClass() const override { return TppDBCalc::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
