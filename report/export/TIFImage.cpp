/*
 * Writes bitmaps as the pages of one TIFF stream, pixels first and directories last. AddPage
 * begins a directory in entries_ and WritePageData fills in its values, taking Position() just
 * before a block is written as the offset its entry will hold. Those offsets are absolute, so the
 * image has to start at the beginning of the stream. WriteDirectories comes once, after the last
 * page, and links the directories into a chain that starts from the header.
 */
#include "report/export/TIFImage.h"

#include <algorithm>

namespace tiff {

// The type tells a reader how to take an entry's four value bytes. A single short or long sits in
// them directly; a rational needs eight bytes, so they hold its file offset instead.
constexpr Word kShort = 3, kLong = 4, kRational = 5;
constexpr Word kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258, kCompression = 259,
               kPhotometric = 262, kStripOffsets = 273, kSamplesPerPixel = 277, kRowsPerStrip = 278,
               kStripByteCounts = 279, kXResolution = 282, kYResolution = 283, kResolutionUnit = 296,
               kColorMap = 320;
constexpr Cardinal kNoCompression = 1, kPackBits = 32773;
constexpr Cardinal kBlackIsZero = 1, kRGB = 2, kPalette = 3;

}  // namespace tiff

TTIFImage::TTIFImage(TStream& Stream) : stream_(Stream) {
  // The last four bytes are the first directory's offset, which WriteDirectories overwrites.
  static const Byte kHeader[8] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
  WriteBytes(kHeader, sizeof kHeader);
}

void TTIFImage::AddPage(TBitmap& Bitmap) {
  ++pageCount_;
  // The defaults must exist before the pixels are written, because SetEntry changes only entries
  // already present. They are added here and not in WritePageData, which can call itself for the
  // same page.
  AddDefaultEntries();
  WritePageData(Bitmap);
}

void TTIFImage::AddEntry(Word Tag, Word FieldType, bool StartsDirectory, Cardinal Value, Cardinal Count) {
  TDirItem item;
  item.StartsDirectory = StartsDirectory;
  item.Tag = Tag;
  item.FieldType = FieldType;
  item.Count = Count;
  item.Value = Value;
  entries_.push_back(item);
}

int TTIFImage::FindEntry(Word Tag) const {
  // The current page's directory is the last one begun.
  for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
    if (entries_[i].Tag == Tag) return i;
    // Tested after the tag, since the entry that starts the directory still belongs to the current
    // page.
    if (entries_[i].StartsDirectory) break;
  }
  return -1;
}

// A tag the current page lacks is ignored without notice, so optional tags need AddEntry first.
void TTIFImage::SetEntry(Word Tag, Cardinal Value) {
  if (const int i = FindEntry(Tag); i >= 0) entries_[i].Value = Value;
}

void TTIFImage::AddDefaultEntries() {
  // The start flag sits on the lowest tag in use, so sorting leaves it at the front of its
  // directory.
  AddEntry(tiff::kImageWidth, tiff::kShort, true, 0, 1);
  AddEntry(tiff::kImageLength, tiff::kShort, false, 0, 1);
  AddEntry(tiff::kCompression, tiff::kShort, false, tiff::kPackBits, 1);
  AddEntry(tiff::kPhotometric, tiff::kShort, false, tiff::kRGB, 1);
  AddEntry(tiff::kStripOffsets, tiff::kLong, false, 0, 1);
  AddEntry(tiff::kRowsPerStrip, tiff::kLong, false, 0, 1);
  AddEntry(tiff::kStripByteCounts, tiff::kLong, false, 0, 1);
  AddEntry(tiff::kXResolution, tiff::kRational, false, 0, 1);
  AddEntry(tiff::kYResolution, tiff::kRational, false, 0, 1);
  // Unit 2 is the inch, which PixelsPerInch relies on.
  AddEntry(tiff::kResolutionUnit, tiff::kShort, false, 2, 1);
}

void TTIFImage::WriteResolutions() {
  // PixelsPerInch x 10 / 10, so that a page painted at 300 per inch prints at its size.
  const Cardinal numerator = static_cast<Cardinal>(std::max<Integer>(1, PixelsPerInch)) * 10;
  for (Word tag : {tiff::kXResolution, tiff::kYResolution}) {
    SetEntry(tag, Position());
    WriteCardinal(numerator);
    WriteCardinal(10);
  }
}

