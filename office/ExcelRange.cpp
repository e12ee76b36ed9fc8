/*
 * Binds an item to a block of cells on a worksheet and carries its address, text and formatting to
 * the server, or reads address and text back. A setter keeps its value in the item and, when
 * connected, also sends it by dispatch id, either to the block itself or to a part of it such as
 * its font, interior or borders. Connecting settles the address first, because the text is then
 * read from or written to the block that address names. Populate writes a data model's header and
 * rows from the block's first cell on, then binds the item to the area it filled.
 */
#include "office/ExcelRange.h"

#include <algorithm>

#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/automation/Range.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/CodePages.h"

namespace {

// The server's values of the enumerations, in the enumerations' order.
constexpr Integer kHorizontalAlignments[] = {1, -4131, -4108, -4152, -4117, -4130, 7};
// Indexed directly by the enumerator, like the tables around it, so a new enumerator needs its
// entry at the same position.
constexpr Integer kVerticalAlignments[] = {-4160, -4108, -4107, -4130, -4117};
// Not consulted for xlcoRotated, where SendOrientation sends the angle itself.
constexpr Integer kOrientations[] = {-4170, -4128, -4171, -4166};
constexpr Integer kPatterns[] = {-4105, 9,     16, -4121, 17, -4124, -4125, -4126, 18, 15,
                                 -4128, 13,    11, 14,    12, -4142, 10,    1,     -4162, -4166};
constexpr Integer kLineStyles[] = {1, -4115, 4, 5, -4118, -4119, -4142, 13};
constexpr Integer kWeights[] = {1, 2, -4138, 4};
// The same value also stands in kLineStyles; this name is for edges that are not in the set of
// borders.
constexpr Integer kLineStyleNone = -4142;
// The edges in the order they are sent, with the server's index of each.
constexpr struct {
  TOpXlBorders side;
  Integer index;
} kEdges[] = {{xlbLeft, 7}, {xlbRight, 10}, {xlbTop, 8}, {xlbBottom, 9}};
constexpr Integer kA1ReferenceStyle = 1;
constexpr Integer kCentred = -4108;
constexpr Integer kTop = -4160;
constexpr Integer kSummaryRowAbove = 0;
// The model's modes: one column per call, or the whole row in one array.
constexpr Byte kColumnMode = 0;
constexpr Byte kRowMode = 1;
// A bit in the mask from GetSupportedModes, not a mode to pass to GetData: a mask of 3 has it and
// rows go whole, a mask of 1 lacks it and cells go one by one.
constexpr Integer kRowModeSupported = 2;

// Turns a call's result into a counted reference, so the callers need no release of their own.
ComPtr<IDispatch> ObjectOf(const Variant& v) { return VarToDispatch(v); }

ComPtr<IDispatch> ObjectGet(IDispatch* On, DISPID Member, const std::vector<Variant>& Args = {}) {
  return ObjectOf(InvokeByDispId(On, Member, DISPATCH_PROPERTYGET, varDispatch, Args));
}

void PutOn(IDispatch* On, DISPID Member, const Variant& Value) {
  InvokeByDispId(On, Member, DISPATCH_PROPERTYPUT, varEmpty, {Value});
}

// The block `Rows` by `Columns` whose top-left cell lies `Row` rows and `Column` columns from
// the top-left cell of `Block`.
ComPtr<IDispatch> BlockAt(IDispatch* Block, Integer Row, Integer Column, Integer Rows, Integer Columns) {
  // Offset moves the block but keeps its size, and Resize then sets the size from the same corner.
  // From a block at B2, row 1, column 0, 1 row and 3 columns give B3:D3.
  const ComPtr<IDispatch> corner = ObjectGet(Block, kDispOffset, {Variant(Row), Variant(Column)});
  return ObjectGet(corner.Get(), kDispResize, {Variant(Rows), Variant(Columns)});
}

}  // namespace

