/*
 * Draws lines, shapes, text and pictures on a Qt paint device, either through a painter opened on
 * demand or by combining pixels in software when the device is a QImage and the raster operation
 * calls for it. The font, pen and brush report their changes, which refresh the text colour,
 * background and brush tile or drop cached fonts and measurements. Code that writes image pixels
 * directly first releases the painter where the two could conflict, and Painter() later opens a
 * new one with the clip applied. Thin lines are walked pixel by pixel, wider strokes and shapes
 * become painter paths, and copies go through StretchImage. Drawing calls are bracketed by
 * Changing and Changed, so an owner can follow them.
 */
#include "platform/gui/Canvas.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gui/Bitmap.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/TextAdvances.h"

namespace {

// The pen modes as raster operation index bytes over pattern and destination.
constexpr std::uint8_t kPenModeRop[] = {0x00, 0xFF, 0xAA, 0x55, 0xF0, 0x0F, 0xF5, 0x50,
                                        0xAF, 0x0A, 0xFA, 0x05, 0xA0, 0x5F, 0x5A, 0xA5};

// The painter's counterpart of the byte table, for drawing where the target's pixels can't be
// combined in software. pmCopy takes the default branch, which paints over the target.
QPainter::CompositionMode CompositionFor(TPenMode mode) {
  switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// On/off runs of the styled cosmetic pens, in pixels.
const std::vector<int>& StylePattern(TPenStyle style) {
  // An empty list means a solid line; in the others even positions are lit runs and odd ones gaps.
  // They are static because callers keep references to them.
  static const std::vector<int> solid{};
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return solid;
  }
}

// Finds the run the pixel counter falls into. With {9, 6, 3, 6} the period is 24: counter 10 is 1
// into the gap of 6 and off, counter 16 is 1 into the run of 3 and on.
bool StyleOn(const std::vector<int>& pattern, Integer counter) {
  if (pattern.empty()) return true;
  int period = 0;
  for (int n : pattern) period += n;
  int pos = counter % period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return true;
}

// The 8×8 hatch tiles: true where the hatch line is.
bool HatchBit(TBrushStyle style, int x, int y) {
  // Other styles count as full, so a tile made for them would be solid.
  switch (style) {
    case bsHorizontal: return y == 7;
    case bsVertical: return x == 7;
    case bsFDiagonal: return x == y;
    case bsBDiagonal: return x + y == 7;
    case bsCross: return x == 7 || y == 7;
    case bsDiagCross: return x == y || x + y == 7;
    default: return true;
  }
}

// Corners may come in either order, and the right and bottom ones are exclusive. The outline runs
// through the pixels, so the box is one smaller than the distance: (2, 2)-(16, 16) gives 13 by 13.
// Boxes too small clamp to 0, which DrawFigure skips.
QRectF ShapeBox(Integer x1, Integer y1, Integer x2, Integer y2) {
  const Integer l = std::min(x1, x2), r = std::max(x1, x2);
  const Integer t = std::min(y1, y2), b = std::max(y1, y2);
  return QRectF(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1));
}

double AngleOf(const QRectF& box, Integer x, Integer y) {
  const QPointF c = box.center();
  // Negates y because the screen's y grows downwards while Qt's arc angles run counter-clockwise.
  return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
}

// Degrees, counter-clockwise, from the ray through (x3, y3) to the ray through (x4, y4); a
// full turn when the two rays meet.
struct ArcSpan {
  double Start;
  // Lies above 0 and up to 360.
  double Sweep;
};

ArcSpan SpanOf(const QRectF& box, Integer x3, Integer y3, Integer x4, Integer y4) {
  const double a1 = AngleOf(box, x3, y3), a2 = AngleOf(box, x4, y4);
  double sweep = a2 - a1;
  // Keeps the sweep counter-clockwise. For box (3, 3)-(15, 15) with rays through (9, 0) and (17,
  // 9), the angles are about 86.6 and -3.4; the difference of -90 becomes 270, three quarters of a
  // turn.
  if (sweep <= 0) sweep += 360;
  return {a1, sweep};
}

}  // namespace

TCanvas::TCanvas() : TCanvas(nullptr) {}

TCanvas::TCanvas(QPaintDevice* device)
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  // From here on a change to the font, pen or brush object reaches the canvas by itself.
  font_->OnChange = [this](TObject*) { FontChanged(); };
  pen_->OnChange = [this](TObject*) { PenChanged(); };
  brush_->OnChange = [this](TObject*) { BrushChanged(); };
  // No change event has fired yet, so the colours and background mode that the handlers maintain
  // are filled in by hand; the Qt font waits for its first use.
  textColor_ = ColorToRGB(font_->Color());
  BrushChanged();
  SetDevice(device);
}

// Qt wants a painter ended before its device goes away.
TCanvas::~TCanvas() { ReleasePainter(); }

// The painter belongs to the old device and must end before the pointer changes. Measurements
// depend on the device's resolution and are dropped; the Qt font itself can stay.
void TCanvas::SetDevice(QPaintDevice* device) {
  ReleasePainter();
  device_ = device;
  // Non-null for a QImage alone. This pointer decides throughout whether pixels can be read and
  // combined in software or have to go through the painter.
  image_ = (device && device->devType() == QInternal::Image) ? static_cast<QImage*>(device) : nullptr;
  metrics_.reset();
  textMetrics_.reset();
  measuredAdvance_ = -1;
  advancesFontId_ = 0;
}

// Opens the painter on first use and keeps it for later calls. Returns null without a device, for
// an image without pixels, or when Qt refuses to begin, so each caller has to check.
QPainter* TCanvas::Painter() {
  RequireDevice();
  if (!device_) return nullptr;
  if (!painter_) {
    if (image_ && image_->isNull()) return nullptr;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_)) {
      painter_.reset();
      return nullptr;
    }
    ApplyPainterState();
  }
  return painter_.get();
}

// Ends the open painter, if there is one, before pixels are touched directly. Font and other state
// set on it is lost; ApplyPainterState starts the next one afresh.
void TCanvas::ReleasePainter() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

void TCanvas::RequireDevice() {
  // CreateHandle gets the chance to supply a device, but callers still test device_ afterwards.
  if (!device_) CreateHandle();
}

