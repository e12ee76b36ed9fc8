// Worksheet and workbook events: changes, selections, cancelled saves and the events of opening a
// file.
#include <unistd.h>

#include "platform/automation/tests/RangeFixture.h"

namespace {

// Records "<id> <sheet name> <target address>" for each event with a sheet and a range.
class TargetSink : public TestEventSink {
 public:
  // Lines are kept in order of arrival; tests clear them between steps to look at one step at a
  // time.
  std::vector<String> lines;
  // When on, the sink answers the before-save event by setting its by-reference cancel argument.
  bool cancelSave = false;
  HRESULT Invoke(DISPID id, const IID&, LCID, Word, DISPPARAMS* params, Variant*, EXCEPINFO*, UINT*) override {
    if (id == kEventWorkbookBeforeSave) {
      // Arguments arrive last first, so element 0 is the cancel flag, passed by reference, and
      // element 1 is the flag that goes before it.
      lines.push_back("1571 SaveAsUI " + IntToStr(params->rgvarg[1].AsInteger()));
      if (cancelSave) *params->rgvarg[0].BoolRef() = kWordTrue;
    }
    // Other events, including the save handled above, are answered with success and leave no
    // further line.
    if (id != kEventSheetChange && id != kEventSheetSelectionChange) return S_OK;
    // The platform's order: the target first, then the sheet.
    auto target = ServerCast<Range>(params->rgvarg[0].AsUnknown());
    auto sheet = ServerCast<Worksheet>(params->rgvarg[1].AsUnknown());
    // The two false arguments give plain addresses such as C3:D4, without dollar signs.
    lines.push_back(IntToStr(id) + " " + sheet->Model()->name + " " + FormatAddress(target->Block(), false, false));
    return S_OK;
  }
};

// Connects the sink to the application's events for the length of each test. The base fixture sets
// up first, so whatever it raises while doing so goes unrecorded.
class SheetEvents : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    auto container = QueryAs<IConnectionPointContainer>(app.Get(), IID_IConnectionPointContainer);
    IConnectionPoint* raw = nullptr;
    // The connection point comes back with a reference that the caller owns, which the smart
    // pointer takes over on the next line.
    ASSERT_EQ(container->FindConnectionPoint(Application::kEventsIID, &raw), S_OK);
    point = ComPtr<IConnectionPoint>::Attach(raw);
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  }
  void TearDown() override {
    // Disconnecting comes first because the sink is a plain member that keeps no reference count:
    // a connection left behind would point at a destroyed object once the fixture is gone.
    point->Unadvise(cookie);
    RangeTest::TearDown();
  }
  TargetSink sink;
  ComPtr<IConnectionPoint> point;
  Cardinal cookie = 0;
};

}  // namespace

// One write gives one event however many cells it covers: C3:D4 is four cells and one line.
// Formats, fonts and column widths give none.
TEST_F(SheetEvents, OneSheetChangePerWriteAndNoneForFormats) {
  Write("B2", Variant("1"));
  Write("C3:D4", Variant("x"));
  ASSERT_EQ(Put(At("E5").Get(), kDispFormula, Variant("=B2*2")), S_OK);
  ASSERT_EQ(LateCall(At("B2:C3").Get(), kDispClearRange, DISPATCH_METHOD, {}), S_OK);
  ASSERT_EQ(Put(At("B2").Get(), kDispNumberFormat, Variant("0.00")), S_OK);
  ASSERT_EQ(Put(GetObj(At("B2").Get(), kDispFont).Get(), kDispBold, Variant(true)), S_OK);
  ASSERT_EQ(Put(At("B2").Get(), kDispColumnWidth, Variant(12)), S_OK);
  // B2 was cleared, so the formula now gives 0*2. E5 changed as a result of the clear, yet has no
  // line of its own for it.
  EXPECT_EQ(Text(At("E5").Get()), "0");  // reading computes, and fires nothing
  EXPECT_EQ(sink.lines, (std::vector<String>{"1564 Sheet1 B2", "1564 Sheet1 C3:D4", "1564 Sheet1 E5",
                                              "1564 Sheet1 B2:C3"}));
  sink.lines.clear();
  // Switching events off stops the announcements only; the write and the clear below still
  // succeed.
  ASSERT_EQ(LateCall(app.Get(), kDispEnableEvents, DISPATCH_PROPERTYPUT, {Variant(false)}), S_OK);
  Write("B2", Variant("2"));
  ASSERT_EQ(LateCall(At("B2").Get(), kDispClearRange, DISPATCH_METHOD, {}), S_OK);
  app->TestFireEvent(kEventSheetCalculate, {Variant::FromDispatch(sheet.Get())});
  EXPECT_TRUE(sink.lines.empty());
}

