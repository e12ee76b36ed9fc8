// The lookup and search dialogs over real tables: the modal responder plays the user on the
// shown form and records the message boxes the components raise.
#include <algorithm>

#include "adsdb/AdsQuery.h"
#include "controls/composite/tests/LookupSearchDialogFixture.h"
#include "platform/dbtables/Database.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"

namespace {

using Texts = LookupTexts;
using namespace LookupSearchDialogMessages;

// The same dialog component is run twice, first cancelled and then confirmed, so it also has to
// work when it is executed again. Execute returns true only for OK.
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
  // NAME comes first because the lines reorder the fields, and CODE is hidden because no line
  // names it. These changes stay on the table after the form has closed.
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
  // Each line is built from the field's name, display width and label, so the changed label
  // appears as the title and the hidden DEPT has no line.
  EXPECT_EQ(shownGrid, (Texts{"CODE\t8\tCODE\tF", "NAME\t12\tName\tF", "AMOUNT\t10\tAMOUNT\tF"}));

  TStringList built;
  built.Add("stale");
  table->Close();
  // BuildSelectedFromFields is called without a dialog, so it needs a responder of its own to
  // catch the message box.
  TModalResponderScope responder{[&](TModalRequest& request) { messages.push_back(request.Text); }};
  BuildSelectedFromFields(&built, table.get());
  // For a closed dataset the old lines are removed too, so the caller gets an empty list and not a
  // stale one.
  EXPECT_EQ(built.Count(), 0);
  EXPECT_EQ(messages, Texts{DataSetNotActive});
}

// Every case must end the same way: Execute returns false, one message is raised, no form appears
// and the search table stays on its record.
TEST_F(LookupSearchDialogs, MisconfiguredDialogsSayWhyAndShowNoForm) {
  // None of these three tables is opened. The first differs in its table name, the second is
  // merely closed, and the third has no database name.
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
    // All three datasets are set in every case, null included, so nothing remains from the case
    // before.
    lookup->SetLookupTable(c.lookupTable);
    search->SetSearchTable(c.searchTable);
    search->SetShadowSearchTable(c.shadowTable);
    // The cast gives both branches of the choice one pointer type.
    EXPECT_FALSE(Run(c.searchDialog ? static_cast<TwwCustomDialog*>(search.get()) : lookup.get(), [](TwwLookupDlg*) {}));
    EXPECT_EQ(messages, Texts{c.message});
    EXPECT_TRUE(shownForms.empty());
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES");
  }
  // The base dialog has no dataset to offer and throws instead of returning null.
  EXPECT_THROW(TwwCustomLookupDialog().GetPrimaryDataSet(), EInvalidOperation);
}

// Follows the sync events through three runs. Each pair holds the dataset to move and then the one
// to follow: before the form the shadow follows the search table, and after OK the search table
// follows the shadow.
TEST_F(LookupSearchDialogs, SearchDialogMovesTheSearchTableOnlyOnAConfirmedChoice) {
  // The shadow uses another index than the search table, so records are matched by the handler's
  // CODE lookup and not by their position.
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
  // A cancelled run syncs once, before the form, and the shadow's move to SMITH does not reach the
  // search table.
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
    // No code equals ZZZ, so the range empties the shadow while the form is open.
    shadow->SetRange({Variant("ZZZ")}, {Variant("ZZZ")});
    ASSERT_TRUE(shadow->Bof() && shadow->Eof());
    form->OKBtn->Click();
  });
  // Execute still reports OK here, so a true result does not mean that a record was chosen.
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
  // Only the pointers are compared; the form itself is not used after Run.
  EXPECT_EQ(recorder.closedForm, shownForms[0]);
}

