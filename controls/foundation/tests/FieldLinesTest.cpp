// Selected lines applied to and read from a table's fields, fields found by their labels, and
// the lookup lines of the tests' own dataset: read by field name, by item count, and pruned of
// lines naming fields the dataset lacks.
#include <gtest/gtest.h>

#include <vector>

#include "controls/foundation/LookupLines.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/tests/SettingsTable.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Checks the functions that carry field settings between text lines and a dataset. The first group
// takes a table's fields as FieldState values, so that one comparison covers order, visibility,
// width and label, while a data source counts the change notices. The second group parses lookup,
// link and control-type lines on their own, and then reads and prunes them on a table that holds
// such lines for its fields. Both fixtures open their table in SetUp, after the base fixture has
// run.
struct FieldState {
  String name;
  bool visible;
  Integer width;
  String label;
  bool operator==(const FieldState&) const = default;
};

// Lets a failed comparison print the fields in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const FieldState& f) {
  return os << f.name << (f.visible ? " shown " : " hidden ") << f.width << " " << f.label;
}

// Follows the dataset's current field order, so comparing two results also detects a field that
// moved.
std::vector<FieldState> States(TDataSet* dataSet) {
  std::vector<FieldState> states;
  for (TField* field : *dataSet->Fields())
    states.push_back({field->FieldName(), field->Visible(), field->DisplayWidth(), field->DisplayLabel()});
  return states;
}

// Counts the controls' notices of a changed dataset, to see them disabled and enabled again.
class TChangeCount : public TObject {
 public:
  int Changes = 0;
  void Changed(TObject*, TField*) { ++Changes; }
};

class SelectedLines : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    table = Table("ABC");
    table->Open();
    // The source is attached before its handler is set, so a notice sent on attaching is not
    // counted.
    source.SetDataSet(table.get());
    source.OnDataChange = TDataChangeEvent(&count, &TChangeCount::Changed);
  }
  // Each line of the text is a field name, a width and a label separated by tabs.
  void Apply(const char* text) {
    TStringList selected;
    selected.SetText(text);
    ApplySelectedToFields(table.get(), &selected);
  }
  std::unique_ptr<TAdsTable> table;
  TDataSource source;
  TChangeCount count;
};

