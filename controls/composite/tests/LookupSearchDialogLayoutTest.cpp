// The lookup dialog's form as shown: the sort combo and the column order it brings, the layout
// within the size limits, the status header and closing.
#include <algorithm>

#include "controls/composite/LookupDialogSortCombo.h"
#include "controls/composite/tests/LookupSearchDialogFixture.h"
#include "controls/foundation/Intl.h"
#include "platform/dbtables/Query.h"
#include "platform/gui/Label.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/StatusBar.h"

namespace {

using Texts = LookupTexts;

// Field names in the order the grid shows them. A column without a field is skipped, so the list
// can be shorter than GetFieldCount.
Texts GridColumns(TwwLookupDlg* form) {
  Texts names;
  for (Integer i = 0; i < form->wwDBGrid1->GetFieldCount(); ++i)
    if (TField* field = form->wwDBGrid1->GetField(i)) names.push_back(field->FieldName());
  return names;
}

// What the form handed its handlers.
class LookupFormEvents : public TComponent {
 public:
  LookupFormEvents() : TComponent(nullptr) {}
  // One entry per event, so comparing the whole list checks both the sender and that the event
  // fired exactly once.
  std::vector<TObject*> sortChanges;
  std::vector<std::pair<TObject*, TDataSet*>> buttonClicks;
  void SortChanged(TObject* Sender) { sortChanges.push_back(Sender); }
  void UserButton(TObject* Sender, TDataSet* DataSet) { buttonClicks.emplace_back(Sender, DataSet); }
};

// Adds three column lines to the base fixture, each holding a field name, a width in characters
// and a title, split by tabs. The base SetUp leaves table open on BYNAME; tests that need another
// start order open their own.
class LookupDialogForm : public LookupSearchDialogs {
 protected:
  void SetUp() override {
    LookupSearchDialogs::SetUp();
    lines.Add("CODE\t8\tCODE\tF");
    lines.Add("DEPT\t4\tDEPT\tF");
    lines.Add("NAME\t12\tNAME\tF");
  }
  TStringList lines;
};

// Each case starts on BYCODE with the columns CODE, DEPT, NAME and picks another order in the
// combo. An order over several fields moves all of them: DEPT brings DEPT and NAME to the left and
// leaves CODE last, while the search uses only the first, DEPT.
TEST_F(LookupDialogForm, ChoosingASortOrderMovesItsFieldsLeftAndSearchesByTheFirst) {
  struct Case {
    const char* what;
    bool useTFields;
    TwwDBLookupDlgOptions options;
    const char* choice;
    Texts columns;
    const char* searchField;
  };
  const TwwDBLookupDlgOptions reorder = kDefaultLookupDlgOptions;
  TwwDBLookupDlgOptions keep = kDefaultLookupDlgOptions;
  // With this option the columns stay where they are, yet the search field must still follow the
  // chosen order.
  keep.Include(opDisableReorderColumns);
  const Case cases[] = {
      {"fields, NAME", true, reorder, "NAME", {"NAME", "CODE", "DEPT"}, "NAME"},
      {"fields, DEPT then NAME", true, reorder, "DEPT", {"DEPT", "NAME", "CODE"}, "DEPT"},
      {"fields, not reordered", true, keep, "NAME", {"CODE", "DEPT", "NAME"}, "NAME"},
      {"own columns, NAME", false, reorder, "NAME", {"NAME", "CODE", "DEPT"}, "NAME"},
      {"own columns, not reordered", false, keep, "NAME", {"CODE", "DEPT", "NAME"}, "NAME"},
  };
  LookupFormEvents events;
  lookup->OnSortChange = TNotifyEvent(&events, &LookupFormEvents::SortChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case needs a fresh table, because the previous one left its index on the order chosen
    // in the combo.
    table = OpenEmployees("BYCODE");
    lookup->SetLookupTable(table.get());
    lookup->Selected()->Assign(&lines);
    lookup->SetUseTFields(c.useTFields);
    lookup->SetOptions(c.options);
    // The recorder is shared by all cases, so it is emptied here for the check of exactly one
    // event below.
    events.sortChanges.clear();
    Run(lookup.get(), [&](TwwLookupDlg* form) {
      TwwTempKeyCombo* combo = form->wwKeyCombo1;
      ASSERT_TRUE(combo->Visible());
      EXPECT_TRUE(form->SortByLabel->Visible());
      EXPECT_EQ(combo->Text(), "CODE");
      EXPECT_EQ(GridColumns(form), (Texts{"CODE", "DEPT", "NAME"}));
      EXPECT_EQ(form->wwIncrementalSearch1->SearchField(), "CODE");
      // Text is put in first so that the empty edit expected after the sort change proves it was
      // cleared.
      form->wwIncrementalSearch1->SetText("E0");
      // Setting the index from code must run the same change handling as a user's pick, since all
      // the checks below rely on it having happened already.
      combo->SetItemIndex(combo->Items()->IndexOf(c.choice));
      EXPECT_EQ(GridColumns(form), c.columns);
      EXPECT_EQ(form->wwIncrementalSearch1->SearchField(), c.searchField);
      EXPECT_EQ(form->wwIncrementalSearch1->Text(), "") << "the search starts again";
      EXPECT_EQ(events.sortChanges, (std::vector<TObject*>{form}));
    });
    // The callback never closes the form, so Run cancels it: the new index stays on the table even
    // after Cancel. The count guard turns a table without index fields into an empty string, which
    // fails the comparison instead of reading a field that is not there.
    EXPECT_EQ(table->IndexFieldCount() > 0 ? table->IndexFields(0)->FieldName() : String(), c.choice);
  }
}

// A query offers no indexes to sort by, so the combo and its label are hidden, the combo is left
// without a data source, and the search edit takes the full width of the grid.
TEST_F(LookupDialogForm, ADataSetWithoutSortOrdersGetsNoSortCombo) {
  TQuery query;
  query.SetDatabaseName(folder);
  query.SQL()->SetText("SELECT * FROM EMP");
  query.Open();
  lookup->SetLookupTable(&query);
  Run(lookup.get(), [&](TwwLookupDlg* form) {
    EXPECT_FALSE(form->wwKeyCombo1->Visible());
    EXPECT_FALSE(form->SortByLabel->Visible());
    EXPECT_EQ(form->wwKeyCombo1->DataSource(), nullptr);
    EXPECT_EQ(form->wwIncrementalSearch1->Width(), form->wwDBGrid1->Width());
  });
  // The checks in the callback run only if the form appears, so this makes sure that it did.
  ASSERT_EQ(shownForms.size(), 1u);
  // The streamed front() is evaluated only when the check fails, which means there is at least one
  // message to read.
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The results are kept in variables that start as false and checked after Run, so the test also
// fails if the form never appears.
TEST_F(LookupDialogForm, ClosingWaitsForAnOpenSortList) {
  lookup->SetLookupTable(table.get());
  bool refused = false, allowedAfter = false;
  Run(lookup.get(), [&](TwwLookupDlg* form) {
    form->wwKeyCombo1->SetDroppedDown(true);
    refused = !form->CloseQuery();
    // The list must be closed before the callback ends: Run then clicks Cancel, and the form
    // refuses to close while the list is down.
    form->wwKeyCombo1->CloseUp(false);
    allowedAfter = form->CloseQuery();
  });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(allowedAfter);
}

TEST_F(LookupDialogForm, SizeLimitsFollowTheScreenAndPlaceTheForm) {
  // An 800 x 600 screen: limits 760 and 400; the form is centred on the work area vertically
  // and on the screen horizontally, unless the init handler moved it.
  SetSystemMetricForTest(SM_CXSCREEN, 800);
  SetSystemMetricForTest(SM_CYSCREEN, 600);
  const TRect work = Screen->WorkAreaRect();
  // These are sums of two edges, twice the middle, and the position checks halve them only at the
  // end. For a work area from 0 to 600 and a height limit of 209, Top is (600 - 209 - 200) / 2 =
  // 95 in whole pixels.
  const Integer middleX = work.Left + work.Right, middleY = work.Top + work.Bottom;
  struct Case {
    Integer maxWidth, maxHeight, initWidth;
    Integer width, height;
  };
  const Case cases[] = {
      {0, 0, 0, 760, 400},        // the screen's limits
      {300, 209, 0, 300, 209},    // the component's own limits fit
      {2000, 900, 0, 760, 400},   // too large: the screen's
      {300, 209, 500, 500, 209},  // the init handler widens: Left follows it and stays
      {120, 209, 0, 120, 209},    // narrower than the buttons: the grid scrolls
  };
  DialogHandlerRecorder recorder;
  lookup->SetLookupTable(table.get());
  lookup->Selected()->Assign(&lines);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight << " init " << c.initWidth);
    lookup->SetMaxWidth(c.maxWidth);
    lookup->SetMaxHeight(c.maxHeight);
    recorder.initWidth = c.initWidth;
    // The empty event matters as much as the handler: without it the last case would still be
    // widened by the handler of the case before.
    lookup->OnInitDialog =
        c.initWidth ? TwwOnInitDialogEvent(&recorder, &DialogHandlerRecorder::WidenTo) : TwwOnInitDialogEvent();
    Run(lookup.get(), [&](TwwLookupDlg* form) {
      TwwDBGrid* grid = form->wwDBGrid1;
      EXPECT_EQ(form->MaxWidth, c.width);
      EXPECT_EQ(form->MaxHeight, c.height);
      // The position is worked out from the height limit plus 200, not from the form's real
      // height, and never falls above the top edge.
      EXPECT_EQ(form->Top(), std::max<Integer>(0, (middleY - c.height - 200) / 2));
      // With the init handler, Left comes from the limit it set, plus 40: if the edges add up to
      // 800, a limit of 500 gives (800 - 500 - 40) / 2 = 130. Without it, the form's actual width
      // is centred on the 800-pixel screen.
      EXPECT_EQ(form->Left(), c.initWidth ? (middleX - c.initWidth - 40) / 2 : (800 - form->Width()) / 2);
      // Three columns need about 250 pixels: they fit but in the narrowest case.
      Integer columns = GetSystemMetrics(SM_CXHTHUMB) + 4;
      for (Integer i = 0; i < grid->ColCount(); ++i) columns += grid->ColWidths(i) + grid->GridLineWidth();
      const Integer minimum = form->OKBtn->Width() + form->CancelBtn->Width() + 18;
      // The order of the two bounds matters. The limit is applied first and the room for the
      // buttons second, so with a limit of 120 the grid still ends up as wide as OK, Cancel and 18
      // pixels, although MaxWidth stays 120.
      EXPECT_EQ(grid->Width(), std::max(std::min(columns, c.width), minimum));
      EXPECT_EQ(grid->ShowHorzScrollBar(), grid->Width() < columns);
      // Whole rows within the height limit.
      EXPECT_LE(grid->Height(), c.height);
      // Together with the upper bound this says that less than one row plus 6 pixels of the
      // allowed height is left unused.
      EXPECT_GT(grid->Height(), c.height - grid->DefaultRowHeight() - 6);
      // OK and Cancel shown side by side under the grid, inside the form.
      EXPECT_TRUE(form->OKBtn->Visible() && form->CancelBtn->Visible());
      EXPECT_GT(form->OKBtn->Top(), grid->Top() + grid->Height());
      EXPECT_EQ(form->OKBtn->Top(), form->CancelBtn->Top());
      EXPECT_LE(form->OKBtn->Left() + form->OKBtn->Width(), form->CancelBtn->Left());
      EXPECT_LE(form->CancelBtn->Left() + form->CancelBtn->Width(), form->ClientWidth());
      EXPECT_LE(form->OKBtn->Top() + form->OKBtn->Height(), form->ClientHeight());
    });
  }
}

