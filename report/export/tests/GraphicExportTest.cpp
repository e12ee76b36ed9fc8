// The "GraphicFile" device through whole jobs: page files named and sized as the extension and
// the options say, read back by independent readers (`file`, QImage, libtiff's tiffinfo, the
// office suite for metafiles, zbarimg for a bar code), the items' pixels where MicronsToPixels
// puts them, and the failure paths that must leave no output behind.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/WriteFailureHook.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/OfficeConversion.h"
#include "report/export/tests/PopplerReadBack.h"
#include "report/export/tests/FileSizeLimit.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr Integer kLetterWidth = 215900, kLetterHeight = 279400;
// The items of the sampled page, in mm thousandths from the page's top left.
constexpr Integer kRuleLeft = 20000, kRuleTop = 30000, kRuleWidth = 150000;
constexpr Integer kBoxLeft = 20000, kBoxTop = 50000, kBoxWidth = 60000, kBoxHeight = 30000;
constexpr Integer kAmountLeft = 100000, kAmountTop = 100000, kAmountWidth = 50000;
constexpr Integer kNoteLeft = 20000, kNoteTop = 120000, kNoteWidth = 50000;

class GraphicExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // A fresh global set, so that no other test's options reach these jobs.
    UnregisterExportDevices();
    RegisterExportDevices();
    options_ = std::make_unique<TExtraOptions>(nullptr);
    report_.PageCount = 2;
    report_.PageWidth = kLetterWidth;
    report_.PageHeight = kLetterHeight;
    report_.Fill = [](TppPage& page, Integer no) {
      devicetest::AddText(page, 20000, 10000, 60000, "Payslips " + std::to_string(no));
    };
  }
  void TearDown() override {
    ClearFileWriteFailure();
    options_.reset();
  }

  TGraphicOptionValues& Graphic() { return *options_->Graphic(); }

  // Exports the report to the file (in a folder of its own, made here); answers the error.
  String Export(const String& file) {
    fs::create_directories(fs::path(file).parent_path());
    TGraphicDevice device(nullptr);
    device.SetFileName(file);
    return exporttest::PrintReport(report_, device);
  }

  // The folder's file names, sorted.
  static std::vector<String> FilesIn(const String& folder) {
    std::vector<String> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  String Folder(const String& name) { return folder_.File(name); }

  std::unique_ptr<TExtraOptions> options_;
  TFixtureReport report_{nullptr};
  TFixtureFolder folder_{"graphic-export"};
};

TEST_F(GraphicExportTest, PageFilesAreNamedTypedAndSizedAsTheExtensionAndOptionsSay) {
  const struct {
    const char* output;
    bool useTextFileName;
    Integer ppi;
    bool grayScale;
    std::vector<String> files;
    const char* type;  // in the words of `file`
    int width, height;
  } cases[] = {
      {"out.jpg", false, 96, false, {"IMG0001.JPG", "IMG0002.JPG"}, "JPEG image data", 816, 1056},
      {"out.jpg", false, 300, false, {"IMG0001.JPG", "IMG0002.JPG"}, "JPEG image data", 2550, 3300},
      {"out.jpg", true, 96, false, {"out0001.jpg", "out0002.jpg"}, "JPEG image data", 816, 1056},
      {"out.jpg", false, 96, true, {"IMG0001.JPG", "IMG0002.JPG"}, "components 1", 816, 1056},
      {"out.bmp", false, 96, false, {"IMG0001.BMP", "IMG0002.BMP"}, "PC bitmap", 816, 1056},
      {"out.bmp", false, 96, true, {"IMG0001.BMP", "IMG0002.BMP"}, "x 24", 816, 1056},
      // An extension of no known kind gives bitmap files under its name.
      {"out.GIF", false, 96, false, {"IMG0001.GIF", "IMG0002.GIF"}, "PC bitmap", 816, 1056},
  };
  int n = 0;
  for (const auto& c : cases) {
    const String folder = Folder("case" + std::to_string(++n));
    SCOPED_TRACE(folder + "/" + c.output);
    Graphic().UseTextFileName = c.useTextFileName;
    Graphic().PixelsPerInch = c.ppi;
    Graphic().GrayScale = c.grayScale;
    Graphic().PixelFormat = pf8bit;
    ASSERT_EQ(Export(folder + "/" + c.output), "");
    EXPECT_EQ(FilesIn(folder), c.files);  // and no main file
    for (const String& name : c.files) {
      const String path = folder + "/" + name;
      const String type = RunCommand("file -b '" + path + "'");
      EXPECT_NE(type.find(c.type), String::npos) << type;
      const QImage image(QString::fromStdString(path));
      EXPECT_EQ(image.width(), c.width);
      EXPECT_EQ(image.height(), c.height);
    }
  }
}

