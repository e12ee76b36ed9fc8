// The PDF writer's texts and fonts, from page items built by hand: the operators worked out
// by hand in the decompressed content, the fonts as pdffonts lists them, texts and their
// positions as pdftotext reads them, non-Western encodings, embedded font files and links.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <sstream>

#include "platform/gui/FontMapping.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/ZStreams.h"
#include "report/export/ExtraDeviceRichEdit.h"
#include "report/export/PdfEncodingDifferences.h"
#include "report/export/tests/PdfItemsFixture.h"

namespace {

using pdftest::Qpdf;
using pdftest::Quoted;

using pdftest::BoxWord;
using pdftest::BoxWords;
using pdftest::kTop;

// Drives the PDF writer with text items and checks the result at three levels: the raw operators
// in the page content, the file's own objects, and what the poppler tools read back. A test sets
// the options first, then calls Begin, adds items and calls Finish, which closes the document,
// validates it and returns the readable form that Content narrows to page one. The writer and its
// output stream belong to the fixture, so a test that loops over several documents empties the
// stream before starting the next one. Two tests need no document and query the font name and
// encoding tables directly.
class PdfTextTest : public pdftest::PdfItemsTest {};

// Compares the whole page content, so an extra operator or a repeated state setting fails as
// surely as a wrong position. Baselines here are the box top less the font size: 735.3071 - 10 =
// 725.3071.
TEST_F(PdfTextTest, RunsOnOneBaselineShareOneArrayUntilOneStartsLeftOfTheEnd) {
  Begin();
  // Widths at 10 points from the face's advance widths (1/1000 em): eight "0" of 556, nine
  // "A" of 667, two "i" of 222 and six blanks of 278 make 125.63 points; the second text
  // starts 51375 mm thousandths (145.63 points) after the first, 20 points after its end.
  Text(kTop, 20000, 50000, "0000 0000 AAA AAA AAA i i");
  // Numbers inside a TJ array are thousandths of the font size and move left when positive. A gap
  // of 20 points at size 10 is therefore 20 / 10 x 1000 = 2000, written negative to move right.
  Text(kTop, 71375, 20000, "BBB");
  // It starts at 204.0946 points, while "BBB" runs from 202.3228 for 3 x 6.67 = 20.01 points, to
  // about 222.33. The text cannot continue the array and gets a text object with an absolute
  // position.
  Text(kTop, 72000, 10000, "C");  // left of the end of "BBB"
  const std::string content = Content(Finish("runs.pdf"));
  EXPECT_EQ(content,
            "0.000 0.000 0.000 rg\r\n/F0 10 Tf\r\n10 TL\r\nBT\r\n56.6929 725.3071 Td\r\n"
            "[(0000 0000 AAA AAA AAA i i)-2000.0(BBB)]TJ\r\nET\r\nBT\r\n204.0946 725.3071 Td\r\n[(C)]TJ\r\nET\r\n");
}

// A case makes a document of its own and looks for fragments instead of comparing the full
// content, so the fragments carry the line ends and neighbouring operators whose order matters.
// What must not be written goes into the second list.
TEST_F(PdfTextTest, TextLayoutsInTheContent) {
  const struct {
    const char* name;
    std::function<void(PdfTextTest&)> fill;
    std::vector<std::string> contains;
    std::vector<std::string> lacks;
  } cases[] = {
      {"clipped",
       [](PdfTextTest& t) { t.Text(kTop, 20000, 3000, "Far too long for its box"); },
       // The clip reaches 5 points below the box, 14.1732 points high; the text state is set
       // before it, so that it outlasts the clip's Q.
       {"10 TL\r\nq\r\n56.6929 716.1338 8.5039 19.1732 re W n\r\nBT\r\n", "]TJ\r\nET\r\nQ\r\n"},
       {}},
      {"fits", [](PdfTextTest& t) { t.Text(kTop, 20000, 60000, "Fits"); }, {"[(Fits)]TJ"}, {"W\r\n"}},
      {"background",
       [](PdfTextTest& t) {
         // The rectangle must come before the text or it would cover it. Filling and text share
         // one fill colour, which is why black is set again between the two.
         TReportTextItem* item = t.Text(kTop, 20000, 60000, "On yellow");
         item->Transparent = false;
         item->Color = clYellow;
       },
       // 60000 mm thousandths are 170.0788 points; the rectangle is 2 points wider.
       {"1.000 1.000 0.000 rg\r\n56.6929 721.1338 172.0788 14.1732 re f\r\n0.000 0.000 0.000 rg\r\n/F0 10 Tf\r\n"
        "10 TL\r\nBT\r\n"},
       {}},
      // A white background on paper nothing was drawn on would paint white on white.
      {"white background on bare paper",
       [](PdfTextTest& t) {
         // The boxes do not overlap, the second starting 10000 lower, so neither has anything
         // beneath it to hide. The colour is left unset, which the cases below show to mean white.
         t.Text(kTop, 20000, 60000, "On white")->Transparent = false;
         t.Text(kTop + 10000, 20000, 60000, "Below")->Transparent = false;
       },
       {"[(On white)]TJ", "[(Below)]TJ"},
       {" re", "1.000 1.000 1.000 rg"}},
      {"opaque row on bare paper shares one array",
       [](PdfTextTest& t) {
         // Skipping the white rectangles is what lets the two texts share an array: a path cannot
         // be painted inside a text object, so a rectangle for "Right" would have to end the one
         // begun by "Left".
         t.Text(kTop, 20000, 20000, "Left")->Transparent = false;
         t.Text(kTop, 50000, 20000, "Right")->Transparent = false;
       },
       {"[(Left)-", "(Right)]TJ\r\nET\r\n"},
       {" re", "BT\r\n85.0394"}},
      {"white background over a text",
       [](PdfTextTest& t) {
         // Both items fill the same box, so the second background has something to hide and must
         // be painted. The text object is closed first, and afterwards only the fill colour is
         // written again; font and leading outlast ET and are not repeated.
         t.Text(kTop, 20000, 60000, "Under");
         t.Text(kTop, 20000, 60000, "Over")->Transparent = false;
       },
       {"[(Under)]TJ\r\nET\r\n1.000 1.000 1.000 rg\r\n56.6929 721.1338 172.0788 14.1732 re f\r\n"
        "0.000 0.000 0.000 rg\r\nBT\r\n56.6929 725.3071 Td\r\n[(Over)]TJ"},
       {}},
      {"white background over a line just above",
       [](PdfTextTest& t) {
         // The line's box spans 19000 to 20000 and its stroke lies along the bottom edge, exactly
         // where the text's box begins. Boxes that merely touch must already count as drawn on, so
         // the background is expected here although the areas do not overlap.
         TReportLineItem* rule = t.writer_.AddLineItem(kTop - 1000, 20000, 1000, 60000);
         rule->Kind = rkLine;
         rule->Position = lpBottomEdge;
         rule->Weight = 1;
         t.Text(kTop, 20000, 60000, "Under the rule")->Transparent = false;
       },
       {"172.0788 14.1732 re f\r\n"},
       {}},
      {"underlined right-aligned lines",
       [](PdfTextTest& t) {
         // The item's own text stays empty; the lines come from the wrapped text. Underlines are
         // paths, so they are collected and stroked after ET, 2 points below their baselines.
         TReportTextItem* item = t.Text(kTop, 20000, 60000, "");
         item->WordWrap = true;
         item->Alignment = 2;
         item->Font()->SetStyle({fsUnderline});
         item->Font()->SetColor(clRed);
         // Td moves relative to the start of the current line, and T* returns to that start one
         // leading lower. The first line moves back 13.34 from the right edge; the second then
         // needs 13.34 - 5.56 = 7.78 forward, not -5.56.
         item->WrappedText()->Add("AA");     // 13.34 points
         item->WrappedText()->Add("0$\xB6");  // 5.56 points; the paragraph mark is dropped
       },
       // Right edge 226.7718; the baseline 725.3071, the leading 10 (11 less one).
       {"226.7718 725.3071 Td \r\n-13.34 0.0 Td (AA) Tj T*\r\n7.78 0.0 Td (0) Tj T*\r\nET\r\n"
        "1 w\r\n1.000 0.000 0.000 RG\r\n213.4318 723.3071 m\r\n226.7718 723.3071 l\r\n"
        "221.2118 713.3071 m\r\n226.7718 713.3071 l\r\n0.000 0.000 0.000 RG\r\nS\r\n"},
       {"$"}},
      {"memo with one tab stop",
       [](PdfTextTest& t) {
         TReportTextItem* item = t.Text(kTop, 20000, 100000, "");
         item->IsMemo = true;
         item->TabStopPositions()->Add("10000");  // 28.3465 points
         // The eight zeros are 44.48 points wide and run from 113.3859 to about 157.87, past the
         // multiple at 141.7323. The last tab therefore lands on 170.0788, a move of 56.6929 from
         // the start of the zeros.
         item->WrappedText()->Add("0\t0\t00000000\t0");
       },
       // "0" is 5.56 points. The stop is 28.3465 from the left (at 85.0394); further tabs go
       // to the next multiple of 28.3465 on the page: 113.3859, then 170.0788.
       {"56.6929 725.3071 Td \r\n0.0 0.0 Td (0) Tj \r\n28.3465 0.0 Td (0) Tj \r\n"
        "28.3465 0.0 Td (00000000) Tj \r\n56.6929 0.0 Td (0) Tj \r\n T* \r\n"},
       {}},
      {"escaped",
       [](PdfTextTest& t) { t.Text(kTop, 20000, 60000, "a(b)\\c"); },
       {"[(a\\(b\\)\\\\c)]TJ"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Finish takes the stream's entire contents as the file, so bytes left from the previous case
    // would end up in this one.
    out_.Clear();
    Begin();
    c.fill(*this);
    const std::string content = Content(Finish("layout.pdf"));
    for (const std::string& part : c.contains) EXPECT_NE(content.find(part), std::string::npos) << content;
    for (const std::string& part : c.lacks) EXPECT_EQ(content.find(part), std::string::npos) << content;
  }
}

// Text state survives ET, so "Two" writes nothing but its position. "Three" changes colour, size
// and leading, and "Four" changes them again along with the face, which brings a second font
// resource.
TEST_F(PdfTextTest, UnchangedColourFontAndLeadingAreWrittenOncePerTextObject) {
  Begin();
  Text(kTop, 20000, 20000, "One");
  Text(kTop + 10000, 20000, 20000, "Two");
  Text(kTop + 20000, 20000, 20000, "Three", 12)->Font()->SetColor(clBlue);
  Text(kTop + 30000, 20000, 30000, "Four", 10, "Times New Roman");
  // Two fonts that differ only in size share one resource.
  const std::string content = Content(Finish("state.pdf"));
  EXPECT_EQ(content,
            "0.000 0.000 0.000 rg\r\n/F0 10 Tf\r\n10 TL\r\nBT\r\n56.6929 725.3071 Td\r\n[(One)]TJ\r\n"
            "ET\r\nBT\r\n56.6929 696.9606 Td\r\n[(Two)]TJ\r\n"
            "ET\r\nBT\r\n0.000 0.000 1.000 rg\r\n/F0 12 Tf\r\n12 TL\r\n56.6929 666.6141 Td\r\n[(Three)]TJ\r\n"
            "ET\r\nBT\r\n0.000 0.000 0.000 rg\r\n/F1 10 Tf\r\n11 TL\r\n56.6929 640.2676 Td\r\n[(Four)]TJ\r\nET\r\n");
  ASSERT_EQ(writer_.FontTable().size(), 0u);  // forgotten with the document
}

// A TrueType name keeps the face without its blanks and puts the style after a comma. Otherwise
// the face is mapped to one of the PDF standard fonts: "Old Courier Mono" shows that containing a
// known name is enough, and unknown faces fall back to Times. The standard families differ in
// their style suffixes, Oblique for Courier and Helvetica but Italic for Times.
TEST_F(PdfTextTest, BaseFontNamesForTrueTypeAndStandardFaces) {
  const struct {
    const char* face;
    TFontStyles style;
    bool trueType;
    const char* name;
  } cases[] = {
      {"Liberation Serif", {fsBold, fsItalic}, true, "LiberationSerif,BoldItalic"},
      {"Arial", {fsBold}, true, "Arial,Bold"},
      {"Courier", {fsBold}, false, "Courier-Bold"},
      {"Arial", {fsItalic}, false, "Helvetica-Oblique"},
      {"Old Courier Mono", {fsBold, fsItalic}, false, "Courier-BoldOblique"},
      {"Wingdings", {}, false, "ZapfDingbats"},
      {"Unknown Face", {}, false, "Times-Roman"},
      {"Unknown Face", {fsBold}, false, "Times-Bold"},
      {"Unknown Face", {fsItalic}, false, "Times-Italic"},
      {"Unknown Face", {fsBold, fsItalic}, false, "Times-BoldItalic"},
      {"Times New Roman", {fsItalic}, false, "Times-Italic"},
  };
  for (const auto& c : cases) {
    TFont font;
    font.SetName(c.face);
    font.SetStyle(c.style);
    EXPECT_EQ(TPDFFormat::BaseFontName(font, c.trueType), c.name) << c.face;
  }
}

TEST_F(PdfTextTest, PdffontsListsTheFacesAndPdftotextTheTexts) {
  Options().AutoEmbedFonts = true;
  Begin();
  Text(kTop, 20000, 60000, "Plain words");
  Text(kTop + 10000, 20000, 60000, "Bold words")->Font()->SetStyle({fsBold});
  Text(kTop + 20000, 20000, 60000, "Serif words", 10, "Times New Roman");
  Finish("fonts.pdf");
  const std::string fonts = Run("pdffonts " + Quoted(file_));
  std::istringstream lines(fonts);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Two heading rows, the titles and the dashes, come before the three fonts, so the fonts start
  // at index 2.
  ASSERT_EQ(rows.size(), 5u) << fonts;
  // name, type, encoding, emb, sub, uni: Western fonts are not embedded.
  const auto columns = [](const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  };
  EXPECT_EQ(columns(rows[2]).at(0), "Arial");
  EXPECT_EQ(columns(rows[2]).at(1), "TrueType");
  EXPECT_EQ(columns(rows[2]).at(3), "no");
  EXPECT_EQ(columns(rows[3]).at(0), "Arial,Bold");
  EXPECT_EQ(columns(rows[4]).at(0), "TimesNewRoman");
  // The serif face's descriptor carries the serif flag.
  EXPECT_NE(bytes_.find("/FontName /TimesNewRoman\r\n/FontBBox [ 0 0 0 0 ] \r\n/Flags 34\r\n"), std::string::npos);
  EXPECT_EQ(Run("pdftotext -layout " + Quoted(file_) + " -").find("Plain words"), 0u);
  const std::string text = Run("pdftotext " + Quoted(file_) + " -");
  EXPECT_NE(text.find("Plain words\nBold words\nSerif words"), std::string::npos) << text;
}

// Single-word texts give one box per item, so the boxes can be matched to the items by index. The
// left edge, right edge and midpoint are checked respectively, which leaves the width of the words
// out of the expected values.
TEST_F(PdfTextTest, WordsSitWhereTheirItemsPlaceThem) {
  Begin();
  Text(kTop, 20000, 60000, "Left");
  Text(kTop + 10000, 20000, 60000, "Right")->Alignment = 2;
  Text(kTop + 20000, 20000, 60000, "Centre")->Alignment = 1;
  Finish("places.pdf");
  const std::vector<BoxWord> words = BoxWords(Run("pdftotext -bbox " + Quoted(file_) + " -"));
  ASSERT_EQ(words.size(), 3u);
  // 20000 mm thousandths are 56.6929 points, 80000 are 226.7717, the middle 141.7323.
  EXPECT_EQ(words[0].Text, "Left");
  EXPECT_NEAR(words[0].xMin, 56.6929, 0.5);
  EXPECT_NEAR(words[1].xMax, 226.7717, 0.5);
  EXPECT_NEAR((words[2].xMin + words[2].xMax) / 2, 141.7323, 0.5);
}

TEST_F(PdfTextTest, NonWesternCodePagesEncodeEmbedAndMeasureTheirOwnLetters) {
  const struct {
    int codePage;
    int charset;
    std::size_t differences;
    const char* utf8;
  } cases[] = {
      {1251, 204, 96, "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB"},  // a Cyrillic word
      {1253, 161, 72, "\xCE\x97\xCE\xBC\xCE\xB5\xCF\x81\xCE\xBF\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xB9\xCE\xBF"},  // Greek
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    // The item's text is held as single bytes of this code page, so the scope has to last from
    // creating the item until the document has been written and read back.
    AnsiCodePageScope codePage(c.codePage);
    out_.Clear();
    Options().AutoEmbedFonts = true;
    Begin();
    TReportTextItem* item = Text(kTop, 20000, 100000, FromUtf8(c.utf8, c.codePage), 12);
    item->AutoSize = true;
    const std::string qdf = Finish("code-page.pdf");
    const std::string charset = std::to_string(c.charset);
    EXPECT_NE(bytes_.find("/FontName /Arial-" + charset + "\r\n"), std::string::npos);
    const std::size_t differences = bytes_.find("/Differences [\r\n");
    ASSERT_NE(differences, std::string::npos);
    const std::string table = bytes_.substr(differences, bytes_.find("]\r\n", differences) - differences);
    // Glyph names start with a slash, and so does the /Differences key at the front of the cut-out
    // table; the one subtracted is that key.
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '/')) - 1, c.differences);

    const std::string fonts = Run("pdffonts " + Quoted(file_));
    EXPECT_NE(fonts.find("TrueType          Custom           yes"), std::string::npos) << fonts;
    const std::vector<BoxWord> words = BoxWords(Run("pdftotext -bbox " + Quoted(file_) + " -"));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].Text, c.utf8);
    // The reference width is measured with the family substituted for Arial. At 1000 pixels per em
    // the advance is in thousandths of an em, so x 12 / 1000 gives points at size 12. Kerning is
    // off because the PDF places letters by their single widths, without pair adjustments.
    QFont font(QString::fromStdString(SubstituteFamily("Arial")));
    font.setPixelSize(1000);
    font.setKerning(false);
    const double advance = QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(c.utf8)) * 12 / 1000;
    EXPECT_NEAR(words[0].xMax - words[0].xMin, advance, 0.5);
  }
}

