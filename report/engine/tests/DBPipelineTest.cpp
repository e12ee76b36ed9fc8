// The dataset pipeline over real tables through the database layer: rows and values as the
// layer reads them, field types, bookmarks after reopening, searching, opening and closing,
// details the datasets link, blobs, and the in-memory dataset's large integers.
#include <gtest/gtest.h>

#include <algorithm>

#include "adsdb/AdsError.h"
#include "adsdb/AdsTable.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/Streams.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/ReportErrors.h"

namespace {

// A data source and a pipeline over a dataset the test owns.
struct PipelineOver {
  // The source gets its dataset before the pipeline gets the source. The name matters too, because
  // the fields the pipeline builds are named after it. The dataset stays with the caller and is
  // declared before this object in the tests, so it outlives it.
  explicit PipelineOver(TDataSet* dataSet, const String& name = "plGL") {
    source.SetDataSet(dataSet);
    pipeline.SetName(name);
    pipeline.SetDataSource(&source);
  }
  // Declared before the pipeline so that it is destroyed after it; the pipeline can still reach
  // its source while it is being torn down.
  TDataSource source{nullptr};
  TppDBPipeline pipeline{nullptr};
};

// Brings a pipeline to its first record as a fresh run. The state flags are cleared between Open
// and First so that marks left by an earlier traversal, such as the last-record flag, do not carry
// over.
void StartPipelineRun(TppDataPipeline& pipeline) {
  pipeline.Open();
  pipeline.RemoveStateFlags(ppdaAllStates);
  pipeline.First();
}

}  // namespace

class DBPipeline : public PipelineTables {};

TEST_F(DBPipeline, ReadsEveryRowOnceInOrderWithTheLayersValues) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST ORDER BY LINE");
  query->Open();
  std::vector<String> layerRows;
  for (query->First(); !query->Eof(); query->Next())
    layerRows.push_back(query->FieldByName("GLCODE")->AsString() + "|" + query->FieldByName("AMOUNT")->AsString());
  // Closed on purpose: the pipeline has to open the query itself, which the Active check below
  // confirms.
  query->Close();

  PipelineOver over(query.get());
  StartPipelineRun(over.pipeline);
  EXPECT_TRUE(query->Active());
  std::vector<String> pipelineRows;
  int row = 0;
  // The second condition ends the loop at twice the expected number of rows, so an end that is not
  // reported fails the row count instead of hanging the test.
  while (!over.pipeline.GetEOF() && row < 2 * kGlRows) {
    ++row;
    // The field is asked for in lower case while the table defines it in capitals, so this also
    // checks that case is ignored.
    ASSERT_EQ(over.pipeline.GetFieldValue("glcode").AsString(), GlCode(row));
    ASSERT_EQ(over.pipeline.GetFieldValue("LINE").AsInteger(), row);
    const Variant amount = over.pipeline.GetFieldValue("AMOUNT");
    ASSERT_EQ(amount.VarType(), varCurrency);
    // Currency counts in ten-thousandths, so cents are multiplied by 100: 12.34 is 1234 cents and
    // 123400 units. Comparing whole units avoids rounding.
    ASSERT_EQ(amount.AsCurrency().Units(), AmountCents(row) * 100) << row;
    pipelineRows.push_back(over.pipeline.GetFieldAsString("GLCODE") + "|" + over.pipeline.GetFieldAsString("AMOUNT"));
    over.pipeline.Next();
  }
  EXPECT_EQ(row, kGlRows);
  // The last Next runs into the end and must not be counted as one more record.
  EXPECT_EQ(over.pipeline.TraversalCount(), kGlRows);
  EXPECT_EQ(pipelineRows, layerRows);
  EXPECT_TRUE(over.pipeline.State() & ppdaLastRecord);
}

