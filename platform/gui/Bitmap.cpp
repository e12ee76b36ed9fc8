/*
 * Keeps a picture in two forms, a 32-bit QImage for painting and a buffer of packed rows in the
 * chosen pixel format, and converts between them on demand. While dibCurrent_ is true the packed
 * rows may hold the newer pixels, so SyncImage must fold them into the image before it is read,
 * painted or replaced. ScanLine goes the other way and packs the image into rows. Code that
 * replaces image_ detaches the canvas first, and Canvas() attaches it again. Loading parses BMP or
 * PNG bytes, which can also come from a mutex-guarded table of named pictures.
 */
#include "platform/gui/Bitmap.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/gui/BitmapCanvas.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

// This is storage size, not colour depth: pf15bit takes a full 16 bits per pixel, and pfDevice,
// pf32bit and pfCustom all fall to 32.
int BitsFor(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

std::vector<std::uint32_t> VgaPalette() {
  return {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
          0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
          0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
}

// Building the value from single bytes works at unaligned addresses and on any host byte order.
// The top byte is cast first because shifting a promoted int such as 0x80 left by 24 would not fit
// in an int.
std::uint32_t Get32(const Byte* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t Get16(const Byte* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<Byte>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<Byte>(v >> (8 * i)));
}
void Put16(std::vector<Byte>& out, std::uint16_t v) {
  out.push_back(static_cast<Byte>(v));
  out.push_back(static_cast<Byte>(v >> 8));
}

// Nearest palette entry, remembered per colour so whole images convert in linear time.
class PaletteMatcher {
 public:
  explicit PaletteMatcher(const std::vector<std::uint32_t>& palette) : palette_(palette) {}
  // The top byte is masked off, so only RGB counts. The smallest squared distance wins, the first
  // entry wins a tie, and an empty palette gives 0.
  Byte Index(std::uint32_t pixel) {
    pixel &= 0xFFFFFF;
    auto it = cache_.find(pixel);
    if (it != cache_.end()) return it->second;
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const long dr = static_cast<long>((palette_[i] >> 16) & 0xFF) - ((pixel >> 16) & 0xFF);
      const long dg = static_cast<long>((palette_[i] >> 8) & 0xFF) - ((pixel >> 8) & 0xFF);
      const long db = static_cast<long>(palette_[i] & 0xFF) - (pixel & 0xFF);
      const long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
    cache_[pixel] = static_cast<Byte>(best);
    return static_cast<Byte>(best);
  }

 private:
  // Held by reference: the palette must outlive the matcher and must not change during its life,
  // or the cached indexes would no longer fit it.
  const std::vector<std::uint32_t>& palette_;
  std::unordered_map<std::uint32_t, Byte> cache_;
};

// The mutex and the table are function-local statics, built on first use, so a registration that
// runs during static initialisation finds them ready.
std::mutex& ResourceMutex() {
  static std::mutex m;
  return m;
}

std::map<String, std::pair<const Byte*, size_t>>& Resources() {
  static std::map<String, std::pair<const Byte*, size_t>> r;
  return r;
}

}  // namespace

// Only the pointer and size are stored, not the bytes. Registering a name again replaces its
// earlier entry.
void RegisterGraphicResource(const String& name, const Byte* data, size_t size) {
  std::lock_guard lock(ResourceMutex());
  Resources()[UpperCase(name)] = {data, size};
}

// When the name is unknown, data and size are left untouched.
bool FindGraphicResource(const String& name, const Byte*& data, size_t& size) {
  std::lock_guard lock(ResourceMutex());
  auto it = Resources().find(UpperCase(name));
  if (it == Resources().end()) return false;
  data = it->second.first;
  size = it->second.second;
  return true;
}

// Canvas

TBitmapCanvas::TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}