// Rebuilds the expected codes from the code page conversion: a code belongs in the table when it
// is defined and its character differs from the one the default code page gives. The listed
// exceptions are codes that differ but have no entry. Comparing the vectors also demands ascending
// order without duplicates, while the fixed sizes would catch a change in the conversion itself.
TEST_F(PdfTextTest, EncodingTablesHoldEveryDifferingCodeOfTheirPage) {
  const struct {
    int charset;
    int codePage;
    std::size_t size;
    std::vector<int> leftOut;
  } cases[] = {{161, 1253, 72, {}},         {238, 1250, 53, {}}, {204, 1251, 96, {}},
               {177, 1255, 54, {215, 216}}, {186, 1257, 58, {}}, {162, 1254, 6, {}},
               {178, 1256, 61, {152, 170, 192}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    std::vector<int> expected;
    for (int code = 128; code <= 255; ++code) {
      const String byte(1, static_cast<char>(code));
      const String character = ToUtf8(byte, c.codePage);
      // Undefined codes decode to U+FFFD, or to the C1 control of their own number.
      const bool control = character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
                           static_cast<unsigned char>(character[1]) < 0xA0;
      const bool defined = character != "\xEF\xBF\xBD" && !control;
      if (defined && character != AnsiToUtf8(byte) &&
          std::find(c.leftOut.begin(), c.leftOut.end(), code) == c.leftOut.end())
        expected.push_back(code);
    }
    std::vector<int> codes;
    for (const TGlyphDifference& entry : EncodingDifferences(c.charset)) codes.push_back(entry.Code);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(codes.size(), c.size);
  }
  // The Turkish page is small enough to check by name. At 208, for instance, it has G with breve
  // where the Western page has Eth.
  std::vector<std::string> turkish;
  for (const TGlyphDifference& entry : EncodingDifferences(162))
    turkish.push_back(std::to_string(entry.Code) + " /" + entry.Name);
  EXPECT_EQ(turkish, (std::vector<std::string>{"208 /Gbreve", "221 /Idotaccent", "222 /Scedilla", "240 /gbreve",
                                                "253 /dotlessi", "254 /scedilla"}));
  EXPECT_TRUE(EncodingDifferences(0).empty());
  EXPECT_STREQ(EncodingDifferences(204)[0].Name, "afii10051");  // 128: Cyrillic capital dje
}

TEST_F(PdfTextTest, EncryptedLinksAndFontFilesDecryptToTheirPlainBytes) {
  Options().UserPassword = "u";
  Options().OwnerPassword = "o";
  // With automatic embedding off, the font file can come only from the explicit list, which also
  // embeds a face used for Western text.
  Options().AutoEmbedFonts = false;
  Options().FontsToEmbed()->Add("Arial");
  Begin();
  // The whole text of the item becomes the link target, including the word before the address.
  const String url = "See http://example.com/pay";
  Text(kTop, 20000, 100000, url);
  TReportTextItem* memo = Text(kTop + 10000, 20000, 100000, "");
  memo->IsMemo = true;  // memos make no links
  memo->WrappedText()->Add("http://example.com/memo");
  const std::string qdf = Finish("encrypted.pdf", "u");
  EXPECT_NE(qdf.find("/URI (See http://example.com/pay)"), std::string::npos);
  EXPECT_EQ(qdf.find("/URI (http://example.com/memo)"), std::string::npos);
  const std::string text = Run("pdftotext -upw u " + Quoted(file_) + " -");
  EXPECT_NE(text.find("See http://example.com/pay"), std::string::npos) << text;

  // The font file: decrypted with its object's key and inflated, the face's file, as long as
  // /Length1 says.
  int fontFile = 0;
  // An embedded font file is recognised by its /Length1 entry. The object number is kept because
  // the stream's key depends on it; 0 means none was found.
  for (const auto& [number, object] : pdf_.Objects)
    if (object.Text.find("/Length1 ") != std::string::npos) fontFile = number;
  ASSERT_NE(fontFile, 0);
  const pdftest::PdfObject& object = pdf_.Objects[fontFile];
  const std::vector<Byte> face = FontFileData("Arial", {});
  EXPECT_EQ(pdftest::NumberAfter(object.Text, "/Length1 "), static_cast<long long>(face.size()));
  TMemoryStream data;
  const std::string encrypted = pdftest::StreamData(object);
  data.WriteBuffer(encrypted.data(), static_cast<Integer>(encrypted.size()));
  // Finish has ended the document, so a new one is begun merely to have the encryption set up. The
  // fixture's fixed clock keeps the file identifier the same. The file's bytes and objects were
  // copied earlier and are not affected.
  writer_.BeginDocument();  // the same options give the same document key
  // The cipher is its own inverse, so encrypting the stream a second time restores the compressed
  // data. Inflating has to come after this, since the writer compresses first and encrypts last.
  writer_.Encryption()->EncryptStream(data, fontFile, 0);
  writer_.AbandonDocument();
  const std::string inflated =
      ZDecompressStr(std::string(reinterpret_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.Size())));
  EXPECT_EQ(inflated, std::string(face.begin(), face.end()));
}

