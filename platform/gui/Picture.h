// TPicture holds one graphic of any registered class. It picks the class from a file's extension,
// and reads and writes the picture data form of component streams: a short string with the
// graphic's class name, then the graphic's own data block.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Graphic.h"

class TBitmap;

class TPicture : public TPersistent {
  KOVAR_CLASS(TPicture, TPersistent)

  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes a copy of value (null clears the picture).
  void SetGraphic(TGraphic* value);
  // The graphic as a bitmap; a picture holding something else is replaced by an empty one.
  TBitmap* Bitmap();
  Integer Width() const { return graphic_ ? graphic_->Width() : 0; }
  Integer Height() const { return graphic_ ? graphic_->Height() : 0; }

  // The class comes from the extension (".bmp", ".jpg", ".wmf" …); EInvalidGraphic for an
  // unknown one, naming it.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);

  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  // Streams the picture data as the binary property "Data" while there is a graphic.
  void DefineProperties(TFiler* Filer) override;

  void Assign(TPersistent* Source) override;
  TNotifyCallback OnChange;

  // The graphic class registry: extension without the dot, a description for file dialogs.
  static void RegisterFileFormat(const String& extension, const String& description, TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);
  static TGraphicClass ClassForExtension(const String& extension);
  static TGraphicClass ClassForName(const String& className);
  // "All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|…", for the picture dialogs.
  static String GraphicFilter(TGraphicClass graphicClass);

 private:
  void Changed();
  static std::unique_ptr<TGraphic> Create(TGraphicClass graphicClass);

  std::unique_ptr<TGraphic> graphic_;
};