// Asking for the field count is what makes a closed dataset read its definitions; the field
// objects are then built from those. Length and count must be the same before and after opening.
TEST_F(DBPipeline, FieldsAreBuiltFromTheDataSetWithMappedTypes) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST");
  PipelineOver over(query.get());
  // Closed, the dataset reads its definitions for the fields and stays closed.
  EXPECT_EQ(over.pipeline.GetFieldCount(), 10);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(over.pipeline.GetFieldForName("GLCODE")->FieldLength(), 30);
  over.pipeline.Open();
  ASSERT_EQ(over.pipeline.GetFieldCount(), 10);
  // Only the integer field is right-aligned. The currency field stays on the left although it is
  // numeric.
  struct Case {
    const char* name;
    TppDataType type;
    TAlignment alignment;
  } cases[] = {{"DEBIT_CREDIT", dtString, taLeftJustify}, {"AMOUNT", dtCurrency, taLeftJustify},
               {"LINE", dtInteger, taRightJustify},       {"GLCODE", dtString, taLeftJustify}};
  for (const Case& c : cases) {
    TppField* field = over.pipeline.GetFieldForName(c.name);
    ASSERT_NE(field, nullptr) << c.name;
    EXPECT_EQ(field->DataType(), c.type) << c.name;
    EXPECT_EQ(field->Alignment(), c.alignment) << c.name;
    EXPECT_EQ(field->FieldAlias(), c.name);
    EXPECT_EQ(over.pipeline.GetFieldDataType(c.name), c.type) << c.name;
  }
  EXPECT_EQ(over.pipeline.GetFieldForName("GLCODE")->FieldLength(), 30);
  // Field names are numbered from 1 while GetField counts from 0, so field 0 of plGL is
  // plGLppField1.
  EXPECT_EQ(over.pipeline.GetField(0)->Name(), "plGLppField1");
  // Names the dataset does not know give neutral answers.
  EXPECT_EQ(over.pipeline.GetFieldDataType("NOSUCH"), dtNotKnown);
  EXPECT_TRUE(over.pipeline.GetFieldValue("NOSUCH").IsNull());
  EXPECT_EQ(over.pipeline.GetFieldAsString("NOSUCH"), "");
  EXPECT_TRUE(over.pipeline.GetFieldIsNull("NOSUCH"));
}

// Unlike GetFieldCount, asking for a data type does not make the dataset read its definitions. A
// query that has not been opened yet therefore answers dtNotKnown, and the same question gets
// dtCurrency after it was opened and closed once.
TEST_F(DBPipeline, TheTypeOfAFieldIsAnsweredWithoutOpeningTheData) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST");
  PipelineOver over(query.get());
  EXPECT_EQ(over.pipeline.GetFieldDataType("AMOUNT"), dtNotKnown);
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(over.pipeline.GetActive());
  // Once the dataset has read its definitions it answers from them, still closed.
  query->Open();
  query->Close();
  EXPECT_EQ(over.pipeline.GetFieldDataType("AMOUNT"), dtCurrency);
  EXPECT_FALSE(query->Active());
  // Knowing the type does not mean there is a value: with the data closed, the variant is null and
  // the number is 0.
  EXPECT_TRUE(over.pipeline.GetFieldValue("AMOUNT").IsNull());
  EXPECT_EQ(over.pipeline.GetFieldAsDouble("AMOUNT"), 0);
}

TEST_F(DBPipeline, GotoBookmarkCountsTheTraversedRecordsAfterTheDataWasReopened) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST ORDER BY LINE");
  PipelineOver over(query.get());
  StartPipelineRun(over.pipeline);
  // First stands on row 1, so five steps lead to row 6, the row both kinds of bookmark must find
  // again.
  for (int i = 0; i < 5; ++i) over.pipeline.Next();
  const TppBookmark bookmark = over.pipeline.GetBookmark();
  ASSERT_FALSE(bookmark.empty());
  const Integer traversed = over.pipeline.TraversalCount();
  EXPECT_EQ(over.pipeline.GetFieldAsString("GLCODE"), GlCode(6));

  query->Close();
  EXPECT_EQ(over.pipeline.State(), 0);  // closing the data closes the pipeline
  query->Open();
  // Two bookmarks are tried: one taken before the dataset was reopened and an empty one. Neither
  // marks a position in the reopened data, so the traversal count has to lead back to row 6.
  for (const TppBookmark& stale : {bookmark, TppBookmark()}) {
    // Moving to the last row first makes sure that a GotoBookmark which did nothing would be
    // noticed.
    query->Last();
    over.pipeline.SetTraversalCount(traversed);
    over.pipeline.GotoBookmark(stale);
    EXPECT_EQ(over.pipeline.GetFieldAsString("GLCODE"), GlCode(6));
  }
}

