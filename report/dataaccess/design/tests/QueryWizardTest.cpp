// The query wizard run as the data workspace runs it: the wizard manager's NewDataView shows a
// New dialog of the tests' own, the user picks "Query Wizard", and the wizard's dialog is
// driven offscreen over the shop folder. Finish is checked by the view it leaves, the rows that
// view prints and the next step the manager takes.
#include "report/dataaccess/design/QueryWizard.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>

#include <deque>
#include <functional>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/Table.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/JoinTableDialog.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/dataaccess/design/QueryWizardDialogs.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/DialogOperations.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace query_wizard_test {

// The New dialog picks the wizard of the description given.
String gWizardChosen;
// SetUp registers this form for TppCustomNewDialog, so the manager creates it when it asks for a
// New dialog. The manager fills the lists through the setters; the responder in Run then calls
// Answer in place of a user.
class TPickingNewDialog : public TppCustomNewDialog {
  KOVAR_CLASS(TPickingNewDialog, TppCustomNewDialog)
  using OwnerType = TComponent;
  explicit TPickingNewDialog(TComponent* aOwner) : TppCustomNewDialog(aOwner) {}
  TObject* GetSelection() override { return selection_; }
  TStrings* GetWizardClasses() override { return &wizards_; }
  TStrings* GetTemplateClasses() override { return &templates_; }
  void SetWizardClasses(TStrings* aClasses) override { wizards_.Assign(aClasses); }
  void SetTemplateClasses(TStrings* aClasses) override { templates_.Assign(aClasses); }
  // Each line of the class list is a wizard's description and carries the wizard's class as its
  // object. The line equal to gWizardChosen gives the selection. If no line matches, IndexOf gives
  // -1, the selection stays null and the dialog closes with mrCancel, so a changed description
  // shows up as a cancelled New command.
  void Answer() {
    const int at = wizards_.IndexOf(gWizardChosen);
    selection_ = at >= 0 ? wizards_.Objects(at) : nullptr;
    SetModalResult(selection_ ? mrOk : mrCancel);
  }

 private:
  TStringList wizards_, templates_;
  // Null until Answer has found the line. It points at the object held beside a line of wizards_,
  // so it is not freed here.
  TObject* selection_ = nullptr;
};

// The preview form records the view it was shown for.
class TRecordingPreview : public TdaCustomPreviewDataDialog {
  KOVAR_CLASS(TRecordingPreview, TdaCustomPreviewDataDialog)
  using OwnerType = TComponent;
  using TdaCustomPreviewDataDialog::TdaCustomPreviewDataDialog;
};

// Copies the lines into a plain vector, in list order, so that one EXPECT_EQ checks count, order
// and text together and prints both sides when it fails.
Lines Items(TListBox* aList) {
  Lines lines;
  for (int i = 0; i < aList->Items()->Count(); ++i) lines.push_back(aList->Items()->Strings(i));
  return lines;
}

// A missing line is recorded as a failure but does not stop the test: the caller gets -1 and must
// check it before using it as an index.
int Line(TListBox* aList, const String& aText) {
  const int at = aList->Items()->IndexOf(aText);
  EXPECT_GE(at, 0) << aText;
  return at;
}

// A press and release on the line, as the user selects it (with Ctrl: added to the selection).
void ClickLine(TListBox* aList, int aLine, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
  // Waiting events are handled before the line's rectangle is read, so that a layout still pending
  // cannot move the line after its position was taken.
  TestKit::ProcessMessages();
  const TRect r = aList->ItemRect(aLine);
  // Five pixels in from the left edge and halfway down: a line from 16 to 32 is clicked at height
  // 24.
  const QPointF at(r.Left + 5, (r.Top + r.Bottom) / 2.0);
  // A scroll area receives its mouse events through its viewport, so the events are sent there and
  // the position is given in viewport coordinates. An event sent to the outer widget would not
  // reach the lines.
  auto* area = qobject_cast<QAbstractScrollArea*>(aList->Widget());
  ASSERT_NE(area, nullptr);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's button state describes the moment after the event: the left button is held after the
    // press and no longer held after the release.
    QMouseEvent event(type, at, area->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, aModifiers);
    QCoreApplication::sendEvent(area->viewport(), &event);
  }
}

// Clears every line first, so the lines given are the whole selection afterwards and nothing
// picked by an earlier step takes part in the next command.
void SelectLines(TListBox* aList, std::initializer_list<int> aLines) {
  for (int i = 0; i < aList->Items()->Count(); ++i) aList->SetSelected(i, false);
  for (const int line : aLines) aList->SetSelected(line, true);
}

// A double click on the line, where the user sees it.
void DblClickLine(TListBox* aList, const String& aText) {
  const int at = Line(aList, aText);
  // Line has already recorded the failure, and there is no rectangle to click for index -1.
  if (at < 0) return;
  // The list box picks the line as a click does; the double click is the user's.
  aList->SetItemIndex(at);
  // A multi-select list keeps its selected lines apart from its item index. Both are set to the
  // same line, so a page that works on the selection handles just the line clicked.
  if (aList->MultiSelect()) SelectLines(aList, {at});
  const TRect r = aList->ItemRect(at);
  TestKit::DblClick(aList, r.Left + 5, (r.Top + r.Bottom) / 2);
}


// The join dialog: orders joined to customer on CustNo.
void JoinOnCustNo(TdaJoinTableDialog& j) {
  // A dialog opened for tables that are already joined lists that join, and adding CustNo again
  // would double it. In that case the dialog is just accepted as it stands.
  if (j.lvJoins->Items()->Count() == 0) {
    j.lbxFields->SetItemIndex(j.lbxFields->Items()->IndexOf("CustNo"));
    j.lbxJoinFields->SetItemIndex(j.lbxJoinFields->Items()->IndexOf("CustNo"));
    // The handler is called directly, once both field lists point at CustNo, since it works on the
    // current line of each list.
    j.btnAddClick(&j);
  }
  TestKit::Click(j.btnOK);
}

template <class T>
T* Current(TdaQueryWizardDialog& d) {
  // A page of another type is recorded as a failure and returned as null. The test goes on, so a
  // caller whose page may not have been reached should ASSERT on the result before using it.
  auto* page = dynamic_cast<T*>(d.CurrentPage());
  EXPECT_NE(page, nullptr) << T::StaticClass()->ClassName();
  return page;
}

