// Unit conversions with the rounding each routine has always used: nearest with ties to
// even, or truncation, always through the 4-byte inches-per-millimetre constant.
#include "report/foundation/Units.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <cmath>
#include <limits>

#include "platform/gui/DeviceCaps.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Widened once from the 4-byte constant, so the arithmetic runs in double but keeps the float's
// value. Writing 0.03937 as a double here would be a slightly different number.
constexpr double kInchesPerMM = static_cast<double>(ppInchesPerMM);

// Out-of-range and not-a-number values clamp instead of overflowing the integer.
Integer ClampToInteger(double value) {
  // Tested first because every ordered comparison with not-a-number is false, so it would slip
  // past both limits into the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
  if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(value);
}

// Nearest integer, ties to even (the default rounding mode).
Integer Nearest(double value) { return ClampToInteger(std::nearbyint(value)); }
// Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
Integer Truncate(double value) { return ClampToInteger(std::trunc(value)); }

// Never returns a printer's zero or negative resolution, which matters because ppToMMThousandths
// divides by the result.
double PrinterPixelsPerInch(Integer axis, const IppDeviceResolution* printer) {
  if (!printer) return ppScreenPixelsPerInch();
  const Integer ppi = printer->PixelsPerInch(axis);
  return ppi > 0 ? ppi : ppScreenPixelsPerInch();
}

}  // namespace

Integer ppScreenPixelsPerInch() { return ScreenPixelsPerInch; }

// Pixels come back as whole numbers and inches with four decimals. For 279401 the inches are
// 279.401 * 0.03937 = 11.000017, which rounds at the fourth decimal to 11. Millimetres and
// thousandths are not rounded to a step, only narrowed to Single.
Single ppFromMMThousandths(Integer value, TppUnitType unit, Integer axis, const IppDeviceResolution* printer) {
  const double mm = value / 1000.0;
  switch (unit) {
    case utScreenPixels: return static_cast<Single>(Nearest(mm * kInchesPerMM * ppScreenPixelsPerInch()));
    case utInches: return static_cast<Single>(Nearest(mm * kInchesPerMM * 10000) / 10000.0);
    case utMillimeters: return static_cast<Single>(mm);
    case utPrinterPixels:
      return static_cast<Single>(Nearest(mm * kInchesPerMM * PrinterPixelsPerInch(axis, printer)));
    case utMMThousandths: return static_cast<Single>(value);
  }
  return 0;
}

// The inverse, rounded to whole thousandths. At 96 pixels per inch one pixel is 1 / 96 / 0.03937 *
// 1000 = 264.58, stored as 265, and ppFromMMThousandths turns 265 back into 1 pixel.
Integer ppToMMThousandths(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value) {
  const double f = value;
  switch (unit) {
    case utScreenPixels: return Nearest(f / ppScreenPixelsPerInch() / kInchesPerMM * 1000);
    case utInches: return Nearest(f / kInchesPerMM * 1000);
    case utMillimeters: return Nearest(f * 1000);
    case utPrinterPixels: return Nearest(f / PrinterPixelsPerInch(axis, printer) / kInchesPerMM * 1000);
    // The one unit that is cut instead of rounded: 12.9 gives 12.
    case utMMThousandths: return Truncate(f);
  }
  return 0;
}

Single ppScreenPixelsToUnits(Integer pixels, TppUnitType unit, Integer axis, const IppDeviceResolution* printer) {
  // Passing through whole thousandths rounds once before the target unit: 10 pixels at 96 per inch
  // become 2646, so 2.646 mm and not 2.6458.
  const Integer mm = ppToMMThousandths(utScreenPixels, axis, printer, static_cast<Single>(pixels));
  return ppFromMMThousandths(mm, unit, axis, printer);
}

Integer ppUnitsToScreenPixels(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value) {
  const Integer mm = ppToMMThousandths(unit, axis, printer, value);
  // The value was already rounded to a whole pixel, so Truncate only changes the type: 1 mm at 96
  // pixels per inch is 3.78, and the result is 4.
  return Truncate(ppFromMMThousandths(mm, utScreenPixels, axis, printer));
}