TEST_F(DBPipeline, LocateIgnoresCaseAndCutsAKeyLongerThanTheField) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST");
  PipelineOver over(query.get());
  EXPECT_TRUE(over.pipeline.Locate("GLDESC", Variant("desc 0042"), loCaseInsensitive));
  EXPECT_TRUE(query->Active());  // a closed dataset is opened for the search
  EXPECT_EQ(query->FieldByName("GLCODE")->AsString(), GlCode(42));
  // The same key that was just found now fails, because without the option the capitals in the
  // stored text count.
  EXPECT_FALSE(over.pipeline.Locate("GLDESC", Variant("desc 0042"), 0));
  // A key stored in the field was cut to its size when written; the search cuts it the same way.
  EXPECT_TRUE(over.pipeline.Locate("COST_CENTRE", Variant(CostCentre(7) + "XYZ"), 0));
  EXPECT_EQ(query->FieldByName("GLCODE")->AsString(), GlCode(7));
  // An unknown field name gives false, not an exception.
  EXPECT_FALSE(over.pipeline.Locate("NOSUCH", Variant("x"), 0));
}

TEST_F(DBPipeline, OpeningAndClosingTheDataSetFollowTheSettings) {
  CreateGlCost();
  auto query = Query("SELECT * FROM GLCOST");
  PipelineOver over(query.get());
  over.pipeline.Open();
  EXPECT_TRUE(query->Active());
  over.pipeline.Close();
  EXPECT_TRUE(query->Active());  // CloseDataSource is off by default
  // From here on, closing the pipeline also closes the dataset. That closing is reported back to
  // the pipeline while its own Close is still running, which is why the events are counted below.
  over.pipeline.SetCloseDataSource(true);
  TppEventRecorder recorder;
  over.pipeline.AddEventNotify(&recorder);
  over.pipeline.Close();
  EXPECT_FALSE(query->Active());
  // The dataset closing under the pipeline does not close it a second time.
  EXPECT_EQ(std::count(recorder.Ids.begin(), recorder.Ids.end(), ppEvent::PipelineClose), 1);
  EXPECT_EQ(std::count(recorder.Ids.begin(), recorder.Ids.end(), ppEvent::PipelineBeforeClose), 1);
  over.pipeline.SetOpenDataSource(false);
  over.pipeline.Open();
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(over.pipeline.GetActive());
  // Opening the dataset elsewhere makes the pipeline active and tells the subscribers.
  recorder.Ids.clear();
  query->Open();
  EXPECT_TRUE(over.pipeline.GetActive());
  EXPECT_NE(std::find(recorder.Ids.begin(), recorder.Ids.end(), ppEvent::PipelineDataSourceChange), recorder.Ids.end());
}

// The query is opened directly first to learn the message the layer gives for a table that does
// not exist. The pipeline must then raise EDataError with exactly that text.
TEST_F(DBPipeline, AnOpeningFailureIsADataErrorWithTheLayersMessage) {
  auto query = Query("SELECT * FROM NOSUCH");
  String layerMessage;
  try {
    query->Open();
  } catch (const Exception& e) {
    layerMessage = e.Message();
  }
  // An empty message would make the comparison below meaningless, so the test stops here if the
  // direct opening did not fail with a text.
  ASSERT_FALSE(layerMessage.empty());
  PipelineOver over(query.get());
  try {
    over.pipeline.Open();
    FAIL() << "no error";
  } catch (const EDataError& e) {
    EXPECT_EQ(e.Message(), layerMessage);
  }
}

