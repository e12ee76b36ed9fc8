// Recorded drawing: TMetafile holds drawing recorded through a TMetafileCanvas and replays it
// at any size. Saved, a recording becomes a real Windows metafile (placeable WMF, or EMF when
// enhanced) holding the drawing as one 24-bit bitmap record at the metafile's pixel size, so
// other programs read it. Metafile bytes read from a stream are kept as they are and written
// back unchanged; those made of one such bitmap record are drawn as that bitmap, others as a
// placeholder frame, since there is no reader for vector records here.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Canvas.h"
#include "platform/gui/Graphic.h"

class QImage;
class QPicture;

class TMetafile : public TGraphic {
  KOVAR_CLASS(TMetafile, TGraphic)

  TMetafile();
  ~TMetafile() override;

  Integer Width() const override { return width_; }
  Integer Height() const override { return height_; }
  void SetWidth(Integer value) override { width_ = value; }
  void SetHeight(Integer value) override { height_ = value; }
  bool Empty() const override { return !recording_ && foreign_.empty(); }
  bool Enhanced() const { return enhanced_; }
  void SetEnhanced(bool value) { enhanced_ = value; }
  // Size in 0.01 mm at 96 pixels per inch.
  Integer MMWidth() const { return MulDiv(width_, 2540, 96); }
  Integer MMHeight() const { return MulDiv(height_, 2540, 96); }
  // Bytes of a Windows metafile read from a stream, kept for writing back unchanged.
  const std::vector<Byte>& ForeignData() const { return foreign_; }
  const QPicture* Recording() const { return recording_.get(); }
  // The bitmap of a loaded metafile made of one bitmap record; null for other metafiles.
  const QImage* LoadedImage() const { return loaded_.get(); }

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void Assign(TPersistent* Source) override;

 private:
  friend class TMetafileCanvas;
  std::unique_ptr<QPicture> recording_;
  std::vector<Byte> foreign_;
  std::unique_ptr<QImage> loaded_;
  Integer width_ = 0;
  Integer height_ = 0;
  bool enhanced_ = true;
};

// Draws into a metafile; the recording is stored in the metafile when the canvas is freed.
class TMetafileCanvas : public TCanvas {
  KOVAR_CLASS(TMetafileCanvas, TCanvas)

  // referenceDevice is accepted for its resolution only (the screen's when null).
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice);
  ~TMetafileCanvas() override;

 private:
  TMetafile* metafile_;
  std::unique_ptr<QPicture> picture_;
};
