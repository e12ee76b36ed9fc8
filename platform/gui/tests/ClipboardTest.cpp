// The clipboard offscreen: text, a registered format beside its text written in one
// opening, and a bitmap through the clipboard and back.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Picture.h"
#include "platform/gui/tests/ClipboardViewerSupport.h"

namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    Clipboard()->Clear();
  }
};

}  // namespace

TEST_F(ClipboardTest, TextInTheSystemCodePage) {
  Clipboard()->SetAsText("Gehalt \xFC" "ber 100 \x80");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "Gehalt \xFC" "ber 100 \x80");
  // Other programs read Unicode text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Gehalt über 100 €"));
  char buffer[7];
  EXPECT_EQ(Clipboard()->GetTextBuf(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "Gehalt");
  Clipboard()->SetTextBuf("abc");
  EXPECT_EQ(Clipboard()->AsText(), "abc");
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "");
}

TEST_F(ClipboardTest, RegisteredFormatIsStableAndIgnoresCase) {
  const Word format = RegisterClipboardFormat("CF_PPDATA");
  EXPECT_GE(format, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("cf_ppdata"), format);
  EXPECT_NE(RegisterClipboardFormat("Object Descriptor"), format);
  EXPECT_EQ(GetClipboardFormatName(format), "CF_PPDATA");
  EXPECT_EQ(RegisterClipboardFormat(""), 0);
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");
}

// The designer's pair: a component stream under the custom format and its byte count as
// text, written in one opening so that both stay.
TEST_F(ClipboardTest, CustomBytesAndTextWrittenInOneOpening) {
  const Word format = RegisterClipboardFormat("CF_PPDATA");
  const std::vector<Byte> block{'T', 'P', 'F', '0', 0, 1, 0xFF, 0x80, 0};
  Clipboard()->SetAsText("old");
  Clipboard()->Open();
  Clipboard()->SetAsHandle(format, block);
  Clipboard()->SetAsText("9");
  // Nothing reaches the system clipboard before the last Close.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
  EXPECT_TRUE(Clipboard()->HasFormat(format));
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(format));
  EXPECT_EQ(Clipboard()->AsText(), "9");
  EXPECT_EQ(Clipboard()->GetAsHandle(format), block);
  EXPECT_EQ(Clipboard()->FormatCount(), 2);
  EXPECT_EQ(Clipboard()->Formats(0), CF_TEXT);
  EXPECT_EQ(Clipboard()->Formats(1), format);
  // The bytes sit under our own MIME type.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasFormat(QStringLiteral("application/x-kovar-format.CF_PPDATA")));
  // A write outside an opening replaces everything.
  Clipboard()->SetAsText("alone");
  EXPECT_FALSE(Clipboard()->HasFormat(format));
  EXPECT_TRUE(Clipboard()->GetAsHandle(format).empty());
}

TEST_F(ClipboardTest, BadBuffersAndUnknownFormatsAreRefused) {
  EXPECT_THROW(Clipboard()->SetBuffer(0x7777, "x", 1), EClipboardException);
  EXPECT_THROW(Clipboard()->SetBuffer(CF_TEXT, nullptr, 4), EClipboardException);
  EXPECT_THROW(Clipboard()->SetBuffer(CF_TEXT, "abc", -1), EClipboardException);
  Clipboard()->SetBuffer(CF_TEXT, "ab\0cd", 5);  // text ends at its zero
  EXPECT_EQ(Clipboard()->AsText(), "ab");
}

TEST_F(ClipboardTest, BitmapThroughTheClipboard) {
  TBitmap source;
  source.SetSize(3, 2);
  source.Canvas()->Brush()->SetColor(clWhite);
  source.Canvas()->FillRect(TRect{0, 0, 3, 2});
  source.Canvas()->SetPixel(0, 0, clRed);
  source.Canvas()->SetPixel(2, 1, clBlue);
  Clipboard()->Assign(&source);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));

  TBitmap copy;
  copy.Assign(Clipboard());
  ASSERT_EQ(copy.Width(), 3);
  ASSERT_EQ(copy.Height(), 2);
  EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(copy.Canvas()->Pixel(2, 1), clBlue);
  EXPECT_EQ(copy.Canvas()->Pixel(1, 0), clWhite);

  TPicture picture;
  picture.Assign(Clipboard());
  EXPECT_EQ(picture.Width(), 3);

  Clipboard()->SetAsText("no picture");
  TBitmap empty;
  EXPECT_THROW(empty.Assign(Clipboard()), EInvalidGraphic);
}

TEST_F(ClipboardTest, ViewersInTheChainHearOfEveryChangeAndLeaveItWhole) {
  TTestClipboardViewer first, middle, last;
  first.Join();
  EXPECT_EQ(first.Draws, 1);  // joining tells the newcomer what is there now
  middle.Join();
  last.Join();
  EXPECT_EQ(GetClipboardViewer(), last.Wnd);
  EXPECT_EQ(last.Next, middle.Wnd);
  const int before[] = {first.Draws, middle.Draws, last.Draws};

  Clipboard()->SetAsText("one");
  QCoreApplication::processEvents();
  EXPECT_EQ(first.Draws, before[0] + 1);
  EXPECT_EQ(middle.Draws, before[1] + 1);
  EXPECT_EQ(last.Draws, before[2] + 1);

  // The middle leaves: its predecessor takes its next; the first of the chain leaves too.
  middle.Leave();
  EXPECT_EQ(last.Next, first.Wnd);
  last.Leave();
  EXPECT_EQ(GetClipboardViewer(), first.Wnd);
  // Another program's change reaches the remaining viewer only.
  QGuiApplication::clipboard()->setText(QStringLiteral("two"));
  QCoreApplication::processEvents();
  EXPECT_EQ(first.Draws, before[0] + 2);
  EXPECT_EQ(middle.Draws, before[1] + 1);
  EXPECT_EQ(last.Draws, before[2] + 1);
  first.Leave();
  EXPECT_EQ(GetClipboardViewer(), nullptr);
}
