/*
 * Plays WMF and EMF records through a QPainter, either onto a given target or into a new image.
 * Walk runs over the records twice: first with a Player that has no painter, to check the
 * structure and collect the window origin and extent, then with a painting Player once the mapping
 * to the target is known. WalkWmf and WalkEmf decode their own record layouts and call the same
 * Player, which keeps the object table and current position. Bitmap records end up in DibToImage.
 * Because the first pass must succeed, broken records are refused before anything is painted.
 */
#include "platform/gui/MetafilePlayer.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <cstdint>
#include <optional>
#include <vector>

namespace metafile_play {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEmfSignature = 0x464D4520u;
// The top bit of an EMF object index marks a stock object; the remaining bits are its number.
constexpr std::uint32_t kStockObject = 0x80000000u;

// Little-endian access to the data, giving 0 or an empty array outside it. It keeps a reference,
// so the QByteArray must outlive it.
class Bytes {
 public:
  explicit Bytes(const QByteArray& b) : b_(b) {}
  std::size_t Size() const { return static_cast<std::size_t>(b_.size()); }
  bool Has(std::size_t at, std::size_t n) const { return at <= Size() && n <= Size() - at; }
  // char may be signed, so without the casts a byte of 0x80 or more would spread its sign over the
  // upper bits.
  std::uint32_t U16(std::size_t at) const {
    return Has(at, 2) ? static_cast<std::uint8_t>(b_[at]) | (static_cast<std::uint8_t>(b_[at + 1]) << 8) : 0;
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  double S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  double S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  QByteArray Mid(std::size_t at, std::size_t n) const {
    return Has(at, n) ? b_.mid(static_cast<qsizetype>(at), static_cast<qsizetype>(n)) : QByteArray();
  }

 private:
  const QByteArray& b_;
};

// Red is in the low byte: 0x00FF0000 is pure blue.
QColor ColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The low four bits hold the line style, and 5 means no line. Values above 5 keep QPen's solid
// line.
QPen PenOf(std::uint32_t style, double width, std::uint32_t color) {
  if ((style & 0x0F) == 5) return QPen(Qt::NoPen);
  QPen pen(ColorRef(color));
  pen.setWidthF(width > 0 ? width : 0);  // 0: one device pixel whatever the scale
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
  if ((style & 0x0F) < 5) pen.setStyle(styles[style & 0x0F]);
  return pen;
}

// Style 1 is hollow and 2 hatched. Other styles, and hatch numbers above 5, become a solid fill of
// the given colour.
QBrush BrushOf(std::uint32_t style, std::uint32_t color, std::uint32_t hatch) {
  if (style == 1) return QBrush(Qt::NoBrush);
  if (style == 2) {
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(ColorRef(color), hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
  }
  return QBrush(ColorRef(color));
}

// Other stands for objects that take a slot but are not drawn with; Empty marks a slot that can be
// reused.
struct GdiObject {
  enum Kind { Empty, Pen, Brush, Other } kind = Empty;
  QPen pen;
  QBrush brush;
};

// The drawing state both formats share: the object table, the selected pen and brush, the
// current position.
class Player {
 public:
  // Starts with a thin black pen and white brush, for files that draw before selecting anything. A
  // null painter is allowed: objects and position are still tracked, but nothing is drawn.
  explicit Player(QPainter* painter) : p_(painter) {
    if (p_) {
      p_->setPen(QPen(Qt::black, 0));
      p_->setBrush(Qt::white);
    }
  }
  bool Drawing() const { return p_ != nullptr; }
  void Put(std::size_t index, GdiObject object) {
    if (index >= objects_.size()) {
      // The index can come straight from the file, so this cap limits how far the table can grow.
      if (index > 4096) return;
      objects_.resize(index + 1);
    }
    objects_[index] = std::move(object);
  }
  // A WMF's new object takes the first free slot.
  void Add(GdiObject object) {
    // With slots 0 to 2 in use and 1 deleted, the next object goes to 1. Later records refer to
    // objects by these numbers, so the rule must hold exactly.
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i].kind == GdiObject::Empty) return Put(i, std::move(object));
    Put(objects_.size(), std::move(object));
  }
  void Delete(std::size_t index) {
    // The slot is emptied, not erased, so higher indexes stay valid. A pen or brush already
    // selected stays in use, as the painter has its own copy.
    if (index < objects_.size()) objects_[index] = GdiObject{};
  }
  void Select(std::size_t index) {
    // Selecting an Empty or Other slot leaves the painter's pen and brush as they are.
    if (!p_ || index >= objects_.size()) return;
    if (objects_[index].kind == GdiObject::Pen) p_->setPen(objects_[index].pen);
    if (objects_[index].kind == GdiObject::Brush) p_->setBrush(objects_[index].brush);
  }
  void SelectStock(std::uint32_t stock) {
    if (!p_) return;
    // Stock numbers 0 to 4 are brushes from white to black, 5 the hollow brush, 6 to 8 the white,
    // black and null pens. Higher numbers are ignored.
    static const QColor greys[] = {Qt::white, QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64), Qt::black};
    if (stock < 5) p_->setBrush(greys[stock]);
    else if (stock == 5) p_->setBrush(Qt::NoBrush);
    else if (stock == 6) p_->setPen(QPen(Qt::white, 0));
    else if (stock == 7) p_->setPen(QPen(Qt::black, 0));
    else if (stock == 8) p_->setPen(Qt::NoPen);
  }
  void Rectangle(double l, double t, double r, double b) {
    // The corners may come in either order, so the rectangle is normalized.
    if (p_) p_->drawRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
  }
  void Ellipse(double l, double t, double r, double b) {
    if (p_) p_->drawEllipse(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
  }
  void MoveTo(double x, double y) { at_ = QPointF(x, y); }
  // The end point becomes the start of the next line, even when nothing is drawn.
  void LineTo(double x, double y) {
    if (p_) p_->drawLine(at_, QPointF(x, y));
    at_ = QPointF(x, y);
  }
  void Poly(const QPolygonF& points, bool closed) {
    if (!p_ || points.size() < 2) return;
    if (closed) p_->drawPolygon(points);
    else p_->drawPolyline(points);
  }
  // Decoding waits for the drawing pass. A bitmap that cannot be decoded is left out without
  // failing the playback.
  void Bitmap(const QRectF& dest, const QByteArray& dib) {
    if (!p_) return;
    const QImage image = DibToImage(dib);
    if (!image.isNull()) p_->drawImage(dest.normalized(), image);
  }

 private:
  QPainter* p_;
  std::vector<GdiObject> objects_;
  QPointF at_;
};

// The optionals tell a file that sets no window from one that sets zeros. If a file sets a value
// repeatedly, the last one stays.
struct Frame {
  std::optional<QPointF> origin;
  std::optional<QSizeF> extent;
};

// Walks the records of a WMF from its standard header; with a player that draws, draws them.
bool WalkWmf(const Bytes& r, std::size_t header, Player& player, Frame& frame) {
  // The type must be 1 or 2 and the header 9 words long, the 18 bytes skipped below. This is the
  // main test for a WMF without a placeable key.
  if (!r.Has(header, 18) || (r.U16(header) != 1 && r.U16(header) != 2) || r.U16(header + 2) != 9) return false;
  for (std::size_t at = header + 18;;) {
    if (!r.Has(at, 6)) return false;
    const std::size_t size = static_cast<std::size_t>(r.U32(at)) * 2;
    const std::uint32_t function = r.U16(at + 4);
    // A size below 6 could not hold the record head, and 0 would keep the loop on the same record.
    if (size < 6 || !r.Has(at, size)) return false;
    if (function == 0) return true;
    const std::size_t q = at + 6;  // the parameters
    // Count of parameter words, which the cases check before reading: a 14-byte record has (14 -
    // 6) / 2 = 4.
    const std::size_t words = (size - 6) / 2;
    const auto polygon = [&](std::size_t from) {
      QPolygonF points;
      // The stored count is cut to the points that fit. A 28-byte record holds at most (28 - 6 -
      // 2) / 4 = 5, whatever it claims. The callers' check for one word keeps the subtraction from
      // wrapping.
      const std::size_t n = std::min<std::size_t>(r.U16(from), (size - (from - at) - 2) / 4);
      for (std::size_t i = 0; i < n; ++i) points << QPointF(r.S16(from + 2 + 4 * i), r.S16(from + 4 + 4 * i));
      return points;
    };
    switch (function) {
      // WMF parameters are stored last argument first, so y comes before x here and in the cases
      // below.
      case 0x020B: if (words >= 2) frame.origin = QPointF(r.S16(q + 2), r.S16(q)); break;
      case 0x020C: if (words >= 2) frame.extent = QSizeF(r.S16(q + 2), r.S16(q)); break;
      // Style, then width as a point whose y at q + 4 is skipped, then colour.
      case 0x02FA: if (words >= 5) player.Add({GdiObject::Pen, PenOf(r.U16(q), r.S16(q + 2), r.U32(q + 6)), {}}); break;
      case 0x02FC: if (words >= 4) player.Add({GdiObject::Brush, {}, BrushOf(r.U16(q), r.U32(q + 2), r.U16(q + 6))}); break;
      // These create objects that are not drawn with, but they must fill a slot or later objects
      // would get the wrong numbers.
      case 0x00F7: case 0x01F9: case 0x02FB: case 0x06FF: case 0x0142: player.Add({GdiObject::Other, {}, {}}); break;
      case 0x012D: if (words >= 1) player.Select(r.U16(q)); break;
      case 0x01F0: if (words >= 1) player.Delete(r.U16(q)); break;
      // Stored as bottom, right, top, left, so they are read from the end.
      case 0x041B: if (words >= 4) player.Rectangle(r.S16(q + 6), r.S16(q + 4), r.S16(q + 2), r.S16(q)); break;
      case 0x0418: if (words >= 4) player.Ellipse(r.S16(q + 6), r.S16(q + 4), r.S16(q + 2), r.S16(q)); break;
      case 0x0214: if (words >= 2) player.MoveTo(r.S16(q + 2), r.S16(q)); break;
      case 0x0213: if (words >= 2) player.LineTo(r.S16(q + 2), r.S16(q)); break;
      case 0x0324: if (words >= 1) player.Poly(polygon(q), true); break;
      case 0x0325: if (words >= 1) player.Poly(polygon(q), false); break;
      // The 11 parameter words take 22 bytes, so the bitmap starts at q + 22 and has size - 28
      // bytes. The destination is stored as height, width, y, x.
      case 0x0F43:  // StretchDIB: raster operation, colour use, source rectangle, destination rectangle
        if (words >= 11)
          player.Bitmap(QRectF(r.S16(q + 20), r.S16(q + 18), r.S16(q + 16), r.S16(q + 14)), r.Mid(q + 22, size - 28));
        break;
      // Without the colour-use word the offsets are two bytes lower than in the case above.
      case 0x0B41:  // DIBStretchBlt: raster operation, source rectangle, destination rectangle
        if (words >= 10)
          player.Bitmap(QRectF(r.S16(q + 18), r.S16(q + 16), r.S16(q + 14), r.S16(q + 12)), r.Mid(q + 20, size - 26));
        break;
      default: break;
    }
    at += size;
  }
}

// Same contract as WalkWmf: true means the end record (type 14) was reached through well-formed
// records. Sizes here are in bytes and must be multiples of four.
bool WalkEmf(const Bytes& r, Player& player, Frame& frame) {
  for (std::size_t at = r.U32(4);;) {
    if (!r.Has(at, 8)) return false;
    const std::uint32_t type = r.U32(at);
    const std::size_t size = r.U32(at + 4);
    if (size < 8 || size % 4 != 0 || !r.Has(at, size)) return false;
    if (type == 14) return true;
    const std::size_t q = at + 8;
    const std::size_t bytes = size - 8;
    // A 16-byte bounding box and the count come before the points. With 52 parameter bytes, at
    // most (52 - 20) / 8 = 4 long points or 32 / 4 = 8 short ones are read.
    const auto polygon = [&](bool shortPoints) {
      QPolygonF points;
      if (bytes < 20) return points;
      const std::size_t each = shortPoints ? 4 : 8;
      const std::size_t n = std::min<std::size_t>(r.U32(q + 16), (bytes - 20) / each);
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = q + 20 + each * i;
        points << (shortPoints ? QPointF(r.S16(p), r.S16(p + 2)) : QPointF(r.S32(p), r.S32(p + 4)));
      }
      return points;
    };
    switch (type) {
      case 9: if (bytes >= 8) frame.extent = QSizeF(r.S32(q), r.S32(q + 4)); break;
      case 10: if (bytes >= 8) frame.origin = QPointF(r.S32(q), r.S32(q + 4)); break;
      // EMF records name their own slot, so Put is used where WMF needs Add.
      case 38: if (bytes >= 20) player.Put(r.U32(q), {GdiObject::Pen, PenOf(r.U32(q + 4), r.S32(q + 8), r.U32(q + 16)), {}}); break;
      case 39: if (bytes >= 16) player.Put(r.U32(q), {GdiObject::Brush, {}, BrushOf(r.U32(q + 4), r.U32(q + 8), r.U32(q + 12))}); break;
      case 37:
        if (bytes >= 4) {
          const std::uint32_t index = r.U32(q);
          // 0x80000007, for example, selects stock object 7, the black pen.
          if (index & kStockObject) player.SelectStock(index & ~kStockObject);
          else player.Select(index);
        }
        break;
      case 40: if (bytes >= 4) player.Delete(r.U32(q)); break;
      case 43: if (bytes >= 16) player.Rectangle(r.S32(q), r.S32(q + 4), r.S32(q + 8), r.S32(q + 12)); break;
      case 42: if (bytes >= 16) player.Ellipse(r.S32(q), r.S32(q + 4), r.S32(q + 8), r.S32(q + 12)); break;
      case 27: if (bytes >= 8) player.MoveTo(r.S32(q), r.S32(q + 4)); break;
      case 54: if (bytes >= 8) player.LineTo(r.S32(q), r.S32(q + 4)); break;
      case 3: player.Poly(polygon(false), true); break;
      case 4: player.Poly(polygon(false), false); break;
      case 86: player.Poly(polygon(true), true); break;
      case 87: player.Poly(polygon(true), false); break;
      case 81:  // StretchDIBits: bounds, destination, source, bitmap header and bits, usage, operation, size
        if (bytes >= 72) {
          // These offsets count from the start of the record, not from q, which is why the pieces
          // are taken at at + bmi and at + bits.
          const std::size_t bmi = r.U32(q + 40), bmiSize = r.U32(q + 44), bits = r.U32(q + 48), bitsSize = r.U32(q + 52);
          // Both parts must lie within the record, pixels after header. Joining them closes any
          // gap, giving the packed form DibToImage expects.
          if (bmi + bmiSize <= size && bits + bitsSize <= size && bits >= bmi + bmiSize)
            player.Bitmap(QRectF(r.S32(q + 16), r.S32(q + 20), r.S32(q + 64), r.S32(q + 68)),
                          r.Mid(at + bmi, bmiSize) + r.Mid(at + bits, bitsSize));
        }
        break;
      default: break;
    }
    at += size;
  }
}

