// The typed interfaces of the server's application, workbooks, worksheets and charts: each method is
// one early-bound Call of its member, so it runs the same checks, code and trace line.
#include "platform/automation/Charts.h"
#include "platform/automation/Hyperlinks.h"
#include "platform/automation/Range.h"
#include "platform/automation/Workbook.h"

// TypedGet answers E_POINTER for a null `out` before the member runs, and a failed Call leaves
// *out untouched. An object result is then queried for the class of `out`; one that does not
// answer that interface gives E_NOINTERFACE.
HRESULT Application::get_Workbooks(ComPtr<Workbooks>* out) { return TypedGet(kDispWorkbooks, out); }
// An empty object reference comes back as S_OK with *out empty, so callers must test the pointer
// as well as the code.
HRESULT Application::get_ActiveWorkbook(ComPtr<Workbook>* out) { return TypedGet(kDispActiveWorkbook, out); }
// Asking for IDispatch skips the query for a particular server class, so a sheet of whatever class
// can be returned.
HRESULT Application::get_ActiveSheet(ComPtr<IDispatch>* out) { return TypedGet(kDispActiveSheet, out); }
HRESULT Application::get_ActiveWindow(ComPtr<Window>* out) { return TypedGet(kDispActiveWindow, out); }
// The type of `out` picks the TypedResult overload, here the one for WordBool; changing the
// parameter type changes the conversion.
HRESULT Application::get_Visible(WordBool* out) { return TypedGet(kDispVisible, out); }
// The value is the only argument in the list, and Call takes the last argument of a put as the
// value to assign.
HRESULT Application::put_Visible(WordBool value) { return TypedPut(kDispVisible, Variant(value)); }
HRESULT Application::get_ScreenUpdating(WordBool* out) { return TypedGet(kDispScreenUpdating, out); }
HRESULT Application::put_ScreenUpdating(WordBool value) {
  return TypedPut(kDispScreenUpdating, Variant(value));
}
HRESULT Application::get_DisplayAlerts(WordBool* out) { return TypedGet(kDispDisplayAlerts, out); }
HRESULT Application::put_DisplayAlerts(WordBool value) {
  return TypedPut(kDispDisplayAlerts, Variant(value));
}
HRESULT Application::get_EnableEvents(WordBool* out) { return TypedGet(kDispEnableEvents, out); }
HRESULT Application::put_EnableEvents(WordBool value) { return TypedPut(kDispEnableEvents, Variant(value)); }
HRESULT Application::get_Interactive(WordBool* out) { return TypedGet(kDispInteractive, out); }
HRESULT Application::put_Interactive(WordBool value) { return TypedPut(kDispInteractive, Variant(value)); }
HRESULT Application::get_EnableAnimations(WordBool* out) { return TypedGet(kDispEnableAnimations, out); }
HRESULT Application::put_EnableAnimations(WordBool value) {
  return TypedPut(kDispEnableAnimations, Variant(value));
}
HRESULT Application::get_EnableAutoComplete(WordBool* out) { return TypedGet(kDispEnableAutoComplete, out); }
HRESULT Application::put_EnableAutoComplete(WordBool value) {
  return TypedPut(kDispEnableAutoComplete, Variant(value));
}
HRESULT Application::get_LargeButtons(WordBool* out) { return TypedGet(kDispLargeButtons, out); }
HRESULT Application::put_LargeButtons(WordBool value) { return TypedPut(kDispLargeButtons, Variant(value)); }
HRESULT Application::get_WindowState(Integer* out) { return TypedGet(kDispWindowState, out); }
// The number is passed on as given; no range check happens at this level, so a refusal can only
// come from the call itself.
HRESULT Application::put_WindowState(Integer value) { return TypedPut(kDispWindowState, Variant(value)); }
HRESULT Application::get_EnableCancelKey(Integer* out) { return TypedGet(kDispEnableCancelKey, out); }
HRESULT Application::put_EnableCancelKey(Integer value) {
  return TypedPut(kDispEnableCancelKey, Variant(value));
}
HRESULT Application::get_SheetsInNewWorkbook(Integer* out) { return TypedGet(kDispSheetsInNewWorkbook, out); }
HRESULT Application::put_SheetsInNewWorkbook(Integer value) {
  return TypedPut(kDispSheetsInNewWorkbook, Variant(value));
}
HRESULT Application::get_Left(Double* out) { return TypedGet(kDispLeft, out); }
HRESULT Application::put_Left(Double value) { return TypedPut(kDispLeft, Variant(value)); }
HRESULT Application::get_Top(Double* out) { return TypedGet(kDispTop, out); }
HRESULT Application::put_Top(Double value) { return TypedPut(kDispTop, Variant(value)); }
HRESULT Application::get_Width(Double* out) { return TypedGet(kDispWidth, out); }
HRESULT Application::put_Width(Double value) { return TypedPut(kDispWidth, Variant(value)); }
HRESULT Application::get_Height(Double* out) { return TypedGet(kDispHeight, out); }
HRESULT Application::put_Height(Double value) { return TypedPut(kDispHeight, Variant(value)); }
HRESULT Application::get_Caption(String* out) { return TypedGet(kDispCaption, out); }
HRESULT Application::put_Caption(const String& value) { return TypedPut(kDispCaption, Variant(value)); }
HRESULT Application::get_UserName(String* out) { return TypedGet(kDispUserName, out); }
HRESULT Application::put_UserName(const String& value) { return TypedPut(kDispUserName, Variant(value)); }
HRESULT Application::get_Version(String* out) { return TypedGet(kDispVersion, out); }
HRESULT Application::get_Build(Integer* out) { return TypedGet(kDispBuild, out); }
HRESULT Application::get_OperatingSystem(String* out) { return TypedGet(kDispOperatingSystem, out); }
HRESULT Application::get_OrganizationName(String* out) { return TypedGet(kDispOrganizationName, out); }
// Int64 leaves room for amounts above 2147483647, the largest an Integer can hold.
HRESULT Application::get_MemoryTotal(Int64* out) { return TypedGet(kDispMemoryTotal, out); }
HRESULT Application::get_MemoryFree(Int64* out) { return TypedGet(kDispMemoryFree, out); }
HRESULT Application::get_MemoryUsed(Int64* out) { return TypedGet(kDispMemoryUsed, out); }
HRESULT Application::get_MathCoprocessorAvailable(WordBool* out) {
  return TypedGet(kDispMathCoprocessorAvailable, out);
}
// Goes to Call directly because there is no result to convert; the HRESULT is all the caller gets.
HRESULT Application::Quit() { return Call(kDispQuit, DISPATCH_METHOD, {}); }