// The two false arguments ask for a relative row and column, which gives "C4" rather than "$C$4",
// or "B2:D5" for a larger block.
String RelativeAddress(IDispatch* Block) {
  return InvokeByDispId(Block, kDispAddress, DISPATCH_PROPERTYGET, varString,
                        {Variant(false), Variant(false), Variant(kA1ReferenceStyle)})
      .AsString();
}

// These three colours must agree with the Default values in Publish.
TOpExcelRange::TOpExcelRange(TCollection* Collection)
    : TOpNestedCollectionItem(Collection), fontColor_(clWindowText), color_(clWindow), patternColor_(clWhite) {}

TOpExcelWorksheet* TOpExcelRange::WorksheetItem() const { return dynamic_cast<TOpExcelWorksheet*>(GetParentItem()); }

// Raises while disconnected, unlike the property readers, which fall back on the kept value.
ComPtr<IDispatch> TOpExcelRange::GetRangeInterface() const {
  CheckConnected(true, true);
  return GetServerInterface();
}

// Raises E_POINTER when the item has no worksheet parent or that worksheet has no interface to
// offer.
ComPtr<IDispatch> TOpExcelRange::SheetRange(const String& Address) const {
  TOpExcelWorksheet* sheetItem = WorksheetItem();
  const ComPtr<Worksheet> sheet = sheetItem ? sheetItem->GetWorksheetInterface() : ComPtr<Worksheet>();
  if (!sheet) throw EOleSysError(E_POINTER);
  // The same address serves as both corners. The server spans the two, so "B2:D5" given twice is
  // still B2:D5 and a single cell stays a single cell.
  const Variant corner(AnsiToWide(Address));
  ComPtr<IDispatch> block;
  OleCheck(sheet->get_Range(corner, corner, &block));
  return block;
}

// --- Binding, address and text ------------------------------------------------------------

void TOpExcelRange::Connect() {
  TOpNestedCollectionItem::Connect();
  // Without a bound block there is nothing to read or write, and the kept address and text wait
  // for a later connect.
  if (!GetServerInterface()) return;
  // A text read from the cells in this same connect equals what they show: writing it back
  // could only damage them (a formula would become its result, "'0012" the number 12).
  bool readFromCells = false;
  // The first binding (A1) is no block the item was on: moving off it clears nothing.
  connecting_ = true;
  try {
    // An item that never had an address settles on A1 and takes over the text already there.
    if (address_.empty()) {
      SetAddress("A1");
      // Called for its side effect: it stores the cell's text in simpleText_.
      SimpleText();
      readFromCells = true;
    } else {
      SetAddress(address_);
    }
  } catch (...) {
    // Reset on the failing path as well; left set, it would keep later moves from clearing the
    // block they leave.
    connecting_ = false;
    throw;
  }
  connecting_ = false;
  const TOpExcelWorksheet* sheet = WorksheetItem();
  const auto* book = sheet ? dynamic_cast<const TOpExcelWorkbook*>(sheet->GetParentItem()) : nullptr;
  // In an opened file the cells win and their text is read. In a new workbook the kept text is
  // written, unless it was read from the cells just above.
  if (book && !book->Filename().empty()) {
    SimpleText();
  } else if (!readFromCells) {
    SetSimpleText(simpleText_);
  }
}

String TOpExcelRange::Address() {
  if (CheckConnected(false, true)) {
    // Asked afresh each time, because the server's block follows its cells: after a row is
    // inserted above B2, the same block answers B3.
    address_ = RelativeAddress(GetServerInterface().Get());
  }
  return address_;
}

void TOpExcelRange::SetAddress(const String& Value) {
  try {
    if (CheckConnected(false, true)) {
      // The old block is held until the new one is bound. If the new address cannot be resolved,
      // the item stays on the old block and nothing is cleared.
      const ComPtr<IDispatch> old = GetServerInterface();
      SetServerInterface(SheetRange(Value));
      if (old && clearOnMove_ && !connecting_) InvokeByDispId(old.Get(), kDispClearRange, DISPATCH_METHOD, varEmpty);
      NotifyFormDesigner();
    }
    // Comes last, so an address that fails is not kept. An EOleException ends in the message
    // below; other exceptions go on to the caller.
    address_ = Value;
  } catch (const EOleException&) {
    MessageDlg("Invalid Range Address.", mtError, TMsgDlgButtons{mbOK});
  }
}

