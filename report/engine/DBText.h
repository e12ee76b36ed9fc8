// TppDBText: one field of its data pipeline as text, formatted by the field's data type and
// DisplayFormat (or by an OnFormat handler). It can print blank for zero and suppress a value
// that repeats from one record to the next, printing it again at the top of a later page on
// request and afresh after its reset group breaks.
#pragma once

#include "platform/runtime/Variant.h"
#include "report/engine/Text.h"

using TppFormatEvent = TMethodRef<void(TObject* Sender, const String& DisplayFormat, TppDataType DataType,
                                       const Variant& Value, String& Text)>;

class TppDBText : public TppCustomText {
  KOVAR_CLASS(TppDBText, TppCustomText)
  using OwnerType = TComponent;

  explicit TppDBText(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void ResetGroupClick(TObject* Sender);
  // The reset group command: the registered DB text dialog over the report's groups; OK sets
  // ResetGroup (none for a position outside the groups).
  void EditResetGroup();
  // The field's type; the string type without a pipeline or field.
  TppDataType DisplayFormatType() override;

  bool BlankWhenZero() const { return blankWhenZero_; }
  void SetBlankWhenZero(bool value);
  bool ReprintOnSubsequent() const { return reprintOnSubsequent_; }
  void SetReprintOnSubsequent(bool value);
  bool SuppressRepeatedValues() const { return suppressRepeatedValues_; }
  void SetSuppressRepeatedValues(bool value);

  // ---- repeated-value state of a run ----
  bool AlreadyPrinted() const { return alreadyPrinted_; }
  Integer FirstPage() const { return firstPage_; }
  const String& PriorValue() const { return priorValue_; }
  bool PriorValueSame() const { return priorValueSame_; }
  const String& CurrentText() const { return currentText_; }
  // Takes the current text and compares it with the prior value.
  void CheckPriorValue();

  // The field's value; 0 without pipeline or field. A field-read error while the report
  // generates stops the run through the report's CancelOnError; otherwise it gives 0.
  Variant GetFieldValue();

  bool IsDataAware() override { return true; }
  bool GetSuppressRepeatedValues() override { return true; }
  void GetValueText(String& aText) override;
  void SetDisplayFormat(const String& value) override;
  void SetDataField(const String& value) override;
  void SetUserName(const String& aUserName) override;
  String GetDescription() override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  // ---- generation ----
  void AfterPrintPosition() override;
  void Reset() override;
  void Compute() override;
  void PageStarted() override;
  void Init() override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;

  TppFormatEvent OnFormat;

  static void Publish(TPublisher<TppDBText>& p);

 private:
  void ClearPriorValue();
  // The engine's page number; 0 without report.
  Integer AbsolutePageNo() const;
  // While the report's engine generates, the error stops the run; otherwise it is ignored.
  void FieldReadFailed(const Exception& aError);

  bool blankWhenZero_ = false;
  bool reprintOnSubsequent_ = false;
  bool suppressRepeatedValues_ = false;
  bool alreadyPrinted_ = false;
  Integer firstPage_ = -1;
  String priorValue_;
  bool priorValueSame_ = false;
  String currentText_;
};

// Describes TppDBText to scripts: the repeated-value state and FieldValue.
class TraTppDBTextRTTI : public TraTppCustomTextRTTI {
  KOVAR_CLASS(TraTppDBTextRTTI, TraTppCustomTextRTTI)

  TraTppDBTextRTTI() = default;

  TClass RefClass() const override { return TppDBText::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
