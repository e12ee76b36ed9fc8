// The search component's settings, its run (when the criteria are applied and by which route),
// what closing the dataset does to the criteria, the fields it offers, and the splitting of a
// value into alternatives.
#include <gtest/gtest.h>

#include "controls/composite/tests/FilterDialogFixture.h"
#include "controls/foundation/DataSetProps.h"
#include "platform/components/ComponentStreams.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Screen.h"

namespace {

// Each test gets a fixture of its own, so the recorded messages and the count of forms start
// empty. The counts checked below are therefore totals for that one test, not increments.
class FilterDialogSettings : public FilterDialogFixture {};

TEST_F(FilterDialogSettings, PublishedTypesAndDefaults) {
  EXPECT_EQ(TypeInfo<TwwFilterMatchType>()->EnumNames,
            (FilterTexts{"fdMatchStart", "fdMatchAny", "fdMatchExact", "fdMatchEnd", "fdMatchRange", "fdMatchNone"}));
  EXPECT_EQ(TypeInfo<TwwFilterDialogOption>()->EnumNames.back(), "fdDisableDateTimePicker");
  EXPECT_EQ(TypeInfo<TwwFilterMethodAll>()->EnumNames,
            (FilterTexts{"fdByFilter", "fdByQueryModify", "fdByQueryParams"}));
  EXPECT_EQ(TypeInfo<TwwQueryFormatDateMode>()->EnumNames,
            (FilterTexts{"qfdMonthDayYear", "qfdDayMonthYear", "qfdYearMonthDay"}));

  TwwFilterDialog component;
  EXPECT_EQ(component.Options(), (TwwFilterDialogOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary,
                                                      fdShowFieldOrder, fdShowValueRangeTab}));
  EXPECT_EQ(component.FilterMethod(), fdByFilter);
  EXPECT_EQ(component.FieldsFetchMethod(), fmUseTTable);
  EXPECT_EQ(component.UpperRangePadChar(), u'z');
  EXPECT_EQ(component.GetSQLUpperFunction(), "Upper");
  EXPECT_EQ(component.GetSQLPropertyName(), "SQL");
  EXPECT_EQ(component.FieldOperators()->OrChar() + component.FieldOperators()->AndChar() +
                component.FieldOperators()->NullChar(),
            "orandnull");
  EXPECT_TRUE(component.FilterPropertyOptions()->UseBracketsAroundFields);
  EXPECT_EQ(component.FilterPropertyOptions()->LikeWildcardChar, "%");
  EXPECT_EQ(component.OnFilterPropertyOptions(),
            (TwwOnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet}));

  // The height has a floor of 267: 200 is raised to it, while 267, 268 and 300 are kept as given.
  for (auto [height, kept] : {std::pair{200, 267}, {267, 267}, {268, 268}, {300, 300}}) {
    component.SetDlgHeight(height);
    EXPECT_EQ(component.DlgHeight(), kept) << height;
  }
  // Padding fills a value up to the given length and never cuts it: "SM" at length 6 gains four
  // pad characters, and "SMITH" at length 2 comes back whole. A pad character of 0 switches the
  // padding off.
  EXPECT_EQ(component.PadRangeValue(6, "SM"), "SMzzzz");
  EXPECT_EQ(component.PadRangeValue(2, "SMITH"), "SMITH");
  component.SetUpperRangePadChar(0);
  EXPECT_EQ(component.PadRangeValue(6, "SM"), "SM");

  // The display name depends on what is filled in. With an alias it is the item's position and the
  // alias, so the third item gives "2 - d"; with just a table name it is that name; with neither
  // it is the placeholder.
  auto* named = static_cast<TwwSQLTablesCollectionItem*>(component.SQLTables()->Add());
  auto* unnamed = static_cast<TwwSQLTablesCollectionItem*>(component.SQLTables()->Add());
  auto* aliased = static_cast<TwwSQLTablesCollectionItem*>(component.SQLTables()->Add());
  named->TableName = "EMP";
  aliased->TableName = "DEPT";
  aliased->TableAliasName = "d";
  EXPECT_EQ(named->DisplayName(), "EMP");
  EXPECT_EQ(unnamed->DisplayName(), "<Unassigned>");
  EXPECT_EQ(aliased->DisplayName(), "2 - d");
}