// Each sheet keeps its own selection, and the window reports that of the active sheet.
TEST_F(SheetEvents, SelectionFollowsSelectAndTheUser) {
  auto window = GetObj(app.Get(), kDispActiveWindow);
  EXPECT_EQ(AddressOf(GetObj(window.Get(), kDispRangeSelection).Get()), "A1");
  // Selecting on another sheet activates that sheet.
  auto second = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2});
  ASSERT_EQ(LateCall(At("B2:C3", second.Get()).Get(), kDispSelect, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(GetObj(app.Get(), kDispActiveSheet), second);
  EXPECT_EQ(AddressOf(GetObj(window.Get(), kDispRangeSelection).Get()), "B2:C3");
  // A selection made by automation is announced as a user's is; selecting it again is no change.
  ASSERT_EQ(LateCall(At("B2:C3", second.Get()).Get(), kDispSelect, DISPATCH_METHOD, {}), S_OK);
  // Two identical Select calls leave one line. The activation of Sheet2 is absent because the sink
  // records only changes and selections with a target.
  EXPECT_EQ(sink.lines, (std::vector<String>{"1558 Sheet2 B2:C3"}));
  sink.lines.clear();
  auto ws = ServerCast<Worksheet>(second.Get());
  // This is the path of a selection made by the user. It works on the worksheet object itself and
  // not through Invoke, hence the cast above.
  app->UserSelectBlock(*ws, *ParseAddress("C4:D5"));
  EXPECT_EQ(AddressOf(GetObj(window.Get(), kDispRangeSelection).Get()), "C4:D5");
  EXPECT_EQ(sink.lines, (std::vector<String>{"1558 Sheet2 C4:D5"}));
  app->UserClearSelection(*ws);
  // With nothing selected the property still reads successfully, but gives a null object.
  EXPECT_EQ(Get(window.Get(), kDispRangeSelection).AsUnknown(), nullptr);
  // The first sheet kept its own selection.
  ASSERT_EQ(LateCall(sheet.Get(), kDispActivate, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(AddressOf(GetObj(window.Get(), kDispRangeSelection).Get()), "A1");
}

TEST_F(SheetEvents, ACancelledSaveWritesNothingAndFails) {
  // mkdtemp replaces the six X characters in place, so the name has to be a writable array and not
  // a string literal.
  char name[] = "/tmp/sheet-cancel-XXXXXX";
  const String folder = mkdtemp(name);
  const String file = folder + "/cancelled.xlsx";
  sink.cancelSave = true;
  EXCEPINFO info;
  EXPECT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_NE(info.bstrDescription.find("cancelled"), String::npos);
  // The event is raised before any file is made, and once only for the cancelled attempt.
  EXPECT_EQ(sink.lines, (std::vector<String>{"1571 SaveAsUI 0"}));
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  // A cancelled save must not give the workbook the path it was about to use.
  EXPECT_EQ(Get(book.Get(), kDispFullName).AsString(), "");
  sink.cancelSave = false;
  // The same call succeeds once the sink stops cancelling, which shows that the refusal came from
  // the event and not from the path.
  EXPECT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)}), S_OK);
  EXPECT_EQ(access(file.c_str(), F_OK), 0);
  // The file goes first, as rmdir removes only an empty directory.
  unlink(file.c_str());
  rmdir(folder.c_str());
}

TEST_F(SheetEvents, OpeningFiresWorkbookOpenBetweenTheActivatePairs) {
  char name[] = "/tmp/sheet-open-XXXXXX";
  const String folder = mkdtemp(name);
  const String file = folder + "/opened.xlsx";
  ASSERT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)}), S_OK);
  // Closed so that the file is opened afresh; the workbook added next gives the opening an active
  // workbook to take over from.
  ASSERT_EQ(LateCall(book.Get(), kDispClose, DISPATCH_METHOD, {}), S_OK);
  ComPtr<IDispatch> other;
  {
    Variant added;
    ASSERT_EQ(LateCall(app->WorkbooksView().Get(), kDispAdd, DISPATCH_METHOD, {}, &added), S_OK);
    other = VarToDispatch(added);
  }
  // Tracing starts only now, which keeps the events of saving, closing and adding out of the list.
  ServerTraceScope trace;
  ASSERT_EQ(LateCall(app->WorkbooksView().Get(), kDispOpen, DISPATCH_METHOD, {Variant(file)}), S_OK);
  std::vector<String> ids;
  for (const String& line : trace.Lines()) {
    // The prefix is 16 characters long, so the four-digit event id begins at offset 16.
    if (line.rfind("Event AppEvents ", 0) == 0) ids.push_back(line.substr(16, 4));
  }
  // The opening itself is the middle id, 1567, with one pair of events before it and one after.
  EXPECT_EQ(ids, (std::vector<String>{"1569", "1557", "1567", "1568", "1556"}));
  unlink(file.c_str());
  rmdir(folder.c_str());
}
