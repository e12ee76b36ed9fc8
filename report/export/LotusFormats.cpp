// The Lotus and Quattro worksheet writers: BOF at the start, a cell per text of each row band,
// EOF at the end.
#include "report/export/LotusFormats.h"

#include "platform/runtime/SysUtils.h"
#include "report/export/ExportRoutines.h"
#include "report/foundation/PlainText.h"

namespace {

constexpr Integer kBOF = 0, kEOF = 1, kNumber = 14, kLabel = 15;
constexpr Integer kLargestWord = 65535;
// A record's length is a word and a label's record holds 7 bytes besides its text.
constexpr std::size_t kLongestLabel = kLargestWord - 7;
// A Quattro label carries its length in one byte.
constexpr std::size_t kLongestQuattroLabel = 255;

String Record(Integer opcode, const String& body) {
  return WordToBytes(opcode) + WordToBytes(static_cast<Integer>(body.size())) + body;
}

Word IndexWord(Integer index, const char* what) {
  if (index < 0 || index > kLargestWord)
    throw Exception(String("The worksheet cannot hold the report: it has room for 65,536 ") + what + " (" + what +
                    " " + IntToStr(index + 1) + " needed)");
  return static_cast<Word>(index);
}

bool IsBlank(const String& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

String Without(const String& s, const String& part) { return ReplaceText(s, part, String()); }

}  // namespace

void TLotusWorksheetFormat::BeginWorksheet(TExtraFormatOptions& own, const TWorksheetOptionValues& values,
                                           TExtraFormatOptions* entry, Integer version) {
  RowBands = true;
  own.AssignFrom(entry);
  ItemsToExport = own.ItemsToExport;
  colSpacing_ = values.ColSpacing;
  WriteString(Record(kBOF, WordToBytes(version)));
}

void TLotusWorksheetFormat::EndDocument() {
  if (Stream) WriteString(Record(kEOF, String()));
  inherited::EndDocument();
}

void TLotusWorksheetFormat::WriteItems(TReportItemList& Band) {
  Integer lastColumn = -1;
  bool written = false;
  for (int i = 0; i < Band.Count(); ++i) {
    TReportItem& item = *Band.Item(i);
    if (item.Kind != rkText && item.Kind != rkRichText) continue;
    written = true;
    Integer column = colSpacing_ != 0 ? item.Left / colSpacing_ : lastColumn;
    if (column <= lastColumn) column = lastColumn + 1;
    lastColumn = column;
    const Word col = IndexWord(column, "columns"), row = IndexWord(Row, "rows");
    if (item.Kind == rkText) {
      WriteTextItem(static_cast<TReportTextItem&>(item), col, row);
    } else {
      auto& rich = static_cast<TReportRichTextItem&>(item);
      String text = ReplaceText((rich.RichEdit() ? GetRichItemText(rich) : String()).substr(0, 255), "\r\n", " ");
      WriteLabel(Without(Without(text, "\r"), TppTextMarkups::EndOfParagraph()), col, row);
    }
  }
  if (written) ++Row;
}

void TLotusWorksheetFormat::WriteTextItem(TReportTextItem& Item, Word column, Word row) {
  if (Item.DataKind == 3 || Item.DataKind == 4) {
    // An empty amount is a blank zero; a text that does not read as a number stays a label
    // rather than becoming a wrong 0.
    Double value = 0;
    if (IsBlank(Item.Text) || TryTextToNumber(Item.Text, value)) {
      const char format = static_cast<char>(Item.DataKind == 4 ? 0x82 : 0x80);
      WriteString(Record(kNumber, format + WordToBytes(column) + WordToBytes(row) + DoubleToBytes(value)));
      return;
    }
  }
  String text;
  if (Item.IsMemo) {
    text = ReplaceText(Item.WrappedText()->Text().substr(0, 255), "\r", " ");
    text = Without(text, TppTextMarkups::EndOfParagraph());
  } else {
    text = ReplaceText(Item.Text, "\r\n", " ");
  }
  WriteLabel(text, column, row);
}

void TLotusWorksheetFormat::WriteLabel(const String& text, Word column, Word row) {
  WriteString(
      Record(kLabel, String(1, '\xFF') + WordToBytes(column) + WordToBytes(row) + LabelText(TextToDosLabel(text))));
}

void TWK1Format::BeginDocument() {
  inherited::BeginDocument();
  BeginWorksheet(*options_, *options_, GlobalOptions()->WK1(), 0x0406);
}

// The text and a 0 byte; a text too long for the record's length word is cut there.
String TWK1Format::LabelText(const String& text) const {
  String label = "'";
  label.append(text, 0, kLongestLabel);
  label += '\0';
  return label;
}

void TWQ1Format::BeginDocument() {
  inherited::BeginDocument();
  BeginWorksheet(*options_, *options_, GlobalOptions()->WQ1(), 0x5120);
}

// The length in one byte, then the text: a longer text is cut to 255 so the byte holds it.
String TWQ1Format::LabelText(const String& text) const {
  const String kept = text.substr(0, kLongestQuattroLabel);
  String label = "'";
  label += static_cast<char>(kept.size());
  label += kept;
  return label;
}
