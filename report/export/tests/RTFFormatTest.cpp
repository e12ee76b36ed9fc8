// The RTF writer: control words worked out by hand for small pages (tab stops, spacers,
// escapes, page settings, drawing objects, fonts and colours, merged rich text).
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"

namespace {

using PageFill = std::function<void()>;

// Page lengths in thousandths of a millimetre that convert to whole numbers of twips: the
// margin 6350 is 360 twips, 17639 is 1000 and 35278 is 2000.
constexpr Integer kRtfMargin = 6350;

// Hands the writer a fixed RTF source, so the merge test below decides each control word that goes
// in. The plain text is empty, so the characters expected there can come from the RTF alone.
class TFixedRichText : public TExtraCustomRichEdit {
 public:
  explicit TFixedRichText(String rtf) : TExtraCustomRichEdit(nullptr), rtf_(std::move(rtf)) {}
  String GetText() override { return String(); }
  String GetRTF() override { return rtf_; }

 private:
  String rtf_;
};

// Each test gets its own writer, so options and page sizes do not carry over from one test to
// another. Within one test they do: a case that writes several documents must set again whatever
// an earlier case changed.
class RTFFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
  TRTFFormatOptions& Options() { return *writer_.GlobalOptions()->RTF(); }

  // Adds a text 5000 high, which is 5000 * 1440 / 25400 = 283 twips and gives the \sl-283 of the
  // expected lines. Times New Roman, 12 points and black need no control words of their own in the
  // output, so a test sees just the words for what it changes on the returned item. Call it from a
  // page fill, while the page is open.
  TReportTextItem* Text(Integer top, Integer left, const String& text, Integer width = 40000, Byte alignment = 0) {
    TReportTextItem* item = writer_.AddTextItem(top, left, 5000, width);
    item->Text = text;
    item->Alignment = alignment;
    item->Font()->SetName("Times New Roman");
    item->Font()->SetSize(12);
    item->Font()->SetColor(clBlack);
    return item;
  }

  // Writes a whole document into memory and returns its bytes. Each fill runs between BeginPage
  // and EndPage, and LastPage is already set when the page begins: with two pages it is false,
  // then true.
  String Document(const std::vector<PageFill>& pages) {
    TMemoryStream stream;
    writer_.Stream = &stream;
    writer_.BeginDocument();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      writer_.PageInfo().LastPage = i + 1 == pages.size();
      writer_.BeginPage();
      pages[i]();
      writer_.EndPage();
    }
    writer_.EndDocument();
    // The stream is local and the writer outlives it, so the pointer must not stay behind for the
    // next document.
    writer_.Stream = nullptr;
    return StreamBytes(stream);
  }

  TRTFFormat writer_;
};

// These entries stand even when no item uses them. The first font a test adds is therefore \f1,
// and since the empty entry before the first semicolon is colour 0 and black is colour 1, the
// first added colour is \cf2.
const String kTables =
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}{\\colortbl;\\red000\\green000\\blue000;}";
// Leaves two groups open, the drawing object and the text inside it; the expected text that
// follows has to close both.
String kTextBoxStart() { return "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain "; }
// Ends with an open group that "\pard }" closes after the section's content. The margins are 6350
// * 1440 / 25400 = 360 twips.
const String kSection = "\\sectd \\sectdefaultcl \\marglsxn360\\margrsxn360\\margtsxn360\\margbsxn360{ ";

TEST_F(RTFFormatTest, TwoTextsOnOneRowMakeOneTabbedLineOfALetterPage) {
  const String rtf = Document({[&] {
    Text(kRtfMargin, kRtfMargin, "Name");
    Text(kRtfMargin, kRtfMargin + 50000, "Pay");
  }});
  // Compares the whole file. Tab stops count from the left margin, so 50000 gives 2834 (2834.6 cut
  // off), and the text standing at the margin gets no stop. The negative \sl makes the line height
  // exact.
  EXPECT_EQ(rtf, "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720" + kTables +
                     "\\margl360\\margr360\\margt360\\margb360\r\n"
                     "\\sl-283 \\tx2834 Name\\tab Pay\\par \\pard \r\n\\viewkind1}\r\n");
}

