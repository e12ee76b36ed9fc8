// The barcode draw command: what a barcode component leaves on a page. Each time it is
// measured or drawn it encodes its data afresh at the target's resolution (one pattern
// character per pixel column along the bars' progression) and paints the bars, the
// human-readable text, bearer bars and a UPC/EAN add-on in one of four orientations. The
// printer device has it paint on its canvas; the screen device has it paint a bitmap at the
// screen's resolution that is stretched to the zoomed page.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/Edit.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportFont.h"

class TCanvas;
class TppCustomPrinter;

class TppDrawBarCode : public TppDrawCommand {
  KOVAR_CLASS(TppDrawBarCode, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::BarCode; }

  explicit TppDrawBarCode(TComponent* aOwner);

  void Assign(TPersistent* Source) override;

  // Encodes and measures at the printer's resolution on its canvas (the shared printer when
  // none is given; without any, at the screen's resolution on a work bitmap) and sets Width
  // and Height in mm thousandths from the symbol, swapped for the vertical orientations.
  void CalcSize(TppCustomPrinter* aPrinter);
  // Encodes and measures at the canvas's own resolution.
  void MeasureOnCanvas(TCanvas* aCanvas);
  // Encodes at the resolution along the bars (y for the vertical orientations, else x),
  // measures, and with aPaint paints the symbol with its top left corner at (X, Y).
  void PaintBarCode(TCanvas* aCanvas, Integer X, Integer Y, bool aPaint, Integer aDpiX, Integer aDpiY);
  // Paints at the rectangle's top left corner on a printer's canvas; errors found while
  // encoding are not shown.
  bool DrawOnPrinter(TCanvas* aCanvas, const TRect& aRect, Integer aDpiX, Integer aDpiY);
  // Paints at the screen's resolution into a bitmap stretched into the rectangle; a
  // transparent symbol is combined with AND, so the page shows through its spaces.
  bool DrawOnScreen(TCanvas* aCanvas, const TRect& aRect);

  // The last measurement, in pixels of its target, along the bars' progression and across.
  Integer SymbolLength() const { return symbolLength_; }
  Integer SymbolHeight() const { return symbolHeight_; }
  Integer QuietZone() const { return quietZone_; }
  // The last encoded patterns: one character per pixel column.
  const std::string& BarPattern() const { return barPattern_; }
  const std::string& AddOnPattern() const { return addOnPattern_; }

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
  // The patterns at that many pixels per inch along the bars; a Code 128 error makes CodeOK
  // false and is shown unless printing.
  void Encode(Integer aResolution);

  // Working state of the last measurement; never streamed.
  bool printing_ = false;
  std::string barPattern_;
  std::string addOnPattern_;
  Single module_ = 0;
  Integer quietZone_ = 0;
  Integer symbolLength_ = 0;
  Integer symbolHeight_ = 0;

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
