// TOpExcelChart (declared in Excel.h): a chart object on a worksheet, its place and size kept
// while disconnected and sent to the server when connected, its chart type and data range.
#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/runtime/CodePages.h"

namespace {

// The server's chart types in the order of TOpXlChartType; xlctUnknown's -1 is sent as it is.
constexpr Integer kChartTypes[] = {1, 58, 4, 5, -4151, -4169, -4098, 61, -4101, -4102, -4100, -4120, -1};

// Searches kChartTypes for the server's number and returns its index as the enum value, so the
// table has to keep the enum's order. The search stops before the entry of xlctUnknown: 5 is found
// at index 3, while a number that is not listed, such as 3, falls through to xlctUnknown.
TOpXlChartType ChartTypeOf(Integer value) {
  for (int i = 0; i < xlctUnknown; ++i) {
    if (kChartTypes[i] == value) return static_cast<TOpXlChartType>(i);
  }
  return xlctUnknown;
}

}  // namespace

// While the root handles a server event, the chart object is left alone and just the reference is
// dropped; otherwise it is deleted from the sheet. The interface is released last because
// GetChartObjectInterface starts from it.
TOpExcelChart::~TOpExcelChart() {
  const TOpOfficeComponent* root = GetOwnerComponent();
  if (GetServerInterface() && root && !root->HandlingEvent()) {
    try {
      InvokeByDispId(GetChartObjectInterface().Get(), kDispDelete, DISPATCH_METHOD, varEmpty);
    } catch (...) {
      // A destructor cannot report; the chart stays on the sheet.
    }
  }
  SetServerInterface(nullptr);
}

ComPtr<Chart> TOpExcelChart::GetChartInterface() const {
  CheckConnected(true, true);
  return ServerCast<Chart>(GetServerInterface().Get());
}

// The stored interface is the chart itself, but place, size, activation and deletion go through
// the ChartObject that contains it, reached as the chart's Parent. A null chart raises E_POINTER
// before it can be dereferenced.
ComPtr<IDispatch> TOpExcelChart::GetChartObjectInterface() const {
  CheckConnected(true, false);
  const ComPtr<Chart> chart = ServerCast<Chart>(GetServerInterface().Get());
  if (!chart) throw EOleSysError(E_POINTER);
  ComPtr<ChartObject> object;
  OleCheck(chart->get_Parent(&object));
  return ComPtr<IDispatch>(object.Get());
}

void TOpExcelChart::Connect() {
  TOpNestedCollectionItem::Connect();
  if (InOpenedWorkbook(this)) {
    // These getters are called for their side effect: each overwrites its field with what the
    // chart in the opened workbook has. The source range is not read back, so a range kept from
    // before is dropped.
    Top();
    Left();
    Width();
    Height();
    ChartType();
    dataRange_.clear();
    return;
  }
  // A chart outside an opened workbook goes the other way and receives the kept values. Each
  // setter throws on refusal, so a refused value also stops the ones after it.
  SetTop(top_);
  SetLeft(left_);
  SetWidth(width_);
  SetHeight(height_);
  SetChartType(chartType_);
  if (!dataRange_.empty()) SetDataRange(dataRange_);
}

// Shared by the four place getters, which differ in the member asked for and the field filled. The
// server answers in points and the field holds whole pixels; if the call throws, Stored keeps its
// previous value.
Integer TOpExcelChart::ReadPlace(DISPID Member, Integer& Stored) {
  if (CheckConnected(false, true)) {
    const ComPtr<IDispatch> object = GetChartObjectInterface();
    Stored = TOpExcel::PointsToScreenPixels(
        InvokeByDispId(object.Get(), Member, DISPATCH_PROPERTYGET, varDouble).AsDouble());
  }
  return Stored;
}

// Connected, only what the server took is kept: a refused place would be sent again at every
// later connect, which would then fail.
void TOpExcelChart::SendPlace(DISPID Member, Integer Value, Integer& Stored) {
  if (CheckConnected(false, true)) {
    const ComPtr<IDispatch> object = GetChartObjectInterface();
    InvokeByDispId(object.Get(), Member, DISPATCH_PROPERTYPUT, varEmpty, {Variant(TOpExcel::ScreenPixelsToPoints(Value))});
  }
  Stored = Value;
}

Integer TOpExcelChart::Top() { return ReadPlace(kDispTop, top_); }
Integer TOpExcelChart::Left() { return ReadPlace(kDispLeft, left_); }
Integer TOpExcelChart::Width() { return ReadPlace(kDispWidth, width_); }
Integer TOpExcelChart::Height() { return ReadPlace(kDispHeight, height_); }
void TOpExcelChart::SetTop(Integer Value) { SendPlace(kDispTop, Value, top_); }
void TOpExcelChart::SetLeft(Integer Value) { SendPlace(kDispLeft, Value, left_); }
void TOpExcelChart::SetWidth(Integer Value) { SendPlace(kDispWidth, Value, width_); }
void TOpExcelChart::SetHeight(Integer Value) { SendPlace(kDispHeight, Value, height_); }