// The same dispatch id also serves Worksheets::get_Count; the member table of the object's own
// class decides which Count runs.
HRESULT Workbooks::get_Count(Integer* out) { return TypedGet(kDispCount, out); }
// The index stays a Variant so that a name and a number can both reach the member. It is an
// argument of a property get, not of a method.
HRESULT Workbooks::get_Item(const Variant& index, ComPtr<Workbook>* out) {
  return TypedGet(kDispItem, out, {index});
}
// Runs as DISPATCH_METHOD, which must be among the kinds the member answers. A caller without a
// template passes EmptyParam().
HRESULT Workbooks::Add(const Variant& templateName, ComPtr<Workbook>* out) {
  return TypedMethod(kDispAdd, out, {templateName});
}
// Only the first position is filled; arguments past the end of the list read as omitted.
HRESULT Workbooks::Open(const String& fileName, ComPtr<Workbook>* out) {
  return TypedMethod(kDispOpen, out, {Variant(fileName)});
}

HRESULT Workbook::get_Name(String* out) { return TypedGet(kDispName, out); }
HRESULT Workbook::get_FullName(String* out) { return TypedGet(kDispFullName, out); }
HRESULT Workbook::get_Worksheets(ComPtr<Worksheets>* out) { return TypedGet(kDispWorksheets, out); }
// Uses its own dispatch id but hands back the same class as get_Worksheets, so the result must
// answer the Worksheets interface.
HRESULT Workbook::get_Sheets(ComPtr<Worksheets>* out) { return TypedGet(kDispSheets, out); }
HRESULT Workbook::Activate() { return Call(kDispActivate, DISPATCH_METHOD, {}); }
// The three arguments are sent on each call, so a caller leaves one out by passing EmptyParam() in
// its place.
HRESULT Workbook::Close(const Variant& saveChanges, const Variant& fileName, const Variant& routeWorkbook) {
  return Call(kDispClose, DISPATCH_METHOD, {saveChanges, fileName, routeWorkbook});
}
HRESULT Workbook::Save() { return Call(kDispSave, DISPATCH_METHOD, {}); }
HRESULT Workbook::SaveAs(const Variant& fileName, const Variant& accessMode) {
  // Arguments are matched by position alone, so the five places between the file name and the
  // access mode must be filled. With one filler fewer, the access mode would land in the sixth
  // place and be taken for CreateBackup.
  const Variant omitted = EmptyParam();
  // AccessMode is the seventh parameter (after CreateBackup).
  return Call(kDispSaveAs, DISPATCH_METHOD, {fileName, omitted, omitted, omitted, omitted, omitted, accessMode});
}

