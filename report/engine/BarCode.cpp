/*
 * Implements the barcode components of a report: one with fixed data and one that reads a pipeline
 * field, over a shared base that validates, measures and paints. A changed setting normally ends
 * in AdjustBounds, which copies the properties into a cached draw command and, with AutoSize on,
 * takes over the size it measured. That copy step validates the data again, and painting in the
 * designer goes through it too. While a component is read or loaded, messages are suppressed and
 * resizing is put off, so stored values are taken as they come. The last part lets scripts list,
 * read and write the fixed-data component's properties.
 */
#include "report/engine/BarCode.h"

#include <algorithm>
#include <cctype>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Variant.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/BarCodeEncoding.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

// These four types share the digit-count rules, may carry an add-on code and must keep
// AutoSizeFont on.
bool IsUpcEan(TppBarCodeType t) { return t == bcUPC_A || t == bcUPC_E || t == bcEAN_13 || t == bcEAN_8; }

// Both limits are in thousandths of a millimetre, 25400 to the inch: 0.004 * 25400 = 101.6,
// rounded to 102, and 0.1 * 25400 = 2540. SetBarWidth accepts the limits themselves.
constexpr Integer kMinBarWidth = 102;   // 0.004 inch
constexpr Integer kMaxBarWidth = 2540;  // 0.1 inch

// Each symbology's default narrow bar width in mm thousandths.
Integer DefaultBarWidth(TppBarCodeType t) {
  // In inches these are 0.015 for 381, 0.020 for 508, about 0.031 for 787, about 0.013 for 330 and
  // 0.010 for 254.
  switch (t) {
    case bcInt2of5: return 381;
    case bcPostnet: return 508;
    case bcFIM: return 787;
    case bcUPC_A:
    case bcUPC_E:
    case bcEAN_13:
    case bcEAN_8: return 330;
    default: return 254;
  }
}

// An empty string passes. The Code 39 rule needs that, because data of one or two characters has
// an empty inner part.
bool AllOf(const String& s, const char* allowed) {
  for (char c : s)
    if (!std::strchr(allowed, c)) return false;
  return true;
}

// Lower-case letters pass as well. The asterisk is left out on purpose of the rule in
// CheckMessage, which admits it at the two ends only.
const char* const kCode39Chars = " $%+-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char* const kCodabarChars = "0123456789ABCDabcd-$:/.+";

// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// separately.
bool IsStartStop(char c) { return std::strchr("ABCDabcd", c) != nullptr && c != '\0'; }

