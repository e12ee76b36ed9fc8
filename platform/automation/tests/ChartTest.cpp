// Charts of a worksheet: chart objects, types, the wizard, and charts saved to a file and read back.
#include "platform/runtime/tests/FileCheck.h"
#include "platform/automation/tests/RangeFixture.h"
#include "platform/automation/Charts.h"

namespace {

// Adds chart helpers to the range fixture. A chart is made through the sheet's ChartObjects
// collection, which yields a chart object holding position and size; its Chart member holds the
// type and the series. Tests reach them by late-bound calls, and by early-bound Call on the server
// classes where the components do so.
class ChartTest : public RangeTest {
 protected:
  // Without an index the call gives the collection, with one a single chart object. A null sheet
  // means the fixture's own; a reopened workbook's sheet has to be passed in.
  ComPtr<IDispatch> Objects(IDispatch* onSheet = nullptr, std::initializer_list<Variant> index = {}) {
    Variant v;
    EXPECT_EQ(ServerCast<Worksheet>(onSheet ? onSheet : sheet.Get())->Call(kDispChartObjects, DISPATCH_METHOD, index, &v),
              S_OK);
    return VarToDispatch(v);
  }
  ComPtr<IDispatch> AddChart(double left, double top, double width, double height) {
    Variant v;
    EXPECT_EQ(LateCall(Objects().Get(), kDispAdd, DISPATCH_METHOD, {left, top, width, height}, &v), S_OK);
    return VarToDispatch(v);
  }
  // Early-bound, as the components call the chart.
  HRESULT Wizard(IDispatch* chart, std::initializer_list<Variant> args) {
    // The result is handed back unchecked, so that a test can expect a refusal as well as success.
    return ServerCast<Chart>(chart)->Call(kDispChartWizard, DISPATCH_METHOD, args);
  }
  // Fills A1:C4 except the corner A1: titles in row 1, months in column A, and numbers such as B2
  // = 20 and C4 = 28.
  void FillBlock() {
    Write("B1", Variant("North"));
    Write("C1", Variant("South"));
    const char* months[] = {"Jan", "Feb", "Mar"};
    for (int r = 2; r <= 4; ++r) {
      Write("A" + IntToStr(r), Variant(months[r - 2]));
      Write("B" + IntToStr(r), Variant(r * 10));
      Write("C" + IntToStr(r), Variant(r * 7));
    }
  }
};

}  // namespace

