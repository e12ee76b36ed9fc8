// The bound image over an in-memory dataset's graphic field: the picture follows the current
// record, from bitmap bytes written here by hand, and shows nothing for null or damaged bytes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "controls/foundation/DBImage.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/Picture.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Appends the low `bytes` bytes of value, least significant first, the order bitmap headers use:
// PutLe(out, 62, 4) appends 3E 00 00 00.
void PutLe(String& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bitmap file of one row: red then blue (pixels are stored blue, green, red).
String TwoPixelBitmapFile() {
  const std::uint32_t rowBytes = 8;  // 2 × 3 bytes padded to 4
  String file = "BM";
  PutLe(file, 14 + 40 + rowBytes, 4);
  PutLe(file, 0, 4);
  // Pixels start right after the 14-byte file header and the 40-byte info header, at offset 54 of
  // 62 bytes.
  PutLe(file, 14 + 40, 4);
  PutLe(file, 40, 4);
  PutLe(file, 2, 4);
  PutLe(file, 1, 4);
  PutLe(file, 1, 2);
  PutLe(file, 24, 2);
  PutLe(file, 0, 4);
  PutLe(file, rowBytes, 4);
  // These last 16 bytes bring the info header to the 40 bytes it declares.
  for (int i = 0; i < 4; ++i) PutLe(file, 0, 4);
  // The explicit length is needed because the literal starts with a zero byte, where a plain C
  // string would end. The last two bytes pad the row from 6 to 8.
  file += String("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
  return file;
}

class DBImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    data.FieldDefs()->Add("CODE", ftString, 4);
    data.FieldDefs()->Add("PICTURE", ftGraphic, 0);
    data.Open();
    AddRow("A", TwoPixelBitmapFile());
    AddRow("B", String());
    AddRow("C", String("BM not a bitmap at all"));
    data.First();
    source.SetDataSet(&data);
    form = std::make_unique<TForm>(nullptr);
    image = new TDBImage(form.get());
    image->SetParent(form.get());
    image->SetDataSource(&source);
    image->SetDataField("PICTURE");
  }
  // The form goes first and takes the image it owns with it, while data and source still exist.
  void TearDown() override { form.reset(); }
  void AddRow(const char* code, const String& bytes) {
    data.Append();
    data.FieldByName("CODE")->SetAsString(code);
    // An empty picture is not assigned at all, so row B holds a null field rather than an empty
    // value.
    if (!bytes.empty()) data.FieldByName("PICTURE")->SetAsString(bytes);
    data.Post();
  }

  TMemDataSet data;
  TDataSource source;
  std::unique_ptr<TForm> form;
  TDBImage* image = nullptr;
};

TEST_F(DBImageTest, ThePictureFollowsTheRecord) {
  ASSERT_NE(image->Field(), nullptr);
  ASSERT_NE(image->Picture()->Graphic(), nullptr);
  EXPECT_EQ(image->Picture()->Width(), 2);
  EXPECT_EQ(image->Picture()->Height(), 1);
  // Both pixels are read before the cursor moves, since the next record replaces the picture.
  const QImage& pixels = image->Picture()->Bitmap()->Image();
  EXPECT_EQ(QColor(pixels.pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(pixels.pixel(1, 0)), QColor(0, 0, 255));
  data.Next();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr) << "a null field";
  data.Next();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr) << "bytes that are no picture";
  data.First();
  EXPECT_EQ(image->Picture()->Width(), 2);
}

TEST_F(DBImageTest, PaintsThePictureStretchedAndLetsItsSourceGo) {
  image->SetBounds(0, 0, 20, 10);
  image->SetStretch(true);
  form->SetBounds(0, 0, 100, 60);
  form->Show();
  TestKit::ProcessMessages();
  const QImage shot = image->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Stretching 2 pixels over 20 columns gives red 0 to 9 and blue 10 to 19; columns 2 and 17 stay
  // clear of the seam.
  EXPECT_EQ(QColor(shot.pixel(2, 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(17, 5)), QColor(0, 0, 255));
  auto* own = new TDataSource(form.get());
  image->SetDataSource(own);
  // Deleting the source while it is still bound must leave the image with a null source, not a
  // dangling pointer.
  delete own;
  EXPECT_EQ(image->DataSource(), nullptr);
}

}  // namespace
