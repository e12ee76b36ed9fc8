// The spreadsheet component's events: each reaches its handler with its arguments, and a workbook
// the user closes leaves the model unless the handler cancels.
#include <gtest/gtest.h>

#include "office/tests/ExcelFixture.h"
#include "platform/gui/Form.h"

namespace {

// One handler per signature; each logs its kind, the arguments and whether the component's
// event flag was set, and answers Cancel.
class TExcelHandlers : public TObject {
  KOVAR_CLASS(TExcelHandlers, TObject)
  TOpExcel* excel = nullptr;
  std::vector<String> log;
  // Decides whether handlers with a Cancel argument set it to true. When this is false they leave
  // the argument as it came.
  bool cancel = true;

  void Wb(TObject* Sender, const ComPtr<Workbook>& Wb) { Log(Sender, "Wb " + Name(Wb)); }
  void WbWn(TObject* Sender, const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Wn) {
    Log(Sender, "WbWn " + Name(Wb) + " " + TraceArg(Variant::FromDispatch(Wn.Get())));
  }
  // Cancel is a reference into the event's arguments, so the write here is what the server sees as
  // the answer.
  void WbCancel(TObject* Sender, const ComPtr<Workbook>& Wb, WordBool& Cancel) {
    Log(Sender, "WbCancel " + Name(Wb));
    if (cancel) Cancel = kWordTrue;
  }
  void WbSave(TObject* Sender, const ComPtr<Workbook>& Wb, WordBool SaveAsUI, WordBool& Cancel) {
    // The flag is logged as a number, which shows the exact value that arrived and not just
    // whether it was true.
    Log(Sender, "WbSave " + Name(Wb) + " " + IntToStr(SaveAsUI));
    if (cancel) Cancel = kWordTrue;
  }
  void WbSh(TObject* Sender, const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Sh) {
    Log(Sender, "WbSh " + Name(Wb) + " " + Arg(Sh));
  }
  void Sh(TObject* Sender, const ComPtr<IDispatch>& Sh) { Log(Sender, "Sh " + Arg(Sh)); }
  void ShTarget(TObject* Sender, const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target) {
    Log(Sender, "ShTarget " + Arg(Sh) + " " + Arg(Target));
  }
  void ShTargetCancel(TObject* Sender, const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target, WordBool& Cancel) {
    Log(Sender, "ShTargetCancel " + Arg(Sh) + " " + Arg(Target));
    if (cancel) Cancel = kWordTrue;
  }

 private:
  static String Name(const ComPtr<Workbook>& wb) {
    String name;
    wb->get_Name(&name);
    return name;
  }
  // Goes through a variant to use the trace's own wording, such as "Dispatch Worksheet". That
  // tells the kind of object, not which one it is.
  static String Arg(const ComPtr<IDispatch>& d) { return TraceArg(Variant::FromDispatch(d.Get())); }
  // The suffixes test two more things in the same string: a sender other than the component adds a
  // remark, and " E" appears when the event flag is up during the call. So "Wb Book1 E" means
  // right handler, right sender and flag set. The excel pointer must be set before an event
  // arrives.
  void Log(TObject* sender, const String& line) {
    log.push_back(line + (sender == excel ? "" : " (other sender)") + (excel->HandlingEvent() ? " E" : ""));
  }
};

// Supplies live server objects to pass as event arguments, taken from a connected component with
// one new workbook.
class ExcelEvents : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // Set before connecting, so the handlers already know their sender when events can start.
    handlers.excel = excel.get();
    excel->Workbooks()->Add();
    excel->SetConnected(true);
    book = Book(0)->GetWorkbookInterface();
    sheet = Sheet(0)->GetWorksheetInterface();
    // The second corner is left out, which makes the range B2 alone.
    ASSERT_EQ(sheet->get_Range(Variant("B2"), EmptyParam(), &range), S_OK);
    ASSERT_EQ(excel->App()->get_ActiveWindow(&window), S_OK);
  }
  // The references are dropped before the base class takes the component down, so they don't hold
  // server objects through that step.
  void TearDown() override {
    window.Reset();
    range.Reset();
    sheet.Reset();
    book.Reset();
    ExcelTest::TearDown();
  }
  TExcelHandlers handlers;
  ComPtr<Workbook> book;
  ComPtr<Worksheet> sheet;
  ComPtr<IDispatch> range;
  ComPtr<Window> window;
};

}  // namespace

