// The search form, run by the component on real tables and answered through the responder.
#include <gtest/gtest.h>

#include "controls/composite/DBComboBox.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/composite/FilterSearchForm.h"
#include "controls/composite/FilterSummaryView.h"
#include "controls/composite/tests/FilterDialogFixture.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/Intl.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// The search form is opened by the component's own Execute and answered from a modal responder, so
// most checks run inside a callback while the form is alive. A test binds a query, sets options or
// criteria on the dialog and then calls Run, which passes the form to the test's body and records
// message boxes in `shown`. Checks after Run look at what remains: criteria, rewrites and visible
// rows. The summary view is reached through the form in one test and built directly in the others.
class FilterSearchForm : public FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    InstallFilterSearchForm();
    // VALS adds the double, date, timestamp and logical columns that the tests of editors and
    // value checks need.
    TableDefinition vals;
    vals.AddField("ID", ADS_INTEGER)
        .AddField("RATE", ADS_DOUBLE)
        .AddField("HIRED", ADS_DATE)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("OK", ADS_LOGICAL);
    Create("VALS", vals);
  }

  // Runs the component; Body sees the form (asserting it appeared) and answers it. Message
  // boxes are recorded in `shown`.
  bool Run(const std::function<void(TwwFilterDlg&)>& Body) {
    // Cleared for each call, since a test may run the form several times and an earlier appearance
    // must not count.
    formAppeared = false;
    TModalResponderScope scope([&](TModalRequest& request) {
      // Messages are handled first and return at once, so a box raised while the form is open
      // never reaches the form's body again.
      if (request.Kind == mkMessage) {
        shown.push_back(request.Text);
        return;
      }
      if (auto* form = dynamic_cast<TwwFilterDlg*>(request.Subject)) {
        formAppeared = true;
        Body(*form);
        // A body that gives no answer cancels the form, so the modal run can end. One that went
        // through an accepted OK keeps its mrOk.
        if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
      } else if (auto* view = dynamic_cast<TwwFilterDialogView*>(request.Subject)) {
        if (onSummary) onSummary(*view);
        view->SetModalResult(mrOk);
      }
    });
    const bool result = dialog->Execute();
    // Without this check a form that never opened would skip every expectation in the body and the
    // test would still pass.
    EXPECT_TRUE(formAppeared);
    return result;
  }

  // The click handler is called by hand after the index is set, so the form sees the change as it
  // would a user's click. Leaving a field this way also stores what was typed for it. A failed
  // assertion leaves only this helper; the caller goes on.
  static void Choose(TwwFilterDlg& form, const String& label) {
    const int index = form.FieldsListBox->Items()->IndexOf(label);
    ASSERT_GE(index, 0) << label;
    form.FieldsListBox->SetItemIndex(index);
    form.FieldsListBoxClick(form.FieldsListBox);
  }
  // What OK would do: the form's close check.
  static bool OkAccepted(TwwFilterDlg& form) {
    // The result is set before the close check is asked, so that the check sees an OK and not a
    // cancel. If it refuses, the result goes back to mrNone and the form stays open for further
    // checks.
    form.SetModalResult(mrOk);
    const bool accepted = form.CloseQuery();
    form.SetModalResult(accepted ? mrOk : mrNone);
    return accepted;
  }

  bool formAppeared = false;
  // May stay empty; the summary is then simply closed with OK.
  std::function<void(TwwFilterDialogView&)> onSummary;
};

