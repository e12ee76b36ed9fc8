// Filling a range from a dataset model: the header and rows with fitted columns, detail levels,
// refusals and failed writes that leave the screen as it was.
#include <gtest/gtest.h>

#include "adsdb/AdsQuery.h"
#include "office/InvokeByDispId.h"
#include "office/tests/ExcelFixture.h"
#include "office/tests/ModelTables.h"
#include "platform/automation/Range.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Control.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/StringList.h"

namespace {

// EMP: three employees of five text fields, each column's longest text in a data row (the
// headers are shorter). MASTER and DETAIL: two masters, the first with two detail lines, the
// second with one; the detail rows are one field wider than the masters.
const std::vector<std::string> kEmpFields = {"CODE", "NAME", "DEPT", "CITY", "NOTE"};
// The longest texts sit in different rows, so a fit that looked at one row only would give wrong
// widths. "305" is text made of digits and has to arrive as text.
const std::vector<std::vector<std::string>> kEmpRows = {
    {"A-1007", "Ann Lee", "Sales", "Oslo", "short"},
    {"B-12", "Bartholomew Quinn", "Accounts", "Rio", "x"},
    {"305", "Cy", "IT", "Kuala Lumpur", "a longer note here"},
};

// Runs Populate against real dataset models and a hand-written one, and compares the calls, the
// cells, the saved file and the screen state. Data flows from a table through a query into a
// model, and from the model through a range item onto the sheet. The fixture owns the queries and
// models, and `RangeReading` connects the component on first use. Since ranges point to models and
// models to datasets, everything is released in that order.
class Populating : public ExcelTest {
 protected:
  // The tables' folder has to be open before tables are made in it. DETAIL gets its KEY argument
  // because the detail rows are later tied to their master by that field.
  void SetUp() override {
    ExcelTest::SetUp();
    tables.Open();
    tables.Table("EMP", kEmpFields, kEmpRows, "", 20);
    tables.Table("MASTER", {"NAME", "KEY"}, {{"M1", "K1"}, {"M2", "K2"}}, "");
    tables.Table("DETAIL", {"LINE", "KEY", "AMOUNT"}, {{"d11", "K1", "10"}, {"d12", "K1", "20"}, {"d21", "K2", "30"}},
                 "KEY");
  }
  // The order follows the references: the component with its ranges first, then the models they
  // read, then the tables and queries the models read. The tables' folder is closed last, when
  // nothing has a file in it open.
  void TearDown() override {
    excel.reset();
    models.clear();
    tables.CloseTables();
    queries.clear();
    ExcelTest::TearDown();
    tables.Close();
  }
  // Returns an open query owned by the fixture. The pointer stays valid when more queries are
  // added, because the vector moves only the owning pointers.
  TAdsQuery* Query(const String& sql) {
    queries.push_back(std::make_unique<TAdsQuery>());
    TAdsQuery* query = queries.back().get();
    // The query is already in the list, so the size gives numbers from 1: the first is
    // "AdsQuery1".
    query->SetName("AdsQuery" + IntToStr(static_cast<Integer>(queries.size())));
    query->SetDatabaseName(tables.Folder());
    query->SQL()->SetText(sql);
    query->Open();
    return query;
  }
  // Both arguments may be null. A model without a dataset is needed for the refusals, and one
  // without a detail model gives a single level of rows.
  TOpDataSetModel* Model(TDataSet* dataset, TOpDataSetModel* detail = nullptr) {
    models.push_back(std::make_unique<TOpDataSetModel>(nullptr));
    models.back()->SetDataset(dataset);
    models.back()->SetDetailModel(detail);
    return models.back().get();
  }
  // A range item on the first sheet of a new, connected workbook, reading `model`.
  TOpExcelRange* RangeReading(TOpUnknownComponent* model) {
    // Only the first call builds the workbook and connects; a later call adds another range item
    // to the same first sheet.
    if (!excel->Connected()) {
      excel->Workbooks()->Add()->Worksheets()->Add();
      excel->SetConnected(true);
    }
    TOpExcelRange* range = Sheet(0)->Ranges()->Add();
    range->SetOfficeModel(model);
    return range;
  }
  // Reads any property of a block straight from the server. The address is passed as both corners,
  // so a single cell such as "B3" and a block such as "B3:D3" both work.
  Variant Get(const String& address, DISPID member) const {
    ComPtr<IDispatch> block;
    const Variant corner(AnsiToWide(address));
    OleCheck(Sheet(0)->GetWorksheetInterface()->get_Range(corner, corner, &block));
    return InvokeByDispId(block.Get(), member, DISPATCH_PROPERTYGET, varVariant);
  }
  // Takes the text as the cell shows it, so an empty cell gives "".
  String TextAt(const String& address) const { return WideToAnsi(Get(address, kDispText).AsWideString()); }
  // Asks the server itself, so a flag left off by a failed Populate cannot be hidden by the
  // component.
  bool ScreenUpdating() const {
    WordBool on = kWordFalse;
    OleCheck(excel->App()->get_ScreenUpdating(&on));
    return on != kWordFalse;
  }
  // What the server's trace shows of a call of Populate, up to the header's write, for an item
  // on A1: its first cell asked for, the item bound to it, summary rows put above.
  static std::vector<String> Start() {
    // The error value stands for the second corner, which is left out when the item's first cell
    // is asked for.
    return {"Range.Range 197 get (OleStr 'A1', Error 0x80020004)",
            "Range.Address 236 get (Boolean False, Boolean False, Integer 1)",
            "Worksheet.Range 197 get (OleStr 'A1', OleStr 'A1')",
            "Worksheet.Outline 1642 get ()",
            "Outline.SummaryRow 902 put (Integer 0)"};
  }
  // Row and column are offsets from the item's first cell, counted from 0, while the size is a
  // count. The header over five columns is (0, 0, 1, 5), and the first data row is (1, 0, 1, 5).
  static std::vector<String> BlockAt(int row, int column, int rows, int columns) {
    return {"Range.Offset 254 get (Integer " + IntToStr(row) + ", Integer " + IntToStr(column) + ")",
            "Range.Resize 256 get (Integer " + IntToStr(rows) + ", Integer " + IntToStr(columns) + ")"};
  }
  static void Append(std::vector<String>& to, const std::vector<String>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
  }
  // The column is counted from 0 and has to be below 6, the length of the table.
  static const char* Letter(int column) {
    static const char* letters[] = {"A", "B", "C", "D", "E", "F"};
    return letters[column];
  }

