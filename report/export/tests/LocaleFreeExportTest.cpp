// The application object switches the C library to the user's locale. Under a decimal-comma
// one every export device writes the same bytes as under "C", and poppler still reads the
// PDF's text: a colour or a curve written "0,502" would leave its pages blank. CTest runs this
// suite once more with the German locale in the environment (report/export/CMakeLists.txt).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/Application.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"
#include "report/engine/Line.h"
#include "report/engine/Shape.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

namespace fs = std::filesystem;

// Every file a device left in its folder, by name.
using WrittenFiles = std::map<std::string, std::string>;

class LocaleFreeExport : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    RegisterJournalClasses();
    // The global option set afresh: the test before may have left the PDF's options changed.
    UnregisterExportDevices();
    RegisterExportDevices();
    Build(40);  // two pages
    auto* header = dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1"));
    ASSERT_NE(header, nullptr);
    // Colours and curves: the numbers a PDF page writes with decimals.
    const struct {
      TShapeType shape;
      Integer left;
      TColor pen, brush;
    } shapes[] = {{stEllipse, 100000, clMaroon, clYellow}, {stRoundRect, 120000, clNavy, clSilver}};
    for (const auto& s : shapes) {
      auto* shape = new TppShape(form.get());
      shape->SetBand(header);
      shape->SetShape(s.shape);
      shape->Pen()->SetColor(s.pen);
      shape->Brush()->SetColor(s.brush);
      shape->SetmmLeft(s.left);
      shape->SetmmTop(1000);
      shape->SetmmWidth(15000);
      shape->SetmmHeight(9000);
    }
    auto* rule = new TppLine(form.get());
    rule->SetBand(header);
    rule->Pen()->SetColor(clTeal);
    rule->SetWeight(1.5);
    rule->SetBounds(0, 20000, 266700, 2000);
    dynamic_cast<TppLabel*>(form->FindComponent("lblCompany"))->Font()->SetColor(clPurple);
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    JournalShapedFixture::TearDown();
  }

  // The report printed to the device in a folder of its own; what it wrote, the folder emptied.
  WrittenFiles Written(const String& deviceType, const String& fileName) {
    const fs::path dir = fs::path(folder_.File(deviceType));
    fs::create_directories(dir);
    ppInstallPrintFlow();
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->SetDeviceType(deviceType);
    report->SetTextFileName((dir / fileName).string());
    report->Print();
    ppSetProducerPrintFlow(nullptr);
    report->Reset();
    WrittenFiles files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      files[entry.path().filename().string()] = ReadFixtureFile(entry.path().string());
    fs::remove_all(dir);
    return files;
  }

  // The creation date and the file identifier it seeds.
  ClockForTestingScope clock_{EncodeDateTime(2026, 12, 14, 9, 30, 15, 250)};
  TFixtureFolder folder_{"export-locale"};
};

struct Device {
  const char* type;
  const char* file;
};
constexpr Device kDevices[] = {{"LotusFile", "journal.wk1"}, {"QuattroFile", "journal.wq1"},
                               {"ExcelFile", "journal.xls"}, {"GraphicFile", "journal.bmp"},
                               {"HTMLFile", "journal.htm"},  {"XHTMLFile", "journal.xhtml"},
                               {"RTFFile", "journal.rtf"},   {"PDFFile", "journal.pdf"},
                               {"PrinterFile", "journal.prn"}};

TEST_F(LocaleFreeExport, EveryDeviceWritesTheSameBytesUnderADecimalCommaLocaleAsUnderC) {
  ASSERT_NE(Application.Get(), nullptr);  // the application object has taken the environment's locale
  // A run started with the locale in the environment (see report/export/CMakeLists.txt) must have it.
  const char* requested = std::getenv("LC_ALL");
  if (requested && String(requested).find("de_DE") != String::npos) {
    ASSERT_TRUE(DecimalCommaLocale::IsDecimalComma()) << "the application object did not take " << requested;
  }

  std::map<std::string, WrittenFiles> inC;
  {
    const String saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    for (const Device& d : kDevices) inC[d.type] = Written(d.type, d.file);
    std::setlocale(LC_ALL, saved.c_str());
  }
  for (const Device& d : kDevices) EXPECT_FALSE(inC[d.type].empty()) << d.type;

  DecimalCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale on this machine, and none could be made";
  std::string commaPdf;
  for (const Device& d : kDevices) {
    SCOPED_TRACE(d.type);
    const WrittenFiles inComma = Written(d.type, d.file);
    ASSERT_EQ(inComma.size(), inC[d.type].size());
    for (const auto& [name, bytes] : inComma) EXPECT_TRUE(bytes == inC[d.type][name]) << name << " differs";
    if (String(d.type) == "PDFFile") commaPdf = inComma.at(d.file);
  }

  // poppler reads the text of the PDF written under the comma locale: its pages are not blank.
  const String file = folder_.File("comma.pdf");
  WriteFixtureFile(file, commaPdf);
  const std::string text = RunCommand("pdftotext -layout '" + file + "' - 2>&1");
  EXPECT_NE(text.find(TJournalForm::kCompanyName), std::string::npos) << text;
  EXPECT_NE(text.find(journal::kFooterLabel.caption), std::string::npos) << text;
}

}  // namespace