TEST_F(FilterDialogSettings, OperatorsAreTrimmedAndTwoEqualOnesWarnButStay) {
  TwwFilterDialog component;
  TwwFieldOperators* operators = component.FieldOperators();
  operators->SetOrChar(" OR\t");
  EXPECT_EQ(operators->OrChar(), "OR");
  EXPECT_TRUE(shown.empty());
  // "or" collides with the stored "OR", so the comparison ignores case. The warning doesn't reject
  // the value: both operators are now equal, which the run has to cope with later.
  operators->SetAndChar("or");
  EXPECT_EQ(operators->AndChar(), "or");
  EXPECT_EQ(shown, FilterTexts{"Operators do not have a unique value."});
  // Trimming comes before the comparison with the stored value. " or " becomes "or", which is
  // already there, so the setter reports nothing a second time.
  operators->SetAndChar(" or ");
  EXPECT_EQ(shown.size(), 1u) << "the same value again is no change";
}

TEST_F(FilterDialogSettings, ValuesSplitIntoAlternativesByTheOperatorWord) {
  struct Case {
    const char* value;
    const char* opText;
    FilterTexts items;
  };
  // The first operator found decides for the whole value: in "Smith and  Jones or x" it is "and",
  // so "Jones or x" stays one alternative. Operators inside quotes don't count, nor does one with
  // nothing before it, as in "or smith". Runs of blanks shrink to one, and in a doubled operator
  // one of the two words comes out as an item.
  const Case cases[] = {
      {"smith AND jones", "and", {"smith", "jones"}},
      {"Smith and  Jones or x", "and", {"Smith", "Jones or x"}},
      {"\"smith and jones\"", "", {"smith and jones"}},
      {"\"a or b\" or c", "or", {"a or b", "c"}},
      {"or smith", "", {"or smith"}},
      {"  smith   jones ", "", {"smith jones"}},
      {"a or or b", "or", {"a", "or", "b"}},
  };
  TwwFilterDialog component;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const String opText = component.DetectValueOperator(c.value);
    EXPECT_EQ(opText, c.opText);
    FilterTexts items;
    // The position is passed by reference: it starts at 1, each call moves it past the item it
    // took, and -1 means the value is used up. "smith AND jones" gives "smith" and then "jones".
    // With no operator detected, the value comes out as a single item.
    for (Integer pos = 1; pos != -1;) {
      String item;
      SplitValueItem(c.value, opText, pos, item);
      if (!item.empty()) items.push_back(item);
    }
    EXPECT_EQ(items, c.items);
  }
  // A one-character operator needs no blanks around it.
  EXPECT_EQ(DetectValueOperator("a|b", "|", "&"), "|");
  EXPECT_EQ(DetectValueOperator("a&b", "|", "&"), "&");
}

TEST_F(FilterDialogSettings, TheFilterMethodSuitsTheDataset) {
  TwwFilterDialog component;
  component.SetFilterMethod(fdByQueryModify);
  EXPECT_EQ(component.FilterMethod(), fdByQueryModify) << "stored as it is without a data source";

  auto table = Table("EMP");
  TDataSource tableSource;
  tableSource.SetDataSet(table.get());
  // Binding changes the stored method from fdByQueryModify to fdByFilter without a message. The
  // single text checked further down comes from the explicit setter call, which refuses the method
  // and leaves the old one.
  component.SetDataSource(&tableSource);
  EXPECT_EQ(component.FilterMethod(), fdByFilter) << "a table switches it back";
  component.SetFilterMethod(fdByQueryModify);
  EXPECT_EQ(component.FilterMethod(), fdByFilter);
  EXPECT_EQ(shown,
            FilterTexts{"Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset"});

  Bind({"SELECT * FROM EMP"}, fdByFilter);
  component.SetDataSource(source.get());
  component.SetFilterMethod(fdByQueryModify);
  EXPECT_EQ(component.FilterMethod(), fdByQueryModify);
  EXPECT_EQ(shown.size(), 1u);
  // The source belongs to the fixture and outlives this local component, so the link is cut before
  // the component goes out of scope.
  component.SetDataSource(nullptr);
}

// Records the local filter instead of building it.
class LocalFilterProbe : public TwwFilterDialog {
 public:
  int Calls = 0;
  // What the overridden step reports; the run passes it on as its own result, so false stands for
  // a local filter that failed.
  bool Answer = true;
  std::vector<TCursor> Cursors;
  bool FilterEnabled = false;

 protected:
  // Cursor and filter state are read inside the call because the run changes both around it. Once
  // Execute returns, the cursor is already back to the default and the hourglass could no longer
  // be seen.
  bool ApplyLocalFilter() override {
    ++Calls;
    Cursors.push_back(Screen->Cursor());
    FilterEnabled = GetOnFilterOptionsProp(GetPrimaryDataSet()).Contains(ofoEnabled);
    return Answer;
  }
};