void ppMMThousandthsListToUnits(TStrings* list, TppUnitType unit, Integer axis, const IppDeviceResolution* printer) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    // Text that is no integer counts as 0, so the list keeps its length and order. Entries are
    // overwritten in place; a second run would take the converted text as thousandths.
    const Integer value = StrToIntDef(list->Strings(i), 0);
    String text;
    try {
      text = FloatToStrF(ppFromMMThousandths(value, unit, axis, printer), ffGeneral, 7, 0);
    } catch (const EConvertError&) {
      text = "0.0";
    }
    list->SetStrings(i, text);
  }
}

void ppUnitsListToMMThousandths(TStrings* list, TppUnitType unit, Integer axis, const IppDeviceResolution* printer) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    Extended value = 0;
    // Unreadable text becomes 0 here too, and the entry stays in the list.
    if (!TryStrToFloat(list->Strings(i), value)) value = 0;
    list->SetStrings(i, IntToStr(ppToMMThousandths(unit, axis, printer, static_cast<Single>(value))));
  }
}

Single ppTenthsMMToUnits(Integer value, TppUnitType unit, Integer axis, const IppDeviceResolution* printer) {
  // Multiplied as a double, so a huge size clamps instead of overflowing: 2100 tenths become
  // 210000 thousandths.
  const Integer mm = ClampToInteger(static_cast<double>(value) * 100);
  switch (unit) {
    case utInches: {
      // Inch paper sizes are shown at screen-pixel precision.
      const Integer pixels = ppUnitsToScreenPixels(utMMThousandths, axis, printer, static_cast<Single>(mm));
      // At 96 pixels per inch a width of 2100 tenths is 793.7, so 794 pixels, which is 210080
      // thousandths and shows as 8.2708 in; the direct conversion would give 8.2677.
      return ppScreenPixelsToUnits(pixels, utInches, axis, printer);
    }
    // Whole millimetres only, ties to even: 2159 gives 216, 2145 gives 214.
    case utMillimeters: return static_cast<Single>(Nearest(value / 10.0));
    case utMMThousandths: return static_cast<Single>(mm);
    case utScreenPixels:
    case utPrinterPixels: return ppFromMMThousandths(mm, unit, axis, printer);
  }
  return 0;
}

Integer ppUnitsToTenthsMM(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value) {
  switch (unit) {
    case utInches: {
      const Integer pixels = ppUnitsToScreenPixels(utInches, axis, printer, value);
      // Cutting undoes the pixel rounding of ppTenthsMMToUnits: 8.2708 in at 96 pixels per inch is
      // 794 pixels, then 210080 thousandths, then 2100.8, which is cut to the original 2100.
      // Rounding would give 2101.
      return Truncate(ppScreenPixelsToUnits(pixels, utMMThousandths, axis, printer) / 100.0);
    }
    case utMillimeters: return Nearest(static_cast<double>(value) * 10);
    case utMMThousandths: return Nearest(static_cast<double>(value) / 100);
    case utScreenPixels:
    // Integer division drops the rest: 1000 pixels at 300 per inch are 84667 thousandths and give
    // 846, whereas the case above would round 84667 to 847.
    case utPrinterPixels: return ppToMMThousandths(unit, axis, printer, value) / 100;
  }
  return 0;
}

Single ppCalcFitScale(Single a, Single b, Single c, Single d) {
  // Written as a negated test so that not-a-number in c or d also returns 0, before either
  // division.
  if (!(c > 0) || !(d > 0)) return 0;
  const Single x = a / c;
  const Single y = b / d;
  return x < y ? x : y;
}

TRect ppRect(Integer left, Integer top, Integer right, Integer bottom) { return Rect(left, top, right, bottom); }

TPoint ppGetScreenRes() {
  // The cast gives null both without an application object and with one that has no GUI, so either
  // case reaches the fixed size below.
  if (auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance()))
    if (QScreen* screen = app->primaryScreen()) return Point(screen->geometry().width(), screen->geometry().height());
  // Without a display the program lays out for the common desktop size.
  return Point(1024, 768);
}