TEST_F(RTFFormatTest, GapsBecomeSpacersAndPagesBreakWithASectionEach) {
  Options().UseTextBox = false;
  const String rtf = Document({[&] { Text(kRtfMargin + 20000, kRtfMargin, "7 days"); },
                               [&] { Text(kRtfMargin, kRtfMargin, "Second"); }});
  // The first band 20 mm below the top margin; the second page starts at its margin. The
  // section break starts the second page, and the last section ends with the document.
  EXPECT_NE(rtf.find(kSection + "\\pard\\sl-1133\\par \r\n\\sl-283 7 days\\par \\pard \r\n\\pard\\sl-20\\par \\sect \\pard }" +
                     kSection + "\\sl-283 Second\\par \\pard \r\n\\pard }\\viewkind1}"),
            String::npos)
      << rtf;
  // A section break starts a new page by default, so a \page beside it would break twice.
  EXPECT_EQ(rtf.find("\\page"), String::npos) << rtf;
}

// A stop closer than 28 twips to the one before is pushed on to that distance: 1145 is only 12
// past 1133, so it becomes 1161.
TEST_F(RTFFormatTest, TabStopsFollowAlignmentAndKeepTheirDistance) {
  const String rtf = Document({[&] {
    Text(kRtfMargin, kRtfMargin + 20000, "a");                           // 1133
    Text(kRtfMargin, kRtfMargin + 20200, "b");                           // 1145, moved to 1133 + 28
    // Left and width are cut to twips separately before they are added. Converting the sum 130000
    // in one go would give 7370 instead of 7369.
    Text(kRtfMargin, kRtfMargin + 100000, "c", 30000, 2);                // right edge 5669 + 1700
    Text(kRtfMargin + 10000, kRtfMargin + 20000, "d", 10000, 1);         // middle 1133 + 283
  }});
  // The line's stops come first, in order, then one \tab before each text. \tqr and \tqc apply to
  // the \tx that follows them.
  EXPECT_NE(rtf.find("\\tx1133\\tx1161\\tqr\\tx7369 \\tab a\\tab b\\tab c\\par "), String::npos) << rtf;
  EXPECT_NE(rtf.find("\\tqc\\tx1416 \\tab d\\par "), String::npos) << rtf;
}

TEST_F(RTFFormatTest, TextsAreEscapedIntoSevenBits) {
  const String rtf = Document({[&] {
    // The dollar sign with the byte B6 after it leaves nothing in the output, while the space
    // before it stays.
    Text(kRtfMargin, kRtfMargin, "a{b}c\\d caf\xE9 $\xB6");
    Text(kRtfMargin + 10000, kRtfMargin, "x")->Font()->SetName("Fo;nt\xE9");
  }});
  EXPECT_NE(rtf.find("a\\{b\\}c\\\\d caf\\'e9 \\par "), String::npos) << rtf;
  // A bare semicolon would end the name in the font table, so it is written as a hex escape.
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset0 Fo\\'3bnt\\'e9;}"), String::npos) << rtf;
  EXPECT_NE(rtf.find("\\f1 x\\plain "), String::npos) << rtf;
  // The cast matters where char is signed: a byte such as E9 would be negative there and pass the
  // comparison.
  for (char c : rtf) EXPECT_LT(static_cast<Byte>(c), 128) << rtf;
}

TEST_F(RTFFormatTest, PaperSizeAndOrientationOfTheLastPage) {
  const struct {
    Integer width, height;
    bool landscape;
    String settings;
  } cases[] = {
      {215900, 279400, false, "}\\margl360"},  // letter
      {210000, 297000, false, "}\\paperw11905\\paperh16837\\margl360"},
      {297000, 210000, true, "}\\paperw16837\\paperh11905\\margl360\\margr360\\margt360\\margb360\r\n"
                             "\\landscape\\lndscpsxn\\sl-283 x"},
  };
  // One writer makes all three documents, so each case sets width, height and orientation afresh.
  // Letter is the size written without \paperw; the landscape case passes its sides already
  // swapped.
  for (const auto& c : cases) {
    writer_.PageInfo().PageWidth = c.width;
    writer_.PageInfo().PageHeight = c.height;
    writer_.PageInfo().Landscape = c.landscape;
    const String rtf = Document({[&] { Text(kRtfMargin, kRtfMargin, "x"); }});
    EXPECT_NE(rtf.find(c.settings), String::npos) << rtf;
    EXPECT_EQ(rtf.find("\\paperw") != String::npos, c.width != 215900) << rtf;
  }
}