HRESULT Worksheets::get_Count(Integer* out) { return TypedGet(kDispCount, out); }
// The item is queried for the Worksheet interface; an object in the collection that does not
// answer it gives E_NOINTERFACE, not an empty result.
HRESULT Worksheets::get_Item(const Variant& index, ComPtr<Worksheet>* out) {
  return TypedGet(kDispItem, out, {index});
}
// All four inputs are Variants, so the compiler would not notice `before` and `after` being
// swapped; the order here must match the member's parameters.
HRESULT Worksheets::Add(const Variant& before, const Variant& after, const Variant& count, const Variant& type,
                        ComPtr<Worksheet>* out) {
  return TypedMethod(kDispAdd, out, {before, after, count, type});
}

HRESULT Worksheet::get_Name(String* out) { return TypedGet(kDispName, out); }
// When the member refuses the value, the code returned is DISP_E_EXCEPTION and the description is
// left in the thread's error information.
HRESULT Worksheet::put_Name(const String& value) { return TypedPut(kDispName, Variant(value)); }
HRESULT Worksheet::get_Index(Integer* out) { return TypedGet(kDispIndex, out); }
// Typed as Workbook, while Chart::get_Parent uses the same dispatch id and expects a ChartObject.
HRESULT Worksheet::get_Parent(ComPtr<Workbook>* out) { return TypedGet(kDispParent, out); }
HRESULT Worksheet::Activate() { return Call(kDispActivate, DISPATCH_METHOD, {}); }
// The object's memory is governed by its reference count, so references may outlast the sheet;
// Connected() tells whether it still exists.
HRESULT Worksheet::Delete() { return Call(kDispDelete, DISPATCH_METHOD, {}); }
HRESULT Worksheet::get_Cells(ComPtr<IDispatch>* out) { return TypedGet(kDispCells, out); }
// Both cells are arguments of a property get; for a range given by one argument, `cell2` is
// EmptyParam().
HRESULT Worksheet::get_Range(const Variant& cell1, const Variant& cell2, ComPtr<IDispatch>* out) {
  return TypedGet(kDispRange, out, {cell1, cell2});
}
HRESULT Worksheet::get_Outline(ComPtr<IDispatch>* out) { return TypedGet(kDispOutline, out); }
HRESULT Worksheet::get_Hyperlinks(ComPtr<IDispatch>* out) { return TypedGet(kDispHyperlinks, out); }
// Runs as a property get even though it takes an index, and returns a plain IDispatch, so no
// particular class is demanded of the result.
HRESULT Worksheet::get_ChartObjects(const Variant& index, ComPtr<IDispatch>* out) {
  return TypedGet(kDispChartObjects, out, {index});
}

HRESULT Chart::get_ChartType(Integer* out) { return TypedGet(kDispChartType, out); }
HRESULT Chart::put_ChartType(Integer value) { return TypedPut(kDispChartType, Variant(value)); }
// The seven arguments go on in the order declared, omitted ones included; dropping one from the
// list would shift those after it into the wrong parameters.
HRESULT Chart::ChartWizard(const Variant& source, const Variant& gallery, const Variant& format, const Variant& plotBy,
                           const Variant& categoryLabels, const Variant& seriesLabels, const Variant& hasLegend) {
  return Call(kDispChartWizard, DISPATCH_METHOD,
              {source, gallery, format, plotBy, categoryLabels, seriesLabels, hasLegend});
}
HRESULT Chart::get_Parent(ComPtr<ChartObject>* out) { return TypedGet(kDispParent, out); }
