// Chart items: made and placed on a new workbook, read from an opened file, and the chart type
// table in both directions.
#include <gtest/gtest.h>

#include <functional>

#include "office/InvokeByDispId.h"
#include "office/tests/ExcelFixture.h"
#include "platform/automation/Range.h"
#include "platform/gui/Form.h"
#include "platform/runtime/CodePages.h"

namespace {

// These tests drive the component's chart items and check them from two sides: the server's trace
// of calls, and questions put straight to the worksheet's interface, which don't depend on what an
// item has stored. Sizes pass through items in pixels and through the server in points, so
// expected numbers are converted at 96 pixels to 72 points.
class Charts_ : public ExcelTest {
 protected:
  // The lines of the calls on charts, chart objects and the sheet's way to them.
  static std::vector<String> ChartCalls(const ServerTraceScope& trace) {
    // The first prefix covers Chart, ChartObject and ChartObjects lines alike; the other two keep
    // the sheet calls that lead to a chart or to its source block.
    return CallLinesStarting(trace, {"Chart", "Worksheet.ChartObjects", "Worksheet.Range"});
  }
  // Counts through the sheet's own ChartObjects collection, so it can disagree with
  // Charts()->Count() when an item failed to make or remove its chart.
  Integer ServerChartCount(int sheet = 0) const {
    ComPtr<IDispatch> objects;
    OleCheck(Sheet(sheet)->GetWorksheetInterface()->get_ChartObjects(EmptyParam(), &objects));
    return InvokeByDispId(objects.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
  }
  TOpExcelChart* AddChart(int sheet = 0) const { return Sheet(sheet)->Charts()->Add(); }
  // The same address is passed as both corners, which makes the block a single cell.
  void Write(const String& address, const Variant& value) const {
    ComPtr<IDispatch> block;
    const Variant corner(AnsiToWide(address));
    OleCheck(Sheet(0)->GetWorksheetInterface()->get_Range(corner, corner, &block));
    InvokeByDispId(block.Get(), kDispValue, DISPATCH_PROPERTYPUT, varEmpty, {value});
  }
};

// Placement belongs to the chart object, not the chart, so an item steps up through Parent before
// each position or size call, and this line precedes each of them in the trace.
const String kObjectOfChart = "Chart.Parent 150 get ()";

// The binding of a chart item that makes a new chart object.
const std::vector<String> kNewChartObject = {
    "Worksheet.ChartObjects 1060 get (Error 0x80020004)",
    "ChartObjects.Count 118 get ()",
    "ChartObjects.Add 181 method (Double 0, Double 0, Double 300, Double 300)",
    "ChartObject.Chart 7 get ()",
};

}  // namespace

// Both items are filled in while disconnected, so connecting has to make each chart and then send
// its place, type and source, in the order of the items.
TEST_F(Charts_, ANewWorkbooksChartItemsMakeAndPlaceTheirCharts) {
  excel->Workbooks()->Add();
  TOpExcelChart* pie = AddChart();
  pie->SetLeft(100);
  pie->SetTop(40);
  pie->SetWidth(400);
  pie->SetHeight(300);
  pie->SetChartType(xlctPie);
  pie->SetDataRange("A1:C5");
  // Nothing is set on this item, which shows what an item sends from its defaults: zeros for the
  // place, the area type, and no source.
  TOpExcelChart* plain = AddChart();
  // The trace starts before the connect because the calls under test are made during it.
  ServerTraceScope trace;
  excel->SetConnected(true);
  // Points at 96 pixels to the inch: 40 px = 30 pt, 100 px = 75 pt, 400 px = 300 pt, 300 px = 225 pt.
  const std::vector<String> placing = {
      kObjectOfChart, "ChartObject.Top 126 put (Double 30)",     kObjectOfChart, "ChartObject.Left 127 put (Double 75)",
      kObjectOfChart, "ChartObject.Width 122 put (Double 300)",  kObjectOfChart,
      "ChartObject.Height 123 put (Double 225)",
  };
  // The zeros are sent too, so they replace the 300 by 300 points with which the object was added.
  const std::vector<String> placingAtZero = {
      kObjectOfChart, "ChartObject.Top 126 put (Double 0)",   kObjectOfChart, "ChartObject.Left 127 put (Double 0)",
      kObjectOfChart, "ChartObject.Width 122 put (Double 0)", kObjectOfChart, "ChartObject.Height 123 put (Double 0)",
  };
  // Whole lists are compared, so an extra, absent or reordered call fails. In the wizard call,
  // Error 0x80020004 marks an omitted argument; the two ones that follow declare one column of
  // categories and one row of series names, and True asks for a legend.
  EXPECT_EQ(ChartCalls(trace),
            Join({kNewChartObject, placing, {"Chart.ChartType 1400 put (Integer 5)"},
                  {"Worksheet.Range 197 get (OleStr 'A1:C5', OleStr 'A1:C5')",
                   "Chart.ChartWizard 196 method (Dispatch Range, Error 0x80020004, Error 0x80020004, Error 0x80020004, "
                   "Integer 1, Integer 1, Boolean True)"},
                  // The second item has an empty DataRange: no wizard.
                  kNewChartObject, placingAtZero, {"Chart.ChartType 1400 put (Integer 1)"}}));
  EXPECT_EQ(ServerChartCount(), 2);
  // 100 px went out as 75 pt, and 75 * 96 / 72 gives 100 again, so the round trip loses nothing
  // here.
  EXPECT_EQ(pie->Left(), 100);
  EXPECT_EQ(pie->Height(), 300);
  EXPECT_EQ(pie->ChartType(), xlctPie);
  EXPECT_EQ(plain->ChartType(), xlctArea);

  // The series names are references to B1 and C1, not copies of text, so the headers can be
  // written after the chart was made.
  Write("B1", Variant("North"));
  Write("C1", Variant("South"));
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "charts.xlsx";
  Book()->SaveAs(file.string());
  // Categories may be stored as a string or a number reference, so the script accepts either. The
  // anchor's column and row count from zero.
  auto read = RunPython(R"(import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]
print('count=' + str(len(ws._charts)))
c = ws._charts[0]
print('kind=' + c.tagname)
for i, s in enumerate(c.series):
    print(f'values{i}=' + s.val.numRef.f)
    print(f'cats{i}=' + (s.cat.strRef or s.cat.numRef).f)
    print(f'name{i}=' + s.tx.strRef.f)
a = c.anchor._from
print(f'from={a.col},{a.colOff},{a.row},{a.rowOff}')
print(f'legend={c.legend is not None}')
)",
                        file);
  EXPECT_EQ(read["count"], "2");
  EXPECT_EQ(read["kind"], "pieChart");
  // A1:C5 is split by the wizard's two label arguments: row 1 holds the names, column A from row 2
  // the categories, and columns B and C become two series over rows 2 to 5.
  EXPECT_EQ(read["values0"], "Sheet1!$B$2:$B$5");
  EXPECT_EQ(read["cats0"], "Sheet1!$A$2:$A$5");
  EXPECT_EQ(read["name0"], "Sheet1!$B$1");
  EXPECT_EQ(read["values1"], "Sheet1!$C$2:$C$5");
  EXPECT_EQ(read["name1"], "Sheet1!$C$1");
  // Left 100 px is 36 px (342900 EMU) into column B, columns being 64 px; top 40 px starts row 3.
  EXPECT_EQ(read["from"], "1,342900,2,0");
  EXPECT_EQ(read["legend"], "True");

