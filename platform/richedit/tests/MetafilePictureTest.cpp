// Metafile pictures in rich text: drawn from their records wherever the text is drawn, and
// written back byte for byte as they came.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include "platform/gui/Application.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/richedit/tests/RichTextSamples.h"

namespace {

using namespace richtext_samples;

bool Reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120; }
bool White(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

TEST(MetafilePicture, WmfAndEmfDrawTheirRecordsAndAreWrittenBackAsTheyCame) {
  EnsureQtApplication();
  for (const std::string& picture : {WmfPicture(), EmfPicture()}) {
    const std::string rtf = "{\\rtf1\\ansi " + picture + "}";
    // Drawn at 96 and at 300 dots per inch: one metafile unit is a pixel at 96.
    for (const double dpi : {96.0, 300.0}) {
      SCOPED_TRACE(testing::Message() << picture.substr(0, 16) << " at " << dpi);
      TRichPaginator paginator(rtf);
      const double k = dpi / 96;
      QImage page(static_cast<int>(200 * k), static_cast<int>(100 * k), QImage::Format_RGB32);
      page.fill(Qt::white);
      QPainter painter(&page);
      const TRichRangeResult drawn = paginator.Draw(painter, dpi, dpi, QRect(0, 0, 3000, 1500), 0);
      painter.end();
      EXPECT_EQ(drawn.next, paginator.EndPosition());
      const auto at = [&](int x, int y) { return page.pixel(static_cast<int>(x * k), static_cast<int>(y * k)); };
      EXPECT_TRUE(Reddish(at(30, 25)));  // inside the rectangle
      EXPECT_TRUE(Reddish(at(46, 36)));
      EXPECT_TRUE(Bluish(at(10, 25)));   // its border
      EXPECT_TRUE(Bluish(at(78, 25)));   // the line
      EXPECT_TRUE(White(at(30, 5)));     // above the rectangle
      EXPECT_TRUE(White(at(55, 15)));    // between rectangle and line
      EXPECT_TRUE(White(at(78, 35)));    // under the line
      EXPECT_TRUE(White(at(150, 25)));   // beside the picture
    }
    QTextDocument doc;
    ASSERT_TRUE(LoadRtf(rtf, doc));
    const std::string written = WriteRtf(doc);
    EXPECT_NE(written.find(picture), std::string::npos) << written;
  }
}

// A metafile cut short draws nothing and is kept unseen, as before.
TEST(MetafilePicture, ACutMetafileIsKeptUnseen) {
  EnsureQtApplication();
  std::string wmf = WmfPicture();
  wmf.erase(wmf.size() - 20, 19);
  QTextDocument doc;
  ASSERT_TRUE(LoadRtf("{\\rtf1 a" + wmf + "b}", doc));
  QTextCursor c(&doc);
  c.setPosition(2);
  EXPECT_FALSE(c.charFormat().isImageFormat());
  EXPECT_NE(WriteRtf(doc).find(wmf), std::string::npos);
}

}  // namespace