TEST_F(SelectedLines, LinesOrderSizeAndShowTheirFieldsAndHideTheRest) {
  Apply("B\t5\tBee\r\nX\t3\tEx\r\nA\t7\tAy\r\n");
  // B goes to index 0; the missing X still takes line 1, so A goes to index 2.
  EXPECT_EQ(States(table.get()), (std::vector<FieldState>{{"B", true, 5, "Bee"}, {"C", false, 10, "C"}, {"A", true, 7, "Ay"}}));
  // Still disabled controls would mean that the disabling during the change was not undone.
  EXPECT_FALSE(table->ControlsDisabled());
  EXPECT_GT(count.Changes, 0);

  TStringList back;
  // The old line must be gone afterwards: reading replaces the list's contents and does not add to
  // them. The hidden C gives no line.
  back.Add("stale");
  GetSelectedFromFields(table.get(), &back);
  EXPECT_EQ(back.Text(), "B\t5\tBee\r\nA\t7\tAy\r\n");
  Integer index = -1;
  // The name is matched without regard to case, and index receives the position of the line,
  // counted from 0. A nil list holds no field.
  EXPECT_TRUE(FindFieldInSelected(&back, "a", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(FindFieldInSelected(&back, "C", index));
  EXPECT_FALSE(FindFieldInSelected(nullptr, "A", index));
}

// The bad width stands on the second line, so the good line for A shows whether anything is
// applied before the whole text has been read. C gets width 4 first, so a fall back to default
// widths would show as a difference too.
TEST_F(SelectedLines, AWidthThatIsNoNumberRaisesAndChangesNothing) {
  table->FieldByName("C")->SetDisplayWidth(4);
  const std::vector<FieldState> before = States(table.get());
  EXPECT_THROW(Apply("A\t7\tAy\r\nB\tfive\tBee\r\n"), EConvertError);
  EXPECT_EQ(States(table.get()), before);
  EXPECT_FALSE(table->ControlsDisabled());
}

// The tilde counts as a blank on either side, in the stored label or in the text looked for, and
// case is ignored. When no label matches, the name is emptied, so the C left from the search
// before does not remain.
TEST_F(SelectedLines, FieldsAreFoundByLabelReadingTildesAsBlanks) {
  table->FieldByName("B")->SetDisplayLabel("First~Name");
  table->FieldByName("C")->SetDisplayLabel("Last Name");
  String name = "stale";
  FieldNameFromDisplayLabel(table.get(), "first name", name);
  EXPECT_EQ(name, "B");
  FieldNameFromDisplayLabel(table.get(), "LAST~NAME", name);
  EXPECT_EQ(name, "C");
  FieldNameFromDisplayLabel(table.get(), "Middle", name);
  EXPECT_EQ(name, "");
}

// --- Lookup lines ----------------------------------------------------------------------------

struct LookupLineCase {
  const char* line;
  TwwLookupFieldsLine expected;
  // What LookupTableName() returns. It differs from the TableName item when the line carries the
  // flag: DEPT.ADT becomes DEPT.
  const char* tableName;
};

class LookupLineItems : public ::testing::TestWithParam<LookupLineCase> {};

TEST_P(LookupLineItems, ByCount) {
  const LookupLineCase& c = GetParam();
  TwwLookupFieldsLine line = TwwLookupFieldsLine::Parse(c.line);
  EXPECT_EQ(line.LookupField, c.expected.LookupField);
  EXPECT_EQ(line.DatabaseName, c.expected.DatabaseName);
  EXPECT_EQ(line.TableName, c.expected.TableName);
  EXPECT_EQ(line.DisplayField, c.expected.DisplayField);
  EXPECT_EQ(line.IndexName, c.expected.IndexName);
  EXPECT_EQ(line.IndexFields, c.expected.IndexFields);
  EXPECT_EQ(line.NFlag, c.expected.NFlag);
  EXPECT_EQ(line.LookupTableName(), c.tableName);
  // The flag can also be asked of the split items without a full parse, and both ways must agree.
  EXPECT_EQ(LookupLineHasNFlag(SplitSettingLine(c.line, ';')), c.expected.NFlag);
}

// Up to five items, the fifth is the index name. From six on, the fifth is passed over and the
// index fields start at the sixth. With eight items, as in CO;DIV;N, the last is only the flag and
// the two before it are joined again to CO;DIV; an F in that place leaves the flag false.
INSTANTIATE_TEST_SUITE_P(
    Lines, LookupLineItems,
    ::testing::Values(
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME;BYCODE", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "BYCODE", "", false}, "DEPT.ADT"},
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "", "", false}, "DEPT.ADT"},
        // Six items: the sixth is the index field and, being last, the flag.
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME;unread;CODE", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "", "CODE", false}, "DEPT.ADT"},
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME;unread;N", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "", "N", true}, "DEPT"},
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME;unread;CO;DIV;N", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "", "CO;DIV", true}, "DEPT"},
        LookupLineCase{"DEPTNAME;DATA;DEPT.ADT;NAME;unread;CO;DIV;F", {"DEPTNAME", "DATA", "DEPT.ADT", "NAME", "", "CO;DIV", false}, "DEPT.ADT"}));

TEST(LookupLinkPairs, OneToSixWholePairs) {
  std::vector<TwwLookupLink> links;
  ASSERT_TRUE(ParseLookupLinks("CODE;ITEM;DIV;DIVISION", links));
  EXPECT_EQ(links, (std::vector<TwwLookupLink>{{"CODE", "ITEM"}, {"DIV", "DIVISION"}}));
  // Twelve items make the six pairs that are the upper limit; fourteen are refused below.
  EXPECT_TRUE(ParseLookupLinks("A;a;B;b;C;c;D;d;E;e;F;f", links));
  EXPECT_EQ(links.size(), 6u);
  // Empty text, an odd number of items and a seventh pair fail. The first of them starts with the
  // six links of the parse above still in the vector, so it shows that a failure also empties the
  // result.
  for (const char* bad : {"", "CODE", "CODE;ITEM;DIV", "A;a;B;b;C;c;D;d;E;e;F;f;G;g"}) {
    EXPECT_FALSE(ParseLookupLinks(bad, links)) << bad;
    EXPECT_TRUE(links.empty()) << bad;
  }
}