  // A place or source the server refuses is not kept, so the next connect still goes through.
  EXPECT_THROW(pie->SetWidth(-10), EOleException);
  EXPECT_THROW(pie->SetDataRange("no block"), EOleException);
  EXPECT_THROW(pie->SetDataRange("A1"), EOleException);  // a block without series
  // The kept values are read after disconnecting, when the server can no longer supply them.
  excel->SetConnected(false);
  EXPECT_EQ(pie->Width(), 400);
  EXPECT_EQ(pie->DataRange(), "A1:C5");
  excel->SetConnected(true);
  EXPECT_TRUE(excel->Connected());
  // Still two and not four: reconnecting leaves one server chart for each item.
  EXPECT_EQ(ServerChartCount(), 2);
}

// No chart item is added by hand at first; connecting makes one for the chart found in the file.
TEST_F(Charts_, AnOpenedFilesChartsAreReadAndARefusedTypeIsNotKept) {
  excel->Workbooks()->Add()->SetFilename((Fixtures() / "opened.xlsx").string());
  excel->SetConnected(true);
  ASSERT_EQ(Sheet(0)->Charts()->Count(), 1);
  TOpExcelChart* chart = Sheet(0)->Charts()->GetItem(0);
  // More items than the sheet has charts: each makes a new 300 by 300 point chart at the corner.
  {
    ServerTraceScope trace;
    TOpExcelChart* second = AddChart();
    TOpExcelChart* third = AddChart();
    const std::vector<String> made = ChartCalls(trace);
    // Stops the test before begin() + 4 could run past a shorter list.
    ASSERT_GE(made.size(), 4u);
    EXPECT_EQ(std::vector<String>(made.begin(), made.begin() + 4), kNewChartObject);
    EXPECT_EQ(ServerChartCount(), 3);
    EXPECT_EQ(third->Left(), 0);
    EXPECT_EQ(third->Top(), 0);
    // An item added while connected takes the size of the object just made, 300 pt or 400 px,
    // unlike one added before the connect, which sends its own zeros.
    EXPECT_EQ(third->Width(), 400);
    EXPECT_EQ(third->Height(), 400);
    EXPECT_EQ(third->ChartType(), xlctUnknown);  // the server's new-chart type is outside the table
    // Freeing an item also deletes its chart on the server, so the count drops from 3 back to the
    // file's one.
    delete second;
    delete third;
    EXPECT_EQ(ServerChartCount(), 1);
  }
  // The file's chart, read in points and kept in whole pixels (truncated); its type is outside
  // the table; the source is not read.
  const ComPtr<IDispatch> object = chart->GetChartObjectInterface();
  // Repeats the item's conversion on the server's raw points. The cast drops the fraction: 100 pt
  // would be 133.33 px and give 133.
  const auto pixels = [&](DISPID member) {
    const double points = InvokeByDispId(object.Get(), member, DISPATCH_PROPERTYGET, varDouble).AsDouble();
    return static_cast<Integer>(points * 96 / 72);
  };
  // Taken while still connected, to compare with what the item has kept after the disconnect.
  const Integer left = pixels(kDispLeft), top = pixels(kDispTop), width = pixels(kDispWidth), height = pixels(kDispHeight);
  // Without these two checks, a server that answered zero would match an item that never read
  // anything.
  EXPECT_GT(left, 0);
  EXPECT_GT(height, 0);
  excel->SetConnected(false);
  EXPECT_EQ(chart->Left(), left);
  EXPECT_EQ(chart->Top(), top);
  EXPECT_EQ(chart->Width(), width);
  EXPECT_EQ(chart->Height(), height);
  EXPECT_EQ(chart->ChartType(), xlctUnknown);
  EXPECT_EQ(chart->DataRange(), "");

  // Set while disconnected, kept; the file's values replace them at the next connect.
  chart->SetDataRange("A1:B3");
  chart->SetLeft(1);
  excel->SetConnected(true);
  // The item is fetched again, so the checks don't rely on the old pointer surviving the
  // reconnect.
  chart = Sheet(0)->Charts()->GetItem(0);
  EXPECT_EQ(chart->DataRange(), "");
  EXPECT_EQ(chart->Left(), left);
  excel->SetConnected(true);
  chart->SetChartType(xlct3DColumn);
  ServerTraceScope trace;
  // The unknown type goes out as -1 and the server refuses it. The exception passes to the caller,
  // and the item still holds the 3-D column type after disconnecting.
  EXPECT_THROW(chart->SetChartType(xlctUnknown), EOleException);
  EXPECT_EQ(ChartCalls(trace), (std::vector<String>{"Chart.ChartType 1400 put (Integer -1)"}));
  excel->SetConnected(false);
  EXPECT_EQ(chart->ChartType(), xlct3DColumn);
  // Disconnected, any type is kept.
  chart->SetChartType(xlctDoughnut);
  EXPECT_EQ(chart->ChartType(), xlctDoughnut);

  // A file's chart of a type in the table reads as that type.
  const char* dir = std::getenv("KOVAR_SOURCE_DIR");
  // Changed while disconnected, so the next connect opens this file in place of the earlier one.
  Book()->SetFilename((std::filesystem::path(dir ? dir : ".") / "office/tests/fixtures/links.xlsx").string());
  excel->SetConnected(true);
  ASSERT_EQ(Sheet(0)->Charts()->Count(), 1);
  EXPECT_EQ(Sheet(0)->Charts()->GetItem(0)->ChartType(), xlctPie);
}

