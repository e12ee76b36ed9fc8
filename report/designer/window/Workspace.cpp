/*
 * Paints the designer's background panel: base panel first, then the shaded area, then the grid
 * dots, and last the OnAfterPaint event. The grid setters only store a value and invalidate, so
 * changes appear with the next paint. DrawGrid walks the bands listed in BandHeights and restarts
 * the rows at each band's top.
 */
#include "report/designer/window/Workspace.h"

#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The first multiple of step at or after from (from may be negative).
Integer FirstOnGrid(Integer from, Integer origin, Integer step) {
  if (from <= origin) return origin;
  return origin + (from - origin + step - 1) / step * step;
}

}  // namespace

TppWorkspace::TppWorkspace(TComponent* AOwner)
    : TCustomPanel(AOwner), bandHeights_(std::make_unique<TStringList>()) {
  SetColor(clWindow);
  SetBevelOuter(bvNone);
  SetCaption("");
  SetCtl3D(false);
  // Moves the panel to 16, 16 and keeps its size.
  SetBounds(16, 16, Width(), Height());
}

TppWorkspace::~TppWorkspace() = default;

void TppWorkspace::SetDisplayGrid(bool value) {
  displayGrid_ = value;
  Invalidate();
}

void TppWorkspace::SetXGridSpace(Integer value) {
  xGridSpace_ = value;
  Invalidate();
}

void TppWorkspace::SetYGridSpace(Integer value) {
  yGridSpace_ = value;
  Invalidate();
}

void TppWorkspace::SetDividerHeight(Integer value) {
  dividerHeight_ = value;
  Invalidate();
}

void TppWorkspace::Paint() {
  TCustomPanel::Paint();
  TCanvas* c = Canvas();
  if (Shading) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnShadow);
    c->FillRect(ShadedRect);
  }
  if (displayGrid_) DrawGrid(c);
  OnAfterPaint.CallIfAssigned(this);
}

void TppWorkspace::DrawGrid(TCanvas* aCanvas) {
  // A space below one pixel would never reach the next row or column.
  if (xGridSpace_ < 1 || yGridSpace_ < 1) return;
  // The dots go only where the canvas may draw: a small repaint costs a small area.
  std::vector<QRect> areas;
  QImage* image = aCanvas->Image();
  // Opaque black is the same word in each of these formats.
  if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied)
    image = nullptr;
  if (image) {
    aCanvas->ReleasePainter();
    QRegion region(image->rect());
    // Clipping against the image's own rectangle keeps the direct pixel writes below inside its
    // memory; without a clip region the whole image is covered.
    if (const QRegion* clip = aCanvas->ClipRegion()) region &= *clip;
    for (const QRect& r : region) areas.push_back(r);
  } else {
    const TRect r = aCanvas->ClipRect();
    // TRect's right and bottom lie just outside the area, while a QRect built from two points
    // includes both, hence the minus one.
    areas.emplace_back(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
  }
  const std::uint32_t dot = ColorToPixel(ColorToRGB(clBlack));
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    Integer top = 0;
    for (int band = 0; band < bandHeights_->Count() && top <= area.bottom(); ++band) {
      const Integer height = StrToInt(bandHeights_->Strings(band));
      const Integer lastRow = std::min<Integer>(top + height, area.bottom());
      for (Integer y = FirstOnGrid(area.top(), top, yGridSpace_); y <= lastRow; y += yGridSpace_) {
        Integer right = Width();
        if (Shading && y >= ShadedRect.Top && y <= ShadedRect.Bottom)
          right = Width() + ShadedRect.Left - ShadedRect.Right - 1;
        right = std::min<Integer>(right, area.right());
        const Integer first = FirstOnGrid(area.left(), 0, xGridSpace_);
        if (image) {
          auto* line = reinterpret_cast<std::uint32_t*>(image->scanLine(y));
          for (Integer x = first; x <= right; x += xGridSpace_) line[x] = dot;
        } else {
          for (Integer x = first; x <= right; x += xGridSpace_) aCanvas->SetPixel(x, y, clBlack);
        }
      }
      // A first band 40 high with a divider of 16 puts the next band's top, and its first row of
      // dots, at 56.
      top += height + dividerHeight_;
    }
  }
}
