// Binding stored handlers to their components after a load: the handlers that cannot be bound
// are dropped with their messages, shown as warnings on the main thread, handed to the main
// thread from a print worker, raised elsewhere; and importing code from a code template leaves
// out the handlers whose components the report lacks.
#include <gtest/gtest.h>

#include <thread>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Threads.h"
#include "report/engine/TemplateDialogs.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/script/tests/CodeModuleFixture.h"

namespace {

// Stored handlers are built by hand, attached to the fixture's module and put through
// BindHandlers, after which the warning texts and the handlers still in the module are compared. A
// scope object answers the message boxes, so it has to exist before binding starts. The two thread
// tests make the same call from a std::thread and are set apart by whether the print thread count
// was raised first. The import tests save the code to a stream in SetUp, change the module, then
// load the stream back and answer the error dialog one way or the other.
const String kOnFormatText =
    "The RSL OnFormat event is no longer supported.\r\nThe RSL code associated with this event will be deleted.";

// The warning boxes shown while it lives.
struct WarningBoxes {
  // The responder below writes here through its captured this, so the object must stay where it
  // was constructed. Declared before scope, the vector is also destroyed after it.
  std::vector<String> texts;
  TModalResponderScope scope{[this](TModalRequest& r) {
    // A failed ASSERT returns from the lambda, so a request of another kind gets neither a
    // recorded text nor an answer here.
    ASSERT_EQ(r.Kind, mkMessage);
    EXPECT_EQ(r.DialogType, static_cast<Integer>(mtWarning));
    texts.push_back(r.Text);
    r.Result = mrOk;
  }};
};

class HandlerBinding : public CodeModuleFixture {
 protected:
  // A handler as a layout stores it: names only, its component not looked up yet.
  TraEventHandler* AddStoredHandler(const String& aComponent, const String& aEvent,
                                    const String& aBody = "  Text := 'x';") {
    auto* handler = new TraEventHandler();
    // Everything but the module is set between the two SetLoading calls, so the handler joins the
    // module complete in its texts and still without a component.
    handler->SetLoading(true);
    handler->SetComponentName(aComponent);
    handler->SetEventName(aEvent);
    // The ID is the same whatever aEvent says, so an "OnFoo" or "OnFormat" handler differs from a
    // good one by its event name alone.
    handler->SetEventID(ppEvent::ComponentGetText);
    handler->SetProgramName(aComponent + aEvent);
    handler->SetSource("procedure " + aComponent + aEvent + "(var Text: String);\r\nbegin\r\n" + aBody + "\r\nend;\r\n");
    handler->SetLoading(false);
    handler->SetCodeModule(module);
    return handler;
  }

