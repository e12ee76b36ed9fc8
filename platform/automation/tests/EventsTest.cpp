// Server events: each operation fires its events in order; sinks are called in advise order and can
// cancel, throw and unadvise.
#include "platform/automation/tests/ServerFixture.h"

namespace {

// An event sink that logs "<tag> <id>" per call and keeps its own lifetime.
class Sink : public TestEventSink {
 public:
  // Sinks given the same log write into one list, which shows the order between them. The log is
  // held by reference and must outlive the sink.
  Sink(String tag, std::vector<String>& log) : tag_(std::move(tag)), log_(log) {}
  bool cancel = false;
  bool throws = false;
  HRESULT Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, Variant*, EXCEPINFO*,
                 UINT*) override {
    // Logged before anything else, so a call that goes on to throw is still recorded.
    log_.push_back(tag_ + " " + IntToStr(id));
    EXPECT_EQ(flags, DISPATCH_METHOD);
    // Arguments arrive last first, so entry 0 is the final one, the Cancel flag passed by
    // reference.
    if (cancel && id == kEventWorkbookBeforeClose) *params->rgvarg[0].BoolRef() = kWordTrue;
    if (throws) throw EOleError("sink failed");
    return S_OK;
  }

 private:
  String tag_;
  std::vector<String>& log_;
};

// Offers the application's event connection point, and two views of what fired: the server's trace
// and the log that the sinks fill.
class Events : public ServerTest {
 protected:
  ComPtr<IConnectionPoint> Point() {
    auto container = QueryAs<IConnectionPointContainer>(app.Get(), IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(Application::kEventsIID, &point), S_OK);
    // The point comes back with a reference already counted for the caller; Attach takes it over
    // without adding a second.
    return ComPtr<IConnectionPoint>::Attach(point);
  }
  std::vector<String> EventLines(const ServerTraceScope& trace) {
    std::vector<String> lines;
    for (const String& line : trace.Lines()) {
      if (line.rfind("Event ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  std::vector<String> log;
};

}  // namespace

TEST_F(Events, EachOperationFiresItsEventsInOrder) {
  Sink sink("s", log);
  Cardinal cookie = 0;
  ASSERT_EQ(Point()->Advise(&sink, &cookie), S_OK);
  // Two sheets per workbook, so that each has another sheet to switch to.
  ASSERT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(2)}), S_OK);
  auto first = AddBook();
  ServerTraceScope trace;
  auto second = AddBook();
  // With no workbook open, adding one fires only 1565, 1568 and 1556, as the next test shows. The
  // two events in front here belong to the workbook that stops being active.
  EXPECT_EQ(EventLines(trace), (std::vector<String>{
                                   "Event AppEvents 1569 (Dispatch Workbook)",
                                   "Event AppEvents 1557 (Dispatch Workbook, Dispatch Window)",
                                   "Event AppEvents 1565 (Dispatch Workbook)",
                                   "Event AppEvents 1568 (Dispatch Workbook)",
                                   "Event AppEvents 1556 (Dispatch Workbook, Dispatch Window)",
                               }));
  // A sheet of the inactive workbook: the workbook pair, then the sheet pair.
  trace.Clear();
  auto sheet2 = GetObj(SheetsOf(first.Get()).Get(), kDispItem, {2});
  ASSERT_EQ(LateCall(sheet2.Get(), kDispActivate, DISPATCH_METHOD, {}), S_OK);
  std::vector<String> ids;
  // "Event AppEvents " is 16 characters long, and the four after it are the event id.
  for (const String& l : EventLines(trace)) ids.push_back(l.substr(16, 4));
  EXPECT_EQ(ids, (std::vector<String>{"1569", "1557", "1568", "1556", "1562", "1561"}));

  trace.Clear();
  ASSERT_EQ(LateCall(SheetsOf(first.Get()).Get(), kDispAdd, DISPATCH_METHOD, {EmptyParam(), EmptyParam(), Variant(2)}),
            S_OK);
  ids.clear();
  for (const String& l : EventLines(trace)) ids.push_back(l.substr(16, 4));
  // Each of the two new sheets fires its own 1573, but the active sheet changes just once, at the
  // end.
  EXPECT_EQ(ids, (std::vector<String>{"1573", "1573", "1562", "1561"}));

