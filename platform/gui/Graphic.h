// TGraphic: the abstract picture (bitmap, JPEG, metafile, icon …) that a canvas draws and a
// stream stores, and the registry of graphic classes by file extension.
#pragma once

#include "platform/gui/Geometry.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/Streams.h"

class TCanvas;

KOVAR_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KOVAR_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

class TGraphic : public TPersistent {
  KOVAR_CLASS(TGraphic, TPersistent)

  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer value);
  virtual void SetHeight(Integer value);
  virtual bool Empty() const = 0;
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);
  bool Modified() const { return modified_; }
  void SetModified(bool value);

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  // Decoding errors name the file.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);

  // Draws the graphic stretched over rect.
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

  // The graphic's block in picture data: by default the stream form itself; bitmaps and
  // JPEG images put a 32-bit length first.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream);
  // Same class and same data.
  bool Equals(TGraphic* other);
  // A graphic held as a published property streams its data as the binary property "Data":
  // when it is not empty, or, against an ancestor, when it differs from the ancestor's.
  void DefineProperties(TFiler* Filer) override;

  TNotifyCallback OnChange;

 protected:
  void Changed();

 private:
  bool transparent_ = false;
  bool modified_ = false;
};

using TGraphicClass = TClass;

// Reads "length-prefixed" graphic data: a 32-bit length then that many bytes, into a memory
// stream positioned at its start. EReadError when the stream is shorter.
void ReadSizedBlock(TStream& stream, TMemoryStream& into);
void WriteSizedBlock(TStream& stream, TMemoryStream& block);