  ModelTables tables;
  std::vector<std::unique_ptr<TAdsQuery>> queries;
  std::vector<std::unique_ptr<TOpDataSetModel>> models;
};

// A model of two rows of three columns that serves only one column per call, and notes what
// the screen looked like while it was read.
class TColumnModel : public TOpUnknownComponent, public IOpDataModel {
  KOVAR_CLASS(TColumnModel, TOpUnknownComponent)
  explicit TColumnModel(TComponent* AOwner) : TOpUnknownComponent(AOwner) {}
  // Both base classes declare this, so the one override here serves calls through either.
  HRESULT QueryInterface(const IID& iid, void** object) override { return TOpUnknownComponent::QueryInterface(iid, object); }
  // The count is fixed and nothing is freed on release: the test keeps the model on its stack,
  // which alone decides its lifetime.
  Cardinal AddRef() override { return 2; }
  Cardinal Release() override { return 1; }
  void* GetInterface(const String& interfaceId) override {
    // The cast matters because the result is a plain pointer: with two bases, the interface part
    // does not start where the object does.
    if (SameText(interfaceId, GUIDToString(IID_IOpDataModel))) return static_cast<IOpDataModel*>(this);
    return TOpUnknownComponent::GetInterface(interfaceId);
  }
  void First() override { row_ = 0; }
  void Last() override { row_ = 1; }
  void Next() override { ++row_; }
  void Prior() override { --row_; }
  Integer GetSupportedModes() override { return 1; }
  // The rows are 0 and 1, so the end is reached once Next has moved to 2.
  bool Eof() override { return row_ > 1; }
  bool Bof() override { return row_ < 0; }
  Integer GetColumnCount() override { return 3; }
  Integer QueryReserved() override { return 0; }
  bool HasDetail() override { return false; }
  Integer GetLevel() override { return 1; }
  void GetColumnHeaders(Variant& Value) override {
    // An array of variants with bounds 0 to 2. That is why the header's write shows as "Array
    // Variant" in the trace, where a dataset model's header shows as "Array OleStr".
    Value = VarArrayCreate({0, 2}, varVariant);
    for (Integer i = 0; i < 3; ++i) Value[i] = Variant(String("H") + IntToStr(i));
  }
  void BeginRead() override { log.push_back("BeginRead"); }
  void EndRead() override { log.push_back("EndRead"); }
  void GetData(Integer Column, Byte Mode, Variant& Value, Integer& ResultMode) override {
    // Refusing every mode but 0 leaves Populate no choice but to ask for one column at a time.
    if (Mode != 0) throw Exception("Model does not support requested mode.");
    ResultMode = 0;
    // Checked at each read but logged only when wrong, so a clean run leaves just the begin and
    // end entries.
    if (Screen->Cursor() != crHourGlass) log.push_back("cursor not busy");
    // The text names its origin: row 1, column 2 gives "r1c2", so a misplaced cell shows at once.
    Value = Variant(String("r") + IntToStr(row_) + "c" + IntToStr(Column));
  }
  std::vector<String> log;

