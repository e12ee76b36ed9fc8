// The dataset models a range is filled from: masters and their details walked level by level,
// and the texts each row gives.
#include <gtest/gtest.h>

#include "office/DataSetModel.h"
#include "office/tests/ModelTables.h"
#include "office/tests/TestOffice.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/EventLog.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// Masters, their details and the details' details in a temporary table folder. MASTER holds
// K1 and K2, MASTERS3 holds K1, K3 (no details) and K2; K1 has two details, K2 one; the
// details' own details: S1 two, S2 none, S3 one.
class Models : public ModelTables {
 protected:
  void SetUp() override {
    ModelTables::SetUp();
    RegisterOfficeTestClasses();
    Table("MASTER", {"NAME", "KEY"}, {{"M1", "K1"}, {"M2", "K2"}}, "");
    Table("MASTERS3", {"NAME", "KEY"}, {{"M1", "K1"}, {"M3", "K3"}, {"M2", "K2"}}, "");
    Table("DETAIL", {"LINE", "KEY", "SUBKEY"}, {{"d11", "K1", "S1"}, {"d12", "K1", "S2"}, {"d21", "K2", "S3"}}, "KEY");
    Table("SUB", {"TEXT", "SUBKEY"}, {{"x1", "S1"}, {"x2", "S1"}, {"x3", "S3"}}, "SUBKEY");
  }
  TAdsTable* Open(const char* name, TAdsTable* master = nullptr, const char* key = nullptr) {
    return OpenTable(name, master, key);
  }
  // The vector owns the models. A detail model is built as an argument of the call, so it already
  // exists when its master's model is made.
  TOpDataSetModel* Model(TDataSet* dataset, TOpDataSetModel* detail = nullptr) {
    models.push_back(std::make_unique<TOpDataSetModel>(nullptr));
    models.back()->SetDataset(dataset);
    models.back()->SetDetailModel(detail);
    return models.back().get();
  }
  // Gives level, first column and column count of the current row: "2 d11 3" is a row one level
  // down in a table of three columns. The count changes with the level, so it shows which dataset
  // answered.
  static String Row(IOpDataModel& m) {
    Variant v;
    Integer mode = -1;
    m.GetData(0, 0, v, mode);
    return IntToStr(m.GetLevel()) + " " + v.AsString() + " " + IntToStr(m.GetColumnCount());
  }
  static std::vector<String> Forward(IOpDataModel& m) {
    std::vector<String> rows;
    // The cap of 50 rows turns a walk that never ends into a failed comparison instead of a hang.
    for (m.First(); !m.Eof() && rows.size() < 50; m.Next()) rows.push_back(Row(m));
    return rows;
  }
  static std::vector<String> Backward(IOpDataModel& m) {
    std::vector<String> rows;
    for (m.Last(); !m.Bof() && rows.size() < 50; m.Prior()) rows.push_back(Row(m));
    return rows;
  }
  void TearDown() override {
    // The models must go before the base's teardown; left to the member's own destruction, they
    // would outlive it.
    models.clear();
    ModelTables::TearDown();
  }
  std::vector<std::unique_ptr<TOpDataSetModel>> models;
};

// A dataset of four fields: a text with a label of its own, money, a code shown through a
// handler, and a memo.
class TValues : public TObject {
  KOVAR_CLASS(TValues, TObject)
  TMemDataSet ds;
  TValues() {
    ds.FieldDefs()->Add("NAME", ftString, 10);
    ds.FieldDefs()->Add("AMOUNT", ftCurrency);
    ds.FieldDefs()->Add("CODE", ftInteger);
    ds.FieldDefs()->Add("NOTE", ftMemo);
    ds.Open();
    ds.FieldByName("NAME")->SetDisplayLabel("Employee");
    ds.FieldByName("CODE")->OnGetText = TFieldGetTextEvent(this, &TValues::CodeText);
    // Two rows that differ only in their memo. The second is never given one, so its field stays
    // null rather than holding an empty text.
    for (const char* note : {"long note", ""}) {
      ds.Append();
      ds.FieldByName("NAME")->SetAsString("Ann");
      // Currency units are ten-thousandths: 1234500 is 123.45.
      ds.FieldByName("AMOUNT")->SetAsCurrency(Currency::FromUnits(1234500));
      ds.FieldByName("CODE")->SetAsInteger(7);
      if (*note) ds.FieldByName("NOTE")->SetAsString(note);
      ds.Post();
    }
    ds.First();
  }
  // The prefix records which of the two texts the caller asked for, so a test can tell the edit
  // text from the display text.
  void CodeText(TField* Sender, String& Text, bool DisplayText) {
    Text = (DisplayText ? "shown " : "edited ") + Sender->AsString();
  }
};