TEST_F(ChartTest, ChartObjectsChartsTypesAndTheWizard) {
  EXPECT_EQ(Get(Objects().Get(), kDispCount).AsInteger(), 0);
  auto object = AddChart(0, 0, 300, 300);
  EXPECT_EQ(Get(Objects().Get(), kDispCount).AsInteger(), 1);
  // Both pointers must be the same object: asking by index gives back what Add returned, not a new
  // wrapper.
  EXPECT_EQ(Objects(nullptr, {Variant(1)}), object);
  Variant v;
  // Called directly because Objects() expects success; with one chart on the sheet, index 2 is
  // past the end.
  EXPECT_EQ(ServerCast<Worksheet>(sheet.Get())->Call(kDispChartObjects, DISPATCH_METHOD, {Variant(2)}, &v),
            DISP_E_BADINDEX);
  auto chart = GetObj(object.Get(), kDispChart);
  // Nothing has set a type yet, so 51 is what a new chart starts with.
  EXPECT_EQ(Get(chart.Get(), kDispChartType).AsInteger(), 51);
  EXPECT_EQ(GetObj(chart.Get(), kDispParent), object);
  for (DISPID id : {kDispLeft, kDispTop, kDispWidth, kDispHeight}) {
    ASSERT_EQ(Put(object.Get(), id, Variant(12.5)), S_OK);
    EXPECT_EQ(Get(object.Get(), id).AsDouble(), 12.5);
  }
  EXPECT_EQ(Put(object.Get(), kDispWidth, Variant(-1.0)), DISP_E_EXCEPTION);
  for (Integer type : {1, 58, 4, 5, -4151, -4169, -4098, 61, -4101, -4102, -4100, -4120}) {
    ASSERT_EQ(Put(chart.Get(), kDispChartType, Variant(type)), S_OK) << type;
    EXPECT_EQ(Get(chart.Get(), kDispChartType).AsInteger(), type);
  }
  EXPECT_EQ(Put(chart.Get(), kDispChartType, Variant(-1)), DISP_E_EXCEPTION);
  // The refused -1 leaves the last type that the loop put.
  EXPECT_EQ(Get(chart.Get(), kDispChartType).AsInteger(), -4120);

  // Series down the columns of a tall block, along the rows of a wide one.
  FillBlock();
  // Series are checked in the server's own model; the reference is not used after the chart object
  // is deleted below.
  ChartModel& model = *ServerCast<Chart>(chart.Get())->Model();
  // The last three arguments are one category label column, one series title row and no legend.
  // The block has 4 rows and 3 columns, so series run down the columns: column A gives the
  // categories, row 1 the names, and B2:B4 and C2:C4 remain as values.
  ASSERT_EQ(Wizard(chart.Get(), {Variant::FromDispatch(At("A1:C4").Get()), EmptyParam(), EmptyParam(), EmptyParam(),
                                 Variant(1), Variant(1), Variant(false)}),
            S_OK);
  ASSERT_EQ(model.series.size(), 2u);
  EXPECT_EQ(FormatAddress(model.series[0].values, false, false), "B2:B4");
  EXPECT_EQ(FormatAddress(*model.series[1].categories, false, false), "A2:A4");
  EXPECT_EQ(FormatAddress(*model.series[1].name, false, false), "C1");
  EXPECT_FALSE(model.hasLegend);
  ASSERT_EQ(Wizard(chart.Get(), {Variant::FromDispatch(At("A1:D2").Get())}), S_OK);
  // Still two: the wizard replaces the earlier series instead of adding to them. With 2 rows and 4
  // columns each row is a series, and without label counts the whole row A2:D2 counts as values.
  ASSERT_EQ(model.series.size(), 2u);
  EXPECT_EQ(FormatAddress(model.series[1].values, false, false), "A2:D2");
  EXPECT_FALSE(model.series[1].categories.has_value());
  // The source must be a range object; an address as text is refused.
  EXPECT_EQ(Wizard(chart.Get(), {Variant("A1:B2")}), DISP_E_EXCEPTION);

  ASSERT_EQ(LateCall(object.Get(), kDispDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Get(Objects().Get(), kDispCount).AsInteger(), 0);
  // The pointers still held after Delete answer with a disconnected error, the chart as well as
  // its object.
  EXPECT_EQ(LateCall(chart.Get(), kDispChartType, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  EXPECT_EQ(LateCall(object.Get(), kDispLeft, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
}

TEST_F(ChartTest, ChartsGoToTheFileAndComeBack) {
  FillBlock();
  auto pie = AddChart(48, 30, 360, 216);
  auto chart = GetObj(pie.Get(), kDispChart);
  ASSERT_EQ(Put(chart.Get(), kDispChartType, Variant(5)), S_OK);
  ASSERT_EQ(Wizard(chart.Get(), {Variant::FromDispatch(At("A1:C4").Get()), EmptyParam(), EmptyParam(), EmptyParam(),
                                 Variant(1), Variant(1), Variant(true)}),
            S_OK);
  // A second chart without a wizard call, to show that an untouched chart is saved too and keeps
  // its place in the order.
  AddChart(0, 0, 300, 300);
  // The space in the name forces quotes around it in the file's series references.
  ASSERT_EQ(Put(sheet.Get(), kDispName, Variant("Pay Data")), S_OK);
  TempFolder folder;
  const String file = (folder.Path() / "charts.xlsx").string();
  ASSERT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)}), S_OK);
  // Reads the file with openpyxl, so that a mistake shared by the server's writer and reader would
  // still show. Each printed key=value line becomes an entry of the map.
  auto read = RunPython(R"(import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb'))['Pay Data']
c = ws._charts[0]
print('kind=' + c.tagname)
print('count=' + str(len(ws._charts)))
for i, s in enumerate(c.series):
    print(f'values{i}=' + s.val.numRef.f)
    print(f'cats{i}=' + (s.cat.strRef or s.cat.numRef).f)
    print(f'name{i}=' + s.tx.strRef.f)
a = c.anchor._from
print(f'from={a.col},{a.colOff},{a.row},{a.rowOff}')
)",
                        file);
  EXPECT_EQ(read["kind"], "pieChart");
  EXPECT_EQ(read["count"], "2");
  EXPECT_EQ(read["values0"], "'Pay Data'!$B$2:$B$4");
  EXPECT_EQ(read["cats0"], "'Pay Data'!$A$2:$A$4");
  EXPECT_EQ(read["name1"], "'Pay Data'!$C$1");
  // Anchor columns and rows count from 0: 48 points across is exactly one column and 30 points
  // down exactly two rows, so both offsets are 0.
  EXPECT_EQ(read["from"], "1,0,2,0");

  // Closed first, so that the charts checked next come from the file and not from the workbook in
  // memory.
  ASSERT_EQ(LateCall(book.Get(), kDispClose, DISPATCH_METHOD, {}), S_OK);
  Variant opened;
  ASSERT_EQ(LateCall(app->WorkbooksView().Get(), kDispOpen, DISPATCH_METHOD, {Variant(file)}, &opened), S_OK);
  auto first = GetObj(SheetsOf(VarToDispatch(opened).Get()).Get(), kDispItem, {1});
  auto objects = Objects(first.Get());
  ASSERT_EQ(Get(objects.Get(), kDispCount).AsInteger(), 2);
  auto back = Objects(first.Get(), {Variant(1)});
  EXPECT_EQ(Get(GetObj(back.Get(), kDispChart).Get(), kDispChartType).AsInteger(), 5);
  // One pixel in points at 96 pixels to the inch: 72 / 96 = 0.75. Positions may shift by that much
  // on the way through the file.
  const double onePixel = 0.75;
  EXPECT_NEAR(Get(back.Get(), kDispLeft).AsDouble(), 48, onePixel);
  EXPECT_NEAR(Get(back.Get(), kDispTop).AsDouble(), 30, onePixel);
  EXPECT_NEAR(Get(back.Get(), kDispWidth).AsDouble(), 360, onePixel);
  EXPECT_NEAR(Get(back.Get(), kDispHeight).AsDouble(), 216, onePixel);
  auto plain = Objects(first.Get(), {Variant(2)});
  EXPECT_EQ(Get(GetObj(plain.Get(), kDispChart).Get(), kDispChartType).AsInteger(), 51);
  EXPECT_NEAR(Get(plain.Get(), kDispWidth).AsDouble(), 300, onePixel);
  EXPECT_NEAR(Get(plain.Get(), kDispLeft).AsDouble(), 0, onePixel);
}
