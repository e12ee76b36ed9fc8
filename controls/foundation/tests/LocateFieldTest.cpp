// Finding a record by a field's value over a real table: through the index, by the raw cursor
// scan of an engine-table dataset, and by moving a dataset of the database layer. A probe on
// the scan counts the records it tests, so the index paths are seen not to scan.
#include <gtest/gtest.h>

#include <memory>

#include "adsdb/AdsTable.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"

namespace {

using Texts = std::vector<String>;

class LocateField : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("AMOUNT", ADS_DOUBLE)
        .AddField("SMALL", ADS_SHORTINT)
        .AddField("NOTE", ADS_MEMO)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddIndex("BYNAME", "NAME")
        .AddIndex("BYNAMEI", "NAME", false, false, true);
    Create("LOC", d);
    ADSHANDLE raw = RawOpen("LOC");
    struct Row {
      const char* name;
      double amount;
      short small;
      const char* note;
    };
    const Row rows[] = {{"ABBOT", 10.0, 1, "plain note"},
                        {"BAKER", 12.5, -5, "{\\rtf1\\ansi hello world\\par}"},
                        {"CLARK", 10.0, 3, "x"},
                        {"DAVIS", 7.0, 4, ""},
                        {"SMITH", 3.0, 5, "smithy"}};
    int id = 0;
    for (const Row& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Raw(raw, "ID", detail::Le32(++id));
      Text(raw, "NAME", row.name);
      Raw(raw, "AMOUNT", detail::LeDouble(row.amount));
      Raw(raw, "SMALL", std::string{static_cast<char>(row.small & 0xFF), static_cast<char>((row.small >> 8) & 0xFF)});
      if (*row.note) Text(raw, "NOTE", row.note);
      // CLARK's stamp: 1 February 2024 10:30 (julian day number and milliseconds).
      if (id == 3) Raw(raw, "STAMP", detail::Le32(2460342) + detail::Le32((10 * 60 + 30) * 60000));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    SetLocateScanProbeForTest([this] { ++scanned; });
  }
  void TearDown() override {
    SetLocateScanProbeForTest(nullptr);
    TableFixture::TearDown();
  }
  int scanned = 0;
  Texts shown;
  TModalResponderScope responder{[this](TModalRequest& request) { shown.push_back(request.Text); }};
};

enum Kind { TableByName, TableByNameI, TableNoIndex, DatabaseLayer };

