/*
 * Puts a Windows-style clipboard with numbered formats and a viewer chain on top of Qt's system
 * clipboard. Writers collect their data in one pending QMimeData between Open and Close, and the
 * outermost Close hands it to Qt as a whole, replacing the previous contents. Readers look at the
 * pending data first and at the system clipboard otherwise. Registered formats travel under a MIME
 * type built from their name, while text and pictures use Qt's own types. Qt's change signal
 * drives the messages to the first viewer window.
 */
#include "platform/gui/Clipboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Picture.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr Word kFirstRegisteredFormat = 0xC000;
// The type carries the format's name and not its number, because numbers depend on the order of
// registration and may differ in another process.
const QString kMimePrefix = QStringLiteral("application/x-kovar-format.");

struct FormatRegistry {
  std::mutex lock;
  std::map<String, Word> byName;  // upper-case name
  // Names are only appended, never removed or reordered, so a number once given out keeps its
  // meaning.
  std::vector<String> names;      // in registration order: format kFirstRegisteredFormat + index
};

FormatRegistry& Registry() {
  static FormatRegistry registry;
  return registry;
}

// A MIME type names the format with its letters and digits kept and every other byte as
// "%XX", so that any name gives a valid, distinct type.
QString MimeTypeOf(const String& name) {
  QString type = kMimePrefix;
  static const char kHex[] = "0123456789ABCDEF";
  // Upper-casing makes spellings that differ only in case share one type, as they share one
  // number: "My Fmt" ends in "MY%20FMT".
  for (char c : UpperCase(name)) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-') {
      type += QLatin1Char(c);
    } else {
      type += QLatin1Char('%');
      type += QLatin1Char(kHex[b >> 4]);
      type += QLatin1Char(kHex[b & 15]);
    }
  }
  return type;
}

bool IsTextFormat(Word format) { return format == CF_TEXT || format == CF_UNICODETEXT; }
bool IsPictureFormat(Word format) { return format == CF_BITMAP || format == CF_DIB; }

QClipboard* SystemClipboard() {
  // Qt's clipboard exists only with an application object, so that is ensured first.
  EnsureQtApplication();
  return QGuiApplication::clipboard();
}

// The first window of the viewer chain; the others are known only to their predecessors.
HWND gFirstViewer = nullptr;

void NotifyViewers() {
  if (gFirstViewer) SendMessage(gFirstViewer, WM_DRAWCLIPBOARD);
}

// Qt tells of every change of the system clipboard, ours included, once per change.
void WatchClipboard() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  QClipboard* clipboard = SystemClipboard();
  // Connected once for the whole process; a second connection would send viewers each change
  // twice.
  QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { NotifyViewers(); });
}

}  // namespace

// Gives a name its number, ignoring case: the first name gets 0xC000, the next 0xC001, and a known
// name gets its earlier number back. An empty name gives 0, which is no format.
Word RegisterClipboardFormat(const String& FormatName) {
  if (FormatName.empty()) return 0;
  FormatRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  const String key = UpperCase(FormatName);
  if (auto it = r.byName.find(key); it != r.byName.end()) return it->second;
  // With at most 0x3FFF names the highest number is 0xFFFE, so the sum below still fits a Word.
  if (r.names.size() >= 0x3FFF) throw EClipboardException("Too many clipboard formats registered");
  const auto format = static_cast<Word>(kFirstRegisteredFormat + r.names.size());
  r.names.push_back(FormatName);
  r.byName.emplace(key, format);
  return format;
}

String GetClipboardFormatName(Word Format) {
  FormatRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  if (Format < kFirstRegisteredFormat || static_cast<size_t>(Format - kFirstRegisteredFormat) >= r.names.size()) return String();
  return r.names[Format - kFirstRegisteredFormat];
}

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() = default;

void TClipboard::Open() { ++openCount_; }

void TClipboard::Close() {
  if (openCount_ == 0) return;
  // Nested pairs publish once: after Open, SetAsText and SetBuffer each go from 1 to 2 and back,
  // and only the caller's own Close reaches 0 and sends both formats together.
  if (--openCount_ > 0 || !pending_) return;
  SystemClipboard()->setMimeData(pending_.release());  // the clipboard takes it over
}

// Call it between Open and Close; data added outside a pair would wait for some later Close.
QMimeData& TClipboard::Adding() {
  if (!pending_) pending_ = std::make_unique<QMimeData>();
  return *pending_;
}

// The result stays owned by pending_ or by Qt, so use it at once and don't keep it across a Close.
const QMimeData* TClipboard::Current() {
  if (pending_) return pending_.get();
  return SystemClipboard()->mimeData();
}

void TClipboard::Clear() {
  Open();
  // A fresh object drops what was already added in an open pair; published empty, it empties the
  // clipboard.
  pending_ = std::make_unique<QMimeData>();
  Close();
}

bool TClipboard::HasFormat(Word Format) {
  const QMimeData* data = Current();
  if (!data) return false;
  if (IsTextFormat(Format)) return data->hasText();
  if (IsPictureFormat(Format)) return data->hasImage();
  const String name = GetClipboardFormatName(Format);
  return !name.empty() && data->hasFormat(MimeTypeOf(name));
}

Integer TClipboard::FormatCount() {
  // Formats answers 0 past its last entry, which ends the count.
  Integer count = 0;
  while (Formats(count) != 0) ++count;
  return count;
}

