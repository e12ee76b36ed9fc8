// The table folder of the local search's tests: STAFF, written through a plain table, with a
// 5-character CODE, names in both cases and one empty, a memo, a date, a timestamp and an
// integer, indexed on NAME (with and without case) and on CITY (without case). A library table
// over it is bound to a dialog; the records the record filter is asked about are noted.
#pragma once

#include <algorithm>
#include <set>

#include "controls/composite/FilterRecordHost.h"
#include "controls/composite/tests/FilterDialogFixture.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/runtime/DateUtils.h"
#include "platform/data/Params.h"
#include "platform/runtime/FormatSettings.h"

// Counts the record filter's calls; with Decide set, it decides alone.
struct RecordFilterProbe : TObject {
  // The IDs of the records the filter was asked about.
  std::set<int> seen;
  std::function<bool(int)> Decide;
  TwwFilterDialog* dialog = nullptr;
  void Accept(TObject*, TDataSet*, bool& Accept, bool& DefaultFiltering) {
    // The record being filtered is read as the criteria read it.
    const int id = dialog->FilterHost()->GetFieldParam("ID")->AsInteger();
    seen.insert(id);
    if (!Decide) return;
    DefaultFiltering = false;
    Accept = Decide(id);
  }
};

struct StaffRow {
  int id;
  const char* code;
  const char* name;
  const char* city;
  const char* notes;
  int hiredDay;  // of May 2024
  int stampDay, stampHour, stampMinute;
  int salary;
};

class FilterLocalFixture : public FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    if (HasFatalFailure()) return;
    ResetFormatSettings();
    TableDefinition staff;
    staff.AddField("ID", ADS_INTEGER)
        .AddField("CODE", ADS_STRING, 5)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("CITY", ADS_STRING, 10)
        .AddField("NOTES", ADS_MEMO)
        .AddField("HIRED", ADS_DATE)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddField("SALARY", ADS_INTEGER)
        .AddIndex("BYNAME", "NAME")
        .AddIndex("BYNAMEI", "NAME", false, false, true)
        .AddIndex("BYCITYI", "CITY", false, false, true);
    Create("STAFF", staff);
    const StaffRow rows[] = {{1, "ABCDE", "SMITH", "Paris", "red blue", 3, 3, 23, 59, 100},
                             {2, "ABCDX", "Smyth", "London", "blue", 4, 4, 0, 0, 200},
                             {3, "XYZ", "O'NEIL", "Paris", "", 2, 2, 12, 0, 300},
                             {4, "QQ", "", "Rome", "blue red", 5, 6, 8, 0, 400},
                             {5, "MM", "Mzab", "Berlin", "red", 6, 7, 9, 30, 500},
                             {6, "NN", "NASH", "Oslo", "green", 7, 8, 10, 0, 600}};
    TTable writer;
    writer.SetDatabaseName(folder);
    writer.SetTableName("STAFF");
    writer.Open();
    for (const StaffRow& row : rows) {
      writer.Append();
      writer.FieldByName("ID")->SetAsInteger(row.id);
      writer.FieldByName("CODE")->SetAsString(row.code);
      if (*row.name) writer.FieldByName("NAME")->SetAsString(row.name);
      writer.FieldByName("CITY")->SetAsString(row.city);
      if (*row.notes) writer.FieldByName("NOTES")->SetAsString(row.notes);
      writer.FieldByName("HIRED")->SetAsDateTime(EncodeDate(2024, 5, static_cast<Word>(row.hiredDay)));
      writer.FieldByName("STAMP")->SetAsDateTime(
          EncodeDate(2024, 5, static_cast<Word>(row.stampDay)) +
          EncodeTime(static_cast<Word>(row.stampHour), static_cast<Word>(row.stampMinute), 0, 0));
      writer.FieldByName("SALARY")->SetAsInteger(row.salary);
      writer.Post();
    }
    writer.Close();
  }
  void TearDown() override {
    dialog.reset();
    source.reset();
    table.reset();
    FilterDialogFixture::TearDown();
  }

  // A library table over STAFF in the index order given, opened, and a dialog bound to it.
  void BindStaff(const String& indexName = {}) {
    table = std::make_unique<TwwTable>();
    table->SetName("Staff");
    table->SetDatabaseName(folder);
    table->SetTableName("STAFF");
    if (!indexName.empty()) table->SetIndexName(indexName);
    table->Open();
    BindDialogTo(table.get());
  }
  void BindDialogTo(TDataSet* data) {
    dialog.reset();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data);
    dialog = std::make_unique<TwwFilterDialog>();
    dialog->SetDataSource(source.get());
    dialog->OnAcceptFilterRecord = TwwOnAcceptFilterRecord(&probe, &RecordFilterProbe::Accept);
    probe.dialog = dialog.get();
  }
  // The ID of every record the dataset shows, in its order.
  static FilterRowIds Ids(TDataSet& data) {
    FilterRowIds ids;
    for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID")->AsInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Runs the dialog with these criteria and answers the rows shown; the records the record
  // filter sees are noted from here.
  FilterRowIds SearchIds(TDataSet& data, std::vector<TwwFieldInfo> criteria) {
    probe.seen.clear();
    EXPECT_TRUE(Search(std::move(criteria)));
    return Ids(data);
  }

  std::unique_ptr<TwwTable> table;
  RecordFilterProbe probe;
};
