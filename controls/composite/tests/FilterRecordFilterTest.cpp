// The local search's record filter on a library table: which rows each criterion lets
// through, memos read up to the filter's bound, rich-text memos by their plain text, and the
// program's own decision.
#include <gtest/gtest.h>

#include "adsdb/AdsTable.h"
#include "controls/composite/FilterRecordHost.h"
#include "controls/composite/tests/FilterLocalFixture.h"
#include "controls/foundation/Intl.h"

namespace {

using FilterRecordFilter = FilterLocalFixture;

// Most tests here bind the dialog to a STAFF table, pass criteria to SearchIds and compare the ids
// of the rows the filter leaves visible. Rows are named by number only, so one table of cases can
// cover matching, negation, ranges and the null word. The separate tests change something around
// the search: the format settings, the program's own decision, the dataset's family or the memo
// contents. Binding has to come before the first search, because the dialog needs its dataset. The
// last test skips the dialog and asks the value comparison directly.
struct RecordFilterCase {
  const char* what;
  std::vector<TwwFieldInfo> criteria;
  FilterRowIds expected;
};

TEST_F(FilterRecordFilter, CriteriaLetTheseRowsThrough) {
  // Row 4 has the empty name, which sorts before other text: it passes the range up to M, fails
  // the range from N and survives the negated match. Integers compare as numbers, so "0200" finds
  // the same row as 200 would, while "12x" is no number and matches no row.
  const RecordFilterCase cases[] = {
      {"null word on the empty name", {ValueCriterion("NAME", "NULL", fdMatchExact)}, {4}},
      {"a name or null", {ValueCriterion("NAME", "Smith or null", fdMatchExact)}, {1, 4}},
      {"the null word is no text", {ValueCriterion("NAME", "null", fdMatchStart)}, {4}},
      {"both words anywhere", {ValueCriterion("NOTES", "red and blue", fdMatchAny)}, {1, 4}},
      {"either word at the start", {ValueCriterion("NOTES", "green or blue", fdMatchStart)}, {2, 4, 6}},
      {"a memo's exact text", {ValueCriterion("NOTES", "RED", fdMatchExact)}, {5}},
      {"case-sensitive at the start", {ValueCriterion("NAME", "Sm", fdMatchStart, true)}, {2}},
      {"non-matching at the start keeps empty names", {ValueCriterion("NAME", "S", fdMatchStart, false, true)},
       {3, 4, 5, 6}},
      {"anywhere", {ValueCriterion("CITY", "o", fdMatchAny)}, {2, 4, 6}},
      // The first occurrence must end the text: LONDON's first ON does not.
      {"at the end", {ValueCriterion("CITY", "on", fdMatchEnd)}, {}},
      {"at the end, once", {ValueCriterion("CITY", "is", fdMatchEnd)}, {1, 3}},
      {"date-time range to a day takes that whole day", {RangeCriterion("STAMP", "", "5/3/2024")}, {1, 3}},
      {"date-time range from a moment", {RangeCriterion("STAMP", "5/6/2024 8:00", "")}, {4, 5, 6}},
      {"date range", {RangeCriterion("HIRED", "5/3/2024", "5/5/2024")}, {1, 2, 4}},
      {"text range to M takes every M", {RangeCriterion("NAME", "", "M")}, {4, 5}},
      {"text range from N", {RangeCriterion("NAME", "n", "")}, {1, 2, 3, 6}},
      {"integer range", {RangeCriterion("SALARY", "150", "350")}, {2, 3}},
      {"an integer that is none matches nothing", {ValueCriterion("SALARY", "12x", fdMatchExact)}, {}},
      {"a range end that is none matches nothing", {RangeCriterion("SALARY", "1x", "")}, {}},
      {"integer exact", {ValueCriterion("SALARY", "0200", fdMatchExact)}, {2}},
      {"date exact", {ValueCriterion("HIRED", "5/3/2024", fdMatchExact)}, {1}},
      {"criteria joined by and",
       {ValueCriterion("NAME", "sm", fdMatchStart), ValueCriterion("CITY", "london", fdMatchExact)}, {2}},
      {"a criterion named by its label only",
       {[] {
         // The field name stays empty, so the column can only be found through the label set
         // below.
         TwwFieldInfo info = ValueCriterion("", "paris", fdMatchExact);
         info.DisplayLabel = "CITY";
         return info;
       }()},
       {1, 3}},
  };
  BindStaff();
  // All cases share one bound table, so each search must fully replace the criteria of the one
  // before.
  for (const RecordFilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SearchIds(*table, c.criteria), c.expected);
  }
  // Even the unreadable numbers "12x" and "1x" give an empty result without a message box.
  EXPECT_TRUE(shown.empty());
}

// With a dot in both places the separator alone cannot tell whether a time was typed. "3.5.2024"
// still runs to the end of the day and keeps rows 1 and 3, while "3.5.2024 12.00" ends at noon and
// drops row 1.
TEST_F(FilterRecordFilter, ADayEndTakesTheWholeDayAlsoWhenDateAndTimeShareTheirSeparator) {
  FormatSettingsScope settings;
  FormatSettings().DateSeparator = '.';
  FormatSettings().TimeSeparator = '.';
  FormatSettings().ShortDateFormat = "d.M.yyyy";
  BindStaff();
  EXPECT_EQ(SearchIds(*table, {RangeCriterion("STAMP", "", "3.5.2024")}), (FilterRowIds{1, 3}));
  EXPECT_EQ(SearchIds(*table, {RangeCriterion("STAMP", "", "3.5.2024 12.00")}), (FilterRowIds{3}));
}