void TCanvas::ApplyPainterState() {
  // A new painter has neither the canvas's font nor its clip, so the font flag is cleared and the
  // clip set again.
  painterHasFont_ = false;
  // Without smoothing an edge pixel is either painted or not, in line with the pixels plotted in
  // software.
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (clip_) painter_->setClipRegion(*clip_);
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

// Refreshes the text colour, then drops the font and its measurements if name, height, pitch or
// style differ. Orientation is not compared, since DrawTextCell turns the painter and not the
// font.
void TCanvas::FontChanged() {
  textColor_ = ColorToRGB(font_->Color());
  TQtFontSource source{font_->Name(), font_->Height(), font_->Pitch(), font_->Style()};
  // A change of colour alone ends here and keeps the costly font objects.
  if (qfont_ && source == qfontSource_) return;
  qfontSource_ = std::move(source);
  qfont_.reset();
  metrics_.reset();
  textMetrics_.reset();
  measuredAdvance_ = -1;
  advancesFontId_ = 0;
  painterHasFont_ = false;
}

// Nothing is derived from the pen in advance: each drawing call reads it anew.
void TCanvas::PenChanged() {}

// Derives the background mode, background colour and tile from the brush. Each brush change
// overwrites the first two, so a value set for them on the canvas lasts until the next one.
void TCanvas::BrushChanged() {
  bkMode_ = brush_->Style() == bsClear ? TRANSPARENT : OPAQUE;
  bkColor_ = ColorToRGB(brush_->Color());
  brushTile_.reset();
  if (const QImage* pattern = brush_->Pattern()) {
    // Converted to a format without alpha, so each pixel of a pattern counts as lit and has no
    // gaps for the background to fill.
    brushTile_ = std::make_unique<QImage>(pattern->convertToFormat(QImage::Format_RGB32));
  } else if (brush_->Style() > bsClear) {
    // Alpha 0 marks the gaps between hatch lines; PatternPixel and FillRegion decide what shows
    // there. The test above relies on the hatch styles following bsClear in the enum.
    brushTile_ = std::make_unique<QImage>(8, 8, QImage::Format_ARGB32);
    const std::uint32_t fore = ColorToPixel(brush_->Color());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        brushTile_->setPixel(x, y, HatchBit(brush_->Style(), x, y) ? fore : 0u);
  }
}

// The brush's colour at a canvas position. The tile is anchored at the canvas origin, not at the
// shape, so neighbouring fills join without a seam; hatch gaps give the background colour.
std::uint32_t TCanvas::PatternPixel(Integer x, Integer y) const {
  if (!brushTile_) return ColorToPixel(brush_->Color());
  const std::uint32_t p = brushTile_->pixel(x % brushTile_->width(), y % brushTile_->height());
  return (p >> 24) ? p : ColorToPixel(bkColor_);
}

bool TCanvas::ThinPen() const { return pen_->Width() <= 1; }

// The clip cut down to the device's bounds. The software loops index scan lines with coordinates
// tested against it, so this cut keeps them inside the image. Without a device the region is
// empty.
QRegion TCanvas::EffectiveClip() {
  QRect bounds(0, 0, device_ ? device_->width() : 0, device_ ? device_->height() : 0);
  return clip_ ? (*clip_ & bounds) : QRegion(bounds);
}

// Keeps a copy of the region; null removes the clip. A painter that is already open is updated at
// once, as ApplyPainterState runs only when one is opened.
void TCanvas::SetClipRegion(const QRegion* region) {
  if (region)
    clip_ = std::make_unique<QRegion>(*region);
  else
    clip_.reset();
  if (painter_) {
    if (clip_)
      painter_->setClipRegion(*clip_);
    else
      painter_->setClipping(false);
  }
}

TRect TCanvas::ClipRect() {
  RequireDevice();
  const QRect r = EffectiveClip().boundingRect();
  // Built from the width and height because QRect's right() and bottom() name the last pixel,
  // while TRect's edges lie one past it.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Filling: the brush through the painter when it can copy, in software otherwise.

void TCanvas::FillRegion(const QRegion& region) {
  if (brush_->Style() == bsClear || region.isEmpty()) return;
  QPainter* p = Painter();
  if (!p) return;
  QBrush qbrush = ToQColor(brush_->Color());
  if (brushTile_) {
    QImage tile = brushTile_->convertToFormat(QImage::Format_ARGB32);
    // Opaque mode lays the hatch over the background colour. In transparent mode the gaps keep
    // alpha 0 and the target shows through.
    if (bkMode_ == OPAQUE && !brush_->Pattern()) {
      QImage opaque(tile.size(), QImage::Format_RGB32);
      opaque.fill(ToQColor(bkColor_));
      QPainter tp(&opaque);
      tp.drawImage(0, 0, tile);
      tp.end();
      tile = opaque;
    }
    qbrush = QBrush(tile);
  }
  p->save();
  // Intersects with the canvas's clip if there is one; replacing it would let the fill escape.
  // Save and restore put the old clip back.
  p->setClipRegion(region, clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
  p->fillRect(region.boundingRect(), qbrush);
  p->restore();
}

// Thin lines: pixels from a Bresenham walk, the end point left out, dashes by pixel count.

void TCanvas::PlotLine(TPoint from, TPoint to, Integer& styleCounter) {
  // Walks the line with integer error terms; dy is kept negative so that both tests share one
  // error value. From (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1) and (3, 2). The counter
  // belongs to the caller, so a dash pattern can run on across several segments.
  if (pen_->Style() == psClear) return;
  const auto& pattern = StylePattern(pen_->Style());
  std::vector<TPoint> on, gaps;
  Integer x = from.X, y = from.Y;
  const Integer dx = std::abs(to.X - from.X), dy = -std::abs(to.Y - from.Y);
  const Integer sx = from.X < to.X ? 1 : -1, sy = from.Y < to.Y ? 1 : -1;
  Integer err = dx + dy;
  // Stops before the end point, so joined segments don't plot their common corner twice; a line of
  // zero length plots nothing.
  while (x != to.X || y != to.Y) {
    if (StyleOn(pattern, styleCounter++))
      on.push_back({x, y});
    else
      gaps.push_back({x, y});
    const Integer e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  // Gaps of a styled pen take the background colour in opaque mode and are left alone otherwise.
  PlotPixels(on, bkMode_ == OPAQUE ? gaps : std::vector<TPoint>{});
}

// Combines each point with the target by the pen's mode: in software on an image, through the
// painter's composition modes elsewhere.
void TCanvas::PlotPixels(const std::vector<TPoint>& on, const std::vector<TPoint>& gaps) {
  RequireDevice();
  if (!device_) return;
  const std::uint8_t rop = kPenModeRop[pen_->Mode()];
  if (image_) {
    ReleasePainter();
    const QRegion clip = EffectiveClip();
    // The common clip of one rectangle is tested by its bounds, which costs less per pixel than
    // asking the region.
    const bool rectClip = clip.rectCount() == 1;
    const QRect bounds = clip.boundingRect();
    auto put = [&](const std::vector<TPoint>& pts, std::uint32_t color) {
      for (const TPoint& pt : pts) {
        if (rectClip ? !bounds.contains(pt.X, pt.Y) : !clip.contains(QPoint(pt.X, pt.Y))) continue;
        auto* line = reinterpret_cast<std::uint32_t*>(image_->scanLine(pt.Y));
        // The raster operation works on the colour bits; alpha is set to full so the pixel stays
        // opaque. Reading the line as 32-bit values needs an image with four bytes per pixel.
        line[pt.X] = 0xFF000000u | (TernaryRop(rop, color, 0, line[pt.X]) & 0xFFFFFFu);
      }
    };
    put(on, ColorToPixel(pen_->Color()));
    put(gaps, ColorToPixel(bkColor_));
    return;
  }
  QPainter* p = Painter();
  if (!p) return;
  p->save();
  p->setCompositionMode(CompositionFor(pen_->Mode()));
  // Neighbouring pixels of one row or one column go as one rectangle of exactly those
  // pixels: a vector device (a printer's PDF) then gets one shape per stroke, not one per pixel.
  auto draw = [&](const std::vector<TPoint>& pts, TColor color) {
    const QColor qcolor = ToQColor(color);
    for (size_t first = 0; first < pts.size();) {
      size_t last = first;
      if (last + 1 < pts.size()) {
        const Integer dx = pts[last + 1].X - pts[last].X, dy = pts[last + 1].Y - pts[last].Y;
        // The first step must be to a direct neighbour, and the run lasts as long as the step
        // repeats. Points (2, 5), (3, 5), (4, 5), (5, 6) give one 3 by 1 rectangle and a single
        // pixel.
        if (std::abs(dx) + std::abs(dy) == 1)
          while (last + 1 < pts.size() && pts[last + 1].X - pts[last].X == dx && pts[last + 1].Y - pts[last].Y == dy)
            ++last;
      }
      const Integer left = std::min(pts[first].X, pts[last].X), top = std::min(pts[first].Y, pts[last].Y);
      const Integer right = std::max(pts[first].X, pts[last].X), bottom = std::max(pts[first].Y, pts[last].Y);
      p->fillRect(QRect(left, top, right - left + 1, bottom - top + 1), qcolor);
      first = last + 1;
    }
  };
  draw(on, pen_->Color());
  draw(gaps, bkColor_);
  p->restore();
}

namespace {

// What a drawing covers inside box, as alpha in an image of the box's size.
template <typename Draw>
QImage CoverageMask(const QRect& box, Draw draw) {
  QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the mask has to be cleared first.
  mask.fill(0);
  QPainter painter(&mask);
  // Lets the caller draw in canvas coordinates although the mask starts at the box's corner.
  painter.translate(-box.topLeft());
  draw(painter);
  painter.end();
  return mask;
}

}  // namespace

// Shapes other than thin straight lines go through a painter path: directly when the pen
// mode copies, through a coverage mask combined in software otherwise.

void TCanvas::ShapeBrushFill(const QPainterPath& path) {
  // Fills a shape's inside with the brush. The pen's mode governs this fill as well as the
  // outline, so a shape in another mode than pmCopy on an image is combined pixel by pixel through
  // a mask.
  if (brush_->Style() == bsClear || path.isEmpty()) return;
  if (pen_->Mode() == pmCopy || !image_) {
    FillRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
    return;
  }
  const QRect box = path.boundingRect().toAlignedRect().intersected(image_->rect());
  if (box.isEmpty()) return;
  ReleasePainter();
  const QImage mask = CoverageMask(box, [&](QPainter& mp) { mp.fillPath(path, Qt::black); });
  const QRegion clip = EffectiveClip();
  const std::uint8_t rop = kPenModeRop[pen_->Mode()];
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) {
      const int dx = x + box.left(), dy = y + box.top();
      // A pixel belongs to the shape from half coverage on. No painter is at work here, so the
      // clip is tested by hand.
      if (qAlpha(mask.pixel(x, y)) < 128 || !clip.contains(QPoint(dx, dy))) continue;
      auto* line = reinterpret_cast<std::uint32_t*>(image_->scanLine(dy));
      line[dx] = 0xFF000000u | (TernaryRop(rop, PatternPixel(dx, dy), 0, line[dx]) & 0xFFFFFFu);
    }
}

void TCanvas::StrokePath(const QPainterPath& path) {
  if (pen_->Style() == psClear) return;
  // Width 0 is Qt's cosmetic pen, which stays one pixel wide whatever the transformation.
  QPen qpen(ToQColor(pen_->Color()), ThinPen() ? 0 : pen_->Width());
  qpen.setCapStyle(Qt::RoundCap);
  qpen.setJoinStyle(Qt::RoundJoin);
  switch (pen_->Style()) {
    case psDash: qpen.setStyle(Qt::DashLine); break;
    case psDot: qpen.setStyle(Qt::DotLine); break;
    case psDashDot: qpen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: qpen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  // The painter can do the stroke itself when it merely copies, or has to when there is no image
  // to combine with.
  if (pen_->Mode() == pmCopy || !image_) {
    QPainter* p = Painter();
    if (!p) return;
    p->save();
    p->setCompositionMode(CompositionFor(pen_->Mode()));
    p->setPen(qpen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
    return;
  }
  // The path's bounds leave out the thickness of the stroke, so the box grows by the pen width and
  // one pixel on each side before it is cut to the image.
  const QRect box = path.boundingRect().toAlignedRect().adjusted(-pen_->Width() - 1, -pen_->Width() - 1,
                                                                  pen_->Width() + 1, pen_->Width() + 1)
                        .intersected(image_->rect());
  if (box.isEmpty()) return;
  ReleasePainter();
  // Just the mask's alpha is used; PlotPixels applies the real pen colour, the raster operation
  // and the clip.
  qpen.setColor(Qt::black);
  const QImage mask = CoverageMask(box, [&](QPainter& mp) {
    mp.setPen(qpen);
    mp.drawPath(path);
  });
  std::vector<TPoint> pts;
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x)
      if (qAlpha(mask.pixel(x, y)) >= 128) pts.push_back({x + box.left(), y + box.top()});
  PlotPixels(pts, {});
}

void TCanvas::MoveTo(Integer x, Integer y) { penPos_ = {x, y}; }

void TCanvas::LineTo(Integer x, Integer y) {
  Changing();
  if (ThinPen()) {
    // Each LineTo starts the dash pattern afresh, whereas Polyline carries one counter through its
    // segments.
    Integer counter = 0;
    PlotLine(penPos_, {x, y}, counter);
  } else {
    QPainterPath path;
    // Half a pixel moves the path to the centre of the pixel that the coordinates name.
    path.moveTo(penPos_.X + 0.5, penPos_.Y + 0.5);
    path.lineTo(x + 0.5, y + 0.5);
    StrokePath(path);
  }
  penPos_ = {x, y};
  Changed();
}

// Draws connected segments without moving the pen position. With a thin pen the last point stays
// unpainted, as in LineTo.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Changing();
  if (ThinPen()) {
    Integer counter = 0;
    for (size_t i = 1; i < points.size(); ++i) PlotLine(points[i - 1], points[i], counter);
  } else {
    QPainterPath path;
    path.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
    StrokePath(path);
  }
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Changing();
  QPainterPath fill;
  fill.setFillRule(Qt::OddEvenFill);
  // The fill follows the integer corners, while a wide outline below is shifted to pixel centres.
  // The fill comes first so that the outline lies on top.
  fill.moveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) fill.lineTo(points[i].X, points[i].Y);
  fill.closeSubpath();
  ShapeBrushFill(fill);
  std::vector<TPoint> closed = points;
  // The first point is added again to close the outline. As each segment leaves out its end, every
  // corner is plotted by one segment, which matters in xor mode, where a second plot would undo
  // the first.
  closed.push_back(points[0]);
  if (ThinPen()) {
    Integer counter = 0;
    for (size_t i = 1; i < closed.size(); ++i) PlotLine(closed[i - 1], closed[i], counter);
  } else {
    QPainterPath path;
    path.moveTo(points[0].X + 0.5, points[0].Y + 0.5);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
    path.closeSubpath();
    StrokePath(path);
  }
  Changed();
}

// Right and bottom are exclusive. Rectangle(4, 1, 15, 17) with a thin pen outlines columns 4 to 14
// and rows 1 to 16 and fills columns 5 to 13 and rows 2 to 15. Corners may come in either order,
// and an empty rectangle draws nothing.
void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  const Integer l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (r - l < 1 || b - t < 1) return;
  Changing();
  const bool outline = pen_->Style() != psClear;
  // Without a pen the fill is one pixel smaller on the right and bottom.
  const QRect inner = outline ? QRect(l + 1, t + 1, r - l - 2, b - t - 2) : QRect(l, t, r - l - 1, b - t - 1);
  if (inner.width() > 0 && inner.height() > 0) {
    QPainterPath fill;
    fill.addRect(inner);
    ShapeBrushFill(fill);
  }
  if (outline) {
    if (ThinPen()) {
      const std::vector<TPoint> corners{{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}};
      Integer counter = 0;
      // One pixel wide or high, the outline would run out and back over the same pixels. A single
      // line is drawn instead, and its end point, which PlotLine leaves out, is added.
      if (r - l == 1 || b - t == 1) {
        PlotLine({l, t}, {r - 1, b - 1}, counter);
        PlotPixels({{r - 1, b - 1}}, {});
      } else {
        for (size_t i = 1; i < corners.size(); ++i) PlotLine(corners[i - 1], corners[i], counter);
      }
    } else {
      // psInsideFrame moves the path in by half the pen width, so the stroke stays inside the
      // rectangle: a pen of 4 runs 2 in from the edge. Other styles centre the stroke on the
      // border pixels.
      const double half = pen_->Style() == psInsideFrame ? pen_->Width() / 2.0 : 0.5;
      QPainterPath path;
      path.addRect(QRectF(l + half, t + half, r - l - 2 * half, b - t - 2 * half));
      StrokePath(path);
    }
  }
  Changed();
}

// Common course of the curved figures: normalise the box, let the trace build the path, fill it if
// asked, then stroke it. A figure less than 2 pixels wide or high has a box below 1 and draws
// nothing.
template <class Trace>
void TCanvas::DrawFigure(Integer x1, Integer y1, Integer x2, Integer y2, bool filled, Trace trace) {
  const QRectF box = ShapeBox(x1, y1, x2, y2);
  if (box.width() < 1 || box.height() < 1) return;
  Changing();
  QPainterPath path;
  trace(path, box);
  if (filled) ShapeBrushFill(path);
  StrokePath(path);
  Changed();
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  DrawFigure(x1, y1, x2, y2, true, [&](QPainterPath& path, const QRectF& box) {
    // x3 and y3 are the full width and height of the corner ellipse; Qt takes radii, hence the
    // halves.
    path.addRoundedRect(box, x3 / 2.0, y3 / 2.0);
  });
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  DrawFigure(x1, y1, x2, y2, true, [](QPainterPath& path, const QRectF& box) { path.addEllipse(box); });
}

void TCanvas::Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  DrawFigure(x1, y1, x2, y2, false, [&](QPainterPath& path, const QRectF& box) {
    const ArcSpan span = SpanOf(box, x3, y3, x4, y4);
    // Moves to the arc's start first; arcTo alone would draw a line there from the path's current
    // point.
    path.arcMoveTo(box, span.Start);
    path.arcTo(box, span.Start, span.Sweep);
  });
}