TEST_F(RTFFormatTest, ShapesAndLinesBecomeDrawingObjects) {
  const String rtf = Document({[&] {
    // The arguments run top, left, height, width. Shape 0 is drawn as a circle of the shorter
    // side, centred in its box: 1000 + (2000 - 1000) / 2 = 1500 for x. Shape 5 keeps the full 2000
    // x 1000.
    TReportShapeItem* circle = writer_.AddShapeItem(35278, 17639, 17639, 35278);  // 2000 x 1000 twips
    circle->Shape = 0;
    circle->Brush()->SetStyle(bsClear);
    TReportShapeItem* box = writer_.AddShapeItem(35278, 70556, 17639, 35278);
    box->Shape = 5;
    box->Brush()->SetColor(clRed);
    box->Pen()->SetColor(clBlue);
    TReportLineItem* line = writer_.AddLineItem(70556, 17639, 17639, 35278);
    line->Position = lpBottomEdge;
    line->DoubleLine = true;
    line->Weight = 2;
  }});
  EXPECT_NE(rtf.find("{\\do\\dobxpage\\dobypage\\dodhgt0\\dpellipse\\dpx1500\\dpy2000\\dpptx1000\\dppty1000"
                     "\\dpxsize1000\\dpysize1000\\dplinesolid\\dplinecor000\\dplinecog000\\dplinecob000"
                     "\\dpfillpat0\\dplinew15}\r\n"),
            String::npos)
      << rtf;
  EXPECT_NE(rtf.find("{\\do\\dobxpage\\dobypage\\dodhgt1\\dprect\\dproundr\\dpx4000\\dpy2000\\dpptx2000\\dppty1000"
                     "\\dpxsize2000\\dpysize1000\\dplinesolid\\dplinecor000\\dplinecog000\\dplinecob255"
                     "\\dpfillbgcr255\\dpfillbgcg000\\dpfillbgcb000\\dpfillpat1"),
            String::npos)
      << rtf;
  // The bottom line lies on the box's bottom edge (5000 twips); its twin 35 twips above.
  const std::size_t first = rtf.find("\\dodhgt12288\\dpline\\dpx1000\\dpy");
  // \dodhgt is the stacking order. Shapes count up from 0, text boxes use 8192 and lines count
  // from 12288, so lines lie over text and text over shapes.
  const std::size_t second = rtf.find("\\dodhgt12289\\dpline\\dpx1000\\dpy");
  ASSERT_NE(first, String::npos) << rtf;
  ASSERT_NE(second, String::npos) << rtf;
  // The searched prefix is 31 characters long, and the four digits after it are the y position, so
  // this holds for positions from 1000 to 9999.
  const Integer y1 = StrToInt(rtf.substr(first + 31, 4)), y2 = StrToInt(rtf.substr(second + 31, 4));
  EXPECT_NEAR(y1, 5000, 1);
  EXPECT_EQ(y2, y1 - 35);
  EXPECT_NE(rtf.find("\\dpy" + IntToStr(y2) + "\\dpptx2000\\dppty0\\dpxsize2000\\dpysize0\\dplinesolid"
                     "\\dplinecor000\\dplinecog000\\dplinecob000\\dplinew30}\r\n"),
            String::npos)
      << rtf;
}

TEST_F(RTFFormatTest, AFontOfTheDefaultCharsetNamesTheCharsetOfTheAnsiCodePage) {
  // Readers take charset 1 as none and guess: the font table names the real one.
  const struct {
    int codePage;
    Byte charset;
    const char* written;
  } cases[] = {
      {1252, DEFAULT_CHARSET, "\\fcharset0 Arial;"}, {1251, DEFAULT_CHARSET, "\\fcharset204 Arial;"},
      {1250, DEFAULT_CHARSET, "\\fcharset238 Arial;"}, {1252, 161, "\\fcharset161 Arial;"},
  };
  // The default charset follows the code page (1252 gives 0, 1251 gives 204, 1250 gives 238),
  // while an explicit charset such as 161 is written unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    AnsiCodePageScope codePage(c.codePage);
    const String rtf = Document({[&] {
      TReportTextItem* item = Text(kRtfMargin, kRtfMargin, "x");
      item->Font()->SetName("Arial");
      item->Font()->SetCharset(c.charset);
    }});
    EXPECT_NE(rtf.find(String("{\\f1\\fnil") + c.written + "}"), String::npos) << rtf;
  }
}