// Covers the two arrangements of search edit and sort combo: stacked above and below the grid, or
// side by side when grouped. The label is shortened only in the case that is both narrow and
// grouped.
TEST_F(LookupDialogForm, ANarrowGridIsWidenedToTheButtonsAndGroupedControlsShortenTheLabel) {
  struct Case {
    const char* what;
    Integer maxWidth;
    bool group;
    const char* label;
  };
  const Case cases[] = {
      {"wide, one row each", 0, false, "&Search Characters"},
      {"wide, grouped", 0, true, "&Search Characters"},
      {"narrow, grouped", 1, true, "&Search Char"},
  };
  TStringList narrow, wide;
  narrow.Add("CODE\t2\tC\tF");
  wide.Add("CODE\t8\tCODE\tF");
  wide.Add("NAME\t40\tNAME\tF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lookup->SetLookupTable(table.get());
    // A nonzero maxWidth also selects the single-column layout, so the narrow case has both a tiny
    // limit and almost nothing to show.
    lookup->Selected()->Assign(c.maxWidth ? &narrow : &wide);
    lookup->SetMaxWidth(c.maxWidth);
    // Starts again from the defaults for each case, so that grouping does not carry over.
    TwwDBLookupDlgOptions options = kDefaultLookupDlgOptions;
    if (c.group) options.Include(opGroupControls);
    lookup->SetOptions(options);
    Run(lookup.get(), [&](TwwLookupDlg* form) {
      TwwDBGrid* grid = form->wwDBGrid1;
      TwwIncrementalSearch* edit = form->wwIncrementalSearch1;
      TwwTempKeyCombo* combo = form->wwKeyCombo1;
      EXPECT_EQ(form->SearchCharacterLabel->Caption(), c.label);
      if (c.maxWidth) {
        // One two-character column is far narrower than OK + Cancel + 18: its width makes up the rest.
        const Integer minimum = form->OKBtn->Width() + form->CancelBtn->Width() + 18;
        Integer columns = GetSystemMetrics(SM_CXHTHUMB) + 4;
        for (Integer i = 0; i < grid->ColCount(); ++i) columns += grid->ColWidths(i) + grid->GridLineWidth();
        // The column keeps its width in characters, so a few pixels may round away.
        EXPECT_LE(columns, minimum);
        EXPECT_GT(columns, minimum - 8);
        EXPECT_EQ(grid->Width(), minimum);
        // The last column was asked for two characters but is stretched to fill the grid.
        EXPECT_GT(grid->ColWidths(grid->ColCount() - 1), 100);
      }
      if (c.group) {
        EXPECT_EQ(combo->Top(), edit->Top());
        // Edit and combo share the grid's width with a gap of 20 pixels: a grid of 420 gives an
        // edit of 200 and a combo that starts 220 to the right of the edit's left side.
        EXPECT_EQ(edit->Width(), (grid->Width() - 20) / 2);
        EXPECT_EQ(combo->Left(), edit->Left() + edit->Width() + 20);
        EXPECT_EQ(form->SortByLabel->Top(), form->SearchCharacterLabel->Top());
        // Beside the edit, the combo is above the grid, so it must also come before the grid in
        // the tab order.
        EXPECT_LT(combo->TabOrder(), grid->TabOrder());
      } else {
        EXPECT_EQ(edit->Width(), grid->Width());
        // Ungrouped, the order from top to bottom is grid, sort label, combo, buttons.
        EXPECT_GT(form->SortByLabel->Top(), grid->Top() + grid->Height());
        EXPECT_GT(combo->Top(), form->SortByLabel->Top());
        EXPECT_GT(form->OKBtn->Top(), combo->Top() + combo->Height());
      }
    });
  }
}

