// The cursor of every pipeline over rows in memory: ranges, direction, state flags,
// traversal counts and the events a walk sends.
#include <gtest/gtest.h>

#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"
#include "report/engine/tests/ChildPipelinesView.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Builds a pipeline with one KEY column holding 1 to count, so the record at cursor n has the key
// n + 1. A count of 0 never enters the loop and gives a column without rows. The caller still has
// to open it.
std::unique_ptr<TppRowsPipeline> NumberedRowsPipeline(Integer count) {
  auto pipeline = std::make_unique<TppRowsPipeline>();
  std::vector<Variant> keys;
  for (Integer i = 1; i <= count; ++i) keys.push_back(Variant(i));
  pipeline->SetData({"KEY"}, ppKeyRows(keys));
  return pipeline;
}

// Opens the pipeline and starts a run as the report does: empty state, then First.
void StartRowsRun(TppDataPipeline& pipeline) {
  pipeline.Open();
  pipeline.RemoveStateFlags(ppdaAllStates);
  pipeline.First();
}

}  // namespace

TEST(PipelineRange, EmptyDataGivesNoRecordsAndASecondFirstReturnsAtOnce) {
  auto pipeline = NumberedRowsPipeline(0);
  TppEventRecorder recorder;
  pipeline->AddEventNotify(&recorder);
  StartRowsRun(*pipeline);
  EXPECT_TRUE(pipeline->State() & ppdaNoRecords);
  EXPECT_TRUE(pipeline->GetBOF());
  EXPECT_TRUE(pipeline->GetEOF());
  EXPECT_EQ(recorder.Ids.back(), ppEvent::PipelineFirst);
  // The state is not cleared before the second First: the no-records flag of the first run is
  // still set, and the unchanged event count shows that First then sends nothing.
  const std::size_t heard = recorder.Ids.size();
  pipeline->First();
  EXPECT_EQ(recorder.Ids.size(), heard);
  EXPECT_TRUE(pipeline->State() & ppdaNoRecords);
}

TEST(PipelineRange, CountEndsAfterThatManyRecordsAndLastWalksThere) {
  auto pipeline = NumberedRowsPipeline(10);
  pipeline->SetRangeEnd(reCount);
  pipeline->SetRangeEndCount(3);
  StartRowsRun(*pipeline);
  EXPECT_EQ(pipeline->State(), ppdaFirstRecord);
  std::vector<bool> eofAfterNext;
  for (int i = 0; i < 3; ++i) {
    pipeline->Next();
    eofAfterNext.push_back(pipeline->GetEOF());
  }
  // With a count of 3 the records at cursors 0, 1 and 2 are in the range. The end is reported by
  // the Next that leaves cursor 2 for 3, not on arriving at the third record, so a loop that tests
  // GetEOF before using a record sees all three.
  EXPECT_EQ(eofAfterNext, (std::vector<bool>{false, false, true}));
  const Integer afterThreeNext = pipeline->Cursor();
  EXPECT_EQ(afterThreeNext, 3);
  EXPECT_EQ(pipeline->TraversalCount(), 3);

  pipeline->First();
  EXPECT_EQ(pipeline->Cursor(), 0);
  pipeline->Last();
  EXPECT_EQ(pipeline->Cursor(), afterThreeNext);
  // Last stops where the walk stopped, at cursor 3 of ten rows, and its count is 3 rather than 6,
  // so First began the counting afresh.
  EXPECT_EQ(pipeline->TraversalCount(), 3);
  EXPECT_TRUE(pipeline->State() & ppdaLastRecord);
}

// Kept as the First algorithm gives it: going to the last record leaves the data at its end,
// which is where a range ending at the last record ends, so nothing is in the range.
TEST(PipelineRange, FromTheLastRecordToTheLastRecordNothingIsInTheRange) {
  auto pipeline = NumberedRowsPipeline(10);
  pipeline->SetRangeBegin(rbLastRecord);
  StartRowsRun(*pipeline);
  EXPECT_TRUE(pipeline->State() & ppdaNoRecords);
  EXPECT_TRUE(pipeline->GetEOF());
}