// The message of the first rule the data breaks; empty when it passes.
String CheckMessage(TppBarCodeType type, const String& data, bool calcCheckDigit) {
  // body is the digit count without the check digit. For EAN-13 it is 12: 13 digits pass either
  // way, 12 pass only when the check digit is to be calculated, and any other length fails before
  // the digits are looked at.
  const auto upcEan = [&](const char* name, size_t body, const char* bodyText, const char* fullText) -> String {
    if (data.size() != body && data.size() != body + 1)
      return String(name) + " barcodes must be " + bodyText + " digits (" + fullText + " with check digit)";
    if (data.size() == body && !calcCheckDigit)
      return String(name) + " barcodes must be " + fullText + " digits including the check digit";
    if (!ppAllDigits(data)) return String(name) + " barcodes must be numeric";
    return String();
  };
  // The data is never empty here, because CheckData turns empty data away first; the front() and
  // back() calls below depend on that.
  switch (type) {
    case bcUPC_A: return upcEan("UPC-A", 11, "11", "12");
    case bcUPC_E: return upcEan("UPC-E", 6, "6", "7");
    case bcEAN_13: return upcEan("EAN-13", 12, "12", "13");
    case bcEAN_8: return upcEan("EAN-8", 7, "7", "8");
    case bcInt2of5:
      if (!ppAllDigits(data)) return "Interleaved 2 of 5 barcodes must be numeric";
      // The symbology encodes digits in pairs, so an odd count is accepted only when a calculated
      // check digit will complete the last pair: 7 digits and 1 check digit make 8.
      if (data.size() % 2 == 1 && !calcCheckDigit) return "Interleaved 2 of 5 barcodes must have an even number of digits";
      return String();
    case bcCode128: return String();
    case bcCode39: {
      // The first and last characters are tested apart from the rest, since only they may be an
      // asterisk: "*AB*" has the inner part "AB" and passes, while "A*B" has the inner part "*"
      // and fails.
      const String inner = data.size() > 2 ? data.substr(1, data.size() - 2) : String();
      const auto end = [](char c) { return c == '*' || (c != '\0' && std::strchr(kCode39Chars, c)); };
      if (!end(data.front()) || !end(data.back()) || !AllOf(inner, kCode39Chars))
        return "Code 39 barcodes can only contain A-Z, 0-9, $, %, +, -, ., /, and spaces";
      return String();
    }
    case bcPostnet: {
      // A ZIP code, ZIP+4 or delivery point: 5, 9 or 11 digits, dashes between them skipped.
      const auto digits = std::count_if(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
      // Dashes are allowed but not counted, so "12345-6789" is ten characters long and passes with
      // nine digits.
      if (!AllOf(data, "0123456789-") || (digits != 5 && digits != 9 && digits != 11))
        return "PostNet barcodes must be numeric";
      return String();
    }
    case bcFIM:
      return data.size() == 1 && std::strchr("ABCabc", data[0]) ? String()
                                                                 : String("The only valid choices for FIM codes are A, B, or C");
    case bcCodabar: {
      if (!AllOf(data, kCodabarChars)) return "Codabar can only encode 0-9, A, B, C, D, -, $, :, /, ., and +";
      // One character would be a start without a stop.
      if (data.size() < 2 || !IsStartStop(data.front()) || !IsStartStop(data.back()))
        return "A Codabar symbol must start and end with A, B, C, or D.";
      // The loop leaves out the first and last positions, which were checked above. "A01234B"
      // passes, while "A01B34B" fails at the B in the middle.
      for (size_t i = 1; i + 1 < data.size(); ++i)
        if (IsStartStop(data[i]))
          return "A, B, C, and D are used only for the start and stop codes for Codabar. "
                 "They cannot appear anywhere in the middle of the data.";
      return String();
    }
    case bcMSI: return ppAllDigits(data) ? String() : String("MSI Barcodes must be numeric");
  }
  return String();
}

}  // namespace

// ---- the component -------------------------------------------------------------------------

TppCustomBarCode::TppCustomBarCode(TComponent* AOwner) : TppCustomComponent(AOwner) {
  SetDrawCommandClass(TppDrawBarCode::StaticClass());
  SetColor(clWhite);
  Font()->SetName("Courier New");
  Font()->SetColor(clBlack);
  // Not measured yet: the data comes with the descendant.
  ++updateCount_;
  // The base version is called directly, past this class's own check, and the raised update count
  // makes AdjustBounds return at once if the change leads there.
  TppPrintable::SetAutoSize(true);
  --updateCount_;
  // A starting size of 1.53 by 0.5083 inches, which stands until the first successful measurement
  // replaces it.
  StoreBounds(mmLeft(), mmTop(), ppToMMThousandths(utInches, 0, nullptr, 1.53f),
              ppToMMThousandths(utInches, 1, nullptr, 0.5083f));
}

TppCustomBarCode::~TppCustomBarCode() = default;

void TppCustomBarCode::ShowBarCodeMessage(const String& aMessage) {
  // A dialog would hold up loading or a print run. Only the display is skipped: the caller still
  // refuses the value or marks the data invalid.
  if (IsReadingOrLoading() || IsPrinting()) return;
  ppShowMessageDialog(String(), aMessage, mtInformation, TMsgDlgButtons{mbOK});
}

String TppCustomBarCode::SampleData() const {
  // Each sample has to pass CheckMessage for its type under the current calcCheckDigit_, because
  // SetBarCodeType marks it valid without a check. UPC-A therefore gives 11 digits when the check
  // digit is calculated and 12 when it is not.
  switch (barCodeType_) {
    case bcUPC_A: return calcCheckDigit_ ? "01234567890" : "012345678905";
    case bcUPC_E: return calcCheckDigit_ ? "012345" : "0123456";
    case bcEAN_13: return "0012345678905";
    case bcEAN_8: return "20123451";
    case bcInt2of5: return calcCheckDigit_ ? "0123456789" : "01234567";
    case bcCode128: return String(1, static_cast<char>(210)) + "1234" + String(1, static_cast<char>(205)) + " abcd";
    case bcCode39: return dynamic_cast<const TppDBBarCode*>(this) ? "DBBarCode" : "BarCode";
    case bcPostnet: return "012345678";
    case bcFIM: return "A";
    case bcCodabar: return "A01234B";
    case bcMSI: return "0139725";
  }
  return String();
}

