// TppCalc: the older calculated text, with the system kinds of TppSystemVariable and a custom
// kind whose value report code sets. Layouts of old versions replace it by a system variable or
// a variable as soon as their load returns; the class is still read, printed and scripted.
#pragma once

#include "report/engine/DBText.h"

class TppCustomReport;

class TppCalc : public TppCustomText {
  KOVAR_CLASS(TppCalc, TppCustomText)
  using OwnerType = TComponent;

  explicit TppCalc(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  TppDataType DisplayFormatType() override { return CustomType(); }

  TppCalcType CalcType() const { return calcType_; }
  // Outside streaming CustomType follows the kind.
  void SetCalcType(TppCalcType value);
  TppDataType CustomType() const { return customType_; }
  // Accepted while reading or loading, or for the custom kind.
  void SetCustomType(TppDataType value);

  // ---- custom value slots ----
  bool AsBoolean() const { return boolean_; }
  void SetAsBoolean(bool value) { boolean_ = value; }
  TDateTime AsDateTime() const { return dateTime_; }
  void SetAsDateTime(TDateTime value) { dateTime_ = value; }
  Integer AsInteger() const { return integer_; }
  void SetAsInteger(Integer value) { integer_ = value; }
  Double AsDouble() const { return double_; }
  void SetAsDouble(Double value) { double_ = value; }
  const String& CustomText() const { return customText_; }

  // Set when a layout older than the variables was read: the calc is replaced once loaded.
  bool ReplaceAfterLoad() const { return replaceAfterLoad_; }

  void GetValueText(String& aText) override;
  // Custom kind only: the custom string and dtString.
  void SetText(const String& value) override;
  void Reset() override;
  void Compute() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void ConvertFromVersion(Integer aVersion) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;
  bool GetSuppressRepeatedValues() override { return true; }
  void SetDisplayFormat(const String& value) override;
  String GetDescription() override;
  String GetDefaultPropHint() override { return "Calc Types"; }
  void GetDefaultPropList(TStrings* aList) override;
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnCalc;
  TppFormatEvent OnFormat;

  static void Publish(TPublisher<TppCalc>& p);

 private:
  static TppDataType DataTypeOfKind(TppCalcType aKind);
  // The system kinds' value, as the system variable of the same meaning gives it.
  Variant SystemValue();

  TppCalcType calcType_ = ctDate;
  TppDataType customType_ = dtDateTime;
  bool boolean_ = false;
  TDateTime dateTime_ = 0;
  Integer integer_ = 0;
  Double double_ = 0;
  String customText_;
  bool replaceAfterLoad_ = false;
};

// Replaces every calc of the report's bands read from an old layout by a system variable
// (a variable for the custom kind) that takes its name, place, looks and handlers. The report
// template calls it once a load has succeeded, before anything prints.
// The older calc is still read and printed; a layout older than the variables marks its calcs while
// converting, and they are replaced as soon as the template's load has moved the new layout in,
// when no reader still holds them.
void ppReplaceLegacyCalcs(TppCustomReport* aReport);
