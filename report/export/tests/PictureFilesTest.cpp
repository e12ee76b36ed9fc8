// Picture files beside the output: written once per identical picture in a document, told
// apart by CRC, length and MD5 together, never left half-written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/WriteFailureHook.h"
#include "report/export/ExportRoutines.h"
#include "report/export/ExtraFormat.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<TBitmap> Filled(TColor color, Integer width = 16, Integer height = 8) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas()->Brush()->SetColor(color);
  bitmap->Canvas()->FillRect(TRect{0, 0, width, height});
  return bitmap;
}

class PictureFilesTest : public ::testing::Test {
 public:
  Cardinal Crc(const String& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return writer_.StreamCRC(stream);
  }

 protected:
  void SetUp() override {
    EnsureGuiApplication();
    folder_ = fs::temp_directory_path() / ("export-pictures-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    writer_.FileName = (folder_ / "report.htm").string();
    writer_.BeginDocument();
  }
  void TearDown() override {
    ClearFileWriteFailure();
    writer_.EndDocument();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  TExtraFormat writer_;
};

TEST_F(PictureFilesTest, StreamCRCStartsAtZeroAndEndsComplemented) {
  EXPECT_EQ(Crc("abc"), 0x359A672Fu);
  EXPECT_EQ(writer_.CRCTable()[1], 0x77073096u);  // the reflected table of $EDB88320
}

TEST_F(PictureFilesTest, TheSamePictureIsSavedOnce) {
  auto greyOwner = Filled(clGray);
  TBitmap& grey = *greyOwner;
  EXPECT_EQ(writer_.SaveImageAsJPEG(grey, false), "IMG0000.JPG");
  auto sameAgainOwner = Filled(clGray);
  TBitmap& sameAgain = *sameAgainOwner;  // the same picture on a later page
  EXPECT_EQ(writer_.SaveImageAsJPEG(sameAgain, false), "IMG0000.JPG");
  EXPECT_EQ(writer_.ImageCount, 1);

  auto onePixelOffOwner = Filled(clGray);
  TBitmap& onePixelOff = *onePixelOffOwner;
  onePixelOff.Canvas()->SetPixel(3, 3, clBlack);
  EXPECT_EQ(writer_.SaveImageAsJPEG(onePixelOff, false), "IMG0001.JPG");
  EXPECT_EQ(writer_.ImageCount, 2);
  EXPECT_EQ(writer_.SaveImageAsJPEG(onePixelOff, true), "IMG0001.JPG");  // known under its first name

  writer_.ImageCount = 7;
  auto blueOwner = Filled(clBlue);
  TBitmap& blue = *blueOwner;
  EXPECT_EQ(writer_.SaveImageAsJPEG(blue, true), "report0007.JPG");

  for (const char* name : {"IMG0000.JPG", "IMG0001.JPG", "report0007.JPG"}) {
    const fs::path file = folder_ / name;
    ASSERT_TRUE(fs::exists(file)) << name;
    EXPECT_NE(RunCommand("file -b '" + file.string() + "'").find("JPEG image data"), String::npos) << name;
    TJPEGImage decoded;
    TFileStream in(file.string(), fmOpenRead);
    decoded.LoadFromStream(in);
    EXPECT_EQ(decoded.Width(), 16);
    EXPECT_EQ(decoded.Height(), 8);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
}

// Chooses the four bytes at offset so that the whole has the CRC wanted. The CRC is affine in
// the data, so flipping each of the 32 bits gives a column of a linear system over GF(2).
String ForceCrc(PictureFilesTest& test, Cardinal (PictureFilesTest::*crc)(const String&), String data,
                std::size_t offset, Cardinal wanted) {
  const Cardinal base = (test.*crc)(data);
  Cardinal columns[32];
  for (int j = 0; j < 32; ++j) {
    String flipped = data;
    flipped[offset + j / 8] = static_cast<char>(flipped[offset + j / 8] ^ (1 << (j % 8)));
    columns[j] = (test.*crc)(flipped) ^ base;
  }
  // Row i: which bit flips change bit i of the CRC, and whether bit i must change.
  Cardinal rows[32];
  bool rhs[32];
  for (int i = 0; i < 32; ++i) {
    rows[i] = 0;
    for (int j = 0; j < 32; ++j)
      if ((columns[j] >> i) & 1) rows[i] |= Cardinal{1} << j;
    rhs[i] = ((base ^ wanted) >> i) & 1;
  }
  for (int col = 0, row = 0; col < 32; ++col, ++row) {
    int pivot = row;
    while (pivot < 32 && !((rows[pivot] >> col) & 1)) ++pivot;
    if (pivot == 32) return String();  // not solvable at this offset
    std::swap(rows[pivot], rows[row]);
    std::swap(rhs[pivot], rhs[row]);
    for (int i = 0; i < 32; ++i)
      if (i != row && ((rows[i] >> col) & 1)) {
        rows[i] ^= rows[row];
        rhs[i] ^= rhs[row];
      }
  }
  for (int j = 0; j < 32; ++j)
    if (rhs[j]) data[offset + j / 8] = static_cast<char>(data[offset + j / 8] ^ (1 << (j % 8)));
  return data;
}

TEST_F(PictureFilesTest, PicturesSharingACRCAreKeptApart) {
  auto firstOwner = Filled(clWhite, 4, 4);
  TBitmap& first = *firstOwner;
  auto secondOwner = Filled(clWhite, 4, 4);
  TBitmap& second = *secondOwner;
  second.Canvas()->SetPixel(1, 1, clRed);
  const std::vector<Byte> firstBytes = first.SaveToBytes();
  const std::vector<Byte> secondBytes = second.SaveToBytes();
  const String a(firstBytes.begin(), firstBytes.end());
  // Four bytes of the bottom row's pixels (the file's first pixel bytes, after 54 header bytes).
  const String forged = ForceCrc(*this, &PictureFilesTest::Crc, String(secondBytes.begin(), secondBytes.end()), 54,
                                 Crc(a));
  ASSERT_FALSE(forged.empty());
  ASSERT_EQ(Crc(forged), Crc(a));
  ASSERT_NE(forged, a);
  TBitmap collider;
  collider.LoadFromBytes(reinterpret_cast<const Byte*>(forged.data()), forged.size());
  const std::vector<Byte> resaved = collider.SaveToBytes();
  ASSERT_EQ(String(resaved.begin(), resaved.end()), forged);  // the bitmap form is the forged bytes

  EXPECT_EQ(writer_.FindImageCRC(first, "a", true), -1);
  EXPECT_EQ(writer_.FindImageCRC(collider, "b", true), -1);  // same CRC and length, other picture
  auto firstAgainOwner = Filled(clWhite, 4, 4);
  TBitmap& firstAgain = *firstAgainOwner;
  EXPECT_EQ(writer_.FindImageCRC(firstAgain, "c", true), 0);
  ASSERT_EQ(writer_.ImageCRCs()->size(), 2u);
  EXPECT_EQ((*writer_.ImageCRCs())[0].CRC, (*writer_.ImageCRCs())[1].CRC);
}

TEST_F(PictureFilesTest, AFailedWriteRaisesAndLeavesNoFile) {
  const String fileName = writer_.FileName;
  const auto expectFileError = [&](TBitmap& picture, const char* why) {
    try {
      writer_.SaveImageAsJPEG(picture, false);
      ADD_FAILURE() << why;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "File Error: IMG0000.JPG") << why;
    }
    EXPECT_EQ(writer_.ImageCount, 0) << why;
  };
  auto greyOwner = Filled(clGray);
  TBitmap& grey = *greyOwner;
  writer_.FileName = (folder_ / "missing" / "report.htm").string();
  expectFileError(grey, "a folder that does not exist");

  writer_.FileName = fileName;
  FailNextFileWrite(ENOSPC);
  expectFileError(grey, "a write that fails midway");
  EXPECT_FALSE(fs::exists(folder_ / "IMG0000.JPG"));

  // Nothing remembers the pictures that were not written: the next try writes it.
  EXPECT_EQ(writer_.SaveImageAsJPEG(grey, false), "IMG0000.JPG");
  EXPECT_TRUE(fs::exists(folder_ / "IMG0000.JPG"));
}

}  // namespace
