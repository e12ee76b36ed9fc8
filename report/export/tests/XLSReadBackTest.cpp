// Worksheets of small hand-made pages read back by an independent reader (xlrd, with the
// system's Python): which texts become numbers, labels or no cell, in which rows and columns,
// with which number formats, alignment, wrap and font colours.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FormatSettings.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/WorksheetRecords.h"

namespace {

// Prints "name:row:col=type|value|format|horizontal alignment|wrap|font colour index|its RGB"
// for every cell of each file, and "name:rows=n" and "name:biff=v".
const char* const kReadCells = R"(
import sys, xlrd
for path in sys.argv[1:]:
    name = path.rsplit('/', 1)[1][:-4]
    try:
        book = xlrd.open_workbook(path, formatting_info=True)
    except Exception as e:
        print(f"{name}:error={e}")
        continue
    sheet = book.sheet_by_index(0)
    print(f"{name}:biff={book.biff_version}")
    print(f"{name}:rows={sheet.nrows}")
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            colour = book.colour_map.get(book.font_list[xf.font_index].colour_index)
            print(f"{name}:{r}:{c}={cell.ctype}|{cell.value!r}|{fmt}|{xf.alignment.hor_align}|"
                  f"{xf.alignment.text_wrapped}|{book.font_list[xf.font_index].colour_index}|{colour}")
)";

// Write makes one worksheet per call and notes its path in files_; ReadAll then hands all the
// paths to a single run of the reader. The result is one flat map whose keys start with the
// sheet's name, such as "columns:0:3", so names have to differ within a test and contain no '=' or
// ':'.
class XLSReadBackTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }

  // What a fill callback gets to put texts on the open page. The item returned can still be
  // changed inside the callback, as the memo and the coloured text are, because the page is ended
  // after fill returns. Note that top comes before left.
  struct Page {
    TXLSFormat& Writer;
    TReportTextItem* Text(Integer top, Integer left, const String& text, Byte dataKind = 0, Byte alignment = 0) {
      return sheettest::AddText(Writer, top, left, text, dataKind, alignment);
    }
  };

  // Writes one worksheet of one page into the folder as name.xls.
  void Write(const std::string& name, const std::function<void(TXLSFormatOptions&)>& configure,
             const std::function<void(Page&)>& fill) {
    TXLSFormat writer;
    TMemoryStream stream;
    writer.Stream = &stream;
    // Options are set before BeginDocument, so they hold for the whole sheet.
    configure(*writer.GlobalOptions()->XLS());
    writer.BeginDocument();
    writer.BeginPage();
    Page page{writer};
    fill(page);
    writer.EndPage();
    writer.EndDocument();
    const auto path = folder_.Path() / (name + ".xls");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the reader opens it.
    std::ofstream(path, std::ios::binary) << StreamBytes(stream);
    files_.push_back(path.string());
  }

  // Every file read in one run of the reader.
  std::map<String, String> ReadAll() {
    const auto script = folder_.Path() / "cells.py";
    std::ofstream(script) << kReadCells;
    String command = "/usr/bin/python3 '" + script.string() + "'";
    for (const String& file : files_) command += " '" + file + "'";
    // Error output is merged in, so a Python traceback shows up as lines without '=' and fails the
    // check below with its text.
    const String out = RunCommand(command + " 2>&1");
    std::map<String, String> cells;
    for (std::size_t start = 0; start < out.size();) {
      std::size_t end = out.find('\n', start);
      if (end == String::npos) end = out.size();
      const String line = out.substr(start, end - start);
      // The first '=' ends the key; a cell's text may hold further ones and stays whole.
      const std::size_t eq = line.find('=');
      // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns
      // the map.
      EXPECT_NE(eq, String::npos) << line;
      if (eq != String::npos) cells[line.substr(0, eq)] = line.substr(eq + 1);
      start = end + 1;
    }
    return cells;
  }

  TempFolder folder_;
  std::vector<String> files_;
};

const auto kDefaults = [](TXLSFormatOptions&) {};