TEST_F(FilterRecordFilter, TheProgramMayDecideAlone) {
  BindStaff();
  // The callback's answer replaces that of the criteria: no name matches "nobody", yet the even
  // ids pass.
  probe.Decide = [](int id) { return id % 2 == 0; };
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NAME", "nobody", fdMatchExact)}), (FilterRowIds{2, 4, 6}));
  // Left to the criteria, nobody is found.
  probe.Decide = nullptr;
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NAME", "nobody", fdMatchExact)}), FilterRowIds{});
  // No criteria: the filter goes.
  EXPECT_EQ(SearchIds(*table, {}), (FilterRowIds{1, 2, 3, 4, 5, 6}));
  // An empty search switches filtering off, rather than leaving a filter on that accepts every
  // row.
  EXPECT_FALSE(table->Filtered());
}

TEST_F(FilterRecordFilter, AnotherFamilysDatasetIsFilteredThroughItsOnFilterRecord) {
  TAdsTable ads;
  ads.SetDatabaseName(folder);
  ads.SetTableName("STAFF");
  ads.Open();
  BindDialogTo(&ads);
  // Row 4 also passes the range from 8:00 on 5/6/2024 in the table of cases, so it is found here
  // only if the end date covers its whole day.
  EXPECT_EQ(SearchIds(ads, {ValueCriterion("NAME", "Smith or null", fdMatchExact), RangeCriterion("STAMP", "", "5/6/2024")}),
            (FilterRowIds{1, 4}));
  EXPECT_TRUE(ads.Filtered());
  // Checked while the dialog still lives, so that the empty handler after the reset proves a
  // removal and not a handler that was never set.
  EXPECT_TRUE(ads.OnFilterRecord());
  // The handler is taken off when the dialog goes.
  dialog.reset();
  EXPECT_FALSE(ads.OnFilterRecord());
}

TEST_F(FilterRecordFilter, MemosAreReadUpToTheFilterBoundAndRichTextByItsPlainText) {
  {
    // The inner block destroys the writer before the search binds the same table.
    TTable writer;
    writer.SetDatabaseName(folder);
    writer.SetTableName("STAFF");
    writer.Open();
    writer.Last();
    writer.Append();
    writer.FieldByName("ID")->SetAsInteger(7);
    // The word starts at offset 65,540, just past the bound of 65,536, so row 7 must not be found.
    // Row 8 has the same total length of 70,000 characters but holds the word at offset 100.
    writer.FieldByName("NOTES")->SetAsString(String(65'540, '.') + "needle" + String(4'454, '.'));
    writer.Post();
    writer.Append();
    writer.FieldByName("ID")->SetAsInteger(8);
    writer.FieldByName("NOTES")->SetAsString(String(100, '.') + "needle" + String(69'894, '.'));
    writer.Post();
    writer.Append();
    writer.FieldByName("ID")->SetAsInteger(9);
    // The markup stands between "plain" and "bold", so the two words are neighbours only in the
    // converted text.
    writer.FieldByName("NOTES")->SetAsString("{\\rtf1\\ansi plain {\\b bold} words\\par}");
    writer.Post();
  }
  // The offsets above are chosen around this bound; with another value the memo checks would prove
  // nothing.
  ASSERT_EQ(GlobalIntl->FilterMemoSize(), 65536);
  BindStaff();
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NOTES", "needle", fdMatchAny)}), (FilterRowIds{8}));
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NOTES", "rtf1", fdMatchAny)}), (FilterRowIds{9}))
      << "without the RichEdit line the memo is plain text";

  TStringList controlType;
  // This line makes NOTES rich text for the search, after which the control words can no longer be
  // found.
  controlType.Add("NOTES;RichEdit");
  table->FilterCore().SetControlType(&controlType);
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NOTES", "plain bold", fdMatchAny)}), (FilterRowIds{9}));
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NOTES", "rtf1 or ansi or par", fdMatchAny)}), FilterRowIds{});
}

// The type decides what equal means: "12" equals "012" as an integer but not as a string, and "
// SMITH" keeps its leading blank. An empty item is not zero, and the null word does not equal an
// empty integer here.
TEST(FilterValuesByType, EqualValuesOfEachKind) {
  FormatSettingsScope settings;
  // The date and decimal texts below are read by the format settings, so the test starts from the
  // defaults.
  ResetFormatSettings();
  struct Case {
    const char* item;
    const char* text;
    TFieldType type;
    bool equal;
  } cases[] = {
      {"SMITH", "SMITH", ftString, true},   {" SMITH", "SMITH", ftString, false}, {"12", "012", ftString, false},
      {"12", "012", ftInteger, true},       {"12x", "12", ftInteger, false},      {"", "0", ftInteger, false},
      {"null", "", ftInteger, false},       {"1.50", "1.5", ftFloat, true},       {"1,5", "1.5", ftFloat, false},
      {"5/3/2024", "05/03/2024", ftDate, true}, {"5/4/2024", "5/3/2024", ftDate, false},
      {"1", "1", ftBlob, true},             {"1", "01", ftBlob, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValuesEqualByType(c.item, c.text, c.type, "null"), c.equal) << c.item << " / " << c.text;
}

}  // namespace
