// Button glyphs: the strip's image for a state, the disabled look made from any glyph, the
// layout of glyph and caption, and the bitmap button's kinds drawn in code (a check mark, a
// cross, a question mark and so on, each 18 by 18 on olive).
#include <QtGui/QImage>
#include <functional>

#include "platform/gui/Buttons.h"

namespace {

constexpr Integer kSize = 18;

void Stroke(TCanvas* c, TColor color, Integer width, const std::vector<TPoint>& points) {
  c->Pen()->SetColor(color);
  c->Pen()->SetWidth(width);
  c->Polyline(points);
}

void Fill(TCanvas* c, TColor color, const std::vector<TPoint>& points) {
  c->Pen()->SetColor(color);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->Polygon(points);
}

void DrawShape(TBitBtnKind kind, TCanvas* c) {
  switch (kind) {
    case bkOK:
    case bkYes: Stroke(c, clGreen, 3, {{3, 9}, {7, 13}, {15, 4}}); break;
    case bkAll:
      Stroke(c, clGreen, 2, {{1, 9}, {4, 12}, {9, 5}});
      Stroke(c, clGreen, 2, {{8, 10}, {11, 13}, {16, 6}});
      break;
    case bkCancel:
      Stroke(c, clRed, 3, {{4, 4}, {14, 14}});
      Stroke(c, clRed, 3, {{14, 4}, {4, 14}});
      break;
    case bkHelp:
      // A question mark: hook, stem and dot.
      Stroke(c, clNavy, 2, {{5, 5}, {7, 3}, {11, 3}, {13, 5}, {13, 7}, {9, 10}, {9, 12}});
      Fill(c, clNavy, {{8, 14}, {10, 14}, {10, 16}, {8, 16}});
      break;
    case bkNo:
      c->Brush()->SetStyle(bsClear);
      c->Pen()->SetColor(clRed);
      c->Pen()->SetWidth(2);
      c->Ellipse(2, 2, 16, 16);
      Stroke(c, clRed, 2, {{5, 13}, {13, 5}});
      break;
    case bkClose:
      // An open door in its frame, with a knob.
      c->Pen()->SetWidth(1);
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clSilver);
      c->Rectangle(4, 1, 15, 17);
      Fill(c, clMaroon, {{5, 2}, {11, 4}, {11, 17}, {5, 15}});
      Fill(c, clYellow, {{9, 9}, {10, 9}, {10, 10}, {9, 10}});
      break;
    case bkAbort:
      c->Pen()->SetWidth(1);
      c->Pen()->SetColor(clMaroon);
      c->Brush()->SetColor(clRed);
      c->Ellipse(1, 1, 17, 17);
      Stroke(c, clWhite, 2, {{6, 6}, {12, 12}});
      Stroke(c, clWhite, 2, {{12, 6}, {6, 12}});
      break;
    case bkRetry:
      // Three quarters of a circle and the arrow head that closes it.
      c->Pen()->SetColor(clGreen);
      c->Pen()->SetWidth(2);
      c->Arc(3, 3, 15, 15, 9, 0, 17, 9);
      Fill(c, clGreen, {{11, 8}, {17, 8}, {14, 12}});
      break;
    case bkIgnore:
      // An arrow that jumps over a bar.
      Fill(c, clGray, {{8, 12}, {10, 12}, {10, 17}, {8, 17}});
      c->Pen()->SetColor(clBlue);
      c->Pen()->SetWidth(2);
      c->Arc(2, 5, 16, 23, 16, 14, 2, 14);
      Fill(c, clBlue, {{12, 11}, {17, 11}, {15, 15}});
      break;
    case bkCustom: break;
  }
}

}  // namespace