  std::vector<String> HandlerNames() const {
    std::vector<String> names;
    for (int i = 0; i < module->GetEventHandlerCount(); ++i) names.push_back(module->GetEventHandler(i)->ProgramName());
    return names;
  }
};

TEST_F(HandlerBinding, EachHandlerThatCannotBindIsDroppedWithItsWarning) {
  // A report's user name is always "Report".
  struct Case {
    const char* component;
    const char* event;
    String message;
  };
  // OnFormat is refused although Label1 exists. Label77 serves as a missing name only while the
  // report has no Label7 either, because a name one character too long binds to the shorter one.
  const Case cases[] = {
      {"Label1", "OnFormat", kOnFormatText},
      {"Label77", "OnGetText", "Unable to load OnGetText code for Label77, no object with this name found."},
      {"Report", "OnFoo", "Unable to load OnFoo code for Report, \r\nOnFoo is not a valid event for a Report."},
      {"Label1", "OnFoo", "Unable to load OnFoo code for Label1, \r\nOnFoo is not a valid event for a Label."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    AddStoredHandler(c.component, c.event);
    // Made anew for each case so that texts starts empty. The module is shared by the cases, which
    // works because each binding leaves it without handlers.
    WarningBoxes boxes;
    module->BindHandlers();
    EXPECT_EQ(boxes.texts, std::vector<String>{c.message});
    EXPECT_EQ(module->GetEventHandlerCount(), 0);
  }
}

TEST_F(HandlerBinding, ANameOneCharacterTooLongBindsToTheShorterAndTakesItsName) {
  TraEventHandler* handler = AddStoredHandler("Label1X", "OnGetText", "  Text := 'kept';");
  WarningBoxes boxes;
  module->BindHandlers();
  EXPECT_TRUE(boxes.texts.empty());
  ASSERT_EQ(module->GetEventHandlerCount(), 1);
  EXPECT_EQ(handler->GetComponent(), label);
  EXPECT_EQ(handler->ComponentName(), "Label1");
  EXPECT_EQ(handler->ProgramName(), "Label1OnGetText");
  // Only the procedure's name changes, from Label1XOnGetText to Label1OnGetText; the body comes
  // through untouched.
  EXPECT_EQ(handler->GetSource(), "procedure Label1OnGetText(var Text: String);\r\nbegin\r\n  Text := 'kept';\r\nend;\r\n");
}

// A stored handler of a deleted Label10 must not join Label1's own, wherever it stands.
TEST_F(HandlerBinding, TheShorterNameIsNotTakenWhenThatComponentAlreadyAnswersTheEvent) {
  // Label10 without its last character is Label1. In the first order it is met before Label1's own
  // handler, so a check against handlers already bound would not be enough to keep it out.
  const std::vector<std::vector<const char*>> orders = {{"Label10", "Label1"}, {"Label1", "Label10"}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front());
    for (const char* name : order) AddStoredHandler(name, "OnGetText");
    WarningBoxes boxes;
    module->BindHandlers();
    EXPECT_EQ(boxes.texts,
              std::vector<String>{"Unable to load OnGetText code for Label10, no object with this name found."});
    ASSERT_EQ(HandlerNames(), std::vector<String>{"Label1OnGetText"});
    auto* own = dynamic_cast<TraEventHandler*>(module->GetEventHandler(0));
    EXPECT_EQ(own->GetComponent(), label);
    // Without this the second order would start with a Label1OnGetText left over from the first,
    // and the names would no longer match.
    delete own;
  }
}

TEST_F(HandlerBinding, OffTheMainThreadWithoutAPrintThreadTheFirstProblemRaises) {
  AddStoredHandler("Label1", "OnFormat");
  AddStoredHandler("Label77", "OnGetText");
  WarningBoxes boxes;
  String raised;
  // The exception has to be caught inside the worker, since one that leaves a std::thread's
  // function ends the program. The text is read only after join, so it needs no lock.
  std::thread worker([&] {
    try {
      module->BindHandlers();
    } catch (const ETemplateLoadError& e) {
      raised = e.Message();
    }
  });
  worker.join();
  EXPECT_EQ(raised, kOnFormatText);
  EXPECT_TRUE(boxes.texts.empty());
  // The offending handler went before the error; the other one waits for the next binding.
  EXPECT_EQ(HandlerNames(), std::vector<String>{"Label77OnGetText"});
}

TEST_F(HandlerBinding, APrintThreadHandsTheBoxesToTheMainThreadAndBindsTheRest) {
  AddStoredHandler("Label1", "OnFormat");
  AddStoredHandler("Label77", "OnGetText");
  TraEventHandler* good = AddStoredHandler("Label1", "OnGetText");
  WarningBoxes boxes;
  // Raised before the worker starts and lowered after it has ended, so the count covers the whole
  // binding.
  ppIncBackgroundPrintThreadCount();
  std::thread worker([&] { module->BindHandlers(); });
  worker.join();
  ppDecBackgroundPrintThreadCount();
  // The worker ended while the main thread was blocked in join, so it cannot have waited for the
  // boxes to be answered.
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(good->GetComponent(), label);
  EXPECT_EQ(HandlerNames(), std::vector<String>{"Label1OnGetText"});
  // Runs the calls queued for the main thread until none is left; the boxes appear here, in the
  // order of their handlers.
  while (CheckSynchronize()) {
  }
  EXPECT_EQ(boxes.texts, (std::vector<String>{kOnFormatText,
                                              "Unable to load OnGetText code for Label77, no object with this name found."}));
}

// ---- importing code ------------------------------------------------------------------------

class CodeImport : public HandlerBinding {
 protected:
  void SetUp() override {
    PrepareStreaming();
    ppRegisterTemplateDialogs();
    auto* label9 = new TppLabel(form.get());
    label9->SetName("ppLabel9");
    label9->SetUserName("Label9");
    label9->SetBand(detail);
    module->CreateEventHandler(label, "OnGetText")->SetBodyText("  Text := 'imported';");
    module->CreateEventHandler(label9, "OnGetText");
    // Saved while both labels and both handlers exist, so the stream names a Label9 that is gone
    // by the time it is loaded.
    module->Template()->SaveToStream(saved);
    // The target report lacks Label9; the module holds code of its own.
    delete label9;
    // One delete has to leave the module without handlers, as the cancelled import later expects
    // none; the handler of label9 must therefore have gone with its label.
    delete module->GetEventHandler(0);
    AddProgram(module, raProcedureChild, "Mine", "procedure Mine;\r\nbegin\r\nend;\r\n");
    form->SetComponentState(csDesigning, true);
  }
  void TearDown() override {
    form->SetComponentState(csDesigning, false);
    ppUnregisterTemplateDialogs();
  }

