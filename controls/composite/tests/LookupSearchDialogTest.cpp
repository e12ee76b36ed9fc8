// The lookup and search dialogs over real tables: the modal responder plays the user on the
// shown form and records the message boxes the components raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/composite/tests/DialogRunSupport.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

using Texts = std::vector<String>;
using namespace LookupSearchDialogMessages;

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
  static Texts LinesOf(TStrings* s) {
    Texts lines;
    for (Integer i = 0; i < s->Count(); ++i) lines.push_back(s->Strings(i));
    return lines;
  }
  std::unique_ptr<TwwTable> table;
  std::unique_ptr<TwwTable> shadow;
  std::unique_ptr<TwwLookupDialog> lookup = std::make_unique<TwwLookupDialog>(nullptr);
  std::unique_ptr<TwwSearchDialog> search = std::make_unique<TwwSearchDialog>(nullptr);
  Texts messages;
  std::vector<TwwLookupDlg*> shownForms;
};

TEST_F(LookupSearchDialogs, SelectedLinesGiveTheGridItsColumnsAndBothButtonsReturn) {
  lookup->SetLookupTable(table.get());
  TStringList lines;
  lines.Add("NAME\t14\tEmployee\tF");
  lines.Add("DEPT\t5\tDept\tF");
  lines.Add("AMOUNT\t9\tAmount\tF");
  lookup->Selected()->Assign(&lines);
  Texts shownGrid;
  for (const TModalResult wanted : {mrCancel, mrOk}) {
    const bool ok = Run(lookup.get(), [&](TwwLookupDlg* form) {
      EXPECT_EQ(form->Caption(), "Lookup");
      EXPECT_EQ(form->wwDBGrid1->DataSource()->DataSet(), table.get());
      shownGrid = LinesOf(form->wwDBGrid1->Selected());
      (wanted == mrOk ? form->OKBtn : form->CancelBtn)->Click();
    });
    EXPECT_EQ(ok, wanted == mrOk);
  }
  ASSERT_EQ(shownForms.size(), 2u);
  EXPECT_EQ(shownGrid, LinesOf(&lines));
  // The lines were applied to the table's fields: shown in line order with their widths and titles.
  EXPECT_FALSE(table->FieldByName("CODE")->Visible());
  EXPECT_EQ(table->Fields()->Fields(0)->FieldName(), "NAME");
  EXPECT_EQ(table->FieldByName("NAME")->DisplayWidth(), 14);
  EXPECT_EQ(table->FieldByName("AMOUNT")->DisplayLabel(), "Amount");
  EXPECT_TRUE(table->Active()) << "the caller closes the dataset";
  EXPECT_TRUE(messages.empty());
}

TEST_F(LookupSearchDialogs, WithoutSelectedLinesEveryVisibleFieldIsAColumn) {
  table->FieldByName("DEPT")->SetVisible(false);
  table->FieldByName("NAME")->SetDisplayLabel("Name");
  lookup->SetLookupTable(table.get());
  Texts shownGrid;
  Run(lookup.get(), [&](TwwLookupDlg* form) { shownGrid = LinesOf(form->wwDBGrid1->Selected()); });
  EXPECT_EQ(shownGrid, (Texts{"CODE\t8\tCODE\tF", "NAME\t12\tName\tF", "AMOUNT\t10\tAMOUNT\tF"}));

  TStringList built;
  built.Add("stale");
  table->Close();
  TModalResponderScope responder{[&](TModalRequest& request) { messages.push_back(request.Text); }};
  BuildSelectedFromFields(&built, table.get());
  EXPECT_EQ(built.Count(), 0);
  EXPECT_EQ(messages, Texts{DataSetNotActive});
}

TEST_F(LookupSearchDialogs, MisconfiguredDialogsSayWhyAndShowNoForm) {
  auto other = std::make_unique<TwwTable>();
  other->SetDatabaseName(folder);
  other->SetTableName("DEPTS");
  auto closed = std::make_unique<TwwTable>();
  closed->SetDatabaseName(folder);
  closed->SetTableName("EMP");
  auto nameless = std::make_unique<TwwTable>();
  nameless->SetTableName("EMP");
  struct Case {
    const char* what;
    TDataSet* lookupTable;
    TDataSet* searchTable;
    TDataSet* shadowTable;
    bool searchDialog;
    const char* message;
  };
  const Case cases[] = {
      {"lookup without a table", nullptr, nullptr, nullptr, false, NoLookupTable},
      {"lookup over a closed table", closed.get(), nullptr, nullptr, false, TableNotActive},
      {"search without tables", nullptr, nullptr, nullptr, true, NoSearchTable},
      {"shadow is the search table", nullptr, table.get(), table.get(), true, SameObjectTwice},
      {"shadow on another table", nullptr, table.get(), other.get(), true, DifferentTables},
      {"shadow without a database", nullptr, nullptr, nameless.get(), true, CannotOpenTable},
      {"closed shadow", nullptr, table.get(), closed.get(), true, TableNotActive},
  };
  table->Locate("NAME", Variant("JONES"), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    lookup->SetLookupTable(c.lookupTable);
    search->SetSearchTable(c.searchTable);
    search->SetShadowSearchTable(c.shadowTable);
    EXPECT_FALSE(Run(c.searchDialog ? static_cast<TwwCustomDialog*>(search.get()) : lookup.get(), [](TwwLookupDlg*) {}));
    EXPECT_EQ(messages, Texts{c.message});
    EXPECT_TRUE(shownForms.empty());
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES");
  }
  EXPECT_THROW(TwwCustomLookupDialog().GetPrimaryDataSet(), EInvalidOperation);
}