TEST_F(FilterSearchForm, ValuesAreCheckedAgainstTheFieldTypeAndABadOneIsSelected) {
  FormatSettingsScope formats;
  // Day-first order makes 31/02/2024 an impossible day, not merely an impossible month.
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  struct Case {
    const char* field;
    const char* typed;
    bool accepted;
  };
  // Each part of an "or" list is checked by itself, and the null word passes for an integer in
  // either letter case. "12 and 13" is refused for an integer although both parts are numbers.
  const Case cases[] = {{"ID", "12", true},          {"ID", "12 or abc", false}, {"ID", "12 or null", true},
                        {"ID", "12 and 13", false},  {"RATE", "1.5", true},      {"HIRED", "31/02/2024", false},
                        {"HIRED", "28/02/2024", true}, {"NAME", "abc", true},    {"ID", "12 OR NULL", true}};
  Bind({"select * from VALS"});
  // Number and date fields would otherwise open on the range page, where the value editor under
  // test is not the one in use.
  dialog->SetDefaultFilterBy(fdFilterByValue);
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.field) + " " + c.typed);
    // An accepted value stays with the dialog after OK, so the next case must start without it.
    dialog->ClearCriteria();
    Run([&](TwwFilterDlg& form) {
      Choose(form, c.field);
      form.ValueControl()->SetText(c.typed);
      const bool accepted = OkAccepted(form);
      EXPECT_EQ(accepted, c.accepted);
      if (!accepted) {
        EXPECT_EQ(form.SelectNotebook->PageIndex(), 0);
        // The whole text is selected, not just the bad word: "12 or abc" gives a length of 9.
        EXPECT_EQ(form.ValueControl()->SelLength(), static_cast<Integer>(String(c.typed).size()));
        EXPECT_EQ(form.FieldsListBox->Items()->Strings(form.FieldsListBox->ItemIndex()), c.field);
        form.SetModalResult(mrCancel);
      }
    });
  }
}

TEST_F(FilterSearchForm, OpeningSelectsTheDefaultFieldOrTheFirstSearchedOne) {
  Bind({"select * from EMP"});
  // Written in lower case to show that the default field is found whatever its letter case.
  dialog->SetDefaultField("amount");
  Run([&](TwwFilterDlg& form) {
    // OK stays disabled until there is something to search for; typing alone enables it, before
    // the field is left.
    EXPECT_FALSE(form.OKButton->Enabled());
    EXPECT_EQ(form.ShownLabel(), "AMOUNT");
    EXPECT_EQ(form.FieldTabSet->TabIndex(), 0);
    EXPECT_EQ(form.FieldsListBox->Items()->Count(), 4);
    form.ValueControl()->SetText("5");
    EXPECT_TRUE(form.OKButton->Enabled());
  });
  // Criteria set beforehand win over the default field, which is still "amount": the form opens on
  // the searched tab, lists just these two fields and shows the first of them.
  dialog->Criteria() = {ValueCriterion("NAME", "SM", fdMatchStart), RangeCriterion("AMOUNT", "1", "5")};
  Run([&](TwwFilterDlg& form) {
    EXPECT_EQ(form.FieldTabSet->TabIndex(), 1);
    EXPECT_EQ(form.FieldsListBox->Items()->Count(), 2);
    EXPECT_EQ(form.ShownLabel(), form.FieldsListBox->Items()->Strings(0));
    EXPECT_FALSE(form.Changed()) << "an open dataset starts unchanged";
  });
}

TEST_F(FilterSearchForm, TheDefaultFieldReadsTildeAsABlank) {
  Bind({"select * from EMP"});
  // The label is listed as "Dept No", and the default field has to match that form of it, not the
  // stored text with its tilde.
  query->FieldByName("DEPT")->SetDisplayLabel("Dept~No");
  dialog->SetDefaultField("dept no");
  Run([&](TwwFilterDlg& form) {
    EXPECT_GE(form.FieldsListBox->Items()->IndexOf("Dept No"), 0);
    EXPECT_EQ(form.ShownLabel(), "Dept No");
  });
}