  // Loads the saved code, answering the template's error dialog, and keeps what it showed.
  void Import(TModalResult aAnswer) {
    TModalResponderScope answer([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TppTemplateErrorDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      shown.push_back(dialog->GetMessage());
      (aAnswer == mrIgnore ? dialog->btnIgnore : dialog->btnCancel)->Click();
    });
    // Saving left the position at the end of the stream, so loading has to start from a rewound
    // one.
    saved.SetPosition(0);
    module->Template()->LoadFromStream(saved);
  }

  TMemoryStream saved;
  std::vector<String> shown;
};

TEST_F(CodeImport, AHandlerWithoutItsComponentIsReportedAndLeftOutWhenTheHookGoesOn) {
  EXPECT_NE(dynamic_cast<TraCodeModuleTemplate*>(module->Template()), nullptr);
  EXPECT_EQ(GetClass("TraCodeModuleTemplate"), TraCodeModuleTemplate::StaticClass());
  Import(mrIgnore);
  EXPECT_EQ(shown, std::vector<String>{"Unable to import OnGetText code for Label9, no object with this name found."
                                       "\r\nIgnore the error and continue?"});
  ASSERT_EQ(HandlerNames(), std::vector<String>{"Label1OnGetText"});
  auto* handler = dynamic_cast<TraEventHandler*>(module->GetEventHandler(0));
  EXPECT_EQ(handler->GetComponent(), label);
  EXPECT_NE(handler->GetSource().find("'imported'"), String::npos);
  // "Mine" is gone: an import that goes through replaces the module's code and does not add to it.
  EXPECT_EQ(module->GetProcedureCount(), 0);
}

TEST_F(CodeImport, AHookThatStopsFailsTheImportAndKeepsTheModulesOwnCode) {
  try {
    Import(mrCancel);
    ADD_FAILURE() << "imported";
  } catch (const ETemplateLoadError& e) {
    EXPECT_EQ(e.Message(), "Unable to import code module.");
  }
  EXPECT_EQ(shown.size(), 1u);
  // Label1's handler could have been bound, yet it is not kept either: a stopped import brings in
  // nothing.
  EXPECT_EQ(module->GetEventHandlerCount(), 0);
  ASSERT_EQ(module->GetProcedureCount(), 1);
  EXPECT_EQ(module->GetProcedure(0)->ProgramName(), "Mine");
}

}  // namespace