void TCanvas::Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  DrawFigure(x1, y1, x2, y2, true, [&](QPainterPath& path, const QRectF& box) {
    const ArcSpan span = SpanOf(box, x3, y3, x4, y4);
    // Starting at the centre makes arcTo add the first straight side, and closing the path adds
    // the second.
    path.moveTo(box.center());
    path.arcTo(box, span.Start, span.Sweep);
    path.closeSubpath();
  });
}

void TCanvas::Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  DrawFigure(x1, y1, x2, y2, true, [&](QPainterPath& path, const QRectF& box) {
    const ArcSpan span = SpanOf(box, x3, y3, x4, y4);
    path.arcMoveTo(box, span.Start);
    path.arcTo(box, span.Start, span.Sweep);
    // Closing joins the arc's two ends with a straight line, which also bounds the fill.
    path.closeSubpath();
  });
}

void TCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty()) return;
  Changing();
  if (!brushTile_ && brush_->Style() != bsClear) {
    // A solid rectangle needs no clip of its own: the painter already holds the canvas's.
    if (QPainter* p = Painter()) p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(brush_->Color()));
  } else {
    FillRegion(QRegion(r.Left, r.Top, r.Width(), r.Height()));
  }
  Changed();
}

// Draws a border one pixel wide with the brush, not the pen. A rectangle of 2 pixels or less in a
// direction has no inside and is filled whole; a 3 by 3 one leaves its middle pixel free.
void TCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  Changing();
  QRegion frame(r.Left, r.Top, r.Width(), r.Height());
  if (r.Width() > 2 && r.Height() > 2) frame -= QRegion(r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2);
  FillRegion(frame);
  Changed();
}

