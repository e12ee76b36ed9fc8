// Metafiles saved from recorded drawings, read by independent programs: file(1) names their
// kind, and the office suite's drawing program, converting them to PDF, shows the bitmap they
// hold with its size and colours.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "report/export/tests/OfficeConversion.h"

namespace {

namespace fs = std::filesystem;

class MetafileReadBackTest : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
  }

  // A 40 x 20 drawing, red on the left half and blue on the right.
  fs::path Save(const String& name, bool enhanced) {
    TMetafile metafile;
    metafile.SetEnhanced(enhanced);
    metafile.SetWidth(40);
    metafile.SetHeight(20);
    {
      TMetafileCanvas canvas(&metafile, nullptr);
      canvas.Pen()->SetStyle(psClear);
      canvas.Brush()->SetColor(clRed);
      canvas.FillRect(Rect(0, 0, 20, 20));
      canvas.Brush()->SetColor(clBlue);
      canvas.FillRect(Rect(20, 0, 40, 20));
    }
    const fs::path path = fs::path(Root()) / name;
    TFileStream file(path.string(), fmCreate);
    metafile.SaveToStream(file);
    return path;
  }
};

TEST_F(MetafileReadBackTest, OtherProgramsReadTheSavedBitmapAndItsColours) {
  const fs::path wmf = Save("halves-w.wmf", false), emf = Save("halves-e.emf", true);
  EXPECT_NE(RunCommand("file -b '" + wmf.string() + "'").find("Windows metafile"), String::npos);
  EXPECT_NE(RunCommand("file -b '" + emf.string() + "'").find("Enhanced Metafile"), String::npos);
  const std::string problem = officetest::ConvertFiles({wmf, emf}, "pdf", Root());
  if (problem.find("not installed") != std::string::npos) GTEST_SKIP() << problem;
  ASSERT_EQ(problem, "");
  for (const char* stem : {"halves-w", "halves-e"}) {
    SCOPED_TRACE(stem);
    const fs::path pdf = fs::path(Root()) / (String(stem) + ".pdf");
    const String list = RunCommand("pdfimages -list '" + pdf.string() + "' 2>&1");
    // One image, 40 pixels wide and 20 high, after the two heading lines.
    const std::size_t first = list.find("\n", list.find("\n") + 1) + 1;
    ASSERT_NE(first, String::npos) << list;
    std::istringstream row(list.substr(first));
    String page, number, type;
    int width = 0, height = 0;
    row >> page >> number >> type >> width >> height;
    EXPECT_EQ(width, 40) << list;
    EXPECT_EQ(height, 20) << list;
    EXPECT_EQ(list.find("\n", first) + 1, list.size()) << list;
    const fs::path prefix = fs::path(Root()) / stem;
    RunCommand("pdfimages -png '" + pdf.string() + "' '" + prefix.string() + "' 2>&1");
    QImage image(QString::fromStdString(prefix.string() + "-000.png"));
    ASSERT_FALSE(image.isNull());
    for (int y : {0, 10, 19}) {
      EXPECT_EQ(image.pixel(2, y) & 0xFFFFFF, 0xFF0000u);
      EXPECT_EQ(image.pixel(17, y) & 0xFFFFFF, 0xFF0000u);
      EXPECT_EQ(image.pixel(22, y) & 0xFFFFFF, 0x0000FFu);
      EXPECT_EQ(image.pixel(37, y) & 0xFFFFFF, 0x0000FFu);
    }
  }
}

}  // namespace
