// The data dictionary over real dataset pipelines on the framework's in-memory dataset: tables
// and aliases, the current table's fields with their flags and types, joins either way, the
// column maps, pipelines that cannot be read, and the join switch in code and in a stream.
// Expected values are the rows the fixture writes, read off by hand.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/components/tests/StreamRoot.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/StringList.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataSettings.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"

namespace {

using Cell = std::optional<String>;  // nullopt: a null value
using Row = std::vector<Cell>;

// One dictionary table: an in-memory dataset of string columns read through a dataset pipeline.
struct Table {
  // The columns must be defined before Open. Each row is matched to them by position: a row may
  // stop short and leave the remaining columns unset, but a row longer than the column list would
  // index past its end.
  Table(const std::vector<String>& columns, const std::vector<Row>& rows) {
    for (const String& column : columns) data.FieldDefs()->Add(column, ftString, 40);
    data.Open();
    for (const Row& row : rows) {
      data.Append();
      for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i]) data.FieldByName(columns[i])->SetAsString(*row[i]);
      data.Post();
    }
    // The pipeline reaches the rows through the data source, so both links are needed before the
    // dictionary can read anything.
    source.SetDataSet(&data);
    pipeline.SetDataSource(&source);
  }
  // The source and the pipeline are given the addresses of their neighbours here, so a Table has
  // to stay where it was built. Members are destroyed in reverse order: the pipeline goes first,
  // then the source, and the dataset they read from last.
  TMemDataSet data;
  TDataSource source{nullptr};
  TppDBPipeline pipeline{nullptr};
};

// A dataset that cannot be opened, as a table the site removed.
class TBrokenDataSet : public TMemDataSet {
  KOVAR_CLASS(TBrokenDataSet, TMemDataSet)
 public:
  TBrokenDataSet() : TMemDataSet(nullptr) {}

 protected:
  // The failure comes at opening, so a pipeline can be linked to this dataset without an error and
  // fails when it is first read.
  void InternalOpen() override { throw Exception("Table not found"); }
};