TEST_F(XLSReadBackTest, TextsBecomeNumbersLabelsOrNoCellInTheirColumns) {
  // "a" and "b" both start within the first 16934-wide column, so "b" moves on to column 1. "c"
  // starts at 50802 = 3 * 16934 and lands in column 3, leaving column 2 without a cell.
  Write("columns", kDefaults, [](Page& p) {
    p.Text(1000, 0, "a");
    p.Text(1000, 100, "b");
    p.Text(1000, 50802, "c");
  });
  // With no column spacing the distance between texts leaves no gaps: 90000 and 180000 become
  // columns 1 and 2.
  Write("nospacing", [](TXLSFormatOptions& o) { o.ColSpacing = 0; }, [](Page& p) {
    p.Text(1000, 0, "a");
    p.Text(1000, 90000, "b");
    p.Text(1000, 180000, "c");
  });
  {
    // The swapped separators must not outlast this block: the next sheet reads "(1,234.50)" with
    // ',' for thousands again.
    FormatSettingsScope scope;
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    Write("comma", kDefaults, [](Page& p) { p.Text(1000, 0, "1.234,50", 0, 2); });
  }
  // Parentheses listed in FormatChars make a negative number: "(12)" is read back as -12, with the
  // parentheses kept in the format's negative section.
  Write("parentheses", [](TXLSFormatOptions& o) { o.FormatChars = "()"; }, [](Page& p) {
    p.Text(1000, 0, "(12)");
    p.Text(1000, 20000, "(1,234.50)");
  });
  // The counterpart under default options: "(12)" and "  12" stay labels, as do a lone "-" and the
  // "n/a" given data kind 4.
  Write("plain", kDefaults, [](Page& p) {
    p.Text(1000, 0, "(12)");
    p.Text(1000, 20000, "  12");
    p.Text(1000, 40000, "-");
    p.Text(1000, 60000, "n/a", 4);
  });
  // Leading blanks are now accepted and reappear in the number format, but a trailing minus still
  // leaves "12.00-" a label.
  Write("blanks", [](TXLSFormatOptions& o) { o.FormatChars = " -"; }, [](Page& p) {
    p.Text(1000, 0, "  12");
    p.Text(1000, 20000, "12.00-");
  });
  // An empty text gives no cell yet keeps its place: "x" goes to column 1 although column 0 is
  // empty, and "y" to row 2 below a row without cells, which makes three rows.
  Write("empty", kDefaults, [](Page& p) {
    p.Text(1000, 0, "", 4);
    p.Text(1000, 100, "x");
    p.Text(10000, 0, "");
    p.Text(20000, 0, "y");
  });
  // The same alignment 1 is expected as left (1 in xlrd) in the first column and as centred (2) in
  // the second; alignment 2 is right (3).
  Write("align", kDefaults, [](Page& p) {
    p.Text(1000, 0, "centred", 0, 1);
    p.Text(1000, 16934, "centred", 0, 1);
    p.Text(1000, 33868, "right", 0, 2);
    // The cell's text is built from the wrapped lines, each followed by a line feed, and not from
    // "one two three"; the wrap flag is set with it.
    TReportTextItem* memo = p.Text(10000, 0, "one two three");
    memo->IsMemo = true;
    memo->WrappedText()->Add("one");
    memo->WrappedText()->Add("two");
    memo->WrappedText()->Add("three");
    TReportTextItem* coloured = p.Text(20000, 0, "orange");
    coloured->Font()->SetColor(static_cast<TColor>(RGB(255, 128, 0)));
    coloured->Font()->SetStyle(TFontStyles{fsBold});
  });
  const std::map<String, String> cells = ReadAll();
  const auto cell = [&](const String& key) {
    const auto found = cells.find(key);
    return found == cells.end() ? String("(none)") : found->second;
  };
  // Cuts before the second bar, so "1|'a'|General|1" gives "1|'a'". Without any bar, as in
  // "(none)", the text comes back whole.
  const auto value = [&](const String& key) {  // type and value only
    const String all = cell(key);
    const std::size_t second = all.find('|', all.find('|') + 1);
    return all.substr(0, second);
  };

  // 40 is xlrd's number for BIFF4. A file it could not open has no biff entry, so the message adds
  // the reader's error.
  for (const char* file : {"columns", "nospacing", "comma", "parentheses", "plain", "blanks", "empty", "align"})
    EXPECT_EQ(cell(String(file) + ":biff"), "40") << file << " " << cell(String(file) + ":error");
  // Type 1 is a label, 2 a number.
  const struct {
    const char* Key;
    // Compared as a prefix of what was read: fields left off the end are not checked, so a case
    // names just as many as it is about.
    const char* Expected;
  } cases[] = {
      {"columns:0:0", "1|'a'"},
      {"columns:0:1", "1|'b'"},
      {"columns:0:2", "(none)"},
      {"columns:0:3", "1|'c'"},
      {"nospacing:0:1", "1|'b'"},
      {"nospacing:0:2", "1|'c'"},
      {"comma:0:0", "2|1234.5|0,000.00|3|0|8|(0, 0, 0)"},
      {"parentheses:0:0", "2|-12.0|0;(0)"},
      {"parentheses:0:1", "2|-1234.5|0,000.00;(0,000.00)"},
      {"plain:0:0", "1|'(12)'"},
      {"plain:0:1", "1|'  12'"},
      {"plain:0:2", "1|'-'"},
      {"plain:0:3", "1|'n/a'"},
      {"blanks:0:0", "2|12.0|  00"},
      {"blanks:0:1", "1|'12.00-'"},
      {"empty:0:0", "(none)"},
      {"empty:0:1", "1|'x'"},
      {"empty:2:0", "1|'y'"},
      {"empty:rows", "3"},
      {"align:0:0", "1|'centred'|General|1|0"},
      {"align:0:1", "1|'centred'|General|2|0"},
      {"align:0:2", "1|'right'|General|3|0"},
      {"align:1:0", "1|'one\\ntwo\\nthree\\n'|General|1|1"},
      {"align:2:0", "1|'orange'|General|1|0|23|(255, 128, 0)"},
  };
  for (const auto& c : cases) {
    const String expected = c.Expected;
    // Fewer than two bars in the expected text means type and value alone are wanted; otherwise
    // the full entry is taken, for its format, alignment, wrap and colour.
    const String got = expected.find('|', expected.find('|') + 1) == String::npos ? value(c.Key) : cell(c.Key);
    EXPECT_EQ(got.substr(0, expected.size()), expected) << c.Key << ": " << got;
  }
  EXPECT_EQ(cell("empty:1:0"), "(none)");
}

}  // namespace