TEST_F(LookupDialogForm, TheStatusHeaderShowsTheRecordPosition) {
  // Ten records: E01-E06 and four more.
  {
    // The block ends the writer's life before the table under test is opened, so that table starts
    // with all ten records.
    TTable writer;
    writer.SetDatabaseName(folder);
    writer.SetTableName("EMP");
    writer.Open();
    for (const char* code : {"E07", "E08", "E09", "E10"}) {
      writer.Append();
      writer.FieldByName("CODE")->SetAsString(code);
      writer.FieldByName("NAME")->SetAsString(String("N") + code);
      writer.Post();
    }
  }
  table = OpenEmployees("BYCODE");
  // Two steps from the first record reach the third, which is the 3 in the expected text.
  table->Next();
  table->Next();
  lookup->SetLookupTable(table.get());
  lookup->SetOptions(TwwDBLookupDlgOptions{opShowOKCancel, opShowStatusBar});
  String name, position, afterMove;
  Run(lookup.get(), [&](TwwLookupDlg* form) {
    ASSERT_TRUE(form->StatusHeader->Visible());
    name = form->StatusHeader->Sections()->Strings(0);
    position = form->StatusHeader->Sections()->Strings(1);
    // Only the dataset moves here; the header has to follow by itself while the form is open.
    table->Next();
    afterMove = form->StatusHeader->Sections()->Strings(1);
    EXPECT_EQ(form->StatusHeader->Width(), form->wwDBGrid1->Width());
    // The header overlaps the grid by one pixel.
    EXPECT_EQ(form->StatusHeader->Top(), form->wwDBGrid1->Top() + form->wwDBGrid1->Height() - 1);
  });
  EXPECT_EQ(name, "EMP");
  EXPECT_EQ(position, "Rec # 3 of 10");
  EXPECT_EQ(afterMove, "Rec # 4 of 10");

  // A query has no record position to show.
  TQuery query;
  query.SetDatabaseName(folder);
  query.SQL()->SetText("SELECT * FROM EMP");
  query.Open();
  // The status bar option is still set from above, so a hidden header can only come from the
  // dataset being a query.
  lookup->SetLookupTable(&query);
  Run(lookup.get(), [&](TwwLookupDlg* form) { EXPECT_FALSE(form->StatusHeader->Visible()); });
}