bool TppCustomBarCode::CheckData(const String& aData, bool aShow) {
  // Empty data is invalid but brings up no message, so a field without a value stays quiet.
  if (aData.empty()) return false;
  const String message = CheckMessage(barCodeType_, aData, calcCheckDigit_);
  if (message.empty()) return true;
  if (aShow) ShowBarCodeMessage(message);
  return false;
}

void TppCustomBarCode::EndUpdate() {
  // Updates nest: with the count at 2, the first call only lowers it and the second applies the
  // changes. The test keeps a surplus call from taking the count below zero.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ > 0) return;
  // AdjustBounds redraws the design control itself, so the other branch is needed only when the
  // size is fixed.
  if (AutoSize()) AdjustBounds();
  else InvalidateDesignControl();
}

void TppCustomBarCode::Resize() {
  // The change is reported even during an update or a load; AdjustBounds then returns at once, and
  // after an update EndUpdate catches up on the size.
  PropertyChanged();
  AdjustBounds();
}

void TppCustomBarCode::SetBarCodeType(TppBarCodeType value) {
  if (barCodeType_ == value) return;
  barCodeType_ = value;
  // While loading, only the type is taken. Going on would overwrite stored data, bar width and
  // switches with the new type's defaults.
  if (IsReadingOrLoading()) return;
  // The update bracket holds back measuring until data, switches and bar width all belong to the
  // new type; EndUpdate then measures once.
  BeginUpdate();
  // The old data is dropped, since it may break the new type's rules: "BarCode" is fine for Code
  // 39 but not for UPC-A.
  data_ = SampleData();
  dataValid_ = true;
  // These two types have to size themselves, as SetAutoSize also enforces, and they start without
  // readable text.
  if (value == bcPostnet || value == bcFIM) {
    TppPrintable::SetAutoSize(true);
    printHumanReadable_ = false;
  }
  if (IsUpcEan(value)) autoSizeFont_ = true;
  if (value == bcCode128) autoEncode_ = true;
  mmBarWidth_ = DefaultBarWidth(value);
  PropertyChanged();
  EndUpdate();
}

void TppCustomBarCode::SetAddOnCode(const String& value) {
  if (addOnCode_ == value) return;
  // Each test looks only at a non-empty value, so the code can be cleared for every type. A
  // refused value leaves the old code in place.
  if (!IsReadingOrLoading()) {
    if (!value.empty() && !IsUpcEan(barCodeType_)) {
      ShowBarCodeMessage("Only UPC and EAN barcodes can have add-on codes.");
      return;
    }
    if (!value.empty() && value.size() != 2 && value.size() != 5) {
      ShowBarCodeMessage("Add-on codes must be either 2 or 5 digits");
      return;
    }
    if (!value.empty() && !ppAllDigits(value)) {
      ShowBarCodeMessage("Add-on codes must be numeric");
      return;
    }
  }
  addOnCode_ = value;
  Resize();
}

void TppCustomBarCode::SetAutoEncode(bool value) {
  if (autoEncode_ == value) return;
  // Turning it on for a type other than Code 128 is ignored without a message; turning it off is
  // always accepted.
  if (!IsReadingOrLoading() && value && barCodeType_ != bcCode128) return;
  autoEncode_ = value;
  Resize();
}

void TppCustomBarCode::SetAutoSize(bool value) {
  // Only switching off is refused, and only for the two types that must size themselves; a loaded
  // value passes unchecked.
  if (!value && !IsReadingOrLoading() && (barCodeType_ == bcPostnet || barCodeType_ == bcFIM)) {
    ShowBarCodeMessage("PostNet barcodes must have AutoSize = True");
    return;
  }
  inherited::SetAutoSize(value);
}

