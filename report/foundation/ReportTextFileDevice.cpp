/*
 * Writes report pages as plain text by laying their text commands on a grid of character cells.
 * ReceivePage passes a wanted page to WritePage, which gathers the texts, sorts them by position,
 * has CalcCharacterGrid fix the cells from the first one and then fills one line at a time.
 * WriteGridLine sends each finished line out and moves to the next row. The grid is kept in
 * members, so it must be calculated before a line is placed or written.
 */
#include "report/foundation/ReportTextFileDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

// Text is not owned: it points to a command of the page or to a line that WritePage keeps alive
// for the length of its run.
struct TppReportTextFileDevice::GridEntry {
  String Key;
  TppDrawText* Text;
};

namespace {

Integer CourierZeroWidth(Integer size) {
  TFont font;
  font.SetName("Courier New");
  font.SetSize(size);
  return ppTextWidth(&font, "0");
}

String WithoutParagraphMarks(String line) {
  const String mark = TppTextMarkups::EndOfParagraph();
  // The search starts over after each removal, so a mark formed by the pieces around a removed one
  // goes too.
  for (auto at = line.find(mark); at != String::npos; at = line.find(mark)) line.erase(at, mark.size());
  return line;
}

}  // namespace

TppReportTextFileDevice::TppReportTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

String TppReportTextFileDevice::DeviceDescription(Integer aLanguageIndex) {
  (void)aLanguageIndex;
  return ppLoadStr(12);
}

void TppReportTextFileDevice::ReceivePage(TppPage* aPage) {
  // The base class takes the page first; only then is it asked whether the page is wanted.
  inherited::ReceivePage(aPage);
  if (!PageIsRequested()) return;
  UpdateStatus(aPage);
  if (!SkipPage()) WritePage(aPage);
}

void TppReportTextFileDevice::CalcCharacterGrid(TppPage* aPage, TppDrawText* aFirst) {
  if (!aFirst)
    throw EDozudoDeduzuvError(
        "procedure TppReportTextFileDevice.CalcCharacterGrid: Drawcommand is not a TppDrawText but a ");
  Integer size = fontSize_;
  if (fontSizeFromText_) {
    // Picks the Courier size nearest in width to the text. If its zero were 7 pixels wide at 8
    // points and 8 at 10, a text zero of 7 would give 8 points, one of 8 would give 10 and one of
    // 9 would give 12.
    const Integer textWidth = ppTextWidth(aFirst->Font(), "0");
    if (CourierZeroWidth(8) >= textWidth) size = 8;
    else if (CourierZeroWidth(10) < textWidth) size = 12;
    else size = 10;
  }
  const Integer pageWidth = aPage->PageDef()->mmWidth();
  const Integer pageHeight = aPage->PageDef()->mmHeight();
  // Either the font sets the cell and the page size gives the counts, or the counts are given and
  // the cell follows. On a page 210000 wide, a cell of 2100 gives 100 characters, while 80
  // characters give a cell of 2625.
  if (gridFromFont_) {
    TFont courier;
    courier.SetName("Courier New");
    courier.SetSize(size);
    cellWidth_ = ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(ppTextWidth(&courier, "0")));
    cellHeight_ = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(ppTextHeight(&courier, "0")));
    // Keeps a cell of zero out of the divisions; the check at the end then raises the error.
    if (cellWidth_ >= 1 && cellHeight_ >= 1) {
      charsPerLine_ = pageWidth / cellWidth_;
      linesPerPage_ = pageHeight / cellHeight_;
    }
  } else if (charsPerLine_ >= 1 && linesPerPage_ >= 1) {
    cellWidth_ = pageWidth / charsPerLine_;
    cellHeight_ = pageHeight / linesPerPage_;
  }
  // A grid without a line, a column or a cell of at least one unit cannot place anything.
  if (charsPerLine_ < 1 || linesPerPage_ < 1 || cellWidth_ < 1 || cellHeight_ < 1)
    throw EPrintError("TppReportTextFileDevice.CalcCharacterGrid: The page has no room for a character grid of " +
                      IntToStr(charsPerLine_) + " characters by " + IntToStr(linesPerPage_) + " lines.");
}