// Finds the records and the logical rectangle that maps onto the target; with a painter, draws.
bool Walk(const QByteArray& data, QPainter* painter, const QRectF& target, QSizeF fallbackExtent) {
  const Bytes r(data);
  Player measuring(nullptr);
  Frame frame;
  std::optional<QRectF> bounds;
  const bool emf = r.U32(0) == 1 && r.U32(40) == kEmfSignature;
  const bool placeable = r.U32(0) == kPlaceableKey;
  if (emf) {
    if (!WalkEmf(r, measuring, frame)) return false;
    // EMF bounds are inclusive, hence the 1 added: edges 0 and 99 span 100.
    bounds = QRectF(QPointF(r.S32(8), r.S32(12)), QPointF(r.S32(16) + 1, r.S32(20) + 1));
  } else {
    // A placeable header takes 22 bytes before the standard one; without it the standard header is
    // at 0.
    if (!WalkWmf(r, placeable ? 22 : 0, measuring, frame)) return false;
    if (placeable) bounds = QRectF(QPointF(r.S16(6), r.S16(8)), QPointF(r.S16(10), r.S16(12)));
  }
  QRectF window;
  // The file's own window comes first, then the header bounds, then the caller's extent. Zero
  // sides are refused because they are divisors below; negative ones are allowed and flip the
  // axis.
  if (frame.extent && frame.extent->width() != 0 && frame.extent->height() != 0)
    window = QRectF(frame.origin.value_or(QPointF()), *frame.extent);
  else if (bounds && bounds->width() != 0 && bounds->height() != 0)
    window = *bounds;
  else if (!fallbackExtent.isEmpty())
    window = QRectF(QPointF(), fallbackExtent);
  else
    return false;
  // Without a painter the call just reports whether the data can be played.
  if (!painter) return true;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  // Set while the painter still uses the caller's coordinates, and intersected so that the
  // caller's own clip still holds.
  painter->setClipRect(target, Qt::IntersectClip);
  // Points pass through these steps in reverse order. With window left 20, scale 0.5 and target
  // left 10, x = 70 becomes (70 - 20) * 0.5 + 10 = 35.
  painter->translate(target.topLeft());
  painter->scale(target.width() / window.width(), target.height() / window.height());
  painter->translate(-window.topLeft());
  Player player(painter);
  // Receives the window records met again while drawing; the mapping set above stays fixed.
  Frame again;
  if (emf) WalkEmf(r, player, again);
  else WalkWmf(r, placeable ? 22 : 0, player, again);
  painter->restore();
  return true;
}

}  // namespace metafile_play

