/*
 * Paints the designer's surface in layers: the inherited painting, an optional shaded rectangle,
 * the grid dots, then OnAfterPaint, whose handler so draws on top. The grid setters only store
 * their value and invalidate, so a change shows at the next paint. bandHeights_ lists the band
 * heights as integer text, top to bottom.
 */
#include "report/designer/Workspace.h"

#include "platform/gui/Colors.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The bar that divides one band from the next in the designer.
constexpr Integer kBandDividerHeight = 19;

}  // namespace

TppWorkspace::TppWorkspace(TComponent* AOwner)
    : TCustomPanel(AOwner), bandHeights_(std::make_unique<TStringList>()) {
  SetColor(clWindow);
  SetBevelOuter(bvNone);
  SetCaption("");
  SetCtl3D(false);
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
  const TColor dot = clBlack;
  Integer top = 0;
  for (int band = 0; band < bandHeights_->Count(); ++band) {
    const Integer height = StrToInt(bandHeights_->Strings(band));
    for (Integer y = top; y <= top + height; y += yGridSpace_) {
      Integer right = Width();
      // Rows crossing the shade stop short by its width: with Width 600 and a shade from 500 to
      // 600, the last possible dot is at 499.
      if (Shading && y >= ShadedRect.Top && y <= ShadedRect.Bottom)
        right = Width() + ShadedRect.Left - ShadedRect.Right - 1;
      for (Integer x = 0; x <= right; x += xGridSpace_) aCanvas->SetPixel(x, y, dot);
    }
    // Each band restarts the grid at its own top: after a first band of 40, the next begins at 59.
    top += height + kBandDividerHeight;
  }
}
