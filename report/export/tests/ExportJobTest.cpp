// The export device's job: the file it creates and when it is closed, a device freed during a
// job, and the abandon path that leaves no truncated file under the chosen name, and an older
// file there as it was, when the writer or the stream fails or the report has no pages.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/WriteFailureHook.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/FileSizeLimit.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

using exporttest::TRecordingExportDevice;
using exporttest::TRecordingExportFormat;

// An HTML device whose writer writes like the recording one.
class TWritingHTMLDevice : public THTMLDevice {
  KOVAR_CLASS(TWritingHTMLDevice, THTMLDevice)
  explicit TWritingHTMLDevice(TComponent* aOwner) : THTMLDevice(aOwner) {
    SetFormat(std::make_unique<TRecordingExportFormat>(&Recorded));
  }
  exporttest::Record Recorded;
};

class ExportJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterExportDevices();
    report_.PageCount = 4;
    report_.Fill = [](TppPage& page, Integer no) {
      devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
    };
  }

  // Prints the fixture report to the device; answers the error's message, or empty.
  String PrintTo(TppDevice& device) { return exporttest::PrintReport(report_, device); }

  TFixtureFolder folder_{"export-job"};
  TFixtureReport report_{nullptr};
};

TEST_F(ExportJobTest, AWholeJobWritesEveryPageThenEndsTheDocumentBeforeTheFileCloses) {
  TRecordingExportDevice device(nullptr);
  const String name = folder_.File("journal.txt");
  device.SetFileName(name);
  EXPECT_EQ(PrintTo(device), "");
  EXPECT_EQ(device.Recorded.Events,
            (std::vector<std::string>{"BeginDocument stream=set file=" + name, "BeginPage 1", "BeginPage 2",
                                      "BeginPage 3", "BeginPage 4", "EndDocument"}));
  // "end" was written by EndDocument, so the file was still open then.
  EXPECT_EQ(ReadFixtureFile(name), "page 1 items 1\npage 2 items 1\npage 3 items 1\npage 4 items 1\nend\n");
}

