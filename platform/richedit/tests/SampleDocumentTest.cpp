// A document written by another program: samples/word-processor.rtf was saved once by a word
// processor from samples/word-processor.fodt (a centred heading, bold, italic, coloured and
// highlighted runs, Cyrillic, tab stops, a bulleted list, a two-by-two table and an 8x8
// picture) and is kept as it came. It loads with its text and formats, and survives a re-save.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <QtGui/QTextList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/Application.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

namespace {

using namespace richtext;

// Loads one stored RTF file into a QTextDocument, checks it against a single list of expectations,
// writes it back to RTF, loads that into a second document and applies the same list. A loss in
// reading or writing therefore shows as a failure in one pass or the other. Runs are looked up by
// their text and blocks by their number, so the expectations depend on the sample's exact wording
// and order. The sample folder comes from KOVAR_SOURCE_DIR when that is set, otherwise from this
// source file's own path.
std::string ReadSample(const std::string& name) {
  const char* root = std::getenv("KOVAR_SOURCE_DIR");
  const std::filesystem::path dir = root ? std::filesystem::path(root) / "platform/richedit/tests/samples"
                                         : std::filesystem::path(__FILE__).parent_path() / "samples";
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Looks up the first match from the start of the document, ignoring case, so the text passed in
// must not occur earlier in another format.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& text) {
  const QTextCursor found = doc.find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // A cursor's charFormat describes the character before it, so one step past the start reads the
  // first matched character: "Payroll" starts at 0 and position 1 gives the format of its "P".
  c.setPosition(found.selectionStart() + 1);
  return c.charFormat();
}

// The first family in the list, or an empty string when the format names none.
QString Family(const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0); }