std::vector<String> Texts(const Variant& row) {
  std::vector<String> out;
  for (int i = VarArrayLowBound(row, 1); i <= VarArrayHighBound(row, 1); ++i) {
    // Marks an element that was never filled, which would otherwise look the same as an empty
    // text.
    out.push_back(row[i].IsEmpty() ? String("<empty>") : row[i].AsString());
  }
  return out;
}

}  // namespace

TEST_F(Models, WalksRowsWithTheirDetailsOneLevelDeeper) {
  TAdsTable* master = Open("MASTER");
  EXPECT_EQ(Forward(*Model(master)), (std::vector<String>{"1 M1 2", "1 M2 2"}));

  TAdsTable* detail = Open("DETAIL", master, "KEY");
  TOpDataSetModel* withDetail = Model(master, Model(detail));
  EXPECT_EQ(Forward(*withDetail), (std::vector<String>{"1 M1 2", "2 d11 3", "2 d12 3", "1 M2 2", "2 d21 3"}));
  // Backward is not the mirror of forward. Masters and details each run in reverse, but a master
  // still comes before its own details: M1, d12, d11, where a mirror would give d12, d11, M1.
  EXPECT_EQ(Backward(*withDetail), (std::vector<String>{"1 M2 2", "2 d21 3", "1 M1 2", "2 d12 3", "2 d11 3"}));
}

TEST_F(Models, AMasterWithoutDetailsIsFollowedByTheNextMaster) {
  TAdsTable* master = Open("MASTERS3");
  TAdsTable* detail = Open("DETAIL", master, "KEY");
  TOpDataSetModel* model = Model(master, Model(detail));
  // M3 has no details, so the walk must step straight on to M2. Taking the empty detail set for
  // the end would lose M2 and d21; the backward walk has to pass M3 in the same way to reach M1.
  EXPECT_EQ(Forward(*model), (std::vector<String>{"1 M1 2", "2 d11 3", "2 d12 3", "1 M3 2", "1 M2 2", "2 d21 3"}));
  EXPECT_EQ(Backward(*model), (std::vector<String>{"1 M2 2", "2 d21 3", "1 M3 2", "1 M1 2", "2 d12 3", "2 d11 3"}));
}

TEST_F(Models, DetailsOfDetailsGoAThirdLevelDown) {
  TAdsTable* master = Open("MASTER");
  TAdsTable* detail = Open("DETAIL", master, "KEY");
  TAdsTable* sub = Open("SUB", detail, "SUBKEY");
  TOpDataSetModel* model = Model(master, Model(detail, Model(sub)));
  // The walk climbs back as each level runs out: x2 is followed by d12 one level up, and d12,
  // whose key S2 has no rows below it, by M2 on the first level. At x3 all three levels end
  // together.
  EXPECT_EQ(Forward(*model), (std::vector<String>{"1 M1 2", "2 d11 3", "3 x1 2", "3 x2 2", "2 d12 3", "1 M2 2",
                                                  "2 d21 3", "3 x3 2"}));
  // Once the walk is over, the model is back on its own level and no longer answers for a detail.
  EXPECT_EQ(model->GetLevel(), 1);
}

TEST_F(Models, DataComesFromTheDetailRowWhileInDetail) {
  TAdsTable* master = Open("MASTER");
  TAdsTable* detail = Open("DETAIL", master, "KEY");
  TOpDataSetModel* model = Model(master, Model(detail));
  model->First();
  // The step from M1 goes into its details, to d11, and not to M2.
  model->Next();
  ASSERT_TRUE(model->InDetail());
  Variant value;
  Integer mode = -1;
  model->GetData(2, 1, value, mode);
  EXPECT_EQ(mode, 1);
  // Mode 1 gives the whole row whatever column is passed: 2 was asked for, yet the row starts at
  // d11. The array has one element more than there are columns, and it stays empty.
  EXPECT_EQ(Texts(value), (std::vector<String>{"d11", "K1", "S1", "<empty>"}));
  // The headers are always this model's own.
  model->GetColumnHeaders(value);
  // The headers have no such extra element: two columns give two names, although the current row
  // is a detail with three.
  EXPECT_EQ(Texts(value), (std::vector<String>{"NAME", "KEY"}));
  EXPECT_TRUE(model->HasDetail());
  EXPECT_EQ(model->GetSupportedModes(), 3);
  EXPECT_EQ(model->QueryReserved(), 0);
}

