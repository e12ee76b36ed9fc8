/*
 * Paints bevels, geometric figures, user-drawn boxes and pictures straight onto the canvas of a
 * windowless control. Setters store a value and invalidate, and the drawing happens later in Paint
 * from whatever the fields then hold. Pens, brushes and pictures are owned objects that report
 * their own changes through OnChange, so editing one in place also leads to a repaint. TImage
 * works with two canvases: its public one belongs to the bitmap, and the inherited one is where
 * Paint puts the result.
 */
#include "platform/gui/Shapes.h"

#include <algorithm>

#include "platform/gui/Bitmap.h"
#include "platform/gui/EdgeDrawing.h"

// --- TBevel --------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::Publish(TPublisher<TBevel>& p) {
  // The defaults given here equal the field initialisers in the class; change the two together.
  p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

void TBevel::SetShape(TBevelShape value) {
  shape_ = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  style_ = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  const TColor dark = clBtnShadow, light = clBtnHighlight;
  // Swapping the two colours is all that separates the styles: lowered puts the shadow first,
  // raised puts the highlight first.
  const TColor first = style_ == bsLowered ? dark : light, second = style_ == bsLowered ? light : dark;
  const Integer w = Width(), h = Height();
  // LineTo leaves out its end point, so passing w or h as the end still colours the last pixel, w
  // - 1 or h - 1, and goes no further.
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(1);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, first, second, 1);
      break;
    }
    case bsFrame: {
      // Two one-pixel frames, the second shifted one pixel right and down, give an etched or
      // ridged outline. The inner one is drawn last, so its colour wins where they cross.
      TRect outer = Rect(0, 0, w - 1, h - 1);
      TRect inner = Rect(1, 1, w, h);
      Frame3D(c, outer, first, first, 1);
      Frame3D(c, inner, second, second, 1);
      break;
    }
    case bsTopLine:
      line(0, 0, w, 0, first);
      line(0, 1, w, 1, second);
      break;
    case bsBottomLine:
      line(0, h - 2, w, h - 2, first);
      line(0, h - 1, w, h - 1, second);
      break;
    case bsLeftLine:
      line(0, 0, 0, h, first);
      line(1, 0, 1, h, second);
      break;
    case bsRightLine:
      line(w - 2, 0, w - 2, h, first);
      line(w - 1, 0, w - 1, h, second);
      break;
    case bsSpacer:
      break;
  }
}

// --- TShape --------------------------------------------------------------------------------

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  controlStyle_.Include(csReplicatable);
  SetBounds(0, 0, 65, 65);
  // The hooks cover changes made directly through Pen() and Brush(), which pass through no setter
  // of this class.
  pen_->OnChange = [this](TObject*) { Invalidate(); };
  brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() = default;

void TShape::Publish(TPublisher<TShape>& p) {
  p.Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
  p.Property("Pen", &TShape::Pen, &TShape::SetPen);
  p.Property("Brush", &TShape::Brush, &TShape::SetBrush);
}

void TShape::SetShape(TShapeType value) {
  shape_ = value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->Assign(pen_.get());
  c->Brush()->Assign(brush_.get());
  // A pen is centred on the outline, so the figure is inset by half its width to keep the stroke
  // inside. With a control 65 wide and a pen of 3, x is 1 and w is 63; the outline runs from 1 to
  // 63 and the stroke covers 0 to 64.
  const Integer pw = pen_->Width();
  const Integer half = pw / 2;
  Integer x = half, y = half;
  Integer w = Width() - pw + 1, h = Height() - pw + 1;
  // A pen of width 0 still draws one pixel, so the extra 1 is taken off again and the figure
  // matches that of a pen of width 1.
  if (pw == 0) {
    --w;
    --h;
  }
  // The equal-sided shapes use the shorter side and are centred along the longer one. At 100 by 60
  // with a pen of 1, x becomes 20 and w becomes 60.
  if (w < h && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: {
      // The corner ellipse is a quarter of the shorter side: 65 gives 16, a corner radius of 8.
      const Integer s = std::min(w, h) / 4;
      c->RoundRect(x, y, x + w, y + h, s, s);
      break;
    }
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// --- TPaintBox -----------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Publish(TPublisher<TPaintBox>& p) { p.Property("OnPaint", &TPaintBox::OnPaint); }

void TPaintBox::Paint() {
  // The handler starts with the control's own font and colour on the canvas. With no handler
  // assigned nothing is drawn.
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetColor(Color());
  OnPaint.CallIfAssigned(this);
}

// --- TImage --------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  controlStyle_.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

// The hook captures this, so it is removed before the picture is destroyed and can't call into a
// control that is being torn down.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::Publish(TPublisher<TImage>& p) {
  p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  p.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  p.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

TCanvas* TImage::Canvas() {
  // An existing bitmap is used at its own size. Otherwise the picture's bitmap is sized to the
  // control, with at least 1 by 1 so that there is something to draw on.
  TBitmap* bitmap = dynamic_cast<TBitmap*>(picture_->Graphic());
  if (!bitmap) {
    bitmap = picture_->Bitmap();
    bitmap->SetSize(std::max<Integer>(Width(), 1), std::max<Integer>(Height(), 1));
  }
  return bitmap->Canvas();
}

void TImage::PictureChanged() {
  // A picture without a size leaves the control's bounds alone, so it does not collapse to
  // nothing.
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  if (TGraphic* g = picture_->Graphic()) g->SetTransparent(transparent_);
  Invalidate();
}

void TImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

void TImage::SetCenter(bool value) {
  center_ = value;
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  // Going through PictureChanged fits the control at once when the flag is turned on. Turning it
  // off keeps the present size.
  PictureChanged();
}

void TImage::SetTransparent(bool value) {
  transparent_ = value;
  PictureChanged();
}

void TImage::Paint() {
  TGraphic* g = picture_->Graphic();
  // The base class canvas is named explicitly, because plain Canvas() here would return the
  // bitmap's and draw the picture onto itself.
  TCanvas* c = TGraphicControl::Canvas();
  if (!g || g->Empty()) return;
  TRect r;
  if (stretch_) {
    r = ClientRect();
  } else if (center_) {
    // A picture larger than the control gets a negative offset and is cropped evenly: 205 wide in
    // 105 starts at -50.
    r = Bounds((Width() - g->Width()) / 2, (Height() - g->Height()) / 2, g->Width(), g->Height());
  } else {
    r = Bounds(0, 0, g->Width(), g->Height());
  }
  c->StretchDraw(r, g);
}
