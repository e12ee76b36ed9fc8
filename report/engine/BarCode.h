// Barcode components: TppBarCode prints fixed data typed into the layout, TppDBBarCode the
// value of a data field. The component keeps the symbol's settings, checks the data against
// the symbology's rules (a refused setting or invalid data shows an information box, never
// while loading or printing), keeps its size equal to the symbol's when AutoSize is on, and
// fills a barcode draw command for every printed occurrence; the command encodes and draws.
#pragma once

#include <memory>

#include "report/engine/CustomComponent.h"

class TCanvas;
class TppCustomBarCodeDialog;
class TppDrawBarCode;

class TppCustomBarCode : public TppCustomComponent {
  KOVAR_CLASS(TppCustomBarCode, TppCustomComponent)

  explicit TppCustomBarCode(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  ~TppCustomBarCode() override;

  // The Configure command: the registered barcode dialog on this barcode's settings, applied
  // on its Apply and on OK; nothing without a band and report or a registered dialog.
  void Configure();
  void ApplyBarCodeDialog(TppCustomBarCodeDialog* aDialog);

  const String& AddOnCode() const { return addOnCode_; }
  // Refused (with its message) for symbologies other than UPC/EAN, and unless 2 or 5 digits.
  void SetAddOnCode(const String& value);
  bool AutoEncode() const { return autoEncode_; }
  // True is taken only by Code 128.
  void SetAutoEncode(bool value);
  bool AutoSizeFont() const { return autoSizeFont_; }
  void SetAutoSizeFont(bool value);
  TppBarCodeType BarCodeType() const { return barCodeType_; }
  // Takes the symbology's sample data and default bar width.
  virtual void SetBarCodeType(TppBarCodeType value);
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor value);
  // The narrow bar width in the report's units; mm thousandths in mmBarWidth.
  Single BarWidth() const;
  void SetBarWidth(Single value);
  Integer mmBarWidth() const { return mmBarWidth_; }
  bool BearerBars() const { return bearerBars_; }
  void SetBearerBars(bool value);
  bool CalcCheckDigit() const { return calcCheckDigit_; }
  void SetCalcCheckDigit(bool value);
  TppBarCodeOrientation Orientation() const { return orientation_; }
  void SetOrientation(TppBarCodeOrientation value);
  bool PrintHumanReadable() const { return printHumanReadable_; }
  void SetPrintHumanReadable(bool value);
  // The wide-to-narrow ratio; kept as the ratio times 25400 in mmWideBarRatio.
  Single WideBarRatio() const { return static_cast<Single>(mmWideBarRatio_) / 25400.0f; }
  void SetWideBarRatio(Single value);
  Integer mmWideBarRatio() const { return mmWideBarRatio_; }
  // The result of the last data check.
  bool DataValid() const { return dataValid_; }

  // The data to encode.
  virtual String GetData() = 0;
  // The symbology's sample data for the current check-digit setting.
  String SampleData() const;
  // Checks the data against the symbology's rules; the first failing rule's message is
  // shown when asked.
  bool CheckData(const String& aData, bool aShow = true);

  // Several settings changed at once re-size only at the end.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  void SetAutoSize(bool value) override;
  void SetCaption(const String& value) override;
  String GetCaption() override;
  String GetDefaultPropHint() override { return "Data to be encoded"; }
  void FontChanged() override;
  void AdjustBounds() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void DefineProperties(TFiler* Filer) override;
  // Draws the symbol as the designer shows it, at (0, 0) of the canvas, with a dashed
  // frame round invalid data.
  void PaintDesignControl(TCanvas* aCanvas) override;
  // False for a transparent barcode with white text, which paints without an off-screen copy.
  bool PaintBuffered() override { return !(Transparent() && Font()->Color() == clWhite); }

 protected:
  void StoreData(const String& value) { data_ = value; }
  const String& StoredData() const { return data_; }
  // An information box unless loading, being read or printing.
  void ShowBarCodeMessage(const String& aMessage);

 private:
  // The draw command filled for the printer (or the screen) and measured.
  TppDrawBarCode* MeasuredCommand(bool forScreen);
  void Resize();
  void ConfigureClick(TObject* Sender);
  void BarCodeDialogApply(TObject* Sender);

  String addOnCode_;
  bool autoEncode_ = false;
  bool autoSizeFont_ = true;
  TppBarCodeType barCodeType_ = bcCode39;
  TColor barColor_ = clBlack;
  Integer mmBarWidth_ = 254;
  bool bearerBars_ = false;
  bool calcCheckDigit_ = true;
  TppBarCodeOrientation orientation_ = orLeftToRight;
  bool printHumanReadable_ = true;
  Integer mmWideBarRatio_ = 76200;
  String data_;
  Integer updateCount_ = 0;
  bool dataValid_ = true;
  std::unique_ptr<TppDrawBarCode> drawCommand_;
};

class TppBarCode : public TppCustomBarCode {
  KOVAR_CLASS(TppBarCode, TppCustomBarCode)
  using OwnerType = TComponent;

  explicit TppBarCode(TComponent* AOwner);

  String Data() const { return StoredData(); }
  void SetData(const String& value);
  String GetData() override { return StoredData(); }

  static void Publish(TPublisher<TppBarCode>& p);
};

class TppDBBarCode : public TppCustomBarCode {
  KOVAR_CLASS(TppDBBarCode, TppCustomBarCode)
  using OwnerType = TComponent;

  explicit TppDBBarCode(TComponent* AOwner);

  // The field's value as text (a Null value: empty); without data, empty while printing
  // and the sample in the designer. A field that cannot be read while the report
  // generates stops the run.
  String GetData() override;
  bool IsDataAware() override { return true; }
  void SetDataField(const String& value) override;
  void SetCaption(const String& value) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  static void Publish(TPublisher<TppDBBarCode>& p);
};

// Describes TppBarCode to scripts: the barcode settings and Data.
class TraTppBarCodeRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTppBarCodeRTTI, TraTppComponentRTTI)

  TraTppBarCodeRTTI() = default;

  TClass RefClass() const override { return TppBarCode::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