TEST_F(LocateField, SearchesByIndexByRawScanAndByMovingTheDataSet) {
  struct Case {
    Kind kind;
    const char* field;
    const char* value;
    TwwLocateMatchType match;
    bool caseSensitive;
    bool fromFirst;
    Integer startId;
    bool answer;
    Integer endId;
    bool scans;
  };
  const Case cases[] = {
      // The index serves exact and start matches on its first field.
      {TableByName, "NAME", "CLARK", mtExactMatch, true, true, 1, true, 3, false},
      {TableByName, "NAME", "NOPE", mtExactMatch, true, true, 2, false, 2, false},
      {TableByName, "NAME", "CL", mtPartialMatchStart, true, true, 1, true, 3, false},
      // No match at the start: the table is back on the record it started from, not on the
      // nearest key, also past the last key.
      {TableByName, "NAME", "CA", mtPartialMatchStart, true, true, 1, false, 1, false},
      {TableByName, "NAME", "ZZ", mtPartialMatchStart, true, true, 2, false, 2, false},
      // Searching on after a key that sorts after the text: no match at once.
      {TableByName, "NAME", "B", mtPartialMatchStart, true, false, 4, false, 4, false},
      {TableByNameI, "NAME", "clark", mtExactMatch, false, true, 1, true, 3, false},
      // An index of the other case rule is not used.
      {TableByName, "NAME", "clark", mtExactMatch, false, true, 1, true, 3, true},
      // Anywhere always scans.
      {TableByName, "NAME", "AR", mtPartialMatchAny, true, true, 1, true, 3, true},
      {TableByName, "NAME", "ak", mtPartialMatchAny, false, true, 1, true, 2, true},
      {TableByName, "NAME", "zz", mtPartialMatchAny, true, true, 4, false, 4, true},
      {TableNoIndex, "NAME", "AK", mtPartialMatchAny, true, false, 2, false, 2, true},
      {TableNoIndex, "NAME", "AR", mtPartialMatchAny, true, false, 2, true, 3, true},
      // Numbers compare as numbers on an exact float search.
      {TableNoIndex, "AMOUNT", "12.50", mtExactMatch, true, true, 4, true, 2, true},
      {TableNoIndex, "AMOUNT", "10", mtExactMatch, true, false, 1, true, 3, true},
      {TableNoIndex, "AMOUNT", "ten", mtExactMatch, true, true, 4, false, 4, true},
      {TableNoIndex, "SMALL", "-5", mtExactMatch, true, true, 4, true, 2, true},
      // A rich-text memo matches on its plain text, not its source.
      {TableNoIndex, "NOTE", "HELLO", mtPartialMatchAny, false, true, 4, true, 2, true},
      {TableNoIndex, "NOTE", "rtf", mtPartialMatchAny, false, true, 4, false, 4, true},
      {TableNoIndex, "NOTE", "smithy", mtExactMatch, true, true, 1, true, 5, true},
      // The raw scan compares a date-time's whole text, as the field shows it.
      {TableNoIndex, "STAMP", "01/02/2024 10:30:00", mtExactMatch, true, true, 1, true, 3, true},
      {TableNoIndex, "STAMP", "01/02/2024", mtExactMatch, true, true, 1, false, 1, true},
      // The database layer's table is walked record by record.
      {DatabaseLayer, "NAME", "CLARK", mtExactMatch, true, true, 1, true, 3, true},
      {DatabaseLayer, "NAME", "SM", mtPartialMatchStart, true, false, 1, true, 5, true},
      {DatabaseLayer, "NAME", "zz", mtPartialMatchAny, false, true, 4, false, 4, true},
      {DatabaseLayer, "AMOUNT", "7", mtExactMatch, true, true, 1, true, 4, true},
      {DatabaseLayer, "STAMP", "01/02/2024 10:30:00", mtExactMatch, true, true, 1, true, 3, true},
      {DatabaseLayer, "STAMP", "01/02/2024", mtExactMatch, true, true, 1, false, 1, true},
  };
  FormatSettingsScope formats;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().LongTimeFormat = "hh:nn:ss";
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.field) + " " + c.value + " kind " + std::to_string(c.kind));
    std::unique_ptr<TDataSet> data;
    if (c.kind == DatabaseLayer) {
      auto table = std::make_unique<TAdsTable>();
      table->SetDatabaseName(folder);
      table->SetTableName("LOC");
      data = std::move(table);
    } else {
      auto table = Table("LOC");
      if (c.kind == TableByName) table->SetIndexName("BYNAME");
      if (c.kind == TableByNameI) table->SetIndexName("BYNAMEI");
      data = std::move(table);
    }
    data->Open();
    ASSERT_TRUE(data->Locate("ID", Variant(c.startId), 0));
    scanned = 0;
    EXPECT_EQ(LocateFieldValue(c.fromFirst, data.get(), c.field, c.value, c.match, c.caseSensitive), c.answer);
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), c.endId);
    EXPECT_EQ(scanned > 0, c.scans);
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(LocateField, MatchingTextsAndTheMissingField) {
  struct Case {
    const char* value;
    const char* search;
    TwwLocateMatchType match;
    bool caseSensitive;
    bool answer;
  };
  const Case cases[] = {
      {"", "", mtExactMatch, true, true},        {"", "", mtPartialMatchStart, true, false},
      {"abc", "", mtPartialMatchAny, true, false}, {"  ", "  ", mtExactMatch, true, true},
      {"abc", "ABC", mtExactMatch, false, true},  {"abc", "ABC", mtExactMatch, true, false},
      {"abcd", "ABC", mtExactMatch, false, false}, {"xabc", "ABC", mtPartialMatchAny, false, true},
      {"xabc", "ABC", mtPartialMatchStart, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchLocateText(c.value, c.search, c.match, c.caseSensitive), c.answer) << c.value << "/" << c.search;

  auto table = Table("LOC");
  table->Open();
  EXPECT_FALSE(LocateFieldValue(true, table.get(), "NOPE", "x", mtExactMatch, true));
  EXPECT_EQ(shown, Texts{"Field NOPE not found."});
}

TEST_F(LocateField, FindFieldValueAnswersAtOnceOnAMatchingRecordAndSearchesFromTheFirstOtherwise) {
  auto table = std::make_unique<TwwTable>();
  table->SetDatabaseName(folder);
  table->SetTableName("LOC");
  table->Open();
  ASSERT_TRUE(table->Locate("ID", Variant(4), 0));
  EXPECT_TRUE(FindFieldValue(table.get(), "davis", "NAME", false, mtPartialMatchAny));
  EXPECT_EQ(scanned, 0);
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(LocateInTable(table.get(), "ab", "NAME", false, mtPartialMatchStart));
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 1);
  EXPECT_FALSE(FindFieldValue(table.get(), "ab", "NAME", true, mtPartialMatchStart));
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 1);
  // A filtered table is walked, so a hidden record is never found.
  auto lines = std::make_unique<TStringList>();
  lines->Add("AMOUNT > 5");
  table->SetwwFilter(lines.get());
  EXPECT_FALSE(FindFieldValue(table.get(), "SMITH", "NAME", true, mtExactMatch));
  EXPECT_TRUE(FindFieldValue(table.get(), "DAVIS", "NAME", true, mtExactMatch));
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_EQ(table->PositioningCount(), 0);
}

}  // namespace
