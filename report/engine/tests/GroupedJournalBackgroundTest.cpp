// The journal grouped by GL code printed in the background: the worker makes its own journal
// form, which opens its own query on the table folder. Its text file equals the foreground's
// byte for byte, its printer job (the private PDF queue, read back with pdftotext) has the
// foreground job's page texts, and its archive, printed in the background through an archive
// reader, gives the foreground's text file again.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/Files.h"
#include "report/engine/ReportRtti.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalQueryForm.h"

namespace groupedjournalbackgroundtest {

// An owner holding an archive reader named "Reader" of the archive named here.
class TJournalArchiveOwner : public TComponent {
  KOVAR_CLASS(TJournalArchiveOwner, TComponent)
  static inline String ArchiveName;

  explicit TJournalArchiveOwner(TComponent* aOwner = nullptr) : TComponent(aOwner) {
    Reader = new TppCustomArchiveReader(this);
    Reader->SetName("Reader");
    Reader->SetArchiveFileName(ArchiveName);
    Reader->SetShowPrintDialog(false);
    Reader->SetShowCancelDialog(false);
  }
  TppCustomArchiveReader* Reader;
};

class GroupedJournalBackground : public JournalTables {
 protected:
  void SetUp() override {
    JournalTables::SetUp();
    EnsureGuiApplication();
    RegisterJournalClasses();
    RegisterClass(TJournalQueryForm::StaticClass());
    ppInstallPrintFlow();
    RegisterReportDescriptions();
    CreateGroupedJournalTable(400);
    TJournalQueryForm::Folder = folder;
    form = std::make_unique<TJournalQueryForm>();
    form->Report->SetDeviceType("TextFile");
    manager = NewManagerKeepingErrors(errors);
  }
  void TearDown() override {
    manager.reset();
    form.reset();
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
    JournalTables::TearDown();
  }

  std::string ForegroundText() {
    form->Report->SetTextFileName(files.File("foreground.txt"));
    form->Report->Print();
    return ReadFixtureFile(files.File("foreground.txt"));
  }
  void InBackground(TppProducer* aProducer, const String& aDeviceType, const String& aArchive, const String& aText) {
    manager->Print(aProducer, nullptr, aDeviceType, aArchive, aText);
    ASSERT_TRUE(PumpUntilPrinted(*manager));
    EXPECT_TRUE(errors.empty()) << errors.front().substr(0, 200);
  }

  TFixtureFolder files{"journal-background"};
  std::unique_ptr<TJournalQueryForm> form;
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(GroupedJournalBackground, TheTextFileEqualsTheForegroundRun) {
  const std::string expected = ForegroundText();
  ASSERT_NE(expected.find("Grand Total"), std::string::npos) << expected.substr(0, 400);
  InBackground(form->Report, "TextFile", "", files.File("background.txt"));
  EXPECT_EQ(ReadFixtureFile(files.File("background.txt")), expected);
}

TEST_F(GroupedJournalBackground, ItsArchiveWrittenAndReadInTheBackgroundGivesTheForegroundsTextFile) {
  const std::string expected = ForegroundText();
  const String archive = files.File("journal.raf");
  InBackground(form->Report, "ArchiveFile", archive, "");
  ASSERT_TRUE(FileExists(archive));

  TJournalArchiveOwner::ArchiveName = archive;
  TJournalArchiveOwner owner;
  // The archive file name of a reader's job is the archive it reads.
  InBackground(owner.Reader, "TextFile", archive, files.File("from-archive.txt"));
  EXPECT_EQ(ReadFixtureFile(files.File("from-archive.txt")), expected);
}

TEST_F(GroupedJournalBackground, ThePrinterJobHasTheForegroundJobsPageTexts) {
  TPrinterServerScope serverBack;
  printtest::UsePrivateDaemon();
  if (IsSkipped() || HasFatalFailure()) return;
  ppGetPrinterList()->Refresh();
  const std::string pdf = printtest::Daemon::Instance().Output("KovarPlain");
  form->Report->PrinterSetup()->SetPrinterName("KovarPlain");
  form->Report->SetDeviceType("Printer");

  std::filesystem::remove(pdf);
  form->Report->Print();
  ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the foreground job wrote nothing";
  const std::vector<std::string> foreground = printtest::PageTexts(pdf);
  ASSERT_GT(foreground.size(), 1u);
  EXPECT_NE(foreground.back().find("Grand Total"), std::string::npos) << foreground.back();

  std::filesystem::remove(pdf);
  InBackground(form->Report, "Printer", "", "");
  ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the background job wrote nothing";
  EXPECT_EQ(printtest::PageTexts(pdf), foreground);
}

}  // namespace groupedjournalbackgroundtest