using namespace metafile_play;

// Puts a 14-byte BMP file header in front of the packed bitmap so that Qt's BMP loader can decode
// it. The work lies in finding where the pixels start.
QImage DibToImage(const QByteArray& dib) {
  const Bytes r(dib);
  const std::uint32_t header = r.U32(0);
  if (!r.Has(0, 12) || header < 12 || header > r.Size()) return {};
  // The 12-byte core header has 16-bit sizes, so its bit count is at 10 instead of 14, and its
  // palette entries take 3 bytes instead of 4.
  const bool core = header == 12;
  if (!core && header < 40) return {};
  const std::uint32_t bits = r.U16(core ? 10 : 14);
  const std::uint32_t compression = core ? 0 : r.U32(16);
  const std::uint32_t used = core ? 0 : r.U32(32);
  // A zero count means the full palette for depths up to 8 bits, 256 entries at 8; deeper bitmaps
  // then have none.
  const std::uint64_t colours = used != 0 ? used : bits <= 8 ? (1u << bits) : 0;
  // Colour masks follow a 40-byte header as three or four 4-byte values. Longer headers contain
  // them, so nothing is added.
  const std::uint64_t masks = !core && header == 40 && (compression == 3 || compression == 6) ? (compression == 3 ? 12 : 16) : 0;
  // An 8-bit bitmap with a full palette gives 14 + 40 + 256 * 4 = 1078. The 64-bit sum cannot
  // overflow on a huge colour count.
  const std::uint64_t offset = 14 + header + masks + colours * (core ? 3 : 4);
  if (offset > 14 + static_cast<std::uint64_t>(dib.size())) return {};
  QByteArray file("BM");
  const auto put32 = [&file](std::uint64_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(14 + static_cast<std::uint64_t>(dib.size()));
  put32(0);
  put32(offset);
  file += dib;
  QImage image;
  // If loading fails the image stays null, which Player::Bitmap checks for.
  image.loadFromData(file, "BMP");
  return image;
}

// A false result means the painter has not been touched.
bool PlayMetafile(const QByteArray& bytes, QPainter& painter, const QRectF& target, QSizeF fallbackExtent) {
  return Walk(bytes, &painter, target, fallbackExtent);
}

QImage MetafileToImage(const QByteArray& bytes, QSize size, QSizeF fallbackExtent) {
  // This trial walk avoids creating an image for data that cannot be played; the same call with a
  // painter then draws it.
  if (size.isEmpty() || !Walk(bytes, nullptr, {}, fallbackExtent)) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // Places the metafile does not paint stay transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Walk(bytes, &painter, QRectF(QPointF(), QSizeF(size)), fallbackExtent);
  return image;
}