// Inverts every other pixel of the border by xor with white, so a second call with the same
// rectangle removes it again.
void TCanvas::DrawFocusRect(const TRect& r) {
  if (r.IsEmpty()) return;
  RequireDevice();
  if (!device_) return;
  Changing();
  std::vector<TPoint> pts;
  auto add = [&](Integer x, Integer y) {
    if (((x + y) & 1) == 0) pts.push_back({x, y});
  };
  for (Integer x = r.Left; x < r.Right; ++x) {
    add(x, r.Top);
    if (r.Bottom - 1 > r.Top) add(x, r.Bottom - 1);
  }
  // The rows above already hold the corners. Like the tests for height and width 1, this keeps a
  // pixel from being listed twice, which would cancel its inversion.
  for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y) {
    add(r.Left, y);
    if (r.Right - 1 > r.Left) add(r.Right - 1, y);
  }
  TPen saved;
  // The canvas's own pen is borrowed for the inversion and gets its settings back afterwards.
  saved.Assign(pen_.get());
  pen_->SetStyle(psSolid);
  pen_->SetColor(clWhite);
  pen_->SetMode(pmXor);
  PlotPixels(pts, {});
  pen_->Assign(&saved);
  Changed();
}

// Fills a connected area with the brush; color is what to look for, not what to paint. fsSurface
// spreads over pixels of that colour, the other style spreads until it meets it. The area is
// gathered in full before anything is painted, and devices other than images are left alone.
void TCanvas::FloodFill(Integer x, Integer y, TColor color, TFillStyle style) {
  RequireDevice();
  if (!image_ || !image_->rect().contains(x, y) || brush_->Style() == bsClear) return;
  Changing();
  ReleasePainter();
  const int w = image_->width(), h = image_->height();
  const std::uint32_t target = ColorToPixel(color) & 0xFFFFFFu;
  auto inside = [&](int px, int py) {
    const std::uint32_t v = image_->pixel(px, py) & 0xFFFFFFu;
    return style == fsSurface ? v == target : v != target;
  };
  if (!inside(x, y)) return;
  // The image doesn't change during the search, so visited pixels have to be marked here or the
  // search would not end.
  std::vector<Byte> seen(static_cast<size_t>(w) * h, 0);
  std::vector<QPoint> stack{{x, y}};
  QRegion filled;
  std::vector<QRect> spans;
  while (!stack.empty()) {
    const QPoint pt = stack.back();
    stack.pop_back();
    int left = pt.x();
    const int py = pt.y();
    // A point can be pushed from more than one neighbouring row, so it may be done by the time it
    // comes off the stack.
    if (seen[static_cast<size_t>(py) * w + left] || !inside(left, py)) continue;
    while (left > 0 && !seen[static_cast<size_t>(py) * w + left - 1] && inside(left - 1, py)) --left;
    int right = left;
    // Ends one past the last pixel, so the span's width is right - left.
    while (right < w && !seen[static_cast<size_t>(py) * w + right] && inside(right, py)) {
      seen[static_cast<size_t>(py) * w + right] = 1;
      ++right;
    }
    spans.emplace_back(left, py, right - left, 1);
    for (int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool run = false;
      for (int px = left; px < right; ++px) {
        const bool ok = !seen[static_cast<size_t>(ny) * w + px] && inside(px, ny);
        // One seed for each run of open pixels is enough, because taking it off the stack widens
        // it to the whole run.
        if (ok && !run) stack.emplace_back(px, ny);
        run = ok;
      }
    }
  }
  // A region built from rectangles wants them in rows, top to bottom, left to right.
  std::sort(spans.begin(), spans.end(), [](const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  filled.setRects(spans.data(), static_cast<int>(spans.size()));
  FillRegion(filled);
  Changed();
}

// Returns -1 outside the image or on a device whose pixels can't be read.
TColor TCanvas::Pixel(Integer x, Integer y) {
  RequireDevice();
  if (!image_ || !image_->rect().contains(x, y)) return -1;
  ReleasePainter();
  return PixelToColor(image_->pixel(x, y));
}

void TCanvas::SetPixel(Integer x, Integer y, TColor color) {
  RequireDevice();
  if (!device_) return;
  Changing();
  if (image_) {
    // Written straight into the image, so the clip is checked here; in the other branch the
    // painter applies it. The pen's mode plays no part in either.
    if (image_->rect().contains(x, y) && EffectiveClip().contains(QPoint(x, y))) {
      ReleasePainter();
      image_->setPixel(x, y, ColorToPixel(color));
    }
  } else if (QPainter* p = Painter()) {
    p->save();
    p->setPen(QPen(ToQColor(color), 0));
    p->drawPoint(x, y);
    p->restore();
  }
  Changed();
}

// Text

QString TCanvas::ToUnicode(const String& text) const { return FaceTextToUnicode(font_->Name(), text); }

const QFont& TCanvas::QtFont() {
  // Built on first use after a font change, so several changes in a row cost one font.
  if (!qfont_) qfont_ = std::make_unique<QFont>(MakeQFont(*font_));
  return *qfont_;
}

// Measured for the device, whose resolution affects the result. The reference holds until the font
// or the device changes.
const QFontMetrics& TCanvas::Metrics() {
  if (!metrics_) {
    RequireDevice();
    metrics_ = device_ ? std::make_unique<QFontMetrics>(QtFont(), device_)
                       : std::make_unique<QFontMetrics>(QtFont());
  }
  return *metrics_;
}

Integer TCanvas::Advance(const QString& text) {
  // Remembers the last text, because measuring and then drawing the same string is common; -1
  // means nothing measured yet. Other texts go to the shared table, which is handed a way to
  // measure them.
  if (measuredAdvance_ < 0 || !measuredText_ || text != *measuredText_) {
    TTextAdvances& advances = TTextAdvances::Shared();
    if (!advancesFontId_) {
      RequireDevice();
      // The resolution the metrics measure at: the device's, else the font's own.
      advancesFontId_ = advances.FontId(QtFont(), device_ ? device_->logicalDpiY() : 0);
    }
    measuredAdvance_ = advances.Advance(advancesFontId_, text, [&] { return Metrics().horizontalAdvance(text); });
    if (measuredText_) *measuredText_ = text;
    else measuredText_ = std::make_unique<QString>(text);
  }
  return measuredAdvance_;
}

Integer TCanvas::MeasureText(const QString& text) {
  Integer width = Advance(text);
  // The extra is the total for the line, so it is added once however many spaces there are: with
  // an extra of 5, "a b c" grows by 5, not 10.
  if (justifyCount_ > 0) width += static_cast<Integer>(text.count(QLatin1Char(' '))) > 0 ? justifyExtra_ : 0;
  return width;
}

// A count of 0 or less turns justification off and clears both values; DrawTextCell divides by the
// count only when it is positive.
void TCanvas::SetTextJustification(Integer breakExtra, Integer breakCount) {
  justifyExtra_ = breakCount > 0 ? breakExtra : 0;
  justifyCount_ = breakCount > 0 ? breakCount : 0;
}

// Turns the reference point into the text's rectangle according to the alignment bits. The full
// masks are tested first because they contain the single bits: 6 centres on x, 2 alone puts the
// text left of x; 24 puts the baseline on y, 8 alone the bottom.
TRect TCanvas::TextCellBox(Integer x, Integer y, Integer width) {
  const QFontMetrics& fm = Metrics();
  const Integer height = fm.ascent() + fm.descent();
  Integer dx = 0, dy = 0;
  if ((textAlign_ & 6) == 6)
    dx = -width / 2;
  else if (textAlign_ & 2)
    dx = -width;
  if ((textAlign_ & 24) == 24)
    dy = -fm.ascent();
  else if (textAlign_ & 8)
    dy = -height;
  return {x + dx, y + dy, x + dx + width, y + dy + height};
}

// Tells whether the text surely fits inside r, so that its clip can be dropped. It errs towards
// false, which costs a clip but leaves the output right: rotated, justified and non-Latin texts
// are refused outright.
bool TCanvas::TextInside(const TRect& r, Integer x, Integer y, const QString& text) {
  if (text.isEmpty() || font_->Orientation() != 0 || justifyCount_ > 0) return false;
  // Glyphs reach past their advances only at the ends of a line of plain Latin text; marks
  // and other scripts may stack or reorder, so those texts keep their clip.
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0xFF) return false;
  const QFontMetrics& fm = Metrics();
  const TRect cell = TextCellBox(x, y, MeasureText(text));
  const Integer left = cell.Left + std::min(0, fm.leftBearing(text.front()));
  // A negative bearing means the glyph reaches past its advance: with the cell ending at 50 and a
  // bearing of -2, the ink may reach 52.
  const Integer right = cell.Right - std::min(0, fm.rightBearing(text.back()));
  return left >= r.Left && right <= r.Right && cell.Top >= r.Top && cell.Bottom <= r.Bottom;
}

// Draws one line of text and returns its width, or 0 without a painter. Text that needs a clip or
// rotation is drawn in a saved state with the origin moved to the reference point; other text uses
// the painter as it stands.
Integer TCanvas::DrawTextCell(Integer x, Integer y, const QString& text, const QRegion* extraClip) {
  QPainter* p = Painter();
  if (!p) return 0;
  const QFontMetrics& fm = Metrics();
  const Integer width = MeasureText(text);
  const TRect cell = TextCellBox(x, y, width);
  // A clip rectangle that every glyph lies inside changes nothing: drawn without it, the
  // painter's state need not be saved and restored.
  if (extraClip && extraClip->rectCount() == 1) {
    const QRect r = extraClip->boundingRect();
    if (TextInside({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, x, y, text)) extraClip = nullptr;
  }
  // Upright text without a clip of its own leaves its font and colour on the painter
  // instead of saving and restoring its state: a printer's PDF then does not repeat the
  // graphics state for every text.
  const bool keepState = !extraClip && font_->Orientation() == 0;
  QPoint origin(x, y);
  if (keepState) {
    // The font stays on the painter from one text to the next; FontChanged and a new painter clear
    // the flag.
    if (!painterHasFont_) {
      p->setFont(QtFont());
      painterHasFont_ = true;
    }
  } else {
    p->save();
    if (extraClip) p->setClipRegion(*extraClip, clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    // Moving the origin first makes the rotation turn the text about its reference point.
    p->translate(x, y);
    // Orientation counts tenths of a degree counter-clockwise, while Qt turns clockwise, hence the
    // sign.
    if (font_->Orientation() != 0) p->rotate(-font_->Orientation() / 10.0);
    p->setFont(QtFont());
    origin = QPoint(0, 0);
  }
  // The cell relative to whichever origin is in use: the canvas's when the state is kept, the
  // reference point when it was moved.
  const Integer dx = cell.Left - x + origin.x(), dy = cell.Top - y + origin.y();
  if (bkMode_ == OPAQUE) p->fillRect(QRect(dx, dy, width, cell.Height()), ToQColor(bkColor_));
  p->setPen(ToQColor(textColor_));
  // Qt places text by its baseline, so the ascent is added to the cell's top.
  const double baseline = dy + fm.ascent();
  if (justifyCount_ > 0 && text.contains(QLatin1Char(' '))) {
    // Spread the extra pixels over the breaks, the first ones taking the remainder.
    double pos = dx;
    int breakIndex = 0;
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
      p->drawText(QPointF(pos, baseline), words[i]);
      pos += fm.horizontalAdvance(words[i]);
      if (i + 1 < words.size()) {
        pos += fm.horizontalAdvance(QLatin1Char(' '));
        // With 7 extra pixels over 3 breaks each gets 2, and the first one also takes the
        // remaining pixel: 3, 2, 2.
        if (breakIndex < justifyCount_)
          pos += justifyExtra_ / justifyCount_ + (breakIndex < justifyExtra_ % justifyCount_ ? 1 : 0);
        ++breakIndex;
      }
    }
  } else {
    p->drawText(QPointF(dx, baseline), text);
  }
  if (!keepState) p->restore();
  return width;
}

void TCanvas::TextOut(Integer x, Integer y, const String& text) {
  Changing();
  const QString u = ToUnicode(text);
  const Integer width = DrawTextCell(x, y, u);
  // Leaves the pen position at the end of the text, where a following LineTo would start.
  penPos_ = {x + width, y};
  Changed();
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const String& text) {
  if (r.IsEmpty()) return;
  Changing();
  const QRegion area(r.Left, r.Top, r.Width(), r.Height());
  // Opaque mode paints the whole rectangle, not just the text's cell.
  if (bkMode_ == OPAQUE) {
    if (QPainter* p = Painter()) {
      p->save();
      if (clip_) p->setClipRegion(*clip_);
      p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(bkColor_));
      p->restore();
    }
  }
  const Integer savedMode = bkMode_;
  // The background is already there, so the text goes on transparently; the caller's mode is put
  // back afterwards.
  bkMode_ = TRANSPARENT;
  const QString u = ToUnicode(text);
  DrawTextCell(x, y, u, &area);
  bkMode_ = savedMode;
  Changed();
}

Integer TCanvas::TextWidth(const String& text) { return MeasureText(ToUnicode(text)); }

// Ascent plus descent of the font, so the text's content has no influence.
Integer TCanvas::TextHeight(const String& text) { return TextExtent(text).cy; }

TSize TCanvas::TextExtent(const String& text) {
  const QFontMetrics& fm = Metrics();
  return {MeasureText(ToUnicode(text)), fm.ascent() + fm.descent()};
}

// Win32-style metrics taken from Qt. The result is kept until the font or device changes, except
// for the aspect values, which are asked from the device on each call.
TTextMetric TCanvas::TextMetrics() {
  const QFontMetrics& fm = Metrics();
  if (textMetrics_) {
    TTextMetric tm = *textMetrics_;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = DeviceCaps(88);
    return tm;
  }
  const QFont& f = QtFont();
  TTextMetric tm;
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the height beyond the font's size: a height of 16 at pixel size 13 gives 3.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - f.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = font_->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  tm.tmItalic = font_->Style().Contains(fsItalic);
  tm.tmUnderlined = font_->Style().Contains(fsUnderline);
  tm.tmStruckOut = font_->Style().Contains(fsStrikeOut);
  const bool fixed = QFontInfo(f).fixedPitch();
  // Only a file with TrueType outlines is a TrueType font; a CFF-outline face is not.
  const TFontFile file = FontFileFor(font_->Name(), font_->Style());
  // Win32 defines this flag the other way round from its name: TMPF_FIXED_PITCH is set for a font
  // of variable pitch.
  tm.tmPitchAndFamily = static_cast<Byte>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                          (file.TrueTypeOutlines ? TMPF_TRUETYPE : 0) | file.Family);
  tm.tmCharSet = IsSymbolFace(font_->Name()) ? SYMBOL_CHARSET : ANSI_CHARSET;
  textMetrics_ = std::make_unique<TTextMetric>(tm);
  const Integer dpi = DeviceCaps(88);
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpi;
  return tm;
}