// Copies the list into a vector, so that one comparison checks count, order and text together and
// a failed expectation prints both sides.
std::vector<String> Items(const TStrings& list) {
  std::vector<String> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// The fixture's field rows are written in this order, so moving a name here means moving the cell
// in every row. These are also the names the dictionary looks for when no column map has been
// changed.
const std::vector<String> kFieldColumns = {"TableName", "FieldName",  "FieldAlias", "DataType", "Selectable",
                                           "Searchable", "Sortable", "AutoSearch", "Mandatory"};

// Each test gets fresh tables and a fresh dictionary, so rows added or pipelines replaced in one
// test do not reach the next. The dictionary is declared after the tables and so is destroyed
// before the pipelines it points to.
class DataDictionaryTest : public ::testing::Test {
 protected:
  DataDictionaryTest() {
    dictionary.SetTablePipeline(&tables.pipeline);
    dictionary.SetFieldPipeline(&fields.pipeline);
    dictionary.SetJoinPipeline(&joins.pipeline);
  }

  Table tables{{"TableName", "TableAlias"},
               {{"EMPLOYEE", "Employees"}, {"DEPT", "Departments"}, {"PAYSLIP.DB", "Payslips"}}};
  // The EMPLOYEE rows are not adjacent, and one spells the table in lower case. A read that
  // stopped at the DEPT row would find one field, and one that compared case exactly would find
  // three, where the tests expect four.
  Table fields{kFieldColumns,
               {
                   {"EMPLOYEE", "EMPCODE", "Employee code", "dtString", "T", "T", "T", "F", "T"},
                   {"DEPT", "DEPTNO", "Department", "dtInteger", "T", "T", "T", "T", "F"},
                   {"employee", "SALARY", "Salary", "DTCURRENCY", "true", "x", "", std::nullopt, "False"},
                   {"EMPLOYEE", "HIRED", "Hired", "dtNoSuchType", "t", "F", "T", "T", "F"},
                   {"EMPLOYEE", "NOTE", std::nullopt, std::nullopt, "F", "F", "F", "F", "F"},
                   {"PAYSLIP.DB", "AMOUNT", "Amount", "dtCurrency", "T", "T", "T", "F", "F"},
               }};
  // The join of PAYSLIP.DB and EMPLOYEE is stored in that order alone, so a search that starts
  // from EMPLOYEE has to turn the row round. The first row's trailing commas give a last part that
  // is empty.
  Table joins{{"TableName1", "TableName2", "JoinType", "FieldNames1", "FieldNames2", "Operators"},
              {
                  {"EMPLOYEE", "DEPT", "dajtInner", "DEPTNO,", "DEPTNO", "=,"},
                  {"PAYSLIP.DB", "EMPLOYEE", "dajtLeftOuter", "EMPCODE, RUN", "EMPCODE,LASTRUN", "=,>="},
              }};
  TppDataDictionary dictionary{nullptr};
};

TEST_F(DataDictionaryTest, ListsTablesWithAliasesAndFindsAnAliasIgnoringCase) {
  TStringList names, aliases;
  // Text left in the list beforehand shows that GetTables replaces the contents instead of adding
  // to them.
  names.Add("stale");
  dictionary.GetTables(names, aliases);
  EXPECT_EQ(Items(names), (std::vector<String>{"EMPLOYEE", "DEPT", "PAYSLIP.DB"}));
  EXPECT_EQ(Items(aliases), (std::vector<String>{"Employees", "Departments", "Payslips"}));

  String alias = "stale";
  dictionary.GetTableAlias("dept", alias);
  EXPECT_EQ(alias, "Departments");
  // A table that is not listed sets the alias to empty; otherwise "Departments" from the call
  // before would still be there.
  dictionary.GetTableAlias("SALES", alias);
  EXPECT_EQ(alias, "");
}

TEST_F(DataDictionaryTest, GivesTheCurrentTablesFieldsWithFlagsTypesAndTheTableAlias) {
  dictionary.SetCurrentTable("EMPLOYEE");
  EXPECT_EQ(dictionary.CurrentTableAlias(), "Employees");
  ASSERT_EQ(dictionary.GetFieldCount(), 4);
  // One entry for each EMPLOYEE row, in the order the rows are stored, since GetField counts in
  // that order and leaves out the DEPT row between them.
  struct Expected {
    const char* name;
    const char* alias;
    TppDataType type;
    bool selectable, searchable, sortable, autoSearch, mandatory;
  } expected[] = {
      {"EMPCODE", "Employee code", dtString, true, true, true, false, true},
      // "true" begins with t; "x", an empty text, a null and "False" do not.
      {"SALARY", "Salary", dtCurrency, true, false, false, false, false},
      // A name that is no data type leaves the type unknown.
      {"HIRED", "Hired", dtNotKnown, true, false, true, true, false},
      // No type given: the field's own default; a null alias reads as empty.
      {"NOTE", "", dtString, false, false, false, false, false},
  };
  for (int i = 0; i < 4; ++i) {
    const Expected& e = expected[i];
    TppField* field = dictionary.GetField(i);
    // This has to stop the test on null, because the lines below go through the pointer.
    ASSERT_NE(field, nullptr);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(field->FieldName(), e.name);
    EXPECT_EQ(field->FieldAlias(), e.alias);
    EXPECT_EQ(field->DataType(), e.type);
    EXPECT_EQ(field->Selectable(), e.selectable);
    EXPECT_EQ(field->Searchable(), e.searchable);
    EXPECT_EQ(field->Sortable(), e.sortable);
    EXPECT_EQ(field->Search(), e.autoSearch);
    EXPECT_EQ(field->Mandatory(), e.mandatory);
    EXPECT_EQ(field->TableName(), "EMPLOYEE");
    EXPECT_EQ(field->TableAlias(), "Employees");
    // The field objects have no owning component, so no component's destruction frees them.
    EXPECT_EQ(field->Owner(), nullptr);
  }
  // Valid indexes run from 0 to 3. The count itself and a negative index both give null instead of
  // an error.
  EXPECT_EQ(dictionary.GetField(4), nullptr);
  EXPECT_EQ(dictionary.GetField(-1), nullptr);
}

// With owner names off, "PAYROLL.EMPLOYEE" is looked up as "EMPLOYEE" and gives four fields; with
// them on, the whole text is compared and no row matches. "PAYSLIP.DB" has a dot as well, but
// cutting it there would leave "DB" and lose its AMOUNT field.
TEST_F(DataDictionaryTest, AnOwnerPartIsDroppedUnlessOwnerNamesAreUsedAndAFileNameKeepsItsExtension) {
  struct Case {
    const char* table;
    bool useOwner;
    std::vector<String> fields;
  } cases[] = {
      {"EMPLOYEE", false, {"EMPCODE", "SALARY", "HIRED", "NOTE"}},
      {"PAYROLL.EMPLOYEE", false, {"EMPCODE", "SALARY", "HIRED", "NOTE"}},
      {"PAYROLL.EMPLOYEE", true, {}},
      {"PAYSLIP.DB", false, {"AMOUNT"}},
      {"SALES", false, {}},
  };
  for (const Case& c : cases) {
    TppDataDictionary fresh(nullptr);
    // Assign brings over the pipelines, so each case reads the fixture's rows with no current
    // table left from the case before.
    fresh.Assign(&dictionary);
    // Set before the table is selected, so that it already applies when the name is looked up and
    // the fields are read.
    fresh.SetUseTableOwnerName(c.useOwner);
    fresh.SetCurrentTable(c.table);
    std::vector<String> names;
    for (int i = 0; i < fresh.GetFieldCount(); ++i) names.push_back(fresh.GetField(i)->FieldName());
    EXPECT_EQ(names, c.fields) << c.table;
  }
}

TEST_F(DataDictionaryTest, ChangingTheTableReadsItsFieldsAgain) {
  dictionary.SetCurrentTable("DEPT");
  ASSERT_EQ(dictionary.GetFieldCount(), 1);
  // This pointer is good for comparison while DEPT stays current. Selecting another table reads
  // the fields anew, so it must not be used after that.
  TppField* dept = dictionary.GetField(0);
  dictionary.SetCurrentTable("DEPT");  // same table: the same objects
  EXPECT_EQ(dictionary.GetField(0), dept);
  dictionary.SetCurrentTable("EMPLOYEE");
  ASSERT_EQ(dictionary.GetFieldCount(), 4);
  EXPECT_EQ(dictionary.GetField(0)->FieldName(), "EMPCODE");
  // A row added since is seen once the table is selected again.
  fields.data.Append();
  fields.data.FieldByName("TableName")->SetAsString("DEPT");
  fields.data.FieldByName("FieldName")->SetAsString("MANAGER");
  fields.data.Post();
  // EMPLOYEE was current until here, so this is a real change and the rows are read again.
  // Selecting DEPT while it was already current would have kept the old single field. The new row
  // was appended, so MANAGER comes second, after DEPTNO.
  dictionary.SetCurrentTable("DEPT");
  ASSERT_EQ(dictionary.GetFieldCount(), 2);
  EXPECT_EQ(dictionary.GetField(1)->FieldName(), "MANAGER");
}

TEST_F(DataDictionaryTest, FindsJoinsAsStoredOrEitherWay) {
  TStringList fields1, fields2, operators;
  String joinType;
  // The row is stored in upper case; table names are matched without regard to case.
  ASSERT_TRUE(dictionary.FindJoin("employee", "dept", joinType, fields1, fields2, operators));
  EXPECT_EQ(joinType, "dajtInner");
  // An empty last part is dropped.
  EXPECT_EQ(Items(fields1), (std::vector<String>{"DEPTNO"}));
  EXPECT_EQ(Items(fields2), (std::vector<String>{"DEPTNO"}));
  EXPECT_EQ(Items(operators), (std::vector<String>{"="}));

  // FindJoin tries the tables in the order given, and the stored row has PAYSLIP.DB first.
  EXPECT_FALSE(dictionary.FindJoin("EMPLOYEE", "PAYSLIP.DB", joinType, fields1, fields2, operators));
  ASSERT_TRUE(dictionary.FindJoinEitherWay("EMPLOYEE", "PAYSLIP.DB", joinType, fields1, fields2, operators));
  // Only the two field lists change places when a row is turned round: the join type and the
  // operators come back as stored. The row's second list, "EMPCODE,LASTRUN", belongs to EMPLOYEE,
  // which was asked for first, so it becomes list 1.
  EXPECT_EQ(joinType, "dajtLeftOuter");
  // List 1 holds the fields of the first table asked for; parts keep their spaces.
  EXPECT_EQ(Items(fields1), (std::vector<String>{"EMPCODE", "LASTRUN"}));
  EXPECT_EQ(Items(fields2), (std::vector<String>{"EMPCODE", " RUN"}));
  EXPECT_EQ(Items(operators), (std::vector<String>{"=", ">="}));
  // Both tables join to EMPLOYEE, but no row names the two together, and a join is not worked out
  // through a third table.
  EXPECT_FALSE(dictionary.FindJoinEitherWay("DEPT", "PAYSLIP.DB", joinType, fields1, fields2, operators));

  TStringList first, second;
  // The two lists run in parallel: entry i of each together names one stored join.
  dictionary.GetJoinTablePairs(first, second);
  EXPECT_EQ(Items(first), (std::vector<String>{"EMPLOYEE", "PAYSLIP.DB"}));
  EXPECT_EQ(Items(second), (std::vector<String>{"DEPT", "EMPLOYEE"}));
  Table noJoins{{"TableName1", "TableName2"}, {}};
  // This table is destroyed before the fixture's dictionary, which relies on the dictionary
  // forgetting a freed pipeline. With no rows to read, both lists must still be emptied of the
  // pairs found above.
  dictionary.SetJoinPipeline(&noJoins.pipeline);
  first.Add("stale");
  dictionary.GetJoinTablePairs(first, second);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Count(), 0);
}

