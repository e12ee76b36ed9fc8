// TJPEGImage: JPEG pictures through libjpeg; assigning a bitmap compresses it.
#pragma once

#include <vector>

#include "platform/gui/Bitmap.h"

class TJPEGImage : public TGraphic {
  KOVAR_CLASS(TJPEGImage, TGraphic)

  TJPEGImage();
  ~TJPEGImage() override;

  Integer Width() const override { return bitmap_.Width(); }
  Integer Height() const override { return bitmap_.Height(); }
  bool Empty() const override { return bitmap_.Empty(); }
  // 1..100; the class library's default is 90.
  Integer CompressionQuality() const { return quality_; }
  void SetCompressionQuality(Integer value);
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool value);

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void LoadFromBytes(const Byte* data, size_t size);
  const std::vector<Byte>& Data();
  // Compresses the current pixels now (Assign and the quality setters defer it).
  void Compress();
  // The decoded pixels.
  TBitmap& Bitmap() { return bitmap_; }

  void Draw(TCanvas* canvas, const TRect& rect) override;
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  void Assign(TPersistent* Source) override;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  TBitmap bitmap_;
  std::vector<Byte> data_;  // compressed form; empty when it must be made again
  Integer quality_ = 90;
  bool grayscale_ = false;
};