 private:
  Integer row_ = 0;
};

// Arms a failure of the next value written once `after` writes have changed the sheet.
class TFailAfterWrites : public TObject {
 public:
  explicit TFailAfterWrites(int after) : after_(after) {}
  void Changed(TObject*, const ComPtr<IDispatch>&, const ComPtr<IDispatch>&) {
    // The sheet's change event arrives after a write has succeeded, so the failure armed here hits
    // the write that follows. The comparison is for equality, so it is armed once, however many
    // events come later.
    if (++seen_ == after_) ServerTestFailNextCall("Range.Value", DISP_E_EXCEPTION, "refused");
  }

 private:
  int after_;
  int seen_ = 0;
};

// Prints one key=value pair per line for `RunPython` to collect. The header is checked over five
// columns and the levels over rows 1 to 7, which covers the tallest block filled here.
const char* const kPopulatedReadBack = R"(import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
ws = wb.worksheets[0]
print('bold=' + ','.join(str(ws.cell(1, c).font.b) for c in range(1, 6)))
print('centred=' + ','.join(str(ws.cell(1, c).alignment.horizontal) for c in range(1, 6)))
print('levels=' + ','.join(str(ws.row_dimensions[r].outline_level) for r in range(1, 8)))
print('summaryBelow=' + str(ws.sheet_properties.outlinePr.summaryBelow))
for c in 'ABCDE':
    print('width' + c + '=%.4f' % ws.column_dimensions[c].width)
)";

}  // namespace

