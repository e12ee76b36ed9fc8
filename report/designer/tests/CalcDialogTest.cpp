// The calc dialog as a user meets it: a variable of a report open in the designer window is
// right-clicked, its Calculations command opens the dialog, and what the user does there
// leaves the report's handlers as the table says; read-only variables; the stored place and
// size, read back from the settings file by an independent reader.
#include "report/designer/code/CalcDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/code/ToolBox.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

// Drives the dialog with simulated clicks, keys, menu picks and drops, then checks which handler
// is left in the report's code module. The fixture builds a report with one pipeline field and one
// variable, and shows it in a designer window whose script options decide what may be edited. A
// test opens the dialog through the variable's own command and acts in a callback, which ends by
// pressing OK or Cancel. The handler is looked up anew after the dialog, since the dialog may have
// deleted or replaced it.
constexpr const char* kNone = "<none>";

class CalcDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // TppLabel stands for the whole standard set. If it is already listed, SetUp registers nothing
    // and TearDown must not unregister either, or later tests in the same process would lose the
    // components.
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-calc-dialog");
    owner_.CreateNew();
    pipeline_ = new TppRowsPipeline(&owner_);
    pipeline_->SetName("plTest");
    pipeline_->SetUserName("plTest");
    // With automatic fields off, Amount stays the pipeline's only field; the drop test counts on
    // exactly one item in the toolbox list.
    pipeline_->SetAutoCreateFields(false);
    auto* field = new TppField(&owner_);
    field->SetFieldName("Amount");
    field->SetFieldAlias("Amount");
    field->SetDataType(dtInteger);
    pipeline_->AddField(field);
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->SetDataPipeline(pipeline_);
    report_->CreateDefaultBands();
    variable_ = new TppVariable(&owner_);
    variable_->SetName("Variable1");
    variable_->SetUserName("Variable1");
    variable_->SetBand(report_->FindBand(ppBandKindNo::Detail));
    variable_->SetSpBounds(10, 4, 60, 16);
  }
  void TearDown() override {
    // The window shows a report that belongs to owner_, so it goes first. owner_ is a member and
    // is destroyed only after TearDown has returned.
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
    if (!standardRegistered_) UnregisterStandardReportComponents();
  }

  // The report in the designer window, its variable right-clicked on the workspace.
  void OpenDesigner(TppRSLOptions aOptions = {roViewVariables, roEditVariables, roViewEvents, roEditEvents,
                                              roViewGlobals, roEditGlobals}) {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetRSLOptions(aOptions);
    window_->SetReport(report_);
    window_->Show();
    TestKit::ProcessMessages();
    auto* control = dynamic_cast<TControl*>(variable_->DesignControl());
    // A failed ASSERT in a helper returns from the helper only; the calling test carries on with
    // its next statement.
    ASSERT_NE(control, nullptr);
    TestKit::MouseDown(control, 4, 4, mbRight);
    ASSERT_EQ(window_->Design().PopupComponent(), variable_);
  }
  TraCodeModule* Module() { return GetCodeModule(report_); }
  TraEventHandler* Handler() { return Module() ? Module()->FindEventHandler(variable_, "OnCalc") : nullptr; }
  // The handler's statements, or kNone.
  std::string Body() {
    TraEventHandler* handler = Handler();
    // The marker keeps a missing handler apart from one whose body is empty, which would trim to
    // "".
    return handler ? Trim(handler->GetBody()) : kNone;
  }
  // Reuses the report's module or creates one, then wraps the statements in the handler's
  // signature and a begin/end pair. "Value := 1;" thus becomes a complete procedure, compiled at
  // once so that a story starts from a valid handler.
  void GiveHandler(const String& aBody) {
    TraCodeModule* module = Module() ? Module() : TraCodeModule::CreateForReport(report_);
    TraEventHandler* handler = module->CreateEventHandler(variable_, "OnCalc");
    handler->SetSource(handler->GetSignature() + "begin\r\n  " + aBody + "\r\nend;");
    handler->CompileSource(false);
    ASSERT_TRUE(handler->Compiled());
  }
  // Opens the dialog from the variable's command; `act` runs in it.
  void Run(const std::function<void(TraCalcDialog&)>& act) {
    // The same run_ serves every call within a test, yet Shown must be 1 after each, so it counts
    // the dialogs of one call, not a running total.
    run_.ShowFrom<TraCalcDialog>([this] { variable_->EditCalculations(); }, act);
    ASSERT_EQ(run_.Shown, 1);
  }
  // Works with or without a handler: the click in an empty editor makes one from the template, and
  // selecting all then takes only its statements, so the typed text replaces the body and leaves
  // the signature alone.
  static void Type(TraCalcDialog& d, const String& aText) {
    TraEdit* edit = d.Editor->Edit();
    TestKit::Focus(edit);
    TestKit::Click(edit, 20, 20);
    d.Editor->SelectAll();
    TestKit::TypeText(aText);
  }
  // Items are enabled according to the editor's state at the last UpdateItems, so that call must
  // come before the check. Tags used here: 0 is New, 3 is Compile, 6 is Delete.
  static void Popup(TraCalcDialog& d, Integer aTag) {
    d.PopupMenu->UpdateItems();
    TMenuItem* item = d.PopupMenu->ItemByTag(aTag);
    ASSERT_TRUE(item && item->Enabled());
    item->Click();
  }
  static void Press(TButton* aButton) { TestKit::Click(aButton); }

  bool standardRegistered_ = false;
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TForm owner_{nullptr};
  TppRowsPipeline* pipeline_ = nullptr;
  TppReport* report_ = nullptr;
  TppVariable* variable_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
  TDialogRun run_;
};