TEST_F(Models, TextsAreTheFieldsEditTexts) {
  TValues values;
  TOpDataSetModel model(nullptr);
  model.SetDataset(&values.ds);
  Variant value;
  Integer mode = -1;
  model.GetColumnHeaders(value);
  EXPECT_EQ(value.VarType(), varArray | varOleStr);
  EXPECT_EQ(Texts(value), (std::vector<String>{"Employee", "AMOUNT", "CODE", "NOTE"}));
  model.GetData(0, 1, value, mode);
  // The code comes through its handler as "edited 7", which shows that the edit text is asked for.
  // The memo is a marker here, not its content.
  EXPECT_EQ(Texts(value), (std::vector<String>{"Ann", "123.45", "edited 7", "(MEMO)", "<empty>"}));
  model.GetData(1, 0, value, mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(value.VarType(), varOleStr);
  EXPECT_EQ(value.AsString(), "123.45");
  model.Next();
  model.GetData(3, 0, value, mode);
  // This row's memo is null, and the marker's spelling says so: "(Memo)" here against "(MEMO)" for
  // the row that has a note.
  EXPECT_EQ(value.AsString(), "(Memo)");
  model.SetWantFullMemos(true);
  model.First();
  model.GetData(3, 0, value, mode);
  // With full memos wanted, the same field gives its content instead of the marker.
  EXPECT_EQ(value.AsString(), "long note");
  try {
    model.GetData(0, 2, value, mode);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Model does not support requested mode.");
  }
}

TEST_F(Models, WithoutADatasetNothingMovesAndReadingIsRefused) {
  TOpDataSetModel model(nullptr);
  // Starts with a value, so that the Null below is seen to be assigned.
  Variant value = Variant(1);
  Integer mode = -1;
  model.GetColumnHeaders(value);
  EXPECT_TRUE(value.IsNull());
  model.GetData(0, 1, value, mode);
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(value.IsEmpty());
  // The mode is checked even when there is no dataset to read from.
  EXPECT_THROW(model.GetData(0, 5, value, mode), Exception);
  model.First();
  model.Next();
  // Eof stays false without a dataset, so a loop that waits for it must not start unless BeginRead
  // has gone through.
  EXPECT_FALSE(model.Eof());
  EXPECT_EQ(model.GetColumnCount(), 0);
  // An EndRead without a BeginRead is accepted and raises nothing.
  model.EndRead();
  try {
    model.BeginRead();
    ADD_FAILURE() << "no exception";
  } catch (const EModelException& e) {
    EXPECT_EQ(e.Message(), "Model Dataset must be assigned first.");
  }
  TMemDataSet closed;
  closed.FieldDefs()->Add("ID", ftInteger);
  model.SetDataset(&closed);
  try {
    model.BeginRead();
    ADD_FAILURE() << "no exception";
  } catch (const EModelException& e) {
    EXPECT_EQ(e.Message(), "Model Dataset must first be opened.");
  }
  // The dataset is declared after the model and so destroyed before it; the link is cut while both
  // exist.
  model.SetDataset(nullptr);
}

TEST_F(Models, ReadingReturnsToTheRecordAndQuietensControlsOnlyWithoutDetail) {
  for (bool withDetail : {false, true}) {
    SCOPED_TRACE(withDetail ? "with a detail model" : "without");
    TMemDataSet ds;
    FillNumberedRows(ds, "People", 4);
    // Leaves the first record, so that ID 2 after the walk proves a return to where reading began
    // and not merely to the start.
    ds.Next();
    TEventLog log;
    TDataSource source;
    source.SetDataSet(&ds);
    TLogLink link(log);
    link.SetDataSource(&source);
    TMemDataSet other;
    FillNumberedRows(other, "Other", 1);
    TOpDataSetModel detail(nullptr);
    detail.SetDataset(&other);
    TOpDataSetModel model(nullptr);
    model.SetDataset(&ds);
    if (withDetail) model.SetDetailModel(&detail);
    log.Entries.clear();
    model.BeginRead();
    for (model.First(); !model.Eof(); model.Next()) {
    }
    // Counted before EndRead, whose own notification has to be told apart from those of the walk.
    const size_t during = log.Entries.size();
    model.EndRead();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    if (withDetail) {
      // With a detail model the controls are not held back, so the walk's moves reach the linked
      // log.
      EXPECT_GT(during, 0u);
    } else {
      EXPECT_EQ(during, 0u);
      // The whole walk shows up as a single change, sent when EndRead releases the controls.
      EXPECT_EQ(log.Entries, (std::vector<String>{"link:DataSetChanged"}));
    }
  }
}

TEST_F(Models, LinksRefuseCirclesAndClearWhenTheirTargetGoes) {
  auto dataset = std::make_unique<TMemDataSet>();
  auto detail = std::make_unique<TOpDataSetModel>(nullptr);
  TOpDataSetModel model(nullptr);
  model.SetDataset(dataset.get());
  model.SetDetailModel(detail.get());
  for (TOpDataSetModel* back : {&model}) {
    try {
      // Linking a model to itself is the shortest circle and is refused like the longer one below.
      model.SetDetailModel(back);
      ADD_FAILURE() << "no exception";
    } catch (const EModelException& e) {
      EXPECT_EQ(e.Message(), "Circular Model link not allowed.");
    }
  }
  // A longer circle would walk without end as well.
  EXPECT_THROW(detail->SetDetailModel(&model), EModelException);
  // A refused link changes nothing: the detail still has none, and the model keeps the one it had.
  EXPECT_EQ(detail->DetailModel(), nullptr);
  EXPECT_EQ(model.DetailModel(), detail.get());
  dataset.reset();
  // Freeing the dataset clears the model's pointer, which would otherwise dangle. The detail
  // model's link below behaves the same.
  EXPECT_EQ(model.Dataset(), nullptr);
  detail.reset();
  EXPECT_EQ(model.DetailModel(), nullptr);
  EXPECT_FALSE(model.HasDetail());

  void* out = nullptr;
  EXPECT_EQ(model.QueryInterface(IID_IOpDataModel, &out), S_OK);
  EXPECT_EQ(out, static_cast<IOpDataModel*>(&model));
  EXPECT_EQ(model.QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(model.QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
  // A refused query also sets the pointer to null; it still held the result of the query before.
  EXPECT_EQ(out, nullptr);
  // Two queries have succeeded by now and the answer is still 2, so they added nothing to it. The
  // model lives on the stack, and its lifetime does not hang on these calls.
  EXPECT_EQ(model.AddRef(), 2u);
  EXPECT_EQ(model.Release(), 1u);
}

TEST_F(Models, ModelsStreamOnAModuleWithTheirReferences) {
  RegisterClasses({TOpDataSetModel::StaticClass(), TMemDataSet::StaticClass()});
  // Model1 names Model2 and Data1 before either has been read, so the references can be resolved
  // only once the later components exist.
  const String text =
      "object Module: TTestRoot\r\n"
      "  object Model1: TOpDataSetModel\r\n"
      "    Version = '1.63'\r\n"
      "    Dataset = Data1\r\n"
      "    DetailModel = Model2\r\n"
      "  end\r\n"
      "  object Model2: TOpDataSetModel\r\n"
      "    Version = '1.63'\r\n"
      "    WantFullMemos = True\r\n"
      "  end\r\n"
      "  object Data1: TMemDataSet\r\n"
      "  end\r\n"
      "end\r\n";
  std::unique_ptr<TComponent> module(ComponentFromText(text));
  auto* model = static_cast<TOpDataSetModel*>(module->FindComponent("Model1"));
  EXPECT_EQ(model->Dataset(), module->FindComponent("Data1"));
  EXPECT_EQ(model->DetailModel(), module->FindComponent("Model2"));
  EXPECT_TRUE(model->DetailModel()->WantFullMemos());
  // Writing gives back the same text, so Model1's WantFullMemos, which is off, is left out as a
  // default.
  EXPECT_EQ(ComponentToText(module.get()), text);
  // Deleted directly while the module still owns it: the model must be told here too, not only
  // when the link was set in code.
  delete module->FindComponent("Data1");
  EXPECT_EQ(model->Dataset(), nullptr);
}