// "A1" asked of a block counts from the block's own corner, so for C4:E9 this gives "C4".
String TOpExcelRange::GetFirstCellAddress() {
  const ComPtr<IDispatch> range = GetRangeInterface();
  const Variant first =
      InvokeByDispId(range.Get(), kDispRange, DISPATCH_PROPERTYGET, varDispatch, {Variant(String("A1")), EmptyParam()});
  return RelativeAddress(ObjectOf(first).Get());
}

String TOpExcelRange::SimpleText() {
  if (CheckConnected(false, true)) {
    // Text is what the cells show after formatting, such as "$1.50" for 1.5. It is fetched as a
    // plain variant because the answer may be Null instead of a string.
    const Variant text = InvokeByDispId(GetServerInterface().Get(), kDispText, DISPATCH_PROPERTYGET, varVariant);
    // A block whose cells show different texts has no one text to give.
    if (text.IsNull()) simpleText_ = kNotApplicable;
    else simpleText_ = text.VarType() == varOleStr ? WideToAnsi(text.AsWideString()) : text.AsString();
  }
  return simpleText_;
}

void TOpExcelRange::SetSimpleText(const String& Value) {
  // The marker comes from reading a block with mixed texts. Writing it back would overwrite every
  // cell with it, so it is kept in the item and not sent.
  if (CheckConnected(false, true) && Value != kNotApplicable) {
    PutOnRange(kDispValue, Variant(Value));
  }
  // Reached only when the server took the value; a refusal raises before this and the old text
  // stays.
  simpleText_ = Value;
}

// --- Selection and verbs ------------------------------------------------------------------

void TOpExcelRange::SelectRange() {
  InvokeByDispId(GetServerInterface().Get(), kDispSelect, DISPATCH_METHOD, varEmpty);
  const auto* excel = dynamic_cast<TOpExcel*>(GetOwnerComponent());
  if (!excel || !excel->App()) return;
  WordBool visible = kWordFalse;
  OleCheck(excel->App()->get_Visible(&visible));
  // The property is written only when the server is already visible, so selecting does not bring
  // up a hidden one.
  if (visible != kWordFalse) OleCheck(excel->App()->put_Visible(kWordTrue));
}

void TOpExcelRange::SetFromSelection() {
  CheckConnected(true, false);
  TOpExcelWorksheet* sheet = WorksheetItem();
  // The selection is read from the active window, so this item's sheet has to be in front first.
  if (sheet) sheet->Activate();
  const auto* excel = dynamic_cast<TOpExcel*>(GetOwnerComponent());
  ComPtr<Window> window;
  OleCheck(excel->App()->get_ActiveWindow(&window));
  if (!window) throw EOleSysError(E_POINTER);
  // Each call asks the server again: once for the test and once for the binding.
  const auto selection = [&] {
    return ObjectOf(InvokeByDispId(static_cast<IDispatch*>(window.Get()), kDispRangeSelection, DISPATCH_PROPERTYGET,
                                   varVariant));
  };
  if (!selection()) throw ERangeException("A Range must be selected in the current Worksheet.");
  // Goes around SetAddress: the block left behind is not cleared even with ClearOnMove, and
  // Address reads the new place from the server when next asked.
  SetServerInterface(selection());
  NotifyFormDesigner();
}

// --- Filling from a data model ------------------------------------------------------------

void TOpExcelRange::SetOfficeModel(TOpUnknownComponent* Value) {
  // The component clears the reference on every item when the model goes (its Notification).
  if (Value) {
    if (TOpOfficeComponent* root = GetOwnerComponent()) Value->FreeNotification(root);
  }
  officeModel_ = Value;
}