TEST_F(DBPipeline, ATableWhoseMasterSourceIsAPipelinesDataSourceBecomesItsDetail) {
  CreateOrders();
  auto orders = Table("ORDERS");
  orders->SetName("Orders");
  orders->SetIndexFieldNames("ORDERNO");
  auto lines = Table("LINES");
  lines->SetName("Lines");
  PipelineOver master(orders.get(), "plOrders");
  lines->SetIndexFieldNames("ORDERNO");
  // The link is made between the datasets alone; no pipeline is told about it. The detail pipeline
  // can find its master because this source is also the data source of the master pipeline.
  lines->SetMasterSource(&master.source);
  lines->SetMasterFields("ORDERNO");
  PipelineOver detail(lines.get(), "plLines");

  TppDataPipelineList list;
  list.AddPipeline(&master.pipeline);
  list.AddPipeline(&detail.pipeline);
  master.pipeline.Open();
  detail.pipeline.Open();
  // Both pipelines are in the list and open before the first PrepareTraversal, since each one is
  // given the whole list to find its relatives in.
  for (int i = 0; i < list.Count(); ++i) list.GetPipeline(i)->PrepareTraversal(&list);
  EXPECT_EQ(detail.pipeline.MasterDataPipeline(), &master.pipeline);
  // The detail knows its master but has no field links, because the dataset limits its own rows.
  // With no links, IsDetail is false even though a master is set.
  EXPECT_EQ(detail.pipeline.GetLinkCount(), 0);
  EXPECT_FALSE(detail.pipeline.IsDetail());
  ASSERT_EQ(master.pipeline.DetailPipelines().size(), 1u);

  // The master skips the orders without lines; the lines come from the dataset's own range.
  String walk;
  master.pipeline.RemoveStateFlags(ppdaAllStates);
  master.pipeline.First();
  while (!master.pipeline.GetEOF()) {
    walk += master.pipeline.GetFieldAsString("ORDERNO") + ":";
    // The inner loop walks the table itself and not the detail pipeline. Each move of the master
    // changes the table's range, so First to Eof covers just the lines of the current order.
    for (lines->First(); !lines->Eof(); lines->Next()) walk += lines->FieldByName("ITEM")->AsString() + ",";
    master.pipeline.Next();
  }
  // O02, O04 and O06 have no lines and are missing, because skipping such masters is the setting
  // in force unless it is switched off.
  EXPECT_EQ(walk, "O01:I11,I12,O03:I31,I32,I33,O05:I51,I52,");
}

TEST_F(DBPipeline, MasterDetailOverTwoTablesGivesTheRowsOfAnOuterJoin) {
  CreateOrders();
  // What SQL answers, orders without lines included.
  auto join = Query(
      "SELECT o.ORDERNO, l.ITEM FROM ORDERS o LEFT OUTER JOIN LINES l ON l.ORDERNO = o.ORDERNO "
      "ORDER BY o.ORDERNO, l.LINENO",
      "Join");
  join->Open();
  String expected;
  String current;
  for (join->First(); !join->Eof(); join->Next()) {
    const String order = join->FieldByName("ORDERNO")->AsString();
    // A new order number starts a group and a repeated one adds a comma. The rows O01/I11, O01/I12
    // and O02/null thus become O01:I11,I12|O02: with nothing after the last colon.
    if (order != current) {
      expected += (expected.empty() ? "" : "|") + order + ":";
      current = order;
    } else {
      expected += ",";
    }
    if (!join->FieldByName("ITEM")->IsNull()) expected += join->FieldByName("ITEM")->AsString();
  }
  // The join's answer is pinned to a literal first, so the pipelines are not measured against a
  // query that is itself wrong.
  ASSERT_EQ(expected, "O01:I11,I12|O02:|O03:I31,I32,I33|O04:|O05:I51,I52|O06:");

  auto orders = Query("SELECT * FROM ORDERS ORDER BY ORDERNO", "OrdersQuery");
  auto lines = Query("SELECT * FROM LINES ORDER BY ORDERNO, LINENO", "LinesQuery");
  PipelineOver master(orders.get(), "plOrders");
  PipelineOver detail(lines.get(), "plLines");
  detail.pipeline.SetMasterDataPipeline(&master.pipeline);
  // Keeps orders without lines in the traversal, as the outer join does; otherwise O02, O04 and
  // O06 would be missing from the walk.
  detail.pipeline.SetSkipWhenNoRecords(false);
  auto* link = new TppMasterFieldLink(nullptr);
  link->SetMasterFieldName("ORDERNO");
  link->SetDetailFieldName("ORDERNO");
  // The link takes effect through its parent, the detail pipeline, and is in place before the
  // traversal is prepared.
  link->SetParent(&detail.pipeline);
  TppDataPipelineList list;
  list.AddPipeline(&master.pipeline);
  list.AddPipeline(&detail.pipeline);
  master.pipeline.Open();
  detail.pipeline.Open();
  for (int i = 0; i < list.Count(); ++i) list.GetPipeline(i)->PrepareTraversal(&list);

  // The second pass starts with the detail at the end of its data, so it checks that the master
  // brings the detail back to the right rows.
  for (int pass = 0; pass < 2; ++pass) {
    String walk;
    master.pipeline.RemoveStateFlags(ppdaAllStates);
    master.pipeline.First();
    while (!master.pipeline.GetEOF()) {
      walk += (walk.empty() ? "" : "|") + master.pipeline.GetFieldAsString("ORDERNO") + ":";
      String items;
      // The detail is not sent to its first record here: each move of the master places it. Its
      // GetEOF turns true at the end of the current order's lines, not just at the end of the
      // query.
      while (!detail.pipeline.GetEOF()) {
        items += (items.empty() ? "" : ",") + detail.pipeline.GetFieldAsString("ITEM");
        detail.pipeline.Next();
      }
      walk += items;
      master.pipeline.Next();
    }
    EXPECT_EQ(walk, expected) << "pass " << pass;
  }
}

