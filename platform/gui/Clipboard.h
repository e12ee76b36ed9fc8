// TClipboard over Qt's clipboard: text, bitmaps and custom formats registered by name.
// Writes between Open and the last Close go to the clipboard together, and the first of
// them replaces what it held; a write outside Open replaces the whole clipboard at once.
// Custom formats travel as bytes under a MIME type of our own, so our own processes
// exchange them; other programs see only the text and pictures.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Exceptions.h"

KOVAR_DECLARE_EXCEPTION(EClipboardException, Exception);

constexpr Word CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8, CF_UNICODETEXT = 13,
               CF_ENHMETAFILE = 14;

// The number of the format with this name (case ignored), the same for the life of the
// process: 0xC000 and up; 0 for an empty name.
Word RegisterClipboardFormat(const String& FormatName);
// The name a format was registered under; empty for standard and unknown formats.
String GetClipboardFormatName(Word Format);

class QMimeData;

class TClipboard : public TPersistent {
  KOVAR_CLASS(TClipboard, TPersistent)

  TClipboard();
  ~TClipboard() override;

  // Opening nests; the writes made while open reach the clipboard at the last Close.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(Word Format);
  // The formats the clipboard holds, in a stable order: text, bitmap, then custom ones.
  Integer FormatCount();
  Word Formats(Integer Index);

  String AsText();
  void SetAsText(const String& Value);
  // Copies at most BufSize - 1 characters and a terminating zero; answers the count copied.
  Integer GetTextBuf(char* Buffer, Integer BufSize);
  void SetTextBuf(const char* Buffer);

  // Raw bytes of a format: text formats as text, a registered format as its bytes.
  // EClipboardException for formats that carry no bytes here (bitmaps: use Assign).
  void SetBuffer(Word Format, const void* Buffer, Integer Size);
  void SetAsHandle(Word Format, const std::vector<Byte>& Data);
  // The bytes held for the format; empty when it is absent.
  std::vector<Byte> GetAsHandle(Word Format);

  // A bitmap, picture or other graphic onto the clipboard as a bitmap.
  void Assign(TPersistent* Source) override;

 protected:
  // The clipboard's bitmap into a TBitmap or TPicture; EInvalidGraphic when it has none.
  void AssignTo(TPersistent* Dest) override;

 private:
  // Where a write goes: the data being gathered while open, emptied by the first write.
  QMimeData& Adding();
  // What reads see: the gathered data while something was written, else the clipboard's.
  const QMimeData* Current();

  int openCount_ = 0;
  std::unique_ptr<QMimeData> pending_;
};

// The process-wide clipboard.
TClipboard* Clipboard();

// ---- the clipboard viewer chain ----
// Windows that want to hear of clipboard changes form a chain. The first viewer is sent
// WM_DRAWCLIPBOARD whenever the clipboard's contents change (from this process or another)
// and passes it on to the next viewer it keeps; a window leaving the chain makes the system
// send WM_CHANGECBCHAIN (WParam: the window leaving, LParam: the one after it) to the first
// viewer, and each viewer either takes the successor as its next (when the leaving one was its
// next) or passes the message on.
constexpr Cardinal WM_DRAWCLIPBOARD = 0x0308, WM_CHANGECBCHAIN = 0x030D;
// Puts the window first in the chain and sends it WM_DRAWCLIPBOARD; answers the viewer that was
// first (the window's next, null when the chain was empty).
HWND SetClipboardViewer(HWND NewViewer);
// Takes the window out of the chain, Next following in its place; false when there is no chain.
bool ChangeClipboardChain(HWND Remove, HWND Next);
// The first viewer; null when the chain is empty.
HWND GetClipboardViewer();
