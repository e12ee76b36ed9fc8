// Measuring displayed texts for AutoFit, in the cell's font as this system draws it.
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include "platform/automation/Range.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/FontMapping.h"
#include "platform/runtime/CodePages.h"

Double MeasureCellText(const WideString& text, const CellFormat& format) {
  EnsureQtApplication();
  // A bitmap's canvas is the 96 dpi device the widths are measured on.
  static TBitmap* device = [] {
    auto* bitmap = new TBitmap();
    bitmap->SetSize(1, 1);
    return bitmap;
  }();
  QFont font(QString::fromUtf8(AnsiToUtf8(SubstituteFamily(format.fontName)).c_str()));
  font.setPointSizeF(format.fontSize);
  font.setBold(format.bold);
  font.setItalic(format.italic);
  const QFontMetricsF metrics(font, const_cast<QImage*>(&device->Image()));
  Double widest = 0;
  const QString all = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  for (const QString& line : all.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}
