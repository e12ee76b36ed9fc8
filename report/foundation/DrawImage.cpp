/*
 * Holds a picture for drawing on a page and supplies a bitmap form of it on request. AsBitmap
 * returns the picture's own bitmap where there is one and otherwise has ConvertToBitmap draw the
 * graphic once into a cache. The cache belongs to the current picture, so SetPicture drops it, and
 * Assign copies pictures by that same route.
 */
#include "report/foundation/DrawImage.h"

#include <cmath>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/QtImageGraphic.h"
#include "report/foundation/ReportFoundationRegistrations.h"

TppDrawImage::TppDrawImage(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(dtGraphic); }

TppDrawImage::~TppDrawImage() {
  cachedBitmap_.reset();
  picture_->SetGraphic(nullptr);
}

void TppDrawImage::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawImage*>(Source);
  if (!source) return;
  center_ = source->center_;
  maintainAspectRatio_ = source->maintainAspectRatio_;
  // Going through SetPicture drops the old cached bitmap. The source's cache is not copied; this
  // command makes its own when asked.
  SetPicture(source->picture_.get());
  scale_ = source->scale_;
  stretch_ = source->stretch_;
  transparent_ = source->transparent_;
  directDraw_ = source->directDraw_;
  imageName_ = source->imageName_;
  storePicture_ = source->storePicture_;
}

void TppDrawImage::SetPicture(TPicture* value) {
  cachedBitmap_.reset();
  // Bitmaps here are device-independent already, so a copied bitmap needs no switching.
  picture_->Assign(value);
}

// The result stays owned by the command or its picture, so callers must not free it or keep it
// past the next SetPicture. Null can mean no graphic, a metafile or icon, or a failed conversion.
TBitmap* TppDrawImage::AsBitmap() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || dynamic_cast<TMetafile*>(graphic) || dynamic_cast<TIcon*>(graphic)) return nullptr;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) return bitmap;
  return ConvertToBitmap();
}

TBitmap* TppDrawImage::ConvertToBitmap() {
  TGraphic* graphic = picture_->Graphic();
  if (cachedBitmap_ || !graphic) return cachedBitmap_.get();
  auto draw = [graphic](Integer width, Integer height) {
    auto bitmap = std::make_unique<TBitmap>(width, height, pf32bit);
    bitmap->Canvas()->StretchDraw(TRect{0, 0, width, height}, graphic);
    // Painting has to end before the bitmap leaves the function and is used elsewhere.
    bitmap->Canvas()->ReleasePainter();
    return bitmap;
  };
  try {
    cachedBitmap_ = draw(graphic->Width(), graphic->Height());
  } catch (const std::exception&) {
    // A graphic too large to draw whole may still go at a quarter of its size.
    try {
      // Halves round to the even number: 8002 by 600 becomes 2000 by 150, as 2000.5 goes to 2000.
      // The result is smaller than the graphic, so callers must not take its size for the original
      // one.
      cachedBitmap_ = draw(static_cast<Integer>(std::nearbyint(graphic->Width() * 0.25)),
                           static_cast<Integer>(std::nearbyint(graphic->Height() * 0.25)));
    } catch (const std::exception&) {
      // A failure is not remembered; with the cache empty, the next call tries both sizes again.
      cachedBitmap_.reset();
    }
  }
  return cachedBitmap_.get();
}

void TppDrawImage::Publish(TPublisher<TppDrawImage>& p) {
  p.Property("DataType", &TppDrawImage::DataType, &TppDrawImage::SetDataType).Default(dtGraphic);
  p.Property("Center", &TppDrawImage::Center, &TppDrawImage::SetCenter).Default(false);
  p.Property("MaintainAspectRatio", &TppDrawImage::MaintainAspectRatio, &TppDrawImage::SetMaintainAspectRatio)
      .Default(false);
  // The picture is written only while StorePicture is on. That switch is not itself published, so
  // a loaded command has it on again.
  p.Property("Picture", &TppDrawImage::Picture, &TppDrawImage::SetPicture).Stored(&TppDrawImage::StorePicture);
  p.Property("Scale", &TppDrawImage::Scale, &TppDrawImage::SetScale).Default(false);
  p.Property("Stretch", &TppDrawImage::Stretch, &TppDrawImage::SetStretch).Default(false);
  p.Property("Transparent", &TppDrawImage::Transparent, &TppDrawImage::SetTransparent).Default(false);
  p.Property("DirectDraw", &TppDrawImage::DirectDraw, &TppDrawImage::SetDirectDraw).Default(false);
  p.Property("ImageName", &TppDrawImage::ImageName, &TppDrawImage::SetImageName);
}

void RegisterDrawImageClasses() {
  RegisterClassesOf<TppDrawImage>();
}

void UnregisterDrawImageClasses() {
  UnRegisterClass(TppDrawImage::StaticClass());
}