TEST_F(DataDictionaryTest, ColumnMapsLetTheTablesUseTheirOwnColumnNames) {
  Table own{{"TNAME", "TALIAS"}, {{"EMPLOYEE", "Staff"}}};
  dictionary.SetTablePipeline(&own.pipeline);
  TppTableFieldNames names;
  names.SetTableName("TNAME");
  names.SetTableAlias("TALIAS");
  // The pipeline already has the new column names, so without this map the default names would
  // find no such columns in it.
  dictionary.SetTableFieldNames(&names);
  EXPECT_NE(dictionary.TableFieldNames(), &names);  // copied into the dictionary's own
  TStringList tableNames, aliases;
  dictionary.GetTables(tableNames, aliases);
  EXPECT_EQ(Items(aliases), (std::vector<String>{"Staff"}));
  dictionary.SetCurrentTable("EMPLOYEE");
  EXPECT_EQ(dictionary.CurrentTableAlias(), "Staff");
  // A map of another kind is refused and the names stay.
  TppJoinFieldNames joinNames;
  // The refused Assign must throw before it changes anything, as the next line checks.
  EXPECT_THROW(dictionary.TableFieldNames()->Assign(&joinNames), EConvertError);
  EXPECT_EQ(dictionary.TableFieldNames()->TableName(), "TNAME");
}

