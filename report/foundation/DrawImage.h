// The picture draw command: an image with its placement switches. Devices that cannot draw
// every kind of graphic ask it for a bitmap form, made once and kept.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Picture.h"
#include "report/foundation/Page.h"

class TppDrawImage : public TppDrawCommand {
  KOVAR_CLASS(TppDrawImage, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::Image; }

  explicit TppDrawImage(TComponent* aOwner);
  ~TppDrawImage() override;

  // The base part, then switches, name and a copy of the picture.
  void Assign(TPersistent* Source) override;

  // The picture as a bitmap: its own bitmap, none for a metafile or an icon, otherwise the
  // graphic drawn once into a bitmap kept with the command (null when that fails).
  TBitmap* AsBitmap();

  bool Center() const { return center_; }
  void SetCenter(bool value) { center_ = value; }
  bool MaintainAspectRatio() const { return maintainAspectRatio_; }
  void SetMaintainAspectRatio(bool value) { maintainAspectRatio_ = value; }
  TPicture* Picture() const { return picture_.get(); }
  // Takes a copy; a cached bitmap of the old picture is dropped.
  void SetPicture(TPicture* value);
  bool Scale() const { return scale_; }
  void SetScale(bool value) { scale_ = value; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  bool DirectDraw() const { return directDraw_; }
  void SetDirectDraw(bool value) { directDraw_ = value; }
  const String& ImageName() const { return imageName_; }
  void SetImageName(const String& value) { imageName_ = value; }
  // The picture is streamed only while this is on; the constructor sets it.
  bool StorePicture() const { return storePicture_; }
  void SetStorePicture(bool value) { storePicture_ = value; }
  TBitmap* CachedBitmap() const { return cachedBitmap_.get(); }

  static void Publish(TPublisher<TppDrawImage>& p);

 private:
  TBitmap* ConvertToBitmap();

  bool center_ = false;
  bool maintainAspectRatio_ = false;
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
  bool scale_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool directDraw_ = false;
  String imageName_;
  bool storePicture_ = true;
  std::unique_ptr<TBitmap> cachedBitmap_;
};
