// The worksheet writer: registrations, cells and pictures per row band, and the file put
// together at the end of the document.
#include "report/export/XLSFormat.h"

#include <cmath>

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ExportRoutines.h"
#include "report/export/NumericText.h"
#include "report/foundation/PlainText.h"

namespace {

// Record ids.
constexpr Word kFont = 0x0231, kFormat = 0x041E, kXF = 0x0443, kStyle = 0x0293, kPalette = 0x0092,
               kDimensions = 0x0200, kRow = 0x0208, kNumber = 0x0203, kLabel = 0x0204, kObj = 0x005D,
               kImData = 0x007F, kContinue = 0x003C;

// Palette slot 0 is colour 8 to the records that refer to it, and slot 15 is colour 23.
constexpr Integer kFirstColorIndex = 8;
constexpr std::size_t kPaletteSize = 16;
// WriteCellFormats puts 1 + 14 + 1 + 4 = 20 fixed formats ahead of the document's own, so those
// start at 20. Changing the fixed ones means changing this number too.
constexpr Integer kFirstCellFormatIndex = 20;
// The cell format of a rich text's label, and the one a document with more cell formats than
// a word can number gives its further cells.
constexpr Word kDefaultCellFormat = 15;
constexpr Integer kLargestByteIndex = 255;
constexpr Integer kLargestWord = 65535;
// A worksheet row or column index is a word, and the extent written at the end (last + 1)
// must be one too.
constexpr Integer kLastIndex = kLargestWord - 1;
// Pictures are cut into CONTINUE records of at most this many bytes.
constexpr std::size_t kPicturePiece = 2068;

String Word2(Integer n) { return WordToBytes(n); }
String Bytes(std::initializer_list<int> values) {
  String s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
// The length is a word, so callers keep the body within 65,535 bytes: labels are cut and pictures
// are split.
String Record(Word id, const String& body) { return Word2(id) + Word2(static_cast<Integer>(body.size())) + body; }

constexpr Byte kDefaultColors[kPaletteSize][3] = {
    {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
    {255, 0, 255}, {0, 255, 255},   {128, 0, 0},   {0, 128, 0},   {0, 0, 128},     {128, 128, 0},
    {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {128, 128, 128}};

const char* const kBuiltInFormats[] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "#,##0_);\\(#,##0\\)",
    "#,##0_);[Red]\\(#,##0\\)",
    "#,##0.00_);\\(#,##0.00\\)",
    "#,##0.00_);[Red]\\(#,##0.00\\)",
    "\"$\"#,##0_);\\(\"$\"#,##0\\)",
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",
    "0%",
    "0.00%",
    "0.00E+00",
    "#\\ ?/?",
    "#\\ ?\?/??",
    "m/d/yyyy",
    "d\\-mmm\\-yy",
    "d\\-mmm",
    "mmm\\-yy",
    "h:mm\\ AM/PM",
    "h:mm:ss\\ AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy\\ h:mm",
    "##0.0E+0",
    "mm:ss",
    "@",
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",
};

// Blanks and control characters at both ends removed.
String TrimmedText(const String& s) {
  std::size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  // A text of blanks alone leaves first equal to last and gives an empty string, which
  // WriteTextItem takes as no cell.
  return s.substr(first, last - first);
}

String Without(const String& s, const String& part) { return ReplaceText(s, part, String()); }

// Throws instead of narrowing, since row 65,536 would turn into row 0 and its cells would land on
// top of the first ones.
Word RowWord(Integer row) {
  if (row < 0 || row > kLastIndex)
    throw Exception("The worksheet cannot hold the report: it has room for 65,535 rows (row " +
                    IntToStr(row + 1) + " needed)");
  return static_cast<Word>(row);
}

Word ColumnWord(Integer column) {
  if (column < 0 || column > kLastIndex)
    throw Exception("The worksheet cannot hold the report: it has room for 65,535 columns (column " +
                    IntToStr(column + 1) + " needed)");
  return static_cast<Word>(column);
}

// The offset of a position within its cell, in `units` of the cell. A picture's anchor counts
// columns in 1024ths and rows in 256ths: an offset in 1024ths of a row reaches past the row,
// and readers put the picture rows lower than the report does.
constexpr Integer kColumnOffsetUnits = 1024, kRowOffsetUnits = 256;
// With a cell size of 4498 and 256 units, position 5000 lies 502 into its cell and gives 28. The
// cell size must be positive, which WritePicture sees to with its fallbacks.
Integer CellOffset(Integer position, Integer cellSize, Integer units) {
  return static_cast<Integer>(std::trunc(static_cast<Double>(position % cellSize) / cellSize * units));
}

}  // namespace

// The registrations of one document. Each list keeps the order the indices follow; the maps
// find an entry without walking the list.
struct TXLSFormat::Lists {
  std::vector<String> Colors;  // always the palette's 16 entries
  // Set for a slot once a font refers to it; ColorIndex does not replace the colour of such a
  // slot.
  std::array<bool, kPaletteSize> ColorUsed{};
  // An entry is the finished body of a font record and also the key of the map below.
  std::vector<String> Fonts;
  // Holds the index used in the file, which from the fifth font on is one more than the position
  // in Fonts.
  std::unordered_map<String, Byte> FontIndices;
  std::vector<String> NumberFormats;
  std::unordered_map<String, Byte> FormatIndices;
  std::vector<String> CellFormats;
  // Values start at kFirstCellFormatIndex, not at 0.
  std::unordered_map<String, Word> CellFormatIndices;
  Integer LastColumn = -1;  // the largest column a cell was written in
};

TXLSFormat::TXLSFormat() : options_(std::make_unique<TXLSFormatOptions>()) {}

TXLSFormat::~TXLSFormat() = default;

// --- Document ------------------------------------------------------------------------------

void TXLSFormat::BeginDocument() {
  inherited::BeginDocument();
  RowBands = true;
  options_->AssignFrom(GlobalOptions()->XLS());
  ItemsToExport = options_->ItemsToExport;
  // Fresh lists per document, so no index of an earlier export carries over.
  lists_ = std::make_unique<Lists>();
  PictureCount = 0;
  // The palette must be filled before the fonts are registered, because FontIndex looks up a
  // colour for its key.
  for (const auto& rgb : kDefaultColors) lists_->Colors.push_back(Bytes({rgb[0], rgb[1], rgb[2], 0}));
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  // The fixed cell formats name fonts 0, 1 and 2, so these must be registered before a report's
  // own fonts. The five styles differ, so they take indices 0 to 3 and 5.
  for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsBold, fsItalic},
                            TFontStyles{fsBold, fsItalic, fsUnderline},
                            TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}}) {
    font.SetStyle(style);
    FontIndex(font);
  }
  // Registered in order into an empty list, so an entry's index equals its position in
  // kBuiltInFormats.
  for (const char* format : kBuiltInFormats) FormatIndex(format);
}