TEST_F(LookupDialogForm, UserButtonsDoubleClickAndKeys) {
  LookupFormEvents events;
  lookup->SetLookupTable(table.get());
  lookup->SetUserButton1Caption("&New");
  lookup->SetUserButton2Caption("&Edit");
  lookup->OnUserButton1Click = TwwUserButtonEvent(&events, &LookupFormEvents::UserButton);
  lookup->OnUserButton2Click = TwwUserButtonEvent(&events, &LookupFormEvents::UserButton);
  // CLARK is second in BYNAME order, so one Down from the first record must land there.
  table->First();
  const bool chosen = Run(lookup.get(), [&](TwwLookupDlg* form) {
    ASSERT_TRUE(form->UserButtonPanel->Visible());
    EXPECT_TRUE(form->UserButton1->Visible());
    EXPECT_TRUE(form->UserButton2->Visible());
    EXPECT_EQ(form->UserButton2->Left(), form->UserButton1->Left() + form->UserButton1->Width() + 15);
    EXPECT_LE(form->UserButtonPanel->Left() + form->UserButtonPanel->Width(), form->OKBtn->Left());
    form->UserButton1->Click();
    form->UserButton2->Click();
    // Down in the search edit moves the grid's record.
    TestKit::Focus(form->wwIncrementalSearch1);
    TestKit::PressKey(VK_DOWN);
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CLARK");
    // Neither the user buttons nor the Down key may close the form; only the double click that
    // follows does.
    EXPECT_EQ(form->ModalResult(), mrNone);
    TestKit::DblClick(form->wwDBGrid1, 60, 30);
  });
  EXPECT_TRUE(chosen) << "a double click on a grid that cannot edit confirms";
  ASSERT_EQ(shownForms.size(), 1u);
  // Both handlers get the form as sender, not the button that was clicked, together with the
  // lookup table.
  EXPECT_EQ(events.buttonClicks, (std::vector<std::pair<TObject*, TDataSet*>>{{shownForms[0], table.get()},
                                                                              {shownForms[0], table.get()}}));
}