// Compares the complete call sequence of a plain query, then checks the outcome through the
// component, the server and the saved file.
TEST_F(Populating, AQueryBecomesAHeaderAndItsRowsWithFittedColumns) {
  TAdsQuery* query = Query("SELECT * FROM EMP");
  // The header takes the display label where one is set and the field name otherwise, so one field
  // is given a label here.
  query->FieldByName("NAME")->SetDisplayLabel("Employee");
  TOpExcelRange* range = RangeReading(Model(query));
  // A known starting cursor, so the check after Populate shows that it was put back.
  Screen->SetCursor(crDefault);

  ServerTraceScope trace;
  range->Populate();

  // Written from the steps: the header, three rows at level 1, five columns fitted, the item
  // bound to the whole block, screen updating off around the writes.
  std::vector<String> expected = Start();
  expected.push_back("Application.ScreenUpdating 382 put (Smallint 0)");
  Append(expected, BlockAt(0, 0, 1, 5));
  Append(expected, {"Range.Value 6 put (Array OleStr)", "Range.Font 146 get ()", "Font.Bold 96 put (Boolean True)",
                    "Range.HorizontalAlignment 136 put (Integer -4108)"});
  // Row 0 is the header, so the data starts at offset 1. Each row goes out as one array, and its
  // level is set on the entire row.
  for (int row = 1; row <= 3; ++row) {
    Append(expected, BlockAt(row, 0, 1, 5));
    Append(expected, {"Range.Value 6 put (Array Variant)", "Range.EntireRow 247 get ()",
                      "Range.OutlineLevel 271 put (Integer 1)"});
  }
  for (int column = 0; column < 5; ++column) {
    Append(expected, {"Range.Offset 254 get (Integer 0, Integer " + IntToStr(column) + ")",
                      "Range.EntireColumn 246 get ()", "Range.AutoFit 237 method ()"});
  }
  // The header and three rows make four rows by five columns. Binding the item to that block is
  // what turns its address into A1:E4.
  Append(expected, BlockAt(0, 0, 4, 5));
  // Turned on again as the last call, after the item is bound.
  expected.push_back("Application.ScreenUpdating 382 put (Smallint -1)");
  EXPECT_EQ(CallLines(trace), expected);

  EXPECT_EQ(range->Address(), "A1:E4");
  EXPECT_TRUE(ScreenUpdating());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(TextAt("B1"), "Employee");
  EXPECT_EQ(TextAt("C1"), "DEPT");
  EXPECT_EQ(TextAt("D4"), "Kuala Lumpur");
  EXPECT_EQ(TextAt("F2"), "");  // the row's extra element stays outside the block

  // Read back by independent programs.
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "populated.xlsx";
  Book()->SaveAs(file.string());
  const auto read = RunPython(kPopulatedReadBack, file);
  EXPECT_EQ(read.at("bold"), "True,True,True,True,True");
  EXPECT_EQ(read.at("centred"), "center,center,center,center,center");
  // The file counts levels from 0: the server's level 1 is no grouping.
  EXPECT_EQ(read.at("levels"), "0,0,0,0,0,0,0");
  EXPECT_EQ(read.at("summaryBelow"), "False");
  // Each column as wide as its longest text in the standard font needs; the file keeps a
  // width with the cell's padding of 5 pixels added, in 1/256 of a 7-pixel character.
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE(kEmpFields[column]);
    std::string longest;
    for (const auto& row : kEmpRows) {
      if (row[column].size() > longest.size()) longest = row[column];
    }
    // Measured with a default cell format, so the bold header plays no part; this works because
    // the headers are shorter than the data.
    const Double width = ColumnWidthForPixels(MeasureCellText(AnsiToWide(longest), CellFormat{}));
    EXPECT_DOUBLE_EQ(Get(String(Letter(column)) + "1", kDispColumnWidth).AsDouble(), width);
    // For a width of 10: 10 * 7 = 70 pixels, plus 5 gives 75.
    const int pixels = static_cast<int>(width * 7 + 0.5) + 5;
    // The cast cuts down to a whole number of 256ths: 75 / 7 * 256 is 2742.86, so 2742, and 2742 /
    // 256 gives 10.7109.
    const Double kept = static_cast<int>(pixels / 7.0 * 256) / 256.0;
    // The script prints four decimals, hence the tolerance.
    EXPECT_NEAR(std::stod(read.at(String("width") + Letter(column))), kept, 1e-4);
  }
  for (const auto& [key, value] : read) EXPECT_NE(key[0], '!') << key;

  const auto rows = FirstSheetRecalculated(file);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<String>{"CODE", "Employee", "DEPT", "CITY", "NOTE"}));
  for (size_t r = 0; r < kEmpRows.size(); ++r) {
    // Compared as strings, so "305" has to come back unchanged.
    EXPECT_EQ(rows[r + 1], std::vector<String>(kEmpRows[r].begin(), kEmpRows[r].end()));
  }
  excel->SetConnected(false);
}