// Never returns null. A missing model and a component that does not offer the interface raise
// different exceptions.
IOpDataModel* TOpExcelRange::DataModel() const {
  if (!officeModel_) throw EModelException("A Model must be assigned in order to populate");
  void* model = nullptr;
  if (officeModel_->QueryInterface(IID_IOpDataModel, &model) != S_OK || !model) {
    throw EInvalidCast("Invalid class typecast");
  }
  return static_cast<IOpDataModel*>(model);
}

// Raises while disconnected, before anything is changed. From there on each exit passes through
// restoreScreen, so a failure leaves neither the hourglass nor a frozen server window behind.
void TOpExcelRange::Populate() {
  CheckConnected(true, false);
  Screen->SetCursor(crHourGlass);
  const auto* excel = dynamic_cast<TOpExcel*>(GetOwnerComponent());
  const ComPtr<Application> app = excel ? excel->App() : ComPtr<Application>();
  // The cursor goes first because the server call after it can raise.
  const auto restoreScreen = [&] {
    Screen->SetCursor(crDefault);
    if (!app) throw EOleSysError(E_POINTER);
    OleCheck(app->put_ScreenUpdating(kWordTrue));
  };
  IOpDataModel* model = nullptr;
  // True while a BeginRead still waits for its EndRead; the handler below reads it to know whether
  // to end the reading.
  bool reading = false;
  try {
    // Fetched inside the try, so that a missing model also gets the cursor back.
    model = DataModel();
    // Shrinks the binding to its first cell, so the size of an earlier filling plays no part: a
    // range on B2:D7 starts again from B2.
    SetServerInterface(SheetRange(GetFirstCellAddress()));
    TOpExcelWorksheet* sheetItem = WorksheetItem();
    const ComPtr<Worksheet> sheet = sheetItem ? sheetItem->GetWorksheetInterface() : ComPtr<Worksheet>();
    if (!sheet || !app) throw EOleSysError(E_POINTER);
    ComPtr<IDispatch> outline;
    OleCheck(sheet->get_Outline(&outline));
    // Outline groups get their summary row above the detail, to suit the levels WriteModelRows
    // gives the rows.
    PutOn(outline.Get(), kDispSummaryRow, Variant(kSummaryRowAbove));

    model->BeginRead();
    reading = true;
    // Redrawing after each write would slow the filling down, so it stays off until restoreScreen.
    OleCheck(app->put_ScreenUpdating(kWordFalse));
    model->First();
    // Held apart from the binding, which moves to the filled area below while the writing and
    // fitting count from the first cell.
    const ComPtr<IDispatch> block = GetServerInterface();
    const auto [rows, widest] = WriteModelRows(*model, block.Get());
    FitColumns(block.Get(), widest);
    // The row count includes the header: five data rows and three columns from B2 bind the item to
    // B2:D7.
    SetServerInterface(BlockAt(block.Get(), 0, 0, rows, widest));
    NotifyFormDesigner();
    // Cleared before the call, so that an EndRead that raises is not called a second time by the
    // handler.
    reading = false;
    model->EndRead();
  } catch (...) {
    // The first failure is the one to report: what the clean-up meets after it is dropped.
    try {
      if (reading) model->EndRead();
    } catch (...) {
    }
    try {
      restoreScreen();
    } catch (...) {
    }
    throw;
  }
  // On this path a failure to switch redrawing back on does reach the caller.
  restoreScreen();
}