// A page of rules, a box and texts; sampled on BMP pages at 96 and 300 pixels per inch.
TEST_F(GraphicExportTest, ItemsArePaintedWhereMicronsToPixelsPutsThem) {
  report_.PageCount = 1;
  report_.Fill = [](TppPage& page, Integer) {
    auto* rule = devicetest::AddCommand<TppDrawLine>(page, kRuleLeft, kRuleTop, kRuleWidth, 2000);
    rule->SetLinePosition(lpTop);
    rule->SetWeight(1);
    auto* box = devicetest::AddCommand<TppDrawShape>(page, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    box->SetShapeType(stRectangle);
    box->Brush()->SetStyle(bsClear);
    devicetest::AddText(page, kAmountLeft, kAmountTop, kAmountWidth, "8888.88", taRightJustified, 12);
    auto* note = devicetest::AddText(page, kNoteLeft, kNoteTop, kNoteWidth, "Note", taLeftJustified, 10);
    note->SetTransparent(false);
    note->SetColor(clYellow);
  };
  Graphic().PixelFormat = pf24bit;
  for (const Integer ppi : {96, 300}) {
    SCOPED_TRACE(ppi);
    Graphic().PixelsPerInch = ppi;
    const String folder = Folder("items" + std::to_string(ppi));
    ASSERT_EQ(Export(folder + "/page.bmp"), "");
    const QImage page(QString::fromStdString(folder + "/IMG0001.BMP"));
    ASSERT_FALSE(page.isNull());
    const auto px = [ppi](Integer microns) { return MicronsToPixels(microns, ppi); };
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };

    // The rule: pen width 1 scaled by ppi / 96 (truncated): 1 pixel at 96, 3 at 300.
    const int ruleX = px(kRuleLeft + kRuleWidth / 2), ruleY = px(kRuleTop);
    int thickness = 0;
    for (int y = ruleY - 10; y <= ruleY + 10; ++y) thickness += dark(ruleX, y);
    EXPECT_EQ(thickness, ppi == 300 ? 3 : 1);
    EXPECT_TRUE(dark(ruleX, ruleY));
    EXPECT_TRUE(dark(px(kRuleLeft) + 1, ruleY));
    EXPECT_FALSE(dark(px(kRuleLeft) - 2, ruleY));

    // The box: its four sides, white inside.
    const int left = px(kBoxLeft), top = px(kBoxTop);
    const int right = left + px(kBoxWidth) - 1, bottom = top + px(kBoxHeight) - 1;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    EXPECT_TRUE(dark(left, midY));
    EXPECT_TRUE(dark(right, midY));
    EXPECT_TRUE(dark(midX, top));
    EXPECT_TRUE(dark(midX, bottom));
    EXPECT_FALSE(dark(midX, midY));
    EXPECT_FALSE(dark(left - 2, midY));

    // The right-aligned amount ends at its box's right edge.
    const int boxRight = px(kAmountLeft) + px(kAmountWidth);
    int lastInk = -1;
    for (int x = px(kAmountLeft); x < boxRight + 10; ++x)
      for (int y = px(kAmountTop); y < px(kAmountTop + 5000); ++y)
        if (dark(x, y)) lastInk = std::max(lastInk, x);
    EXPECT_LE(lastInk, boxRight - 1);
    EXPECT_GE(lastInk, boxRight - 1 - 2 * ppi / 96);

    // The opaque note fills its box with its colour, corners included.
    const int noteRight = px(kNoteLeft) + px(kNoteWidth) - 1, noteBottom = px(kNoteTop) + px(5000) - 1;
    for (const QPoint corner : {QPoint(px(kNoteLeft), px(kNoteTop)), QPoint(noteRight, noteBottom)})
      EXPECT_EQ(page.pixel(corner) & 0xFFFFFF, 0xFFFF00u) << corner.x() << "," << corner.y();
    EXPECT_EQ(page.pixel(noteRight + 2, noteBottom) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(GraphicExportTest, ABarCodeOnABitmapPageReadsBack) {
  report_.PageCount = 1;
  report_.Fill = [](TppPage& page, Integer) {
    auto* code = devicetest::AddCommand<TppDrawBarCode>(page, 20000, 20000, 80000, 20000);
    code->SetBarCodeType(bcCode128);
    code->SetAutoEncode(true);
    code->SetBarWidth(381);  // 0.015 inch
    code->SetWideBarRatio(3);
    code->SetData("PAY-2026-12");
  };
  Graphic().PixelFormat = pf24bit;
  Graphic().PixelsPerInch = 300;
  const String folder = Folder("barcode");
  ASSERT_EQ(Export(folder + "/code.bmp"), "");
  const String read = RunCommand("zbarimg --quiet '" + folder + "/IMG0001.BMP' 2>&1");
  EXPECT_NE(read.find("CODE-128:PAY-2026-12"), String::npos) << read;
}

TEST_F(GraphicExportTest, MetafilePagesAreWindowsMetafilesThatAnOfficeSuiteReadsAsOnePageSizedImage) {
  Graphic().UseTextFileName = true;  // distinct stems for the conversion
  // A box and a red picture on each page, so that the metafile is seen to hold the page's items.
  report_.Fill = [](TppPage& page, Integer) {
    auto* box = devicetest::AddCommand<TppDrawShape>(page, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    box->SetShapeType(stRectangle);
    box->Brush()->SetStyle(bsClear);
    auto* logo = devicetest::AddCommand<TppDrawImage>(page, kNoteLeft, kNoteTop, kNoteWidth, 10000);
    TBitmap red(40, 20, pf24bit);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect{0, 0, 40, 20});
    logo->Picture()->SetGraphic(&red);
    logo->SetStretch(true);
  };
  const String folder = Folder("metafiles");
  ASSERT_EQ(Export(folder + "/enhanced.emf"), "");
  ASSERT_EQ(Export(folder + "/placeable.wmf"), "");
  EXPECT_EQ(FilesIn(folder),
            (std::vector<String>{"enhanced0001.emf", "enhanced0002.emf", "placeable0001.wmf", "placeable0002.wmf"}));
  EXPECT_NE(RunCommand("file -b '" + folder + "/enhanced0001.emf'").find("Enhanced Metafile"), String::npos);
  EXPECT_NE(RunCommand("file -b '" + folder + "/placeable0002.wmf'").find("Windows metafile"), String::npos);
  const std::vector<fs::path> pages = {folder + "/enhanced0001.emf", folder + "/placeable0001.wmf"};
  ASSERT_EQ(officetest::ConvertFiles(pages, "pdf", folder), "");
  for (const char* stem : {"enhanced0001", "placeable0001"}) {
    SCOPED_TRACE(stem);
    const std::vector<pdftest::ListedImage> images = pdftest::ListedImages(folder + "/" + stem + ".pdf");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Width, 816);
    EXPECT_EQ(images[0].Height, 1056);
    const String prefix = folder + "/" + stem;
    RunCommand("pdfimages -png '" + prefix + ".pdf' '" + prefix + "' 2>&1");
    const QImage image(QString::fromStdString(prefix + "-000.png"));
    ASSERT_FALSE(image.isNull());
    const auto px = [](Integer microns) { return MicronsToPixels(microns, 96); };
    const auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    EXPECT_LT(gray(px(kBoxLeft), px(kBoxTop + kBoxHeight / 2)), 128);
    EXPECT_GT(gray(px(kBoxLeft + kBoxWidth / 2), px(kBoxTop + kBoxHeight / 2)), 200);
    const QRgb logo = image.pixel(px(kNoteLeft + kNoteWidth / 2), px(kNoteTop + 5000));
    EXPECT_TRUE(qRed(logo) > 240 && qGreen(logo) < 16 && qBlue(logo) < 16) << std::hex << logo;
  }
}

TEST_F(GraphicExportTest, ATiffExportHoldsEveryPageAtItsResolution) {
  Graphic().PixelsPerInch = 150;
  const String folder = Folder("tiff");
  ASSERT_EQ(Export(folder + "/out.Tif"), "");  // any case
  EXPECT_EQ(FilesIn(folder), std::vector<String>{"out.Tif"});
  const String info = RunCommand("tiffinfo '" + folder + "/out.Tif' 2>&1");
  EXPECT_EQ(info.find("arning"), String::npos) << info;
  std::size_t directories = 0;
  for (std::size_t at = info.find("=== TIFF directory"); at != String::npos; at = info.find("=== TIFF", at + 1))
    ++directories;
  EXPECT_EQ(directories, 2u) << info;
  // Letter at 150 per inch, painted in the options' 8 bits.
  EXPECT_NE(info.find("Image Width: 1275 Image Length: 1650"), String::npos) << info;
  EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), String::npos) << info;
  EXPECT_NE(info.find("Compression Scheme: PackBits"), String::npos) << info;
  EXPECT_NE(info.find("palette color"), String::npos) << info;
}