// Typing only starts a timer, so the table is still on JONES when OK is pressed. The pending
// search for SM has to run on the way out for the caller to find SMITH.
TEST_F(LookupSearchDialogs, ASearchStillWaitingWhenOKIsPressedRunsBeforeTheFormCloses) {
  lookup->SetLookupTable(table.get());
  table->Locate("NAME", Variant("JONES"), {});
  const bool ok = Run(lookup.get(), [&](TwwLookupDlg* form) {
    form->Show();
    TestKit::Focus(form->wwIncrementalSearch1);
    TestKit::TypeText("SM");
    // If the search had already run, the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(form->wwIncrementalSearch1->SearchTimer()->Enabled()) << "the search waits for its pause";
    bool canClose = false;
    // Starts from false, so the handler itself must allow closing: a waiting search is no reason
    // to refuse.
    form->FormCloseQuery(form, canClose);
    EXPECT_TRUE(canClose);
    form->OKBtn->Click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
}

TEST_F(LookupSearchDialogs, ASummaryQueryShowsItsThreeColumnsAndStaysOpen) {
  // The import form's claim-batch summary: batch, record count and amount per batch.
  TAdsQuery batches;
  batches.SetDatabaseName(folder);
  batches.SQL()->SetText(
      "SELECT DEPT AS BATCH, COUNT(*) AS RECS, SUM(AMOUNT) AS TOTAL FROM EMP GROUP BY DEPT ORDER BY DEPT");
  batches.Open();
  lookup->SetLookupTable(&batches);
  TStringList lines;
  // The lines name the aliases of the SELECT list, which are the query's field names.
  lines.Add("BATCH\t6\tBatch\tF");
  lines.Add("RECS\t7\tRecords\tF");
  lines.Add("TOTAL\t10\tAmount\tF");
  lookup->Selected()->Assign(&lines);
  Texts columns, titles, rows;
  std::vector<Integer> widths;
  for (const TModalResult wanted : {mrCancel, mrOk}) {
    const bool ok = Run(lookup.get(), [&](TwwLookupDlg* form) {
      TwwDBGrid* grid = form->wwDBGrid1;
      // The lists are filled again in each of the two runs, so without clearing they would hold
      // every entry twice.
      columns.clear(), titles.clear(), widths.clear(), rows.clear();
      for (Integer i = 0; i < grid->GetFieldCount(); ++i) {
        columns.push_back(grid->GetField(i)->FieldName());
        titles.push_back(grid->GetField(i)->DisplayLabel());
        widths.push_back(grid->GetField(i)->DisplayWidth());
      }
      // Walks the query while the grid is showing it, which leaves it at the end for the second
      // run; First makes that harmless.
      for (batches.First(); !batches.Eof(); batches.Next())
        rows.push_back(batches.FieldByName("BATCH")->AsString() + " " + batches.FieldByName("RECS")->AsString() +
                       " " + batches.FieldByName("TOTAL")->AsString());
      (wanted == mrOk ? form->OKBtn : form->CancelBtn)->Click();
    });
    EXPECT_EQ(ok, wanted == mrOk);
  }
  ASSERT_EQ(shownForms.size(), 2u);
  EXPECT_EQ(columns, (Texts{"BATCH", "RECS", "TOTAL"}));
  EXPECT_EQ(titles, (Texts{"Batch", "Records", "Amount"}));
  EXPECT_EQ(widths, (std::vector<Integer>{6, 7, 10}));
  // One row per department with its record count and sum: D1 has three records with a total of 90.
  // The counts 3, 2 and 1 add up to the six employees.
  EXPECT_EQ(rows, (Texts{"D1 3 90", "D2 2 60", "D3 1 60"}));
  EXPECT_TRUE(batches.Active()) << "the caller closes the query";
  EXPECT_TRUE(messages.empty());
}

TEST_F(LookupSearchDialogs, SearchDialogOverTwoQueriesSyncsThroughTheHandler) {
  // Returns a separate open query on each call, so the searched and the shadow dataset hold
  // independent positions.
  auto employees = [&] {
    auto query = std::make_unique<TAdsQuery>();
    query->SetDatabaseName(folder);
    query->SQL()->SetText("SELECT * FROM EMP ORDER BY CODE");
    query->Open();
    return query;
  };
  auto searched = employees();
  auto shadowQuery = employees();
  search->SetSearchTable(searched.get());
  search->SetShadowSearchTable(shadowQuery.get());
  DialogHandlerRecorder recorder;
  search->OnSyncDataSets = TwwSyncDataSetsEvent(&recorder, &DialogHandlerRecorder::Sync);
  searched->Locate("NAME", Variant("JONES"), {});
  const bool ok = Run(search.get(), [&](TwwLookupDlg* form) {
    EXPECT_EQ(form->wwDBGrid1->DataSource()->DataSet(), shadowQuery.get());
    EXPECT_EQ(shadowQuery->FieldByName("NAME")->AsString(), "JONES");
    shadowQuery->Locate("NAME", Variant("EVANS"), {});
    form->OKBtn->Click();
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(messages.empty());
  // The same two moves as with tables: the shadow to the searched record before the form, the
  // searched query to the chosen record after OK.
  EXPECT_EQ(recorder.syncs, (std::vector<std::pair<TDataSet*, TDataSet*>>{{shadowQuery.get(), searched.get()},
                                                                           {searched.get(), shadowQuery.get()}}));
  EXPECT_EQ(searched->FieldByName("NAME")->AsString(), "EVANS");
}

TEST_F(LookupSearchDialogs, AnSQLShadowStartsAtTheSearchRecordAndANarrowedOneIsWidenedAgain) {
  // A database whose driver is not the local one, over the same folder.
  TDatabase sql;
  sql.SetDatabaseName("SQLDB");
  // The driver name is what makes the dialog treat these tables as SQL ones; PATH points them at
  // the same EMP files.
  sql.SetDriverName("NETSQL");
  sql.Params()->Add("PATH=" + folder);
  auto onSql = [&](const char* index) {
    auto t = std::make_unique<TwwTable>();
    t->SetDatabaseName("SQLDB");
    t->SetTableName("EMP");
    t->SetIndexName(index);
    t->Open();
    return t;
  };
  auto searched = onSql("BYDEPTCODE");
  shadow = onSql("BYDEPTCODE");
  searched->Locate("CODE", Variant("E04"), {});  // CLARK of D2
  search->SetSearchTable(searched.get());
  search->SetShadowSearchTable(shadow.get());
  DialogHandlerRecorder recorder;
  search->OnSyncDataSets = TwwSyncDataSetsEvent(&recorder, &DialogHandlerRecorder::Sync);
  struct Case {
    const char* what;
    bool syncByRange, narrowSearch;
    Texts shown;
  };
  // The index orders by DEPT, then CODE. Starting at D2, E04, the range leaves out all of D1 and
  // the D2 record before E04, which leaves E04 and E06.
  const Case cases[] = {
      // The range starts at the search record's keys (D2, E04): the records from there on.
      {"synchronised by range", true, false, {"E04", "E06"}},
      {"narrowed search widened", false, true, {"E01", "E02", "E03", "E04", "E05", "E06"}},
      {"neither: the range stays", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shadow->SetSyncSQLByRange(c.syncByRange);
    shadow->SetNarrowSearch(c.narrowSearch);
    // No department is D9, so every case starts with an empty shadow. Records can appear only if
    // the dialog replaces or widens this range, and in the last case it does neither.
    shadow->SetRange({Variant("D9")}, {Variant("D9")});
    Texts shown;
    // The callback leaves the form open, so Run cancels it and the searched table is still on E04
    // for the next case.
    Run(search.get(), [&](TwwLookupDlg*) {
      std::vector<String> codes = WalkAll(*shadow);
      // The walk follows the index, while the expected lists are in CODE order.
      std::sort(codes.begin(), codes.end());
      shown = codes;
    });
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_TRUE(messages.empty());
}

// Calls ExecuteLookupDialog directly. Unlike the lookup component, which refuses a closed table
// and shows no form, it reports the closed dataset once and still opens an empty form. The false
// result comes from Run's style of ending, a click on Cancel.
TEST_F(LookupSearchDialogs, AnInactiveDataSetIsReportedAndTheFormOpensWithoutColumns) {
  table->Close();
  TwwLookupDlgSettings settings;
  bool shownWithoutColumns = false;
  RunShowing([&] { EXPECT_FALSE(ExecuteLookupDialog(settings, table.get(), "")); },
             [&](TwwLookupDlg* form) {
               shownWithoutColumns = form->wwDBGrid1->GetFieldCount() == 0 && form->wwDBGrid1->Selected()->Count() == 0;
             });
  EXPECT_EQ(messages, Texts{DataSetNotActive});
  ASSERT_EQ(shownForms.size(), 1u);
  EXPECT_TRUE(shownWithoutColumns);
}

TEST_F(LookupSearchDialogs, TheConstructorsGridOptionsAreAlwaysWritten) {
  lookup->SetName("Lookup1");
  const String text = ComponentToText(lookup.get());
  // The whole set is compared as one string, so the order of the names counts as well as the
  // options themselves.
  EXPECT_NE(text.find("GridOptions = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
                      "dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit]"),
            String::npos)
      << text;
  // A property that still has its default value is left out of the text, unlike GridOptions.
  EXPECT_EQ(text.find("MaxHeight"), String::npos) << "209 is the default";
  EXPECT_EQ(lookup->Caption(), "Lookup");
  EXPECT_EQ(search->Caption(), "Search");
}

}  // namespace
