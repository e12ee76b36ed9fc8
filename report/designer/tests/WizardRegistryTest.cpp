// The wizard registry: slots for the new-report and report wizards, order of the New dialog's
// list, registering twice and unregistering, and the blank report wizard's run.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/ReportWizard.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"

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

}  // namespace