void TXLSFormat::AbandonDocument() {
  // With the lists gone, a later EndDocument writes no workbook records.
  lists_.reset();
  inherited::AbandonDocument();
}

void TXLSFormat::EndDocument() {
  // The destructor runs on the early return and after an exception as well, so the lists are
  // released and the base class is told of the end in those cases too.
  struct Finally {
    TXLSFormat& self;
    ~Finally() {
      self.lists_.reset();
      self.TExtraFormat::EndDocument();
    }
  } finally{*this};
  if (!Stream || !lists_) return;

  WriteString(Bytes({0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0xEC, 0x15}));
  WriteRecord(0x005C, String(1, '\0') + String(111, ' '));
  WriteString(Record(0x0042, Word2(1252)) + Record(0x000D, Word2(1)) + Record(0x000C, Word2(100)) +
              Record(0x000F, Word2(1)) + Record(0x0011, Word2(0)) + Record(0x0010, DoubleToBytes(0.001)) +
              Record(0x005F, Word2(1)) + Record(0x000E, Word2(1)) + Record(0x0022, Word2(0)) +
              Record(0x002A, Word2(0)) + Record(0x002B, Word2(0)) + Record(0x0082, Word2(1)) +
              Record(0x0080, String(8, '\0')) + Record(0x0225, Word2(0) + Word2(255)) +
              Record(0x008C, Word2(1) + Word2(1)) + Record(0x008D, Word2(0)) + Record(0x0081, Word2(0x04C1)));
  // Before the fonts: some readers take a font's colour from the palette as they read the font,
  // and would show a colour of our own as the default in its slot.
  WritePalette();
  WriteFonts();
  WriteString(Record(0x0014, String()) + Record(0x0015, String()) + Record(0x0083, Word2(0)) +
              Record(0x0084, Word2(0)) + Record(0x0026, DoubleToBytes(0.75)) + Record(0x0027, DoubleToBytes(0.75)) +
              Record(0x0028, DoubleToBytes(1.0)) + Record(0x0029, DoubleToBytes(1.0)));
  WriteRecord(0x00A1, Word2(0) + Word2(1) + Word2(1) + Word2(1) + Word2(1) + Word2(4) + "    " +
                          DoubleToBytes(0.5) + DoubleToBytes(0.5) + "  ");
  WriteString(Record(0x0040, Word2(0)) + Record(0x0056, Word2(27)));
  WriteFormats();
  WriteRecord(0x0019, Word2(0));
  WriteCellFormats();
  WriteRecord(0x0055, Word2(8));
  // Possible only now, when Row and LastColumn have their final values.
  WriteDimensions();
  // The cells were collected in the buffer while the bands went by. They have to follow the fonts,
  // formats and extent, which are complete only at the end of the document.
  CopyBufferToStream();
  WriteString(Bytes({0x3D, 0x00, 0x0A, 0x00, 0xF0, 0x00, 0x4B, 0x00, 0x0C, 0x21, 0x8B, 0x1A, 0x00, 0x00}));
  WriteString(Bytes({0x3E, 0x02, 0x0A, 0x00, 0xB6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  WriteString(Bytes({0x1D, 0x00, 0x0F, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00}));
  WriteRecord(0x00AB, Word2(0x20) + String(32, '\xFF'));
  WriteRecord(0x000A, String());
}

void TXLSFormat::WriteRecord(Word id, const String& body) { WriteString(Record(id, body)); }

// List order is what gives a font its number, so the records must go out exactly as FontIndex
// appended them.
void TXLSFormat::WriteFonts() {
  String records;
  for (const String& key : lists_->Fonts) records += Record(kFont, key);
  WriteString(records);
}

// The text's length goes into a single byte, which is why FormatIndex cuts a format to 255
// characters.
void TXLSFormat::WriteFormats() {
  String records;
  for (const String& format : lists_->NumberFormats)
    records += Record(kFormat, Bytes({0, 0, static_cast<int>(format.size())}) + format);
  WriteString(records);
}

// A cell format is known by its place among these records, so the order of the steps below fixes
// the indices that cells refer to.
void TXLSFormat::WriteCellFormats() {
  const String head = Bytes({0xF5, 0xFF, 0x20});
  const String tail = Bytes({0x00, 0xCE, 0x00, 0x00, 0x00, 0x00});
  String records;
  auto fixed = [&](int font, int format, const String& middle) {
    records += Record(kXF, Bytes({font, format}) + middle + tail);
  };
  fixed(0, 0, head + Bytes({0x00}));
  // Indices 1 to 14: the first two use font 1, the next two font 2 and the rest font 0.
  for (int i = 1; i <= 14; ++i) fixed(i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, head + Bytes({0xF4}));
  // This is index 15, kDefaultCellFormat.
  fixed(0, 0, Bytes({0x01, 0x00, 0x20, 0x00}));
  // Indices 16 to 19, with the number formats 33, 31, 32 and 30 in that order.
  for (int format : {0x21, 0x1F, 0x20, 0x1E}) fixed(1, format, head + Bytes({0xF8}));
  // From index 20 on, matching the numbers CellFormatIndex gave out.
  for (const String& body : lists_->CellFormats) records += Record(kXF, body);
  for (const String& style : {Bytes({0x10, 0x90, 0x03, 0xFF}), Bytes({0x11, 0x90, 0x06, 0xFF}),
                               Bytes({0x12, 0x90, 0x04, 0xFF}), Bytes({0x13, 0x90, 0x07, 0xFF}),
                               Bytes({0x00, 0x90, 0x00, 0xFF}), Bytes({0x14, 0x90, 0x05, 0xFF})})
    records += Record(kStyle, style);
  WriteString(records);
}

void TXLSFormat::WritePalette() {
  // ColorIndex replaces entries in place and does not append, so this count stays at 16.
  String body = Word2(static_cast<Integer>(lists_->Colors.size()));
  for (const String& entry : lists_->Colors) body += entry;
  WriteRecord(kPalette, body);
}

void TXLSFormat::WriteDimensions() {
  // The rows pictures span count; the columns are those of the cells.
  WriteRecord(kDimensions, Word2(0) + Word2(Row) + Word2(0) + Word2(lists_->LastColumn + 1) + Word2(0));
}

// --- Registrations -------------------------------------------------------------------------

Byte TXLSFormat::ColorIndex(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  const Byte r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const String key = Bytes({r, g, b, 0});
  std::vector<String>& colors = lists_->Colors;
  // A slot equal to the size means nothing was found yet; the searches below run only while that
  // holds, so an exact match beats a free slot, and a free slot beats the nearest colour.
  std::size_t slot = colors.size();
  for (std::size_t i = 0; i < colors.size() && slot == colors.size(); ++i)
    if (colors[i] == key) slot = i;
  // The palette holds 16 colours: a new one takes the place of a colour no font uses yet,
  // the last first; with none free, the nearest colour stands in.
  for (std::size_t i = colors.size(); i-- > 0 && slot == colors.size();)
    if (!lists_->ColorUsed[i]) {
      slot = i;
      colors[i] = key;
    }
  if (slot == colors.size()) {
    long best = -1;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      const auto channel = [&](int at, Byte value) {
        const long d = static_cast<Byte>(colors[i][static_cast<std::size_t>(at)]) - static_cast<long>(value);
        return d * d;
      };
      // The squared distance over the three channels: from (250, 10, 0) to (255, 0, 0) it is 25 +
      // 100 + 0 = 125. On a tie the lower slot wins.
      const long distance = channel(0, r) + channel(1, g) + channel(2, b);
      if (best < 0 || distance < best) {
        best = distance;
        slot = i;
      }
    }
  }
  // Marked for an exact match as well; otherwise a later new colour could overwrite a default
  // colour that a font already uses.
  lists_->ColorUsed[slot] = true;
  return static_cast<Byte>(slot + kFirstColorIndex);
}

Byte TXLSFormat::FontIndex(TFont& Font) {
  // The bits add up, so bold with underline is 5.
  Integer style = 0;
  if (Font.Style().Contains(fsBold)) style |= 1;
  if (Font.Style().Contains(fsItalic)) style |= 2;
  if (Font.Style().Contains(fsUnderline)) style |= 4;
  if (Font.Style().Contains(fsStrikeOut)) style |= 8;
  // The length is stored in one byte ahead of the name.
  const String name = Font.Name().substr(0, 255);
  // The size is in twentieths of a point, so 10 points give 200. The key holds the palette index
  // and not the RGB value, so fonts whose colours ended in the same slot share one record.
  const String key = Word2(Font.Size() * 20) + Word2(style) + Word2(ColorIndex(Font.Color())) +
                     static_cast<char>(name.size()) + name;
  if (auto found = lists_->FontIndices.find(key); found != lists_->FontIndices.end()) return found->second;
  const Integer position = static_cast<Integer>(lists_->Fonts.size());
  // The fifth font, at position 4, gets index 5, and later ones stay one ahead of their position.
  const Integer index = position > 3 ? position + 1 : position;  // index 4 is never used
  if (index > kLargestByteIndex) return 0;  // a byte numbers no more: the first font stands in
  // List and map grow together, and only after the limit check, so a font that was turned away
  // leaves no entry behind.
  lists_->Fonts.push_back(key);
  lists_->FontIndices.emplace(key, static_cast<Byte>(index));
  return static_cast<Byte>(index);
}

Byte TXLSFormat::FormatIndex(const String& FormatText) {
  if (auto found = lists_->FormatIndices.find(FormatText); found != lists_->FormatIndices.end())
    return found->second;
  const Integer index = static_cast<Integer>(lists_->NumberFormats.size());
  if (index > kLargestByteIndex) return 0;  // "General" stands in
  lists_->NumberFormats.push_back(FormatText.substr(0, 255));
  // Keyed by the full text, so a format that was cut for the list is still found the next time.
  lists_->FormatIndices.emplace(FormatText, static_cast<Byte>(index));
  return static_cast<Byte>(index);
}

Word TXLSFormat::CellFormatIndex(TReportTextItem& Item, bool IsNumber, Byte Alignment) {
  // Alignments 1 and 2 become codes 2 and 3, and other values become 1. Two or more wrapped lines
  // add the wrap flag 8, so alignment 1 on such an item gives 10.
  Integer alignment = Alignment == 1 ? 2 : Alignment == 2 ? 3 : 1;
  if (Item.WrappedText()->Count() >= 2) alignment += 8;
  const Byte font = FontIndex(*Item.Font());
  const Byte format = FormatIndex(IsNumber ? NumberFormatOf(Item.Text, options_->FormatChars) : String("General"));
  // The finished body is the key, so cells that look alike share one format. Font and format take
  // one byte apiece here, hence the limit of 255 on both.
  const String body = Bytes({font, format, 0, 0}) + Word2(alignment) + Word2(0) + Word2(0) + Word2(0);
  if (auto found = lists_->CellFormatIndices.find(body); found != lists_->CellFormatIndices.end())
    return found->second;
  const Integer index = static_cast<Integer>(lists_->CellFormats.size()) + kFirstCellFormatIndex;
  if (index > kLargestWord) return kDefaultCellFormat;
  lists_->CellFormats.push_back(body);
  lists_->CellFormatIndices.emplace(body, static_cast<Word>(index));
  return static_cast<Word>(index);
}

// --- Cells ---------------------------------------------------------------------------------

void TXLSFormat::WriteItems(TReportItemList& Band) {
  Column = 0;
  Integer lastColumn = -1;
  bool written = false;
  // Starts again with the band; WritePicture raises it and the end of this method adds it to Row.
  pictureRows_ = 0;
  const TXLSFormatOptions& options = *options_;

  if (options.RowSizing) {
    // Stays -1 when the band has no text or check box, and then no row record is written. Rich
    // texts and pictures do not count towards the height.
    Integer height = -1;
    for (int i = 0; i < Band.Count(); ++i) {
      const TReportItem& item = *Band.Item(i);
      if (item.Kind == rkText || item.Kind == rkCheckBox) height = std::max(height, item.Height);
    }
    if (height >= 0)
      WriteToBuffer(Record(kRow, Word2(RowWord(Row)) + Word2(0) + Word2(1) + Word2(MicronsToTwips(height)) +
                                     Word2(0) + Word2(0) + Bytes({0x40, 0x01, 0xEF, 0x00})));
  }

  for (int i = 0; i < Band.Count(); ++i) {
    TReportItem& item = *Band.Item(i);
    const bool cell = item.Kind == rkText || item.Kind == rkCheckBox || item.Kind == rkRichText;
    if (cell) {
      written = true;
      // Without a spacing this starts from the last column used, and the next line moves it one to
      // the right, so cells fill consecutive columns.
      Column = options.ColSpacing == 0 ? lastColumn : item.Left / options.ColSpacing;
      // Two cells may not share a column, nor may a column go backwards. With a spacing of 100,
      // items at 10, 50 and 320 go to columns 0, 1 and 3, the second pushed on from 0.
      if (Column <= lastColumn) Column = lastColumn + 1;
      lastColumn = Column;
      if (item.Kind == rkRichText) WriteRichTextItem(static_cast<TReportRichTextItem&>(item), Column);
      else WriteTextItem(static_cast<TReportTextItem&>(item), Column);
    } else if (item.Kind == rkImage || item.Kind == rkBarCode) {
      // Set before WritePicture, so the band takes its row even when the picture turns out empty
      // and is left out.
      written = true;
      WritePicture(static_cast<TReportImageItem&>(item));
    }
  }
  // The rows under the band's pictures come after all of its cells, so that a text beside a
  // picture stays in the picture's row.
  Row += pictureRows_;
  // A band with nothing to export takes no row.
  if (written) ++Row;
}

void TXLSFormat::WriteTextItem(TReportTextItem& Item, Integer column) {
  const TXLSFormatOptions& options = *options_;
  // Data kinds 3 and 4 are tried as numbers whatever the options say. Other items qualify only if
  // they are not memos, the option is on and the text looks numeric.
  const bool number = Item.DataKind == 3 || Item.DataKind == 4 ||
                      (!Item.IsMemo && options.AutoConvertToNumber && IsNumericText(Item.Text, options.FormatChars));
  if (number) {
    if (TrimmedText(Item.Text).empty()) return;  // an empty number: no cell
    // A text that does not read as a number stays a label rather than becoming a wrong 0.
    Double value = 0;
    if (TryTextToNumber(Item.Text, value)) {
      // Both indices are checked before anything reaches the buffer, so an overflow leaves no
      // partial record there.
      const Word row = RowWord(Row);
      const Word col = ColumnWord(column);
      WriteToBuffer(Record(kNumber, Word2(row) + Word2(col) + Word2(CellFormatIndex(Item, true, Item.Alignment)) +
                                        DoubleToBytes(value)));
      lists_->LastColumn = std::max(lists_->LastColumn, column);
      return;
    }
  }
  String text;
  if (Item.IsMemo) {
    TStringList& lines = *Item.WrappedText();
    // Cut before the line ends are removed, so the label can come out shorter than 255 characters.
    text = lines.Text().substr(0, 255);
    // A single line loses its whole line end, while several lines lose only the CR, and the LF
    // stays as the break within the cell.
    text = lines.Count() == 1 ? Without(text, "\r\n") : Without(text, "\r");
    text = Without(text, TppTextMarkups::EndOfParagraph());
  } else {
    text = ReplaceText(Item.Text, "\r\n", " ");
  }
  // Applies to labels only: in the first column alignment 1 is treated as 0. Numbers keep the
  // item's own alignment.
  const Byte alignment = column == 0 && Item.Alignment == 1 ? 0 : Item.Alignment;
  WriteLabel(column, CellFormatIndex(Item, false, alignment), text);
}

void TXLSFormat::WriteRichTextItem(TReportRichTextItem& Item, Integer column) {
  // An item without a rich edit still gets a label, with empty text.
  const String plain = Item.RichEdit() ? GetRichItemText(Item) : String();
  String text = ReplaceText(plain.substr(0, 255), "\r\n", " ");
  // The cut at 255 can fall between CR and LF; the CR left over does not match the pair above and
  // is removed here.
  text = Without(Without(text, "\r"), TppTextMarkups::EndOfParagraph());
  WriteLabel(column, kDefaultCellFormat, text);
}

void TXLSFormat::WriteLabel(Integer column, Word cellFormat, const String& text) {
  // The record's length is a word: a longer text could not be read back at all.
  const String kept = text.substr(0, static_cast<std::size_t>(kLargestWord - 8));
  const Word row = RowWord(Row);
  const Word col = ColumnWord(column);
  // Four words, row, column, format and length, come before the text; they are the 8 bytes taken
  // off the limit above.
  WriteToBuffer(Record(kLabel, Word2(row) + Word2(col) + Word2(cellFormat) +
                                   Word2(static_cast<Integer>(kept.size())) + kept));
  // Raised only once a cell is in the buffer, so empty numbers and pictures do not widen the
  // extent.
  lists_->LastColumn = std::max(lists_->LastColumn, column);
}

// --- Pictures ------------------------------------------------------------------------------

void TXLSFormat::WritePicture(TReportImageItem& Item) {
  TGraphic* graphic = Item.Picture()->Graphic();
  if (!graphic || graphic->Empty()) return;
  const Integer width = graphic->Width(), height = graphic->Height();
  // Width and height go into the image header as words.
  if (width <= 0 || height <= 0 || width > kLargestWord || height > kLargestWord) return;
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  ClearBitmap(bitmap);
  try {
    bitmap.Canvas()->Draw(0, 0, graphic);
  } catch (const Exception&) {
    return;  // a picture that cannot be drawn is left out
  }
  // The copying below counts on three bytes per pixel.
  bitmap.SetPixelFormat(pf24bit);
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
  const Integer stride = (width * 3 + 3) / 4 * 4;
  // The 12 counts the header behind the size field: four bytes and then four words.
  const Integer dataSize = height * stride + 12;

  // Both values are divisors below, so a setting of zero needs a fallback.
  const Integer CS = options_->ColSpacing > 0 ? options_->ColSpacing : DefaultColSpacing;
  const Integer RH = options_->RowHeight > 0 ? options_->RowHeight : 4498;
  const Integer left = Item.Left, top = Item.Top, right = Item.Left + Item.Width, bottom = Item.Top + Item.Height;
  // Counts the row boundaries crossed on the page, not the height alone: with 4498 per row, a
  // picture from 4000 to 10000 spans 2 - 0 = 2, and one lying within a single row spans 0.
  const Integer rowsSpanned = bottom / RH - top / RH;
  // Top left corner first, then bottom right, both as a cell and an offset into it. Columns come
  // from the position on the page, but rows count from the current worksheet row. An index out of
  // range throws here, before the picture is numbered or buffered.
  const String anchor = Word2(ColumnWord(left / CS)) + Word2(CellOffset(left, CS, kColumnOffsetUnits)) +
                        Word2(RowWord(Row)) + Word2(CellOffset(top, RH, kRowOffsetUnits)) +
                        Word2(ColumnWord(right / CS)) + Word2(CellOffset(right, CS, kColumnOffsetUnits)) +
                        Word2(RowWord(Row + rowsSpanned)) + Word2(CellOffset(bottom, RH, kRowOffsetUnits));

  // BeginDocument sets this to 0, so the first picture is number 1.
  ++PictureCount;
  String records = Record(kObj, Bytes({1, 0, 0, 0}) + Word2(8) + Word2(PictureCount) + Word2(0x0615) + anchor +
                                    Word2(0) + Word2(0) + Bytes({0, 0, 0, 0, 0, 0xFF, 1, 0}) + Word2(0) + Word2(9) +
                                    Word2(0) + Word2(0) + Word2(0) + Word2(0) + Word2(1));
  // The size is split into a low and a high word: 70000 becomes 4464 and 1.
  records += Record(kImData, Word2(9) + Word2(1) + Word2(dataSize & 0xFFFF) + Word2(dataSize >> 16) +
                                 Bytes({0x0C, 0, 0, 0}) + Word2(width) + Word2(height) + Word2(1) + Word2(24));
  String pixels;
  pixels.reserve(static_cast<std::size_t>(dataSize - 12));
  // The image data runs from the bottom row to the top one.
  for (Integer y = height - 1; y >= 0; --y) {
    const char* line = static_cast<const char*>(bitmap.ScanLine(y));
    pixels.append(line, static_cast<std::size_t>(width * 3));
    // The padding is written as zeros and not taken from the scan line.
    pixels.append(static_cast<std::size_t>(stride - width * 3), '\0');
  }
  // The last piece may be shorter: 5000 bytes go out as 2068, 2068 and 864.
  for (std::size_t at = 0; at < pixels.size(); at += kPicturePiece)
    records += Record(kContinue, pixels.substr(at, kPicturePiece));
  // Appended in one go, so the object, its image header and the pieces stay next to each other.
  WriteToBuffer(records);
  // Pictures side by side share their rows, so the band grows by the largest span and not by the
  // sum.
  pictureRows_ = std::max(pictureRows_, rowsSpanned);
}
