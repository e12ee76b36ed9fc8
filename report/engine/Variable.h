// Variables: text components whose value is computed while the report generates rather than
// read from a field. TppCustomVariable gives its draw command the value's data type.
// TppVariable holds a typed value that report code computes in OnCalc (or a script handler of
// event 33) at a chosen moment of the generation (CalcType, CalcComponent) and clears at
// another (ResetType, ResetComponent, OnReset, event 34); the variables of one band are
// computed in their band's calculation order; with LookAhead a value only known later (a
// group total in the group header) reaches the pages printed before it.
#pragma once

#include <map>
#include <memory>

#include "platform/runtime/Variant.h"
#include "report/engine/DBText.h"
#include "report/engine/LookAhead.h"

using TppVarCalcEvent = TMethodRef<void(TObject* Sender, Variant& Value)>;

class TppCustomVariable : public TppCustomText {
  KOVAR_CLASS(TppCustomVariable, TppCustomText)

  explicit TppCustomVariable(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void LookAheadClick(TObject* Sender);

  // The type of the value.
  virtual TppDataType GetDataType() { return dtNotKnown; }
  TppDataType DisplayFormatType() override { return GetDataType(); }
  virtual void ToggleLookAhead() {}

  // The text's, then the command's data type.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
};

class TppVariable : public TppCustomVariable, public IppBandVariable {
  KOVAR_CLASS(TppVariable, TppCustomVariable)
  using OwnerType = TComponent;

  explicit TppVariable(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  ~TppVariable() override;
  void TimingClick(TObject* Sender);
  void CalculationsClick(TObject* Sender);
  // Shows the registered timing dialog and takes both events and their components on OK.
  void EditTiming();
  // Opens the registered calculations dialog on the variable's report.
  void EditCalculations();

  // ---- timing ----
  TppVarEventType CalcType() const { return calcType_; }
  void SetCalcType(TppVarEventType value);
  TppVarEventType ResetType() const { return resetType_; }
  void SetResetType(TppVarEventType value);
  // The objects whose events compute and reset the value. The report's engine, the report, a
  // group or a data pipeline; forgotten when freed.
  TppCommunicator* CalcComponent() const { return calcComponent_; }
  void SetCalcComponent(TppCommunicator* value);
  TppCommunicator* ResetComponent() const { return resetComponent_; }
  void SetResetComponent(TppCommunicator* value);
  // What a layout stores: none for pipelines and for every timing but the group ones.
  TppCommunicator* StoredCalcComponent() const;
  TppCommunicator* StoredResetComponent() const;
  Integer CalcEventId() const { return calcEventId_; }
  Integer ResetEventId() const { return resetEventId_; }

  // Position in the band's calculation order, -1 without band. While loading only the stream's
  // value is kept: the band places its variables once they are all read.
  Integer CalcOrder() override;
  void SetCalcOrder(Integer value);
  void MoveInCalcOrder(Integer aIndex);

  // ---- the value ----
  TppDataType DataType() const { return dataType_; }
  // Values above dtString are ignored.
  void SetDataType(TppDataType value);
  TppDataType GetDataType() override { return dataType_; }
  // The slot of DataType.
  Variant GetValue() const;
  // Null and empty are ignored; a value the slot cannot take raises the conversion error.
  void SetValue(const Variant& aValue);
  // The slots, each whatever DataType is.
  bool AsBoolean() const { return boolean_; }
  char AsChar() const { return char_; }
  Currency AsCurrency() const { return currency_; }
  TDateTime AsDateTime() const { return dateTime_; }
  Double AsDouble() const { return double_; }
  Extended AsExtended() const { return extended_; }
  Integer AsInteger() const { return integer_; }
  Single AsSingle() const { return single_; }
  const String& AsString() const { return string_; }
  // Each stores its slot and makes DataType its type (dtDateTime for the three date forms).
  void SetAsBoolean(bool value);
  void SetAsChar(char value);
  void SetAsCurrency(Currency value);
  void SetAsDateTime(TDateTime value);
  void SetAsDouble(Double value);
  void SetAsExtended(Extended value);
  void SetAsInteger(Integer value);
  void SetAsSingle(Single value);
  void SetAsString(const String& value);

  // ---- look-ahead ----
  bool LookAhead() const { return lookAhead_; }
  void SetLookAhead(bool value);
  bool LookAheadActive();
  void ToggleLookAhead() override { SetLookAhead(!lookAhead_); }
  TppLookAheadList* LookAheadList() const { return lookAheadList_.get(); }
  String LookAheadKey();
  Integer LookAheadCount();

  // ---- generation ----
  void Init() override;
  void Reset() override;
  void Compute() override;
  void Calc();
  void DoReset();
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Subscribers are sorted by band rank and calculation order, so one event computes a band's
  // variables in order.
  void GetEventNotifySortKey(String& aKey) override;
  void GetValueText(String& aText) override;
  void SetText(const String& value) override;
  void ProductionStarted() override;
  void UpdateLookAhead() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void CacheStateChanged(Integer aPageNo) override;
  void SetDisplayFormat(const String& value) override;
  void SetUserName(const String& aUserName) override;
  void SetBand(TppBand* aBand) override;
  String GetDescription() override { return UserName(); }
  String GetDefaultPropHint() override;
  void GetDefaultPropList(TStrings* aList) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines) override;

