/*
 * Maps file extensions and class names to graphic classes, and uses that table to load, stream and
 * copy the one graphic a picture owns. Registration, lookup and the dialog filter share one list,
 * which they touch only while holding one mutex. Loading, reading and copying finish the new
 * graphic in a local pointer and move it into graphic_ last, so an exception on the way leaves the
 * old graphic in place. Each replacement or clearing ends in Changed, which calls OnChange if it
 * is set.
 */
#include "platform/gui/Picture.h"

#include <mutex>

#include "platform/components/Filer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/runtime/Strings.h"

namespace {

struct FileFormat {
  String Extension;
  String Description;
  TGraphicClass Class;
};

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// Built on the first call, so a registration made during static initialisation still finds the
// built-in entries. The reference is unguarded: hold RegistryMutex for as long as it is used.
std::vector<FileFormat>& Formats() {
  static std::vector<FileFormat> formats = {
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"gif", "GIF Image", TGIFImage::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"emf", "Enhanced Metafiles", TMetafile::StaticClass()},
      {"wmf", "Metafiles", TMetafile::StaticClass()},
  };
  return formats;
}

// Answers the lower-case extension without its dot: "pics/Photo.JPG" gives "jpg". A dot before the
// last slash belongs to a folder, so "a.b/file" gives an empty string.
String ExtensionOf(const String& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const String& extension, const String& description, TGraphicClass graphicClass) {
  std::lock_guard lock(RegistryMutex());
  const String ext = LowerCase(extension);
  for (auto& f : Formats())
    if (f.Extension == ext) {
      // Overwriting in place keeps one entry per extension and its position in the dialog filter.
      f = {ext, description, graphicClass};
      return;
    }
  Formats().push_back({ext, description, graphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  std::lock_guard lock(RegistryMutex());
  // Drops every extension of the class: for TJPEGImage both jpg and jpeg go.
  std::erase_if(Formats(), [&](const FileFormat& f) { return f.Class == graphicClass; });
}

TGraphicClass TPicture::ClassForExtension(const String& extension) {
  std::lock_guard lock(RegistryMutex());
  const String ext = LowerCase(extension);
  for (const auto& f : Formats())
    if (f.Extension == ext) return f.Class;
  return nullptr;
}

TGraphicClass TPicture::ClassForName(const String& className) {
  std::lock_guard lock(RegistryMutex());
  for (const auto& f : Formats())
    if (SameText(f.Class->ClassName(), className)) return f.Class;
  // The built-in classes stay reachable by name after being unregistered, so stored pictures of
  // these classes can still be read.
  for (TGraphicClass c : {TBitmap::StaticClass(), TJPEGImage::StaticClass(), TMetafile::StaticClass(),
                          TIcon::StaticClass(), TGIFImage::StaticClass()})
    if (SameText(c->ClassName(), className)) return c;
  return nullptr;
}

String TPicture::GraphicFilter(TGraphicClass graphicClass) {
  std::lock_guard lock(RegistryMutex());
  String all, each, masks;
  for (const auto& f : Formats()) {
    // A null class filters nothing out.
    if (graphicClass && !f.Class->InheritsFrom(graphicClass)) continue;
    const String mask = "*." + f.Extension;
    masks += (masks.empty() ? "" : ";") + mask;
    each += "|" + f.Description + " (" + mask + ")|" + mask;
  }
  // With only jpg and jpeg matching, masks is "*.jpg;*.jpeg", which appears once as the label and
  // once as the pattern, followed by one pair for each extension. With no match the result is "All
  // ()|".
  all = "All (" + masks + ")|" + masks;
  return all + each;
}

std::unique_ptr<TGraphic> TPicture::Create(TGraphicClass graphicClass) {
  if (!graphicClass || !graphicClass->CanCreate()) return nullptr;
  std::unique_ptr<TObject> object(graphicClass->NewInstance());
  auto* graphic = dynamic_cast<TGraphic*>(object.get());
  if (!graphic) return nullptr;
  // Ownership moves only after the cast has succeeded; until then object deletes an instance that
  // turns out not to be a graphic.
  object.release();
  return std::unique_ptr<TGraphic>(graphic);
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TGraphic* value) {
  if (!value) {
    graphic_.reset();
    Changed();
    return;
  }
  auto copy = Create(value->ClassType());
  if (!copy) throw EInvalidGraphic("Cannot copy a " + value->ClassName());
  // The old graphic is still alive here, so value may be the picture's own graphic, as when a
  // picture is assigned to itself.
  copy->Assign(value);
  graphic_ = std::move(copy);
  Changed();
}

// A graphic of another class is discarded, not converted, so merely asking can lose the content
// and fire OnChange. The picture keeps ownership of the result.
TBitmap* TPicture::Bitmap() {
  auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
  if (!bitmap) {
    graphic_ = std::make_unique<TBitmap>();
    bitmap = static_cast<TBitmap*>(graphic_.get());
    Changed();
  }
  return bitmap;
}

void TPicture::LoadFromFile(const String& fileName) {
  const String ext = ExtensionOf(fileName);
  // An unknown extension gives a null class, which Create turns into a null graphic, so the one
  // check below covers both that and a class that cannot be created.
  auto graphic = Create(ClassForExtension(ext));
  if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + ext + ") in " + fileName);
  graphic->LoadFromFile(fileName);
  graphic_ = std::move(graphic);
  Changed();
}

void TPicture::SaveToFile(const String& fileName) {
  // An empty picture writes no file and reports nothing.
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::ReadData(TStream& stream) {
  Byte length = 0;
  stream.ReadBuffer(&length, 1);
  // The name is stored as one length byte and then its characters, without a terminator. Length 0
  // stands for an empty picture, and no graphic data follows it.
  String className(length, '\0');
  if (length) stream.ReadBuffer(className.data(), length);
  if (className.empty()) {
    graphic_.reset();
    Changed();
    return;
  }
  auto graphic = Create(ClassForName(className));
  if (!graphic) throw EInvalidGraphic("Unknown picture class " + className);
  graphic->ReadData(stream);
  graphic_ = std::move(graphic);
  Changed();
}

void TPicture::WriteData(TStream& stream) {
  const String className = graphic_ ? graphic_->ClassName() : String();
  const Byte length = static_cast<Byte>(className.size());
  stream.WriteBuffer(&length, 1);
  if (length) stream.WriteBuffer(className.data(), length);
  if (graphic_) graphic_->WriteData(stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
      graphic_ != nullptr);
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    // An empty source picture passes null here and so clears this one.
    SetGraphic(picture->Graphic());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    inherited::Assign(Source);
  }
}