TEST_F(FilterSearchForm, ParameterSearchOffersTheQuerysParameterNames) {
  Bind({"select * from EMP where AMOUNT > :LOW and DEPT = :DEPT"}, fdByQueryParams, [](TwwQuery& q) {
    q.ParamByName("LOW")->SetAsInteger(0);
    q.ParamByName("DEPT")->SetAsString("D1");
  });
  // Returns the entries in list order, so the checks below cover the sorting as well as the names.
  const auto entries = [](TwwFilterDlg& form) {
    FilterTexts texts;
    for (int i = 0; i < form.FieldsListBox->Items()->Count(); ++i) texts.push_back(form.FieldsListBox->Items()->Strings(i));
    return texts;
  };
  // Unsorted, the parameters keep their order in the SQL: LOW before DEPT.
  Run([&](TwwFilterDlg& form) { EXPECT_EQ(entries(form), (FilterTexts{"LOW", "DEPT"})); });
  dialog->SetSortBy(fdSortByFieldName);
  Run([&](TwwFilterDlg& form) { EXPECT_EQ(entries(form), (FilterTexts{"DEPT", "LOW"})); });
  // The same query searched by rewriting offers its fields.
  dialog->SetFilterMethod(fdByQueryModify);
  // Set back to field order, as the name sort from the previous run would otherwise list AMOUNT
  // first.
  dialog->SetSortBy(fdSortByFieldNo);
  Run([&](TwwFilterDlg& form) { EXPECT_EQ(entries(form), (FilterTexts{"ID", "NAME", "DEPT", "AMOUNT"})); });
}

