// The RTF reader and writer: every supported attribute survives read → write → read; the
// written bytes are checked against hand-worked RTF; damaged input loads what it can.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <QtGui/QTextList>
#include <functional>

#include "platform/gui/Application.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/richedit/tests/RichTextSamples.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace richtext;

// GoogleTest calls SetUp before each test body, so the Qt application is asked for before a test
// makes a document, font or image, which Qt GUI code relies on.
class RtfTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApplication(); }
};

// Reads RTF into a new document. The EXPECT does not stop the test, so the document comes back
// even when the read reports failure and the caller's own comparisons still run. Callers with
// damaged input therefore also require LoadRtf to return true.
std::unique_ptr<QTextDocument> Load(const std::string& rtf) {
  auto doc = std::make_unique<QTextDocument>();
  EXPECT_TRUE(LoadRtf(rtf, *doc)) << rtf;
  return doc;
}

// Reads, writes and reads again, returning the second document. A property the writer leaves out,
// or writes in a form the reader does not take, is missing from the result.
std::unique_ptr<QTextDocument> RoundTrip(const std::string& rtf) {
  const auto first = Load(rtf);
  return Load(WriteRtf(*first));
}

// The format of the first character of the text.
QTextCharFormat CharAt(const QTextDocument& doc, int pos = 1) {
  // QTextCursor takes a non-const document even for reading. The cast is sound as long as this
  // function only moves the cursor and reads its format.
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // A cursor reports the format of the character just before it, so position n describes the
  // character at index n - 1. The default 1 is the first character, and 8 is the one at index 7.
  c.setPosition(pos);
  return c.charFormat();
}

// Decodes UTF-8. The tests spell characters outside ASCII as byte escapes, which keeps the
// expected text independent of the encoding the compiler assumes for the source.
QString Wide(const char* utf8) { return QString::fromUtf8(utf8); }

// The opening brace of the document group stays unclosed here, so each user must append a body and
// the final "}". The empty first colour entry is index 0, which makes \cf1 red and \cf2 blue.
const std::string Head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// The words go straight after \pard and must begin with a backslash to end that control word. The
// check runs on the first character, once after reading and once after the round trip.
struct CharCase {
  const char* name;
  const char* words;
  std::function<bool(const QTextCharFormat&)> check;
};