TEST_F(Charts_, TheTypeTableBothWays) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  TOpExcelChart* chart = AddChart();
  // A direct way to the server's chart, used to read and change the type behind the item's back.
  const ComPtr<Chart> server = chart->GetChartInterface();
  const struct {
    TOpXlChartType type;
    Integer value;
  } table[] = {{xlctArea, 1},         {xlctBar, 58},        {xlctLine, 4},          {xlctPie, 5},
               {xlctRadar, -4151},    {xlctXYScatter, -4169}, {xlct3DArea, -4098},  {xlct3DBar, 61},
               {xlct3DLine, -4101},   {xlct3DPie, -4102},   {xlct3DColumn, -4100},  {xlctDoughnut, -4120}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.value);
    chart->SetChartType(row.type);
    Integer sent = 0;
    OleCheck(server->get_ChartType(&sent));
    EXPECT_EQ(sent, row.value);
    // The type is first moved to 1 and then set to the row's value past the item, so the getter is
    // tested against a value the item did not send. In the area row both are 1.
    OleCheck(server->put_ChartType(1));
    OleCheck(server->put_ChartType(row.value));
    EXPECT_EQ(chart->ChartType(), row.type);
  }
  // 52 is in no row. The item last sent the doughnut type, so answering unknown shows that a
  // connected getter reads the server and not its stored type.
  OleCheck(server->put_ChartType(52));
  EXPECT_EQ(chart->ChartType(), xlctUnknown);
}