TEST_F(DataDictionaryTest, PipelinesThatCannotBeReadGiveNothingWithoutAnError) {
  TBrokenDataSet broken;
  // The column is defined so that opening is what fails, not a missing field name.
  broken.FieldDefs()->Add("TableName", ftString, 40);
  TDataSource brokenSource(nullptr);
  brokenSource.SetDataSet(&broken);
  TppDBPipeline brokenPipeline(nullptr);
  brokenPipeline.SetDataSource(&brokenSource);
  TppDBPipeline noData(nullptr);  // opens, but has nothing to read

  for (TppDataPipeline* unusable : {static_cast<TppDataPipeline*>(&brokenPipeline), static_cast<TppDataPipeline*>(&noData)}) {
    TppDataDictionary dict(nullptr);
    dict.SetTablePipeline(unusable);
    // This pipeline can be read and holds four EMPLOYEE rows, yet the count below is 0: readable
    // fields are not enough when the table pipeline cannot be read.
    dict.SetFieldPipeline(&fields.pipeline);
    dict.SetJoinPipeline(unusable);
    TStringList names, aliases, fields1, fields2, operators;
    String joinType;
    // The block is a single macro argument. Its commas all stand inside call parentheses; one
    // outside them, as in a declaration of two variables, would split the argument and not
    // compile.
    EXPECT_NO_THROW({
      dict.GetTables(names, aliases);
      dict.SetCurrentTable("EMPLOYEE");
      EXPECT_EQ(dict.GetFieldCount(), 0);
      EXPECT_FALSE(dict.FindJoinEitherWay("EMPLOYEE", "DEPT", joinType, fields1, fields2, operators));
      dict.GetJoinTablePairs(fields1, fields2);
    });
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(dict.CurrentTableAlias(), "");
  }
  // Without pipelines at all.
  TppDataDictionary empty(nullptr);
  TStringList names, aliases;
  empty.GetTables(names, aliases);
  empty.SetCurrentTable("EMPLOYEE");
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(empty.GetFieldCount(), 0);
}