  trace.Clear();
  auto active = GetObj(app.Get(), kDispActiveSheet);
  ASSERT_EQ(LateCall(active.Get(), kDispDelete, DISPATCH_METHOD, {}), S_OK);
  // The deleted sheet gets no 1562; only the sheet that becomes active is announced.
  EXPECT_EQ(EventLines(trace), (std::vector<String>{"Event AppEvents 1561 (Dispatch Worksheet)"}));

  trace.Clear();
  ASSERT_EQ(LateCall(first.Get(), kDispClose, DISPATCH_METHOD, {}), S_OK);
  ids.clear();
  for (const String& l : EventLines(trace)) ids.push_back(l.substr(16, 4));
  // The question whether to close comes first, then the closing workbook's pair, then the pair of
  // the workbook that takes over.
  EXPECT_EQ(ids, (std::vector<String>{"1570", "1569", "1557", "1568", "1556"}));
  EXPECT_EQ(GetObj(app.Get(), kDispActiveWorkbook), second);

  trace.Clear();
  // With events off, neither adding a workbook, firing an event directly nor quitting leaves an
  // event line.
  ASSERT_EQ(LateCall(app.Get(), kDispEnableEvents, DISPATCH_PROPERTYPUT, {Variant(false)}), S_OK);
  AddBook();
  app->TestFireEvent(kEventWindowResize, {Variant::FromDispatch(second.Get())});
  ASSERT_EQ(LateCall(app.Get(), kDispQuit, DISPATCH_METHOD, {}), S_OK);
  EXPECT_TRUE(EventLines(trace).empty());
}

TEST_F(Events, SinksInAdviseOrderCancelThrowAndUnadvise) {
  Sink a("a", log), b("b", log), refusing("r", log);
  // A sink that does not answer for the event interface cannot be connected. Its cookie starts at
  // 7 to show that the refusal sets it to 0.
  refusing.answersEvents = false;
  auto point = Point();
  Cardinal ca = 0, cb = 0, cr = 7;
  ASSERT_EQ(point->Advise(&a, &ca), S_OK);
  ASSERT_EQ(point->Advise(&b, &cb), S_OK);
  EXPECT_EQ(point->Advise(&refusing, &cr), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cr, 0u);
  auto book = AddBook();
  // Both sinks get one event before the next one fires, in the order in which they were advised.
  EXPECT_EQ(log, (std::vector<String>{"a 1565", "b 1565", "a 1568", "b 1568", "a 1556", "b 1556"}));

  // A throwing sink does not stop the other one nor the operation.
  a.throws = true;
  log.clear();
  auto sheet = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2});
  EXPECT_EQ(LateCall(sheet.Get(), kDispActivate, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(log, (std::vector<String>{"a 1562", "b 1562", "a 1561", "b 1561"}));
  EXPECT_EQ(GetObj(app.Get(), kDispActiveSheet), sheet);
  a.throws = false;

  // Cancel keeps the workbook open; the call still succeeds.
  b.cancel = true;
  log.clear();
  EXPECT_EQ(LateCall(book.Get(), kDispClose, DISPATCH_METHOD, {Variant(false)}), S_OK);
  // After the cancel no further events follow, and the name can still be read, so the workbook is
  // still connected.
  EXPECT_EQ(log, (std::vector<String>{"a 1570", "b 1570"}));
  EXPECT_EQ(Get(book.Get(), kDispName).AsString(), "Book1");

  EXPECT_EQ(point->Unadvise(cb), S_OK);
  // A cookie works once; using it again finds no connection.
  EXPECT_EQ(point->Unadvise(cb), CONNECT_E_NOCONNECTION);
  log.clear();
  // Closes as the user would, without an automation call. The cancelling sink is gone, so the
  // close completes and pointers to the workbook are disconnected.
  app->UserCloseWorkbook(*ServerCast<Workbook>(book.Get()));
  EXPECT_EQ(log, (std::vector<String>{"a 1570", "a 1569", "a 1557"}));
  Variant v;
  EXPECT_EQ(LateCall(book.Get(), kDispName, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  EXPECT_EQ(Get(app->WorkbooksView().Get(), kDispCount).AsInteger(), 0);

  auto container = QueryAs<IConnectionPointContainer>(app.Get(), IID_IConnectionPointContainer);
  IConnectionPoint* none = nullptr;
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &none), CONNECT_E_NOCONNECTION);
  // The sink lives on the stack, so it is unhooked before it goes away.
  EXPECT_EQ(point->Unadvise(ca), S_OK);
}