// Syncing comes first so that painting starts from pixels written through ScanLine. An empty
// bitmap has no surface, so no device is set.
void TBitmapCanvas::CreateHandle() {
  bitmap_->SyncImage();
  if (!bitmap_->image_.isNull()) SetDevice(&bitmap_->image_);
}

// Painting makes the image the newer copy; clearing the flag makes the next ScanLine pack the rows
// afresh.
void TBitmapCanvas::Changed() {
  bitmap_->dibCurrent_ = false;
  inherited::Changed();
}

// Bitmap

TBitmap::TBitmap() = default;

// The format is set while the bitmap is still empty, so its palette is in place and there are no
// pixels to convert.
TBitmap::TBitmap(Integer width, Integer height, TPixelFormat format) {
  SetPixelFormat(format);
  SetSize(width, height);
}

TBitmap::~TBitmap() = default;

Integer TBitmap::BitsPerPixel() const { return BitsFor(format_); }

// Rounds each row up to whole 32-bit units. Ten pixels at 24 bits are 240 bits: (240 + 31) / 32 =
// 8 units, so 32 bytes, of which 30 hold pixels.
Integer TBitmap::Stride() const { return ((Width() * BitsPerPixel() + 31) / 32) * 4; }

void TBitmap::DefaultPalette() {
  switch (format_) {
    case pf1bit: palette_ = {0xFF000000, 0xFFFFFFFF}; break;
    case pf4bit: palette_ = VgaPalette(); break;
    case pf8bit: {
      palette_ = VgaPalette();
      // After the 16 VGA colours comes a 6x6x6 colour cube with channel steps of 51 (0 to 255),
      // which brings the table to 232 entries.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            palette_.push_back(0xFF000000u | (r * 51u << 16) | (g * 51u << 8) | (b * 51u));
      // The remaining 24 entries are greys from 8 to 238 in steps of 10.
      for (int i = 0; palette_.size() < 256; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(8 + i * 10) & 0xFF;
        palette_.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
      }
      break;
    }
    default: palette_.clear();
  }
}

// Callers must run SyncImage first, because the packed rows are dropped here and unsynced ScanLine
// writes would go with them. Old pixels stay at the top left, and a smaller size crops them.
void TBitmap::ResetSurface(Integer width, Integer height) {
  if (canvas_) canvas_->Detach();
  emptyWidth_ = width;
  emptyHeight_ = height;
  if (width <= 0 || height <= 0) {
    image_ = QImage();
  } else {
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(0xFFFFFFFFu);
    if (!image_.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, image_);
    }
    image_ = next;
  }
  // The old rows were laid out for the previous stride and cannot be reused.
  dibCurrent_ = false;
  dib_.clear();
}

// Once synced, the image is the authority again. Writes through a row pointer obtained earlier are
// no longer picked up, so callers must ask ScanLine for the row again.
void TBitmap::SyncImage() {
  if (dibCurrent_) {
    DibToImage();
    dibCurrent_ = false;
  }
}

void TBitmap::SetWidth(Integer value) { SetSize(value, Height()); }
void TBitmap::SetHeight(Integer value) { SetSize(Width(), value); }

// Negative sides count as 0. From 0x0, SetWidth(100) leaves the bitmap empty but remembers 100,
// and SetHeight(50) then creates a 100x50 surface.
void TBitmap::SetSize(Integer width, Integer height) {
  if (width == Width() && height == Height()) return;
  SyncImage();
  ResetSurface(std::max(0, width), std::max(0, height));
  Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
  SyncImage();
  // The device is missing after a Detach, for example after ScanLine or a resize, so it is
  // attached again here.
  if (!image_.isNull() && canvas_->Device() != &image_) canvas_->SetDevice(&image_);
  return canvas_.get();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == format_) return;
  // Must precede the format change, since DibToImage decodes the rows by format_ and palette_.
  SyncImage();
  format_ = value;
  DefaultPalette();
  // The pixels take the new format's colours, as converting a device bitmap does.
  if (!image_.isNull() && BitsPerPixel() <= 8) {
    // A round trip through packed rows snaps each pixel to its nearest palette colour. Formats
    // above 8 bits skip this, so their image loses precision only once rows are packed and read
    // back.
    ImageToDib();
    DibToImage();
  }
  dibCurrent_ = false;
  Changed();
}