TEST_F(DataDictionaryTest, AutoJoinFollowsTheJoinPipelineAndAFreedPipelineIsForgotten) {
  EXPECT_TRUE(dictionary.AutoJoin());
  // Setting the join pipeline also sets the switch: null turns it off, and a pipeline turns it on
  // again.
  dictionary.SetJoinPipeline(nullptr);
  EXPECT_FALSE(dictionary.AutoJoin());
  dictionary.SetJoinPipeline(&joins.pipeline);
  EXPECT_TRUE(dictionary.AutoJoin());

  // One pipeline serving two roles stays linked while either role holds it.
  auto shared = std::make_unique<TppDBPipeline>(nullptr);
  dictionary.SetTablePipeline(shared.get());
  dictionary.SetFieldPipeline(shared.get());
  // The table role lets go of the shared pipeline while the field role still holds it. If that
  // also ended the notice of its destruction, FieldPipeline would be left pointing at freed memory
  // after the reset below.
  dictionary.SetTablePipeline(&tables.pipeline);
  shared.reset();
  EXPECT_EQ(dictionary.FieldPipeline(), nullptr);
  EXPECT_EQ(dictionary.TablePipeline(), &tables.pipeline);

  auto doomed = std::make_unique<TppDBPipeline>(nullptr);
  dictionary.SetJoinPipeline(doomed.get());
  doomed.reset();
  EXPECT_EQ(dictionary.JoinPipeline(), nullptr);
}

