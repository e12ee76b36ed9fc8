// The wizard registry: slots for the new-report and report wizards, order of the New dialog's
// list, registering twice and unregistering, and the blank report wizard's run.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/ReportWizard.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"

#include <memory>

namespace {

class TOtherWizard : public TppCustomWizard {
  KOVAR_CLASS(TOtherWizard, TppCustomWizard)
  using OwnerType = TComponent;
  explicit TOtherWizard(TComponent* AOwner) : TppCustomWizard(AOwner) {}
  bool Execute() override { return true; }
};

class TOtherReportWizard : public TppBlankReportWizard {
  KOVAR_CLASS(TOtherReportWizard, TppBlankReportWizard)
  using OwnerType = TComponent;
  explicit TOtherReportWizard(TComponent* AOwner) : TppBlankReportWizard(AOwner) {}
  static String GetDescription(TClass) { return "Other"; }
};

std::string Texts(TStrings& aList) {
  std::string texts;
  for (int i = 0; i < aList.Count(); ++i) texts += (i ? "|" : "") + aList.Strings(i);
  return texts;
}

class WizardRegistry : public ::testing::Test {
 protected:
  WizardRegistry() {
    EnsureGuiApplication();
    RegisterReportWizards();
  }
  ~WizardRegistry() override {
    UnregisterWizard(ppWizardClass<TOtherWizard>());
    UnregisterWizard(ppWizardClass<TOtherReportWizard>());
    UnregisterReportWizards();
  }
};

TEST_F(WizardRegistry, TheNewDialogListsTheReportWizardFirstThenTheBlankReportThenTheOthers) {
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  RegisterWizard(ppWizardClass<TOtherWizard>());
  RegisterWizard(nullptr);
  TStringList list;
  list.Add("kept");
  GetRegisteredReportWizards(&list);
  // Entries go behind what the list held; the plain wizard is no report wizard.
  EXPECT_EQ(Texts(list), "kept|Report Wizard|Report|Other");
  EXPECT_EQ(ppWizardClassOfEntry(&list, 1), ppWizardClass<TppReportWizard>());
  EXPECT_EQ(GetClass("TOtherWizard"), TOtherWizard::StaticClass()) << "registered by name";

  TStringList none;
  GetRegisteredWizards(&none, TppReport::StaticClass());
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(WizardRegistry, SlotsReplaceTheirClassAndUnregisteringEmptiesThem) {
  const auto order = [] {
    std::string names;
    for (TppWizardClass c : ppRegisteredWizards()) names += (names.empty() ? "" : "|") + c->Class->ClassName();
    return names;
  };
  EXPECT_EQ(order(), "TppReportWizard|TppBlankReportWizard");
  UnregisterWizard(ppWizardClass<TOtherWizard>());  // never registered
  EXPECT_EQ(order(), "TppReportWizard|TppBlankReportWizard");

  // A class already listed is not appended again, but the last class still moves to the front.
  RegisterWizard(ppWizardClass<TOtherWizard>());
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  SetReportWizard(ppWizardClass<TOtherWizard>());
  EXPECT_EQ(order(), "TOtherReportWizard|TppBlankReportWizard|TOtherWizard");
  EXPECT_EQ(GetClass("TppReportWizard"), nullptr) << "the replaced class leaves the class registry";

  ASSERT_EQ(GetNewReportWizard(), ppWizardClass<TppBlankReportWizard>());
  EXPECT_FALSE(GetNewReportWizard()->ShowsDialog());
  UnregisterWizard(ppWizardClass<TppBlankReportWizard>());
  EXPECT_EQ(GetNewReportWizard(), nullptr);
}

class TReportSupplier : public TObject {
  KOVAR_CLASS(TReportSupplier, TObject)
  TReportSupplier() = default;
  void CreateReport(TObject*, const String& aDataName, TppCustomReport*& aReport) {
    asked = aDataName;
    aReport = report;
  }
  TppCustomReport* report = nullptr;
  String asked = "never";
};

TEST_F(WizardRegistry, TheBlankReportWizardHandsBackTheHostsReportNamedByItsTemplate) {
  TComponent form{nullptr};
  std::unique_ptr<TppWizard> made(ppWizardClass<TppBlankReportWizard>()->Create(nullptr));
  auto* blank = dynamic_cast<TppBlankReportWizard*>(made.get());
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Caption, "Report");
  EXPECT_FALSE(blank->Execute()) << "no host answers";
  EXPECT_EQ(blank->GetReportText(), "");

  TReportSupplier supplier;
  supplier.report = new TppReport(&form);
  supplier.report->Template()->SetSaveTo(stFile);
  supplier.report->Template()->SetFileName("journal.rtm");
  blank->OnCreateReport = TppCreateReportEvent(&supplier, &TReportSupplier::CreateReport);
  EXPECT_TRUE(blank->Execute());
  EXPECT_EQ(supplier.asked, "");
  EXPECT_EQ(blank->GetReport(), supplier.report);
  EXPECT_EQ(blank->GetReportText(), "journal.rtm");
}

}  // namespace