void TBitmap::SetMonochrome(bool value) {
  if (value)
    SetPixelFormat(pf1bit);
  else if (format_ == pf1bit)
    SetPixelFormat(pfDevice);
}

void TBitmap::SetPalette(const std::vector<std::uint32_t>& value) {
  // Pending rows are decoded with the old palette first. The pixels therefore keep their RGB
  // colours, and their indexes are matched to the new palette at the next packing.
  SyncImage();
  palette_ = value;
  Changed();
}

void* TBitmap::ScanLine(Integer row) {
  if (row < 0 || row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  if (canvas_) canvas_->Detach();
  // At 32 bits the image already has the wanted layout, so the caller gets a pointer straight into
  // it and no packed copy is needed.
  if (BitsPerPixel() == 32) {
    SyncImage();
    return image_.scanLine(row);
  }
  // Rows are packed only on the first call after a sync; later calls must not repack, or they
  // would overwrite what the caller wrote. The flag is set even for plain reading, because writes
  // through the pointer cannot be seen.
  if (!dibCurrent_) {
    ImageToDib();
    dibCurrent_ = true;
  }
  return dib_.data() + static_cast<size_t>(row) * Stride();
}

const QImage& TBitmap::Image() {
  if (canvas_) canvas_->ReleasePainter();
  SyncImage();
  return image_;
}

void TBitmap::SetImage(const QImage& image) {
  if (canvas_) canvas_->Detach();
  // The surface must be RGB32, since the conversion loops treat its rows as 32-bit words. The
  // pixel format and palette stay as they were.
  image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
  emptyWidth_ = emptyHeight_ = 0;
  dibCurrent_ = false;
  Changed();
}

// Leaves dibCurrent_ to the caller. The buffer is zeroed first because the 1-bit and 4-bit cases
// OR their pixels in, and the row padding must be zero too.
void TBitmap::ImageToDib() {
  const int w = Width(), h = Height(), stride = Stride(), bits = BitsPerPixel();
  dib_.assign(static_cast<size_t>(stride) * h, 0);
  PaletteMatcher matcher(palette_);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
    Byte* row = dib_.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = src[x];
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with mask 0x80 >> 2 =
          // 0x20.
          if (matcher.Index(px)) row[x >> 3] |= static_cast<Byte>(0x80 >> (x & 7));
          break;
        // Even x takes the high half of the byte and odd x the low half, so x = 5 lands in the low
        // half of byte 2.
        case 4: row[x >> 1] |= static_cast<Byte>(matcher.Index(px) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = matcher.Index(px); break;
        case 16: {
          const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
          // Low bits are cut off, not rounded. 0xFF8040 gives 31, 32, 8 and so 0xFC08 in 5-6-5, or
          // 31, 16, 8 and so 0x7E08 in 5-5-5.
          const std::uint16_t v = format_ == pf16bit
                                      ? static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                                      : static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
          row[2 * x] = static_cast<Byte>(v);
          row[2 * x + 1] = static_cast<Byte>(v >> 8);
          break;
        }
        case 24:
          row[3 * x] = static_cast<Byte>(px);
          row[3 * x + 1] = static_cast<Byte>(px >> 8);
          row[3 * x + 2] = static_cast<Byte>(px >> 16);
          break;
      }
    }
  }
}

