// TBitmap: a device-independent bitmap with a canvas. Drawing happens on a 32-bit image;
// ScanLine hands out rows in the bitmap's own pixel format (bottom-up file order aside,
// the same bytes a Windows bitmap file holds), converting between the two on demand.
#pragma once

#include <memory>
#include <vector>

#include <QtGui/QImage>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Graphic.h"

class TBitmapCanvas;

// Published, so that option objects stream a pixel format by name ("pf1bit").
KOVAR_ENUM_TYPE(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
KOVAR_ENUM_TYPE(TTransparentMode, tmAuto, tmFixed)

class TBitmap : public TGraphic {
  KOVAR_CLASS(TBitmap, TGraphic)

  TBitmap();
  TBitmap(Integer width, Integer height, TPixelFormat format = pfDevice);
  ~TBitmap() override;

  // A bitmap with one side zero has no pixels but keeps the other side, so that sizing a new
  // bitmap one side at a time gives it both.
  Integer Width() const override { return image_.isNull() ? emptyWidth_ : image_.width(); }
  Integer Height() const override { return image_.isNull() ? emptyHeight_ : image_.height(); }
  // Growing keeps the old pixels and fills the new area white.
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;
  void SetSize(Integer width, Integer height);
  bool Empty() const override { return image_.isNull(); }

  TCanvas* Canvas();
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat value);
  bool Monochrome() const { return format_ == pf1bit; }
  void SetMonochrome(bool value);
  Integer BitsPerPixel() const;
  // Row `row` (0 = top) in the pixel format's layout, rows padded to 4 bytes. Valid until
  // the canvas draws again.
  void* ScanLine(Integer row);
  // The palette of formats up to 8 bits, as 0xFFRRGGBB.
  const std::vector<std::uint32_t>& Palette() const { return palette_; }
  void SetPalette(const std::vector<std::uint32_t>& value);

  // tmAuto takes the bottom-left pixel; setting a colour switches to tmFixed.
  TColor TransparentColor();
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value);

  // The 32-bit drawing surface, current with any ScanLine writes.
  const QImage& Image();
  void SetImage(const QImage& image);

  // Windows bitmap files (file header, info header, palette, bottom-up rows).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void LoadFromBytes(const Byte* data, size_t size);
  std::vector<Byte> SaveToBytes();
  // A bitmap compiled into the program (see RegisterGraphicResource), BMP or PNG.
  void LoadFromResourceName(const String& name);
  void SaveToPng(TStream& stream);

  void Draw(TCanvas* canvas, const TRect& rect) override;
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  void Assign(TPersistent* Source) override;

  // Compatibility no-ops: there are no device handles to release.
  void Dormant() {}
  void FreeImage() {}

 private:
  friend class TBitmapCanvas;
  void SyncImage();
  void ResetSurface(Integer width, Integer height);
  Integer Stride() const;
  void ImageToDib();
  void DibToImage();
  void DefaultPalette();

  QImage image_;
  Integer emptyWidth_ = 0, emptyHeight_ = 0;  // the size asked for while image_ is null
  TPixelFormat format_ = pfDevice;
  std::vector<std::uint32_t> palette_;
  std::vector<Byte> dib_;     // rows in the format's layout, top row first
  bool dibCurrent_ = false;   // ScanLine writes live in dib_ until the image is needed
  TColor transparentColor_ = clNone;
  TTransparentMode transparentMode_ = tmAuto;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

// Named pictures compiled into the program, found by LoadFromResourceName. The data must
// outlive the program (static arrays). Names compare case-insensitively.
void RegisterGraphicResource(const String& name, const Byte* data, size_t size);
bool FindGraphicResource(const String& name, const Byte*& data, size_t& size);