void TppCustomBarCode::SetAutoSizeFont(bool value) {
  if (autoSizeFont_ == value) return;
  if (!value && !IsReadingOrLoading() && IsUpcEan(barCodeType_)) {
    ShowBarCodeMessage("EAN-13 and UPC-A barcodes must have AutoSizeFont = True");
    return;
  }
  autoSizeFont_ = value;
  Resize();
}

void TppCustomBarCode::SetBarColor(TColor value) {
  // barColor_ is set before the font colour, so if the font change calls FontChanged, that method
  // finds the two equal and leaves them alone.
  barColor_ = value;
  if (Font()->Color() != value) Font()->SetColor(value);
  InvalidateDesignControl();
  PropertyChanged();
}

void TppCustomBarCode::FontChanged() {
  // The other half of keeping both colours equal: a new font colour also recolours the bars.
  if (Font()->Color() != barColor_) barColor_ = Font()->Color();
  inherited::FontChanged();
}

Single TppCustomBarCode::BarWidth() const { return FromMMThousandths(mmBarWidth_, Units(), 0); }

void TppCustomBarCode::SetBarWidth(Single value) {
  // The range is tested on the converted width, so the limits are the same whichever units the
  // report uses.
  const Integer mm = ToMMThousandths(Units(), 0, value);
  if (!IsReadingOrLoading()) {
    // The limit in the report's units, to four significant digits.
    const auto limit = [this](double inches) {
      // Report units per inch. In millimetres this is 25.4, so the messages name 0.1016 and 2.54
      // as the limits.
      const Single perInch = FromMMThousandths(25400, Units(), 0);
      return FloatToStrF(static_cast<Extended>(inches * perInch), ffGeneral, 4, 0);
    };
    if (mm < kMinBarWidth) {
      ShowBarCodeMessage("BarWidth must be at least " + limit(0.004));
      return;
    }
    if (mm > kMaxBarWidth) {
      ShowBarCodeMessage("BarWidth can be no more than " + limit(0.1));
      return;
    }
  }
  mmBarWidth_ = mm;
  Resize();
}

void TppCustomBarCode::SetBearerBars(bool value) {
  if (bearerBars_ == value) return;
  // Turning the bars off is allowed for every type; only turning them on needs Interleaved 2 of 5.
  if (value && !IsReadingOrLoading() && barCodeType_ != bcInt2of5) {
    ShowBarCodeMessage("Only Interleaved 2 of 5 barcodes can have bearer bars");
    return;
  }
  bearerBars_ = value;
  Resize();
}

void TppCustomBarCode::SetCalcCheckDigit(bool value) {
  if (calcCheckDigit_ == value) return;
  calcCheckDigit_ = value;
  // The same data can change its validity here: 11 digits of UPC-A pass only while the check digit
  // is calculated. The new setting is kept even when the data then fails.
  if (!IsReadingOrLoading()) dataValid_ = CheckData(GetData());
  Resize();
}

void TppCustomBarCode::SetOrientation(TppBarCodeOrientation value) {
  if (orientation_ == value) return;
  orientation_ = value;
  Resize();
}

void TppCustomBarCode::SetPrintHumanReadable(bool value) {
  if (printHumanReadable_ == value) return;
  printHumanReadable_ = value;
  Resize();
}

void TppCustomBarCode::SetWideBarRatio(Single value) {
  // Zero and negative ratios are ignored without a message, during loading as well.
  if (value <= 0 || value == WideBarRatio()) return;
  // The ratio is held as a whole number scaled by 25400, so 2.5 is kept as 63500.
  mmWideBarRatio_ = static_cast<Integer>(std::lround(static_cast<double>(value) * 25400));
  Resize();
}

void TppCustomBarCode::SetCaption(const String& value) {
  if (data_ == value) return;
  // Data that breaks a rule is stored all the same. dataValid_ records the failure, AdjustBounds
  // then keeps the old size, and the designer draws a dashed frame.
  data_ = value;
  if (IsReadingOrLoading()) return;
  dataValid_ = CheckData(GetData());
  AdjustBounds();
}

String TppCustomBarCode::GetCaption() { return GetData(); }

// ---- size and the draw command -------------------------------------------------------------