TEST_F(LookupDialogForm, ADoubleClickConfirmsOnlyWhereTheGridCannotEdit) {
  struct Case {
    const char* what;
    bool editing;
    bool disableDialog;
    bool confirms;
  };
  const Case cases[] = {
      {"a grid that cannot edit", false, false, true},
      {"an editable grid", true, false, false},
      {"an editable grid whose memo dialog is off", true, true, true},
  };
  lookup->SetLookupTable(table.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwwDBGridOptions options = kLookupDlgGridOptions;
    if (c.editing) options.Include(dgEditing);
    lookup->SetGridOptions(options);
    bool confirmed = false;
    Run(lookup.get(), [&](TwwLookupDlg* form) {
      // Set on the shown form's grid, not on the dialog. An editable grid otherwise keeps the
      // double click for itself, and turning its memo dialog off makes the click confirm again.
      if (c.disableDialog) form->wwDBGrid1->SetMemoAttributes(TwwMemoAttributes{mDisableDialog});
      // GridDblClick takes no coordinates, so the press that carries them goes first, as it does
      // with a real mouse.
      form->GridMouseDown(form->wwDBGrid1, mbLeft, {}, 40, 30);
      form->GridDblClick(form->wwDBGrid1);
      // Read inside the callback, before Run cancels a form that is still open.
      confirmed = form->ModalResult() == mrOk;
    });
    EXPECT_EQ(confirmed, c.confirms);
  }
}

