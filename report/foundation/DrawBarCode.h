// The barcode draw command: what the barcode component hands to devices. Encoding the
// symbology and drawing the bars are the barcode component's own work.
#pragma once

#include <memory>

#include "platform/gui/Edit.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportFont.h"

class TppDrawBarCode : public TppDrawCommand {
  KOVAR_CLASS(TppDrawBarCode, TppDrawCommand)

  explicit TppDrawBarCode(TComponent* aOwner);

  void Assign(TPersistent* Source) override;
  // Drawn only by the barcode component's renderer, which is not part of this library.
  bool Draw(TppDevice* aDevice) override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  const String& AddOnCode() const { return addOnCode_; }
  void SetAddOnCode(const String& value) { addOnCode_ = value; }
  bool AutoEncode() const { return autoEncode_; }
  void SetAutoEncode(bool value) { autoEncode_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value) { autoSize_ = value; }
  bool AutoSizeFont() const { return autoSizeFont_; }
  void SetAutoSizeFont(bool value) { autoSizeFont_ = value; }
  TppBarCodeType BarCodeType() const { return barCodeType_; }
  void SetBarCodeType(TppBarCodeType value) { barCodeType_ = value; }
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor value) { barColor_ = value; }
  Integer BarWidth() const { return barWidth_; }
  void SetBarWidth(Integer value) { barWidth_ = value; }
  bool BearerBars() const { return bearerBars_; }
  void SetBearerBars(bool value) { bearerBars_ = value; }
  bool CalcCheckDigit() const { return calcCheckDigit_; }
  void SetCalcCheckDigit(bool value) { calcCheckDigit_ = value; }
  bool CodeOK() const { return codeOK_; }
  void SetCodeOK(bool value) { codeOK_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  const String& Data() const { return data_; }
  void SetData(const String& value) { data_ = value; }
  TppFont* Font() const { return font_.get(); }
  void SetFont(TppFont* value) {
    if (value) font_->Assign(value);
  }
  TppBarCodeOrientation Orientation() const { return orientation_; }
  void SetOrientation(TppBarCodeOrientation value) { orientation_ = value; }
  bool PrintHumanReadable() const { return printHumanReadable_; }
  void SetPrintHumanReadable(bool value) { printHumanReadable_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  Single WideBarRatio() const { return wideBarRatio_; }
  void SetWideBarRatio(Single value) { wideBarRatio_ = value; }

  static void Publish(TPublisher<TppDrawBarCode>& p);

 private:
  TAlignment alignment_ = taLeftJustify;
  String addOnCode_;
  bool autoEncode_ = false;
  bool autoSize_ = true;
  bool autoSizeFont_ = true;
  TppBarCodeType barCodeType_ = bcUPC_A;
  TColor barColor_ = clBlack;
  Integer barWidth_ = 0;
  bool bearerBars_ = false;
  bool calcCheckDigit_ = true;
  bool codeOK_ = true;
  TColor color_ = clWhite;
  String data_;
  std::unique_ptr<TppFont> font_ = std::make_unique<TppFont>();
  TppBarCodeOrientation orientation_ = orLeftToRight;
  bool printHumanReadable_ = true;
  bool transparent_ = false;
  Single wideBarRatio_ = 0;
};