TEST_F(PdfTextTest, RichTextIsPlainArialTextOrAPictureOfItself) {
  TStringStream rtf(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 General (ledger)\par costs\par})");
  for (bool asImage : {false, true}) {
    SCOPED_TRACE(asImage);
    out_.Clear();
    Options().RichTextAsImage = asImage;
    Options().RichEditPixelFormat = pf1bit;
    Begin();
    TReportRichTextItem* item = writer_.AddRichTextItem(kTop, 20000, 10000, 60000);
    item->Kind = rkRichText;
    auto richEdit = std::make_unique<TExtraDeviceRichEdit>(&rtf);
    // Beyond the end of this short text, so the whole of it is included.
    richEdit->EndCharPos = 100;
    // The item takes over the rich edit; the local pointer is empty from here on.
    item->SetRichEdit(std::move(richEdit));
    const std::string content = Content(Finish("rich.pdf"));
    const std::string text = Run("pdftotext " + Quoted(file_) + " -");
    // 60 mm at 300 dots per inch are 708.7 pixels and 10 mm are 118.1, rounded to 709 x 118. In
    // the text form below, the font is written at size 9 although the source asks for 10 points
    // (\fs20 counts half points).
    if (asImage) {
      // Drawn at 300 dots per inch, one bit per pixel: a picture of 60 x 10 mm, no text.
      const std::string images = Run("pdfimages -list " + Quoted(file_));
      EXPECT_NE(images.find("image     709   118  gray    1   1"), std::string::npos) << images;
      EXPECT_EQ(text.find("costs"), std::string::npos);
    } else {
      // At the item's left, the top in whole points less 10: 792 - 57 - 10 = 725; the
      // parentheses escaped, each paragraph on a line of its own.
      EXPECT_NE(content.find("BT\r\n/F0 9 Tf\r\n"), std::string::npos) << content;
      EXPECT_NE(content.find("56.6929 725 Td (General \\(ledger\\)) Tj T* (costs) Tj \r\nET\r\n"),
                std::string::npos)
          << content;
      EXPECT_NE(text.find("General (ledger)\ncosts"), std::string::npos) << text;
    }
  }
}

}  // namespace