// Pictures and copying

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  // Just a size of 0 is refused; a negative one is handed on to the graphic.
  if (!graphic || graphic->Empty() || r.Width() == 0 || r.Height() == 0) return;
  Changing();
  graphic->Draw(this, r);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), source, sourceRect.Left, sourceRect.Top,
             sourceRect.Width(), sourceRect.Height(), copyMode_);
}

// Copies a part of the bitmap with the pixels of one colour replaced by the brush, compared
// without alpha. The work is done on a copy, so the bitmap keeps its pixels.
void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty() || dest.IsEmpty() || source.IsEmpty()) return;
  QImage src = bitmap->Image().copy(source.Left, source.Top, source.Width(), source.Height())
                   .convertToFormat(QImage::Format_RGB32);
  const std::uint32_t key = ColorToPixel(color) & 0xFFFFFFu;
  for (int y = 0; y < src.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(src.scanLine(y));
    // Takes the brush at the pixel's place on the canvas, so an unscaled copy lines up with other
    // fills.
    for (int x = 0; x < src.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == key) line[x] = PatternPixel(dest.Left + x, dest.Top + y);
  }
  StretchImage(dest, src, Rect(0, 0, src.width(), src.height()), SRCCOPY);
}

void TCanvas::BitBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy, DWORD rop) {
  StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

void TCanvas::StretchBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy,
                         Integer sw, Integer sh, DWORD rop) {
  // Codes that ignore the source need none, so the source may be null for them.
  if (!RopUsesSource(rop)) {
    PatBlt(x, y, w, h, rop);
    return;
  }
  if (!source) return;
  source->RequireDevice();
  QImage* srcImage = source->Image();
  if (!srcImage) return;
  // The raster painter draws at once, so the source's pixels are read as they are while its
  // painter stays, ready for the source's next drawing.
  // Mirroring: a negative size on one side only flips the picture.
  const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  // Turns negative sizes into a proper rectangle: x 10 with width -4 covers 6 to 10. The flip
  // flags have already kept the direction.
  TRect d = Rect(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h));
  TRect s = Rect(std::min(sx, sx + sw), std::min(sy, sy + sh), std::max(sx, sx + sw), std::max(sy, sy + sh));
  // Source and target may overlap on the same canvas, so a full copy is read instead of pixels
  // that are being overwritten.
  if (source == this) {
    const QImage copy = srcImage->copy();
    StretchImage(d, flipX || flipY ? copy.mirrored(flipX, flipY) : copy,
                 flipX || flipY ? Rect(copy.width() - s.Right, copy.height() - s.Bottom,
                                       copy.width() - s.Left, copy.height() - s.Top)
                                : s,
                 rop);
    return;
  }
  if (flipX || flipY) {
    const QImage m = srcImage->mirrored(flipX, flipY);
    // The source rectangle moves along with the mirrored picture: in an image 100 wide, columns 10
    // to 30 are found at 70 to 90 after a horizontal flip.
    const TRect ms = Rect(flipX ? m.width() - s.Right : s.Left, flipY ? m.height() - s.Bottom : s.Top,
                          flipX ? m.width() - s.Left : s.Right, flipY ? m.height() - s.Top : s.Bottom);
    StretchImage(d, m, ms, rop);
  } else {
    StretchImage(d, *srcImage, s, rop);
  }
}