TppDrawBarCode* TppCustomBarCode::MeasuredCommand(bool forScreen) {
  // One command is created on first use and reused. This object owns it, so callers must not
  // delete the returned pointer.
  if (!drawCommand_) drawCommand_ = std::make_unique<TppDrawBarCode>(nullptr);
  // Must come before the copy below, which takes the command's bounds from PrintRect.
  SetPrintRect(TRect{0, 0, mmWidth(), mmHeight()});
  PropertiesToDrawCommand(drawCommand_.get());
  // The copy has already measured for the report's printer; painting on screen needs the size
  // worked out again without one.
  if (forScreen) drawCommand_->CalcSize(nullptr);
  return drawCommand_.get();
}

void TppCustomBarCode::AdjustBounds() {
  if (IsReadingOrLoading() || updateCount_ > 0) return;
  if (AutoSize()) {
    TppDrawBarCode* command = MeasuredCommand(false);
    // Invalid data gives no usable size, so the component keeps the bounds it had.
    if (command->CodeOK()) SetBounds(mmLeft(), mmTop(), command->Width(), command->Height());
  }
  InvalidateDesignControl();
}

void TppCustomBarCode::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* b = dynamic_cast<TppDrawBarCode*>(aDrawCommand);
  // A command of another class gets the inherited properties only.
  if (!b) return;
  b->SetBoundsRect(PrintRect());
  b->SetAlignment(Alignment());
  b->SetAddOnCode(addOnCode_);
  b->SetAutoEncode(autoEncode_);
  b->SetAutoSize(AutoSize());
  b->SetAutoSizeFont(autoSizeFont_);
  b->SetBarCodeType(barCodeType_);
  b->SetBarColor(barColor_);
  b->SetBarWidth(mmBarWidth_);
  b->SetBearerBars(bearerBars_);
  b->SetCalcCheckDigit(calcCheckDigit_);
  b->SetColor(Color());
  // Read once through the virtual method, so that the data handed over and the data checked are
  // the same string, even when it comes from a field.
  const String data = GetData();
  b->SetData(data);
  // Checked again for the command; the change that made the data invalid showed why.
  dataValid_ = CheckData(data, false);
  b->SetCodeOK(dataValid_);
  b->SetFont(Font());
  b->SetOrientation(orientation_);
  b->SetPrintHumanReadable(printHumanReadable_);
  b->SetTransparent(Transparent());
  b->SetWideBarRatio(WideBarRatio());
  // Comes last because the size depends on the values set above. Without a printer of this class
  // the cast gives null, the same argument MeasuredCommand passes for the screen.
  b->CalcSize(dynamic_cast<TppCustomPrinter*>(GetPrinter()));
}

void TppCustomBarCode::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas || updateCount_ > 0) return;
  TppDrawBarCode* command = MeasuredCommand(true);
  const Integer dpi = ppScreenPixelsPerInch();
  TBitmap probe(1, 1);
  // A first pass on a one-pixel bitmap, after which the symbol's length and height are read to
  // size the real bitmap.
  command->PaintBarCode(probe.Canvas(), 0, 0, false, dpi, dpi);
  // In the two vertical orientations the symbol's length runs downwards, so the sides swap: length
  // 200 and height 50 give a bitmap 50 wide and 200 high.
  const bool vertical = orientation_ == orTopToBottom || orientation_ == orBottomToTop;
  const Integer w = vertical ? command->SymbolHeight() : command->SymbolLength();
  const Integer h = vertical ? command->SymbolLength() : command->SymbolHeight();
  if (w > 0 && h > 0) {
    TBitmap bitmap(w, h);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, w, h});
    command->PaintBarCode(bitmap.Canvas(), 0, 0, true, dpi, dpi);
    bitmap.Canvas()->ReleasePainter();
    // Only the height of the bars is stretched to the control. Along the symbol the bitmap keeps
    // its own pixel size, because scaling there would distort the bar widths.
    aCanvas->StretchDraw(TRect{0, 0, vertical ? spWidth() : w, vertical ? h : spHeight()}, &bitmap);
  }
  if (InDesigner() && !dataValid_) {
    aCanvas->Pen()->SetStyle(psDash);
    aCanvas->Pen()->SetColor(clBlack);
    // A clear brush leaves the symbol visible inside the dashed frame.
    aCanvas->Brush()->SetStyle(bsClear);
    aCanvas->Rectangle(0, 0, spWidth(), spHeight());
  }
}