void TppReportTextFileDevice::WritePage(TppPage* aPage) {
  // Lines of word-wrapped texts become texts of their own, one character row each.
  std::vector<std::unique_ptr<TppDrawText>> lines;
  std::vector<GridEntry> entries;
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage->GetDrawCommand(i));
    if (!text) continue;
    if (text->WrappedText()->Count() == 0) {
      // Padding to eight places makes text order agree with number order for positions from 0 up:
      // 500 sorts before 12000 because a space ranks below a digit. Top comes first, so Left
      // decides only within one height.
      entries.push_back({Format("%8d", text->Top()) + Format("%8d", text->Left()), text});
      continue;
    }
    const Integer lineHeight =
        ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(ppTextHeight(text->Font(), "0")));
    for (int l = 0; l < text->WrappedText()->Count(); ++l) {
      auto line = std::make_unique<TppDrawText>(nullptr);
      line->SetText(WithoutParagraphMarks(text->WrappedText()->Strings(l)));
      line->SetFont(text->Font());
      line->SetColor(text->Color());
      line->SetLeft(text->Left());
      line->SetWidth(text->Width());
      line->SetAlignment(text->Alignment());
      line->SetHeight(lineHeight);
      // With a top of 10000 and a line height of 4000, the third line (l is 2) stands at 18000.
      line->SetTop(text->Top() + l * lineHeight);
      entries.push_back({Format("%8d", line->Top()) + Format("%8d", line->Left()), line.get()});
      // Moving the pointer leaves the text object where it is, so the entry made just before stays
      // valid.
      lines.push_back(std::move(line));
    }
  }
  // A page without texts writes nothing at all, not even empty lines.
  if (entries.empty()) return;
  // Stable, so texts at the same position keep the order of the page and the later one is written
  // over the earlier.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const GridEntry& a, const GridEntry& b) { return a.Key < b.Key; });
  CalcCharacterGrid(aPage, entries.front().Text);

  String line(static_cast<std::size_t>(charsPerLine_), ' ');
  Integer row = 1;
  std::size_t current = 0;
  // Texts below the last row are left out once the rows are used up.
  while (current < entries.size() && row <= linesPerPage_) {
    TppDrawText* text = entries[current].Text;
    // With cells 4000 high, a top of 9000 falls in row 3.
    const Integer entryRow = text->Top() / cellHeight_ + 1;
    if (entryRow < row) {
      ++current;  // above the grid's first row: nowhere to put it
      continue;
    }
    if (entryRow != row) {
      // The text belongs further down: the current line is finished and the same entry is looked
      // at again for the next row.
      WriteGridLine(line, row, aPage);
      continue;
    }
    const Integer length = text->Width() / cellWidth_ + 1;
    // An auto-sized text at least as long as its cells is kept whole; others are fitted to the
    // length by their alignment.
    String fitted = text->AutoSize() && static_cast<Integer>(text->Text().size()) >= length
                        ? text->Text()
                        : ppFitTextToLength(text->Text(), length, text->Alignment());
    Integer column = text->Left() / cellWidth_ + 1;
    if (column < 1) {  // left of the page: the characters that stand there are lost
      // A left of -5000 with cells of 2100 gives column -1, so the two characters in columns -1
      // and 0 are removed.
      fitted.erase(0, std::min<std::size_t>(fitted.size(), static_cast<std::size_t>(1 - column)));
      column = 1;
    }
    const std::size_t at = static_cast<std::size_t>(column - 1);
    // A text may run past the grid's width; the line grows so that the replacement always has its
    // full length to cover.
    if (line.size() < at + fitted.size()) line.resize(at + fitted.size(), ' ');
    line.replace(at, fitted.size(), fitted);
    ++current;
  }
  while (row <= linesPerPage_) WriteGridLine(line, row, aPage);
}

void TppReportTextFileDevice::WriteGridLine(String& aLine, Integer& aRow, TppPage* aPage) {
  const auto end = aLine.find_last_not_of(' ');
  // Trailing blanks are cut, and a line of blanks only becomes empty.
  aLine.erase(end == String::npos ? 0 : end + 1);
  WriteText(aLine);
  // The break is left out after the last row of the last page, so the output does not end with an
  // empty line.
  if (!(aRow == linesPerPage_ && aPage->LastPage())) WriteText("\r\n");
  ++aRow;
  aLine.assign(static_cast<std::size_t>(charsPerLine_), ' ');
}

void RegisterReportTextFileDeviceClasses() {
  ppRegisterDeviceClass<TppReportTextFileDevice>();
}

void UnregisterReportTextFileDeviceClasses() {
  ppUnregisterDeviceClass(TppReportTextFileDevice::StaticClass());
}
