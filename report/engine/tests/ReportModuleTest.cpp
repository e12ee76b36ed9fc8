// Report modules: the empty flag, the report's modified mark, naming of older layouts,
// detaching when the report goes, and the module's own template.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Parameters.h"
#include "report/engine/Report.h"
#include "report/engine/ReportModule.h"
#include "report/engine/tests/EngineTestKit.h"

namespace reportmoduletest {

struct ReportModuleFixture : ::testing::Test {
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    if (!GetClass("TppReportModule")) RegisterClass(TppReportModule::StaticClass());
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
  }
  // A relative to put into a module.
  TppParameter* NewChild(const String& name) {
    auto* child = new TppParameter(form.get());
    child->SetName(name);
    return child;
  }
  std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
  TppReport* report = nullptr;
};

TEST_F(ReportModuleFixture, TheEmptyFlagFollowsTheChildrenAndChangesMarkTheReport) {
  TppReportModule* module = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  EXPECT_EQ(module->Owner(), form.get());
  EXPECT_EQ(module->Name(), "ppReportModule1");
  EXPECT_EQ(module->Report(), report);
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
  report->SetModified(false);
  TppParameter* child = NewChild("Child1");
  child->SetParent(module);
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_TRUE(report->Modified());
  report->SetModified(false);
  child->SetParent(nullptr);
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
  EXPECT_TRUE(report->Modified());

  report->SetModified(false);
  module->SetComponentState(csLoading, true);
  NewChild("Child2")->SetParent(module);
  module->SetComponentState(csLoading, false);
  EXPECT_FALSE(report->Modified());
  delete child;
}

TEST_F(ReportModuleFixture, OlderLayoutsNameUnnamedModules) {
  struct Case {
    Integer version;
    String name;
    String expected;
  };
  for (const Case& c : {Case{5599, "", "ppReportModule1"}, Case{5600, "", ""}, Case{4000, "Code", "Code"}}) {
    SCOPED_TRACE(c.version);
    auto* module = new TppReportModule(form.get());
    module->SetName(c.name);
    module->Convert(c.version);
    EXPECT_EQ(module->Name(), c.expected);
    delete module;
  }
}

TEST_F(ReportModuleFixture, DestroyingTheReportDetachesItsModules) {
  TppReportModule* module = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  delete report;
  EXPECT_EQ(module->Report(), nullptr);
  EXPECT_EQ(module->GetParentComponent(), nullptr);
}

TEST_F(ReportModuleFixture, TheModulesTemplateClearsAndReloadsItsChildren) {
  TppReportModule* module = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  NewChild("Child1")->SetParent(module);
  NewChild("Child2")->SetParent(module);
  TMemoryStream stream;
  module->Template()->SaveToStream(stream);
  module->Template()->New();
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_EQ(module->Report(), report);
  stream.SetPosition(0);
  module->Template()->LoadFromStream(stream);
  ASSERT_EQ(module->ChildCount(), 2);
  EXPECT_EQ(module->Report(), report);
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_FALSE(module->Flags() & ppcfTemplateLoading);
}

}  // namespace reportmoduletest