// Where picture copies end up. On an image, source, brush and target are combined by the raster
// code within the clip; elsewhere the picture is prepared first and drawn through the painter.
// Empty rectangles and null pictures are ignored.
void TCanvas::StretchImage(const TRect& dest, const QImage& source, const TRect& sourceRect, DWORD rop) {
  if (dest.IsEmpty() || sourceRect.IsEmpty() || source.isNull()) return;
  RequireDevice();
  if (!device_) return;
  Changing();
  const QRect wanted(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height());
  // A same-size copy into an image reads the source where it is; otherwise the part is cut
  // out first (outside the source it reads black), converted and scaled.
  const bool inPlace = image_ && &source != image_ && source.format() == QImage::Format_RGB32 &&
                       source.rect().contains(wanted) && wanted.size() == QSize(dest.Width(), dest.Height());
  QImage src;
  if (!inPlace) {
    src = source.copy(wanted).convertToFormat(QImage::Format_RGB32);
    if (src.width() != dest.Width() || src.height() != dest.Height())
      src = src.scaled(dest.Width(), dest.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  if (image_) {
    // Writing the pixels of an image that shares them would give it new ones behind the
    // painter's back; an image of its own keeps its painter.
    if (!image_->isDetached()) ReleasePainter();
    TRopPattern pattern;
    pattern.Solid = ColorToPixel(brush_->Color());
    QImage tile;
    if (brushTile_) {
      tile = QImage(brushTile_->size(), QImage::Format_RGB32);
      // Resolves the hatch gaps to the background colour beforehand, because the raster code takes
      // plain colours.
      for (int ty = 0; ty < tile.height(); ++ty)
        for (int tx = 0; tx < tile.width(); ++tx) tile.setPixel(tx, ty, PatternPixel(tx, ty));
      pattern.Tile = &tile;
    }
    const QRegion clip = EffectiveClip();
    if (inPlace)
      ApplyRop(*image_, dest, &source, {sourceRect.Left, sourceRect.Top}, pattern, rop, &clip);
    else
      ApplyRop(*image_, dest, &src, {0, 0}, pattern, rop, &clip);
  } else if (QPainter* p = Painter()) {
    // Devices without readable pixels: codes that ignore the destination come out exact;
    // AND keeps white as see-through, the usual reason for it; the rest copy.
    QImage out = src;
    // The target can't be read here, but these codes don't need it, so their result is computed
    // pixel by pixel and drawn as a picture.
    if (!RopUsesDest(rop)) {
      for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
          line[x] = 0xFF000000u | TernaryRop(RopIndex(rop), PatternPixel(dest.Left + x, dest.Top + y), line[x], 0);
      }
    } else if (rop == SRCAND) {
      // ANDing with white leaves the target unchanged, which a transparent pixel does as well.
      out = out.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
          if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = 0;
      }
    }
    p->drawImage(dest.Left, dest.Top, out);
  }
  Changed();
}