// Checks everything the sample holds; run on the loaded document and on its re-save.
void ExpectSample(const QTextDocument& doc) {
  // Each table cell reads as a line of its own, and the picture stands in the text as one U+FFFC
  // character, the three bytes EF BF BC.
  EXPECT_EQ(doc.toPlainText(),
            QString::fromUtf8("Payroll summary\n"
                              "Plain, bold, italic, red and blue on yellow text; 5 \xE2\x82\xAC and "
                              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.\n"
                              "Name\tGrade\t1,250.00\n"
                              "First item\nSecond item\n"
                              "Employee\nAmount\nSmith\n100.50\n"
                              "Logo: \xEF\xBF\xBC end."));
  ASSERT_EQ(doc.blockCount(), 10);

  const QTextCharFormat heading = FormatOf(doc, "Payroll");
  EXPECT_EQ(Family(heading), "Liberation Sans");
  EXPECT_EQ(heading.fontPointSize(), 16);
  EXPECT_TRUE(heading.fontUnderline());
  // The mask drops the vertical alignment flags, leaving just the horizontal part to compare.
  EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  const QTextCharFormat plain = FormatOf(doc, "Plain");
  EXPECT_EQ(Family(plain), "Liberation Serif");
  EXPECT_EQ(plain.fontPointSize(), 12);
  EXPECT_EQ(plain.fontWeight(), QFont::Normal);
  // Passes when no text colour is set and also when black is set explicitly, since both look the
  // same.
  EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush) && plain.foreground().color() != Qt::black);
  EXPECT_EQ(FormatOf(doc, "bold").fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(doc, "italic").fontItalic());
  EXPECT_EQ(FormatOf(doc, "red").foreground().color(), QColor(201, 33, 30));
  const QTextCharFormat highlighted = FormatOf(doc, "blue on");
  EXPECT_EQ(highlighted.foreground().color(), QColor(42, 96, 153));
  EXPECT_EQ(highlighted.background().color(), QColor(255, 255, 0));
  // The match begins at the space right after the highlighted words, so this proves that the
  // highlight ends where it should.
  EXPECT_FALSE(FormatOf(doc, " text;").hasProperty(QTextFormat::BackgroundBrush));

  const QList<QTextOption::Tab> tabs = doc.findBlockByNumber(2).blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  // A twip is 1/1440 inch, so 2 cm is 2 / 2.54 * 1440 = 1133.9, which rounds to 1134.
  EXPECT_EQ(UnitsToTwips(tabs[0].position), 1134);  // 2 cm
  EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
  EXPECT_EQ(UnitsToTwips(tabs[1].position), 5669);  // 10 cm
  EXPECT_EQ(tabs[1].type, QTextOption::RightTab);

  const QTextBlock first = doc.findBlockByNumber(3), second = doc.findBlockByNumber(4);
  ASSERT_TRUE(first.textList());
  // Both items must belong to the same list object, not to two lists of one item each.
  EXPECT_EQ(first.textList(), second.textList());
  EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(UnitsToTwips(first.blockFormat().leftMargin()), 720);
  // The negative indent hangs the first line: it starts at 720 - 360 = 360 twips, while wrapped
  // lines start at 720.
  EXPECT_EQ(UnitsToTwips(first.blockFormat().textIndent()), -360);
  // The blocks just before and after the two items must stay outside the list.
  EXPECT_FALSE(doc.findBlockByNumber(2).textList());
  EXPECT_FALSE(doc.findBlockByNumber(5).textList());

  // The table: two rows of two cells, their edges at 6 and 12 cm.
  const auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
  // The cast gives null when the first child frame is missing or is not a table, and the lines
  // below dereference it.
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  ASSERT_EQ(table->columns(), 2);
  const QList<QTextLength> widths = table->format().columnWidthConstraints();
  ASSERT_EQ(widths.size(), 2);
  EXPECT_EQ(UnitsToTwips(widths[0].rawValue()), 3401);
  // Column widths are differences between cell edges: 6803 - 3401 = 3402 twips for the second
  // column.
  EXPECT_EQ(UnitsToTwips(widths[1].rawValue()), 6803 - 3401);
  EXPECT_EQ(FormatOf(doc, "100.50").fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(doc, "Smith").fontWeight(), QFont::Normal);

  // The picture: 8x8, red and blue quarters, shown 1 cm square.
  const QTextBlock last = doc.lastBlock();
  QTextCursor at(const_cast<QTextDocument*>(&doc));
  // "Logo: " takes offsets 0 to 5 and the picture offset 6, so the cursor goes to 7 to read the
  // format of the character before it.
  at.setPosition(last.position() + 7);
  ASSERT_TRUE(at.charFormat().isImageFormat());
  const QTextImageFormat picture = at.charFormat().toImageFormat();
  // 1 cm is about 567 twips; the margin of 3 allows for rounding when the size is converted
  // between units.
  EXPECT_NEAR(UnitsToTwips(picture.width()), 567, 3);
  EXPECT_NEAR(UnitsToTwips(picture.height()), 567, 3);
  const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
  ASSERT_EQ(image.size(), QSize(8, 8));
  // Three corners fix the orientation: red top left, blue top right, red bottom right. A mirrored
  // picture would swap the colours.
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(image.pixel(7, 0)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(image.pixel(7, 7)), QColor(255, 0, 0));
}

TEST(SampleDocument, LoadsWithItsTextAndFormatsAndSurvivesAResave) {
  EnsureQtApplication();
  const std::string rtf = ReadSample("word-processor.rtf");
  // A file that can't be opened reads as an empty string, so the size check reports that before
  // the loader is tried.
  ASSERT_GT(rtf.size(), 1000u) << "the sample is missing";
  QTextDocument doc;
  ASSERT_TRUE(LoadRtf(rtf, doc));
  {
    SCOPED_TRACE("as loaded");
    ExpectSample(doc);
  }
  QTextDocument again;
  // The second document is built solely from what the writer produced from the first.
  ASSERT_TRUE(LoadRtf(WriteRtf(doc), again));
  SCOPED_TRACE("re-saved");
  ExpectSample(again);
}

}  // namespace