TEST(PipelineRange, LastToFirstWalksBackwardsWithRecordIndexGrowing) {
  auto pipeline = NumberedRowsPipeline(10);
  pipeline->SetRangeBegin(rbLastRecord);
  EXPECT_EQ(pipeline->MoveBy(), 1);  // the range still ends at the last record
  pipeline->SetRangeEnd(reFirstRecord);
  EXPECT_EQ(pipeline->MoveBy(), -1);
  StartRowsRun(*pipeline);
  std::vector<Integer> cursors, indexes;
  // The guard ends the loop after 20 rounds, twice the rows, so a walk that never reaches its end
  // fails the comparisons below instead of hanging.
  for (int guard = 0; !pipeline->GetEOF() && guard < 20; ++guard) {
    cursors.push_back(pipeline->Cursor());
    indexes.push_back(pipeline->RecordIndex());
    pipeline->Next();
  }
  EXPECT_EQ(cursors, (std::vector<Integer>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // The record index counts records in the order they are visited, not their place in the data:
  // cursor 9 has index 0 and cursor 0 has index 9.
  EXPECT_EQ(indexes, (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(pipeline->State() & ppdaLastRecord);

  // A step set by hand holds until a range end is set again.
  pipeline->SetMoveBy(2);
  EXPECT_EQ(pipeline->MoveBy(), 2);
  pipeline->SetRangeEnd(reLastRecord);
  EXPECT_EQ(pipeline->MoveBy(), 1);
}

TEST(PipelineRange, BothEndsOnTheCurrentRecordNeverMoveTheData) {
  auto pipeline = NumberedRowsPipeline(10);
  pipeline->Open();
  pipeline->CursorMoveBy(4);
  // The bookmark is taken at cursor 4 and the cursor is then sent back to the start, so First has
  // to find record 4 by the bookmark.
  pipeline->SetCurrentRecordBookmark(pipeline->GetBookmark());
  pipeline->SetRangeBegin(rbCurrentRecord);
  pipeline->SetRangeEnd(reCurrentRecord);
  pipeline->CursorFirst();
  pipeline->RemoveStateFlags(ppdaAllStates);
  pipeline->First();
  EXPECT_EQ(pipeline->Cursor(), 4);
  EXPECT_FALSE(pipeline->GetEOF());
  pipeline->Moves.clear();
  pipeline->Next();
  EXPECT_TRUE(pipeline->Moves.empty());
  EXPECT_EQ(pipeline->Cursor(), 4);
  // Next counts a traversal even though the data stays put, and this one traversal already ends
  // the range. A further Next at the end still raises the count to 2.
  EXPECT_EQ(pipeline->TraversalCount(), 1);
  EXPECT_TRUE(pipeline->GetEOF());
  pipeline->Next();
  EXPECT_EQ(pipeline->TraversalCount(), 2);
}

TEST(PipelineEvents, AWalkOfThreeRecordsSendsItsEventsInOrder) {
  auto pipeline = NumberedRowsPipeline(3);
  TppEventRecorder recorder;
  pipeline->AddEventNotify(&recorder);
  std::vector<String> handlers;
  // A TNotifyEvent binds an object and one of its methods. A local struct cannot use the test's
  // variables, so the vector comes in through a pointer, and both methods share it to keep the
  // relative order of the two events.
  struct Handlers : TObject {
    std::vector<String>* log = nullptr;
    void Traversal(TObject*) { log->push_back("traversal"); }
    void DataChange(TObject*) { log->push_back("data"); }
  } handlerObject;
  handlerObject.log = &handlers;
  pipeline->OnTraversal = TNotifyEvent(&handlerObject, &Handlers::Traversal);
  pipeline->OnDataChange = TNotifyEvent(&handlerObject, &Handlers::DataChange);

  StartRowsRun(*pipeline);
  while (!pipeline->GetEOF()) {
    pipeline->DoOnTraversal();
    pipeline->Next();
  }
  pipeline->Close();

  using namespace ppEvent;
  // Three events for the start, four for each of three records and three for the close make 18.
  // The Next that reaches the end sends the same events as the others.
  const std::vector<Integer> expected = {
      PipelineOpen, PipelineRecordPositionChange, PipelineFirst,
      PipelineTraversal, PipelineDataChange, PipelineRecordPositionChange, PipelineNext,
      PipelineTraversal, PipelineDataChange, PipelineRecordPositionChange, PipelineNext,
      PipelineTraversal, PipelineDataChange, PipelineRecordPositionChange, PipelineNext,
      PipelineBeforeClose, PipelineDataChange, PipelineClose};
  EXPECT_EQ(recorder.Ids, expected);
  // The seventh entry has no traversal before it: it is the data change sent by Close.
  EXPECT_EQ(handlers, (std::vector<String>{"traversal", "data", "traversal", "data", "traversal", "data", "data"}));
  EXPECT_EQ(pipeline->State(), 0);
}

TEST(PipelineEvents, AMoveThatRaisesStillEndsWithItsNotifications) {
  auto pipeline = NumberedRowsPipeline(3);
  TppEventRecorder recorder;
  pipeline->AddEventNotify(&recorder);
  StartRowsRun(*pipeline);
  recorder.Ids.clear();
  pipeline->FailMoves = true;
  EXPECT_THROW(pipeline->Next(), Exception);
  // PipelineNext is absent because the move failed, yet the data change and the position change
  // are still sent although the exception reaches the caller.
  EXPECT_EQ(recorder.Ids, (std::vector<Integer>{ppEvent::PipelineDataChange, ppEvent::PipelineRecordPositionChange}));
  // The move is over: data changes are announced again.
  pipeline->FailMoves = false;
  recorder.Ids.clear();
  pipeline->SetRangeEndCount(0);
  EXPECT_EQ(recorder.Ids, (std::vector<Integer>{ppEvent::PipelineDataChange}));
}

TEST(PipelineFields, NamesOfAPipelineAreFoundIgnoringCaseWithNeutralValuesForOthers) {
  auto pipeline = NumberedRowsPipeline(2);
  pipeline->Open();
  EXPECT_EQ(pipeline->IndexOfFieldName("key"), 0);
  EXPECT_EQ(pipeline->IndexOfFieldName("NOSUCH"), -1);
  EXPECT_EQ(pipeline->GetFieldCount(), 1);
  EXPECT_EQ(pipeline->GetFieldDataType("NOSUCH"), dtNotKnown);
  EXPECT_EQ(pipeline->GetFieldAlignment("NOSUCH"), taLeftJustify);
  EXPECT_EQ(pipeline->GetFieldSize("NOSUCH"), 0);
  EXPECT_EQ(pipeline->GetFieldName("NOSUCH"), "");
  // By alias, a null comes back as the type's neutral value.
  pipeline->GetField(0)->SetFieldAlias("Number");
  EXPECT_EQ(pipeline->GetFieldValueByAlias("Number").AsInteger(), 1);
  pipeline->GetField(0)->SetDataType(dtInteger);
  // Overwrites the key of the current record directly in the rows. The type is compared along with
  // the value below, since the 0 must come back as an integer and not as a null.
  pipeline->Rows[0][0] = Null();
  const Variant neutral = pipeline->GetFieldValueByAlias("Number");
  EXPECT_EQ(neutral.VarType(), varInteger);
  EXPECT_EQ(neutral.AsInteger(), 0);
}

namespace {

// A pipeline that cannot hold pictures, and says PIC is one while it builds its fields.
class TppPickyPipeline : public TppRowsPipeline {
  KOVAR_CLASS(TppPickyPipeline, TppRowsPipeline)
  using TppRowsPipeline::TppRowsPipeline;
  bool IsDataTypeSupported(TppDataType dataType) override { return dataType != dtGraphic; }
  TppDataType GetFieldDataType(const String& name) override {
    // PIC is a picture only while the fields are being built. At other times the inherited answer
    // holds, so it is the automatic building that runs into the refusal.
    if (GetCreatingFields() && SameText(name, "PIC")) return dtGraphic;
    return inherited::GetFieldDataType(name);
  }
};

}  // namespace

TEST(PipelineFields, ATypeThePipelineRefusesRaisesWithItsClassName) {
  TppPickyPipeline pipeline;
  pipeline.SetData({"PIC"}, {{Variant("x")}});
  pipeline.SetAutoCreateFields(false);
  // Turns the outcome into a text, so one comparison checks both that the call raised and what it
  // said. An exception of another class is not caught and fails the test.
  auto message = [](auto action) -> String {
    try {
      action();
    } catch (const EInvalidPropertyError& e) {
      return e.Message();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { pipeline.DefineField("PIC", dtGraphic, 4); }), "DataType not supported by TppPickyPipeline");
  EXPECT_EQ(pipeline.GetChildCount(), 0);
  const Integer index = pipeline.DefineField("TEXT", dtString, 4);
  TppField* field = pipeline.GetField(index);
  EXPECT_EQ(message([&] { field->SetDataType(dtGraphic); }), "DataType not supported by TppPickyPipeline");
  EXPECT_EQ(field->DataType(), dtString);
  TppField alone(nullptr);
  alone.SetDataType(dtGraphic);  // no pipeline to ask
  EXPECT_EQ(alone.DataType(), dtGraphic);

  // Building fields from the data stops at the refused one, which stays among the children.
  pipeline.Open();
  EXPECT_EQ(message([&] { pipeline.SetAutoCreateFields(true); }), "DataType not supported by TppPickyPipeline");
  // The one child is the refused PIC, so the TEXT field defined by hand is gone and the pointer to
  // it must not be used from here on. The building flag is reset although the call raised.
  EXPECT_EQ(pipeline.GetChildCount(), 1);
  EXPECT_FALSE(pipeline.GetCreatingFields());
}

TEST(PipelineFields, AliasFollowsTheNameAndSearchSettingsExcludeEachOther) {
  TppField field(nullptr);
  field.SetFieldName("AMOUNT");
  EXPECT_EQ(field.FieldAlias(), "AMOUNT");
  field.SetFieldName("TOTAL");
  EXPECT_EQ(field.FieldAlias(), "TOTAL");
  // Until now the alias was just the name repeated: AMOUNT, then TOTAL. An alias set by hand cuts
  // the link, so the change to SUM no longer reaches it.
  field.SetFieldAlias("Total amount");
  field.SetFieldName("SUM");
  EXPECT_EQ(field.FieldAlias(), "Total amount");

  field.SetMandatory(true);
  field.SetShowAllValues(true);
  EXPECT_FALSE(field.Mandatory());
  field.SetMandatory(true);
  EXPECT_FALSE(field.ShowAllValues());

  TppField copy(nullptr);
  EXPECT_FALSE(copy.IsSameField(&field));
  copy.Assign(&field);
  EXPECT_TRUE(copy.IsSameField(&field));
}

TEST(PipelineFields, OnlyADataViewBecomesAPipelinesParent) {
  TComponent form(nullptr);
  auto* view = new TChildPipelinesView(&form);  // a view class of another name
  auto* other = new TppRowsPipeline(&form);
  auto* pipeline = new TppRowsPipeline(&form);
  EXPECT_FALSE(pipeline->HasParent());  // a top-level object of its form
  pipeline->SetDataView(other);
  EXPECT_EQ(pipeline->Parent(), nullptr);
  pipeline->SetDataView(view);
  EXPECT_EQ(pipeline->GetDataView(), view);
  EXPECT_EQ(pipeline->GetParentComponent(), view);
  EXPECT_TRUE(pipeline->HasParent());
  delete view;  // takes its pipelines along
  // The form owned three components; the view and its pipeline are gone, and the unrelated one
  // remains.
  EXPECT_EQ(form.ComponentCount(), 1);
}
