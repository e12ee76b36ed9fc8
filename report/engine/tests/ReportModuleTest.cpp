// Report modules: the empty flag, the report's modified mark, naming of older layouts,
// detaching when the report goes, and the module's own template.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Parameters.h"
#include "report/engine/Report.h"
#include "report/engine/ReportModule.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/EngineTestKit.h"

namespace reportmoduletest {

// Each test gets a fresh form that owns a report, and works on modules attached to that report.
// The form owns the report, the modules and their children alike, so attaching sets only who
// belongs to whom, not who frees what. That is why a test can delete a report, a module or a child
// on its own and still look at the others; whatever remains goes with the form.
struct ReportModuleFixture : ::testing::Test {
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    // SetUp runs before every test while the class registry lives on between them, so the class is
    // registered only when it is not there yet.
    if (!GetClass("TppReportModule")) RegisterClass(TppReportModule::StaticClass());
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
  }
  // A relative to put into a module.
  TppParameter* NewChild(const String& name) {
    // The form is the owner, so a child exists without a module until SetParent attaches it, and
    // outlives being detached.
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
  // The mark is cleared before each step, so that the check after it sees the effect of that step
  // alone.
  report->SetModified(false);
  TppParameter* child = NewChild("Child1");
  child->SetParent(module);
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_TRUE(report->Modified());
  report->SetModified(false);
  // Detaching the last child sets the empty flag again; the child itself stays alive and is
  // deleted at the end.
  child->SetParent(nullptr);
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
  EXPECT_TRUE(report->Modified());

  report->SetModified(false);
  // A child attached while the module is loading comes from a stored layout and is no edit, so the
  // report must stay unmarked.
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
  // The limit is version 5600: 5599 gives an unnamed module a name, 5600 leaves it unnamed, and a
  // name already there is kept even at 4000.
  for (const Case& c : {Case{5599, "", "ppReportModule1"}, Case{5600, "", ""}, Case{4000, "Code", "Code"}}) {
    SCOPED_TRACE(c.version);
    // The module is never attached to a report, so Convert has to find the name without one.
    auto* module = new TppReportModule(form.get());
    module->SetName(c.name);
    module->Convert(c.version);
    EXPECT_EQ(module->Name(), c.expected);
    delete module;
  }
}

TEST_F(ReportModuleFixture, DestroyingTheReportDetachesItsModules) {
  TppReportModule* module = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  // The module belongs to the form and survives its report, so its pointers back must be cleared
  // rather than left dangling.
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
  // New removes the children but leaves the module attached to its report.
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_EQ(module->Report(), report);
  // Saving left the position at the end of the stream; without the rewind the load would find
  // nothing to read.
  stream.SetPosition(0);
  module->Template()->LoadFromStream(stream);
  ASSERT_EQ(module->ChildCount(), 2);
  EXPECT_EQ(module->Report(), report);
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_FALSE(module->Flags() & ppcfTemplateLoading);
}

// A module that counts the layout clearings it hears of.
class TClearCountingModule : public TppReportModule {
  KOVAR_CLASS(TClearCountingModule, TppReportModule)
  using OwnerType = TComponent;
  using TppReportModule::TppReportModule;
  // Counts only and does not call the inherited method.
  void LayoutCleared() override { ++cleared; }
  int cleared = 0;
};

TEST_F(ReportModuleFixture, FindModuleAnswersTheFirstModuleOfTheClassOrNone) {
  EXPECT_EQ(report->FindModule(TClearCountingModule::StaticClass()), nullptr);
  TppReportModule* plain = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  // A module of the base class does not answer a search for the derived one.
  EXPECT_EQ(report->FindModule(TClearCountingModule::StaticClass()), nullptr);
  auto* counting = new TClearCountingModule(form.get());
  counting->SetReport(report);
  EXPECT_EQ(report->FindModule(TClearCountingModule::StaticClass()), counting);
  // A module of a class below the one asked for counts; the first attached wins.
  EXPECT_EQ(report->FindModule(TppReportModule::StaticClass()), plain);
  EXPECT_EQ(report->FindModule(nullptr), nullptr);
  // Deleting the first module also takes it off the report's list, so the same search now reaches
  // the second.
  delete plain;
  EXPECT_EQ(report->FindModule(TppReportModule::StaticClass()), counting);
}

TEST_F(ReportModuleFixture, ModulesStreamInsideTheirReportAndComeBackAttached) {
  TppReportModule* module = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  NewChild("Year")->SetParent(module);
  TppReportModule* empty = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  EXPECT_EQ(report->Modules(), (std::vector<TppReportModule*>{module, empty}));
  const String text = ComponentToText(form.get());
  // Inside the report; the empty one is left out outside design time.
  EXPECT_NE(text.find("    object ppReportModule1: TppReportModule\r\n      object Year: TppParameter"), String::npos)
      << text;
  EXPECT_EQ(text.find("ppReportModule2"), String::npos) << text;

  auto again = std::make_unique<TSampleForm>(nullptr);
  // Reading into a second form keeps the names from clashing with the first, and lets the owner
  // check below tell the two apart.
  ComponentFromText(text, again.get());
  auto* readReport = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(readReport, nullptr);
  // Two modules were attached, but only the one with a child was written.
  ASSERT_EQ(readReport->Modules().size(), 1u);
  TppReportModule* read = readReport->Modules()[0];
  EXPECT_EQ(read->Owner(), again.get());
  EXPECT_EQ(read->Report(), readReport);
  ASSERT_EQ(read->ChildCount(), 1);
  EXPECT_EQ(read->GetChild(0)->Name(), "Year");
  EXPECT_FALSE(read->Flags() & ppcfEmptyModule);
}

TEST_F(ReportModuleFixture, ATemplateLoadReplacesTheModulesAndAFailedOneKeepsThem) {
  if (!GetClass("TClearCountingModule")) RegisterClass(TClearCountingModule::StaticClass());
  TppReportModule* stored = TppReportModule::CreateForReport(TppReportModule::StaticClass(), report);
  NewChild("Year")->SetParent(stored);
  TMemoryStream layout;
  report->Template()->SaveToStream(layout);
  // From here on the module with "Year" exists only in the stream, so finding it later proves that
  // it was loaded.
  delete stored;

  auto* own = static_cast<TClearCountingModule*>(
      TppReportModule::CreateForReport(TClearCountingModule::StaticClass(), report));
  NewChild("Period")->SetParent(own);
  report->Template()->New();
  // Clearing the report's layout tells the module once and does not remove it.
  EXPECT_EQ(own->cleared, 1);

  // A layout that fails half way: the report keeps its own module.
  TStringStream broken(
      "object ppReport1: TppReport\r\n"
      "  object ppReportModule1: TppReportModule\r\n"
      "  end\r\n"
      "  object ppOther: TUnknownThing\r\n"
      "  end\r\n"
      "end\r\n");
  int asked = 0;
  // Stands in for the user; the counter shows that the error was asked about exactly once.
  TModalResponderScope cancel([&](TModalRequest& r) {
    ++asked;
    static_cast<TForm*>(r.Subject)->SetModalResult(mrCancel);  // the reading-error dialog
  });
  EXPECT_ANY_THROW(report->Template()->LoadFromStream(broken));
  EXPECT_EQ(asked, 1);
  // The broken layout holds a valid module before the unknown class, so this also shows that the
  // half-read module did not stay behind.
  EXPECT_EQ(report->Modules(), std::vector<TppReportModule*>{own});
  EXPECT_EQ(own->Owner(), form.get());
  EXPECT_EQ(own->ChildCount(), 1);

  layout.SetPosition(0);
  report->Template()->LoadFromStream(layout);
  const std::vector<TppReportModule*> modules = report->Modules();
  ASSERT_EQ(modules.size(), 1u);
  // Compares the exact class, since a cast would accept the derived module too.
  EXPECT_EQ(modules[0]->ClassType(), TppReportModule::StaticClass());
  EXPECT_EQ(modules[0]->Owner(), form.get());
  ASSERT_EQ(modules[0]->ChildCount(), 1);
  EXPECT_EQ(modules[0]->GetChild(0)->Name(), "Year");
  // The replaced module must be freed, not merely detached. Its old pointer may no longer be used,
  // so the form's components are searched instead.
  for (int i = 0; i < form->ComponentCount(); ++i)
    EXPECT_EQ(dynamic_cast<TClearCountingModule*>(form->Components(i)), nullptr);
}

}  // namespace reportmoduletest