void TppCustomBarCode::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TppCustomBarCode*>(Filer->Ancestor());
  // The width is stored in thousandths of a millimetre, so it does not depend on the report's
  // units. Reading sets the field directly, without the conversion and range check of SetBarWidth.
  // With an ancestor, it is written only when the two differ.
  Filer->DefineProperty(
      "mmBarWidth", [this](TReader& reader) { mmBarWidth_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(mmBarWidth_); },
      !ancestor || ancestor->mmBarWidth_ != mmBarWidth_);
  Filer->DefineProperty(
      "mmWideBarRatio", [this](TReader& reader) { mmWideBarRatio_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(mmWideBarRatio_); },
      !ancestor || ancestor->mmWideBarRatio_ != mmWideBarRatio_);
}

namespace {

// Shared by both components, each of which publishes its own data properties first. The defaults
// have to agree with the values a new component starts with, such as AutoSize on and a white
// Color.
template <class T>
void PublishBarCodeSettings(TPublisher<T>& p) {
  p.Property("AddOnCode", &T::AddOnCode, [](T& b, const String& v) { b.SetAddOnCode(v); });
  p.Property("AutoEncode", &T::AutoEncode, [](T& b, bool v) { b.SetAutoEncode(v); }).Default(false);
  p.Property("AutoSizeFont", &T::AutoSizeFont, [](T& b, bool v) { b.SetAutoSizeFont(v); }).Default(true);
  p.Property("BarCodeType", &T::BarCodeType, [](T& b, TppBarCodeType v) { b.SetBarCodeType(v); }).Default(bcCode39);
  p.Property("BarColor", &T::BarColor, [](T& b, TColor v) { b.SetBarColor(v); }).Type(TypeInfoColor()).Default(clBlack);
  // Not stored, because this value is in the report's units; DefineProperties stores the same
  // width as mmBarWidth.
  p.Property("BarWidth", &T::BarWidth, [](T& b, Single v) { b.SetBarWidth(v); }).Stored(false);
  p.Property("BearerBars", &T::BearerBars, [](T& b, bool v) { b.SetBearerBars(v); }).Default(false);
  p.Property("CalcCheckDigit", &T::CalcCheckDigit, [](T& b, bool v) { b.SetCalcCheckDigit(v); }).Default(true);
  p.Property("Orientation", &T::Orientation, [](T& b, TppBarCodeOrientation v) { b.SetOrientation(v); })
      .Default(orLeftToRight);
  p.Property("PrintHumanReadable", &T::PrintHumanReadable, [](T& b, bool v) { b.SetPrintHumanReadable(v); })
      .Default(true);
  p.Property("WideBarRatio", &T::WideBarRatio, [](T& b, Single v) { b.SetWideBarRatio(v); }).Stored(false);
  p.Property("Alignment", &T::Alignment, [](T& b, TAlignment v) { b.SetAlignment(v); }).Default(taLeftJustify);
  p.Property("AutoSize", &T::AutoSize, [](T& b, bool v) { b.SetAutoSize(v); }).Default(true);
  p.Property("Color", &T::Color, [](T& b, TColor v) { b.SetColor(v); }).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Font", &T::Font, [](T& b, TFont* v) { b.SetFont(v); });
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& b, bool v) { b.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& b, bool v) { b.SetShiftWithParent(v); }).Default(false);
  p.Property("Transparent", &T::Transparent, [](T& b, bool v) { b.SetTransparent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& b, bool v) { b.SetVisible(v); }).Default(true);
  PublishComponentBasics(p);
}

}  // namespace

// ---- fixed data ----------------------------------------------------------------------------

TppBarCode::TppBarCode(TComponent* AOwner) : TppCustomBarCode(AOwner) {
  StoreData("BarCode");
  SetDefaultProp("Data", etEdit);
}

void TppBarCode::SetData(const String& value) {
  if (StoredData() == value) return;
  // SetCaption stores and checks the data and adjusts the size but does not report the change, so
  // that follows here.
  TppCustomBarCode::SetCaption(value);
  PropertyChanged();
}