// Returns the number of rows written, header included, and the greatest number of columns met. The
// model must already be reading and stand on its first row.
std::pair<Integer, Integer> TOpExcelRange::WriteModelRows(IOpDataModel& Model, IDispatch* Block) {
  Integer counter = 0;
  Variant value;
  Model.GetColumnHeaders(value);
  // Counting from the header's width, a model without rows still leaves a block to bind to.
  Integer widest = Model.GetColumnCount();
  const ComPtr<IDispatch> header = BlockAt(Block, counter, 0, 1, widest);
  // The headers arrive as one array and fill the row in a single call.
  PutOn(header.Get(), kDispValue, value);
  PutOn(ObjectGet(header.Get(), kDispFont).Get(), kDispBold, Variant(true));
  PutOn(header.Get(), kDispHorizontalAlignment, Variant(kCentred));

  counter = 1;
  // Asked once, ahead of the loop: the mode holds for the entire filling.
  const bool wholeRows = (Model.GetSupportedModes() & kRowModeSupported) != 0;
  Integer resultMode = 0;
  while (!Model.Eof()) {
    // Asked for each row because rows may differ in width. A header of 3 columns followed by a row
    // of 5 makes the widest 5, and both the fitting and the final binding use that.
    const Integer columns = Model.GetColumnCount();
    widest = std::max(widest, columns);
    if (wholeRows) {
      Model.GetData(0, kRowMode, value, resultMode);
      const ComPtr<IDispatch> row = BlockAt(Block, counter, 0, 1, columns);
      PutOn(row.Get(), kDispValue, value);
      // The level belongs to the sheet's entire row, not just to the cells of this block. The path
      // that writes cell by cell sets none.
      PutOn(ObjectGet(row.Get(), kDispEntireRow).Get(), kDispOutlineLevel, Variant(Model.GetLevel()));
    } else {
      for (Integer j = 0; j < columns; ++j) {
        Model.GetData(j, kColumnMode, value, resultMode);
        // One call to the server for each cell, which makes this the slower path for a large
        // model.
        PutOn(ObjectGet(Block, kDispOffset, {Variant(counter), Variant(j)}).Get(), kDispValue, value);
      }
    }
    Model.Next();
    // Moves in step with Next: the counter is the offset of the row to write, and after the last
    // row also the total with the header.
    ++counter;
  }
  return {counter, widest};
}

// Walks along the block's first row and fits the whole sheet column under each cell, so contents
// above or below the block count towards the width too.
void TOpExcelRange::FitColumns(IDispatch* Block, Integer Count) {
  // Also null when no model is set or the model is of another class; the alignment is then left
  // alone.
  const auto* dataSetModel = dynamic_cast<const TOpDataSetModel*>(officeModel_);
  const bool top = dataSetModel && dataSetModel->WantFullMemos();
  for (Integer i = 0; i < Count; ++i) {
    const ComPtr<IDispatch> cell = ObjectGet(Block, kDispOffset, {Variant(Integer(0)), Variant(i)});
    const ComPtr<IDispatch> column = ObjectGet(cell.Get(), kDispEntireColumn);
    // With full memos a row can grow tall, and aligning to the top keeps its short values level
    // with the memo's first line.
    if (top) PutOn(column.Get(), kDispVerticalAlignment, Variant(kTop));
    InvokeByDispId(column.Get(), kDispAutoFit, DISPATCH_METHOD, varEmpty);
  }
}

void TOpExcelRange::Activate() {
  // Does nothing while disconnected, where Populate and SetFromSelection raise.
  if (!CheckConnected(false, false)) return;
  if (TOpExcelWorksheet* sheet = WorksheetItem()) sheet->Activate();
}

String TOpExcelRange::GetVerb(int Index) const {
  switch (Index) {
    case 0: return "Populate Range";
    case 1: return "Select Range";
    case 2: return "Set From Selection";
    default: return String();
  }
}

// The numbers must match the captions in GetVerb; an unknown index is ignored.
void TOpExcelRange::ExecuteVerb(int Index) {
  switch (Index) {
    case 0: Populate(); break;
    case 1: SelectRange(); break;
    case 2: SetFromSelection(); break;
    default: break;
  }
}

// --- Formatting ---------------------------------------------------------------------------

void TOpExcelRange::PutOnRange(DISPID Member, const Variant& Value) {
  // Does not check the connection itself: callers do that first, since there is no block to write
  // to otherwise.
  InvokeByDispId(GetServerInterface().Get(), Member, DISPATCH_PROPERTYPUT, varEmpty, {Value});
}