void TTIFImage::WritePageData(TBitmap& Bitmap) {
  const Integer width = Bitmap.Width(), height = Bitmap.Height();
  SetEntry(tiff::kImageWidth, static_cast<Cardinal>(width));
  SetEntry(tiff::kImageLength, static_cast<Cardinal>(height));
  // The whole page is a single strip, so one offset and one byte count describe it.
  SetEntry(tiff::kRowsPerStrip, static_cast<Cardinal>(height));
  switch (Bitmap.PixelFormat()) {
    case pf1bit: {
      // Rows are padded to whole bytes: 10 pixels take 2. No BitsPerSample entry is added, as TIFF
      // takes 1 when it is absent.
      const Integer rowBytes = (width + 7) / 8;
      SetEntry(tiff::kCompression, tiff::kNoCompression);
      SetEntry(tiff::kStripByteCounts, static_cast<Cardinal>(rowBytes * height));
      SetEntry(tiff::kPhotometric, tiff::kBlackIsZero);
      WriteResolutions();
      // Taken after the resolutions are written, since the offset must be that of the first row.
      SetEntry(tiff::kStripOffsets, Position());
      for (Integer y = 0; y < height; ++y) WriteBytes(Bitmap.ScanLine(y), rowBytes);
      return;
    }
    case pf4bit:
    case pf8bit: {
      const bool four = Bitmap.PixelFormat() == pf4bit;
      const Integer colours = four ? 16 : 256, rowBytes = four ? (width + 1) / 2 : width;
      AddEntry(tiff::kBitsPerSample, tiff::kShort, false, four ? 4 : 8, 1);
      // The count is in shorts, three per colour: 48 for 16 colours, 768 for 256.
      AddEntry(tiff::kColorMap, tiff::kShort, false, 0, static_cast<Cardinal>(colours * 3));
      SetEntry(tiff::kPhotometric, tiff::kPalette);
      SetEntry(tiff::kStripByteCounts, static_cast<Cardinal>(height * rowBytes));
      const std::vector<std::uint32_t> palette = Bitmap.Palette();
      SetEntry(tiff::kColorMap, Position());
      // TIFF wants the map by plane: the reds first, then the greens, then the blues.
      for (int shift : {16, 8, 0})
        for (Integer i = 0; i < colours; ++i) {
          // Colours past the end of the bitmap's palette are written as black, so the map has its
          // full length.
          const std::uint32_t entry = i < static_cast<Integer>(palette.size()) ? palette[i] : 0;
          // Map values are 16 bits wide, so 255 becomes 65280.
          WriteWord(static_cast<Word>(((entry >> shift) & 0xFF) * 256));
        }
      WriteResolutions();
      SetEntry(tiff::kStripOffsets, Position());
      Cardinal written = 0;
      for (Integer y = 0; y < height; ++y) {
        // Rows are packed one by one, because a PackBits run may not cross a row boundary in TIFF.
        const std::vector<Byte> packed = PackBitsRow(static_cast<const Byte*>(Bitmap.ScanLine(y)), rowBytes);
        WriteBytes(packed.data(), static_cast<Integer>(packed.size()));
        written += static_cast<Cardinal>(packed.size());
      }
      // The packed size is known only now and replaces the unpacked size set above.
      SetEntry(tiff::kStripByteCounts, written);
      return;
    }
    case pf24bit: {
      std::vector<Byte> row;
      SetEntry(tiff::kCompression, tiff::kNoCompression);
      if (GrayScale) {
        AddEntry(tiff::kBitsPerSample, tiff::kShort, false, 8, 1);
        SetEntry(tiff::kStripByteCounts, static_cast<Cardinal>(width * height));
        SetEntry(tiff::kPhotometric, tiff::kBlackIsZero);
        WriteResolutions();
        SetEntry(tiff::kStripOffsets, Position());
        row.resize(static_cast<std::size_t>(width));
        for (Integer y = 0; y < height; ++y) {
          const auto* bgr = static_cast<const Byte*>(Bitmap.ScanLine(y));
          // Scan lines hold blue, green, red. The weights add up to 1, so the result stays within
          // a byte: pure red gives 76.
          for (Integer x = 0; x < width; ++x)
            row[x] = static_cast<Byte>(0.299 * bgr[3 * x + 2] + 0.587 * bgr[3 * x + 1] + 0.114 * bgr[3 * x]);
          WriteBytes(row.data(), width);
        }
        return;
      }
      // Three shorts do not fit in the four value bytes, so this entry gets an offset below,
      // whereas the gray page's single 8 is stored in place.
      AddEntry(tiff::kBitsPerSample, tiff::kShort, false, 8, 3);
      AddEntry(tiff::kSamplesPerPixel, tiff::kShort, false, 3, 1);
      SetEntry(tiff::kStripByteCounts, static_cast<Cardinal>(width * 3 * height));
      WriteResolutions();
      SetEntry(tiff::kBitsPerSample, Position());
      static const Byte kEights[6] = {8, 0, 8, 0, 8, 0};
      WriteBytes(kEights, sizeof kEights);
      SetEntry(tiff::kStripOffsets, Position());
      row.resize(static_cast<std::size_t>(width) * 3);
      for (Integer y = 0; y < height; ++y) {
        const auto* bgr = static_cast<const Byte*>(Bitmap.ScanLine(y));
        for (Integer x = 0; x < width; ++x) {
          row[3 * x] = bgr[3 * x + 2];
          row[3 * x + 1] = bgr[3 * x + 1];
          row[3 * x + 2] = bgr[3 * x];
        }
        WriteBytes(row.data(), width * 3);
      }
      return;
    }
    default: {
      // Device, 15-, 16- and 32-bit pages are written as RGB; the caller's bitmap stays as it is.
      TBitmap rgb;
      rgb.Assign(&Bitmap);
      rgb.SetPixelFormat(pf24bit);
      // The copy is 24-bit by now, so this call ends in the pf24bit case, and it fills the
      // directory AddPage already began.
      WritePageData(rgb);
      return;
    }
  }
}