void TBitmap::DibToImage() {
  const int w = Width(), h = Height(), stride = Stride(), bits = BitsPerPixel();
  // With too few packed bytes for the current size and format the image is left as it is.
  if (dib_.size() < static_cast<size_t>(stride) * h) return;
  // A palette may be shorter than the format allows, as in a file that declares fewer colours;
  // indexes past its end become opaque black.
  auto color = [&](unsigned index) {
    return index < palette_.size() ? (palette_[index] | 0xFF000000u) : 0xFF000000u;
  };
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
    const Byte* row = dib_.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      switch (bits) {
        case 1: dst[x] = color((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = color((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)); break;
        case 8: dst[x] = color(row[x]); break;
        case 16: {
          const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
          unsigned r, g, b;
          if (format_ == pf16bit) {
            r = (v >> 11) & 0x1F; g = (v >> 5) & 0x3F; b = v & 0x1F;
            // Repeating the top bits in the low ones stretches the full range, so 31 becomes 255
            // instead of 248, and 16 becomes 132.
            r = (r << 3) | (r >> 2); g = (g << 2) | (g >> 4); b = (b << 3) | (b >> 2);
          } else {
            r = (v >> 10) & 0x1F; g = (v >> 5) & 0x1F; b = v & 0x1F;
            r = (r << 3) | (r >> 2); g = (g << 3) | (g >> 2); b = (b << 3) | (b >> 2);
          }
          dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
          break;
        }
        case 24: dst[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
      }
    }
  }
}

TColor TBitmap::TransparentColor() {
  // Any other case, including a fixed mode whose colour is clDefault, falls through to the
  // bottom-left pixel.
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  return PixelToColor(Image().pixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
  transparentColor_ = value;
  transparentMode_ = value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == tmAuto) transparentColor_ = clDefault;
  transparentMode_ = value;
  Changed();
}

// Windows bitmap files

std::vector<Byte> TBitmap::SaveToBytes() {
  std::vector<Byte> out;
  // An empty bitmap gives no bytes at all; WriteData then stores an empty block, which ReadData
  // turns back into a 0x0 bitmap.
  if (Empty()) return out;
  const int bits = BitsPerPixel(), w = Width(), h = Height(), stride = Stride();
  std::vector<Byte> rows;
  if (bits == 32) {
    SyncImage();
    rows.assign(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) std::memcpy(rows.data() + static_cast<size_t>(y) * stride, image_.constScanLine(y), stride);
  } else {
    // dibCurrent_ stays false here, since no row pointer is handed out and the image remains the
    // authority.
    if (!dibCurrent_) ImageToDib();
    rows = dib_;
  }
  const bool bitfields = format_ == pf16bit;
  // The pixel offset depends on this: 14 + 40 + 1024 = 1078 for 8 bits, 66 for 5-6-5 with its
  // three masks, and 54 for the other formats above 8 bits.
  const std::uint32_t paletteBytes = bits <= 8 ? (1u << bits) * 4 : (bitfields ? 12 : 0);
  const std::uint32_t offBits = 14 + 40 + paletteBytes;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * h;
  out.reserve(offBits + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offBits + imageSize);
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  // A positive height declares bottom-up rows, which the last loop must match.
  Put32(out, static_cast<std::uint32_t>(h));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bits));
  Put32(out, bitfields ? 3 : 0);
  Put32(out, imageSize);
  Put32(out, 0);
  Put32(out, 0);
  // A used-colour count of 0 means the full table, and LoadFromBytes reads it that way too.
  Put32(out, 0);
  Put32(out, 0);
  if (bits <= 8) {
    for (unsigned i = 0; i < (1u << bits); ++i) {
      // Short palettes are padded with black, because offBits already counts all 1 << bits
      // entries.
      const std::uint32_t c = i < palette_.size() ? palette_[i] : 0;
      out.push_back(static_cast<Byte>(c));
      out.push_back(static_cast<Byte>(c >> 8));
      out.push_back(static_cast<Byte>(c >> 16));
      out.push_back(0);
    }
  } else if (bitfields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (int y = h - 1; y >= 0; --y)
    out.insert(out.end(), rows.begin() + static_cast<size_t>(y) * stride, rows.begin() + static_cast<size_t>(y + 1) * stride);
  return out;
}