// Combines the brush with the target, without a source. Negative sizes extend to the left or
// upwards, as in StretchBlt.
void TCanvas::PatBlt(Integer x, Integer y, Integer w, Integer h, DWORD rop) {
  RequireDevice();
  if (!device_ || w == 0 || h == 0) return;
  const TRect d = Rect(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h));
  Changing();
  if (image_) {
    ReleasePainter();
    QImage tile;
    TRopPattern pattern;
    pattern.Solid = ColorToPixel(brush_->Color());
    if (brushTile_) {
      tile = QImage(brushTile_->size(), QImage::Format_RGB32);
      for (int ty = 0; ty < tile.height(); ++ty)
        for (int tx = 0; tx < tile.width(); ++tx) tile.setPixel(tx, ty, PatternPixel(tx, ty));
      pattern.Tile = &tile;
    }
    const QRegion clip = EffectiveClip();
    ApplyRop(*image_, d, nullptr, {0, 0}, pattern, rop, &clip);
  } else if (QPainter* p = Painter()) {
    // This device gives no pixels back, so the target enters the operation as 0.
    QImage out(d.Width(), d.Height(), QImage::Format_RGB32);
    for (int yy = 0; yy < out.height(); ++yy)
      for (int xx = 0; xx < out.width(); ++xx)
        out.setPixel(xx, yy, 0xFF000000u | TernaryRop(RopIndex(rop), PatternPixel(d.Left + xx, d.Top + yy), 0, 0));
    p->drawImage(d.Left, d.Top, out);
  }
  Changed();
}