TEST_F(CalcDialogTest, WhatTheUserDoesLeavesTheHandlersAsExpected) {
  enum Step { kType2, kTypeNew, kCompile, kDelete };
  struct Story {
    const char* name;
    const char* existing;  // nullptr: the variable has no handler
    std::vector<Step> steps;
    bool ok;
    const char* body;  // the handler's statements afterwards
  };
  // The cancelled rows matter most: compiling or deleting inside the dialog already acts on the
  // program, so Cancel has to bring the old state back. In "deleted, new one typed, cancelled" the
  // handler with 1 is deleted, one with 5 takes its place, and afterwards the body must again be
  // "Value := 1;".
  const Story stories[] = {
      {"typed then cancelled", nullptr, {kTypeNew}, false, kNone},
      {"typed then OK", nullptr, {kTypeNew}, true, "Value := 5;"},
      {"edited then OK", "Value := 1;", {kType2}, true, "Value := 2;"},
      {"edited, compiled, cancelled", "Value := 1;", {kType2, kCompile}, false, "Value := 1;"},
      {"deleted then cancelled", "Value := 1;", {kDelete}, false, "Value := 1;"},
      {"deleted then OK", "Value := 1;", {kDelete}, true, kNone},
      {"deleted, new one typed, cancelled", "Value := 1;", {kDelete, kTypeNew}, false, "Value := 1;"},
      {"deleted, new one typed, OK", "Value := 1;", {kDelete, kTypeNew}, true, "Value := 5;"},
  };
  OpenDesigner();
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    TModalResult result = mrNone;
    // The stories share one report, so what the previous one left is removed first. Deleting a
    // handler also takes it out of the module, which the rows without an existing handler depend
    // on.
    if (Handler()) delete Handler();
    if (story.existing) GiveHandler(story.existing);
    Run([&](TraCalcDialog& d) {
      EXPECT_EQ(d.Caption(), "Calculations");
      EXPECT_EQ(d.Component, variable_);
      EXPECT_FALSE(d.Editor->GetReadOnly());
      for (Step step : story.steps) {
        if (step == kType2) Type(d, "Value := 2;");
        if (step == kTypeNew) Type(d, "Value := 5;");
        if (step == kCompile) Popup(d, 3);
        if (step == kDelete) Popup(d, 6);
      }
      Press(story.ok ? d.btnOK : d.btnCancel);
      // Read in the callback, while the dialog is certain to exist. If the callback never ran,
      // result would stay mrNone and match neither ending.
      result = d.ModalResult();
    });
    EXPECT_EQ(result, story.ok ? mrOk : mrCancel);
    EXPECT_EQ(Body(), story.body);
    // A handler that was put back must be as usable as one never touched: compiled and still
    // listed in its module. Rows ending in kNone have nothing to check here.
    if (Handler()) {
      EXPECT_TRUE(Handler()->Compiled());
      EXPECT_EQ(Module()->IndexOfEventHandler(Handler()) >= 0, true);
    }
  }
}

TEST_F(CalcDialogTest, TheCaretsPlaceShowsInTheStatusBar) {
  GiveHandler("Value := 1;");
  OpenDesigner();
  Run([&](TraCalcDialog& d) {
    TestKit::Focus(d.Editor->Edit());
    d.Editor->Edit()->MoveCaret(3, 0);
    TestKit::ProcessMessages();
    EXPECT_EQ(static_cast<TStatusPanel*>(d.StatusBar1->Panels()->Items(0))->Text(), "1: 4  ");
    Press(d.btnCancel);
  });
}