// Each test sets up its answers in calc and criteria, calls Run with a function that drives the
// wizard, and then looks at the view returned and at what the responder noted: messages, the
// dialogs counted, the view previewed and the name designed.
class QueryWizardTest : public testing::Test, public ShopReport {
 protected:
  void SetUp() override {
    // The replacements must be registered before Run starts the manager, because the manager asks
    // for the dialogs by their base classes. The registrations outlive the fixture, so TearDown
    // has to undo each of them.
    RegisterReplaceableForm(TppCustomNewDialog::StaticClass(), TPickingNewDialog::StaticClass());
    RegisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), TRecordingPreview::StaticClass());
    // Set for each test, since the variable is global and would carry a value over from one test
    // to the next.
    gWizardChosen = "Query Wizard";
    settings.SetSessionType("ADSSession");
    settings.SetDatabaseName("Shop");
    settings.SetDatabaseType(dtADS);
    settings.SetSQLType(sqSQL2);
    manager->SetDataModule(module);
    // Handed over once all the settings are filled in. A test that changes the database afterwards
    // calls this again before Run.
    manager->SetDataSettings(&settings);
  }
  void TearDown() override {
    // The manager is destroyed here, ahead of the other members, so that it is gone before the
    // forms it may ask for are unregistered.
    manager.reset();
    UnregisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass());
    UnregisterReplaceableForm(TppCustomNewDialog::StaticClass());
  }

  // Runs the New command; `act` drives the wizard's dialog and leaves it closed. Message boxes
  // are recorded as "caption: text"; the calculation and criteria dialogs are answered by
  // `calc` and `criteria`, join dialogs with OK.
  TdaDataView* Run(const std::function<void(TdaQueryWizardDialog&)>& act) {
    // Stays null unless the manager fills it, which is how a test tells a cancelled wizard from a
    // finished one.
    TdaDataView* made = nullptr;
    // The responder is in force until Run returns and answers each modal request by the type of
    // its dialog. Dialogs opened from within the wizard come through here too, nested inside the
    // call to act, so the handlers must not rely on act having ended.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Caption + ": " + r.Text);
        return;
      }
      if (auto* n = dynamic_cast<TPickingNewDialog*>(r.Subject)) return n->Answer();
      if (auto* p = dynamic_cast<TRecordingPreview*>(r.Subject)) {
        // Noted before the dialog is closed; the tests only compare this pointer with the view
        // made or with null.
        previewed = p->DataView();
        return p->SetModalResult(mrOk);
      }
      if (auto* q = dynamic_cast<TdaQueryDesignerForm*>(r.Subject)) {
        // The pipeline name is read before Cancel ends the designer. The question mark tells a
        // designer opened without a query from one that was not opened, which leaves the text
        // empty.
        designed = q->WorkingSQL() ? q->WorkingSQL()->DataPipelineName() : String("?");
        return TestKit::Click(q->btnCancel);
      }
      if (auto* j = dynamic_cast<TdaJoinTableDialog*>(r.Subject)) {
        ++joinsShown;
        return JoinOnCustNo(*j);
      }
      // calc and criteria are looked up when the dialog appears, so whatever a test assigned
      // before that moment is what answers.
      if (auto* c = dynamic_cast<TdaQueryWizardCalcDialog*>(r.Subject)) return calc(*c);
      if (auto* c = dynamic_cast<TdaQueryWizardCriteriaDialog*>(r.Subject)) return criteria(*c);
      if (auto* d = dynamic_cast<TdaQueryWizardDialog*>(r.Subject)) {
        // Counts how often the wizard itself appears, so a test can check that one New command
        // shows it once.
        ++shown;
        act(*d);
      }
    });
    // The call returns after the wizard and any follow-up dialog have closed, so act has run
    // completely and any preview or designer has been noted by then.
    manager->NewDataView(made);
    TestKit::ProcessMessages();
    return made;
  }

  // Customer and orders chosen, and Next to the fields page.
  static void ChooseCustomerAndOrders(TdaQueryWizardDialog& d) {
    // The order matters: customer, as the first table, gives the query its suggested name, and
    // adding orders then opens the join dialog, which the responder answers on CustNo.
    auto* tables = Current<TdaWizardTablePage>(d);
    DblClickLine(tables->AvailableList(), "customer");
    DblClickLine(tables->AvailableList(), "orders");
    TestKit::Click(d.btnNext);
  }

  // Keeps the positions and other settings stored by the dialogs apart from the user's own, and
  // lets a test read back exactly what one wizard wrote.
  TPrivateSettingsStorage storage{"query-wizard-test"};
  TppDataSettings settings{nullptr};
  // Held by pointer so that TearDown can choose the moment it is destroyed.
  std::unique_ptr<TdaDataWizardManager> manager = std::make_unique<TdaDataWizardManager>(nullptr);
  Lines messages;
  int shown = 0;
  int joinsShown = 0;
  TdaCustomDataView* previewed = nullptr;
  String designed;
  // By default the dialog is accepted with whatever it offers. A test that needs another answer
  // replaces this before Run, and its function has to close the dialog itself.
  std::function<void(TdaQueryWizardCalcDialog&)> calc = [](TdaQueryWizardCalcDialog& c) { TestKit::Click(c.btnOK); };
  std::function<void(TdaQueryWizardCriteriaDialog&)> criteria = [](TdaQueryWizardCriteriaDialog& c) {
    TestKit::Click(c.btnOK);
  };
};