TEST_F(DBPipeline, ABlobGoesToAndFromAStreamByteForByte) {
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("DATA", ADS_BINARY).AddField("NAME", ADS_STRING, 10);
  Create("BLOBS", d);
  {
    // Written through the layer, blob included: the layer cannot yet read a binary field
    // that a raw append left unwritten.
    auto writer = Table("BLOBS");
    writer->Open();
    writer->Append();
    writer->FieldByName("ID")->SetAsInteger(1);
    writer->FieldByName("NAME")->SetAsString("FIRST");
    writer->FieldByName("DATA")->SetAsString("old");
    writer->Post();
  }

  std::string bytes;
  // Since 37 is odd, the first 256 bytes run through every byte value once, zero included.
  // Treating the data as text or stopping at a zero byte would therefore change the result.
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
  auto table = Table("BLOBS");
  PipelineOver over(table.get(), "plBlobs");
  StartPipelineRun(over.pipeline);
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  // Writing left the position at the end of the stream; it goes back to 0 so that copying starts
  // with the first byte.
  in.SetPosition(0);
  over.pipeline.Edit();
  over.pipeline.CopyStreamToField("DATA", in);
  over.pipeline.Post();
  // Closing here and reading through another table object shows that the blob reached the table
  // and is not just held in this one's buffer.
  table->Close();

  auto reader = Table("BLOBS");
  reader->Open();
  EXPECT_EQ(reader->FieldByName("DATA")->AsString(), bytes);
  // Only the table is opened again. The pipeline follows its dataset, so it can copy the field
  // without an Open of its own.
  table->Open();
  TMemoryStream out;
  over.pipeline.CopyFieldToStream("DATA", out);
  ASSERT_EQ(out.Size(), static_cast<Int64>(bytes.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), bytes.size()), bytes);
  EXPECT_EQ(over.pipeline.GetFieldDataType("DATA"), dtBLOB);
  EXPECT_NE(over.pipeline.GetFieldAsPicture("DATA"), nullptr);
  // A blob has no variant value, although the field is filled; its content is reached as a stream
  // or a picture.
  EXPECT_TRUE(over.pipeline.GetFieldValue("DATA").IsNull());
  // Any other field writes its text.
  TMemoryStream text;
  over.pipeline.CopyFieldToStream("NAME", text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size())), "FIRST");
}

TEST(DBPipelineMemory, ALargeIntegerIsReadWhole) {
  TMemDataSet data;
  data.FieldDefs()->Add("BIG", ftLargeint);
  data.FieldDefs()->Add("SMALL", ftInteger);
  data.Open();
  data.Append();
  // The number is above 2147483647, the largest 32-bit signed integer. Passing it through 32 bits
  // would leave 705032704, which the comparison would catch.
  data.FieldByName("BIG")->SetAsLargeInt(5000000000LL);
  data.FieldByName("SMALL")->SetAsInteger(-7);
  data.Post();
  PipelineOver over(&data, "plMemory");
  StartPipelineRun(over.pipeline);
  EXPECT_EQ(over.pipeline.GetFieldDataType("BIG"), dtLargeInt);
  const Variant big = over.pipeline.GetFieldValue("BIG");
  EXPECT_EQ(big.VarType(), varInt64);
  EXPECT_EQ(big.AsInt64(), 5000000000LL);
  const Variant small = over.pipeline.GetFieldValue("SMALL");
  EXPECT_EQ(small.VarType(), varInteger);
  EXPECT_EQ(small.AsInteger(), -7);
}