// Each table row hooks one event by name, fires its id through the server and compares the single
// line logged. One handler is hooked at a time, so an id routed to the wrong event logs nothing
// and fails.
TEST_F(ExcelEvents, EachEventReachesItsHandlerWithItsArguments) {
  // AsMethod strips the signature, so handlers of seven different shapes fit one table column. The
  // event named beside each must have the matching signature.
  const TMethod wb = TOpWorkbookEvent(&handlers, &TExcelHandlers::Wb).AsMethod();
  const TMethod wbWn = TOpWorkbookWindowEvent(&handlers, &TExcelHandlers::WbWn).AsMethod();
  const TMethod wbCancel = TOpWorkbookCancelEvent(&handlers, &TExcelHandlers::WbCancel).AsMethod();
  const TMethod wbSave = TOpWorkbookSaveEvent(&handlers, &TExcelHandlers::WbSave).AsMethod();
  const TMethod wbSh = TOpWorkbookSheetEvent(&handlers, &TExcelHandlers::WbSh).AsMethod();
  const TMethod sh = TOpSheetEvent(&handlers, &TExcelHandlers::Sh).AsMethod();
  const TMethod shTarget = TOpSheetRangeEvent(&handlers, &TExcelHandlers::ShTarget).AsMethod();
  const TMethod shTargetCancel = TOpSheetRangeCancelEvent(&handlers, &TExcelHandlers::ShTargetCancel).AsMethod();
  const Variant Wb = Variant::FromDispatch(book.Get());
  const Variant Sh = Variant::FromDispatch(sheet.Get());
  const Variant Target = Variant::FromDispatch(range.Get());
  const Variant Wn = Variant::FromDispatch(window.Get());
  WordBool cancel = kWordFalse;
  // Refers to the local variable, so a handler's answer lands there and can be read after the
  // event returns.
  const Variant Cancel = Variant::RefTo(&cancel);
  struct Case {
    DISPID id;
    const char* event;
    TMethod handler;
    std::vector<Variant> args;
    const char* logged;
    // True for the events that carry a Cancel argument; for the others the variable must stay
    // false.
    bool answersCancel;
  };
  // The save row passes 0x10001 and expects 1: the low sixteen bits reach the handler's flag,
  // neither the full 65537 nor a normalised true.
  const Case cases[] = {
      {1554, "OnWindowResize", wbWn, {Wb, Wn}, "WbWn Book1 Dispatch Window E", false},
      {1556, "OnWindowActivate", wbWn, {Wb, Wn}, "WbWn Book1 Dispatch Window E", false},
      {1557, "OnWindowDeactivate", wbWn, {Wb, Wn}, "WbWn Book1 Dispatch Window E", false},
      {1558, "OnSheetSelectionChange", shTarget, {Sh, Target}, "ShTarget Dispatch Worksheet Dispatch Range E", false},
      {1559, "BeforeSheetDoubleClick", shTargetCancel, {Sh, Target, Cancel},
       "ShTargetCancel Dispatch Worksheet Dispatch Range E", true},
      {1560, "BeforeSheetRightClick", shTargetCancel, {Sh, Target, Cancel},
       "ShTargetCancel Dispatch Worksheet Dispatch Range E", true},
      {1561, "OnSheetActivate", sh, {Sh}, "Sh Dispatch Worksheet E", false},
      {1562, "OnSheetDeactivate", sh, {Sh}, "Sh Dispatch Worksheet E", false},
      {1563, "OnSheetCalculate", sh, {Sh}, "Sh Dispatch Worksheet E", false},
      {1564, "OnSheetChange", shTarget, {Sh, Target}, "ShTarget Dispatch Worksheet Dispatch Range E", false},
      {1565, "OnNewWorkbook", wb, {Wb}, "Wb Book1 E", false},
      {1567, "OnWorkbookOpen", wb, {Wb}, "Wb Book1 E", false},
      {1568, "OnWorkbookActivate", wb, {Wb}, "Wb Book1 E", false},
      {1569, "OnWorkbookDeactivate", wb, {Wb}, "Wb Book1 E", false},
      {1570, "BeforeWorkbookClose", wbCancel, {Wb, Cancel}, "WbCancel Book1 E", true},
      {1571, "BeforeWorkbookSave", wbSave, {Wb, Variant(0x10001), Cancel}, "WbSave Book1 1 E", true},
      {1572, "BeforeWorkbookPrint", wbCancel, {Wb, Cancel}, "WbCancel Book1 E", true},
      {1573, "OnWorkbookNewSheet", wbSh, {Wb, Sh}, "WbSh Book1 Dispatch Worksheet E", false},
      {1574, "OnWorkbookAddinInstall", wb, {Wb}, "Wb Book1 E", false},
      {1575, "OnWorkbookAddinUninstall", wb, {Wb}, "Wb Book1 E", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    SetMethodProp(excel.get(), c.event, c.handler);
    handlers.log.clear();
    cancel = kWordFalse;
    excel->App()->TestFireEvent(c.id, c.args);
    // Comparing the whole log also catches a handler that is called twice.
    EXPECT_EQ(handlers.log, (std::vector<String>{c.logged}));
    EXPECT_EQ(cancel, c.answersCancel ? kWordTrue : kWordFalse);
    EXPECT_FALSE(excel->HandlingEvent());
    // The ids next to it reach nothing else.
    handlers.log.clear();
    // The row's handler is still hooked here, so a stray id mapped to its event would show up in
    // the log.
    for (DISPID other : {1555, 1566, 1600}) excel->App()->TestFireEvent(other, c.args);
    EXPECT_TRUE(handlers.log.empty());
    // Unhooks the event so that it can't answer for a later row.
    SetMethodProp(excel.get(), c.event, TMethod());
  }
  // Another interface's event reaches nothing.
  SetMethodProp(excel.get(), "OnNewWorkbook", wb);
  TOpEventParams params{Wb};
  // The id is the one that reaches OnNewWorkbook, and that handler is hooked, so the interface id
  // alone must stop the event.
  excel->HandleServerEvent(StringToGUID("{12345678-0000-0000-C000-000000000046}"), 1565, params);
  EXPECT_TRUE(handlers.log.empty());
  // A workbook argument that is no workbook is a bad cast; the flag is clear afterwards.
  params = {Sh};
  // Calling the component directly lets the exception reach the test; through a sink it would go
  // to the application's exception handler.
  EXPECT_THROW(excel->HandleServerEvent(Application::kEventsIID, 1565, params), EInvalidCast);
  EXPECT_FALSE(excel->HandlingEvent());
  // And so is a handler's exception.
  class TRaiser : public TObject {
   public:
    void Raise(TObject*, const ComPtr<Workbook>&) { throw EOpOfficeError("handler failed"); }
  } raiser;
  excel->OnNewWorkbook = TOpWorkbookEvent(&raiser, &TRaiser::Raise);
  // A proper workbook again, so the exception can come from the handler and not from the cast.
  params = {Wb};
  EXPECT_THROW(excel->HandleServerEvent(Application::kEventsIID, 1565, params), EOpOfficeError);
  EXPECT_FALSE(excel->HandlingEvent());
}

// The user closes the same workbook twice, and the handler's answer alone differs: first
// cancelled, with the model untouched, then allowed.
TEST_F(ExcelEvents, AWorkbookTheUserClosesLeavesTheModelUnlessCancelled) {
  TDesignerCount designer;
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetDesigner(&designer);
  // Owned by the form, which frees it, so it is held by a plain pointer and not deleted here.
  auto* owned = new TOpExcel(form.get());
  excel.reset();
  owned->Workbooks()->Add()->Worksheets()->Add();
  // Gives the workbook item a nested sheet and range, so its removal has a whole branch to take
  // along.
  owned->Workbooks()->GetItem(0)->Worksheets()->GetItem(0)->Ranges()->Add();
  owned->SetConnected(true);
  // The test's own reference, taken from the item while it exists; it keeps the interface usable
  // for both closes.
  ComPtr<Workbook> wb = owned->Workbooks()->GetItem(0)->GetWorkbookInterface();
  designer.modified = 0;  // the range item told it of its binding

  // The fixture's component is gone, so the handlers must point to the new one before an event is
  // logged.
  handlers.excel = owned;
  owned->BeforeWorkbookClose = TOpWorkbookCancelEvent(&handlers, &TExcelHandlers::WbCancel);
  owned->App()->UserCloseWorkbook(*wb);
  EXPECT_EQ(owned->Workbooks()->Count(), 1);
  EXPECT_EQ(owned->Workbooks()->GetItem(0)->Worksheets()->Count(), 2);
  EXPECT_EQ(designer.modified, 0);

  handlers.cancel = false;
  ServerTraceScope trace;
  owned->App()->UserCloseWorkbook(*wb);
  EXPECT_EQ(owned->Workbooks()->Count(), 0);
  // One notice for the whole branch, not one for each sheet and range removed with it.
  EXPECT_EQ(designer.modified, 1);
  // The user is already closing the workbook, so dropping its items must not send the server a
  // close or a sheet deletion of their own.
  for (const String& line : trace.Lines()) {
    EXPECT_EQ(line.find("Workbook.Close"), String::npos) << line;
    EXPECT_EQ(line.find("Worksheet.Delete"), String::npos) << line;
  }
  // Released before the disconnect below, so the test holds no workbook when the server is let go.
  wb.Reset();
  form->SetDesigner(nullptr);
  owned->SetConnected(false);
}