TEST_F(RTFFormatTest, FormattedTextNumbersItsFontsAndColoursInTheTables) {
  const String rtf = Document({[&] {
    TReportTextItem* total = Text(kRtfMargin, kRtfMargin, "Total");
    total->Font()->SetColor(clBlue);
    total->Font()->SetSize(10);
    total->Font()->SetStyle(TFontStyles{fsBold});
    TReportTextItem* note = Text(kRtfMargin + 10000, kRtfMargin, "Note");
    note->Font()->SetName("Courier New");
    note->Font()->SetStyle(TFontStyles{fsItalic, fsUnderline});
    note->Transparent = false;
    note->Color = clYellow;
  }});
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}{\\f1\\fnil\\fcharset0 Courier New;}}"
                     "{\\colortbl;\\red000\\green000\\blue000;\\red000\\green000\\blue255;"
                     "\\red255\\green255\\blue000;}"),
            String::npos)
      << rtf;
  // \fs counts half points, so size 10 is \fs20. The closing \plain keeps one text's format from
  // reaching the next.
  EXPECT_NE(rtf.find("\\cf2 \\fs20 \\b Total\\plain \\par "), String::npos) << rtf;
  EXPECT_NE(rtf.find("\\f1 \\cb3 \\i \\ul Note\\plain \\par "), String::npos) << rtf;
}

TEST_F(RTFFormatTest, RichTextIsMergedWithItsFontsAndColoursRenumbered) {
  Options().UseTextBox = false;
  Options().RichTextAsImage = false;
  const String rtf = Document({[&] {
    TReportRichTextItem* rich = writer_.AddRichTextItem(kRtfMargin, kRtfMargin, 10000, 50000);
    rich->SetRichEdit(std::make_unique<TFixedRichText>(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f3 Courier New;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}\\f3\\cf1 a\\{b\\} c\\par}"));
  }});
  // Fonts and colours are renumbered for the document's own tables: \f3 becomes \f1 and \cf1
  // becomes \cf2. The source's two tables shrink to empty groups, other groups stay, and its
  // escaped braces are not escaped again. Arial, which no text uses, gets no entry.
  EXPECT_NE(rtf.find(kSection + "{{}{}{\\*\\generator x;}\\f1 \\cf2 a\\{b\\} c\\par }\\pard }"), String::npos) << rtf;
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset0 Courier New;}}{\\colortbl;\\red000\\green000\\blue000;"
                     "\\red255\\green000\\blue000;}"),
            String::npos)
      << rtf;
}

TEST_F(RTFFormatTest, PicturesAreWindowsMetafilesWithoutTheirPlaceableHeader) {
  String rtf = Document({[&] {
    TReportImageItem* logo = writer_.AddImageItem(35278, 17639, 5292, 10583);  // 40 x 20 pixels
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    logo->Picture()->Assign(&bitmap);
  }});
  // The bitmap record's size: 28 bytes of parameters, the DIB's 40-byte header and 20 rows of
  // 120 bytes; then the header (18 bytes), window origin and extent (10 each) and the end (6).
  const Integer metafile = 18 + 10 + 10 + (28 + 40 + 20 * 120) + 6;
  // The picture's size is in hundredths of a millimetre, 1058 by 529, and the goal is worked out
  // from those cut values: 529 * 1440 / 2540 gives 299. The box further down converts 5292
  // directly and gets 300.
  const String start = kTextBoxStart() + "{\\pict\\wmetafile8\\picw1058\\pich529\\picwgoal599\\pichgoal299\r\n"
                       "\\bin" + IntToStr(metafile) + " ";
  const std::size_t at = rtf.find(start);
  ASSERT_NE(at, String::npos) << rtf.substr(0, 400);
  // \bin is followed by a space and then exactly that many raw bytes, which may include braces, so
  // the data is taken by count and not by looking for its end.
  const String data = rtf.substr(at + start.size(), metafile);
  // The explicit length is needed because the bytes contain zeros, at which a plain literal would
  // be cut short.
  EXPECT_EQ(data.substr(0, 6), String("\x01\x00\x09\x00\x00\x03", 6));
  // Checks everything after the picture's bytes up to the end of the file. The first brace closes
  // the picture, the second the box's text and the third the drawing object.
  EXPECT_EQ(rtf.substr(at + start.size() + metafile),
            "}\r\n \\par }\r\n\\dpx1000\\dpy2000\\dpxsize599\\dpysize300\\dplinehollow\\dplinecor0\\dplinecog0"
            "\\dplinecob0\\dplinew0\\dpfillfgcr0\\dpfillfgcg0\\dpfillfgcb0\\dpfillbgcr0\\dpfillbgcg0\\dpfillbgcb0"
            "\\dpfillpat0}\r\n\\viewkind1}\r\n");
}

}  // namespace