void TppBarCode::Publish(TPublisher<TppBarCode>& p) {
  p.Property("Data", &TppBarCode::Data, [](TppBarCode& b, const String& v) { b.SetData(v); });
  PublishBarCodeSettings(p);
}

// ---- data-aware ----------------------------------------------------------------------------

TppDBBarCode::TppDBBarCode(TComponent* AOwner) : TppCustomBarCode(AOwner) {
  StoreData("DBBarCode");
  SetDefaultProp("DataField", etList);
}

String TppDBBarCode::GetData() {
  // Without data a printed symbol stays empty, while the designer shows a sample that suits the
  // current type.
  if (!IsDataAvailable()) return IsPrinting() ? String() : SampleData();
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return String();
  TppDataType dataType = dtString;
  try {
    dataType = pipeline->GetFieldDataType(DataField());
  } catch (const std::exception&) {
    // An unknown field type is no reason to fail; the value is then formatted as a string.
    dataType = dtString;
  }
  Variant value;
  try {
    value = pipeline->GetFieldValue(DataField());
  } catch (const Exception& error) {
    // While the report generates, a field that cannot be read stops the run.
    TppCustomReport* report = GetReport();
    if (report && report->Engine()->Generating()) {
      // The report is cancelled first, then the exception carries the field's error text on.
      // Outside a run the failure ends below as empty data.
      report->CancelOnError(error);
      throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + error.Message());
    }
    return String();
  }
  if (VarIsNull(value) || value.IsEmpty()) return String();
  try {
    return ppFormatValue(String(), dataType, value);
  } catch (const std::exception&) {
    return String();
  }
}

void TppDBBarCode::SetDataField(const String& value) {
  inherited::SetDataField(value);
  // While loading, the field is not read, as the pipeline may not be ready yet.
  if (!IsReadingOrLoading()) StoreData(GetData());
}

void TppDBBarCode::SetCaption(const String& value) {
  (void)value;
  // The given text is ignored: the field is the only source of the data, so the stored copy is
  // refreshed from it.
  StoreData(GetData());
}

void TppDBBarCode::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // Refreshes the stored copy only for a live component in the designer. In print GetData reads
  // the field itself when the draw command is filled.
  if ((aOperation == ppopRemove || aOperation == ppopDataChange) && !IsDestroying() && InDesigner() && !IsPrinting())
    StoreData(GetData());
}

void TppDBBarCode::Publish(TPublisher<TppDBBarCode>& p) {
  p.Property("DataPipeline", &TppDBBarCode::DataPipeline,
             [](TppDBBarCode& b, TppCommunicator* v) { b.SetDataPipeline(v); });
  p.Property("DataField", &TppDBBarCode::DataField, [](TppDBBarCode& b, const String& v) { b.SetDataField(v); });
  p.Property("ParentDataPipeline", &TppDBBarCode::ParentDataPipeline,
             [](TppDBBarCode& b, bool v) { b.SetParentDataPipeline(v); })
      .Default(true);
  PublishBarCodeSettings(p);
}

// ---- scripting description -------------------------------------------------------------

namespace {

// These share one description as booleans. A new switch also needs a branch in GetPropValue and in
// SetPropValue.
const char* const kSwitches[] = {"AutoEncode", "AutoSizeFont", "BearerBars", "CalcCheckDigit", "PrintHumanReadable"};

bool IsSwitch(const String& name) {
  for (const char* s : kSwitches)
    if (SameText(name, s)) return true;
  return false;
}

}  // namespace

void TraTppBarCodeRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // The IndexOf test keeps a name that an ancestor already listed from appearing twice.
  for (const char* name : {"AddOnCode", "AutoEncode", "AutoSizeFont", "BarCodeType", "BarColor", "BarWidth",
                           "BearerBars", "CalcCheckDigit", "Data", "Orientation", "PrintHumanReadable", "WideBarRatio"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppBarCodeRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The type given here must match the casts in GetPropValue and SetPropValue: String for
  // daString, Integer for daInteger, Single for daSingle, and one Byte for booleans and
  // enumerations. A mismatch would read or write the wrong number of bytes.
  if (SameText(name, "AddOnCode") || SameText(name, "Data")) PropToRec(name, daString, false, rec);
  else if (IsSwitch(name)) PropToRec(name, daBoolean, false, rec);
  else if (SameText(name, "BarCodeType")) EnumPropToRec("BarCodeType", "TppBarCodeType", false, rec);
  // A colour does not fit an enumeration's byte: scripts see it as an integer.
  else if (SameText(name, "BarColor")) PropToRec("BarColor", daInteger, false, rec);
  else if (SameText(name, "BarWidth") || SameText(name, "WideBarRatio")) PropToRec(name, daSingle, false, rec);
  else if (SameText(name, "Orientation")) EnumPropToRec("Orientation", "TppBarCodeOrientation", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppBarCodeRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* b = dynamic_cast<TppBarCode*>(object);
  // Only the fixed-data component is handled here; a data-aware one, another object or a null
  // buffer goes to the inherited description.
  if (!b || !value) return inherited::GetPropValue(object, name, value);
  const auto byte = [value](bool v) { *static_cast<Byte*>(value) = v ? 1 : 0; };
  if (SameText(name, "AddOnCode")) *static_cast<String*>(value) = b->AddOnCode();
  else if (SameText(name, "Data")) *static_cast<String*>(value) = b->GetData();
  else if (SameText(name, "AutoEncode")) byte(b->AutoEncode());
  else if (SameText(name, "AutoSizeFont")) byte(b->AutoSizeFont());
  else if (SameText(name, "BearerBars")) byte(b->BearerBars());
  else if (SameText(name, "CalcCheckDigit")) byte(b->CalcCheckDigit());
  else if (SameText(name, "PrintHumanReadable")) byte(b->PrintHumanReadable());
  else if (SameText(name, "BarCodeType")) *static_cast<Byte*>(value) = static_cast<Byte>(b->BarCodeType());
  else if (SameText(name, "Orientation")) *static_cast<Byte*>(value) = static_cast<Byte>(b->Orientation());
  else if (SameText(name, "BarColor")) *static_cast<Integer*>(value) = static_cast<Integer>(b->BarColor());
  else if (SameText(name, "BarWidth")) *static_cast<Single*>(value) = b->BarWidth();
  else if (SameText(name, "WideBarRatio")) *static_cast<Single*>(value) = b->WideBarRatio();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppBarCodeRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* b = dynamic_cast<TppBarCode*>(object);
  if (!b || !value) return inherited::SetPropValue(object, name, value);
  // Any byte other than zero counts as true.
  const auto flag = [value] { return *static_cast<const Byte*>(value) != 0; };
  // Values pass through the setters, so their checks and messages apply to scripts too. The true
  // result means that the name was handled, not that the value was accepted: a BarWidth out of
  // range is refused and still returns true.
  if (SameText(name, "AddOnCode")) b->SetAddOnCode(*static_cast<const String*>(value));
  else if (SameText(name, "Data")) b->SetData(*static_cast<const String*>(value));
  else if (SameText(name, "AutoEncode")) b->SetAutoEncode(flag());
  else if (SameText(name, "AutoSizeFont")) b->SetAutoSizeFont(flag());
  else if (SameText(name, "BearerBars")) b->SetBearerBars(flag());
  else if (SameText(name, "CalcCheckDigit")) b->SetCalcCheckDigit(flag());
  else if (SameText(name, "PrintHumanReadable")) b->SetPrintHumanReadable(flag());
  else if (SameText(name, "BarCodeType"))
    b->SetBarCodeType(static_cast<TppBarCodeType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "Orientation"))
    b->SetOrientation(static_cast<TppBarCodeOrientation>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "BarColor")) b->SetBarColor(static_cast<TColor>(*static_cast<const Integer*>(value)));
  else if (SameText(name, "BarWidth")) b->SetBarWidth(*static_cast<const Single*>(value));
  else if (SameText(name, "WideBarRatio")) b->SetWideBarRatio(*static_cast<const Single*>(value));
  else return inherited::SetPropValue(object, name, value);
  return true;
}

void RegisterBarCodeRtti() {
  // UnregisterBarCodeRtti removes the same class again, so the two calls belong together as a
  // pair.
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppBarCodeRTTI>());
}

void UnregisterBarCodeRtti() {
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppBarCodeRTTI>());
}
