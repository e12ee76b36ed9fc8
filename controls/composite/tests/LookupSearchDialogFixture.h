// The lookup and search dialogs' test fixture: the EMP table folder, a lookup and a search
// dialog, and the modal responder that plays the user on the shown form and records the message
// boxes the components raise.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/composite/tests/DialogRunSupport.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

using LookupTexts = std::vector<String>;

// Records what the dialogs hand their handlers; the sync handler also does the move.
class DialogHandlerRecorder : public TComponent {
 public:
  DialogHandlerRecorder() : TComponent(nullptr) {}
  std::vector<std::pair<TDataSet*, TDataSet*>> syncs;
  TObject* syncSender = nullptr;
  TwwLookupDlg* closedForm = nullptr;
  void Sync(TObject* Sender, TDataSet* Move, TDataSet* Base) {
    syncSender = Sender;
    syncs.emplace_back(Move, Base);
    Move->Locate("CODE", Variant(Base->FieldByName("CODE")->AsString()), {});
  }
  void Closed(TwwLookupDlg* Dialog) { closedForm = Dialog; }
  Integer initWidth = 0;
  void WidenTo(TwwLookupDlg* Dialog) { Dialog->MaxWidth = initWidth; }
};

class LookupSearchDialogs : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    CreateEmployees();
    table = OpenEmployees("BYNAME");
  }
  void TearDown() override {
    ResetSystemMetricsForTest();
    lookup.reset();
    search.reset();
    shadow.reset();
    table.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  std::unique_ptr<TwwTable> OpenEmployees(const String& index) {
    auto t = std::make_unique<TwwTable>();
    t->SetDatabaseName(folder);
    t->SetTableName("EMP");
    t->SetIndexName(index);
    t->Open();
    return t;
  }
  // Runs Execute with User acting on the shown form (then Cancel unless it closed the form).
  bool Run(TwwCustomDialog* dialog, const std::function<void(TwwLookupDlg*)>& User) {
    return RunDialogWithUser<TwwLookupDlg>(dialog, messages, shownForms, User,
                                           [](TwwLookupDlg* form) { form->CancelBtn->Click(); });
  }
  // The same for anything else that shows the form: Show runs it.
  void RunShowing(const std::function<void()>& Show, const std::function<void(TwwLookupDlg*)>& User) {
    RunShownWithUser<TwwLookupDlg>(Show, messages, shownForms, User,
                                   [](TwwLookupDlg* form) { form->CancelBtn->Click(); });
  }
  static LookupTexts LinesOf(TStrings* s) {
    LookupTexts lines;
    for (Integer i = 0; i < s->Count(); ++i) lines.push_back(s->Strings(i));
    return lines;
  }
  std::unique_ptr<TwwTable> table;
  std::unique_ptr<TwwTable> shadow;
  std::unique_ptr<TwwLookupDialog> lookup = std::make_unique<TwwLookupDialog>(nullptr);
  std::unique_ptr<TwwSearchDialog> search = std::make_unique<TwwSearchDialog>(nullptr);
  LookupTexts messages;
  std::vector<TwwLookupDlg*> shownForms;
};