TEST(DBPipelineMemory, TypesMapByTheFieldTypeTable) {
  // Some pairs are easy to get wrong: ftWord and ftAutoInc become dtLongint and not dtInteger,
  // ftFmtMemo is a plain blob while ftMemo stays a memo, and ftUnknown gives dtString rather than
  // dtNotKnown.
  struct Case {
    TFieldType fieldType;
    TppDataType dataType;
  } cases[] = {{ftSmallint, dtInteger}, {ftInteger, dtInteger},   {ftWord, dtLongint},     {ftAutoInc, dtLongint},
               {ftBoolean, dtBoolean},  {ftFloat, dtDouble},      {ftBCD, dtDouble},       {ftCurrency, dtCurrency},
               {ftDate, dtDate},        {ftTime, dtTime},         {ftDateTime, dtDateTime}, {ftBytes, dtBLOB},
               {ftBlob, dtBLOB},        {ftFmtMemo, dtBLOB},      {ftMemo, dtMemo},        {ftGraphic, dtGraphic},
               {ftLargeint, dtLargeInt}, {ftString, dtString},    {ftFixedChar, dtString}, {ftUnknown, dtString},
               {ftGuid, dtString}};
  for (const Case& c : cases) EXPECT_EQ(ppFieldTypeToDataType(c.fieldType), c.dataType) << FieldTypeName(c.fieldType);
}

TEST(DBPipelineMemory, PersistentFieldsKeepTheirTypeUnlessItIsNotKnown) {
  TMemDataSet data;
  FillNumberedRows(data, "People", 2);
  PipelineOver over(&data, "plPeople");
  // Switched off before the fields are defined, so the pipeline works with these two and builds
  // none from the dataset.
  over.pipeline.SetAutoCreateFields(false);
  over.pipeline.DefineField("ID", dtNotKnown, 4);
  over.pipeline.DefineField("NAME", dtMemo, 10);
  // The definition left this type open, so the dataset's own answer is used; for NAME the defined
  // dtMemo wins.
  EXPECT_EQ(over.pipeline.GetFieldDataType("ID"), dtInteger);
  EXPECT_EQ(over.pipeline.GetFieldDataType("NAME"), dtMemo);
  EXPECT_EQ(over.pipeline.GetFieldSize("NAME"), 10);
  StartPipelineRun(over.pipeline);
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "R1");
}

TEST(DBPipelineMemory, AFreedDataSourceOrDataSetIsLetGo) {
  auto data = std::make_unique<TMemDataSet>();
  FillNumberedRows(*data, "People", 2);
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(data.get());
  TppDBPipeline pipeline(nullptr);
  pipeline.SetDataSource(source.get());
  StartPipelineRun(pipeline);
  EXPECT_EQ(pipeline.State(), ppdaFirstRecord);
  // The dataset is destroyed while the source still refers to it. The pipeline must return to
  // state 0 and answer null instead of reading from the destroyed object.
  data.reset();
  EXPECT_EQ(pipeline.State(), 0);
  EXPECT_FALSE(pipeline.GetActive());
  EXPECT_TRUE(pipeline.GetFieldValue("ID").IsNull());
  source.reset();
  EXPECT_EQ(pipeline.DataSource(), nullptr);
  EXPECT_EQ(pipeline.DataSet(), nullptr);
  pipeline.Open();  // nothing to open: no error
  EXPECT_FALSE(pipeline.GetActive());
}