// The part is fetched anew for each call, so it belongs to the block bound at that moment, even
// after a move.
void TOpExcelRange::PutOnPart(DISPID Part, DISPID Member, const Variant& Value) {
  const Variant part = InvokeByDispId(GetServerInterface().Get(), Part, DISPATCH_PROPERTYGET, varDispatch);
  InvokeByDispId(ObjectOf(part).Get(), Member, DISPATCH_PROPERTYPUT, varEmpty, {Value});
}

// The formatting setters store first and send second. A value set while disconnected is therefore
// kept, and so is one the server refuses, unlike Address and SimpleText.
void TOpExcelRange::SetFontName(const String& Value) {
  if (Value == fontName_) return;
  fontName_ = Value;
  if (CheckConnected(false, true)) PutOnPart(kDispFont, kDispName, Variant(Value));
}

void TOpExcelRange::SetFontColor(TColor Value) {
  if (Value == fontColor_) return;
  fontColor_ = Value;
  if (CheckConnected(false, true)) PutOnPart(kDispFont, kDispColor, Variant(Integer(ColorToRGB(Value))));
}

void TOpExcelRange::SetFontSize(Integer Value) {
  // Zero and negative sizes are ignored without an error, and the former size stays.
  if (Value == fontSize_ || Value <= 0) return;
  fontSize_ = Value;
  if (CheckConnected(false, true)) PutOnPart(kDispFont, kDispSize, Variant(Value));
}

// Sends all four attributes, on or off, so that one missing from the new set is also taken off the
// cells.
void TOpExcelRange::SetFontAttributes(TOpXlRangeFontAttributes Value) {
  fontAttributes_ = Value;
  if (!CheckConnected(false, true)) return;
  PutOnPart(kDispFont, kDispBold, Variant(Value.Contains(xlfaBold)));
  PutOnPart(kDispFont, kDispItalic, Variant(Value.Contains(xlfaItalic)));
  PutOnPart(kDispFont, kDispUnderline, Variant(Value.Contains(xlfaUnderline)));
  PutOnPart(kDispFont, kDispStrikethrough, Variant(Value.Contains(xlfaStrikethrough)));
}

void TOpExcelRange::SetIndentLevel(Integer Value) {
  if (Value == indentLevel_) return;
  // Limited to 1 to 15 before it is kept: 20 is kept and sent as 15, and -3 as 1.
  indentLevel_ = std::clamp<Integer>(Value, 1, 15);
  if (CheckConnected(false, true)) PutOnRange(kDispIndentLevel, Variant(indentLevel_));
}

void TOpExcelRange::SendOrientation() {
  // For a rotated cell the property takes the angle itself, so 30 degrees goes out as 30. The
  // other orientations go through the table.
  const Integer value = orientation_ == xlcoRotated ? rotateDegrees_ : kOrientations[orientation_];
  PutOnRange(kDispOrientation, Variant(value));
}

void TOpExcelRange::SetOrientation(TOpXlCellOrientation Value) {
  if (Value == orientation_) return;
  orientation_ = Value;
  if (CheckConnected(false, true)) SendOrientation();
}

void TOpExcelRange::SetShrinkToFit(bool Value) {
  if (Value == shrinkToFit_) return;
  shrinkToFit_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispShrinkToFit, Variant(Value));
}

void TOpExcelRange::SetRotateDegrees(Integer Value) {
  if (Value == rotateDegrees_) return;
  // Limited to a quarter turn either way, so 120 becomes 90.
  rotateDegrees_ = std::clamp<Integer>(Value, -90, 90);
  // With another orientation the angle is just kept; SendOrientation picks it up once Orientation
  // becomes xlcoRotated.
  if (orientation_ == xlcoRotated && CheckConnected(false, true)) SendOrientation();
}

void TOpExcelRange::SetHorizontalAlignment(TOpXlCellHorizAlign Value) {
  if (Value == horizontalAlignment_) return;
  horizontalAlignment_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispHorizontalAlignment, Variant(kHorizontalAlignments[Value]));
}

