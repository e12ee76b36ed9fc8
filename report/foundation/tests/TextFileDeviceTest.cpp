// The text file devices writing a fixture report: delimited, fixed-length and joined
// records byte for byte, and the character grid of the report emulation file.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportTextFileDevice.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/Units.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// Page 1: a band of three saved texts and a band of two; page 2: a band of two (one empty)
// and a text that is not saved. Added out of order: the save numbers decide.
void FillSavedTexts(TppPage& page, Integer no) {
  // The last two arguments are the band and the place within it. Sorted by them, band 1 reads
  // Smith, John Doe, 1,5 and band 2 reads a"b, x, whatever the order of these calls.
  if (no == 1) {
    AddFixtureText(page, "a\"b", 0, 8000, 10000, 2, 1)->SetAlignment(taCenter);
    AddFixtureText(page, "John Doe", 0, 0, 10000, 1, 2);
    AddFixtureText(page, "Smith", 0, 0, 10000, 1, 1);
    AddFixtureText(page, "x", 0, 8000, 10000, 2, 2);
    AddFixtureText(page, "1,5", 0, 0, 10000, 1, 3)->SetAlignment(taRightJustify);
  } else {
    // Without a band and place the text must stay out of the file, so none of the expected results
    // contains it.
    AddFixtureText(page, "not saved", 0, 0, 10000);
    // An empty field still counts in a band that has other text: the comma file ends in "last,"
    // because of it.
    AddFixtureText(page, "", 0, 0, 10000, 3, 2);
    AddFixtureText(page, "last", 0, 0, 10000, 3, 1);
  }
  // The cast holds only while every command on the page is a TppDrawText, so a fill that adds
  // other shapes cannot reuse this loop. The length of 5 shows in the fixed-length format alone;
  // the others write John Doe whole.
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    static_cast<TppDrawText*>(page.GetDrawCommand(i))->SetSaveLength(5);
}

// Prints the filled report through one device and returns the file's bytes. The file is read while
// the device still exists, so it must be complete when PrintToDevices returns, not only once the
// device is destroyed. The folder is declared first and so goes last, after the device that writes
// into it.
std::string WriteTextFile(TppFileType type, const std::function<void(TppPage&, Integer)>& fill, Integer pages) {
  TFixtureFolder folder("textfile");
  TFixtureReport report(nullptr);
  report.PageCount = pages;
  report.Fill = fill;
  TppTextFileDevice device(nullptr);
  device.SetFileName(folder.File("out.txt"));
  device.SetFileType(type);
  // The event joins an object and a member function of the same class, so the report is cast to
  // its TppProducer base to match SaveText.
  device.OnSaveText = TppSaveTextComponentEvent(static_cast<TppProducer*>(&report), &TppProducer::SaveText);
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();
  return ReadFixtureFile(folder.File("out.txt"));
}