// Each master row is followed by its own detail rows before the next master comes.
TEST_F(Populating, DetailRowsGoOneLevelDeeperAndTheBlockIsAsWideAsTheWidestRow) {
  TAdsQuery* master = Query("SELECT NAME, KEY FROM MASTER");
  // The inner model reads DETAIL tied to the master query by KEY, so for each master row it holds
  // only the matching lines.
  TOpExcelRange* range = RangeReading(Model(master, Model(tables.OpenTable("DETAIL", master, "KEY"))));
  range->SetAddress("B2");
  range->Populate();
  // From B2 down: one header, two masters and three details make six rows, so the block ends in
  // row 7. The detail rows have three fields, so it ends in column D although the masters fill
  // only B and C.
  EXPECT_EQ(range->Address(), "B2:D7");
  const struct {
    const char* row;
    const char* first;
    Integer level;
  } rows[] = {{"3", "M1", 1}, {"4", "d11", 2}, {"5", "d12", 2}, {"6", "M2", 1}, {"7", "d21", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(TextAt(String("B") + r.row), r.first);
    // The level is read over the whole block's width in that row, so cells of differing level
    // would not pass as one number.
    EXPECT_EQ(Get(String("B") + r.row + ":D" + r.row, kDispOutlineLevel).AsInteger(), r.level);
  }
  EXPECT_EQ(TextAt("D4"), "10");
  EXPECT_EQ(TextAt("D3"), "");  // the master rows are two fields wide
  // The header names the master's fields alone; the detail's extra column has no heading.
  EXPECT_EQ(TextAt("C2"), "KEY");
  EXPECT_EQ(TextAt("D2"), "");
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "details.xlsx";
  Book()->SaveAs(file.string());
  // The file's levels are one lower than the server's, so only the detail rows 4, 5 and 7 are
  // grouped.
  EXPECT_EQ(RunPython(kPopulatedReadBack, file).at("levels"), "0,0,0,1,1,0,1");
  excel->SetConnected(false);
}

// The same steps as for a query, but with a model that cannot deliver a whole row.
TEST_F(Populating, AModelOfSingleColumnsIsWrittenCellByCell) {
  TColumnModel model(nullptr);
  TOpExcelRange* range = RangeReading(&model);
  ServerTraceScope trace;
  range->Populate();
  std::vector<String> expected = Start();
  expected.push_back("Application.ScreenUpdating 382 put (Smallint 0)");
  Append(expected, BlockAt(0, 0, 1, 3));
  Append(expected, {"Range.Value 6 put (Array Variant)", "Range.Font 146 get ()", "Font.Bold 96 put (Boolean True)",
                    "Range.HorizontalAlignment 136 put (Integer -4108)"});
  for (int row = 1; row <= 2; ++row) {
    // Each value goes to its own cell, so there is an Offset without a Resize, and no outline
    // level is set on these rows.
    for (int column = 0; column < 3; ++column) {
      // Sheet row 1 below the header holds the model's row 0, hence the subtraction.
      Append(expected, {"Range.Offset 254 get (Integer " + IntToStr(row) + ", Integer " + IntToStr(column) + ")",
                        "Range.Value 6 put (OleStr 'r" + IntToStr(row - 1) + "c" + IntToStr(column) + "')"});
    }
  }
  for (int column = 0; column < 3; ++column) {
    Append(expected, {"Range.Offset 254 get (Integer 0, Integer " + IntToStr(column) + ")",
                      "Range.EntireColumn 246 get ()", "Range.AutoFit 237 method ()"});
  }
  Append(expected, BlockAt(0, 0, 3, 3));
  expected.push_back("Application.ScreenUpdating 382 put (Smallint -1)");
  EXPECT_EQ(CallLines(trace), expected);
  EXPECT_EQ(model.log, (std::vector<String>{"BeginRead", "EndRead"}));  // busy while read
  EXPECT_EQ(range->Address(), "A1:C3");
  // C3 is the second data row and the third column, which are row 1 and column 2 in the model.
  EXPECT_EQ(TextAt("C3"), "r1c2");
  excel->SetConnected(false);
}

// An empty result is no error: the header is still written, the item covers just that one row, and
// the screen is restored.
TEST_F(Populating, AModelWithoutRowsGivesTheHeaderAlone) {
  TOpExcelRange* range = RangeReading(Model(Query("SELECT * FROM EMP WHERE CODE = 'none'")));
  range->Populate();
  EXPECT_EQ(range->Address(), "A1:E1");
  EXPECT_EQ(TextAt("E1"), "NOTE");
  EXPECT_EQ(TextAt("A2"), "");
  EXPECT_TRUE(ScreenUpdating());
  excel->SetConnected(false);
}

// Each refusal has its own message, and none may leave the cursor busy or screen updating off.
TEST_F(Populating, RefusalsLeaveTheScreenAsItWas) {
  TAdsQuery* closed = Query("SELECT * FROM EMP");
  closed->Close();
  TOpDataSetModel* unassigned = Model(nullptr);
  // A component without the data model interface, so the failure comes from the cast and not from
  // the model's own checks.
  TOpUnknownComponent bare(nullptr);
  TOpExcelRange* range = RangeReading(nullptr);
  const struct {
    TOpUnknownComponent* model;
    const char* message;
  } cases[] = {
      {nullptr, "A Model must be assigned in order to populate"},
      {&bare, "Invalid class typecast"},
      {unassigned, "Model Dataset must be assigned first."},
      {Model(closed), "Model Dataset must first be opened."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    range->SetOfficeModel(c.model);
    Screen->SetCursor(crDefault);
    try {
      range->Populate();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
      // The two checks together fix the exception's class: a bad cast for the bare component, a
      // model exception for the others.
      EXPECT_EQ(c.model != &bare, dynamic_cast<const EModelException*>(&e) != nullptr);
      EXPECT_EQ(c.model == &bare, dynamic_cast<const EInvalidCast*>(&e) != nullptr);
    }
    EXPECT_TRUE(ScreenUpdating());
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }
  // Now both the model and the connection are missing. The message below shows that the connection
  // is checked first.
  range->SetOfficeModel(nullptr);
  excel->SetConnected(false);
  try {
    range->Populate();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You must be connected in order to call this method.");
  }
}

// A write that fails halfway must end the read and undo the changes to the screen and the dataset,
// though not the rows already written.
TEST_F(Populating, AFailedWriteEndsTheReadAndRestoresTheScreen) {
  TAdsQuery* query = Query("SELECT * FROM EMP");
  // Moves off the first record, so that returning to the starting record can be told from merely
  // going back to the top.
  query->Next();
  TOpExcelRange* range = RangeReading(Model(query));
  // The header, the first and the second row change the sheet: the third row's write fails.
  TFailAfterWrites fail(3);
  // Attached after the connect, so only the writes of Populate are counted.
  excel->OnSheetChange = TOpSheetRangeEvent(&fail, &TFailAfterWrites::Changed);
  EXPECT_THROW(range->Populate(), EOleException);
  // The handler points to a local object, so it is detached before that object goes out of scope.
  excel->OnSheetChange = TOpSheetRangeEvent();
  EXPECT_TRUE(ScreenUpdating());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  // The read walked through the records, yet the query is back on the second one, where it stood
  // before.
  EXPECT_EQ(query->FieldByName("CODE")->AsString(), "B-12");
  EXPECT_FALSE(query->ControlsDisabled());
  // Rows 1 to 3 hold the header and the two records written before the failure; they stay on the
  // sheet.
  EXPECT_EQ(TextAt("A3"), "B-12");
  EXPECT_EQ(TextAt("A4"), "");
  excel->SetConnected(false);
}

// With full memos wanted, each fitted column also gets a vertical alignment.
TEST_F(Populating, FullMemosAlignTheFittedColumnsToTheTop) {
  TOpDataSetModel* model = Model(Query("SELECT CODE, NAME FROM EMP"));
  model->SetWantFullMemos(true);
  TOpExcelRange* range = RangeReading(model);
  ServerTraceScope trace;
  range->Populate();
  // Keeps only the calls of the fitting step, in order, so the test does not depend on the rest of
  // the trace.
  std::vector<String> fitting;
  for (const String& line : CallLines(trace)) {
    if (line.rfind("Range.EntireColumn", 0) == 0 || line.rfind("Range.VerticalAlignment", 0) == 0 ||
        line.rfind("Range.AutoFit", 0) == 0) {
      fitting.push_back(line);
    }
  }
  // The alignment is put before the fit and on the same column object, so the column is fetched
  // once.
  const std::vector<String> column = {"Range.EntireColumn 246 get ()", "Range.VerticalAlignment 137 put (Integer -4160)",
                                      "Range.AutoFit 237 method ()"};
  // The query has two fields, so the three calls appear twice.
  std::vector<String> expected = column;
  Append(expected, column);
  EXPECT_EQ(fitting, expected);
  EXPECT_EQ(Get("B3", kDispVerticalAlignment).AsInteger(), -4160);
  excel->SetConnected(false);
}

// A range holds a plain pointer to its model, so a freed model has to clear itself from each
// range, whatever sheet it is on.
TEST_F(Populating, FreeingTheModelClearsItFromEveryRangeThatReadsIt) {
  // Owned by the test and not by the fixture's list, so it can be freed in the middle of the test.
  auto model = std::make_unique<TOpDataSetModel>(nullptr);
  TOpDataSetModel* other = Model(nullptr);
  // Never connected: the link between range and model has nothing to do with the server.
  excel->Workbooks()->Add()->Worksheets()->Add();
  TOpExcelRange* first = Sheet(0)->Ranges()->Add();
  TOpExcelRange* second = Sheet(1)->Ranges()->Add();
  TOpExcelRange* third = Sheet(1)->Ranges()->Add();
  first->SetOfficeModel(model.get());
  second->SetOfficeModel(model.get());
  third->SetOfficeModel(other);
  model.reset();
  EXPECT_EQ(first->OfficeModel(), nullptr);
  EXPECT_EQ(second->OfficeModel(), nullptr);
  // A range reading another model must keep it.
  EXPECT_EQ(third->OfficeModel(), other);
  // The component freed first leaves the model nothing to tell.
  excel.reset();
  models.clear();
}

// The whole form is streamed in, connected, written back and then run, with the references between
// its components given by name.
TEST_F(Populating, TheExportFormsComponentsStreamWithTheirModel) {
  // The reader creates components by class name, so the query's class has to be registered before
  // the text is read.
  RegisterClasses({TAdsQuery::StaticClass()});
  // Shifts lines two spaces to the right, since the component sits one level deeper inside the
  // module. Each line, the last one too, has to end in "\n", because the search moves from one
  // line end to the next.
  const auto indented = [](const String& lines) {
    String out;
    for (size_t start = 0; start < lines.size();) {
      const size_t end = lines.find('\n', start);
      out += "  " + lines.substr(start, end - start + 1);
      start = end + 1;
    }
    return out;
  };
  // Excel1 names a model that comes later in the text, and the model names a query that comes
  // later still, so the references can be resolved only after those components are read.
  const String text = Lf((String("object Module: TTestRoot\n"
                                 "  object Excel1: TOpExcel\n"
                                 "    Version = '1.63'\n"
                                 "    Connected = True\n") +
                          indented(kDefaultSettings + ExportFormWorkbooks("OfficeModel = OpDataSetModel1\n")) +
                          "  end\n"
                          "  object OpDataSetModel1: TOpDataSetModel\n"
                          "    Version = '1.63'\n"
                          "    Dataset = AdsQuery1\n"
                          "  end\n"
                          "  object AdsQuery1: TAdsQuery\n"
                          "    DatabaseName = '" +
                          tables.Folder() +
                          "'\n"
                          "    StoreActive = True\n"
                          "    Version = '6.11 (ACE 1.00)'\n"
                          "    SQL.Strings = (\n"
                          "      'SELECT * FROM EMP')\n"
                          "    ParamData = <>\n"
                          "  end\n"
                          "end\n")
                             .c_str());
  // The fixture's own component is not used here, so it is freed before the streamed one connects.
  excel.reset();
  // The module owns the three components and is freed at the end of the test, before TearDown
  // closes the tables.
  std::unique_ptr<TComponent> module(ComponentFromText(text));
  auto* streamed = static_cast<TOpExcel*>(module->FindComponent("Excel1"));
  auto* model = static_cast<TOpDataSetModel*>(module->FindComponent("OpDataSetModel1"));
  ASSERT_TRUE(streamed->Connected());
  EXPECT_EQ(model->Dataset(), module->FindComponent("AdsQuery1"));
  TOpExcelWorksheets* sheets = streamed->Workbooks()->GetItem(0)->Worksheets();
  ASSERT_EQ(sheets->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TOpExcelRange* range = sheets->GetItem(i)->Ranges()->GetItem(0);
    EXPECT_EQ(range->OfficeModel(), model);
    const ComPtr<IDispatch> block = range->GetRangeInterface();
    EXPECT_EQ(range->Address(), "A1");
    // Asks the bound block for its sheet, which shows that each item reached its own sheet and not
    // the active one.
    const Variant sheet = InvokeByDispId(block.Get(), kDispWorksheet, DISPATCH_PROPERTYGET, varDispatch);
    EXPECT_EQ(InvokeByDispId(VarToDispatch(sheet).Get(), kDispName, DISPATCH_PROPERTYGET, varString).AsString(),
              "Sheet" + IntToStr(i + 1));
  }
  // Compared before Populate runs, since that changes the second range's address.
  EXPECT_EQ(ComponentToText(module.get()), text);
  // The form's run: the query opened, the second sheet's range filled from it.
  static_cast<TAdsQuery*>(model->Dataset())->Open();
  TOpExcelRange* second = sheets->GetItem(1)->Ranges()->GetItem(0);
  second->Populate();
  // One header and the three employees over five fields, as for a query made in code.
  EXPECT_EQ(second->Address(), "A1:E4");
  streamed->SetConnected(false);
}