// Page 0 takes a value and page 1 a range, and the tab set uses the same indexes as the notebook.
// The date field HIRED opens on the range page like the integer ID, while text and logical fields
// take a value.
TEST_F(FilterSearchForm, SmartFilteringShowsTheRangePageForNumbersOnly) {
  Bind({"select * from VALS"});
  const struct {
    const char* field;
    int page;
  } cases[] = {{"ID", 1}, {"OK", 0}, {"NAME", 0}, {"HIRED", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    dialog->SetDefaultField(c.field);
    Run([&](TwwFilterDlg& form) {
      EXPECT_EQ(form.ShownLabel(), c.field);
      EXPECT_EQ(form.SelectNotebook->PageIndex(), c.page);
      EXPECT_EQ(form.ValueRangeTabSet->TabIndex(), c.page);
    });
  }
}

TEST_F(FilterSearchForm, LayoutFollowsTheOptionsAndTheDialogHeight) {
  Bind({"select * from EMP"});
  dialog->SetDlgHeight(300);
  Run([&](TwwFilterDlg& form) {
    // With the field order box hidden the list is 300 - 70 = 230 high, so showing the box costs it
    // 37 pixels.
    EXPECT_EQ(form.FieldsListBox->Height(), 193);
    EXPECT_EQ(form.Height(), 300);
    EXPECT_TRUE(form.FieldOrder->Visible());
    EXPECT_EQ(form.MatchTypeGroup->Items()->Count(), 3);
    EXPECT_EQ(form.OKButton->Top(), 22);
    // The field list side, the criteria side and a gap add up to 392.
    EXPECT_EQ(form.OKButton->Left(), 180 + 205 + 7);
    EXPECT_EQ(form.CancelButton->Top(), 62);
  });
  int fullWidth = 0;
  // The full width is measured on the form itself, so the later check depends only on the
  // difference the buttons make.
  Run([&](TwwFilterDlg& form) { fullWidth = form.Width(); });
  TwwFilterDialogOptions options = dialog->Options();
  options.Exclude(fdShowOKCancel);
  options.Exclude(fdShowFieldOrder);
  dialog->SetOptions(options);
  Run([&](TwwFilterDlg& form) {
    // The buttons are not hidden but moved far below a form that is 300 high.
    EXPECT_EQ(form.OKButton->Top(), 1000);
    EXPECT_EQ(form.CancelButton->Top(), 1000);
    EXPECT_EQ(form.Width(), fullWidth - (form.OKButton->Width() + 8));
    EXPECT_EQ(form.FieldsListBox->Height(), 300 - 70);
  });
}

TEST_F(FilterSearchForm, FilterTextWithoutLikeLosesTheAnywhereMatch) {
  Bind({"select * from EMP"}, fdByFilter);
  // With filter text in use the match group drops from three choices to two and becomes 10 pixels
  // lower.
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  Run([&](TwwFilterDlg& form) {
    EXPECT_EQ(form.MatchTypeGroup->Items()->Count(), 2);
    EXPECT_EQ(form.MatchTypeGroup->Height(), 73 - 10);
  });
}

TEST_F(FilterSearchForm, NumericFieldsOfARewrittenQueryAreExactMatchesOnly) {
  Bind({"select * from EMP"});
  dialog->SetDefaultFilterBy(fdFilterByValue);
  Run([&](TwwFilterDlg& form) {
    Choose(form, "NAME");
    EXPECT_TRUE(form.MatchTypeGroup->Enabled());
    // Choosing the last match type first proves that AMOUNT resets it to exact; from index 0 the
    // check would show nothing.
    form.MatchTypeGroup->SetItemIndex(2);
    Choose(form, "AMOUNT");
    EXPECT_EQ(form.MatchTypeGroup->ItemIndex(), 0);
    EXPECT_FALSE(form.MatchTypeGroup->Enabled());
    EXPECT_FALSE(form.CaseSensitive->Enabled());
  });
}

TEST_F(FilterSearchForm, TabsMoveCriteriaAndRefuseAnEmptySearchedList) {
  Bind({"select * from EMP"});
  dialog->SetDefaultFilterBy(fdFilterByValue);
  dialog->SetDefaultField("NAME");
  Run([&](TwwFilterDlg& form) {
    // Nothing has been typed, so the searched list would be empty: the form explains this and puts
    // the tab back to 0.
    form.FieldTabSet->SetTabIndex(1);
    EXPECT_EQ(form.FieldTabSet->TabIndex(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "You have not selected any search criteria");

    form.ValueControl()->SetText("SM");
    // The criterion for NAME is stored when another field is chosen, so it can be looked up only
    // after this step. Going back to NAME below stores DEPT in the same way.
    Choose(form, "DEPT");
    ASSERT_NE(form.FindCriterion("NAME"), nullptr);
    form.ValueControl()->SetText("D1");
    Choose(form, "NAME");
    ASSERT_EQ(form.Criteria().size(), 2u);
    // Moving NAME to the range page gives up its value; both range ends are empty, so no criterion
    // is left for it.
    form.ValueRangeTabSet->SetTabIndex(1);
    EXPECT_EQ(form.SelectNotebook->PageIndex(), 1);
    EXPECT_EQ(form.FindCriterion("NAME"), nullptr) << "an empty range removes the criterion";

    // The same move that was refused above now works, because DEPT still has a criterion.
    form.FieldTabSet->SetTabIndex(1);
    EXPECT_EQ(form.FieldTabSet->TabIndex(), 1);
    ASSERT_EQ(form.FieldsListBox->Items()->Count(), 1);
    EXPECT_EQ(form.FieldsListBox->Items()->Strings(0), "DEPT");
  });
}

TEST_F(FilterSearchForm, DeleteOnTheSearchedTabRemovesOnlyTheSelectedCriterion) {
  Bind({"select * from EMP"});
  dialog->Criteria() = {ValueCriterion("NAME", "SM", fdMatchStart), ValueCriterion("DEPT", "D1", fdMatchExact),
                        RangeCriterion("AMOUNT", "1", "5")};
  Run([&](TwwFilterDlg& form) {
    // A control can take the focus only in a visible window, so the form is shown before the list
    // is focused.
    form.Show();
    form.FieldsListBox->SetFocus();
    ASSERT_EQ(form.FieldsListBox->Items()->Count(), 3);
    // The position is looked up by label because the order of the searched list is not what this
    // test is about.
    form.FieldsListBox->SetItemIndex(form.FieldsListBox->Items()->IndexOf("DEPT"));
    form.FieldsListBoxClick(form.FieldsListBox);
    Word key = VK_DELETE;
    form.FormKeyDown(&form, key, {});
    ASSERT_EQ(form.Criteria().size(), 2u);
    EXPECT_NE(form.FindCriterion("NAME"), nullptr);
    EXPECT_NE(form.FindCriterion("AMOUNT"), nullptr);
    EXPECT_EQ(form.FieldsListBox->Items()->Count(), 2);
    // After the deletion the selection goes to the first remaining entry, so the form still has a
    // current field.
    EXPECT_EQ(form.FieldsListBox->ItemIndex(), 0);
    EXPECT_TRUE(form.Changed());
  });
}

TEST_F(FilterSearchForm, OkRunsTheSearchOnTheTable) {
  Bind({"select * from EMP", "order by ID"});
  dialog->SetDefaultFilterBy(fdFilterByValue);
  dialog->SetDefaultField("NAME");
  const bool ok = Run([&](TwwFilterDlg& form) {
    form.MatchTypeGroup->SetItemIndex(1);
    form.ValueControl()->SetText("SM");
    // Choosing AMOUNT stores the text typed for NAME; without this step only the last field would
    // be edited.
    Choose(form, "AMOUNT");
    form.ValueRangeTabSet->SetTabIndex(1);
    form.MinValueEdit->SetText("5");
    form.MaxValueEdit->SetText("15");
    // No other field is chosen after the range is typed, so the close check itself has to take
    // AMOUNT in.
    EXPECT_TRUE(OkAccepted(form));
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(RowIds(), (FilterRowIds{1}));
}

TEST_F(FilterSearchForm, OkWithoutChangesOnAFilteredDatasetAppliesNothing) {
  Bind({"select * from EMP", "order by ID"});
  // The event takes an object and one of its methods, so the count lives in a small object instead
  // of a lambda.
  struct RewriteCounter : TObject {
    int count = 0;
    void Rewritten(TwwFilterDlg*, TQuery*) { ++count; }
  } counter;
  int& rewrites = counter.count;
  dialog->OnExecuteSQL = TwwOnExecuteSQLEvent(&counter, &RewriteCounter::Rewritten);
  // AMOUNT opens straight on the range page, so its two editors can be filled without switching
  // tabs.
  dialog->SetDefaultField("AMOUNT");
  Run([&](TwwFilterDlg& form) {
    form.MinValueEdit->SetText("5");
    form.MaxValueEdit->SetText("15");
    EXPECT_TRUE(OkAccepted(form));
  });
  // The first search must have run exactly once, or the unchanged count after the second would
  // mean nothing.
  ASSERT_EQ(rewrites, 1);
  Run([&](TwwFilterDlg& form) {
    EXPECT_FALSE(form.Changed());
    EXPECT_TRUE(OkAccepted(form));
  });
  EXPECT_EQ(rewrites, 1) << "an unchanged search on a filtered dataset is not run again";
  // Skipping the search must also leave the earlier filter in force: row 1 alone is still visible.
  EXPECT_EQ(RowIds(), (FilterRowIds{1}));
}

TEST_F(FilterSearchForm, DatePickersGiveTheRangeTextsOfTheirFieldType) {
  FormatSettingsScope formats;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  Bind({"select * from VALS"});
  for (const char* field : {"STAMP", "HIRED"}) {
    SCOPED_TRACE(field);
    dialog->ClearCriteria();
    dialog->SetDefaultField(field);
    Run([&](TwwFilterDlg& form) {
      ASSERT_TRUE(form.UsesDatePickers());
      EXPECT_EQ(form.SelectNotebook->PageIndex(), 1);
      // Both fields get the same day and time. STAMP has to keep 13:30 in its text, while HIRED, a
      // plain date, must drop it and give 05/03/2024.
      form.MaxDateEdit->SetDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 30, 0, 0));
      EXPECT_TRUE(OkAccepted(form));
      const TwwFieldInfo* criterion = form.FindCriterion(field);
      ASSERT_NE(criterion, nullptr);
      EXPECT_EQ(criterion->MinValue, "") << "an empty start picker gives no start";
      const String date = DateToStr(EncodeDate(2024, 3, 5));
      // The expected text is built with the same format settings as the form's, so it does not
      // depend on how the machine writes times.
      EXPECT_EQ(criterion->MaxValue, String(field) == "STAMP" ? date + " " + TimeToStr(EncodeTime(13, 30, 0, 0)) : date);
    });
  }
}

TEST_F(FilterSearchForm, TheSummaryListsEachCriterionInThreeCells) {
  struct Case {
    TwwFieldInfo criterion;
    const char* search;
    const char* value;
  };
  // Negation puts brackets only around several words: "a or b" becomes NOT (a or b), a single "a"
  // becomes NOT a. A range with one open end shows one comparison; with both ends they are joined
  // by a comma.
  const Case cases[] = {
      {ValueCriterion("NAME", "a or b", fdMatchExact, false, true), "Exact Match", "NOT (a or b)"},
      {ValueCriterion("NAME", "a", fdMatchStart, false, true), "Partial Match at Beginning", "NOT a"},
      {ValueCriterion("NAME", "a", fdMatchAny), "Partial Match Anywhere", "a"},
      {RangeCriterion("AMOUNT", "", "2000"), "By Range", "<=2000"},
      {RangeCriterion("AMOUNT", "1000", ""), "By Range", ">=1000"},
      {RangeCriterion("AMOUNT", "1000", "2000"), "By Range", ">=1000, <=2000"},
  };
  Bind({"select * from EMP"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The view is built directly, without running the form, since only its cell texts matter here.
    TwwFilterDialogView view(nullptr);
    view.ShowCriteria(dialog.get(), {c.criterion});
    EXPECT_EQ(view.StringGrid1->Cells(0, 0), "Field");
    EXPECT_EQ(view.StringGrid1->Cells(1, 0), "Search Type");
    EXPECT_EQ(view.StringGrid1->Cells(2, 0), "Value");
    // Row 0 holds the headings, so the single criterion stands in row 1.
    EXPECT_EQ(view.StringGrid1->Cells(0, 1), c.criterion.DisplayLabel);
    EXPECT_EQ(view.StringGrid1->Cells(1, 1), c.search);
    EXPECT_EQ(view.StringGrid1->Cells(2, 1), c.value);
  }
}

TEST_F(FilterSearchForm, TheSummaryGrowsPastItsVisibleRowsAndStaysReadOnly) {
  Bind({"select * from EMP"});
  std::vector<TwwFieldInfo> criteria;
  for (int i = 0; i < 12; ++i) criteria.push_back(ValueCriterion("F" + std::to_string(i), "v", fdMatchExact));
  TwwFilterDialogView view(nullptr);
  // Size and button place are checked before the criteria are shown, so they come from the view's
  // construction.
  EXPECT_EQ(view.Width(), 489);
  // The grid is 154 high with a margin of 9 above and below, which puts the button at 172.
  EXPECT_EQ(view.OKButton->Top(), 9 + 154 + 9);
  EXPECT_EQ(view.OKButton->Left(), (489 - view.OKButton->Width()) / 2);
  view.ShowCriteria(dialog.get(), criteria);
  // Twelve criteria and the heading row make 13, and the last one, F11, lands in row 12.
  EXPECT_EQ(view.StringGrid1->RowCount(), 13);
  EXPECT_EQ(view.StringGrid1->ScrollBars(), ssNone);
  EXPECT_EQ(view.StringGrid1->Cells(0, 12), "F11");
  // The enter handler is called by hand because the view is never shown in this test; afterwards
  // the cell editor must exist and be read-only.
  view.StringGrid1Enter(view.StringGrid1);
  ASSERT_NE(view.StringGrid1->InplaceEditor(), nullptr);
  EXPECT_TRUE(view.StringGrid1->InplaceEditor()->ReadOnly());
}

TEST_F(FilterSearchForm, TypingInTheSummaryChangesNoCell) {
  Bind({"select * from EMP"});
  TwwFilterDialogView view(nullptr);
  view.ShowCriteria(dialog.get(), {ValueCriterion("NAME", "SM", fdMatchStart)});
  view.Show();
  const TRect cell = view.StringGrid1->CellRect(2, 1);
  // Clicking a little inside the value cell selects it, so the keys that follow are aimed at the
  // text being checked.
  TestKit::Click(view.StringGrid1, cell.Left + 5, cell.Top + 5);
  // The focus may rest on the grid or on its cell editor; either one receives the keys.
  ASSERT_TRUE(view.StringGrid1->Focused() || (view.StringGrid1->InplaceEditor() &&
                                               view.StringGrid1->InplaceEditor()->Focused()));
  // Typing, F2, the deleting keys and Return are mixed so that an edit is tried while a cell
  // editor is open and again after it has been confirmed.
  TestKit::TypeText("xyz");
  TestKit::PressKey(VK_F2);
  TestKit::PressKey(VK_BACK);
  TestKit::PressKey(VK_DELETE);
  TestKit::TypeText("q");
  TestKit::PressKey(VK_RETURN);
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(view.StringGrid1->Cells(2, 1), "SM");
  EXPECT_EQ(view.StringGrid1->Cells(0, 1), "NAME");
  view.Hide();
}

TEST_F(FilterSearchForm, TheSummaryPaintsItsRowsBlackOnWhiteInsideTheirCells) {
  Bind({"select * from EMP"});
  TwwFilterDialogView view(nullptr);
  // A colour other than white on the grid shows which pixels the view paints itself and which are
  // left to the grid.
  view.StringGrid1->SetColor(clYellow);
  // Eighty wide letters cannot fit the value column, so a missing clip would draw past its edge.
  view.ShowCriteria(dialog.get(), {ValueCriterion("NAME", String(80, 'W'), fdMatchExact)});
  TBitmap bitmap;
  bitmap.SetSize(view.StringGrid1->Width(), view.StringGrid1->Height());
  view.StringGrid1->PaintTo(bitmap.Canvas(), 0, 0);
  TCanvas* pixels = bitmap.Canvas();
  const auto blackIn = [&](const TRect& r) {
    // The rectangle starts turned inside out and closes in on the black pixels. If there are none,
    // Left stays at the right edge: a search from 10 to 50 returns Left 50 and Right 9. The checks
    // below use this to tell drawn from empty.
    TRect found{r.Right, r.Bottom, r.Left - 1, r.Top - 1};
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (pixels->Pixel(x, y) == clBlack) {
          found.Left = std::min<Integer>(found.Left, x);
          found.Top = std::min<Integer>(found.Top, y);
          // Right and Bottom lie one past the last black pixel, as in the rectangles being
          // searched.
          found.Right = std::max<Integer>(found.Right, x + 1);
          found.Bottom = std::max<Integer>(found.Bottom, y + 1);
        }
    return found;
  };
  const TRect name = view.StringGrid1->CellRect(0, 1);
  const TRect value = view.StringGrid1->CellRect(2, 1);
  // With one criterion row 3 has no content, which makes it the sample for an unused row.
  const TRect blank = view.StringGrid1->CellRect(1, 3);
  const TRect header = view.StringGrid1->CellRect(0, 0);
  EXPECT_EQ(pixels->Pixel(blank.Left + 1, blank.Top + 1), clWhite) << "rows without a criterion are white too";
  EXPECT_EQ(pixels->Pixel(name.Right - 2, name.Bottom - 2), clWhite);
  EXPECT_NE(pixels->Pixel(header.Right - 2, header.Top + 1), clWhite) << "the header keeps the grid's painting";
  const TRect text = blackIn(name);
  ASSERT_LT(text.Left, text.Right) << "the label is drawn in black";
  EXPECT_GE(text.Left, name.Left + 2);
  EXPECT_GE(text.Top, name.Top + 2);
  // The long value stops at its cell's edge: the grid's own colour shows beyond it.
  ASSERT_LT(blackIn(value).Left, value.Right);
  // The strip between the last column and the edge of the client area, where an unclipped value
  // would show.
  const TRect beyond{value.Right, value.Top, view.StringGrid1->ClientWidth(), value.Bottom};
  // An empty strip would let the next check pass without looking at a single pixel.
  ASSERT_LT(beyond.Left, beyond.Right);
  EXPECT_EQ(blackIn(beyond).Left, beyond.Right) << "nothing drawn past the cell";
  EXPECT_EQ(pixels->Pixel(beyond.Left + 1, beyond.Top + 1), clYellow);
}

TEST_F(FilterSearchForm, ViewSummaryShowsTheFormsCriteria) {
  Bind({"select * from EMP"});
  dialog->Criteria() = {ValueCriterion("NAME", "SM", fdMatchStart)};
  // The text is copied out because the view is closed before Run returns.
  String seen;
  onSummary = [&](TwwFilterDialogView& view) { seen = view.StringGrid1->Cells(2, 1); };
  // The click opens the summary on top of the running form, so the responder is entered a second
  // time from within this body.
  Run([&](TwwFilterDlg& form) { form.ViewButtonClick(form.ViewButton); });
  EXPECT_EQ(seen, "SM");
}

}  // namespace