namespace detail {

TFaceLayout LayOutFace(TSize Face, TSize Glyph, TSize Text, TButtonLayout Layout, Integer Margin, Integer Spacing) {
  const bool sideBySide = Layout == blGlyphLeft || Layout == blGlyphRight;
  // Along: the axis glyph and caption follow each other on; on the other both are centred.
  auto along = [&](TSize s) { return sideBySide ? s.cx : s.cy; };
  auto centre = [](Integer room, Integer size) { return (room - size + 1) / 2; };
  TFaceLayout f;
  if (sideBySide) {
    f.Glyph.Y = centre(Face.cy, Glyph.cy);
    f.Text.Y = centre(Face.cy, Text.cy);
  } else {
    f.Glyph.X = centre(Face.cx, Glyph.cx);
    f.Text.X = centre(Face.cx, Text.cx);
  }
  if (along(Text) == 0 || along(Glyph) == 0) Spacing = 0;
  const Integer room = along(Face);
  if (Margin == -1) {
    if (Spacing == -1) {
      Margin = (room - along(Glyph) - along(Text)) / 3;
      Spacing = Margin;
    } else {
      Margin = (room - (along(Glyph) + Spacing + along(Text)) + 1) / 2;
    }
  } else if (Spacing == -1) {
    Spacing = (room - (Margin + along(Glyph)) - along(Text)) / 2;
  }
  // The glyph stands Margin in from its edge, the caption Spacing beyond it.
  Integer& glyphAt = sideBySide ? f.Glyph.X : f.Glyph.Y;
  Integer& textAt = sideBySide ? f.Text.X : f.Text.Y;
  if (Layout == blGlyphLeft || Layout == blGlyphTop) {
    glyphAt = Margin;
    textAt = glyphAt + along(Glyph) + Spacing;
  } else {
    glyphAt = room - Margin - along(Glyph);
    textAt = glyphAt - Spacing - along(Text);
  }
  return f;
}

QImage StateGlyph(TBitmap* Strip, TNumGlyphs NumGlyphs, Integer State) {
  if (!Strip || Strip->Empty()) return {};
  const QImage& all = Strip->Image();
  const Integer count = std::max<Integer>(NumGlyphs, 1);
  const Integer w = all.width() / count;
  const Integer index = State < count ? State : 0;
  QImage piece = all.copy(index * w, 0, w, all.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = all.pixel(0, all.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x)
      if ((piece.pixel(x, y) & 0xFFFFFF) == key) piece.setPixel(x, y, 0);
  return State == 1 && index != State ? DisabledGlyph(piece) : piece;
}

QImage DisabledGlyph(const QImage& Glyph) {
  QImage result(Glyph.size(), QImage::Format_ARGB32);
  result.fill(Qt::transparent);
  const QRgb shadow = ColorToPixel(ColorToRGB(clBtnShadow)), light = ColorToPixel(ColorToRGB(clBtnHighlight));
  for (int y = 0; y + 1 < Glyph.height(); ++y)
    for (int x = 0; x + 1 < Glyph.width(); ++x)
      if (qAlpha(Glyph.pixel(x, y)) != 0) result.setPixel(x + 1, y + 1, light);
  for (int y = 0; y < Glyph.height(); ++y)
    for (int x = 0; x < Glyph.width(); ++x)
      if (qAlpha(Glyph.pixel(x, y)) != 0) result.setPixel(x, y, shadow);
  return result;
}

}  // namespace detail

void DrawKindGlyph(TBitBtnKind Kind, TBitmap* Strip) {
  if (!Strip) return;
  if (Kind == bkCustom) {
    Strip->SetSize(0, 0);
    return;
  }
  TBitmap work(2 * kSize, kSize);
  TCanvas* c = work.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clOlive);
  c->FillRect(Rect(0, 0, 2 * kSize, kSize));
  DrawShape(Kind, c);
  c->ReleasePainter();
  QImage strip = work.Image().convertToFormat(QImage::Format_ARGB32);
  const QRgb olive = ColorToPixel(ColorToRGB(clOlive));
  // The bottom-left pixel is the strip's transparent colour: it must stay olive.
  strip.setPixel(0, kSize - 1, olive);
  QImage shape = strip.copy(0, 0, kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if ((shape.pixel(x, y) & 0xFFFFFF) == (olive & 0xFFFFFF)) shape.setPixel(x, y, 0);
  const QImage disabled = detail::DisabledGlyph(shape);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (qAlpha(disabled.pixel(x, y)) != 0) strip.setPixel(kSize + x, y, disabled.pixel(x, y));
  Strip->SetImage(strip.convertToFormat(QImage::Format_RGB32));
}
