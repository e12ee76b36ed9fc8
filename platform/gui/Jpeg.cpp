/*
 * Converts between JPEG bytes and a bitmap with libjpeg and holds both forms: bitmap_ the pixels,
 * data_ the compressed bytes. Loading fills both, so an image saved unchanged gives back the very
 * bytes it was read from, with no second loss of quality. An empty data_ means the bytes are out
 * of date: a new setting or bitmap clears it, and Data compresses again when next asked.
 */
#include "platform/gui/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Base must stay the first member, because OnError casts libjpeg's pointer to it back to the whole
// structure.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return. The message is formatted before the jump, as
// the code jumped to destroys the libjpeg object.
void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->Message);
  std::longjmp(err->Jump, 1);
}

// Keeps libjpeg's warnings and trace messages from being printed.
void OnMessage(j_common_ptr, int) {}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Clamping comes before the comparison, so 150 on an image already at 100 changes nothing and
// keeps the bytes.
void TJPEGImage::SetCompressionQuality(Integer value) {
  value = std::clamp(value, 1, 100);
  if (value == quality_) return;
  quality_ = value;
  data_.clear();
  Changed();
}

// The bitmap keeps its colours; the setting takes effect when Compress next runs.
void TJPEGImage::SetGrayscale(bool value) {
  if (value == grayscale_) return;
  grayscale_ = value;
  data_.clear();
  Changed();
}

// The members are touched only after decoding has succeeded, so bytes that fail to decode leave
// the previous image in place.
void TJPEGImage::LoadFromBytes(const Byte* data, size_t size) {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.Base);
  err.Base.error_exit = OnError;
  err.Base.emit_message = OnMessage;
  // Everything libjpeg allocates is released by jpeg_destroy_decompress, also after an error.
  std::vector<Byte> pixels;
  int width = 0, height = 0, components = 0;
  // An error in a later libjpeg call returns here with a nonzero value. The exception is thrown
  // from this point so that it does not have to pass through libjpeg's C code.
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&info);
    throw EInvalidGraphic(String("JPEG error #") + err.Message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Grey files stay at one component per pixel and others are asked for as RGB, which the
  // unpacking below depends on.
  info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  components = info.output_components;
  pixels.resize(static_cast<size_t>(width) * height * components);
  while (info.output_scanline < info.output_height) {
    // Rows are packed without padding: at 100 pixels of 3 components, row 2 starts at byte 600.
    JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const bool gray = info.out_color_space == JCS_GRAYSCALE;
  jpeg_destroy_decompress(&info);

  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    const Byte* src = pixels.data() + static_cast<size_t>(y) * width * components;
    for (int x = 0; x < width; ++x) {
      const Byte* p = src + x * components;
      line[x] = gray ? (0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0]) : (0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
  }
  bitmap_.SetPixelFormat(pf24bit);
  bitmap_.SetImage(image);
  // Set directly, as SetGrayscale would clear the bytes and report a change of its own.
  grayscale_ = gray;
  data_.assign(data, data + size);
  Changed();
}

// An empty bitmap gives empty data, for which SaveToStream writes nothing.
void TJPEGImage::Compress() {
  if (bitmap_.Empty()) {
    data_.clear();
    return;
  }
  const QImage& image = bitmap_.Image();
  const int width = image.width(), height = image.height();
  const int components = grayscale_ ? 1 : 3;
  jpeg_compress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.Base);
  err.Base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Made before setjmp: an object with a destructor created after it would be skipped over by the
  // jump and leak.
  std::vector<Byte> row(static_cast<size_t>(width) * components);
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw EInvalidGraphic(String("JPEG error #") + err.Message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = grayscale_ ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality_, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are read as 32-bit pixels with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
    // 7.
    const auto* src = reinterpret_cast<const std::uint32_t*>(image.constScanLine(static_cast<int>(info.next_scanline)));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = src[x];
      const Byte r = static_cast<Byte>(p >> 16), g = static_cast<Byte>(p >> 8), b = static_cast<Byte>(p);
      if (grayscale_) {
        // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 + 500) /
        // 1000 = 76, and white stays 255.
        row[x] = static_cast<Byte>((r * 299 + g * 587 + b * 114 + 500) / 1000);
      } else {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
      }
    }
    JSAMPROW rowPtr = row.data();
    jpeg_write_scanlines(&info, &rowPtr, 1);
  }
  // Finishing flushes the last bytes and sets buffer and size, so neither may be read earlier.
  // Destroying the compressor does not free the buffer, which is ours to free.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  data_.assign(buffer, buffer + size);
  std::free(buffer);
}

const std::vector<Byte>& TJPEGImage::Data() {
  if (data_.empty()) Compress();
  return data_;
}

// Takes everything from the current position to the stream's end as one image.
void TJPEGImage::LoadFromStream(TStream& stream) {
  const Int64 remaining = stream.Size() - stream.Position();
  if (remaining <= 0) throw EInvalidGraphic("JPEG error #Empty input file");
  std::vector<Byte> bytes(static_cast<size_t>(remaining));
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(remaining));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TJPEGImage::SaveToStream(TStream& stream) {
  const auto& bytes = Data();
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) { bitmap_.Draw(canvas, rect); }

// The sized block marks where the image ends, since LoadFromStream would otherwise swallow
// whatever follows it in the stream. An empty block leaves the image as it was.
void TJPEGImage::ReadData(TStream& stream) {
  TMemoryStream block;
  ReadSizedBlock(stream, block);
  if (block.Size() > 0) LoadFromStream(block);
}

void TJPEGImage::WriteData(TStream& stream) {
  TMemoryStream block;
  SaveToStream(block);
  WriteSizedBlock(stream, block);
}

// From another JPEG the compressed bytes come along, so nothing is compressed again. From a bitmap
// only the pixels are taken, and this image's quality and grayscale settings stay.
void TJPEGImage::Assign(TPersistent* Source) {
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(Source)) {
    bitmap_.Assign(&jpeg->bitmap_);
    data_ = jpeg->data_;
    quality_ = jpeg->quality_;
    grayscale_ = jpeg->grayscale_;
    Changed();
    return;
  }
  if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    bitmap_.Assign(bmp);
    bitmap_.SetPixelFormat(pf24bit);
    data_.clear();
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// Gives a bitmap the decoded pixels; other targets are left to the base class.
void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
    bmp->Assign(&bitmap_);
    return;
  }
  inherited::AssignTo(Dest);
}