// Checks come before changes: when the data is rejected with EInvalidGraphic, the bitmap still
// holds its previous picture.
void TBitmap::LoadFromBytes(const Byte* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
    QImage png;
    if (!png.loadFromData(data, static_cast<int>(size), "PNG")) throw EInvalidGraphic(kInvalidBitmap);
    // Alpha only selects the format here; SetImage stores the pixels as RGB32.
    format_ = png.hasAlphaChannel() ? pf32bit : pf24bit;
    palette_.clear();
    SetImage(png);
    return;
  }
  // 26 bytes are the file header plus the smallest info header, enough for the reads of offBits
  // and headerSize.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic(kInvalidBitmap);
  const std::uint32_t offBits = Get32(data + 10);
  const Byte* info = data + 14;
  const std::uint32_t headerSize = Get32(info);
  if (headerSize < 12 || 14 + static_cast<size_t>(headerSize) > size) throw EInvalidGraphic(kInvalidBitmap);
  Int64 width, height;
  unsigned bits, compression = 0, colorsUsed = 0;
  size_t paletteEntrySize = 4;
  // The old 12-byte header has 16-bit sizes and three-byte palette entries, where the later ones
  // use four.
  if (headerSize == 12) {
    width = Get16(info + 4);
    height = static_cast<std::int16_t>(Get16(info + 6));
    bits = Get16(info + 10);
    paletteEntrySize = 3;
  } else {
    if (headerSize < 40) throw EInvalidGraphic(kInvalidBitmap);
    width = static_cast<std::int32_t>(Get32(info + 4));
    height = static_cast<std::int32_t>(Get32(info + 8));
    bits = Get16(info + 14);
    compression = Get32(info + 16);
    colorsUsed = Get32(info + 32);
  }
  // A negative height marks rows stored top first. Height is 64 bits wide, so even the lowest
  // 32-bit value can be negated.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) throw EInvalidGraphic(kInvalidBitmap);
  TPixelFormat format;
  switch (bits) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16: format = compression == 3 && headerSize >= 40 ? pf16bit : pf15bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    default: throw EInvalidGraphic(kInvalidBitmap);
  }
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) throw EInvalidGraphic(kInvalidBitmap);
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // offBits is tested first so that the unsigned subtraction cannot wrap round.
  if (offBits > size || stride * static_cast<size_t>(height) > size - offBits) throw EInvalidGraphic(kInvalidBitmap);
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const size_t count = colorsUsed ? std::min<size_t>(colorsUsed, 1u << bits) : (1u << bits);
    const size_t start = 14 + headerSize;
    // The colour table must end before the pixels begin: a 12-byte header with 256 colours needs
    // offBits of at least 26 + 768 = 794.
    if (start + count * paletteEntrySize > offBits) throw EInvalidGraphic(kInvalidBitmap);
    for (size_t i = 0; i < count; ++i) {
      const Byte* e = data + start + i * paletteEntrySize;
      palette.push_back(0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0]);
    }
  }
  if (format == pf16bit) {
    // Only the 5-6-5 masks are understood as 16-bit bit fields.
    const size_t masks = 14 + (headerSize == 40 ? 40 : 40);
    if (masks + 12 > size || Get32(data + masks) != 0xF800 || Get32(data + masks + 4) != 0x07E0)
      throw EInvalidGraphic(kInvalidBitmap);
  }
  // All checks have passed; the bitmap's own state changes from here on.
  if (canvas_) canvas_->Detach();
  format_ = format;
  palette_ = palette;
  image_ = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  emptyWidth_ = static_cast<Integer>(width);
  emptyHeight_ = static_cast<Integer>(height);
  dib_.assign(stride * height, 0);
  for (Int64 y = 0; y < height; ++y) {
    // Packed rows are kept top first, so in a bottom-up file of 10 rows, row 0 comes from file row
    // 9.
    const Int64 fileRow = topDown ? y : height - 1 - y;
    std::memcpy(dib_.data() + y * stride, data + offBits + fileRow * stride, stride);
  }
  if (bits == 32) {
    for (Int64 y = 0; y < height; ++y)
      std::memcpy(image_.scanLine(static_cast<int>(y)), dib_.data() + y * stride, stride);
    for (Int64 y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(image_.scanLine(static_cast<int>(y)));
      // RGB32 expects 0xFF in the top byte, while the file may hold anything there.
      for (Int64 x = 0; x < width; ++x) line[x] |= 0xFF000000u;
    }
    dib_.clear();
    dibCurrent_ = false;
  } else {
    DibToImage();
    // Keeping the file's rows current means that a save before the next sync writes the same rows
    // back, without matching colours again.
    dibCurrent_ = true;
  }
  Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
  // Takes everything from the current position to the end, so a picture inside a larger stream
  // needs a block of its own, as ReadData gives it.
  const Int64 remaining = stream.Size() - stream.Position();
  if (remaining <= 0) throw EInvalidGraphic(kInvalidBitmap);
  std::vector<Byte> data(static_cast<size_t>(remaining));
  stream.ReadBuffer(data.data(), static_cast<Integer>(remaining));
  LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToStream(TStream& stream) {
  const std::vector<Byte> bytes = SaveToBytes();
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TBitmap::SaveToPng(TStream& stream) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Image().save(&buffer, "PNG");
  stream.WriteBuffer(bytes.constData(), static_cast<Integer>(bytes.size()));
}

