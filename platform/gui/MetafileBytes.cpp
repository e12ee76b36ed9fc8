/*
 * Wraps one 24-bit bitmap in a WMF or EMF, and finds that bitmap again in bytes of the same shape.
 * Both writers get the bitmap from Dib and append fields through Writer; sizes and offsets are
 * computed from the fixed field layout, so adding or removing a field means changing them too.
 * BitmapOfMetafile picks a record walker by header, and the walker passes the bitmap's position to
 * DecodeDib. The walkers give up with a null image on a record they do not know, since showing the
 * bitmap alone would then misrepresent the file.
 */
#include "platform/gui/MetafileBytes.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::uint32_t kSourceCopy = 0x00CC0020u;
constexpr std::uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kStretchDib = 0x0F43;
constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14, kEmrStretchDibits = 81;
constexpr std::size_t kDibHeader = 40;

// Appends values low byte first, whatever the machine's own order. U16 keeps the low 16 bits of
// its argument.
class Writer {
 public:
  std::vector<Byte> bytes;
  void U16(std::uint32_t v) {
    bytes.push_back(static_cast<Byte>(v));
    bytes.push_back(static_cast<Byte>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Put(const std::vector<Byte>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// Rounds up to a multiple of four: width 5 needs 15 bytes and gives 16, width 4 needs 12 and stays
// 12.
std::uint32_t RowBytes(int width) { return (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4; }

// The bitmap as a device-independent bitmap: its 40-byte header, then the rows bottom up, three
// bytes (blue, green, red) a pixel, each row padded to four bytes.
std::vector<Byte> Dib(const QImage& source) {
  // The conversion guarantees 32-bit pixels, which the QRgb cast below relies on.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  const std::uint32_t row = RowBytes(w);
  Writer out;
  out.U32(kDibHeader);
  out.U32(static_cast<std::uint32_t>(w));
  out.U32(static_cast<std::uint32_t>(h));
  out.U16(1);
  out.U16(24);
  out.U32(0);  // uncompressed
  out.U32(row * static_cast<std::uint32_t>(h));
  out.U32(3780);  // 96 per inch, in pixels per metre
  out.U32(3780);
  out.U32(0);
  out.U32(0);
  // The height was written as positive, which means bottom-up rows, so the last image row goes
  // first.
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      out.bytes.push_back(static_cast<Byte>(qBlue(line[x])));
      out.bytes.push_back(static_cast<Byte>(qGreen(line[x])));
      out.bytes.push_back(static_cast<Byte>(qRed(line[x])));
    }
    // Pads with zeros: at width 5, 16 - 15 = 1 byte.
    out.bytes.resize(out.bytes.size() + row - static_cast<std::uint32_t>(w) * 3, 0);
  }
  return out.bytes;
}

// Holds a reference, so the vector must outlive the reader. Reads outside it give 0.
class Reader {
 public:
  explicit Reader(const std::vector<Byte>& b) : bytes(b) {}
  const std::vector<Byte>& bytes;
  // Subtracting instead of adding at + n keeps a huge n from wrapping round and passing.
  bool Has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
  std::uint32_t U16(std::size_t at) const { return Has(at, 2) ? bytes[at] | (bytes[at + 1] << 8) : 0; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

// The image of a 24-bit uncompressed DIB whose header is at headerAt and pixels at bitsAt, with
// at most bitsLength bytes of pixels; null when it is anything else or cut short.
QImage DecodeDib(const Reader& r, std::size_t headerAt, std::size_t bitsAt, std::size_t bitsLength) {
  // Longer headers pass too, because the fields read here lie in the first 40 bytes.
  if (!r.Has(headerAt, kDibHeader) || r.U32(headerAt) < kDibHeader) return QImage();
  const auto w = static_cast<std::int32_t>(r.U32(headerAt + 4)), h = static_cast<std::int32_t>(r.U32(headerAt + 8));
  // A negative height means top-down rows. The limits make -h safe to compute and keep the pixel
  // size within 32 bits: at most 98304 * 32767 bytes.
  if (w <= 0 || h == 0 || w > 32767 || h > 32767 || h < -32767) return QImage();
  if (r.U16(headerAt + 12) != 1 || r.U16(headerAt + 14) != 24 || r.U32(headerAt + 16) != 0) return QImage();
  const int rows = h < 0 ? -h : h;
  const std::size_t row = RowBytes(w);
  if (row * static_cast<std::size_t>(rows) > bitsLength || !r.Has(bitsAt, row * rows)) return QImage();
  QImage image(w, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y) {
    // For three bottom-up rows, image row 0 comes from stored row 2.
    const Byte* source = r.bytes.data() + bitsAt + row * static_cast<std::size_t>(h < 0 ? y : rows - 1 - y);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
  }
  return image;
}

// Succeeds only on reaching the end record (function 0) with the bitmap found; running out of
// bytes first gives a null image.
QImage WmfBitmap(const Reader& r) {
  constexpr std::size_t kStandardHeader = 22;
  if (r.U16(kStandardHeader + 2) != 9) return QImage();
  QImage found;
  for (std::size_t at = kStandardHeader + 18; r.Has(at, 6);) {
    // WMF record sizes count 16-bit words, hence the doubling.
    const std::size_t size = static_cast<std::size_t>(r.U32(at)) * 2;
    const std::uint32_t function = r.U16(at + 4);
    // The minimum of 6 bytes also guarantees that the walk moves forward.
    if (size < 6 || !r.Has(at, size)) return QImage();
    if (function == 0) return found;
    if (function == kStretchDib) {
      // Record head 6, raster operation 4, colour use 2, two rectangles 16: the bitmap header
      // starts at byte 28.
      constexpr std::size_t kParameters = 6 + 4 + 2 + 16;
      if (!found.isNull() || size < kParameters + kDibHeader) return QImage();
      found = DecodeDib(r, at + kParameters, at + kParameters + kDibHeader, size - kParameters - kDibHeader);
      if (found.isNull()) return QImage();
    } else if (function != kSetWindowOrg && function != kSetWindowExt) {
      return QImage();  // a record this reader does not draw
    }
    at += size;
  }
  return QImage();
}

QImage EmfBitmap(const Reader& r) {
  QImage found;
  // The second field of the EMF header is its own size, so it is also the offset of the next
  // record.
  for (std::size_t at = r.U32(4); r.Has(at, 8);) {
    const std::uint32_t type = r.U32(at);
    const std::size_t size = r.U32(at + 4);
    if (size < 8 || size % 4 != 0 || !r.Has(at, size)) return QImage();
    if (type == kEmrEof) return found;
    if (type != kEmrStretchDibits || !found.isNull() || size < 80) return QImage();
    const std::size_t bmi = r.U32(at + 48), bits = r.U32(at + 56), bitsLength = r.U32(at + 60);
    // The offsets count from the start of the record. bits is compared with size first, so that
    // size - bits cannot wrap.
    if (bmi + kDibHeader > size || bits > size || bitsLength > size - bits) return QImage();
    found = DecodeDib(r, at + bmi, at + bits, bitsLength);
    if (found.isNull()) return QImage();
    at += size;
  }
  return QImage();
}

}  // namespace

std::vector<Byte> WmfWithBitmap(const QImage& Image) {
  const auto w = static_cast<std::uint32_t>(Image.width()), h = static_cast<std::uint32_t>(Image.height());
  const std::vector<Byte> dib = Dib(Image);
  // The size in words comes out exact because rows are padded to four bytes. A 2 by 1 image has a
  // 48-byte DIB, so (28 + 48) / 2 = 38.
  const std::uint32_t stretchWords = static_cast<std::uint32_t>(28 + dib.size()) / 2;
  Writer out;
  out.U32(kPlaceableKey);
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.U16(w);
  out.U16(h);
  out.U16(96);  // units per inch: one unit a pixel
  out.U32(0);
  std::uint32_t checksum = 0;
  // Exactly 20 bytes are written by now; the checksum is the XOR of those ten words and must come
  // straight after them.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= out.bytes[i] | (out.bytes[i + 1] << 8);
  out.U16(checksum);
  out.U16(1);  // in memory
  out.U16(9);
  out.U16(0x0300);
  // File size in words without the placeable header; 9 + 5 + 5 + 38 + 3 = 60 for the 2 by 1 image.
  out.U32(9 + 5 + 5 + stretchWords + 3);
  out.U16(0);
  // Size of the largest record, which is the bitmap's, as the others take 5 and 3 words.
  out.U32(stretchWords);
  out.U16(0);
  for (std::uint16_t function : {kSetWindowOrg, kSetWindowExt}) {
    out.U32(5);
    out.U16(function);
    out.U16(function == kSetWindowOrg ? 0 : h);  // y comes first
    out.U16(function == kSetWindowOrg ? 0 : w);
  }
  out.U32(stretchWords);
  out.U16(kStretchDib);
  out.U32(kSourceCopy);
  out.U16(0);  // colours are RGB
  for (std::uint32_t v : {h, w, 0u, 0u, h, w, 0u, 0u}) out.U16(v);  // source then destination, y first
  out.Put(dib);
  out.U32(3);
  out.U16(0);
  return out.bytes;
}

// The image and both millimetre sizes must be at least 1, because the inclusive edges subtract 1
// from unsigned values.
std::vector<Byte> EmfWithBitmap(const QImage& Image, Integer MMWidth, Integer MMHeight) {
  const auto w = static_cast<std::uint32_t>(Image.width()), h = static_cast<std::uint32_t>(Image.height());
  const std::vector<Byte> dib = Dib(Image);
  constexpr std::uint32_t kHeaderSize = 108, kEofSize = 20, kStretchFixed = 80;
  const auto stretchSize = static_cast<std::uint32_t>(kStretchFixed + dib.size());
  Writer out;
  out.U32(kEmrHeader);
  out.U32(kHeaderSize);
  for (std::uint32_t v : {0u, 0u, w - 1, h - 1}) out.U32(v);  // bounds, inclusive, in pixels
  for (std::uint32_t v : {0u, 0u, static_cast<std::uint32_t>(MMWidth) - 1, static_cast<std::uint32_t>(MMHeight) - 1})
    out.U32(v);  // frame, inclusive, in hundredths of a millimetre
  out.U32(kEmfSignature);
  out.U32(0x00010000);
  // Total file size in bytes: 108 + 128 + 20 = 256 for a 2 by 1 image. The record count of 3
  // follows.
  out.U32(kHeaderSize + stretchSize + kEofSize);
  out.U32(3);
  out.U16(1);
  out.U16(0);
  for (int i = 0; i < 3; ++i) out.U32(0);  // description and palette
  // 960 pixels across 254 mm, which is 10 inches, makes 96 an inch; the 254000 below is the same
  // length in micrometres.
  for (std::uint32_t v : {960u, 960u, 254u, 254u}) out.U32(v);  // a 96-per-inch reference device
  for (int i = 0; i < 3; ++i) out.U32(0);  // pixel format, OpenGL
  out.U32(254000);
  out.U32(254000);
  out.U32(kEmrStretchDibits);
  out.U32(stretchSize);
  for (std::uint32_t v : {0u, 0u, w - 1, h - 1}) out.U32(v);
  for (std::uint32_t v : {0u, 0u, 0u, 0u, w, h}) out.U32(v);  // destination, source origin and size
  // Offsets from the record start: the bitmap header at 80, the pixels at 120.
  out.U32(kStretchFixed);
  out.U32(static_cast<std::uint32_t>(kDibHeader));
  out.U32(kStretchFixed + static_cast<std::uint32_t>(kDibHeader));
  out.U32(static_cast<std::uint32_t>(dib.size() - kDibHeader));
  out.U32(0);
  out.U32(kSourceCopy);
  out.U32(w);
  out.U32(h);
  out.Put(dib);
  out.U32(kEmrEof);
  out.U32(kEofSize);
  out.U32(0);
  // Offset of the absent palette; the record size is then repeated as its last field.
  out.U32(16);
  out.U32(kEofSize);
  return out.bytes;
}

QImage BitmapOfMetafile(const std::vector<Byte>& Bytes) {
  const Reader r(Bytes);
  if (r.U32(0) == kPlaceableKey) return WmfBitmap(r);
  if (r.U32(0) == kEmrHeader && r.U32(40) == kEmfSignature) return EmfBitmap(r);
  return QImage();
}