// Everything after the second item is a parameter, kept in order. Items that are absent read as
// empty and raise no error.
TEST(ControlTypeLines, FieldTypeAndParameters) {
  TwwControlTypeLine check = TwwControlTypeLine::Parse("PAID;CheckBox;T;F");
  EXPECT_EQ(check.FieldName, "PAID");
  EXPECT_EQ(check.ControlType, "CheckBox");
  EXPECT_EQ(check.Parameters, (std::vector<String>{"T", "F"}));
  TwwControlTypeLine bare = TwwControlTypeLine::Parse("NOTES");
  EXPECT_EQ(bare.FieldName, "NOTES");
  EXPECT_EQ(bare.ControlType, "");
  EXPECT_TRUE(bare.Parameters.empty());
}

class LookupLines : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    table = SettingsTable("ITEMS");
    table->Open();
    table->LookupFields()->SetText("NAME;DATA;NAMES;TEXT\r\nQTY;DATA;UNITS.ADT;UNIT;BYCODE\r\nGONE;DATA;OLD;X;IDX\r\n");
    table->LookupLinks()->SetText("CODE;CODE\r\nCODE;ITEM\r\nCODE;OLD\r\n");
    table->ControlType()->SetText("QTY;CheckBox;T;F\r\nGONE;CustomEdit;Edit1\r\nCODE;Combo\r\n");
  }
  std::unique_ptr<TSettingsTable> table;
};

TEST_F(LookupLines, LinksDisplayFieldsAndInfoByFieldName) {
  EXPECT_EQ(GetLookupLink(table.get(), "QTY"), "CODE;ITEM");
  EXPECT_EQ(GetLookupLink(table.get(), "qty"), "");  // names match exactly here
  EXPECT_EQ(GetLookupDisplayField(table.get(), "NAME"), "TEXT");
  EXPECT_EQ(GetLookupDisplayField(table.get(), "CODE"), "");
  // A table without lookup lists gives an empty link. The temporary lives until the end of the
  // statement, so the pointer stays valid during the call.
  EXPECT_EQ(GetLookupLink(Table("ABC").get(), "QTY"), "");

  // The question marks show that the call overwrites its four results, including those it leaves
  // empty.
  String database = "?", tableName = "?", links = "?", display = "?";
  GetLookupFieldInfo(table->FieldByName("QTY"), database, tableName, links, display);
  EXPECT_EQ(database + "|" + tableName + "|" + links + "|" + display, "DATA|UNITS.ADT|CODE;ITEM|UNIT");
  // A line of only four items does not count: the dataset's own database, the rest empty.
  GetLookupFieldInfo(table->FieldByName("NAME"), database, tableName, links, display);
  EXPECT_EQ(database + "|" + tableName + "|" + links + "|" + display, folder + "|||");
  EXPECT_EQ(GetLookupTableList(table.get()), nullptr);
}

TEST_F(LookupLines, PruningDropsLinesOfMissingFieldsWithTheirLinks) {
  PruneFieldLists(table.get(), table->LookupFields(), table->LookupLinks(), table->ControlType());
  EXPECT_EQ(table->LookupFields()->Text(), "NAME;DATA;NAMES;TEXT\r\nQTY;DATA;UNITS.ADT;UNIT;BYCODE\r\n");
  EXPECT_EQ(table->LookupLinks()->Text(), "CODE;CODE\r\nCODE;ITEM\r\n");
  EXPECT_EQ(table->ControlType()->Text(), "QTY;CheckBox;T;F\r\nCODE;Combo\r\n");
  // Nil lists are skipped.
  table->ControlType()->Add("LOST;Combo");
  PruneFieldLists(table.get(), nullptr, nullptr, table->ControlType());
  EXPECT_EQ(table->ControlType()->Count(), 2);
  EXPECT_EQ(table->LookupLinks()->Count(), 2);
}

}  // namespace
