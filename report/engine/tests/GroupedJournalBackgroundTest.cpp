// The journal grouped by GL code printed in the background: the worker makes its own journal
// form, which opens its own query on the table folder, and the text file it writes equals the
// foreground's byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/gui/Application.h"
#include "report/engine/ReportRtti.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalShapedReport.h"

namespace groupedjournalbackgroundtest {

// The journal form with its query over the table folder, as an application's form holds it.
class TJournalQueryForm : public TJournalForm {
  KOVAR_CLASS(TJournalQueryForm, TJournalForm)
  static inline String Folder;

  explicit TJournalQueryForm(TComponent* aOwner = nullptr) : TJournalForm(aOwner) {
    auto* query = new TAdsQuery(this);
    query->SetName("qryGLCost");
    query->SetDatabaseName(Folder);
    query->SQL()->SetText("SELECT * FROM GLCOST ORDER BY GLCODE, LINE");
    auto* source = new TDataSource(this);
    source->SetName("dsGLCost");
    source->SetDataSet(query);
    Report = BuildGroupedJournalReport(this, source);
    // Every text and band goes to the text file.
    for (int i = 0; i < ComponentCount(); ++i) {
      if (auto* text = dynamic_cast<TppCustomText*>(Components(i))) text->SetSave(true);
      if (auto* band = dynamic_cast<TppBand*>(Components(i))) band->SetSave(true);
    }
  }
  TppReport* Report;
};

bool PumpUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    CheckSynchronize(2);
  }
  return true;
}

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
    form->Report->SetShowPrintDialog(false);
    form->Report->SetShowCancelDialog(false);
    form->Report->SetDeviceType("TextFile");
    manager = std::make_unique<TppBackgroundPrintManager>();
    manager->OnError = [this](TObject*, const Exception& e) { errors.push_back(e.Message()); };
  }
  void TearDown() override {
    manager.reset();
    form.reset();
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
    JournalTables::TearDown();
  }

  TFixtureFolder files{"journal-background"};
  std::unique_ptr<TJournalQueryForm> form;
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(GroupedJournalBackground, TheTextFileEqualsTheForegroundRun) {
  form->Report->SetTextFileName(files.File("foreground.txt"));
  form->Report->Print();
  const std::string expected = ReadFixtureFile(files.File("foreground.txt"));
  ASSERT_NE(expected.find("Grand Total"), std::string::npos) << expected.substr(0, 400);

  manager->Print(form->Report, nullptr, "TextFile", "", files.File("background.txt"));
  ASSERT_TRUE(PumpUntil([this] { return !manager->Busy() && manager->RequestCount() == 0; }));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(ReadFixtureFile(files.File("background.txt")), expected);
}

}  // namespace groupedjournalbackgroundtest
