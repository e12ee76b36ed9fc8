// The HTML and XHTML writers: page files and their links, the single-file layout, item
// positions and texts read back with xmllint, and the picture files beside the pages.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/HtmlCheck.h"

namespace {

namespace fs = std::filesystem;
using htmltest::XmlMessages;
using htmltest::XPath;

using PageFill = std::function<void()>;


// Fixture shared by both writers: the writer type is the template argument, and the tests fill
// pages through Text and Document, then read the results through File and Path. Writer objects are
// new for each test, but one test may run several documents through the same one.
template <class Writer>
class HTMLWriterTest : public IoTestFolder {
 protected:
  // The base class goes first because FileName is built on its Root(). Page files land in the
  // folder of FileName, so this line also decides where File and Path look.
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
    writer_.FileName = Root() + "/report.htm";
  }

  // The branch is chosen at compile time per writer type. Both option sets come back as
  // THTMLFormatOptions, so a test body sets them the same way for either format.
  THTMLFormatOptions& Options() {
    if constexpr (std::is_same_v<Writer, TXHTMLFormat>) return *writer_.GlobalOptions()->XHTML();
    else return *writer_.GlobalOptions()->HTML();
  }

  // Positions come top first, then left, in thousandths of a millimetre. The fixed height of 5000
  // is 19 pixels at 96 per inch and the default width of 60000 is 227, the figures that the style
  // checks expect. The item is returned so that a page function can still change it before
  // EndPage.
  TReportTextItem* Text(Integer top, Integer left, const String& text, Integer width = 60000) {
    TReportTextItem* item = writer_.AddTextItem(top, left, 5000, width);
    item->Text = text;
    item->Font()->SetName("Arial");
    item->Font()->SetSize(10);
    return item;
  }

  // The document's pages, each filled by its function; answers the main file's bytes.
  String Document(const std::vector<PageFill>& pages) {
    TMemoryStream stream;
    // The stream is a local, so the writer holds its address only until the reset below, after
    // EndDocument has finished with it.
    writer_.Stream = &stream;
    writer_.PageInfo().DocumentName = "Pay & slips";
    writer_.BeginDocument();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // Set before the page begins, since the writer cannot know by itself that no page follows.
      // With three pages it is true only for i = 2, and that page gets no forward link.
      writer_.PageInfo().LastPage = i + 1 == pages.size();
      writer_.BeginPage();
      pages[i]();
      writer_.EndPage();
    }
    writer_.EndDocument();
    writer_.Stream = nullptr;
    return StreamBytes(stream);
  }

  String File(const String& name) const {
    TFileStream file((fs::path(Root()) / name).string(), fmOpenRead);
    return StreamBytes(file);
  }
  // Only joins the names; the file need not exist, which lets a test check that it is absent.
  std::string Path(const String& name) const { return (fs::path(Root()) / name).string(); }

  Writer writer_;
};


using HTMLFormatTest = HTMLWriterTest<THTMLFormat>;
using XHTMLFormatTest = HTMLWriterTest<TXHTMLFormat>;