TEST_F(GraphicExportTest, AFailedWriteEndsTheJobAndLeavesNoPartialOutput) {
  // The TIFF's stream fails while page 2 is written: no file remains, and nothing is written
  // into the closed stream afterwards (AddressSanitizer watches).
  report_.Fill = [](TppPage& page, Integer no) {
    devicetest::AddText(page, 20000, 10000, 60000, "Payslips " + std::to_string(no));
    if (no == 2) FailNextFileWrite(ENOSPC);
  };
  const String tiff = Folder("tiff-failed");
  EXPECT_NE(Export(tiff + "/out.tif"), "");
  EXPECT_EQ(FilesIn(tiff), std::vector<String>{});

  // A JPEG page whose file cannot be written: its name and the cause; no part of it and no
  // main file remain (LeakSanitizer sees the page's bitmap and JPEG image freed).
  const String jpeg = Folder("jpeg-failed");
  EXPECT_EQ(Export(jpeg + "/out.jpg"), "Cannot write the file \"" + jpeg + "/IMG0002.JPG\": Disk full");
  EXPECT_EQ(FilesIn(jpeg), std::vector<String>{"IMG0001.JPG"});
}

// A bitmap page past the file-size limit: its name and the cause, as every export's write says
// them; the older page of the name stays whole and no cut page or copy is left beside it.
TEST_F(GraphicExportTest, ABitmapPagePastTheFileSizeLimitIsNamedWithItsCauseAndLeavesTheOlderPage) {
  const String bmp = Folder("bmp-limit");
  ASSERT_EQ(Export(bmp + "/out.bmp"), "");
  ASSERT_EQ(FilesIn(bmp), (std::vector<String>{"IMG0001.BMP", "IMG0002.BMP"}));
  ASSERT_GT(fs::file_size(bmp + "/IMG0001.BMP"), 2000u);
  WriteFixtureFile(bmp + "/IMG0001.BMP", "the last export");
  String error;
  {
    FileSizeLimit limit(2000);
    error = Export(bmp + "/out.bmp");
  }
  EXPECT_EQ(error, "Cannot write the file \"" + bmp + "/IMG0001.BMP\": File too large");
  EXPECT_EQ(ReadFixtureFile(bmp + "/IMG0001.BMP"), "the last export");
  EXPECT_EQ(FilesIn(bmp), (std::vector<String>{"IMG0001.BMP", "IMG0002.BMP"}));
}

}  // namespace