  TppVarCalcEvent OnCalc;
  TppVarCalcEvent OnReset;
  TNotifyEvent OldOnCalc;
  TppFormatEvent OnFormat;

  static void Publish(TPublisher<TppVariable>& p);

 protected:
  void BeforeDestruction() override;

 private:
  void UpdateEventMask();
  // Every slot cleared, the date-time slot to now.
  void ClearSlots();
  // The communicator whose broadcast carries the object's events: the engine's go out
  // through its report.
  static TppCommunicator* EventSource(TppCommunicator* aComponent);
  // Variables subscribe to the sender of their calculation and reset events: the engine's notices
  // come through its report, so a variable timed by the engine listens to the report and checks the
  // sender.
  void Subscribe(TppCommunicator* aComponent);
  void Unsubscribe(TppCommunicator* aComponent, TppCommunicator* aOther);
  // Moves the slot's subscription to the new object; aOther is the other timing object.
  void Relink(TppCommunicator*& aSlot, TppCommunicator* aValue, TppCommunicator* aOther);
  void ResortSubscriptions();
  // After a page-end reset or calculation, the page's record holds the new value.
  void SaveAgainAfterPageEnd(TppVarEventType aTiming);
  Integer AbsolutePageNo() const;

  TppVarEventType calcType_ = veTraversal;
  TppVarEventType resetType_ = veReportEnd;
  TppCommunicator* calcComponent_ = nullptr;
  TppCommunicator* resetComponent_ = nullptr;
  Integer calcEventId_ = 0;
  Integer resetEventId_ = 0;
  SmallInt storedCalcOrder_ = -1;
  String pendingCalcPipelineName_;
  String pendingResetPipelineName_;
  TppDataType dataType_ = dtString;
  bool lookAhead_ = false;
  std::unique_ptr<TppLookAheadList> lookAheadList_;
  bool stateSaved_ = false;
  // Breaks of the reset group in this run, for keys when the group does not count them.
  Integer resetCount_ = 0;

  bool boolean_ = false;
  char char_ = '\0';
  Currency currency_;
  Integer integer_ = 0;
  TDateTime dateTime_ = 0;
  Double double_ = 0;
  Extended extended_ = 0;
  Single single_ = 0;
  String string_;
  // The string slot of each saved page: the fixed-size record cannot hold it.
  // The fixed-size page record cannot hold the string slot, which is kept here by page and dropped
  // with the pages the cache discards.
  std::map<Integer, String> pageStrings_;
};

// Describes TppVariable to scripts: OnCalc (33) and OnReset (34) with their Value, the typed
// slots, Value, the timing and SaveToCache.
class TraTppVariableRTTI : public TraTppCustomTextRTTI {
  KOVAR_CLASS(TraTppVariableRTTI, TraTppCustomTextRTTI)

  TraTppVariableRTTI() = default;

  TClass RefClass() const override { return TppVariable::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