TEST_F(FilterDialogSettings, WhenTheCriteriaAreAppliedAndByWhichRoute) {
  Bind({"SELECT * FROM EMP"}, fdByFilter);
  LocalFilterProbe probe;
  probe.SetDataSource(source.get());
  formCriteria = {ValueCriterion("NAME", "sm", fdMatchStart)};

  // OK without changes while the dataset's filter is on: the form's answer, nothing applied.
  formChanged = false;
  EXPECT_TRUE(probe.Execute());
  EXPECT_EQ(formsShown, 1);
  EXPECT_EQ(probe.Calls, 0);
  EXPECT_TRUE(probe.Criteria().empty());
  formOk = false;
  EXPECT_FALSE(probe.Execute());
  EXPECT_EQ(probe.Calls, 0);

  // With the filter off, the same OK applies the criteria and switches the filter on.
  SetOnFilterEnabled(query.get(), false);
  formOk = true;
  EXPECT_TRUE(probe.Execute());
  EXPECT_EQ(probe.Calls, 1);
  EXPECT_TRUE(probe.FilterEnabled);
  ASSERT_EQ(probe.Criteria().size(), 1u);
  EXPECT_EQ(probe.Criteria()[0].FilterValue, "sm");

  // A changed set is applied; a failed local filter is a failed search.
  formChanged = true;
  probe.Answer = false;
  EXPECT_FALSE(probe.Execute());
  EXPECT_EQ(probe.Calls, 2);
  // The hourglass is on while the filter is applied and is taken off even though the filter
  // reported failure.
  EXPECT_EQ(probe.Cursors.back(), crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // A dataset without SQL is filtered locally whatever the method says.
  auto table = Table("EMP");
  table->Open();
  TDataSource tableSource;
  tableSource.SetDataSet(table.get());
  probe.SetDataSource(&tableSource);
  probe.Answer = true;
  EXPECT_TRUE(probe.Execute());
  EXPECT_EQ(probe.Calls, 3);
  // The table and its source are declared after the probe and so are destroyed before it;
  // unbinding first keeps the probe from holding a source that is gone.
  probe.SetDataSource(nullptr);
}

TEST_F(FilterDialogSettings, TheRunStopsOrWarnsBeforeTheForm) {
  TwwFilterDialog unbound;
  // Without a data source the run ends quietly. The message list checked below holds just the text
  // about the closed dataset, so this call added none.
  EXPECT_FALSE(unbound.Execute());
  Bind({"SELECT * FROM EMP"}, fdByFilter);
  query->Close();
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(shown, FilterTexts{"Dataset must be active to perform local filtering (FilterMethod=fdByFilter)."});
  EXPECT_EQ(formsShown, 0);

  // A closed query is fine for the SQL route; equal operators warn and the run goes on.
  shown.clear();
  dialog->SetFilterMethod(fdByQueryModify);
  dialog->FieldOperators()->SetAndChar("or");
  // Setting the equal operator has itself recorded a warning. It is cleared so that the next check
  // sees just the one the run gives.
  shown.clear();
  EXPECT_TRUE(Search({ValueCriterion("DEPT", "D3", fdMatchExact, true)}));
  EXPECT_EQ(shown, FilterTexts{"And and Or Operators have the same value."});
  EXPECT_EQ(formsShown, 1);
  // The query was closed before the search, so these rows also show that the SQL route opened it.
  // D3 is the department of records 5 and 7.
  EXPECT_EQ(RowIds(), (FilterRowIds{5, 7}));
}

// A form that fails while it is shown. The empty list is a member because Criteria returns a
// reference, which needs something that lives as long as the form.
struct ThrowingForm : TwwFilterFormSession {
  TwwFilterDlg* Form() override { return nullptr; }
  bool ShowModal() override { throw EInvalidOperation("form failed"); }
  bool CriteriaChanged() const override { return false; }
  const std::vector<TwwFieldInfo>& Criteria() const override { return none; }
  std::vector<TwwFieldInfo> none;
};

TEST_F(FilterDialogSettings, TheCursorComesBackWhenTheFormFails) {
  Bind({"SELECT * FROM EMP"});
  {
    // The scope replaces the fixture's factory for this block and puts it back at the closing
    // brace. The next scope then starts from the fixture's factory, not from the throwing one.
    const TwwFilterFormFactoryScope throwing([](TwwFilterDialog&) { return std::make_unique<ThrowingForm>(); });
    EXPECT_THROW(dialog->Execute(), EInvalidOperation);
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }
  const TwwFilterFormFactoryScope none(nullptr);
  EXPECT_THROW(dialog->Execute(), EInvalidOperation) << "no form registered";
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(FilterDialogSettings, ClosingTheDatasetClearsTheCriteriaUnlessTheComponentClosedIt) {
  Bind({"SELECT * FROM EMP"});
  // Bind uses fdByQueryModify unless told otherwise, so this search rewrites the SQL and has to
  // close and reopen the query. The component must tell that close from one made outside, or it
  // would wipe the criteria it has just applied.
  ASSERT_TRUE(Search({ValueCriterion("DEPT", "D1", fdMatchExact, true)}));
  EXPECT_EQ(dialog->Criteria().size(), 1u) << "the rewrite closed and opened the query itself";
  query->Close();
  EXPECT_TRUE(dialog->Criteria().empty());

  // Under fdByFilter the library dataset's record filter is switched off first.
  query->Open();
  dialog->SetFilterMethod(fdByFilter);
  // The criteria are assigned without running the dialog, since just the reaction to the close is
  // under test.
  dialog->Criteria() = {ValueCriterion("DEPT", "D1", fdMatchExact)};
  query->Close();
  EXPECT_TRUE(dialog->Criteria().empty());
  EXPECT_FALSE(GetOnFilterOptionsProp(query.get()).Contains(ofoEnabled));

  // Without the option the criteria stay.
  query->Open();
  // The empty set takes out fdClearWhenCloseDataSet, which is on by default and is what made the
  // earlier closes clear the criteria.
  dialog->SetOnFilterPropertyOptions({});
  dialog->Criteria() = {ValueCriterion("DEPT", "D1", fdMatchExact)};
  query->Close();
  EXPECT_EQ(dialog->Criteria().size(), 1u);
}

struct TempDataSetProbe : TObject {
  FilterTexts seen;
  void Init(TObject*, TDataSet* original, TDataSet* temp) {
    // The mark for a missing owner is part of the recorded text, so a plain "Query1>TTable" also
    // proves that the temporary dataset has an owner.
    seen.push_back(original->Name() + ">" + temp->ClassName() + (temp->Owner() ? "" : " unowned"));
  }
};

TEST_F(FilterDialogSettings, FieldsOfferedFromTheTablesTheSqlNames) {
  using Described = std::vector<std::tuple<String, String, String, String>>;
  // The dialog is looked up at each call through the fixture, because every Bind replaces it; a
  // pointer captured here would go stale after the first case.
  auto describe = [this] {
    Described out;
    for (const TwwDBFieldInfo& info : dialog->FieldInfos())
      out.emplace_back(info.FieldName, info.SQLFieldName, info.TableName, info.DisplayLabel);
    return out;
  };
  // A field name that both tables have is offered once, under the table named first. NAME and DEPT
  // therefore belong to e, and d adds just FLOOR.
  const Described joined{{"ID", "ID", "e", "ID"},       {"NAME", "NAME", "e", "NAME"},
                         {"DEPT", "DEPT", "e", "DEPT"}, {"AMOUNT", "AMOUNT", "e", "AMOUNT"},
                         {"FLOOR", "FLOOR", "d", "FLOOR"}};
  struct Case {
    const char* what;
    TwwFilterFieldsFetchType fetch;
    FilterTexts sql;
    std::function<void(TwwFilterDialog&)> settings;
    Described expected;
  };
  // Tables listed in SQLTables take the place of the FROM clause: the query reads EMP, yet just
  // DEPT's fields are offered, under dd. With fmUseTFields, the table and SQL name come from each
  // field's origin, and a field without one has a blank table. Selected fields match without
  // regard to case and bring their label after the semicolon; AMOUNT has no label and keeps its
  // name.
  const Case cases[] = {
      {"two tables share NAME and DEPT", fmUseTTable, {"select * from EMP e, DEPT d"}, nullptr, joined},
      {"through the query class", fmUseSQL, {"select *", "from EMP e,", "DEPT d where e.DEPT = d.DEPT"}, nullptr,
       joined},
      {"SQLTables before the FROM clause", fmUseTTable, {"select * from EMP"},
       [](TwwFilterDialog& d) {
         auto* item = static_cast<TwwSQLTablesCollectionItem*>(d.SQLTables()->Add());
         item->TableName = "DEPT";
         item->TableAliasName = "dd";
       },
       {{"DEPT", "DEPT", "dd", "DEPT"}, {"NAME", "NAME", "dd", "NAME"}, {"FLOOR", "FLOOR", "dd", "FLOOR"}}},
      {"the dataset's fields with their origins", fmUseTFields, {"select * from EMP"},
       [this](TwwFilterDialog&) {
         query->FieldByName("NAME")->SetOrigin("e.NAME");
         // The quotes protect the dot and the blank: the table is read as HR.X and the field as
         // dept code, while the criterion still goes by the dataset's name DEPT.
         query->FieldByName("DEPT")->SetOrigin("\"HR.X\".\"dept code\"");
         query->FieldByName("AMOUNT")->SetDisplayLabel("Pay");
       },
       {{"ID", "ID", "", "ID"},
        {"NAME", "NAME", "e", "NAME"},
        {"DEPT", "dept code", "HR.X", "DEPT"},
        {"AMOUNT", "AMOUNT", "", "Pay"}}},
      {"only the selected fields, under their labels", fmUseTTable, {"select * from EMP"},
       [](TwwFilterDialog& d) { d.SelectedFields()->SetText("name;Surname\nAMOUNT"); },
       {{"NAME", "NAME", "EMP", "Surname"}, {"AMOUNT", "AMOUNT", "EMP", "AMOUNT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bind(c.sql);
    dialog->SetFieldsFetchMethod(c.fetch);
    // The settings run after Bind, so the query is open and its fields exist when a case changes
    // their origins or labels.
    if (c.settings) c.settings(*dialog);
    TempDataSetProbe probe;
    dialog->OnInitTempDataSet = TwwOnInitTempDataSetEvent(&probe, &TempDataSetProbe::Init);
    dialog->BuildFieldInfo();
    EXPECT_EQ(describe(), c.expected);
    if (c.fetch == fmUseTTable) {
      ASSERT_FALSE(probe.seen.empty());
      EXPECT_EQ(probe.seen.front(), "Query1>TTable");
    }
    if (c.fetch == fmUseSQL) {
      // One temporary query is made for each table of the FROM clause, here EMP and DEPT, which
      // gives two entries.
      EXPECT_EQ(probe.seen, (FilterTexts{"Query1>TwwQuery", "Query1>TwwQuery"}));
    }
  }
  // A quoted table name with a blank, its alias the next word; the query itself is not opened.
  TableDefinition spaced;
  spaced.AddField("CODE", ADS_STRING, 6);
  Create("EMP DATA", spaced);
  Bind({"select * from EMP"});
  // The SQL now names another table than the one the query was opened on. CODE can't come from the
  // query's own fields, so the list has to be built from the table itself.
  query->Close();
  query->SQL()->SetText("select * from 'EMP DATA' x");
  dialog->BuildFieldInfo();
  EXPECT_EQ(describe(), (Described{{"CODE", "CODE", "x", "CODE"}}));

  // The offered fields carry the type and size a criterion is written by.
  Bind({"select * from EMP"});
  dialog->BuildFieldInfo();
  // The lookup ignores case. A name that isn't offered gives null, as FLOOR does below, because
  // DEPT is not in this query.
  const TwwDBFieldInfo* name = dialog->FindFieldInfo("name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->DataType, ftString);
  EXPECT_EQ(name->Size, 10);
  EXPECT_EQ(dialog->FindFieldInfo("FLOOR"), nullptr);
}

// These are plain functions on texts, so the test needs no folder, query or dialog.
TEST(FilterFieldOrigins, TablesAndOriginsAreReadWithTheirQuotes) {
  struct Case {
    FilterTexts sql;
    std::vector<TwwSQLTableRef> tables;
  };
  // A table without an alias gets its own name as the alias, and the keyword after it is not
  // mistaken for one: "EMP where" gives EMP, EMP. The clause may run over several lines, and SQL
  // without FROM gives an empty list.
  const Case cases[] = {
      {{"select * from EMP e, DEPT d"}, {{"EMP", "e"}, {"DEPT", "d"}}},
      {{"select * from EMP where ID > 1"}, {{"EMP", "EMP"}}},
      {{"select * from 'EMP DATA' x, \"DEPT\" y"}, {{"EMP DATA", "x"}, {"DEPT", "y"}}},
      {{"select *", "from A,", "B", "where 1=1"}, {{"A", "A"}, {"B", "B"}}},
      {{"select 1"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TablesOfFromClause(c.sql), c.tables) << c.sql[0];

  struct Origin {
    const char* origin;
    const char* table;
    const char* field;
  };
  // The last part is the field and the one before it the table; anything further left is dropped,
  // so db.EMP.NAME gives EMP and NAME. A dot inside quotes doesn't separate, which keeps
  // FIRST.NAME whole.
  const Origin origins[] = {{"NAME", "", "NAME"},
                            {"e.NAME", "e", "NAME"},
                            {"db.EMP.NAME", "EMP", "NAME"},
                            {"\"EMP DATA\".\"FIRST.NAME\"", "EMP DATA", "FIRST.NAME"}};
  for (const Origin& o : origins) {
    String table, field;
    ParseFieldOrigin(o.origin, table, field);
    EXPECT_EQ(table, o.table) << o.origin;
    EXPECT_EQ(field, o.field) << o.origin;
  }
}

}  // namespace

namespace {

TEST_F(FilterDialogSettings, TheComponentStreamsItsSettings) {
  TwwFilterDialog fresh;
  fresh.SetName("FilterDialog1");
  // Texts have no declared default: the operators and the wildcard are written as they stand.
  EXPECT_EQ(ComponentToText(&fresh),
            "object FilterDialog1: TwwFilterDialog\r\n"
            "  FieldOperators.OrChar = 'or'\r\n"
            "  FieldOperators.AndChar = 'and'\r\n"
            "  FieldOperators.NullChar = 'null'\r\n"
            "  FilterPropertyOptions.LikeWildcardChar = '%'\r\n"
            "end\r\n");

  // Every value set here differs from its default, because a setting left at its default may not
  // be written at all and would then prove nothing about reading.
  TwwFilterDialog set;
  set.SetName("FilterDialog1");
  set.SetCaption("Find staff");
  set.SetOptions({fdCaseSensitive, fdShowNonMatching});
  set.SetFilterMethod(fdByQueryModify);
  set.SetUpperRangePadChar(u'~');
  set.SetDlgHeight(300);
  set.SetQueryFormatDateMode(qfdYearMonthDay);
  set.FieldOperators()->SetOrChar("|");
  set.FilterPropertyOptions()->DatasetFilterType = fdUseBothFilterTypes;
  set.SelectedFields()->SetText("NAME;Surname\n");
  auto* table = static_cast<TwwSQLTablesCollectionItem*>(set.SQLTables()->Add());
  table->TableName = "EMP";
  table->TableAliasName = "e";
  const String text = ComponentToText(&set);
  // Each line is searched with its indentation and line end, so "DlgHeight = 300" can't be
  // satisfied by a longer number. The alias is indented further because it sits inside a
  // collection item.
  for (const char* line : {"  Caption = 'Find staff'", "  Options = [fdCaseSensitive, fdShowNonMatching]",
                           "  FilterMethod = fdByQueryModify", "  FieldOperators.OrChar = '|'",
                           "  FilterPropertyOptions.DatasetFilterType = fdUseBothFilterTypes", "  DlgHeight = 300",
                           "  QueryFormatDateMode = qfdYearMonthDay", "      TableAliasName = 'e'"})
    EXPECT_NE(text.find(String(line) + "\r\n"), String::npos) << line << "\n" << text;

  TwwFilterDialog read;
  ComponentFromText(text, &read);
  EXPECT_EQ(read.Caption(), "Find staff");
  EXPECT_EQ(read.Options(), (TwwFilterDialogOptions{fdCaseSensitive, fdShowNonMatching}));
  EXPECT_EQ(read.FilterMethod(), fdByQueryModify);
  EXPECT_EQ(read.UpperRangePadChar(), u'~');
  EXPECT_EQ(read.DlgHeight(), 300);
  EXPECT_EQ(read.FieldOperators()->OrChar(), "|");
  EXPECT_EQ(read.FieldOperators()->AndChar(), "and");
  EXPECT_EQ(read.FilterPropertyOptions()->DatasetFilterType, fdUseBothFilterTypes);
  // The text was set with a bare line feed; the string list gives it back with its own line ends.
  EXPECT_EQ(read.SelectedFields()->Text(), "NAME;Surname\r\n");
  ASSERT_EQ(read.SQLTables()->Count(), 1);
  EXPECT_EQ(read.SQLTables()->Items(0)->DisplayName(), "0 - e");
  // Writing the copy again must give the same text. This catches settings that have no check of
  // their own above, such as the date mode.
  EXPECT_EQ(ComponentToText(&read), text);
}

}  // namespace
