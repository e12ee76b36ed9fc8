/*
 * Scales the page to fit the control and draws it into an off-screen bitmap, which painting then
 * copies to the screen. The page definition, column count and row spacing are kept here, so a
 * change to one redraws with the other two as last set. Sizes of zero or less end the drawing
 * early and leave the earlier bitmap as it was.
 */
#include "report/designer/dialogs/PageImage.h"

#include <cmath>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "report/foundation/PageDef.h"

TppPageImage::TppPageImage(TComponent* aOwner)
    : TShape(aOwner), picture_(std::make_unique<TBitmap>()), pageDef_(std::make_unique<TppPageDef>()) {
  Brush()->SetColor(clBtnFace);
}

TppPageImage::~TppPageImage() = default;

void TppPageImage::SetPageDef(TppPageDef* aPageDef) {
  // The values go into the image's own definition; null keeps the earlier one and still redraws.
  if (aPageDef) pageDef_->Assign(aPageDef);
  Redraw();
}

void TppPageImage::SetColumns(Integer aColumns) {
  columns_ = aColumns;
  Redraw();
}

void TppPageImage::SetRowSpacing(Single aRowSpacing) {
  rowSpacing_ = aRowSpacing;
  Redraw();
}

void TppPageImage::Redraw() {
  const Integer pageWidth = pageDef_->GetPageWidthPixels(), pageHeight = pageDef_->GetPageHeightPixels();
  // The page's width and heights are divisors below, so a page without a size stops here.
  if (pageWidth <= 0 || pageDef_->mmHeight() <= 0 || pageHeight <= 0) return;
  const Integer width = Width(), height = Height();
  if (width <= 0 || height <= 0) return;
  // The largest page of the paper's shape, 20 pixels of height at a time, narrower than the control.
  const double aspect = static_cast<double>(pageDef_->mmWidth()) / pageDef_->mmHeight();
  Integer h = height;
  Integer w = static_cast<Integer>(std::lround(h * aspect));
  // In a control of 134 by 190, a page of 8.5 by 11 starts at height 190 and width 147, which is
  // too wide; at height 170 the width is 131 and the loop ends.
  while (w >= width && h > 0) {
    h -= 20;
    w = static_cast<Integer>(std::lround(h * aspect));
  }
  if (h <= 0 || w <= 0) return;
  const double scaleX = static_cast<double>(w) / pageWidth, scaleY = static_cast<double>(h) / pageHeight;
  const auto marginLeft = static_cast<Integer>(pageDef_->GetMarginLeftPixels() * scaleX);
  const auto marginRight = static_cast<Integer>(pageDef_->GetMarginRightPixels() * scaleX);
  const auto marginTop = static_cast<Integer>(pageDef_->GetMarginTopPixels() * scaleY);
  const auto marginBottom = static_cast<Integer>(pageDef_->GetMarginBottomPixels() * scaleY);

  picture_->SetSize(width, height);
  TCanvas* canvas = picture_->Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(TRect{0, 0, width, height});
  const Integer x0 = (width - w) / 2, y0 = (height - h) / 2, x1 = x0 + w, y1 = y0 + h;
  canvas->Brush()->SetColor(clBlack);
  canvas->FillRect(TRect{x0 + 3, y1 - 2, x1, y1});
  canvas->FillRect(TRect{x1 - 2, y0 + 3, x1, y1});
  canvas->Brush()->SetColor(clWindow);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(clBlack);
  canvas->Rectangle(x0, y0, x1 - 2, y1 - 2);

  const Integer left = x0 + marginLeft + 3, right = x1 - marginRight - 3;
  const Integer top = y0 + marginTop + 2, bottom = y1 - marginBottom - 2;
  const Integer pitch = rowSpacing_ == 0 ? 5 : rowSpacing_ > 0 ? 8 : 3;
  // Counted wide: any column count reaches here.
  const Int64 wideDash = columns_ < 2 ? 9 : (static_cast<Int64>(right) - left - static_cast<Int64>(columns_) * 5) / columns_;
  if (wideDash <= 0) return;
  // The dash is positive here. With 110 pixels between left and right and 3 columns it is (110 -
  // 15) / 3 = 31 wide, so steps of 36 put three dashes in a row.
  const auto dash = static_cast<Integer>(wideDash);
  canvas->Brush()->SetColor(clGray);
  for (Integer y = top; y < bottom; y += pitch)
    for (Integer x = left; x + dash <= right; x += dash + 5) canvas->FillRect(TRect{x, y, x + dash, y + 1});
  Invalidate();
}

void TppPageImage::Paint() { Canvas()->Draw(0, 0, picture_.get()); }