TEST(TextFileDevice, WritesEachFormatByteForByte) {
  EnsureGuiApplication();
  // The same two pages serve all four formats, so the rows differ only in how fields and records
  // are joined. In the fixed-length row John Doe is cut to "John ", 1,5 gets two blanks in front,
  // and the empty field after "last " becomes five blanks.
  const struct {
    TppFileType type;
    std::string bytes;
  } cases[] = {
      // Quoted where a comma, blank or quote stands, quotes doubled; no line end at the end.
      {ftComma, "Smith,\"John Doe\",\"1,5\"\r\n\"a\"\"b\",x\r\nlast,"},
      {ftTab, "Smith\tJohn Doe\t1,5\r\na\"b\tx\r\nlast\t"},
      // Five characters each: cut, left-, right- and centre-filled (the odd blank after).
      {ftFixedLength, "SmithJohn   1,5\r\n a\"b x    \r\nlast      "},
      {ftCustom, "SmithJohn Doe1,5a\"bxlast"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WriteTextFile(c.type, FillSavedTexts, 2), c.bytes) << "file type " << static_cast<int>(c.type);
}

TEST(TextFileDevice, FieldsWithLineBreaksStayInTheirRecord) {
  EnsureGuiApplication();
  // Two texts in one band, so either format must give a single record of two fields.
  auto fill = [](TppPage& page, Integer) {
    AddFixtureText(page, "two\r\nlines", 0, 0, 1000, 1, 1);
    AddFixtureText(page, "tab\there", 0, 0, 1000, 1, 2);
  };
  // Quotes keep the line break inside its field; a tab means nothing to the comma format, so that
  // field stays bare.
  EXPECT_EQ(WriteTextFile(ftComma, fill, 1), "\"two\r\nlines\",tab\there");
  // Here a break or a tab inside a field would split the record, so each becomes a blank, and the
  // CR and LF pair gives one blank, not two.
  EXPECT_EQ(WriteTextFile(ftTab, fill, 1), "two lines\ttab here");
}

TEST(TextFileDevice, PagesWithoutSavedTextsOrWithOnlyEmptyFieldsWriteNothing) {
  EnsureGuiApplication();
  auto fill = [](TppPage& page, Integer no) {
    if (no == 1) AddFixtureText(page, "free text", 0, 0, 1000);
    if (no == 2) AddFixtureText(page, "", 0, 0, 1000, 1, 1);
    if (no == 3) AddFixtureText(page, "end", 0, 0, 1000, 2, 1)->SetSaveLength(3);
  };
  // Neither the unsaved text of page 1 nor the empty field of page 2 leaves a blank or a line end
  // in front of "end", which fills its length of 3 exactly.
  EXPECT_EQ(WriteTextFile(ftFixedLength, fill, 3), "end");
  EXPECT_EQ(WriteTextFile(ftComma, fill, 2), "");
}

TEST(TextFileDevice, TheSaveTextHandlerSeesEachFieldWithItsPlaceAndMayChangeIt) {
  EnsureGuiApplication();
  TFixtureFolder folder("savetext");
  TFixtureReport report(nullptr);
  report.PageCount = 2;
  report.Fill = FillSavedTexts;
  TppTextFileDevice device(nullptr);
  device.SetFileName(folder.File("out.txt"));
  device.SetFileType(ftCustom);
  std::vector<String> seen;
  // The event needs an object with a method, so a local TObject supplies one. Its pointers lead to
  // locals of the test and must be set before printing starts.
  struct Handler : TObject {
    TppTextFileDevice* device;
    std::vector<String>* seen;
    void SaveText(TObject*, TComponent*, String& text) {
      // Notes line and field, then F for the first field, L for the last and R for the last line
      // of the report. "2:1LR" is thus the second field of the third line, closing both the line
      // and the report.
      seen->push_back(IntToStr(device->LineNo()) + ":" + IntToStr(device->FieldNo()) +
                      (device->FirstField() ? "F" : "") + (device->LastField() ? "L" : "") +
                      (device->LastLineOfReport() ? "R" : ""));
      // The text comes by reference, so the bracketed form is what reaches the file, even for the
      // empty field, which becomes [].
      text = "[" + text + "]";
    }
  } handler;
  handler.device = &device;
  handler.seen = &seen;
  device.OnSaveText = TppSaveTextComponentEvent(&handler, &Handler::SaveText);
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();
  EXPECT_EQ(ReadFixtureFile(folder.File("out.txt")), "[Smith][John Doe][1,5][a\"b][x][last][]");
  EXPECT_EQ(seen, (std::vector<String>{"0:0F", "0:1", "0:2L", "1:0F", "1:1L", "2:0FR", "2:1LR"}));
}

TEST(TextFileDevice, AFileThatCannotBeCreatedIsAClearPrintError) {
  EnsureGuiApplication();
  for (const String& name : {String(), String("/nonexistent-folder/out.txt")}) {
    TppTextFileDevice device(nullptr);
    device.SetFileName(name);
    try {
      device.StartJob();
      // Reached only if StartJob did not throw. The failure is recorded without leaving the loop,
      // so the second name is still tried.
      ADD_FAILURE() << "no error for '" << name << "'";
    } catch (const EPrintError& e) {
      EXPECT_EQ(e.Message(), "Unable to open file: " + name + ".");
    }
    // EndJob follows the failed start, so it must cope with a job whose file was never opened; an
    // exception from it would fail the test.
    device.EndJob();
  }
}

// ---- report emulation text file ----

std::string WriteGrid(const std::function<void(TppPage&, Integer)>& fill, Integer pages,
                      const std::function<void(TppReportTextFileDevice&)>& setup = nullptr) {
  // Works like WriteTextFile, but for the character grid, with a hook for tests that need other
  // device settings.
  TFixtureFolder folder("grid");
  TFixtureReport report(nullptr);
  report.PageCount = pages;
  report.Fill = fill;
  TppReportTextFileDevice device(nullptr);
  device.SetFileName(folder.File("grid.txt"));
  device.SetGridFromFont(false);  // 80 x 66 cells of 2000 x 4000 on the fixture's page
  // Runs after the fixed grid is chosen and before printing, so a test can override that choice.
  // The default null makes an empty function, which is skipped.
  if (setup) setup(device);
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();
  return ReadFixtureFile(folder.File("grid.txt"));
}

// Joins rows with line ends and adds a closing one unless the page is the last. The rows "a" and
// "" give one line end on the last page and two on an earlier one.
std::string Lines(const std::vector<std::string>& lines, bool lastPage) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || !lastPage) text += "\r\n";
  }
  return text;
}