TEST_F(CalcDialogTest, AFieldDroppedOnTheEmptyEditorMakesTheHandlerWithTheFieldsCode) {
  OpenDesigner();
  Run([&](TraCalcDialog& d) {
    TraToolExplorer* explorer = d.Toolbox->Explorer();
    EXPECT_EQ(d.Toolbox->Tabs()->TabIndex(), 0);
    TraReportListView* list = explorer->List();
    ASSERT_EQ(list->Items()->Count(), 1);
    list->SetSelected(list->Items()->Item(0));
    // The flag starts as the opposite of the expected answer, here and before the refusal below,
    // so a handler that never sets it fails the test.
    bool accept = false;
    d.Editor->Edit()->DragOver(list, 10, 10, dsDragMove, accept);
    EXPECT_TRUE(accept);
    // A list the toolbox did not build is refused.
    accept = true;
    d.Editor->Edit()->DragOver(d.Editor->MessageList(), 10, 10, dsDragMove, accept);
    EXPECT_FALSE(accept);
    // The variable has no handler yet, so the drop itself must create one, which CreatedHere
    // records. The field's code lands after the template's "Value := ", and no semicolon is needed
    // before "end".
    d.Editor->Edit()->DragDrop(list, 10, 10);
    ASSERT_NE(d.Program, nullptr);
    EXPECT_TRUE(d.CreatedHere);
    EXPECT_NE(d.Editor->Edit()->Text().find("plTest['Amount']"), String::npos);
    Press(d.btnOK);
  });
  // Dropped where the new handler's template leaves the caret.
  EXPECT_EQ(Body(), "Value := plTest['Amount']");
  ASSERT_NE(Handler(), nullptr);
  // The error text is fetched only if there is one; the message is built just when the expectation
  // fails.
  EXPECT_TRUE(Handler()->Compiled()) << (Handler()->GetSyntaxErrorCount() ? Handler()->GetSyntaxError(0)->GetDescription() : String());
}

TEST_F(CalcDialogTest, WithoutTheRightToEditVariablesTheTextIsReadOnlyAndDropsAreRefused) {
  GiveHandler("Value := 1;");
  // The right to edit events is kept and the one for variables left out, so the refusal cannot
  // come from the events right.
  OpenDesigner({roViewVariables, roViewEvents, roEditEvents});
  Run([&](TraCalcDialog& d) {
    EXPECT_TRUE(d.Editor->GetReadOnly());
    TraReportListView* list = d.Toolbox->Explorer()->List();
    list->SetSelected(list->Items()->Item(0));
    bool accept = true;
    d.Editor->Edit()->DragOver(list, 10, 10, dsDragMove, accept);
    EXPECT_FALSE(accept);
    // The drop is sent although DragOver refused it, to show that the drop handler checks the
    // right itself. OK is pressed afterwards so that any change would be kept and noticed.
    d.Editor->Edit()->DragDrop(list, 10, 10);
    d.PopupMenu->UpdateItems();
    EXPECT_FALSE(d.PopupMenu->ItemByTag(0)->Enabled());
    EXPECT_FALSE(d.PopupMenu->ItemByTag(6)->Enabled());
    Press(d.btnOK);
  });
  EXPECT_EQ(Body(), "Value := 1;");
}

// The keys of the "CalcDialog" section as an independent ini reader sees them.
std::string ReadSection(const std::filesystem::path& aFile) {
  const std::string command =
      "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
      "s=c['CalcDialog']; print(','.join(k+'='+s[k] for k in ('left','top','width','height','toolboxwidth')))\" '" +
      aFile.string() + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return Trim(out);
}

TEST_F(CalcDialogTest, TheDialogReopensWhereItWasLeftWithTheToolboxsWidth) {
  SetScreenSizeForTest(1024, 768, TRect{0, 0, 1024, 728});
  // Restores the screen size however the test body ends, an early ASSERT return included, so later
  // tests don't inherit it.
  struct TReset {
    ~TReset() { ResetScreenSizeForTest(); }
  } reset;
  OpenDesigner();
  Run([&](TraCalcDialog& d) {
    // Without a stored place the dialog is centred on the whole screen, not the work area: left is
    // 205 and top is 151, where the 728-pixel work area would give 131.
    EXPECT_EQ(d.Left(), (1024 - 614) / 2);
    EXPECT_EQ(d.Top(), (768 - 466) / 2);
    EXPECT_EQ(d.ToolboxPanel->Width(), 250);
    // Cancel follows on purpose: place and toolbox width are stored on closing, whatever happens
    // to the handler.
    d.SetBounds(40, 30, 700, 500);
    d.ToolboxPanel->SetWidth(300);
    Press(d.btnCancel);
  });
  EXPECT_EQ(ReadSection(storage_->Root() / "kovar" / "DIrazade.ini"),
            "left=40,top=30,width=700,height=500,toolboxwidth=300");
  Run([&](TraCalcDialog& d) {
    // The rectangle holds edges, not sizes: 40 + 700 = 740 and 30 + 500 = 530.
    EXPECT_EQ(d.BoundsRect(), (TRect{40, 30, 740, 530}));
    EXPECT_EQ(d.ToolboxPanel->Width(), 300);
    Press(d.btnCancel);
  });
}

}  // namespace
