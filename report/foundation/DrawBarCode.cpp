/*
 * Copies a barcode command, publishes its properties under their names and registers its class.
 * Assign and Publish cover the same settings, so a new one normally has to be added to both.
 */
#include "report/foundation/DrawBarCode.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/GuiTypeInfo.h"
#include "report/foundation/ReportFoundationRegistrations.h"

TppDrawBarCode::TppDrawBarCode(TComponent* aOwner) : TppDrawCommand(aOwner) {}

void TppDrawBarCode::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  // A source that is null or of another class ends the copy here, after the inherited part has
  // been handled.
  auto* source = dynamic_cast<TppDrawBarCode*>(Source);
  if (!source) return;
  alignment_ = source->alignment_;
  addOnCode_ = source->addOnCode_;
  autoEncode_ = source->autoEncode_;
  autoSize_ = source->autoSize_;
  autoSizeFont_ = source->autoSizeFont_;
  barCodeType_ = source->barCodeType_;
  barColor_ = source->barColor_;
  barWidth_ = source->barWidth_;
  bearerBars_ = source->bearerBars_;
  calcCheckDigit_ = source->calcCheckDigit_;
  // The result of the last encoding is copied along with the settings, but the patterns and
  // measured sizes are not; the target keeps its own until it is measured again.
  codeOK_ = source->codeOK_;
  color_ = source->color_;
  data_ = source->data_;
  // Copies the font's contents, so each command keeps a font object of its own.
  font_->Assign(source->font_.get());
  orientation_ = source->orientation_;
  printHumanReadable_ = source->printHumanReadable_;
  transparent_ = source->transparent_;
  wideBarRatio_ = source->wideBarRatio_;
}

// The defaults given here equal the initial values of the members. Component streaming commonly
// leaves out a value that equals its default, so the two must be changed together.
void TppDrawBarCode::Publish(TPublisher<TppDrawBarCode>& p) {
  using T = TppDrawBarCode;
  p.Property("Alignment", &T::Alignment, &T::SetAlignment).Default(taLeftJustify);
  p.Property("AddOnCode", &T::AddOnCode, &T::SetAddOnCode);
  p.Property("AutoEncode", &T::AutoEncode, &T::SetAutoEncode).Default(false);
  p.Property("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true);
  p.Property("AutoSizeFont", &T::AutoSizeFont, &T::SetAutoSizeFont).Default(true);
  p.Property("BarCodeType", &T::BarCodeType, &T::SetBarCodeType).NoDefault();
  p.Property("BarColor", &T::BarColor, &T::SetBarColor).Type(TypeInfoColor()).NoDefault();
  p.Property("BarWidth", &T::BarWidth, &T::SetBarWidth).NoDefault();
  p.Property("BearerBars", &T::BearerBars, &T::SetBearerBars).Default(false);
  p.Property("CalcCheckDigit", &T::CalcCheckDigit, &T::SetCalcCheckDigit).Default(true);
  p.Property("CodeOK", &T::CodeOK, &T::SetCodeOK).Default(true);
  p.Property("Color", &T::Color, &T::SetColor).Type(TypeInfoColor()).NoDefault();
  p.Property("Data", &T::Data, &T::SetData);
  p.Property("Font", &T::Font, &T::SetFont);
  p.Property("Orientation", &T::Orientation, &T::SetOrientation).Default(orLeftToRight);
  p.Property("PrintHumanReadable", &T::PrintHumanReadable, &T::SetPrintHumanReadable).Default(true);
  p.Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
  p.Property("WideBarRatio", &T::WideBarRatio, &T::SetWideBarRatio).NoDefault();
}

void RegisterDrawBarCodeClasses() {
  RegisterClassesOf<TppDrawBarCode>();
}

// Undoes RegisterDrawBarCodeClasses, so a class added there needs its counterpart here.
void UnregisterDrawBarCodeClasses() {
  UnRegisterClass(TppDrawBarCode::StaticClass());
}