TEST(DBPipelineMemory, AChildPipelineOwnsTheFieldsItBuilds) {
  TMemDataSet data;
  FillNumberedRows(data, "People", 1);
  TComponent form(nullptr);
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  auto* child = new TppChildDBPipeline(&form);
  child->SetName("plChild");
  child->SetDataSource(&source);
  ASSERT_EQ(child->GetFieldCount(), 2);
  // The child kind owns its fields itself, so the form still counts one component. With the plain
  // kind they belong to the form, where they need names that are unique there.
  EXPECT_EQ(child->GetField(0)->Owner(), child);
  EXPECT_EQ(form.ComponentCount(), 1);
  auto* plain = new TppDBPipeline(&form);
  plain->SetName("plPlain");
  plain->SetDataSource(&source);
  ASSERT_EQ(plain->GetFieldCount(), 2);
  EXPECT_EQ(plain->GetField(1)->Owner(), &form);
  EXPECT_EQ(plain->GetField(1)->Name(), "plPlainppField2");
  // Closing the data drops the fields built from it; they are built again when it opens.
  data.Close();
  EXPECT_EQ(plain->GetChildCount(), 0);
  // Before closing, the form held the two pipelines and the plain pipeline's two fields, four
  // components; dropping the fields leaves two.
  EXPECT_EQ(form.ComponentCount(), 2);
  data.Open();
  EXPECT_EQ(plain->GetFieldCount(), 2);
}

TEST(DBPipelineMemory, WritesRunTheHookAndTrimmingIsASetting) {
  TMemDataSet data;
  FillNumberedRows(data, "People", 2);
  PipelineOver over(&data, "plPeople");
  StartPipelineRun(over.pipeline);
  std::vector<String> written;
  // The hook is one setting for all pipelines and captures a local vector by reference. It has to
  // be cleared before the test ends, or a later write would reach a vector that is gone.
  TppDBPipeline::AfterWriteHook() = [&](TppDBPipeline* pipeline, TDataSet* dataSet) {
    written.push_back(pipeline->Name() + ":" + dataSet->Name());
  };
  over.pipeline.Edit();
  over.pipeline.SetFieldValue("NAME", Variant("X  "));
  over.pipeline.Post();
  // One entry after three calls: Edit and SetFieldValue do not run the hook, only Post does.
  // Delete adds the second entry further down.
  EXPECT_EQ(written, std::vector<String>{"plPeople:People"});
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "X  ");
  // The same stored text now reads without its trailing blanks, with no write in between, so
  // trimming happens on reading. This setting is shared by all pipelines too and is put back at
  // the end.
  TppDBPipeline::TrimStringValues() = true;
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "X");
  over.pipeline.Delete();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(data.RecordCount(), 1);
  TppDBPipeline::TrimStringValues() = false;
  TppDBPipeline::AfterWriteHook() = nullptr;
}

// Fields are found once by name and remembered; what is remembered never outlives the fields.
TEST(DBPipelineMemory, RememberedFieldsFollowTheDataSetsFields) {
  TMemDataSet first;
  FillNumberedRows(first, "People", 2);
  PipelineOver over(&first, "plPeople");
  StartPipelineRun(over.pipeline);
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "R1");
  EXPECT_EQ(over.pipeline.GetFieldValue("name").AsString(), "R1");
  EXPECT_TRUE(over.pipeline.GetFieldValue("NOSUCH").IsNull());
  over.pipeline.Next();
  // What is remembered is the field, not its value, so after Next the same lookup must give the
  // new record's text.
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "R2");

  // Reopening makes the dataset's fields anew.
  first.Close();
  EXPECT_TRUE(over.pipeline.GetFieldValue("NAME").IsNull());
  first.Open();
  first.Last();
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "R2");
  EXPECT_EQ(over.pipeline.GetFieldDataType("ID"), dtInteger);

  // The data source handed another open dataset: its fields, and the first's may go.
  auto second = std::make_unique<TMemDataSet>();
  FillNumberedRows(*second, "Others", 1);
  second->Edit();
  // The text differs from R1 and R2, so a value still read through a field of the first dataset
  // would be recognised.
  second->FieldByName("NAME")->SetAsString("Other");
  second->Post();
  over.source.SetDataSet(second.get());
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "Other");
  // The source returns to the first dataset before the second is destroyed, so the next read must
  // not go through a field remembered from the second. The first still stands on its last row,
  // hence R2.
  over.source.SetDataSet(&first);
  second.reset();
  EXPECT_EQ(over.pipeline.GetFieldValue("NAME").AsString(), "R2");
}
