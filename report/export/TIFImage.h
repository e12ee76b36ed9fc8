// TTIFImage: a small multi-page TIFF writer (little-endian). Each page's pixel data goes to the
// stream as the page comes; the image directories, one per page, follow all the pages at the
// end, and the header's first-directory offset is patched then.
#pragma once

#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/runtime/Streams.h"

struct TDirItem {
  Cardinal FilePosition = 0;
  bool StartsDirectory = false;
  Word Tag = 0;
  Word FieldType = 0;
  Cardinal Count = 0;
  Cardinal Value = 0;
};

class TTIFImage {
 public:
  // Writes the 8-byte header; the stream is not owned and must outlive the image.
  explicit TTIFImage(TStream& Stream);

  Integer PageCount() const { return pageCount_; }
  bool GrayScale = false;
  // Stated as each page's resolution.
  Integer PixelsPerInch = 96;

  // Writes the page's pixels: 1-bit pages as they are, 4- and 8-bit pages with their colour
  // map and PackBits rows, 24-bit pages as RGB (or as gray bytes with GrayScale); other
  // formats go through 24 bits.
  void AddPage(TBitmap& Bitmap);
  // Writes the directories after the pages and the first one's offset at byte 4. The file is
  // a TIFF only after this; an image freed without it writes nothing further.
  void WriteDirectories();

  // One row in PackBits coding.
  static std::vector<Byte> PackBitsRow(const Byte* Bytes, Integer Count);

  // The entries appended so far, in order (for the tests).
  const std::vector<TDirItem>& Entries() const { return entries_; }

 private:
  void AddEntry(Word Tag, Word FieldType, bool StartsDirectory, Cardinal Value, Cardinal Count);
  int FindEntry(Word Tag) const;
  void SetEntry(Word Tag, Cardinal Value);
  void AddDefaultEntries();
  void WritePageData(TBitmap& Bitmap);
  void WriteResolutions();
  Cardinal Position();
  void WriteBytes(const void* Bytes, Integer Count);
  void WriteWord(Word Value);
  void WriteCardinal(Cardinal Value);

  std::vector<TDirItem> entries_;
  Integer pageCount_ = 0;
  TStream& stream_;
};