// The pending input is the literal bytes followed by previous repeated run times. AA AA AA BB
// becomes 254 AA 0 BB: three repeats are coded as 257 - 3, and a single byte as a literal of
// length 0 + 1. An empty row gives an empty result.
std::vector<Byte> TTIFImage::PackBitsRow(const Byte* Bytes, Integer Count) {
  std::vector<Byte> out, literal;
  const auto flushLiteral = [&] {
    if (literal.empty()) return;
    out.push_back(static_cast<Byte>(literal.size() - 1));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
  };
  Byte previous = 0;
  Integer run = 0;
  for (Integer i = 0; i < Count; ++i) {
    const Byte b = Bytes[i];
    // Runs stop at 128, so their codes range from 129 to 255 and the literal codes from 0 to 127;
    // 128, which PackBits reserves, is not produced.
    if (run > 0 && b == previous && run < 128) {
      // The literals came before the run and must leave first.
      flushLiteral();
      ++run;
      continue;
    }
    if (run == 1) {
      literal.push_back(previous);
      if (literal.size() == 128) flushLiteral();
    } else if (run >= 2) {
      out.push_back(static_cast<Byte>(257 - run));
      out.push_back(previous);
    }
    previous = b;
    run = 1;
  }
  flushLiteral();
  // A final single byte is a literal of its own.
  if (run == 1) {
    out.push_back(0);
    out.push_back(previous);
  } else if (run >= 2) {
    out.push_back(static_cast<Byte>(257 - run));
    out.push_back(previous);
  }
  return out;
}

void TTIFImage::WriteDirectories() {
  if (entries_.empty()) return;
  // Readers require each directory's entries in ascending tag order; they were appended as
  // the page's data was written.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].StartsDirectory) starts.push_back(i);
  // The closing sentinel lets directory d span starts[d] to starts[d + 1], the last one included.
  starts.push_back(entries_.size());
  Cardinal firstDirectory = 0;
  for (std::size_t d = 0; d + 1 < starts.size(); ++d) {
    const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(starts[d]);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(starts[d + 1]);
    std::stable_sort(begin, end, [](const TDirItem& a, const TDirItem& b) { return a.Tag < b.Tag; });
    if (d == 0) firstDirectory = Position();
    WriteWord(static_cast<Word>(end - begin));
    for (auto entry = begin; entry != end; ++entry) {
      entry->FilePosition = Position();
      WriteWord(entry->Tag);
      WriteWord(entry->FieldType);
      WriteCardinal(entry->Count);
      WriteCardinal(entry->Value);
    }
    // The next directory follows right after this four-byte link; 0 ends the chain. With two pages
    // starts has three elements, so d = 0 links on and d = 1 writes 0.
    WriteCardinal(d + 2 < starts.size() ? Position() + 4 : 0);
  }
  stream_.SetPosition(4);
  WriteCardinal(firstDirectory);
  // Leaves the stream at its end again after the header was patched.
  stream_.Seek(0, soFromEnd);
}

Cardinal TTIFImage::Position() { return static_cast<Cardinal>(stream_.Position()); }

void TTIFImage::WriteBytes(const void* Bytes, Integer Count) { stream_.WriteBuffer(Bytes, Count); }

// Written low byte first by hand, so the file does not depend on the machine's byte order.
void TTIFImage::WriteWord(Word Value) {
  const Byte bytes[2] = {static_cast<Byte>(Value), static_cast<Byte>(Value >> 8)};
  WriteBytes(bytes, 2);
}

void TTIFImage::WriteCardinal(Cardinal Value) {
  const Byte bytes[4] = {static_cast<Byte>(Value), static_cast<Byte>(Value >> 8), static_cast<Byte>(Value >> 16),
                         static_cast<Byte>(Value >> 24)};
  WriteBytes(bytes, 4);
}