TEST_F(DataDictionaryTest, AssignCopiesSettingsMapsAndPipelinesAndForgetsTheCurrentTable) {
  TppDataDictionary source(nullptr);
  source.SetAllowManualJoins(true);
  source.SetUseTableOwnerName(true);
  source.SetValidateFieldNames(false);
  source.SetValidateTableNames(false);
  source.BuilderSettings()->SetSessionType("SQLiteSession");
  source.BuilderSettings()->SetDatabaseName("payroll.db");
  source.FieldFieldNames()->SetFieldAlias("LABEL");
  source.JoinFieldNames()->SetOperators("OPS");
  source.SetTablePipeline(&tables.pipeline);
  source.SetFieldPipeline(&fields.pipeline);

  // The dictionary first gets a current table with fields read, so that the empty name and alias
  // at the end show that Assign cleared them.
  dictionary.SetCurrentTable("EMPLOYEE");
  ASSERT_EQ(dictionary.GetFieldCount(), 4);
  dictionary.Assign(&source);
  EXPECT_TRUE(dictionary.AllowManualJoins());
  EXPECT_TRUE(dictionary.UseTableOwnerName());
  EXPECT_FALSE(dictionary.ValidateFieldNames());
  EXPECT_FALSE(dictionary.ValidateTableNames());
  // The nested settings and maps are compared by value: Assign copies their contents.
  EXPECT_EQ(dictionary.BuilderSettings()->SessionType(), "SQLiteSession");
  EXPECT_EQ(dictionary.BuilderSettings()->DatabaseName(), "payroll.db");
  EXPECT_EQ(dictionary.FieldFieldNames()->FieldAlias(), "LABEL");
  EXPECT_EQ(dictionary.JoinFieldNames()->Operators(), "OPS");
  EXPECT_EQ(dictionary.TablePipeline(), &tables.pipeline);
  // The source has no join pipeline: outside loading the switch follows it.
  EXPECT_EQ(dictionary.JoinPipeline(), nullptr);
  EXPECT_FALSE(dictionary.AutoJoin());
  EXPECT_EQ(dictionary.CurrentTableName(), "");
  EXPECT_EQ(dictionary.CurrentTableAlias(), "");
}

// A form that streams the components it owns.
class TDictionaryTestForm : public TStreamRoot {
  KOVAR_CLASS(TDictionaryTestForm, TStreamRoot)
 public:
  explicit TDictionaryTestForm(TComponent* AOwner = nullptr) : TStreamRoot(AOwner) {}
};

// The reader creates components from the class names in the text, so these classes must be
// registered before the first form is read.
struct StreamClasses {
  StreamClasses() {
    RegisterDataClasses();
    RegisterPipelineClasses();
    RegisterClass(TDictionaryTestForm::StaticClass());
  }
};

TEST(DataDictionaryStream, LoadingKeepsAStoredAutoJoinAndTheColumnMapsComeBack) {
  // A local static is built once, so running the test again in the same process does not register
  // the classes twice.
  static const StreamClasses classes;
  // Written by hand as a form would store it: the switch off although a join pipeline is set.
  std::unique_ptr<TComponent> loaded(ComponentFromText(
      "object Form: TDictionaryTestForm\n"
      "  object plJoins: TppDBPipeline\n"
      "  end\n"
      "  object Dictionary: TppDataDictionary\n"
      "    AutoJoin = False\n"
      "    JoinPipeline = plJoins\n"
      "    TableFieldNames.TableName = 'TNAME'\n"
      "    UserName = 'Payroll'\n"
      "  end\n"
      "end\n"));
  auto* dictionary = dynamic_cast<TppDataDictionary*>(loaded->FindComponent("Dictionary"));
  ASSERT_NE(dictionary, nullptr);
  // The text names the pipeline, and the reference must resolve to the component inside this
  // loaded form.
  EXPECT_EQ(dictionary->JoinPipeline(), loaded->FindComponent("plJoins"));
  // Outside loading, setting a join pipeline turns the switch on. Here both come from the stream,
  // and the stored False must survive the pipeline being set.
  EXPECT_FALSE(dictionary->AutoJoin());
  EXPECT_EQ(dictionary->UserName(), "Payroll");
  EXPECT_EQ(dictionary->TableFieldNames()->TableName(), "TNAME");
  // The text does not mention this name, so it keeps its default.
  EXPECT_EQ(dictionary->TableFieldNames()->TableAlias(), "TableAlias");

  // Out and back again: the same values.
  std::unique_ptr<TComponent> again(ComponentFromText(ComponentToText(loaded.get())));
  auto* copy = dynamic_cast<TppDataDictionary*>(again->FindComponent("Dictionary"));
  ASSERT_NE(copy, nullptr);
  // The second form has its own pipeline; the copy must point to that one and not to the first
  // form's.
  EXPECT_EQ(copy->JoinPipeline(), again->FindComponent("plJoins"));
  EXPECT_FALSE(copy->AutoJoin());
  EXPECT_EQ(copy->TableFieldNames()->TableName(), "TNAME");
}

}  // namespace