TEST_F(LookupDialogForm, TextsSettingsAndTheSavedLayoutsSection) {
  TwwSearchDialogIntl* texts = GlobalIntl->SearchDialog();
  // The texts are global and shared with other tests, so the destructor puts them back however the
  // test ends. The texts member must stay first, because the defaults of label and hint read
  // through it, and the object must exist before the texts are changed.
  struct TextsBack {
    TwwSearchDialogIntl* texts;
    String label = texts->SearchCharLabel, hint = texts->SearchCharHint;
    ~TextsBack() {
      texts->SearchCharLabel = label;
      texts->SearchCharHint = hint;
    }
  } textsBack{texts};
  texts->SearchCharLabel = "&Find";
  texts->SearchCharHint = "Type to find";
  lookup->SetLookupTable(table.get());
  lookup->SetCharCase(ecUpperCase);
  lookup->PictureMasks()->Add("CODE\t{E##}\tT\tF");
  lookup->SetUseTFields(false);
  lookup->Selected()->Assign(&lines);
  Run(lookup.get(), [&](TwwLookupDlg* form) {
    EXPECT_EQ(form->SearchCharacterLabel->Caption(), "&Find");
    EXPECT_EQ(form->wwIncrementalSearch1->Hint(), "Type to find");
    EXPECT_EQ(form->wwIncrementalSearch1->CharCase(), ecUpperCase);
    EXPECT_EQ(form->wwDBGrid1->PictureMasks()->Count(), 1);
    // The section name is the form's name followed by the grid's.
    EXPECT_EQ(form->wwDBGrid1->IniAttributes()->SectionName(), "wwLookupDlgwwDBGrid1");
    EXPECT_EQ(form->wwDBGrid1->IniAttributes()->Delimiter(), ";;");
    // The grid's own columns: the index field moved first is searched, and after the user moves
    // another column first, that one.
    EXPECT_EQ(form->wwIncrementalSearch1->SearchField(), "NAME") << "the table's index comes first";
    form->wwDBGrid1->Selected()->Move(1, 0);
    form->wwDBGrid1->ApplySelected();
    form->GridColumnMoved(form->wwDBGrid1, 2, 1);
    EXPECT_EQ(form->wwIncrementalSearch1->SearchField(), "CODE");
  });
}

}  // namespace