// Counts matches that do not overlap, as the search steps on by the length of the part. The part
// must not be empty, or the search would never advance.
std::size_t Occurrences(const String& text, const String& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != String::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_F(HTMLFormatTest, PagesGoToFilesOfTheirOwnLinkedBackAndForward) {
  const PageFill page = [this] { Text(10000, 10000, "x"); };
  // With a file for each page the main stream stays empty.
  EXPECT_EQ(Document({page, page, page}), "");
  const String first = File("RPT0001.HTM"), middle = File("RPT0002.HTM"), last = File("RPT0003.HTM");
  // The first page has a forward link only. Matching the very end of the file also fixes the line
  // ends and shows that nothing follows the closing tag.
  EXPECT_TRUE(first.ends_with(
      "</table>\r\n<h1><b><p align=\"center\"><a href=\"RPT0002.HTM\">&gt&gt</a></p></b></h1></body>\r\n</html>\r\n"));
  EXPECT_NE(middle.find("<a href=\"RPT0001.HTM\">&lt&lt</a> <a href=\"RPT0003.HTM\">&gt&gt</a></p></b></h1>"),
            String::npos);
  EXPECT_NE(last.find("<a href=\"RPT0002.HTM\">&lt&lt</a></p></b></h1></body>"), String::npos);
  EXPECT_EQ(last.find("&gt&gt"), String::npos);
  for (const String& file : {first, middle, last}) {
    // The document name holds a bare ampersand, so the title shows that it is escaped.
    EXPECT_TRUE(file.starts_with("<html>\r\n<head>\r\n<title>Pay &amp; slips</title>\r\n<style>\r\n"));
    EXPECT_EQ(XPath(Path("RPT0002.HTM"), "count(//a)", true), "2");
  }

  // A single page is both first and last, so it has neither link and the whole heading is left
  // out. Its file takes the name that the first document used.
  Document({page});
  EXPECT_EQ(File("RPT0001.HTM").find("<h1>"), String::npos);
}

// Rich text of a fixed RTF.
class TFixedRichText : public TExtraCustomRichEdit {
 public:
  explicit TFixedRichText(String rtf) : TExtraCustomRichEdit(nullptr), rtf_(std::move(rtf)) {}
  // Empty on purpose: any text that reaches the page must have come from the RTF.
  String GetText() override { return String(); }
  String GetRTF() override { return rtf_; }

 private:
  String rtf_;
};

// Every option and text here holds a character that would break XML if copied as it stands:
// ampersands, both kinds of quote and a byte outside ASCII. xmllint must accept all three pages,
// and the queries must give the original values back.
TEST_F(XHTMLFormatTest, PageFilesAreWellFormedWhateverTheOptionsHold) {
  Options().BaseURL = "x.cgi?a=1&b=2";
  Options().ExternalStyleSheet = "site.css?v=1&x";
  Options().Author = "O'Neil & \"Sons\"";
  Options().Charset = "UTF-8";
  const PageFill page = [this] {
    // One byte in the single-byte code page; the query below expects the two bytes C3 A9 that
    // UTF-8 has for it.
    Text(10000, 10000, "caf\xE9 & co");
    Text(20000, 10000, "mailto:a&b@x");
    writer_.AddLineItem(30000, 10000, 2000, 50000)->Position = lpTopEdge;
    writer_.AddRichTextItem(40000, 10000, 5000, 50000)
        ->SetRichEdit(std::make_unique<TFixedRichText>(
            "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\pard\\f0 \\b Cr\\'e8me\\b0\\pard\\par}"));
  };
  EXPECT_EQ(Document({page, page, page}), "");
  for (const char* name : {"RPT0001.HTM", "RPT0002.HTM", "RPT0003.HTM"})
    EXPECT_EQ(XmlMessages(Path(name)), "") << File(name);
  const String middle = File("RPT0002.HTM");
  // The base URL is put directly before the page name, with no separator added, and its ampersand
  // is escaped. The arrows are complete entities here, unlike those of the HTML writer, because
  // XML requires the semicolon.
  EXPECT_NE(middle.find("<a href=\"x.cgi?a=1&amp;b=2RPT0001.HTM\">&lt;&lt;</a> "
                        "<a href=\"x.cgi?a=1&amp;b=2RPT0003.HTM\">&gt;&gt;</a>"),
            String::npos);
  EXPECT_NE(middle.find("<link rel=\"stylesheet\" href=\"site.css?v=1&amp;x\" type=\"text/css\" />"), String::npos);
  const std::string p = Path("RPT0002.HTM");
  // XHTML elements are in a namespace, where a plain //div would match nothing, hence
  // local-name(). The divs follow the order in which the items were added: text, link, line, rich
  // text.
  EXPECT_EQ(XPath(p, "string(//*[local-name()='div'][1])", false), "caf\xC3\xA9 & co");
  EXPECT_EQ(XPath(p, "string(//*[local-name()='div'][2]/*[local-name()='a']/@href)", false), "mailto:a&b@x");
  EXPECT_EQ(XPath(p, "string(//*[local-name()='div'][2]/*[local-name()='a'])", false), "a&b@x");
  EXPECT_EQ(XPath(p, "string(//*[local-name()='meta'][1]/@content)", false), "O'Neil & \"Sons\"");
  // XPath() drops one line end from the output of xmllint, so the one expected here belongs to the
  // page itself.
  EXPECT_EQ(XPath(p, "string(//*[local-name()='div'][4])", false), "Cr\xC3\xA8me\n");  // the line end after the break
}

// The single head is written with the first page, so its style sheet can name only the fonts known
// by then. Arial becomes class F1; the Courier New of page 2 comes too late for a class and is
// spelled out in the div's own style.
TEST_F(HTMLFormatTest, OneFileHoldsEveryPageBelowTheOther) {
  Options().SingleFileOutput = true;
  const String html = Document({[this] { Text(0, 0, "one"); },
                                [this] {
                                  TReportTextItem* late = Text(0, 0, "two");
                                  late->Font()->SetName("Courier New");
                                  late->Font()->SetStyle({fsItalic});
                                }});
  EXPECT_FALSE(fs::exists(Path("RPT0001.HTM")));
  EXPECT_EQ(Occurrences(html, "<head>"), 1u);
  // One table for each page, under the one head.
  EXPECT_EQ(Occurrences(html, "<table "), 2u);
  EXPECT_TRUE(html.ends_with("</table>\r\n</body>\r\n</html>\r\n"));
  EXPECT_NE(html.find(".F1 { font-family: \"Arial\";  color: #000000;  font-size: 10pt; }\r\n"), String::npos);
  EXPECT_EQ(html.find(".F2"), String::npos);
  // Letter is 279400 high: 1056 pixels.
  EXPECT_NE(html.find("<div style=\"left: 0px;top: 1056px;width: 227px;height: 19px;z-index: 0;line-height: 1.1;"
                      "font-size: 10pt;font-family: Courier New;color: #000000;font-style: italic;\">two</div>"),
            String::npos)
      << html;
}

// Pixels are thousandths of a millimetre times 96 / 25400: a top of 50800 gives 192, a left of
// 25400 gives 96, and a width of 2000 gives 7.56, rounded to 8. The z-index counts up from 0 in
// the order the items were added.
TEST_F(HTMLFormatTest, ItemsArePlacedInPixelsOverOneAnother) {
  Options().SingleFileOutput = true;
  const String html = Document({[this] {
    Text(50800, 25400, "fits");
    Text(63500, 12700, "a text far wider than its box", 2000)->Alignment = 2;
    TReportTextItem* memo = Text(76200, 0, "");
    // A memo takes its text from WrappedText, so Text stays empty.
    memo->IsMemo = true;
    memo->WrappedText()->Add("wraps");
    // The order is top, left, height, width: 25400 high and 12700 wide, hence 48 by 96 pixels in
    // the fourth row of the table.
    writer_.AddShapeItem(101600, 50800, 25400, 12700);
    TReportTextItem* wrapped = Text(114300, 0, "a wrapped text wider than its box", 2000);
    wrapped->WordWrap = true;
    wrapped->WrappedText()->Add("a wrapped");
    auto* check = Text(127000, 0, "x");
    check->Kind = rkCheckBox;
  }});
  fs::path file = Path("report.htm");
  {
    // xmllint reads files, not strings; the inner block closes this one before the first query.
    TFileStream out(file.string(), fmCreate);
    out.WriteBuffer(html.data(), static_cast<Integer>(html.size()));
  }
  const struct {
    int Div;
    const char* Left;
    const char* Top;
    const char* Width;
    const char* Height;
  } boxes[] = {{1, "96", "192", "227", "19"}, {2, "48", "240", "8", "19"}, {3, "0", "288", "227", "19"},
               {4, "192", "384", "48", "96"}};
  for (const auto& b : boxes) {
    const std::string style = XPath(file.string(), "string(//div[" + std::to_string(b.Div) + "]/@style)", true);
    EXPECT_NE(style.find(std::string("left: ") + b.Left + "px;top: " + b.Top + "px;width: " + b.Width +
                         "px;height: " + b.Height + "px;z-index: " + std::to_string(b.Div - 1) + ";"),
              std::string::npos)
        << style;
  }
  EXPECT_EQ(XPath(file.string(), "count(//div)", true), "5");  // the check box writes nothing
  const std::string fitting = XPath(file.string(), "string(//div[1]/@style)", true);
  const std::string clipped = XPath(file.string(), "string(//div[2]/@style)", true);
  EXPECT_EQ(fitting.find("clip"), std::string::npos);
  // The clip lists top, right, bottom, left: the item's own box of 8 by 19 pixels.
  EXPECT_NE(clipped.find("clip: rect(0,8,19,0);text-align: right;"), std::string::npos) << clipped;
  // The shorter string would also match the 13px of a wrapped text. Equal positions mean that the
  // first line height found is 1.1 and not one in pixels.
  EXPECT_EQ(clipped.find("line-height: 1"), clipped.find("line-height: 1.1"));  // not wrapped: no line height
  EXPECT_NE(XPath(file.string(), "string(//div[5]/@style)", true).find("clip: rect(0,8,19,0);line-height: 13px;"),
            std::string::npos);
  EXPECT_EQ(XPath(file.string(), "string(//div[3]/@style)", true).find("clip"), std::string::npos);  // a memo fits
}

TEST_F(HTMLFormatTest, TextsLinksAndFonts) {
  Options().SingleFileOutput = true;
  const String html = Document({[this] {
    Text(0, 0, "mailto:a&b@x");
    TReportTextItem* memo = Text(10000, 0, "");
    memo->IsMemo = true;
    memo->WordWrap = true;
    // The last two characters of the third line must not reach the page: the expected text goes
    // straight from "three" to the break.
    for (const char* line : {"one", "two", "three$\xB6"}) memo->WrappedText()->Add(line);
    Text(20000, 0, "caf\xE9")->Font()->SetStyle({fsUnderline});
  }});
  EXPECT_NE(html.find("<a href=\"mailto:a&amp;b@x\">a&amp;b@x</a></div>"), String::npos);
  EXPECT_NE(html.find("\">one<br>two<br>three<br></div>"), String::npos);
  // The HTML writer keeps the single byte, in agreement with the windows-1252 named in the head.
  // Underlining makes this a second font, so its class is F2.
  EXPECT_NE(html.find("\" class=\"F2\">caf\xE9</div>"), String::npos) << html;
  EXPECT_NE(html.find(".F2 { font-family: \"Arial\";  color: #000000;  font-size: 10pt;  text-decoration: underline; }"),
            String::npos);
  // Without a charset option the page names the code page its text is in.
  EXPECT_NE(html.find("<meta name=\"generator\" content=\"TVarnoPrinter\"></meta>\r\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></meta>\r\n"
                      "</head>"),
            String::npos)
      << html;
}

TEST_F(XHTMLFormatTest, APageWithoutACharsetOptionNamesUtf8) {
  Options().SingleFileOutput = true;
  const String html = Document({[this] { Text(0, 0, "caf\xE9"); }});
  EXPECT_NE(html.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></meta>\r\n</head>"),
            String::npos)
      << html;
  // The text went in as the single byte E9; it must come out in UTF-8, to agree with the charset
  // named.
  EXPECT_NE(html.find("caf\u00E9"), String::npos);
}

TEST_F(XHTMLFormatTest, MemoLinesBreakWithEmptyElements) {
  Options().SingleFileOutput = true;
  Options().Charset = "UTF-8";
  const String html = Document({[this] {
    TReportTextItem* memo = Text(10000, 0, "");
    memo->IsMemo = true;
    for (const char* line : {"one", "two", "three"}) memo->WrappedText()->Add(line);
  }});
  EXPECT_NE(html.find("\">one<br />two<br />three<br /></div>"), String::npos);
  EXPECT_NE(html.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></meta>"), String::npos);
}

// Each page adds new items with the same content, so the shared files cannot come from shared
// items. Three pages with four references each give twelve sources, of which the set may keep only
// four.
TEST_F(HTMLFormatTest, PicturesAreJpegFilesSharedAcrossPages) {
  Options().ZoomableImages = true;
  TBitmap logo(40, 20, pf24bit);
  logo.Canvas()->Brush()->SetColor(clRed);
  logo.Canvas()->FillRect(TRect{0, 0, 40, 20});
  const PageFill page = [&] {
    // Height comes before width: 10583 is 40 pixels and 21167 is 80, twice the logo's own size, so
    // the shown picture and its full-size target differ.
    TReportImageItem* image = writer_.AddImageItem(0, 0, 10583, 21167);  // 80 x 40 pixels
    image->Picture()->Assign(&logo);
    image->Stretch = true;
    writer_.AddLineItem(30000, 0, 5000, 50800)->Position = lpTopEdge;
    writer_.AddShapeItem(40000, 0, 12700, 25400);
  };
  Document({page, page, page});
  std::set<std::string> sources;
  for (const char* name : {"RPT0001.HTM", "RPT0002.HTM", "RPT0003.HTM"}) {
    const std::string p = Path(name);
    EXPECT_EQ(XPath(p, "string(//div[1]/a/img/@width)", true), "80");
    EXPECT_EQ(XPath(p, "string(//div[1]/a/img/@height)", true), "40");
    EXPECT_EQ(XPath(p, "string(//div[3]/img/@width)", true), "96");
    EXPECT_EQ(XPath(p, "string(//div[3]/img/@height)", true), "48");
    for (const char* query : {"string(//div[1]/a/img/@src)", "string(//div[1]/a/@href)", "string(//div[2]/img/@src)",
                              "string(//div[3]/img/@src)"})
      sources.insert(XPath(p, query, true));
  }
  EXPECT_EQ(sources.size(), 4u);  // the logo, its full size, the line and the shape: once each
  for (const std::string& source : sources) {
    ASSERT_TRUE(fs::exists(Path(source))) << source;
    EXPECT_NE(printtest::Run("file -b '" + Path(source) + "'").find("JPEG"), std::string::npos) << source;
  }
  // The line's picture is W by max(2, H) (a 1-pixel line: 2 high), the shape's W by H.
  const std::string first = Path("RPT0001.HTM");
  // The commas and the space around the size keep a longer number, such as 1192x2, from matching.
  EXPECT_NE(printtest::Run("file -b '" + Path(XPath(first, "string(//div[2]/img/@src)", true)) + "'").find(", 192x2,"),
            std::string::npos);
  EXPECT_NE(printtest::Run("file -b '" + Path(XPath(first, "string(//div[3]/img/@src)", true)) + "'").find(", 96x48,"),
            std::string::npos);
  // The link leads to the picture at its natural 40 by 20, not at the stretched size.
  EXPECT_NE(printtest::Run("file -b '" + Path(XPath(first, "string(//div[1]/a/@href)", true)) + "'").find(", 40x20,"),
            std::string::npos);
  const String line = File("RPT0001.HTM");
  const auto at = line.find("<div style=\"left: 0px;top: 113px;");
  ASSERT_NE(at, String::npos) << line;
  // The search starts at the line's div, so that the size of another picture cannot satisfy it. A
  // top of 30000 is 113 pixels.
  EXPECT_NE(line.find("width=\"193\" height=\"2\"", at), String::npos);  // W + 1 by H + 1
}

// The folder does not exist, so the page file fails as soon as BeginPage opens it. The error names
// that page file and not the main one.
TEST_F(HTMLFormatTest, APageFileThatCannotBeCreatedEndsTheExport) {
  writer_.FileName = Root() + "/missing/report.htm";
  TMemoryStream stream;
  writer_.Stream = &stream;
  writer_.BeginDocument();
  try {
    writer_.BeginPage();
    // FAIL returns from the test and throws nothing, so the handler below does not catch it.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(String(e.what()), "File Error: " + Root() + "/missing/RPT0001.HTM");
  }
  writer_.AbandonDocument();
}

TEST_F(HTMLFormatTest, APageFileThatFailsMidwayReachesTheCallerAndIsClosedOnAbandon) {
  TMemoryStream stream;
  writer_.Stream = &stream;
  writer_.BeginDocument();
  writer_.BeginPage();
  Text(0, 0, "x");
  // Set after the page has begun and been filled, so the write that fails is one made by EndPage.
  FailNextFileWrite(ENOSPC);
  EXPECT_THROW(writer_.EndPage(), Exception);
  // Cleared so that the failure cannot reach the second document, which must succeed.
  ClearFileWriteFailure();
  writer_.AbandonDocument();
  EXPECT_EQ(stream.Size(), 0);
  // The writer starts the next document afresh.
  EXPECT_EQ(Document({[this] { Text(0, 0, "again"); }}), "");
  EXPECT_NE(File("RPT0001.HTM").find(">again</div>"), String::npos);
}

}  // namespace