TEST_F(LookupSearchDialogs, SearchDialogMovesTheSearchTableOnlyOnAConfirmedChoice) {
  shadow = OpenEmployees("BYCODE");
  search->SetSearchTable(table.get());
  search->SetShadowSearchTable(shadow.get());
  DialogHandlerRecorder recorder;
  auto& syncs = recorder.syncs;
  search->OnSyncDataSets = TwwSyncDataSetsEvent(&recorder, &DialogHandlerRecorder::Sync);
  table->Locate("NAME", Variant("JONES"), {});
  const bool cancelled = Run(search.get(), [&](TwwLookupDlg* form) {
    EXPECT_EQ(form->Caption(), "Search");
    EXPECT_EQ(shadow->FieldByName("NAME")->AsString(), "JONES") << "the shadow starts on the search record";
    shadow->Locate("NAME", Variant("SMITH"), {});
  });
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES");
  EXPECT_EQ(syncs, (std::vector<std::pair<TDataSet*, TDataSet*>>{{shadow.get(), table.get()}}));

  syncs.clear();
  const bool chosen = Run(search.get(), [&](TwwLookupDlg* form) {
    shadow->Locate("NAME", Variant("SMITH"), {});
    form->OKBtn->Click();
  });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_EQ(syncs, (std::vector<std::pair<TDataSet*, TDataSet*>>{{shadow.get(), table.get()},
                                                                  {table.get(), shadow.get()}}));
  EXPECT_EQ(recorder.syncSender, search.get());

  // OK with nothing to choose from leaves the search table where it was.
  syncs.clear();
  const bool emptyChoice = Run(search.get(), [&](TwwLookupDlg* form) {
    shadow->SetRange({Variant("ZZZ")}, {Variant("ZZZ")});
    ASSERT_TRUE(shadow->Bof() && shadow->Eof());
    form->OKBtn->Click();
  });
  EXPECT_TRUE(emptyChoice);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_EQ(syncs.size(), 1u) << "only the move before the form";
}

TEST_F(LookupSearchDialogs, EnterConfirmsAndTheCloseHandlerGetsTheForm) {
  lookup->SetLookupTable(table.get());
  DialogHandlerRecorder recorder;
  lookup->OnCloseDialog = TwwOnInitDialogEvent(&recorder, &DialogHandlerRecorder::Closed);
  const bool ok = Run(lookup.get(), [&](TwwLookupDlg* form) {
    Word key = VK_RETURN;
    form->FormKeyDown(form, key, {});
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(shownForms.size(), 1u);
  EXPECT_EQ(recorder.closedForm, shownForms[0]);
}

TEST_F(LookupSearchDialogs, ASearchStillWaitingWhenOKIsPressedRunsBeforeTheFormCloses) {
  lookup->SetLookupTable(table.get());
  table->Locate("NAME", Variant("JONES"), {});
  const bool ok = Run(lookup.get(), [&](TwwLookupDlg* form) {
    form->Show();
    TestKit::Focus(form->wwIncrementalSearch1);
    TestKit::TypeText("SM");
    ASSERT_TRUE(form->wwIncrementalSearch1->SearchTimer()->Enabled()) << "the search waits for its pause";
    bool canClose = false;
    form->FormCloseQuery(form, canClose);
    EXPECT_TRUE(canClose);
    form->OKBtn->Click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
}

TEST_F(LookupSearchDialogs, SizeLimitsFollowTheScreenAndPlaceTheForm) {
  // An 800 x 600 screen: limits 760 and 400; the form is centred on the work area.
  SetSystemMetricForTest(SM_CXSCREEN, 800);
  SetSystemMetricForTest(SM_CYSCREEN, 600);
  const TRect work = Screen->WorkAreaRect();
  const Integer middleX = work.Left + work.Right, middleY = work.Top + work.Bottom;
  struct Case {
    Integer maxWidth, maxHeight, initWidth;
    Integer width, height;
  };
  const Case cases[] = {
      {0, 0, 0, 760, 400},       // the screen's limits
      {300, 209, 0, 300, 209},   // the component's own limits fit
      {2000, 900, 0, 760, 400},  // too large: the screen's
      {300, 209, 500, 500, 209}, // the init handler widens: Left follows it
  };
  DialogHandlerRecorder recorder;
  lookup->SetLookupTable(table.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight << " init " << c.initWidth);
    lookup->SetMaxWidth(c.maxWidth);
    lookup->SetMaxHeight(c.maxHeight);
    recorder.initWidth = c.initWidth;
    lookup->OnInitDialog =
        c.initWidth ? TwwOnInitDialogEvent(&recorder, &DialogHandlerRecorder::WidenTo) : TwwOnInitDialogEvent();
    Integer width = -1, height = -1, left = -1, top = -1;
    Run(lookup.get(), [&](TwwLookupDlg* form) {
      form->FormShow(form);
      width = form->MaxWidth, height = form->MaxHeight, left = form->Left(), top = form->Top();
    });
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(left, (middleX - c.width - 40) / 2);
    EXPECT_EQ(top, std::max<Integer>(0, (middleY - c.height - 200) / 2));
  }
}

TEST_F(LookupSearchDialogs, TheConstructorsGridOptionsAreAlwaysWritten) {
  lookup->SetName("Lookup1");
  const String text = ComponentToText(lookup.get());
  EXPECT_NE(text.find("GridOptions = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
                      "dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit]"),
            String::npos)
      << text;
  EXPECT_EQ(text.find("MaxHeight"), String::npos) << "209 is the default";
  EXPECT_EQ(lookup->Caption(), "Lookup");
  EXPECT_EQ(search->Caption(), "Search");
}

}  // namespace