TEST(ReportTextFileDevice, APageIsItsLinesWithTrailingBlanksTrimmedAndNoLineEndAfterTheLast) {
  EnsureGuiApplication();
  // One entry for each of the 66 rows, blank ones included: the expected file is Hello followed by
  // 65 line ends.
  std::vector<std::string> page(66);
  page[0] = "Hello";
  EXPECT_EQ(WriteGrid([](TppPage& p, Integer) { AddFixtureText(p, "Hello", 0, 0, 9999); }, 1), Lines(page, true));

  // Two pages: the first ends with a line end, the second does not.
  std::vector<std::string> first(66), second(66);
  // The two pages hold 131 line ends together, 66 for the first and 65 for the second.
  first[0] = "Hello";
  second[0] = "Hello";
  EXPECT_EQ(WriteGrid([](TppPage& p, Integer) { AddFixtureText(p, "Hello", 0, 0, 9999); }, 2),
            Lines(first, false) + Lines(second, true));
}

TEST(ReportTextFileDevice, TextsLandInTheirCellsFittedByAlignmentAndTheRightOneOverwrites) {
  EnsureGuiApplication();
  auto fill = [](TppPage& p, Integer) {
    AddFixtureText(p, "BBB", 4000, 4000, 5999);                            // row 2, column 3, 3 wide
    AddFixtureText(p, "AAAAAAA", 0, 4000, 9999);                           // row 2, cut to 5
    AddFixtureText(p, "ab", 20000, 0, 9999)->SetAlignment(taRightJustify);  // row 1, column 11
    AddFixtureText(p, "wide text", 40000, 0, 3999)->SetAutoSize(true);     // kept whole
    AddFixtureText(p, "gone", 0, 264000, 9999);                            // below the last line
  };
  std::vector<std::string> page(66);
  // Column 11 has index 10, and "ab" is pushed right in its five cells, so 13 blanks come first.
  // Five more lead to index 20, which is 40000 / 2000, where the auto-sized text runs past its two
  // cells.
  page[0] = "             ab" + std::string(5, ' ') + "wide text";
  // The cut A text fills cells 0 to 4 and BBB takes 2 to 4. BBB was added first and still wins, so
  // position decides and not the order of adding.
  page[1] = "AABBB";
  EXPECT_EQ(WriteGrid(fill, 1), Lines(page, true));
}

TEST(ReportTextFileDevice, WrappedLinesEachTakeARowOfTheirOwnWithoutParagraphMarks) {
  EnsureGuiApplication();
  TppDrawText probe(nullptr);
  // One line's height in the default font of a drawn text, taken from screen pixels to thousandths
  // of a millimetre.
  const Integer lineHeight =
      ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(ppTextHeight(probe.Font(), "0")));
  ASSERT_GT(lineHeight, 0);
  auto fill = [](TppPage& p, Integer) {
    TppDrawText* text = AddFixtureText(p, "one two", 2000, 38000, 20000);
    text->WrappedText()->Add("one");
    // The wrapped line ends in a dollar sign and the byte 0xB6, which must not reach the file.
    text->WrappedText()->Add("two" + String{'$', static_cast<char>(0xB6)});
  };
  std::vector<std::string> page(66);
  page[38000 / 4000] = " one";
  // The first line falls in row 9 and row 10 starts at 40000, so a line height of at least 2000
  // moves the second line down. The blank in front is the left of 2000, one cell.
  page[(38000 + lineHeight) / 4000] = " two";
  EXPECT_EQ(WriteGrid(fill, 1), Lines(page, true));
}

TEST(ReportTextFileDevice, TheGridFromTheFontFollowsTheCourierCell) {
  EnsureGuiApplication();
  TFont courier;
  courier.SetName("Courier New");
  courier.SetSize(8);  // the fixture text's font is no wider than Courier New 8
  // The expected cell is measured from the character 0 in the same font and size that the text
  // gets below.
  const Integer cellWidth =
      ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(ppTextWidth(&courier, "0")));
  const Integer cellHeight =
      ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(ppTextHeight(&courier, "0")));
  ASSERT_GT(cellWidth, 0);
  auto fill = [](TppPage& p, Integer) {
    TppDrawText* text = AddFixtureText(p, "x", 0, 0, 1000);
    text->Font()->SetName("Courier New");
    text->Font()->SetSize(8);
  };
  const std::string file =
      WriteGrid(fill, 1, [](TppReportTextFileDevice& device) { device.SetGridFromFont(true); });
  // 264000 is the height of the fixed grid, 66 rows of 4000. The division drops a part row: a cell
  // 3704 high, for example, gives 71 rows.
  const Integer lines = 264000 / cellHeight;
  std::vector<std::string> page(static_cast<std::size_t>(lines));
  page[0] = "x";
  EXPECT_EQ(file, Lines(page, true));
}

TEST(ReportTextFileDevice, AGridWithoutColumnsIsRefusedInsteadOfDividingByZero) {
  EnsureGuiApplication();
  // The zero is set through the hook, before printing, and the error must come out of WriteGrid as
  // an EPrintError.
  EXPECT_THROW(WriteGrid([](TppPage& p, Integer) { AddFixtureText(p, "x", 0, 0, 1000); }, 1,
                         [](TppReportTextFileDevice& device) { device.SetCharsPerLine(0); }),
               EPrintError);
}

}  // namespace
