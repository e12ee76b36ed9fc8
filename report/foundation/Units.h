// Lengths of the report writer: every position and size is an integer count of thousandths
// of a millimetre; these routines are the only place where lengths change unit, and the way
// each reaches an integer is part of the stored layouts.
#pragma once

#include "platform/gui/Geometry.h"
#include "platform/runtime/Types.h"
#include "report/foundation/ReportTypes.h"

// Where printer pixels come from: a printer's resolution per axis (0 horizontal,
// 1 vertical). Conversions without one use the screen's resolution instead.
class IppDeviceResolution {
 public:
  virtual ~IppDeviceResolution() = default;
  virtual Integer PixelsPerInch(Integer axis) const = 0;
};

// A resolution given per axis: a raster or a recording standing in for a printer.
class TppFixedResolution : public IppDeviceResolution {
 public:
  TppFixedResolution(Integer aDpiX, Integer aDpiY) : dpi_{aDpiX, aDpiY} {}
  Integer PixelsPerInch(Integer axis) const override { return dpi_[axis == 0 ? 0 : 1]; }

 private:
  Integer dpi_[2];
};

// Inches per millimetre as a 4-byte float: every conversion through inches uses this
// stored value, so 11 in becomes 279401, as layouts have always held it.
constexpr Single ppInchesPerMM = 0.03937f;

// The screen's fixed resolution.
Integer ppScreenPixelsPerInch();

Single ppFromMMThousandths(Integer value, TppUnitType unit, Integer axis, const IppDeviceResolution* printer);
Integer ppToMMThousandths(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value);
Single ppScreenPixelsToUnits(Integer pixels, TppUnitType unit, Integer axis, const IppDeviceResolution* printer);
Integer ppUnitsToScreenPixels(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value);

class TStrings;
// Each entry (integer text) replaced by its value in the unit, general format, 7 digits.
void ppMMThousandthsListToUnits(TStrings* list, TppUnitType unit, Integer axis, const IppDeviceResolution* printer);
// Each entry (number text in the locale's format) replaced by its integer mm thousandths.
void ppUnitsListToMMThousandths(TStrings* list, TppUnitType unit, Integer axis, const IppDeviceResolution* printer);

// Paper sizes, which the printer layer holds in tenths of a millimetre.
Single ppTenthsMMToUnits(Integer value, TppUnitType unit, Integer axis, const IppDeviceResolution* printer);
Integer ppUnitsToTenthsMM(TppUnitType unit, Integer axis, const IppDeviceResolution* printer, Single value);

// The smaller of a / c and b / d; 0 when c or d is not above 0.
Single ppCalcFitScale(Single a, Single b, Single c, Single d);
TRect ppRect(Integer left, Integer top, Integer right, Integer bottom);
// The screen's width and height in pixels.
TPoint ppGetScreenRes();