TOpXlChartType TOpExcelChart::ChartType() {
  if (CheckConnected(false, true)) {
    const ComPtr<Chart> chart = GetChartInterface();
    if (!chart) throw EOleSysError(E_POINTER);
    Integer value = 0;
    OleCheck(chart->get_ChartType(&value));
    // A server type outside the table is kept as xlctUnknown, so its original number is lost here.
    chartType_ = ChartTypeOf(value);
  }
  return chartType_;
}

void TOpExcelChart::SetChartType(TOpXlChartType Value) {
  // A type the server refused would be sent again at every later connect, which would then fail.
  if (CheckConnected(false, true)) {
    const ComPtr<Chart> chart = GetChartInterface();
    if (!chart) throw EOleSysError(E_POINTER);
    // The enum value is the table index, the reverse of ChartTypeOf: index 3 sends 5.
    OleCheck(chart->put_ChartType(kChartTypes[Value]));
  }
  chartType_ = Value;
}

void TOpExcelChart::SetDataRange(const String& Value) {
  // Connected, a source the server refuses is not kept (see SendPlace).
  if (!CheckConnected(false, true)) {
    dataRange_ = Value;
    return;
  }
  // The address is resolved on the worksheet item that holds this chart, whichever sheet is
  // active.
  TOpExcelWorksheet* sheetItem = WorksheetItemOf(this);
  const ComPtr<Worksheet> sheet = sheetItem ? sheetItem->GetWorksheetInterface() : ComPtr<Worksheet>();
  const ComPtr<Chart> chart = GetChartInterface();
  if (!sheet || !chart) throw EOleSysError(E_POINTER);
  const Variant corner(AnsiToWide(Value));
  ComPtr<IDispatch> source;
  // The whole address is passed as both corners, so a single cell and an area such as B2:D5 take
  // the same call.
  OleCheck(sheet->get_Range(corner, corner, &source));
  const Variant omitted = EmptyParam();
  OleCheck(chart->ChartWizard(Variant::FromDispatch(source.Get()), omitted, omitted, omitted, Variant(1), Variant(1),
                              Variant(true)));
  dataRange_ = Value;
}

void TOpExcelChart::SetRangeFromSelection() {
  CheckConnected(true, false);
  // The selection is read from the active window, so the chart's own sheet is brought forward
  // first. Otherwise an address picked on another sheet would be applied to this one by
  // SetDataRange.
  if (TOpExcelWorksheet* sheet = WorksheetItemOf(this)) sheet->Activate();
  const auto* excel = dynamic_cast<const TOpExcel*>(GetOwnerComponent());
  ComPtr<Window> window;
  OleCheck(excel->App()->get_ActiveWindow(&window));
  if (!window) throw EOleSysError(E_POINTER);
  const ComPtr<IDispatch> selection = VarToDispatch(InvokeByDispId(
      static_cast<IDispatch*>(window.Get()), kDispRangeSelection, DISPATCH_PROPERTYGET, varVariant));
  if (!selection) throw ERangeException("A Range must be selected in the current Worksheet.");
  // The designer is notified only once SetDataRange has returned, since a refused source throws
  // past the notification.
  SetDataRange(RelativeAddress(selection.Get()));
  NotifyFormDesigner();
}

void TOpExcelChart::Activate() {
  // Unlike SetRangeFromSelection, this simply returns when the check fails.
  if (!CheckConnected(false, false)) return;
  InvokeByDispId(GetChartObjectInterface().Get(), kDispActivate, DISPATCH_METHOD, varEmpty);
}

void TOpExcelChart::ExecuteVerb(int Index) {
  if (Index == 0) SetRangeFromSelection();
}

void TOpExcelChart::Publish(TPublisher<TOpExcelChart>& p) {
  p.Property("Left", &TOpExcelChart::Left, &TOpExcelChart::SetLeft);
  p.Property("Top", &TOpExcelChart::Top, &TOpExcelChart::SetTop);
  p.Property("Width", &TOpExcelChart::Width, &TOpExcelChart::SetWidth);
  p.Property("Height", &TOpExcelChart::Height, &TOpExcelChart::SetHeight);
  p.Property("DataRange", &TOpExcelChart::DataRange, &TOpExcelChart::SetDataRange);
  p.Property("ChartType", &TOpExcelChart::ChartType, &TOpExcelChart::SetChartType);
}