void TBitmap::LoadFromResourceName(const String& name) {
  const Byte* data = nullptr;
  size_t size = 0;
  if (!FindGraphicResource(name, data, size)) throw EResNotFound("Resource " + name + " not found");
  LoadFromBytes(data, size);
}

void TBitmap::ReadData(TStream& stream) {
  TMemoryStream block;
  ReadSizedBlock(stream, block);
  if (block.Size() == 0) {
    SetSize(0, 0);
    return;
  }
  LoadFromStream(block);
}

void TBitmap::WriteData(TStream& stream) {
  TMemoryStream block;
  SaveToStream(block);
  WriteSizedBlock(stream, block);
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    SetSize(0, 0);
    return;
  }
  auto* other = dynamic_cast<TBitmap*>(Source);
  if (!other) return inherited::Assign(Source);
  if (canvas_) canvas_->Detach();
  // Image() brings the source up to date first, and copy() gives this bitmap pixels of its own.
  image_ = other->Image().copy();
  emptyWidth_ = other->emptyWidth_;
  emptyHeight_ = other->emptyHeight_;
  format_ = other->format_;
  palette_ = other->palette_;
  dib_.clear();
  dibCurrent_ = false;
  transparentColor_ = other->transparentColor_;
  transparentMode_ = other->transparentMode_;
  SetTransparent(other->Transparent());
  Changed();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  if (!canvas || Empty()) return;
  const QImage& src = Image();
  if (!Transparent()) {
    canvas->StretchImage(rect, src, Rect(0, 0, Width(), Height()), canvas->CopyMode());
    return;
  }
  // Transparent pixels leave the destination as it was.
  const std::uint32_t key = ColorToPixel(TransparentColor()) & 0xFFFFFFu;
  QImage masked = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(masked.scanLine(y));
    // ARGB32 makes opaque pixels carry 0xFF on top, so only the RGB part is compared. A match
    // becomes 0, which is fully transparent.
    for (int x = 0; x < masked.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
  }
  if (QPainter* p = canvas->Painter()) {
    p->save();
    // Smooth scaling would blend the cleared pixels into their neighbours and leave soft edges
    // round the picture.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), masked);
    p->restore();
  }
}