Word TClipboard::Formats(Integer Index) {
  if (Index < 0) return 0;
  std::vector<Word> formats;
  // Text and pictures are listed under one number each, although HasFormat also accepts
  // CF_UNICODETEXT and CF_DIB.
  if (HasFormat(CF_TEXT)) formats.push_back(CF_TEXT);
  if (HasFormat(CF_BITMAP)) formats.push_back(CF_BITMAP);
  if (const QMimeData* data = Current()) {
    for (const QString& type : data->formats()) {
      if (!type.startsWith(kMimePrefix)) continue;
      FormatRegistry& r = Registry();
      // The lock isn't recursive, so nothing in this loop may call GetClipboardFormatName or
      // HasFormat.
      std::lock_guard guard(r.lock);
      for (size_t i = 0; i < r.names.size(); ++i)
        if (MimeTypeOf(r.names[i]) == type) formats.push_back(static_cast<Word>(kFirstRegisteredFormat + i));
    }
  }
  return static_cast<size_t>(Index) < formats.size() ? formats[static_cast<size_t>(Index)] : Word{0};
}

String TClipboard::AsText() {
  const QMimeData* data = Current();
  if (!data || !data->hasText()) return String();
  return detail::QStringToCp1252(data->text());
}

void TClipboard::SetAsText(const String& Value) {
  Open();
  Adding().setText(detail::Cp1252ToQString(Value));
  Close();
}

Integer TClipboard::GetTextBuf(char* Buffer, Integer BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  const String text = AsText();
  // One byte is kept for the closing zero: "Hello" into a buffer of 4 gives "Hel" and returns 3.
  const size_t count = std::min(text.size(), static_cast<size_t>(BufSize - 1));
  std::memcpy(Buffer, text.data(), count);
  Buffer[count] = '\0';
  return static_cast<Integer>(count);
}

void TClipboard::SetTextBuf(const char* Buffer) { SetAsText(Buffer ? String(Buffer) : String()); }

void TClipboard::SetBuffer(Word Format, const void* Buffer, Integer Size) {
  if (Size < 0 || (Size > 0 && !Buffer)) throw EClipboardException("Invalid clipboard buffer");
  const auto* bytes = static_cast<const char*>(Buffer);
  if (IsTextFormat(Format)) {
    // Text ends at its first zero, as a text block on the clipboard does.
    const String text(bytes, bytes ? strnlen(bytes, static_cast<size_t>(Size)) : 0);
    SetAsText(text);
    return;
  }
  const String name = GetClipboardFormatName(Format);
  if (name.empty()) throw EClipboardException("Unsupported clipboard format " + std::to_string(Format));
  Open();
  Adding().setData(MimeTypeOf(name), QByteArray(bytes, Size));
  Close();
}

void TClipboard::SetAsHandle(Word Format, const std::vector<Byte>& Data) {
  SetBuffer(Format, Data.data(), static_cast<Integer>(Data.size()));
}

std::vector<Byte> TClipboard::GetAsHandle(Word Format) {
  if (IsTextFormat(Format)) {
    const String text = AsText();
    // Tells missing text, which gives no bytes, from empty text, which gives the single closing
    // zero.
    if (!HasFormat(CF_TEXT)) return {};
    std::vector<Byte> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }
  const String name = GetClipboardFormatName(Format);
  const QMimeData* data = Current();
  if (name.empty() || !data || !data->hasFormat(MimeTypeOf(name))) return {};
  const QByteArray bytes = data->data(MimeTypeOf(name));
  return std::vector<Byte>(bytes.begin(), bytes.end());
}

void TClipboard::Assign(TPersistent* Source) {
  TGraphic* graphic = nullptr;
  if (auto* picture = dynamic_cast<TPicture*>(Source)) graphic = picture->Graphic();
  else graphic = dynamic_cast<TGraphic*>(Source);
  if (!graphic) return inherited::Assign(Source);
  QImage image;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    image = bitmap->Image();
  } else {
    // Other graphics go as what they look like.
    TBitmap drawn;
    drawn.SetSize(graphic->Width(), graphic->Height());
    drawn.Canvas()->Draw(0, 0, graphic);
    image = drawn.Image();
  }
  Open();
  // The deep copy keeps later drawing on the source bitmap out of the clipboard's image.
  Adding().setImageData(image.copy());
  Close();
}

void TClipboard::AssignTo(TPersistent* Dest) {
  auto* picture = dynamic_cast<TPicture*>(Dest);
  TBitmap* target = dynamic_cast<TBitmap*>(Dest);
  if (!target && !picture) return inherited::AssignTo(Dest);
  const QMimeData* data = Current();
  // Checked before the picture is asked for its bitmap, so a failure leaves the destination as it
  // was.
  if (!data || !data->hasImage()) throw EInvalidGraphic("Unsupported clipboard format");
  if (picture) target = picture->Bitmap();
  target->SetImage(qvariant_cast<QImage>(data->imageData()));
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

// Puts the window at the head of the chain and returns the former head, which the new viewer must
// remember and pass messages on to. The new viewer is told of the current contents at once.
HWND SetClipboardViewer(HWND NewViewer) {
  WatchClipboard();
  HWND next = gFirstViewer;
  gFirstViewer = NewViewer;
  if (NewViewer) SendMessage(NewViewer, WM_DRAWCLIPBOARD);
  return next;
}

bool ChangeClipboardChain(HWND Remove, HWND Next) {
  if (!gFirstViewer) return false;
  HWND first = gFirstViewer;
  if (first == Remove) gFirstViewer = Next;
  else SendMessage(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(Remove), reinterpret_cast<LPARAM>(Next));
  return true;
}

HWND GetClipboardViewer() { return gFirstViewer; }