void TOpExcelRange::SetVerticalAlignment(TOpXlCellVertAlign Value) {
  if (Value == verticalAlignment_) return;
  verticalAlignment_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispVerticalAlignment, Variant(kVerticalAlignments[Value]));
}

void TOpExcelRange::SetColumnWidth(Integer Value) {
  // Zero would hide the columns on the server, so it is ignored along with negative widths.
  if (Value == columnWidth_ || Value <= 0) return;
  columnWidth_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispColumnWidth, Variant(Value));
}

void TOpExcelRange::SetRowHeight(Integer Value) {
  // Follows the same rule as the column width: heights of zero or less leave the rows as they are.
  if (Value == rowHeight_ || Value <= 0) return;
  rowHeight_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispRowHeight, Variant(Value));
}

// A system colour is resolved before it is sent: the server takes only RGB values.
void TOpExcelRange::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  if (CheckConnected(false, true)) PutOnPart(kDispInterior, kDispColor, Variant(Integer(ColorToRGB(Value))));
}

void TOpExcelRange::SetPattern(TOpXlInteriorPatterns Value) {
  // Has no test for an equal value, so setting the same pattern again sends it again.
  pattern_ = Value;
  if (CheckConnected(false, true)) PutOnPart(kDispInterior, kDispPattern, Variant(kPatterns[Value]));
}

void TOpExcelRange::SetPatternColor(TColor Value) {
  if (Value == patternColor_) return;
  patternColor_ = Value;
  if (CheckConnected(false, true)) {
    PutOnPart(kDispInterior, kDispPatternColor, Variant(Integer(ColorToRGB(Value))));
  }
}

// Borders is a collection, and its default member picks one edge by the server's index: 7 gives
// the left edge, as listed in kEdges.
ComPtr<IDispatch> TOpExcelRange::Edge(Integer Index) const {
  const Variant borders = InvokeByDispId(GetServerInterface().Get(), kDispBorders, DISPATCH_PROPERTYGET, varDispatch);
  return ObjectOf(
      InvokeByDispId(ObjectOf(borders).Get(), kDispDefault, DISPATCH_PROPERTYGET, varDispatch, {Variant(Index)}));
}

// Skips sides outside the set, because giving an edge a weight can make the server draw a line
// there.
void TOpExcelRange::SendBorderWeight() {
  for (const auto& edge : kEdges) {
    if (!borders_.Contains(edge.side)) continue;
    InvokeByDispId(Edge(edge.index).Get(), kDispWeight, DISPATCH_PROPERTYPUT, varEmpty,
                   {Variant(kWeights[borderLineWeight_])});
  }
}

// Goes over all four edges and writes "none" to those outside the set, which removes borders
// dropped since the last call. With left and top set, edges 7 and 8 get the style and edges 10 and
// 9 are blanked.
void TOpExcelRange::SendBorderStyle() {
  for (const auto& edge : kEdges) {
    const Integer style = borders_.Contains(edge.side) ? kLineStyles[borderStyle_] : kLineStyleNone;
    InvokeByDispId(Edge(edge.index).Get(), kDispLineStyle, DISPATCH_PROPERTYPUT, varEmpty, {Variant(style)});
  }
}

void TOpExcelRange::SetBorderStyle(TOpXlBorderLineStyles Value) {
  borderStyle_ = Value;
  if (CheckConnected(false, true)) SendBorderStyle();
}

void TOpExcelRange::SetBorderLineWeight(TOpXlBorderWeights Value) {
  borderLineWeight_ = Value;
  if (CheckConnected(false, true)) SendBorderWeight();
}

// The set is stored first because both senders read it. Weight goes before style, so the style has
// the last word on each edge: with the style "none", a line that the weight brought up disappears
// again.
void TOpExcelRange::SetBorders(TOpXlRangeBorders Value) {
  borders_ = Value;
  SetBorderLineWeight(borderLineWeight_);
  SetBorderStyle(borderStyle_);
}