// The component is rebuilt on a form with a designer, because the verb has to report its change
// there.
TEST_F(Charts_, SelectionVerbActivationAndFreeing) {
  TDesignerCount designer;
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetDesigner(&designer);
  // The form now owns the component as well as the fixture's pointer, so it must be freed through
  // that pointer before the form goes.
  excel.reset(new TOpExcel(form.get()));
  excel->Workbooks()->Add()->Worksheets()->Add();
  excel->SetConnected(true);
  TOpExcelChart* chart = AddChart(1);
  EXPECT_EQ(chart->GetVerbCount(), 1);
  EXPECT_EQ(chart->GetVerb(0), "Set Range from Selection");
  {
    ServerTraceScope trace;
    // With a single verb, index 1 is out of range and must do nothing.
    chart->ExecuteVerb(1);
    EXPECT_TRUE(Calls(trace).empty());
  }

  const auto sheet = Sheet(1)->GetWorksheetInterface();
  // The block is given as row and column of each corner: 2, 2 is B2 and 6, 4 is D6.
  excel->App()->UserSelectBlock(*sheet, CellBlock{2, 2, 6, 4});
  // Another sheet is in front when the verb runs, so B2:D6 must come from the selection on the
  // chart's own sheet.
  Sheet(0)->Activate();
  designer.modified = 0;
  {
    ServerTraceScope trace;
    chart->ExecuteVerb(0);
    EXPECT_EQ(LinesStarting(CallLines(trace), "Chart.ChartWizard").size(), 1u);
  }
  EXPECT_EQ(chart->DataRange(), "B2:D6");
  EXPECT_EQ(designer.modified, 1);
  // Three columns give two series, since the first one, B, supplies the categories.
  EXPECT_EQ(chart->GetChartInterface()->Model()->series.size(), 2u);
  excel->App()->UserClearSelection(*sheet);
  try {
    // Caught by hand because the message is checked too. The failed call must leave the earlier
    // range in place.
    chart->SetRangeFromSelection();
    ADD_FAILURE() << "no exception";
  } catch (const ERangeException& e) {
    EXPECT_EQ(e.Message(), "A Range must be selected in the current Worksheet.");
  }
  EXPECT_EQ(chart->DataRange(), "B2:D6");

  // Puts the other sheet in front again, so the check of the active sheet below proves that
  // activating the chart brought its own sheet forward.
  Sheet(0)->Activate();
  {
    ServerTraceScope trace;
    chart->Activate();
    EXPECT_EQ(ChartCalls(trace), (std::vector<String>{kObjectOfChart, "ChartObject.Activate 304 method ()"}));
  }
  ComPtr<IDispatch> active;
  OleCheck(excel->App()->get_ActiveSheet(&active));
  EXPECT_EQ(active.Get(), static_cast<IDispatch*>(sheet.Get()));

  delete chart;
  EXPECT_EQ(ServerChartCount(1), 0);

  TOpExcelChart* kept = AddChart(1);
  excel->SetConnected(false);
  ExpectRaised({
      {[&] { kept->GetChartInterface(); }, "You must be connected in order to access this property."},
      {[&] { kept->GetChartObjectInterface(); }, "You must be connected in order to call this method."},
      {[&] { kept->SetRangeFromSelection(); }, "You must be connected in order to call this method."},
  });
  {
    ServerTraceScope trace;
    kept->Activate();  // disconnected: nothing
    EXPECT_TRUE(Calls(trace).empty());
  }
  // Frees the component while its form and the designer still exist; the form's destructor then
  // has no component left to free a second time.
  excel.reset();
  form->SetDesigner(nullptr);
}