// Each row sets one attribute through control words and judges it by the Qt format it gives. The
// "off" rows switch an attribute on first, so a reader that ignored the second word would fail
// them.
TEST_F(RtfTest, EveryCharacterAttributeSurvivesARoundTrip) {
  const CharCase cases[] = {
      {"bold", "\\b", [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
      {"bold off", "\\b\\b0", [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Normal; }},
      {"italic", "\\i", [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {"underline", "\\ul", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
      {"underline none", "\\ul\\ulnone", [](const QTextCharFormat& f) { return !f.fontUnderline(); }},
      {"strike-out", "\\strike", [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
      {"size in half points", "\\fs21", [](const QTextCharFormat& f) { return f.fontPointSize() == 10.5; }},
      {"face", "\\f1", [](const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0) == "Times New Roman"; }},
      {"colour", "\\cf1", [](const QTextCharFormat& f) { return f.foreground().color() == QColor(255, 0, 0); }},
      {"back colour", "\\cb2", [](const QTextCharFormat& f) { return f.background().color() == QColor(0, 0, 255); }},
      {"highlight", "\\highlight1", [](const QTextCharFormat& f) { return f.background().color() == QColor(255, 0, 0); }},
      {"protected", "\\protect", [](const QTextCharFormat& f) { return f.boolProperty(ProtectedProperty); }},
      {"plain resets", "\\b\\i\\cf1\\plain", [](const QTextCharFormat& f) {
         // \plain must take the colour away rather than set it to black, hence the test for a
         // missing property. The size returns to RTF's default of 24 half points, which is 12
         // points.
         return f.fontWeight() == QFont::Normal && !f.fontItalic() && !f.hasProperty(QTextFormat::ForegroundBrush) &&
                f.fontPointSize() == 12;
       }},
  };
  for (const CharCase& c : cases) {
    // The space before "Xy" only ends the last control word and is not text. \plain cannot be used
    // for this here, because it would reset the attribute under test.
    const std::string rtf = Head + "\\pard" + c.words + " Xy\\par}";
    // Checking the plain read first separates a reader fault from a writer fault: if only the
    // later check fails, the loss happened in writing or in reading what was written.
    EXPECT_TRUE(c.check(CharAt(*Load(rtf)))) << c.name << " read";
    const auto doc = RoundTrip(rtf);
    // Catches a control word or delimiter leaking into the text, and an extra empty paragraph made
    // from the closing \par.
    EXPECT_EQ(doc->toPlainText(), "Xy") << c.name;
    EXPECT_TRUE(c.check(CharAt(*doc))) << c.name << " after writing: " << WriteRtf(*Load(rtf));
  }
}

// Like CharCase, but the check gets the whole block, because numbering hangs on the block's text
// list and not only on its format.
struct ParaCase {
  const char* name;
  const char* words;
  std::function<bool(const QTextBlock&)> check;
};

TEST_F(RtfTest, EveryParagraphPropertySurvivesARoundTrip) {
  // The checks below capture this lambda by reference, so it has to live as long as the table of
  // cases does.
  auto fmt = [](const QTextBlock& b) { return b.blockFormat(); };
  const ParaCase cases[] = {
      {"centred", "\\qc", [&](const QTextBlock& b) { return fmt(b).alignment() == Qt::AlignHCenter; }},
      {"right", "\\qr", [&](const QTextBlock& b) { return fmt(b).alignment() == Qt::AlignRight; }},
      {"justified", "\\qj", [&](const QTextBlock& b) { return fmt(b).alignment() == Qt::AlignJustify; }},
      // 1 cm = 567 twips, 1 inch = 1440.
      {"indents in cm", "\\li567\\ri1134\\fi-283", [&](const QTextBlock& b) {
         // Qt holds margins and indents as floating-point lengths in its own unit. Turning them
         // back into twips lets them be compared with the numbers written in the RTF.
         return UnitsToTwips(fmt(b).leftMargin()) == 567 && UnitsToTwips(fmt(b).rightMargin()) == 1134 &&
                UnitsToTwips(fmt(b).textIndent()) == -283;
       }},
      {"spacing", "\\sb1440\\sa240", [&](const QTextBlock& b) {
         return UnitsToTwips(fmt(b).topMargin()) == 1440 && UnitsToTwips(fmt(b).bottomMargin()) == 240;
       }},
      {"rule 1.5 lines", "\\sl360\\slmult1", [&](const QTextBlock& b) {
         // With \slmult1 the value counts 240ths of a line: 360 / 240 gives 150 percent, 480 gives
         // 200 and 300 gives 125.
         return fmt(b).lineHeightType() == QTextBlockFormat::ProportionalHeight && fmt(b).lineHeight() == 150;
       }},
      {"rule double", "\\sl480\\slmult1", [&](const QTextBlock& b) { return fmt(b).lineHeight() == 200; }},
      {"rule multiple", "\\sl300\\slmult1", [&](const QTextBlock& b) { return fmt(b).lineHeight() == 125; }},
      {"rule at least", "\\sl300\\slmult0", [&](const QTextBlock& b) {
         // With \slmult0 the value is a length in twips and its sign picks the rule: 300 means at
         // least 300 twips, while -300 in the next case means exactly 300, stored without the
         // sign.
         return fmt(b).lineHeightType() == QTextBlockFormat::MinimumHeight && UnitsToTwips(fmt(b).lineHeight()) == 300;
       }},
      {"rule exactly", "\\sl-300\\slmult0", [&](const QTextBlock& b) {
         return fmt(b).lineHeightType() == QTextBlockFormat::FixedHeight && UnitsToTwips(fmt(b).lineHeight()) == 300;
       }},
      {"tab kinds", "\\tx720\\tqr\\tx2880\\tqc\\tx4320\\tqdec\\tx5000", [&](const QTextBlock& b) {
         // A kind word such as \tqr applies to the next \tx alone. The first stop has no kind
         // word, so only its position is checked.
         const auto t = fmt(b).tabPositions();
         return t.size() == 4 && UnitsToTwips(t[0].position) == 720 && t[1].type == QTextOption::RightTab &&
                t[2].type == QTextOption::CenterTab && t[3].type == QTextOption::DelimiterTab &&
                UnitsToTwips(t[3].position) == 5000;
       }},
      {"bullet with offset", "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent720{\\pntxtb\\'b7}}\\fi-720\\li720",
       [&](const QTextBlock& b) {
         // The numbering offset is compared with 720 directly, without UnitsToTwips, so the
         // property must hold twips, unlike the margins and indents in the block format.
         return b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc &&
                fmt(b).intProperty(NumberingTabProperty) == 720 && UnitsToTwips(fmt(b).textIndent()) == -720;
       }},
      {"numbered", "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}",
       [&](const QTextBlock& b) { return b.textList() && b.textList()->format().style() == QTextListFormat::ListDecimal; }},
  };
  for (const ParaCase& c : cases) {
    // Some cases end in a closing brace, after which a bare space would count as text. \plain
    // gives the space a control word to end in each case, and it resets character formatting only,
    // leaving the paragraph properties alone.
    const std::string rtf = Head + "\\pard" + c.words + "\\plain Xy\\par}";
    // The temporary document lives until the end of this statement, so its block is valid during
    // the check. Storing the block without keeping the document would leave it dangling.
    EXPECT_TRUE(c.check(Load(rtf)->begin())) << c.name << " read";
    const auto doc = RoundTrip(rtf);
    EXPECT_EQ(doc->toPlainText(), "Xy") << c.name;
    EXPECT_TRUE(c.check(doc->begin())) << c.name << " after writing: " << WriteRtf(*Load(rtf));
  }
}

TEST_F(RtfTest, ThirtyTwoTabStopsSurvive) {
  std::string words;
  // Stops run from 360 to 11520 twips in equal steps, so the last one checked below must be 32 *
  // 360.
  for (int i = 1; i <= 32; ++i) words += "\\tx" + IntToStr(i * 360);
  const auto doc = RoundTrip(Head + "\\pard" + words + " a\\tab b\\par}");
  const auto tabs = doc->begin().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 32);
  EXPECT_EQ(UnitsToTwips(tabs[31].position), 32 * 360);
  EXPECT_EQ(doc->toPlainText(), "a\tb");
}

// Compares the whole output byte for byte, so a change in the order of control words, in line ends
// or in the header breaks this test even when the RTF still means the same.
TEST_F(RtfTest, WritesTheExpectedBytes) {
  QTextDocument doc;
  // The default font supplies what the inserted runs leave unset: 10 points becomes \fs20, and
  // Arial becomes the only font table entry.
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor c(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(255, 0, 0));
  c.insertText("Gr", bold);
  c.insertText(Wide("\xC3\xBC\xC3\x9F \xE2\x82\xAC \xD0\x96 {x}\\"), QTextCharFormat());
  EXPECT_EQ(WriteRtf(doc),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
            "\\pard \\plain\\f0\\fs20\\b\\cf1 Gr\\plain\\f0\\fs20 \\'fc\\'df \\'80 \\u1046? \\{x\\}\\\\\\par\r\n}\r\n");
}

TEST_F(RtfTest, ARangeIsWrittenAlone) {
  const auto doc = Load(Head + "\\pard one\\par\\pard\\b two\\par\\pard three\\par}");
  // The text is "one", "two" and "three" with a paragraph break after each of the first two, so
  // "two" starts at 4 and "th" fills 8 and 9. The second number is an end position, not a length,
  // and is itself excluded.
  const auto part = Load(WriteRtf(*doc, 4, 10));  // "two\nth"
  EXPECT_EQ(part->toPlainText(), "two\nth");
  EXPECT_EQ(CharAt(*part).fontWeight(), QFont::Bold);
}

TEST_F(RtfTest, CodePagesAndUnicode) {
  struct Case {
    const char* name;
    std::string rtf;
    const char* text;
  } cases[] = {
      {"ansi code page", "{\\rtf1\\ansi\\ansicpg1252 \\'80\\'e4}", "\xE2\x82\xAC\xC3\xA4"},
      {"cyrillic page", "{\\rtf1\\ansi\\ansicpg1251 \\'c6}", "\xD0\x96"},
      {"font charset", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1\\'e1\\f0\\'e1}", "\xCE\xB1\xC3\xA1"},
      {"unicode with fallback", "{\\rtf1\\uc1\\u1046?\\u-3913?x}", "\xD0\x96\xEF\x82\xB7x"},
      {"uc2 skips two", "{\\rtf1\\uc2\\u1046\\'3f\\'3fx}", "\xD0\x96x"},
      {"uc0", "{\\rtf1\\uc0\\u1046 x}", "\xD0\x96x"},
      {"surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
      {"escapes", "{\\rtf1 a\\\\b\\{c\\}\\~d\\tab e\\line f}", "a\\b{c}\xC2\xA0" "d\te\xE2\x80\xA8" "f"},
      // Double-byte pages: a lead byte and its trail byte make one character, and the trail
      // byte may come as a plain character.
      {"shift-jis by \\ansicpg", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83e x}", "\xE3\x81\x82\xE3\x83\x86 x"},
      {"shift-jis by \\fcharset", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 Mincho;}}\\f1\\'93\\'fa\\f0\\'e9}", "\xE6\x97\xA5\xC3\xA9"},
      {"gbk, big5, uhc", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 A;}{\\f1\\fcharset136 B;}{\\f2\\fcharset129 C;}}"
                        "\\f0\\'d6\\'d0\\f1\\'a4\\'a4\\f2\\'b0\\'a1}", "\xE4\xB8\xAD\xE4\xB8\xAD\xEA\xB0\x80"},
      {"unicode with a double-byte fallback", "{\\rtf1\\ansicpg932\\uc2\\u26085\\'93\\'fa\\uc1 x}", "\xE6\x97\xA5x"},
      {"a lead byte cut off", "{\\rtf1\\ansicpg932 \\'82}", "?"},
      {"an invalid pair", "{\\rtf1\\ansicpg932 \\'85\\'40a}", "?a"},
  };
  for (const Case& c : cases) {
    const auto doc = Load(c.rtf);
    // Raw text keeps U+00A0 and U+2028 as they are. toPlainText would turn them into a space and a
    // newline and hide a wrong character.
    EXPECT_EQ(doc->toRawText(), Wide(c.text)) << c.name;
    // The expected text is the same as for the first read, so a character decoded through one code
    // page must survive whichever escape the writer picks for it.
    EXPECT_EQ(RoundTrip(c.rtf)->toRawText(), Wide(c.text)) << c.name;
  }
}

TEST_F(RtfTest, DestinationsLinksObjectsAndPictures) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray png;
  {
    QTextDocument tmp;
    // The name given here must be the one passed to insertImage, because the document finds the
    // pixels of an image through its resource name.
    tmp.addResource(QTextDocument::ImageResource, QUrl("x"), image);
    QTextCursor(&tmp).insertImage("x");
    const std::string out = WriteRtf(tmp);
    // Shows that an image held only as a document resource is written as PNG data. An ASSERT ends
    // the test here, before the longer checks.
    ASSERT_NE(out.find("\\pngblip"), std::string::npos);
  }
  // This exact string is searched for in the written output, so the object group must be kept
  // character for character, including its nested groups and spacing.
  const std::string object = "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw100{\\*\\objdata 0102}{\\result {\\rtlch kept}}}";
  const std::string rtf = Head +
                          "{\\*\\generator Some Writer;}{\\info{\\title T}}{\\stylesheet{\\s1 Heading;}}"
                          "{\\*\\unknowndest hidden}\\pard before "
                          "{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a\"}}{\\fldrslt{\\ul link}}} after " +
                          object + " end\\par}";
  const auto doc = Load(rtf);
  // The generator, info, style sheet and unknown \* groups must add no text. The object counts as
  // a single replacement character, and its result text "kept" must not appear.
  EXPECT_EQ(doc->toPlainText(), QString("before link after ") + QChar::ObjectReplacementCharacter + " end");
  // "before " fills indexes 0 to 6, so position 8 reports the "l" of "link". Position 13 below
  // reports the "a" of "after", which shows that the anchor ends with the field.
  EXPECT_EQ(CharAt(*doc, 8).anchorHref(), "http://example.com/a");
  EXPECT_FALSE(CharAt(*doc, 13).isAnchor());
  const std::string written = WriteRtf(*doc);
  EXPECT_NE(written.find(object), std::string::npos) << written;
  const auto again = Load(written);
  EXPECT_EQ(again->toPlainText(), doc->toPlainText());
  EXPECT_EQ(CharAt(*again, 8).anchorHref(), "http://example.com/a");
  // Writing a second time shows that the object was kept on the second read as well, and not
  // merely passed through once.
  EXPECT_NE(WriteRtf(*again).find(object), std::string::npos);
}

// Tables are read as tables: cells at their edges, borders, a cell merged across columns and
// one merged down two rows, a table nested in a cell; written back, they read the same again.
TEST_F(RtfTest, TablesReadAsTables) {
  // The \pard after the table clears \intbl, so "after" starts a paragraph outside the table
  // instead of another cell.
  const std::string rtf = Head + "before\\par " + richtext_samples::TableRtf() + "\\pard after\\par}";
  // One set of checks serves both documents. An ASSERT in a lambda returns from the lambda only,
  // so the round trip is still checked when the first read fails; the trace text tells which of
  // the two failed.
  const auto check = [&](const QTextDocument& doc, const char* what) {
    SCOPED_TRACE(what);
    // Lists direct children only. The nested table is a child of the outer table's frame, so
    // exactly one frame is expected here, and a second would mean the nested table had landed
    // outside its cell.
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    const auto* table = qobject_cast<QTextTable*>(frames[0]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 3);
    const auto text = [](const QTextTableCell& cell) {
      QTextCursor c = cell.firstCursorPosition();
      c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      // selectedText marks paragraph ends with U+2029, and Qt marks frame starts and ends with
      // U+FDD0 and U+FDD1. Replacing them makes stray paragraphs or tables in a cell visible in a
      // failure message.
      return c.selectedText().replace(QChar::ParagraphSeparator, '|').replace(QChar(0xFDD0), '#').replace(QChar(0xFDD1), '#');
    };
    EXPECT_EQ(text(table->cellAt(0, 0)), "A1");
    EXPECT_EQ(text(table->cellAt(0, 1)), "B1");
    EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
    // Only the start is compared for merged cells, which leaves open whether the empty cells
    // merged into them add paragraphs after the text.
    EXPECT_TRUE(text(table->cellAt(0, 2)).startsWith("C1"));
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 2);
    EXPECT_TRUE(text(table->cellAt(1, 0)).startsWith("A2"));
    EXPECT_EQ(text(table->cellAt(2, 2)), "C3");
    const QList<QTextFrame*> inner = frames[0]->childFrames();
    ASSERT_EQ(inner.size(), 1);
    const auto* nested = qobject_cast<QTextTable*>(inner[0]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->rows(), 1);
    EXPECT_EQ(nested->columns(), 2);
    EXPECT_EQ(text(nested->cellAt(0, 0)), "n1");
    EXPECT_EQ(text(nested->cellAt(0, 1)), "n2");
    // The paragraph "B3" comes before the nested table in the same cell, so the cell must begin at
    // an earlier position than the table.
    EXPECT_EQ(table->cellAt(2, 1).firstPosition() < nested->firstPosition(), true);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // \cellx gives right edges, while the format holds widths, so each width is a difference: 2000
    // - 0, 4500 - 2000 and 7000 - 4500.
    EXPECT_EQ(UnitsToTwips(widths[0].rawValue()), 2000);
    EXPECT_EQ(UnitsToTwips(widths[1].rawValue()), 2500);
    EXPECT_EQ(UnitsToTwips(widths[2].rawValue()), 2500);
    EXPECT_EQ(UnitsToTwips(table->cellAt(2, 0).format().toTableCellFormat().topBorder()), 30);
    EXPECT_EQ(UnitsToTwips(nested->cellAt(0, 1).format().toTableCellFormat().rightBorder()), 30);
    const QList<QTextLength> nestedWidths = nested->format().columnWidthConstraints();
    ASSERT_EQ(nestedWidths.size(), 2);
    // The nested row starts at \trleft2108, so its edges at 2908 and 3908 give widths of 800 and
    // 1000. Measuring from zero would make the first cell 2908 wide.
    EXPECT_EQ(UnitsToTwips(nestedWidths[0].rawValue()), 800);
    EXPECT_EQ(UnitsToTwips(nestedWidths[1].rawValue()), 1000);
    EXPECT_EQ(doc.firstBlock().text(), "before");
    EXPECT_EQ(doc.lastBlock().text(), "after");
    // simplified() folds runs of white space into single spaces, so this checks the reading order
    // of the cells without fixing how many breaks the frames add.
    EXPECT_EQ(doc.toPlainText().simplified(), "before A1 B1 C1 A2 A3 B3 n1 n2 C3 after");
  };
  const auto doc = Load(rtf);
  check(*doc, "read");
  check(*Load(WriteRtf(*doc)), "written and read again");
}

// Pictures in the forms other writers use: a drawing shape's picture (its fallback result not
// read twice), a device-independent bitmap, \*\picprop and \*\blipuid groups beside the data
// (their digits are not the picture's); a metafile, which cannot be shown, is kept as it came
// so that a re-save loses nothing.
TEST_F(RtfTest, PicturesOfOtherWriters) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(QColor(0, 128, 255));
  // One pixel that differs from the rest makes flipped rows or swapped colour channels show up in
  // the pixel checks at the end of the loop.
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  QByteArray pngBytes;
  {
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding the PNG here keeps the test free of image files and ties the data to the pixels
    // checked later.
    image.save(&buffer, "PNG");
  }
  const std::string png = pngBytes.toHex().toStdString();
  // The DIB: a 40-byte header, 2x2 at 24 bits, rows bottom-up and padded to four bytes.
  const std::string dib =
      "28000000" "02000000" "02000000" "0100" "1800" "00000000" "10000000" "00000000" "00000000" "00000000" "00000000"
      "ff8000" "ff8000" "0000"   // bottom row: two blue pixels (BGR)
      "0000ff" "ff8000" "0000";  // top row: red, blue
  const std::string metafile = "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal600\\pichgoal600 0100090000035000}";
  struct Case {
    const char* name;
    std::string rtf;
    int width;  // twips of the picture shown, 0 for none
  } cases[] = {
      {"shape picture", "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright900\\shpbottom600{\\sp{\\sn shapeType}{\\sv 75}}"
                        "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip " + png + "}}}"
                        "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw2\\pich2 " + png + "}}}}"
                        "{\\shprslt{\\*\\do\\dobxcolumn}{\\pict\\pngblip " + png + "}}}", 900},
      {"shape without picture: its result", "{\\shp{\\*\\shpinst\\shpright900{\\sp{\\sn shapeType}{\\sv 1}}}"
                                            "{\\shprslt{\\pict\\pngblip\\picwgoal450 " + png + "}}}", 450},
      {"device-independent bitmap", "{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal300\\pichgoal300 " + dib + "}", 300},
      {"picture properties and blip id beside the data", "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}}{\\*\\blipuid 0123456789abcdef0123456789abcdef}\\pngblip\\picwgoal150 " + png + "}}"
                                  "{\\nonshppict" + metafile + "}", 150},
      {"metafile kept", metafile, 0},
  };
  for (const Case& c : cases) {
    // The letters around the picture show that the reader leaves the picture's groups at the right
    // brace: text lost after the picture or digits leaking out of it would change the result.
    const auto doc = Load("{\\rtf1 a" + c.rtf + "b}");
    // Exactly one replacement character is allowed. The first case holds the picture three times,
    // as fill, as shape picture and as fallback result, and reading more than one of them would
    // fail here.
    ASSERT_EQ(doc->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b") << c.name;
    const QTextCharFormat f = CharAt(*doc, 2);
    // Zero marks a group that is kept but not shown. It must stand in the text without an image
    // format and come out unchanged from two successive writes; the image checks below do not
    // apply to it.
    if (c.width == 0) {
      EXPECT_FALSE(f.isImageFormat()) << c.name;
      const std::string written = WriteRtf(*doc);
      EXPECT_NE(written.find(c.rtf), std::string::npos) << c.name << written;
      EXPECT_NE(WriteRtf(*Load(written)).find(c.rtf), std::string::npos) << c.name;
      continue;
    }
    ASSERT_TRUE(f.isImageFormat()) << c.name;
    // The shown width comes from the shape's sides in the first case, 900 - 0. Where the shape has
    // no picture, the result's own \picwgoal450 counts instead of the shape's 900.
    EXPECT_EQ(UnitsToTwips(f.toImageFormat().width()), c.width) << c.name;
    // The reader chooses the image name, so the pixels are looked up through the name in the
    // format rather than through a fixed one.
    const QImage read = doc->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
    ASSERT_EQ(read.size(), QSize(2, 2)) << c.name;
    // In the bitmap the red pixel is in the last row stored. Without turning the rows over it
    // would land at (0, 1) and this check would find blue.
    EXPECT_EQ(read.pixelColor(0, 0), QColor(255, 0, 0)) << c.name;
    EXPECT_EQ(read.pixelColor(1, 1), QColor(0, 128, 255)) << c.name;
  }
}

TEST_F(RtfTest, PicturesRoundTrip) {
  QTextDocument doc;
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  doc.addResource(QTextDocument::ImageResource, QUrl("img"), image);
  QTextImageFormat f;
  f.setName("img");
  // The display size differs from the 4 by 3 pixels on purpose: the width must come back as 40
  // while the image data keeps its own size.
  f.setWidth(40);
  f.setHeight(30);
  QTextCursor c(&doc);
  c.insertText("a");
  c.insertImage(f);
  const auto back = Load(WriteRtf(doc));
  ASSERT_EQ(back->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter);
  const QTextCharFormat g = CharAt(*back, 2);
  ASSERT_TRUE(g.isImageFormat());
  EXPECT_EQ(g.toImageFormat().width(), 40);
  const QImage read = back->resource(QTextDocument::ImageResource, QUrl(g.toImageFormat().name())).value<QImage>();
  EXPECT_EQ(read.size(), QSize(4, 3));
  EXPECT_EQ(read.pixelColor(1, 1), QColor(10, 20, 30));
}

TEST_F(RtfTest, ParagraphsAndTheClosingMark) {
  // A final \par ends the last paragraph and does not open another, so the first two inputs read
  // alike. Two marks at the end leave one empty paragraph.
  EXPECT_EQ(Load("{\\rtf1 one\\par two\\par}")->toPlainText(), "one\ntwo");
  EXPECT_EQ(Load("{\\rtf1 one\\par two}")->toPlainText(), "one\ntwo");
  EXPECT_EQ(Load("{\\rtf1 one\\par\\par}")->toPlainText(), "one\n");
  EXPECT_EQ(Load("{\\rtf1 }")->toPlainText(), "");
  // Inserting into a selection keeps the closing mark when asked.
  QTextDocument doc;
  doc.setPlainText("AB");
  QTextCursor c(&doc);
  c.setPosition(1);
  TRtfReadOptions keep;
  // With the closing mark kept, inserting "x" and its paragraph end between A and B pushes B into
  // a paragraph of its own.
  keep.dropFinalParagraph = false;
  EXPECT_TRUE(ReadRtf("{\\rtf1 x\\par}", c, keep));
  EXPECT_EQ(doc.toPlainText(), "Ax\nB");
  // Input that does not start as RTF must be refused without touching the document, so the text
  // compared next is the same as before the call.
  EXPECT_FALSE(ReadRtf("plain text", c));
  EXPECT_EQ(doc.toPlainText(), "Ax\nB");
}

// Damaged input loads what it can, and never hangs or crashes.
TEST_F(RtfTest, DamagedInputLoadsWhatItCan) {
  struct Case {
    const char* name;
    std::string rtf;
    const char* text;
  } cases[] = {
      {"unclosed groups", "{\\rtf1 a{\\b b{\\i c", "abc"},
      {"extra closing braces", "{\\rtf1 a}}}b", "a"},
      {"unknown words", "{\\rtf1\\foo12\\barbaz a\\qux-3 b}", "ab"},
      {"control characters", "{\\rtf1 a\\'01\x02\\u65535?\\u9?b}", "a\tb"},
      {"bad hex", "{\\rtf1 a\\'zzb\\'4}", "azzb4"},
      {"huge numbers", "{\\rtf1\\fs99999999999999999999\\li-99999999999999\\u99999999999 xy}", "y"},
      {"over-long word", "{\\rtf1\\" + std::string(100, 'a') + " x}", "x"},
      {"object deeper than the nesting kept", "{\\rtf1 " + std::string(300, '{') + "x{\\*\\object y}z" + std::string(300, '}') + "w}", "xw"},
      {"deep nesting", "{\\rtf1 " + std::string(5000, '{') + "x" + std::string(5000, '}') + "y}", "xy"},
      {"font table without names", "{\\rtf1{\\fonttbl\\f0\\f1}\\f1 x}", "x"},
      {"colour index out of range", "{\\rtf1{\\colortbl;}\\cf99\\cb7 x}", "x"},
      {"truncated \\bin", "{\\rtf1 x{\\pict\\pngblip\\bin999999 ab", "x"},
      {"truncated object", "{\\rtf1 x{\\object\\objemb{\\*\\objdata 01", "x\xEF\xBF\xBC"},
      {"broken picture", "{\\rtf1 x{\\pict\\pngblip 00ff12}y}", "xy"},
      {"field without result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK}} z}", " z"},
      {"backslash at end", "{\\rtf1 x\\", "x"},
      {"row mark without a row", "{\\rtf1 a\\row\\nestrow b}", "ab"},
      {"cell mark outside tables", "{\\rtf1 a\\cell b}", "a\n\nb"},
      {"nested cell at the top", "{\\rtf1\\intbl a\\nestcell b\\cell\\row c}", "\na\n\nb\nc\n"},
      {"merges without their first cell", "{\\rtf1\\trowd\\clmrg\\clvmrg\\cellx100\\clmrg\\cellx200\\intbl a\\cell b\\cell\\row}", "\na\nb\n"},
      {"deeper than tables nest", "{\\rtf1\\intbl\\itap99 a\\nestcell\\nestrow}", "\n\n\n\n\n\n\n\na\n\n\n\n\n\n\n\n"},
      {"a cut table", "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b", "\na\nb\n"},
  };
  for (const Case& c : cases) {
    const auto doc = Load(c.rtf);
    EXPECT_EQ(doc->toPlainText(), Wide(c.text)) << c.name;
    // Raw text is compared because toPlainText turns paragraph ends and frame marks alike into
    // newlines, so a table that came back as loose paragraphs would go unnoticed.
    EXPECT_EQ(Load(WriteRtf(*doc))->toRawText(), doc->toRawText()) << c.name;  // what loaded writes whole
  }
}

// A document as a word processor writes it: a style sheet, list text, a table, a picture
// with a metafile beside it, paragraphs reset with \pard\plain.
TEST_F(RtfTest, ADocumentFromAWordProcessor) {
  // The line breaks between control words and within the picture's hex digits are layout of the
  // RTF source. They must not reach the text or disturb the image data.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
      "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
      "{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}}\r\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red201\\green33\\blue30;\\red42\\green96\\blue153;}\r\n"
      "{\\stylesheet{\\s0\\snext0\\ql\\widctlpar\\hyphpar0\\ltrpar\\cf0\\kerning1\\dbch\\af5\\langfe2052 Normal;}\r\n"
      "{\\*\\cs15\\snext15 Bullets;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}"
      "{\\levelnumbers;}\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
      "{\\*\\generator LibreOffice/7.4$Linux_X86_64 LibreOffice_project/40$Build-2}{\\info{\\creatim\\yr2026\\mo12}}"
      "{\\*\\userprops}\\deftab709\r\n"
      "\\viewscale100\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134\\margtsxn1134\\margbsxn1134\\pgdscnxt0\r\n"
      "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\ql\\widctlpar\\cf0\\kerning1\\dbch\\af5\\langfe2052\\dbch\\af6"
      "\\afs24\\alang1081\\loch\\f4\\fs24\\lang2057{\\b\\rtlch \\ltrch\\loch Bold} and "
      "{\\cf2\\rtlch \\ltrch\\loch red} text\\par\r\n"
      "\\pard\\plain \\s0\\ql\\widctlpar\\cf0\\tx1134\\tqr\\tx5670\\loch\\f4\\fs24 Name\\tab Amount\\par\r\n"
      "\\pard\\plain \\s0\\ls1\\fi-360\\li720\\ql{\\listtext\\pard\\plain \\'95\\tab}\\loch\\f4\\fs24 First item\\par\r\n"
      "\\pard\\plain \\s0\\ls1\\fi-360\\li720\\ql{\\listtext\\pard\\plain \\'95\\tab}\\loch\\f4\\fs24 Second item\\par\r\n"
      "\\trowd\\trql\\trleft0\\ltrrow\\trpaddft3\\trpaddt55\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\cellx4819"
      "\\clbrdrt\\brdrs\\cellx9638\r\n"
      "\\pard\\plain \\s0\\intbl\\loch\\f4\\fs24 A1\\cell\\pard\\plain \\s0\\intbl\\loch\\f4\\fs24 B1\\cell\\row\\pard\r\n"
      "\\pard\\plain \\s0\\ql{\\*\\shppict{\\pict\\pngblip\\picw2\\pich2\\picwgoal300\\pichgoal300\r\n"
      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154"
      "789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082}}"
      "{\\nonshppict{\\pict\\wmetafile8\\picw2\\pich2 0100090000}}\\loch\\f4\\fs24 after picture\\par }";
  const auto doc = Load(rtf);
  // The bullets in the \listtext groups must not appear, since the list itself draws them, and the
  // metafile in \nonshppict must not add a second replacement character beside the PNG.
  EXPECT_EQ(doc->toPlainText(), Wide("Bold and red text\nName\tAmount\nFirst item\nSecond item\nA1\nB1\n\xEF\xBF\xBC" "after picture"));
  EXPECT_EQ(CharAt(*doc, 1).fontWeight(), QFont::Bold);
  // The font entry holds a nested \falt group. Its name "Arial" must neither replace nor extend
  // the main name.
  EXPECT_EQ(CharAt(*doc, 1).fontFamilies().toStringList().value(0), "Liberation Sans");
  // "Bold and " fills indexes 0 to 8, so position 10 reports the "r" of "red". \cf2 is the second
  // colour after the empty entry. Position 14 is the "t" of "text", after the groups have closed.
  EXPECT_EQ(CharAt(*doc, 10).foreground().color(), QColor(201, 33, 30));
  EXPECT_EQ(CharAt(*doc, 14).fontWeight(), QFont::Normal);
  const QTextBlock tabs = doc->findBlockByNumber(1);
  ASSERT_EQ(tabs.blockFormat().tabPositions().size(), 2);
  EXPECT_EQ(tabs.blockFormat().tabPositions()[1].type, QTextOption::RightTab);
  const QTextBlock item = doc->findBlockByNumber(2);
  ASSERT_TRUE(item.textList());
  // Compares list pointers: both items must belong to one list, not to two lists of one item each.
  EXPECT_EQ(item.textList(), doc->findBlockByNumber(3).textList());
  EXPECT_EQ(UnitsToTwips(item.blockFormat().leftMargin()), 720);
  // Block 4 is the first table cell, A1. The list must have ended there, although no control word
  // closes it beyond the \pard of the new paragraph.
  EXPECT_FALSE(doc->findBlockByNumber(4).textList());
  // Blocks 4 and 5 are the two cells, so block 6 is the paragraph after the table. The picture is
  // its first character, which a cursor one position further on reports.
  EXPECT_TRUE(CharAt(*doc, doc->findBlockByNumber(6).position() + 1).isImageFormat());
  // Written back and read again, nothing is lost.
  const auto again = Load(WriteRtf(*doc));
  EXPECT_EQ(again->toPlainText(), doc->toPlainText());
  EXPECT_TRUE(again->findBlockByNumber(3).textList());
  EXPECT_EQ(CharAt(*again, 10).foreground().color(), QColor(201, 33, 30));
}

}  // namespace