// A name as long as the file system takes (251 bytes, no room for ".partial" beside it) is
// written whole through a passing file of a shorter name, which does not stay.
TEST_F(ExportJobTest, ANameAsLongAsTheFileSystemTakesIsWritten) {
  TRecordingExportDevice device(nullptr);
  const String name = folder_.File(std::string(247, 'n') + ".txt");
  device.SetFileName(name);
  EXPECT_EQ(PrintTo(device), "");
  EXPECT_EQ(ReadFixtureFile(name), "page 1 items 1\npage 2 items 1\npage 3 items 1\npage 4 items 1\nend\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{std::string(247, 'n') + ".txt"});
}

TEST_F(ExportJobTest, AFileThatCannotBeMadeStopsTheJobBeforeTheWriterBegins) {
  TRecordingExportDevice device(nullptr);
  const String name = folder_.File("missing/journal.txt");
  device.SetFileName(name);
  EXPECT_EQ(PrintTo(device), "Unable to open file: " + name + ".");
  EXPECT_TRUE(device.Recorded.Events.empty());  // neither BeginDocument nor, at EndJob, EndDocument
  EXPECT_FALSE(FileExists(name));
}

TEST_F(ExportJobTest, AFailedWriterOrStreamLeavesNoFileUnderTheChosenName) {
  const struct {
    const char* failure;
    const char* error;
    std::vector<std::string> events;
  } cases[] = {
      {"BeginDocument", "the writer failed to begin", {"AbandonDocument"}},
      {"page 3", "the writer failed on page 3", {"BeginPage 1", "BeginPage 2", "BeginPage 3", "AbandonDocument"}},
      {"EndDocument",
       "the writer failed to end",
       {"BeginPage 1", "BeginPage 2", "BeginPage 3", "BeginPage 4", "EndDocument", "AbandonDocument"}},
      // The writer's bytes reach the file through a buffer, all of them at the end here.
      {"stream",
       "",
       {"BeginPage 1", "BeginPage 2", "BeginPage 3", "BeginPage 4", "EndDocument", "AbandonDocument"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    TRecordingExportDevice device(nullptr);
    const String name = folder_.File(std::string("failed-") + c.failure);
    device.SetFileName(name);
    String failure = c.failure;
    if (failure == "page 3") device.Recorded.FailOnPage = 3;
    else if (failure != "stream") device.Recorded.FailIn = failure;
    if (failure == "stream") {
      report_.Fill = [](TppPage& page, Integer no) {
        devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
        if (no == 2) FailNextFileWrite(ENOSPC);
      };
    }
    const String error = PrintTo(device);
    ClearFileWriteFailure();
    if (failure == "stream")
      EXPECT_FALSE(error.empty());
    else
      EXPECT_EQ(error, c.error);
    std::vector<std::string> events(device.Recorded.Events.begin() + 1, device.Recorded.Events.end());
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(FileExists(name));
    EXPECT_FALSE(FileExists(name + ".partial"));
    EXPECT_EQ(device.Stream(), nullptr);
    EXPECT_EQ(device.Format()->Stream, nullptr);
  }
}

TEST_F(ExportJobTest, ADeviceFreedDuringAJobEndsItFirst) {
  const String name = folder_.File("freed.txt");
  exporttest::Record record;
  TRecordingExportDevice::Shared = &record;
  auto* device = new TRecordingExportDevice(nullptr);
  TRecordingExportDevice::Shared = nullptr;
  device->SetFileName(name);
  device->StartJob();
  TppPage page(nullptr);
  page.SetFinal(true);
  devicetest::AddText(page, 10000, 10000, 60000, "Only page");
  device->ReceivePage(&page);
  delete device;
  EXPECT_EQ(record.Events.back(), "EndDocument");
  EXPECT_EQ(ReadFixtureFile(name), "page 1 items 1\nend\n");

  // On the stack, too.
  exporttest::Record stacked;
  TRecordingExportDevice::Shared = &stacked;
  {
    TRecordingExportDevice onStack(nullptr);
    onStack.SetFileName(folder_.File("stacked.txt"));
    onStack.StartJob();
  }
  TRecordingExportDevice::Shared = nullptr;
  EXPECT_EQ(stacked.Events.back(), "EndDocument");
}

TEST_F(ExportJobTest, AGraphicOrHTMLDeviceRemovesAnEmptyMainFileAndKeepsAWrittenOne) {
  // In their default modes these writers put nothing into the main file.
  for (TClass deviceClass : {TGraphicDevice::StaticClass(), THTMLDevice::StaticClass(), TXHTMLDevice::StaticClass()}) {
    std::unique_ptr<TppFileDevice> device(static_cast<TppFileDevice*>(deviceClass->NewInstance(nullptr)));
    const String name = folder_.File(deviceClass->Name + String(".out"));
    device->SetFileName(name);
    EXPECT_EQ(PrintTo(*device), "");
    EXPECT_FALSE(FileExists(name)) << deviceClass->Name;
  }
  // Also when the device is freed during its job.
  const String freedName = folder_.File("freed.htm");
  {
    THTMLDevice freed(nullptr);
    freed.SetFileName(freedName);
    freed.StartJob();
    ASSERT_TRUE(FileExists(freedName + ".partial"));
  }
  EXPECT_FALSE(FileExists(freedName));
  EXPECT_FALSE(FileExists(freedName + ".partial"));

  TWritingHTMLDevice writing(nullptr);
  const String name = folder_.File("written.htm");
  writing.SetFileName(name);
  EXPECT_EQ(PrintTo(writing), "");
  EXPECT_TRUE(FileExists(name));
  // Other devices keep even an empty file.
  TPDFDevice pdf(nullptr);
  const String pdfName = folder_.File("empty.pdf");
  pdf.SetFileName(pdfName);
  EXPECT_EQ(PrintTo(pdf), "");
  EXPECT_TRUE(FileExists(pdfName));
}

TEST_F(ExportJobTest, TheHTMLDeviceWritesAFilePerPageLinkedUpToTheLastOne) {
  report_.PageCount = 3;
  THTMLDevice device(nullptr);
  const String name = folder_.File("pages.htm");
  device.SetFileName(name);
  EXPECT_EQ(PrintTo(device), "");
  EXPECT_FALSE(FileExists(name));
  const auto bytes = [&](const char* file) {
    TFileStream stream(folder_.File(file), fmOpenRead);
    return StreamBytes(stream);
  };
  EXPECT_NE(bytes("RPT0001.HTM").find("<a href=\"RPT0002.HTM\">&gt&gt</a></p>"), String::npos);
  EXPECT_NE(bytes("RPT0002.HTM").find("&lt&lt</a> <a href=\"RPT0003.HTM\">&gt&gt</a></p>"), String::npos);
  const String last = bytes("RPT0003.HTM");
  EXPECT_NE(last.find("<a href=\"RPT0002.HTM\">&lt&lt</a></p></b></h1>"), String::npos);
  EXPECT_NE(last.find(">Page 3</div>"), String::npos);
}

// A page file is whole or absent: one whose write fails leaves none of its own, and an older
// file of that name as it was.
TEST_F(ExportJobTest, AnHTMLPageFileThatCannotBeWrittenLeavesTheOlderOneAsItWas) {
  report_.PageCount = 2;
  THTMLDevice device(nullptr);
  device.SetFileName(folder_.File("pages.htm"));
  WriteFixtureFile(folder_.File("RPT0001.HTM"), "the older first page");
  WriteFixtureFile(folder_.File("RPT0002.HTM"), "the older second page");
  FailNextFileWrite(ENOSPC);  // the first write of the job: the first page's file
  const String error = PrintTo(device);
  ClearFileWriteFailure();
  EXPECT_EQ(error, "Cannot write the file \"" + folder_.File("RPT0001.HTM") + "\": Disk full");
  EXPECT_EQ(ReadFixtureFile(folder_.File("RPT0001.HTM")), "the older first page");
  EXPECT_EQ(ReadFixtureFile(folder_.File("RPT0002.HTM")), "the older second page");
  EXPECT_EQ(folder_.EntryCount(), 2u);  // no passing file is left

  EXPECT_EQ(PrintTo(device), "");
  EXPECT_NE(ReadFixtureFile(folder_.File("RPT0002.HTM")).find(">Page 2</div>"), String::npos);
  EXPECT_EQ(folder_.EntryCount(), 2u);
}

TEST_F(ExportJobTest, ACancelledJobEndsWithThePagesWrittenSoFar) {
  TRecordingExportDevice device(nullptr);
  const String name = folder_.File("cancelled.txt");
  device.SetFileName(name);
  device.StartJob();
  for (Integer no = 1; no <= 2; ++no) {
    TppPage page(nullptr);
    page.SetFinal(true);
    devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
    device.ReceivePage(&page);
  }
  device.CancelJob();
  device.EndJob();
  EXPECT_EQ(device.Recorded.Events.back(), "EndDocument");
  EXPECT_EQ(ReadFixtureFile(name), "page 1 items 1\npage 2 items 1\nend\n");
}

// The nine devices, each with a name of its kind; the graphic device twice, since its TIFF
// goes into the main file and its bitmaps into files of their own.
struct ExportTarget {
  TClass Class;
  const char* File;
};
const ExportTarget kEveryExportTarget[] = {
    {TWK1Device::StaticClass(), "sheet.wk1"},   {TWQ1Device::StaticClass(), "sheet.wq1"},
    {TXLSDevice::StaticClass(), "sheet.xls"},   {TGraphicDevice::StaticClass(), "pages.bmp"},
    {TGraphicDevice::StaticClass(), "pages.tif"}, {THTMLDevice::StaticClass(), "pages.htm"},
    {TXHTMLDevice::StaticClass(), "pages.xhtml"}, {TRTFDevice::StaticClass(), "document.rtf"},
    {TPDFDevice::StaticClass(), "document.pdf"}, {TPRNDevice::StaticClass(), "listing.prn"},
};

std::unique_ptr<TppFileDevice> NewExportDevice(TClass aClass) {
  return std::unique_ptr<TppFileDevice>(static_cast<TppFileDevice*>(aClass->NewInstance(nullptr)));
}

TEST_F(ExportJobTest, AReportWithoutPagesToExportLeavesNoFileAndSaysSoInEveryDevice) {
  // Once with no pages at all, once with pages that hold nothing a writer can export.
  for (const Integer pageCount : {0, 2}) {
    report_.PageCount = pageCount;
    // An image without a picture converts to nothing.
    report_.Fill = [](TppPage& page, Integer) { devicetest::AddCommand<TppDrawImage>(page, 10000, 10000, 20000, 20000); };
    for (const ExportTarget& c : kEveryExportTarget) {
      SCOPED_TRACE(std::string(c.File) + " of " + std::to_string(pageCount) + " pages");
      TFixtureFolder folder{"export-empty"};
      const String name = folder.File(c.File);
      std::unique_ptr<TppFileDevice> device = NewExportDevice(c.Class);
      device->SetFileName(name);
      EXPECT_EQ(PrintTo(*device), "There is nothing to export: the report has no pages.");
      EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(folder.File(""))));
      // An older export of the name is left as it was.
      WriteFixtureFile(name, "the last export");
      EXPECT_EQ(PrintTo(*device), "There is nothing to export: the report has no pages.");
      EXPECT_EQ(ReadFixtureFile(name), "the last export");
      EXPECT_FALSE(FileExists(name + ".partial"));
    }
  }
}

// The error names the chosen file (not its passing name) and says the cause as a text file's
// error would: a file-size limit reached half-way, and a full disk at the first write.
TEST_F(ExportJobTest, AWriteFailingHalfWayLeavesTheOlderFileAsItWasAndSaysWhichFileAndWhy) {
  report_.Fill = [](TppPage& page, Integer no) {
    for (Integer row = 0; row < 10; ++row)
      devicetest::AddText(page, 10000, 10000 + row * 6000, 60000, "Row " + std::to_string(no * 10 + row));
  };
  for (const char* file : {"journal.pdf", "journal.xls", "journal.rtf", "journal.tif"}) {
    SCOPED_TRACE(file);
    const String name = folder_.File(file);
    const String extension = ExtractFileExt(name);
    // More than 2,000 bytes in each format: forty pages of rows, or two page pictures.
    report_.PageCount = extension == ".tif" ? 2 : 40;
    std::unique_ptr<TppFileDevice> device = NewExportDevice(extension == ".pdf"   ? TPDFDevice::StaticClass()
                                                       : extension == ".xls" ? TXLSDevice::StaticClass()
                                                       : extension == ".rtf" ? TRTFDevice::StaticClass()
                                                                             : TGraphicDevice::StaticClass());
    device->SetFileName(name);
    // Whole without the limit, so the limit is what fails it.
    ASSERT_EQ(PrintTo(*device), "");
    ASSERT_GT(std::filesystem::file_size(name), 2000u);
    WriteFixtureFile(name, "the last export");
    String error;
    {
      FileSizeLimit limit(2000);
      error = PrintTo(*device);
    }
    EXPECT_EQ(error, "Cannot write the file \"" + name + "\": File too large");
    EXPECT_EQ(ReadFixtureFile(name), "the last export");
    EXPECT_FALSE(FileExists(name + ".partial"));

    FailNextFileWrite(ENOSPC);
    error = PrintTo(*device);
    ClearFileWriteFailure();
    EXPECT_EQ(error, "Cannot write the file \"" + name + "\": Disk full");
    EXPECT_EQ(ReadFixtureFile(name), "the last export");
    EXPECT_FALSE(FileExists(name + ".partial"));
  }
}

}  // namespace