void TOpExcelRange::SetWrapText(bool Value) {
  wrapText_ = Value;
  if (CheckConnected(false, true)) PutOnRange(kDispWrapText, Variant(Value));
}

// A Default names the value a fresh item holds, so the two must change together: a new starting
// colour in the constructor needs the same colour here.
void TOpExcelRange::Publish(TPublisher<TOpExcelRange>& p) {
  p.Property("OfficeModel", &TOpExcelRange::OfficeModel, &TOpExcelRange::SetOfficeModel);
  p.Property("Address", &TOpExcelRange::Address, &TOpExcelRange::SetAddress);
  p.Property("ClearOnMove", &TOpExcelRange::ClearOnMove, &TOpExcelRange::SetClearOnMove).Default(false);
  p.Property("Name", &TOpExcelRange::Name, &TOpExcelRange::SetName);
  p.Property("SimpleText", &TOpExcelRange::SimpleText, &TOpExcelRange::SetSimpleText)
      .Stored(&TOpExcelRange::SimpleTextStored);
  p.Property("FontName", &TOpExcelRange::FontName, &TOpExcelRange::SetFontName);
  // The colours name their type because a TColor would otherwise pass for a plain number.
  p.Property("FontColor", &TOpExcelRange::FontColor, &TOpExcelRange::SetFontColor)
      .Type(TypeInfoColor())
      .Default(clWindowText);
  p.Property("FontSize", &TOpExcelRange::FontSize, &TOpExcelRange::SetFontSize).Default(12);
  p.Property("FontAttributes", &TOpExcelRange::FontAttributes, &TOpExcelRange::SetFontAttributes)
      .Default(TOpXlRangeFontAttributes{});
  p.Property("IndentLevel", &TOpExcelRange::IndentLevel, &TOpExcelRange::SetIndentLevel).Default(0);
  p.Property("Orientation", &TOpExcelRange::Orientation, &TOpExcelRange::SetOrientation).Default(xlcoHorizontal);
  p.Property("ShrinkToFit", &TOpExcelRange::ShrinkToFit, &TOpExcelRange::SetShrinkToFit).Default(false);
  p.Property("RotateDegrees", &TOpExcelRange::RotateDegrees, &TOpExcelRange::SetRotateDegrees).Default(0);
  p.Property("HorizontalAlignment", &TOpExcelRange::HorizontalAlignment, &TOpExcelRange::SetHorizontalAlignment)
      .Default(xlchaLeft);
  p.Property("VerticalAlignment", &TOpExcelRange::VerticalAlignment, &TOpExcelRange::SetVerticalAlignment)
      .Default(xlcvaBottom);
  p.Property("ColumnWidth", &TOpExcelRange::ColumnWidth, &TOpExcelRange::SetColumnWidth).Default(20);
  p.Property("RowHeight", &TOpExcelRange::RowHeight, &TOpExcelRange::SetRowHeight).Default(12);
  p.Property("Color", &TOpExcelRange::Color, &TOpExcelRange::SetColor).Type(TypeInfoColor()).Default(clWindow);
  p.Property("Pattern", &TOpExcelRange::Pattern, &TOpExcelRange::SetPattern).Default(xlipPatternNone);
  p.Property("PatternColor", &TOpExcelRange::PatternColor, &TOpExcelRange::SetPatternColor)
      .Type(TypeInfoColor())
      .Default(clWhite);
  p.Property("BorderStyle", &TOpExcelRange::BorderStyle, &TOpExcelRange::SetBorderStyle)
      .Default(xlblsLineStyleNone);
  p.Property("Borders", &TOpExcelRange::Borders, &TOpExcelRange::SetBorders).Default(TOpXlRangeBorders{});
  p.Property("BorderLineWeight", &TOpExcelRange::BorderLineWeight, &TOpExcelRange::SetBorderLineWeight)
      .Default(xlbwHairline);
  p.Property("WrapText", &TOpExcelRange::WrapText, &TOpExcelRange::SetWrapText).Default(false);
}