TEST_F(QueryWizardTest, AUserBuildsAGroupedSearchedSortedQueryAndPreviewsIt) {
  auto* existing = NewView("orders", {"OrderNo"});
  // This view takes the name customer before the wizard starts, so the wizard has to suggest
  // customer2 on its last page and refuse customer when it is typed.
  existing->GetDataPipeline(0)->SetUserName("customer");
  calc = [](TdaQueryWizardCalcDialog& c) {
    EXPECT_EQ(c.Caption(), "Calculated Fields");
    EXPECT_EQ(c.cbxFunctions->Text(), "Sum");
    // The field descriptions end in a space, and the lists are searched by exact text, so the
    // space has to be written in every lookup and comparison.
    EXPECT_EQ(c.cbxAvailableFields->Text(), "orders.Amount ");
    TestKit::Click(c.btnOK);
  };
  criteria = [](TdaQueryWizardCriteriaDialog& c) {
    EXPECT_EQ(c.Caption(), "Search Criteria");
    c.cbxAvailableFields->SetItemIndex(c.cbxAvailableFields->Items()->IndexOf("customer.Company "));
    // The operator's constant serves directly as the line number, which holds as long as the box
    // lists the operators in the order of the constants.
    c.cbxOperators->SetItemIndex(dacoLike);
    c.edtValue->SetText("S");
    TestKit::Click(c.btnOK);
  };
  TdaDataView* made = Run([&](TdaQueryWizardDialog& d) {
    EXPECT_EQ(d.Caption(), "Query Wizard");
    EXPECT_EQ(d.ClientWidth(), 488);
    EXPECT_EQ(d.ClientHeight(), 360);
    EXPECT_EQ((Lines{d.btnPrevious->Caption(), d.btnNext->Caption(), d.btnFinish->Caption(), d.btnCancel->Caption()}),
              (Lines{"< Back", "Next >", "Finish", "Cancel"}));
    auto* tables = Current<TdaWizardTablePage>(d);
    EXPECT_EQ(tables->DescriptionLabel()->Caption(), "Select the tables that you want to query.");
    // The tables come sorted by name, while the later checks on fields follow the order of the
    // tables chosen.
    EXPECT_EQ(Items(tables->AvailableList()), (Lines{"customer", "items", "orders"}));
    EXPECT_FALSE(d.btnFinish->Visible());
    ChooseCustomerAndOrders(d);
    EXPECT_EQ(Items(tables->AvailableList()), Lines{"items"}) << "a chosen table leaves the list";
    EXPECT_TRUE(d.btnFinish->Visible());

    // The first visit chooses every field and hides the lists.
    auto* fields = Current<TdaWizardFieldPage>(d);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->Choice()->ItemIndex(), 0);
    EXPECT_FALSE(fields->ListsPanel()->Visible());
    // Four fields of customer and three of orders, all taken into the query although the lists are
    // hidden.
    EXPECT_EQ(d.WorkingSQL()->SelectFieldCount(), 7);
    TestKit::Click(d.btnNext);
    auto* calcs = Current<TdaWizardCalcPage>(d);
    ASSERT_NE(calcs, nullptr);
    TestKit::Click(calcs->Choice()->Buttons(1));
    DblClickLine(calcs->AvailableList(), "orders.Amount ");
    EXPECT_EQ(Items(calcs->SelectedList()), Lines{"Sum(Amount)"});
    TestKit::Click(d.btnNext);

    auto* groups = Current<TdaWizardGroupPage>(d);
    EXPECT_EQ(groups->Choice()->ItemIndex(), 1);
    // The calculation makes grouping necessary, so the page opens on its second choice with the
    // seven selected fields as group fields; the summed field is not added to them as an eighth.
    EXPECT_EQ(groups->SelectedList()->Items()->Count(), 7) << "the group fields follow the fields";
    TestKit::Click(d.btnNext);

    auto* search = Current<TdaWizardSearchPage>(d);
    TestKit::Click(search->Choice()->Buttons(1));
    // The first menu entry adds a criterion. It opens the criteria dialog, which is answered
    // before Click returns, so the new line can be checked at once.
    search->Menu()->Items()->Items(0)->Click();
    EXPECT_EQ(Items(search->SelectedList()), Lines{"customer.Company  Like S"});
    TestKit::Click(d.btnNext);

    auto* sort = Current<TdaWizardSortPage>(d);
    TestKit::Click(sort->Choice()->Buttons(1));
    DblClickLine(sort->AvailableList(), "customer.Company ");
    TestKit::Click(d.btnNext);

    auto* finish = Current<TdaWizardFinishPage>(d);
    EXPECT_FALSE(d.btnNext->Visible());
    EXPECT_EQ(finish->NameEdit()->Text(), "customer2") << "the name of the first table is taken";
    // A taken name typed over it keeps the dialog open with the message in the error label.
    finish->NameEdit()->SetText("customer");
    TestKit::Click(d.btnFinish);
    // mrNone means that the dialog has not been told to close, so the name can be corrected and
    // Finish pressed again in the same run.
    EXPECT_EQ(d.ModalResult(), mrNone);
    EXPECT_TRUE(finish->ErrorLabel()->Visible());
    EXPECT_EQ(finish->ErrorLabel()->Caption(), "customer is already used in the report, please enter a new name.");
    finish->NameEdit()->SetText("Big Customers");
    TestKit::Click(finish->PreviewButton());
    TestKit::Click(d.btnFinish);
    EXPECT_EQ(d.ModalResult(), mrOk) << finish->ErrorLabel()->Caption();
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(shown, 1);
  // The text after the check is evaluated only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(previewed, made) << "result kind 2: the preview";
  auto* view = dynamic_cast<TdaQueryDataView*>(made);
  ASSERT_NE(view, nullptr);
  // The name typed was "Big Customers". The pipeline name carries an underscore for the space, and
  // the query and its pipeline must agree on it.
  EXPECT_EQ(view->SQL()->DataPipelineName(), "Big_Customers");
  EXPECT_EQ(made->GetDataPipeline(0)->UserName(), "Big_Customers");
  EXPECT_FALSE(view->SQL()->Modified());

  // The same query built in code.
  TdaADSQueryDataView* reference = NewView("customer", {});
  // Built straight through the query's own methods, without the wizard, to give something
  // independent to compare with. It must go through the same steps: tables, fields, calculation,
  // groups, criterion, order.
  TdaSQL& ref = *reference->SQL();
  {
    // Adding orders opens the join dialog here as well, and the responder of Run is no longer in
    // force. The inner block limits this one to the adding of the table.
    TModalResponderScope joins([](TModalRequest& r) {
      if (auto* j = dynamic_cast<TdaJoinTableDialog*>(r.Subject)) JoinOnCustNo(*j);
    });
    // The table is looked up by name, since its position depends on which tables are still
    // available.
    for (int i = 0; i < ref.AvailableTableCount(); ++i)
      if (ref.AvailableTables(i)->TableName() == "orders") ref.AddTable(i);
  }
  while (ref.AvailableSelectFieldCount() > 0) ref.AddSelectField(0);
  for (int i = 0; i < ref.AvailableFieldCount(); ++i)
    if (ref.AvailableFields(i)->FieldName() == "Amount") {
      // The wizard's calculation appears as Sum(Amount), so the reference is given the same kind
      // and an alias made from its display text; a different alias would make the two SQL texts
      // differ.
      TdaCalculation* sum = ref.AddCalculation(i);
      sum->SetCalcType(dacaSum);
      sum->SetAlias(CalcDisplayText(sum));
    }
  // The group fields are filled in only if the steps above have not already brought them in.
  if (ref.GroupByFieldCount() == 0) ref.SyncGroupByFields();
  Where(ref, "Company", dacoLike, "S");
  OrderBy(ref, "Company");
  TdaSQL& got = *view->SQL();
  // The counts are compared first, which also keeps the index within both lists. Items are then
  // compared pairwise in order, so the same fields in another order count as different.
  auto same = [](int aCount, int aOther, const std::function<TdaChild*(int)>& a, const std::function<TdaChild*(int)>& b) {
    if (aCount != aOther) return false;
    for (int i = 0; i < aCount; ++i)
      if (!a(i)->IsEqual(b(i))) return false;
    return true;
  };
  EXPECT_TRUE(same(got.SelectFieldCount(), ref.SelectFieldCount(), [&](int i) { return got.SelectFields(i); },
                   [&](int i) { return ref.SelectFields(i); }));
  EXPECT_TRUE(same(got.CalculationCount(), ref.CalculationCount(), [&](int i) { return got.Calculations(i); },
                   [&](int i) { return ref.Calculations(i); }));
  EXPECT_TRUE(same(got.GroupByFieldCount(), ref.GroupByFieldCount(), [&](int i) { return got.GroupByFields(i); },
                   [&](int i) { return ref.GroupByFields(i); }));
  EXPECT_TRUE(same(got.CriteriaCount(), ref.CriteriaCount(), [&](int i) { return got.Criteria(i); },
                   [&](int i) { return ref.Criteria(i); }));
  EXPECT_TRUE(same(got.OrderByFieldCount(), ref.OrderByFieldCount(), [&](int i) { return got.OrderByFields(i); },
                   [&](int i) { return ref.OrderByFields(i); }));
  // The parts are compared before the text, so that a difference is reported for the list it lies
  // in and not merely as two long statements that do not match.
  EXPECT_EQ(got.SQLText()->Text(), ref.SQLText()->Text());
  const Lines expected = Column(ref.SQLText()->Text());
  // Without this check the next one would also pass if both the query and the printed report gave
  // no rows.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(PrintFields(made, {"CustNo"}), expected);
}

// Back never validates, Next validates only the page it leaves; the fields page follows a table
// added on going back; the group page explains each refusal once.
TEST_F(QueryWizardTest, PagesValidateOnlyWhenLeftForwardAndTheGroupPageExplainsItsRefusals) {
  // Compares the messages gathered since the last call and then clears them, so each step answers
  // for its own. Called with an empty list, it checks that a step was silent.
  auto expectMessages = [this](const Lines& aExpected) {
    EXPECT_EQ(messages, aExpected);
    messages.clear();
  };
  const String needGroup = "Query Wizard: At least one group field must be selected.\r\n\r\n"
                           "Any query which contains calculations must be grouped by at least one field.";
  const String cannotGo = "Query Wizard: Group field(s) cannot be removed.\r\n\r\n";
  Run([&](TdaQueryWizardDialog& d) {
    auto* tables = Current<TdaWizardTablePage>(d);
    EXPECT_FALSE(d.btnPrevious->Visible());
    TestKit::Click(d.btnNext);
    EXPECT_EQ(d.CurrentPage(), tables) << "no table: Next refused without a word";
    expectMessages({});
    EXPECT_FALSE(d.btnFinish->Visible());
    DblClickLine(tables->AvailableList(), "customer");
    EXPECT_TRUE(d.btnFinish->Visible());
    TestKit::Click(d.btnNext);
    auto* fields = Current<TdaWizardFieldPage>(d);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->SelectedList()->Items()->Count(), 4);
    // Back, another table, and the fields page offers the new fields from an empty choice.
    TestKit::Click(d.btnPrevious);
    DblClickLine(tables->AvailableList(), "orders");
    TestKit::Click(d.btnNext);
    // All fields had been chosen on the first visit. The added table changes what can be chosen,
    // so the page switches to its second choice, shows the lists and starts with nothing selected.
    EXPECT_EQ(fields->Choice()->ItemIndex(), 1);
    EXPECT_TRUE(fields->ListsPanel()->Visible());
    EXPECT_EQ(Items(fields->SelectedList()), Lines{});
    EXPECT_EQ(d.WorkingSQL()->SelectFieldCount(), 0);
    // Leaving the fields page with nothing chosen is allowed here, because a calculation may still
    // give the query a column. The check for this comes with Finish.
    TestKit::Click(d.btnNext);

    // A sum and no field chosen: no group field either.
    auto* calcs = Current<TdaWizardCalcPage>(d);
    ASSERT_NE(calcs, nullptr);
    TestKit::Click(calcs->Choice()->Buttons(1));
    DblClickLine(calcs->AvailableList(), "orders.Amount ");
    TestKit::Click(d.btnNext);
    auto* groups = Current<TdaWizardGroupPage>(d);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(d.WorkingSQL()->GroupByFieldCount(), 0);
    TestKit::Click(d.btnNext);
    EXPECT_EQ(d.CurrentPage(), groups);
    expectMessages({needGroup});
    // The state is the one Next has just refused: a sum and no group field. Going back has to work
    // without a message, or the user could not return to choose a field.
    TestKit::Click(d.btnPrevious);
    EXPECT_EQ(d.CurrentPage(), calcs);
    expectMessages({});

    // Company chosen: it becomes a group field; the group page adds CustNo, which is no
    // chosen field, and moves it first.
    TestKit::Click(d.btnPrevious);
    DblClickLine(fields->AvailableList(), "customer.Company ");
    TestKit::Click(d.btnNext);
    // The second Next passes over the calculations page, whose sum is still there, and reaches the
    // group page with the newly chosen field.
    TestKit::Click(d.btnNext);
    EXPECT_EQ(Items(groups->SelectedList()), Lines{"customer.Company "});
    DblClickLine(groups->AvailableList(), "customer.CustNo ");
    EXPECT_EQ(Items(groups->SelectedList()), (Lines{"customer.Company ", "customer.CustNo "}));
    SelectLines(groups->SelectedList(), {1});
    TestKit::Click(groups->MoveUpButton());
    EXPECT_EQ(Items(groups->SelectedList()), (Lines{"customer.CustNo ", "customer.Company "}));
    // Both removed at once: CustNo goes, Company stays, one message.
    SelectLines(groups->SelectedList(), {0, 1});
    // The selection covers a removable line and one that must stay. The refusal of Company does
    // not hold up the removal of CustNo.
    TestKit::Click(groups->DeselectOneButton());
    EXPECT_EQ(Items(groups->SelectedList()), Lines{"customer.Company "});
    expectMessages({cannotGo + "Any query which contains groups must be grouped by all selected fields."});
    // "No Grouping" springs back while the sum is there.
    TestKit::Click(groups->Choice()->Buttons(0));
    // This refusal speaks of calculations where the one above speaks of groups; the text depends
    // on which command was refused, not on the field alone.
    expectMessages({cannotGo + "Any query which contains calculations must be grouped by all selected fields."});
    EXPECT_EQ(groups->Choice()->ItemIndex(), 1);
    EXPECT_TRUE(groups->ListsPanel()->Visible());
    // Besides the buttons springing back, the query itself must be untouched: Company is still its
    // single group field.
    EXPECT_EQ(d.WorkingSQL()->GroupByFieldCount(), 1);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(module->DataViewCount(), 0) << "a cancelled wizard leaves no view";
}

// "Choose Fields" with none chosen and no calculation: Finish says so on the fields page and
// keeps the wizard open; the database's words never reach the user.
TEST_F(QueryWizardTest, FinishWithNoFieldChosenSaysSoOnTheFieldsPage) {
  TdaDataView* made = Run([&](TdaQueryWizardDialog& d) {
    DblClickLine(Current<TdaWizardTablePage>(d)->AvailableList(), "customer");
    TestKit::Click(d.btnNext);
    auto* fields = Current<TdaWizardFieldPage>(d);
    ASSERT_NE(fields, nullptr);
    // Switching from the first choice to the second takes out the fields chosen so far, which is
    // what leaves the query without a column.
    TestKit::Click(fields->Choice()->Buttons(1));
    ASSERT_EQ(d.WorkingSQL()->SelectFieldCount(), 0);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnFinish);
    EXPECT_EQ(messages, Lines{"Query Wizard: At least one field must be selected."});
    EXPECT_EQ(d.ModalResult(), mrNone);
    // Finish was pressed on the calculations page. The wizard has gone back to the page where the
    // user can mend the choice.
    EXPECT_EQ(d.CurrentPage(), fields);
    // Cleared so that the check after Run speaks for the second Finish alone.
    messages.clear();
    TListBox* available = fields->AvailableList();
    // The count is read anew on each pass, so the loop does not run past the end if choosing a
    // field shortens the list. Pos counts from 1 and gives 0 for no match, hence the comparison
    // with 0.
    for (int i = 0; i < available->Items()->Count(); ++i)
      if (Pos("Company", available->Items()->Strings(i)) > 0) DblClickLine(available, available->Items()->Strings(i));
    ASSERT_EQ(d.WorkingSQL()->SelectFieldCount(), 1);
    TestKit::Click(d.btnFinish);
    EXPECT_EQ(d.ModalResult(), mrOk);
  });
  EXPECT_TRUE(messages.empty());
  ASSERT_NE(made, nullptr);
  // One row for each of the twelve customers of the shop data.
  EXPECT_EQ(PrintFields(made, {"Company"}).size(), 12u);
}

// Every page's parts stand clear of each other: the All/Choose choice between the picture and the
// lists' group captions, each part whole inside the page.
TEST_F(QueryWizardTest, EachPagesPartsStandClearOfEachOther) {
  std::vector<String> pages;
  Run([&](TdaQueryWizardDialog& d) {
    DblClickLine(Current<TdaWizardTablePage>(d)->AvailableList(), "customer");
    // The loop ends when Next is disabled. The limit of eight passes keeps a wizard that does not
    // move on from looping forever.
    for (int page = 0; page < 8 && d.btnNext->Enabled(); ++page) {
      TestKit::Click(d.btnNext);
      // This local name hides the fixture's counter of the same name; inside the loop it means the
      // page on view.
      TdaWizardPage* shown = d.CurrentPage();
      ASSERT_NE(shown, nullptr);
      pages.push_back(shown->ClassName());
      SCOPED_TRACE(shown->ClassName());
      // With a choice, its second button shows the lists.
      auto* dual = dynamic_cast<TdaWizardDualListPage*>(shown);
      // Some pages with two lists have no choice above them, so the group is tested for null
      // before it is used.
      if (dual && dual->Choice()) TestKit::Click(dual->Choice()->Buttons(1));
      TPanel* client = shown->ClientPanel();
      // The parts shown in the page, in its coordinates: the client panel's own and those of
      // the panels it holds.
      std::vector<std::pair<TControl*, TRect>> parts;
      for (int i = 0; i < client->ControlCount(); ++i) {
        TControl* part = client->Controls(i);
        // Hidden parts may share the space of visible ones without disturbing anybody, so they are
        // left out of the comparison.
        if (!part->Visible()) continue;
        auto* panel = dynamic_cast<TPanel*>(part);
        if (!panel) {
          parts.emplace_back(part, part->BoundsRect());
          continue;
        }
        for (int j = 0; j < panel->ControlCount(); ++j) {
          TControl* inner = panel->Controls(j);
          // Of a panel's contents only visible group boxes are taken. They frame the lists, so
          // they stand for the outer edge of what the user sees there.
          if (!inner->Visible() || dynamic_cast<TGroupBox*>(inner) == nullptr) continue;
          TRect r = inner->BoundsRect();
          // A control's bounds are relative to its own parent. In a panel at top 100, a box at top
          // 4 lies at 104 in the page, and only then can it be compared with the choice, which
          // sits directly in the page.
          OffsetRect(r, panel->Left(), panel->Top());
          parts.emplace_back(inner, r);
        }
      }
      for (const auto& [part, rect] : parts) {
        EXPECT_GE(rect.Top, 0) << part->Name();
        EXPECT_LE(rect.Bottom, client->ClientHeight()) << part->Name();
      }
      if (dual && dual->Choice()) {
        const TRect choice = dual->Choice()->BoundsRect();
        int groups = 0;
        for (const auto& [part, rect] : parts) {
          // The choice is itself among the parts and would overlap itself.
          if (part == dual->Choice()) continue;
          if (dynamic_cast<TGroupBox*>(part)) ++groups;
          TRect common;
          // IntersectRect gives true only for a common area that is not empty. A choice ending at
          // 60 and a box starting at 60 touch but do not overlap, so they pass.
          EXPECT_FALSE(IntersectRect(common, choice, rect))
              << "the choice overlaps " << part->ClassName() << " " << part->Name();
        }
        // Guards the overlap check: if the lists had stayed hidden there would be nothing to
        // overlap, and the check would pass without having compared them.
        EXPECT_GE(groups, 1) << "the lists shown";
      }
    }
    TestKit::Click(d.btnCancel);
  });
  // An assertion that fails inside the loop leaves only the function given to Run, and a wizard
  // that stops early would check few pages; the count shows that the walk went far enough.
  EXPECT_GE(pages.size(), 5u) << "the wizard's pages appeared";
}

// "Modify the query's design" is result kind 1: the manager opens the designer on the new view.
// Finish builds the pages never visited, so the fields page chooses every field.
TEST_F(QueryWizardTest, FinishFromTheFirstPageAndModifyOpensTheQueryDesigner) {
  TdaDataView* made = Run([&](TdaQueryWizardDialog& d) {
    DblClickLine(Current<TdaWizardTablePage>(d)->AvailableList(), "customer");
    auto* finish = d.FindPage<TdaWizardFinishPage>();
    // The last page has not been visited, so its controls are created here before one of them is
    // clicked.
    finish->EnsureBuilt();
    TestKit::Click(finish->ModifyButton());
    TestKit::Click(d.btnFinish);
    EXPECT_EQ(d.ModalResult(), mrOk);
    // The kind is read while the dialog still exists; after Run only its effect, the designer
    // having been opened, can be checked.
    EXPECT_EQ(d.ResultKind(), 1);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(designed, "customer");
  EXPECT_EQ(previewed, nullptr);
  EXPECT_EQ(PrintFields(made, {"CustNo"}).size(), 12u);
  // Only the position is kept.
  std::unique_ptr<TppIniStorage> stored = TppIniStoragePlugIn::CreateInstance();
  // The check needs the ini file behind the storage to list a section's keys, so a storage of
  // another kind is a failure and not something to skip.
  auto* file = dynamic_cast<TppCustomIniFileStorage*>(stored.get());
  ASSERT_NE(file, nullptr);
  TStringList keys;
  file->IniFile().ReadSection("QueryWizard", keys);
  // The whole list of keys is compared, so anything further that the wizard began to store under
  // its section would fail here.
  EXPECT_EQ(keys.Text(), "FormLeft\r\nFormTop\r\n");
}

// A begin marker does not move with a selection; "All Rows" takes the criteria out of the query,
// so the view prints every row, in the order of a descending sort item.
TEST_F(QueryWizardTest, SearchCriteriaMoveWithoutTheirMarkersAndAllRowsDropsThem) {
  // The handler refers to this variable, so changing it between two additions gives two different
  // criteria from one handler: S first, then K.
  String value = "S";
  criteria = [&value](TdaQueryWizardCriteriaDialog& c) {
    c.cbxAvailableFields->SetItemIndex(c.cbxAvailableFields->Items()->IndexOf("customer.Company "));
    c.cbxOperators->SetItemIndex(dacoLike);
    c.edtValue->SetText(value);
    TestKit::Click(c.btnOK);
  };
  TdaDataView* made = Run([&](TdaQueryWizardDialog& d) {
    DblClickLine(Current<TdaWizardTablePage>(d)->AvailableList(), "customer");
    // Four steps: from tables to fields, calculations, groups and then search. No check stops
    // them, as all fields are chosen and there is no calculation.
    for (int i = 0; i < 4; ++i) TestKit::Click(d.btnNext);
    auto* search = Current<TdaWizardSearchPage>(d);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->Choice()->ItemIndex(), 0);
    EXPECT_FALSE(search->ListsPanel()->Visible());
    TestKit::Click(search->Choice()->Buttons(1));
    search->Menu()->Items()->Items(0)->Click();
    value = "K";
    search->Pick({1});
    search->Menu()->Items()->Items(0)->Click();
    search->Pick({0, 1});
    // This entry puts a begin and an end line around the two selected criteria, which gives the
    // list its four lines.
    search->Menu()->Items()->Items(8)->Click();
    EXPECT_EQ(Items(search->SelectedList()),
              (Lines{"begin", "customer.Company  Like S", "customer.Company  Like K", "end"}));
    SelectLines(search->SelectedList(), {0, 1});
    // The selection is the begin line at 0 and Like S at 1. Only Like S moves, from 1 to 2, and
    // Like K takes its place at 1; begin stays at 0 and loses its selection, while the moved line
    // keeps its own.
    TestKit::Click(search->MoveDownButton());
    EXPECT_EQ(Items(search->SelectedList()),
              (Lines{"begin", "customer.Company  Like K", "customer.Company  Like S", "end"}));
    EXPECT_FALSE(search->SelectedList()->Selected(0));
    EXPECT_TRUE(search->SelectedList()->Selected(2));
    TestKit::Click(search->Choice()->Buttons(0));
    EXPECT_EQ(d.WorkingSQL()->CriteriaCount(), 0);
    // Back and forth: nothing comes back.
    TestKit::Click(d.btnPrevious);
    // Returning to the page reads the query again, so this shows that the criteria are gone from
    // the query and not merely hidden in the list.
    TestKit::Click(d.btnNext);
    EXPECT_EQ(search->Choice()->ItemIndex(), 0);
    EXPECT_EQ(search->SelectedList()->Items()->Count(), 0);
    // A sort item added while the descending button is down sorts down.
    TestKit::Click(d.btnNext);
    auto* sort = Current<TdaWizardSortPage>(d);
    ASSERT_NE(sort, nullptr);
    TestKit::Click(sort->Choice()->Buttons(1));
    // The direction is pressed before the field is added, since it is the button's state at that
    // moment that decides how the new item sorts.
    TestKit::Click(sort->DescendingButton());
    DblClickLine(sort->AvailableList(), "customer.CustNo ");
    EXPECT_EQ(Items(sort->SelectedList()), Lines{"customer.CustNo (Descending)"});
    TestKit::Click(d.btnFinish);
  });
  ASSERT_NE(made, nullptr);
  // Twelve rows show that no criterion is left in the SQL; their falling order shows that the
  // descending item reached it.
  EXPECT_EQ(PrintFields(made, {"CustNo"}), (Lines{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
}

// The two small dialogs refuse what cannot make a calculation or a criterion, and stay.
TEST_F(QueryWizardTest, TheSmallDialogsRefuseAnIncompleteChoice) {
  // The two dialogs are created and clicked directly, without being shown modally, so the message
  // boxes are the only requests that need noting.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
  });
  TdaQueryWizardCalcDialog calcDialog(nullptr);
  EXPECT_EQ((Lines{calcDialog.Caption(), calcDialog.lblFunction->Caption(), calcDialog.lblField->Caption(),
                   calcDialog.btnOK->Caption(), calcDialog.btnCancel->Caption()}),
            (Lines{"Calculated Fields", "Function", "Numeric Field", "OK", "Cancel"}));
  for (const char* function : {"Avg", "Count", "Max", "Min", "Sum"}) calcDialog.cbxFunctions->Items()->Add(function);
  calcDialog.cbxAvailableFields->Items()->Add("orders.Amount ");
  struct Case {
    Integer function, field;
    TModalResult result;
    bool fieldEnabled;
    const char* message;
  };
  // The function numbers follow the lines added above: 1 is Count, which needs no field, so its
  // field box is disabled and -1 is accepted there. 4 is Sum, which does. A missing function is
  // refused even with a field picked.
  const Case cases[] = {
      {1, -1, mrOk, false, ""},
      {4, -1, mrNone, true, "Please select a function and a numeric field."},
      {-1, 0, mrNone, true, "Please select a function and a numeric field."},
      {4, 0, mrOk, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    messages.clear();
    // An accepted case leaves mrOk behind, which would otherwise make a following refusal look
    // like an acceptance.
    calcDialog.SetModalResult(mrNone);
    calcDialog.cbxFunctions->SetItemIndex(c.function);
    // Setting the index in code does not raise the change event a user would cause, so the handler
    // that enables or disables the field box is called by hand.
    calcDialog.cbxFunctionsChange(calcDialog.cbxFunctions);
    calcDialog.cbxAvailableFields->SetItemIndex(c.field);
    EXPECT_EQ(calcDialog.cbxAvailableFields->Enabled(), c.fieldEnabled);
    EXPECT_EQ(calcDialog.lblField->Enabled(), c.fieldEnabled);
    TestKit::Click(calcDialog.btnOK);
    EXPECT_EQ(calcDialog.ModalResult(), c.result);
    EXPECT_EQ(messages, *c.message ? Lines{c.message} : Lines{});
  }

  TdaQueryWizardCriteriaDialog criteriaDialog(nullptr);
  EXPECT_EQ((Lines{criteriaDialog.Caption(), criteriaDialog.lblField->Caption(), criteriaDialog.lblOperator->Caption(),
                   criteriaDialog.lblValue->Caption()}),
            (Lines{"Search Criteria", "Field", "Operator", "Value"}));
  criteriaDialog.cbxAvailableFields->Items()->Add("customer.Company ");
  criteriaDialog.cbxOperators->Items()->Add("Equal");
  // Each of the two choices is left out in turn. Neither case fills in a value, and the message
  // asks only for field and operator.
  for (const auto& [field, op] : {std::pair{0, -1}, std::pair{-1, 0}}) {
    messages.clear();
    criteriaDialog.cbxAvailableFields->SetItemIndex(field);
    criteriaDialog.cbxOperators->SetItemIndex(op);
    TestKit::Click(criteriaDialog.btnOK);
    EXPECT_EQ(criteriaDialog.ModalResult(), mrNone);
    EXPECT_EQ(messages, Lines{"Please select a field and operator."});
  }
}

// The Join button joins the picked chosen table again, the Function button changes a
// calculation, and Edit Criteria (or a double click on the line) changes a criterion in place.
TEST_F(QueryWizardTest, JoinFunctionAndEditCriteriaChangeThePickedLine) {
  Lines calcShown;
  calc = [&](TdaQueryWizardCalcDialog& c) {
    calcShown.push_back(c.cbxFunctions->Text() + " of " + c.cbxAvailableFields->Text());
    // The first showing comes from the double click that adds the calculation, the second from the
    // Function button. Only the second changes the function, so Max in the list can only come from
    // the button.
    if (calcShown.size() == 2) c.cbxFunctions->SetItemIndex(c.cbxFunctions->Items()->IndexOf("Max"));
    TestKit::Click(c.btnOK);
  };
  Lines criteriaShown;
  criteria = [&](TdaQueryWizardCriteriaDialog& c) {
    // What the dialog offers is noted before it is changed, so the second entry shows whether the
    // criterion being edited was loaded into it.
    criteriaShown.push_back(c.cbxAvailableFields->Text() + "|" + c.cbxOperators->Text() + "|" + c.edtValue->Text());
    if (criteriaShown.size() == 1) {
      c.cbxAvailableFields->SetItemIndex(c.cbxAvailableFields->Items()->IndexOf("customer.Company "));
      c.cbxOperators->SetItemIndex(dacoLike);
      c.edtValue->SetText("S");
    } else {
      c.cbxAvailableFields->SetItemIndex(c.cbxAvailableFields->Items()->IndexOf("customer.CustNo "));
      c.cbxOperators->SetItemIndex(dacoLessThan);
      c.edtValue->SetText("5");
    }
    TestKit::Click(c.btnOK);
  };
  TdaDataView* made = Run([&](TdaQueryWizardDialog& d) {
    auto* tables = Current<TdaWizardTablePage>(d);
    ChooseCustomerAndOrders(d);
    EXPECT_EQ(joinsShown, 1);
    TestKit::Click(d.btnPrevious);
    ASSERT_NE(tables->JoinButton(), nullptr);
    EXPECT_EQ(tables->JoinButton()->Caption(), "Join");
    // customer joins nothing; orders joins customer.
    ClickLine(tables->SelectedList(), 0);
    EXPECT_FALSE(tables->JoinButton()->Enabled());
    ClickLine(tables->SelectedList(), 1);
    EXPECT_TRUE(tables->JoinButton()->Enabled());
    TestKit::Click(tables->JoinButton());
    // The dialog lists the existing join when it opens the second time, so the responder just
    // accepts it; what is checked is that it opened.
    EXPECT_EQ(joinsShown, 2);
    TestKit::Click(d.btnNext);

    TestKit::Click(d.btnNext);
    auto* calcs = Current<TdaWizardCalcPage>(d);
    ASSERT_NE(calcs, nullptr);
    TestKit::Click(calcs->Choice()->Buttons(1));
    DblClickLine(calcs->AvailableList(), "orders.Amount ");
    EXPECT_EQ(calcs->FunctionButton()->Caption(), "Function");
    calcs->SelectedList()->SetItemIndex(0);
    TestKit::Click(calcs->FunctionButton());
    EXPECT_EQ(calcShown, (Lines{"Sum of orders.Amount ", "Sum of orders.Amount "}));
    EXPECT_EQ(Items(calcs->SelectedList()), Lines{"Max(Amount)"});
    ASSERT_EQ(d.WorkingSQL()->CalculationCount(), 1);
    EXPECT_EQ(d.WorkingSQL()->Calculations(0)->CalcType(), dacaMax);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);

    auto* search = Current<TdaWizardSearchPage>(d);
    ASSERT_NE(search, nullptr);
    TestKit::Click(search->Choice()->Buttons(1));
    search->Menu()->Items()->Items(0)->Click();
    // The second menu entry puts an OR line in front of the criterion and needs no dialog, so the
    // criteria dialog has still been shown once.
    search->Menu()->Items()->Items(1)->Click();
    EXPECT_EQ(Items(search->SelectedList()), (Lines{"OR", "customer.Company  Like S"}));
    // Not on an OR line.
    search->Pick({0});
    EXPECT_EQ(search->Menu()->Items()->Items(4)->Caption(), "Edit Criteria");
    search->Menu()->Items()->Items(4)->Click();
    // Edit Criteria on the OR line opens nothing, because that line has no field, operator or
    // value to edit.
    EXPECT_EQ(criteriaShown.size(), 1u);
    DblClickLine(search->SelectedList(), "customer.Company  Like S");
    EXPECT_EQ(criteriaShown.back(), "customer.Company |Like|S");
    EXPECT_EQ(Items(search->SelectedList()), (Lines{"OR", "customer.CustNo  < 5"}));
    // The OR line counts as an entry of the query's criteria, so there are two and the edited one
    // has index 1. Its position is unchanged, which is what editing in place means.
    ASSERT_EQ(d.WorkingSQL()->CriteriaCount(), 2);
    EXPECT_EQ(d.WorkingSQL()->Criteria(1)->Field()->FieldName(), "CustNo");
    EXPECT_EQ(d.WorkingSQL()->Criteria(1)->Operator(), dacoLessThan);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(made, nullptr);
}

// A table without a numeric field gives a calculation nothing to work on: the wizard says so
// and adds nothing, without showing the calculation dialog.
TEST_F(QueryWizardTest, ACalculationOnATableWithoutNumbersIsRefusedWithTheMessage) {
  // The static makes this run once in the process. Running it again would try to create a table
  // that already exists in that folder.
  static const bool made = [] {
    TAdsConnection odd(nullptr);
    // The table goes into a folder of its own, so the table list of the shop, which other tests
    // compare exactly, does not change.
    odd.SetConnectPath(AdsShop::Instance().OddFolder());
    odd.SetLoginPrompt(false);
    odd.Connect();
    TAdsQuery query(nullptr);
    query.SetAdsConnection(&odd);
    // Both columns are text, so the table can be queried but has nothing to sum or average.
    query.SQL()->SetText("CREATE TABLE notes (Title CHAR(20), Body CHAR(40))");
    query.ExecSQL();
    return true;
  }();
  ASSERT_TRUE(made);
  settings.SetDatabaseName("Odd");
  // SetUp has already handed over settings that name the shop, so they are passed again after the
  // change.
  manager->SetDataSettings(&settings);
  int calcShown = 0;
  calc = [&](TdaQueryWizardCalcDialog& c) {
    ++calcShown;
    TestKit::Click(c.btnCancel);
  };
  Run([&](TdaQueryWizardDialog& d) {
    DblClickLine(Current<TdaWizardTablePage>(d)->AvailableList(), "notes");
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    auto* calcs = Current<TdaWizardCalcPage>(d);
    ASSERT_NE(calcs, nullptr);
    TestKit::Click(calcs->Choice()->Buttons(1));
    DblClickLine(calcs->AvailableList(), "notes.Title ");
    EXPECT_EQ(calcs->SelectedList()->Items()->Count(), 0);
    EXPECT_EQ(d.WorkingSQL()->CalculationCount(), 0);
    TestKit::Click(d.btnCancel);
  });
  // The refusal has to come before the dialog. A dialog that was opened and cancelled would also
  // leave no calculation, and the counter tells the two apart.
  EXPECT_EQ(calcShown, 0);
  EXPECT_EQ(messages, Lines{"Query Wizard: Unable to create calculated field.\r\n\r\nThere are no numeric fields on "
                            "which to base calculations."});
}

// A page shown again reads the query again when what it lists changed meanwhile: a table added
// on going back brings its fields to the calculations page, whose calculations are unchanged.
TEST_F(QueryWizardTest, APageShownAgainListsWhatChangedMeanwhile) {
  Run([&](TdaQueryWizardDialog& d) {
    auto* tables = Current<TdaWizardTablePage>(d);
    DblClickLine(tables->AvailableList(), "customer");
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    auto* calcs = Current<TdaWizardCalcPage>(d);
    ASSERT_NE(calcs, nullptr);
    // The four fields of customer, which is the state the page remembers from its first visit.
    EXPECT_EQ(Items(calcs->AvailableList()),
              (Lines{"customer.CustNo ", "customer.Company ", "customer.Active ", "customer.Order Date "}));
    TestKit::Click(d.btnPrevious);
    TestKit::Click(d.btnPrevious);
    DblClickLine(tables->AvailableList(), "orders");
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    ASSERT_EQ(d.CurrentPage(), calcs);
    // The four fields of customer plus the three of orders. The page object is the same as before,
    // so it has not kept the list of its first visit.
    EXPECT_EQ(calcs->AvailableList()->Items()->Count(), 7);
    TestKit::Click(calcs->Choice()->Buttons(1));
    DblClickLine(calcs->AvailableList(), "orders.Amount ");
    // Adding the calculation shows that the new lines stand for the right fields of the query: a
    // list refreshed in text alone could pick another field than Amount.
    ASSERT_EQ(d.WorkingSQL()->CalculationCount(), 1);
    EXPECT_EQ(d.WorkingSQL()->Calculations(0)->FieldName(), "Amount");
    TestKit::Click(d.btnCancel);
  });
}

}  // namespace query_wizard_test