// Draws with foreRop where the mask is not black and with backRop elsewhere. Both operations run
// over the full area from the same starting pixels, and the results are then merged. Without a
// usable mask, a positive size or an image target, it is a plain copy with foreRop.
void TCanvas::MaskBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy,
                      TBitmap* mask, Integer mx, Integer my, DWORD foreRop, DWORD backRop) {
  if (!mask || mask->Empty() || w <= 0 || h <= 0) {
    BitBlt(x, y, w, h, source, sx, sy, foreRop);
    return;
  }
  RequireDevice();
  if (!image_) {
    BitBlt(x, y, w, h, source, sx, sy, foreRop);
    return;
  }
  // Kept so that the second operation starts from the original pixels and not from the first one's
  // result.
  const QImage before = image_->copy();
  BitBlt(x, y, w, h, source, sx, sy, foreRop);
  ReleasePainter();
  const QImage fore = image_->copy();
  *image_ = before;
  BitBlt(x, y, w, h, source, sx, sy, backRop);
  ReleasePainter();
  const QImage& m = mask->Image();
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const int dx = x + xx, dy = y + yy;
      // Pixels beyond the mask's edge keep the backRop result, and those outside the image are
      // skipped.
      if (!image_->rect().contains(dx, dy) || !m.rect().contains(mx + xx, my + yy)) continue;
      if ((m.pixel(mx + xx, my + yy) & 0xFFFFFFu) != 0) image_->setPixel(dx, dy, fore.pixel(dx, dy));
    }
}
