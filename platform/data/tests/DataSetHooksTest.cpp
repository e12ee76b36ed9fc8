// A descendant overriding DataEvent and GetNextRecords sees every call the framework makes,
// including those from fields and from the buffer ring, and can act after the inherited work.
#include <gtest/gtest.h>

#include <functional>

#include "platform/data/DataSource.h"
#include "platform/data/tests/EventLog.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

class THookedDataSet : public TMemDataSet {
 public:
  std::vector<TDataEvent> events;
  std::vector<Integer> fills;  // what each GetNextRecords answered
  Integer bufferedAfterLastFill = -1;

  void DataEvent(TDataEvent event, const void* info) override {
    events.push_back(event);
    TMemDataSet::DataEvent(event, info);
  }

 protected:
  Integer GetNextRecords() override {
    Integer read = TMemDataSet::GetNextRecords();
    fills.push_back(read);
    bufferedAfterLastFill = BufferedRecordCount();
    return read;
  }
};

TEST(DataSetHooks, OverridesSeeEveryDataEventAndEveryFill) {
  THookedDataSet ds;
  FillNumberedRows(ds, "Codes", 12);
  TDataSource source;
  source.SetDataSet(&ds);
  TEventLog log;
  TLogLink link(log, 5);
  link.SetDataSource(&source);

  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<TDataEvent> events;
    std::vector<Integer> fills;
  };
  const std::vector<Step> steps = {
      // Closing drops the default fields and opening makes them again: each tells the dataset.
      {"open",
       [&] { ds.Close(); ds.Open(); },
       {deUpdateState, deFieldListChange, deFieldListChange, deFieldListChange, deFieldListChange, deUpdateState},
       {5}},
      {"last", [&] { ds.Last(); }, {deCheckBrowseMode, deDataSetChange}, {}},
      {"first", [&] { ds.First(); }, {deCheckBrowseMode, deDataSetChange}, {4}},
      {"scroll", [&] { ds.MoveBy(6); }, {deCheckBrowseMode, deDataSetScroll}, {}},
      {"edit", [&] { ds.Edit(); }, {deCheckBrowseMode, deUpdateState, deRecordChange}, {}},
      {"field", [&] { ds.FieldByName("NAME")->SetAsString("changed"); }, {deFieldChange}, {}},
      {"post", [&] { ds.Post(); }, {deUpdateRecord, deCheckBrowseMode, deUpdateState, deDataSetChange}, {0}},
      {"refresh", [&] { ds.Refresh(); }, {deCheckBrowseMode, deDataSetChange}, {0}},
  };
  for (const Step& step : steps) {
    ds.events.clear();
    ds.fills.clear();
    step.run();
    EXPECT_EQ(ds.events, step.events) << step.name;
    EXPECT_EQ(ds.fills, step.fills) << step.name;
  }
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "changed");
  EXPECT_EQ(ds.bufferedAfterLastFill, 5);
}

}  // namespace
