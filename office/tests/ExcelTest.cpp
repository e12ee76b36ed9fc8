// The spreadsheet component's settings: streamed in order, stored and sent with their
// conversions, read from the server while connected, and synchronised both ways.
#include <gtest/gtest.h>

#include "office/tests/ExcelFixture.h"
#include "office/InvokeByDispId.h"
#include "platform/automation/Range.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/StringList.h"

namespace {

// Adds nothing to ExcelTest; TEST_F takes the suite name from the fixture class, so the tests
// below run under the name Excel.
class Excel : public ExcelTest {};

// The class id in the form the trace prints it, used to build the creation line expected at
// connect.
const String kExcelClass = "{00024500-0000-0000-C000-000000000046}";

// The order matters, as the connect trace is compared line by line. Booleans travel as Smallint,
// -1 for true and 0 for false. The bounds travel as Double at three quarters of the component's
// own value, so a width of 640 gives the 480 here. The last two lines are the look for an open
// workbook that comes before the user name is sent: the count is 0 here, so no UserName put
// follows.
const char* const kSettingsToServer[] = {
    "Application.WindowState 396 put (Integer -4143) -> 0x00000000",
    "Application.Interactive 361 put (Smallint -1) -> 0x00000000",
    "Application.Visible 558 put (Smallint 0) -> 0x00000000",
    "Application.ScreenUpdating 382 put (Smallint -1) -> 0x00000000",
    "Application.Left 127 put (Double 0) -> 0x00000000",
    "Application.Top 126 put (Double 0) -> 0x00000000",
    "Application.Width 122 put (Double 480) -> 0x00000000",
    "Application.Height 123 put (Double 360) -> 0x00000000",
    "Application.Caption 139 put (String '') -> 0x00000000",
    "Application.EnableAnimations 1180 put (Smallint 0) -> 0x00000000",
    "Application.EnableAutoComplete 1179 put (Smallint 0) -> 0x00000000",
    "Application.EnableCancelKey 1096 put (Integer 0) -> 0x00000000",
    "Application.LargeButtons 453 put (Smallint 0) -> 0x00000000",
    "Application.Workbooks 572 get () -> 0x00000000",
    "Workbooks.Count 118 get () -> 0x00000000",
};

}  // namespace

TEST_F(Excel, AFreshComponentStreamsItsSettingsInOrder) {
  // The name is part of the expected text: it stands in the "object Excel1" line.
  excel->SetName("Excel1");
  EXPECT_EQ(ComponentToText(excel.get()),
            Lf((String("object Excel1: TOpExcel\n  Version = '1.63'\n") + kDefaultSettings + "end\n").c_str()));
}

TEST_F(Excel, TheExportFormsComponentConnectsInLoadedAndWritesBackIdentically) {
  // Connected stands ahead of the settings and the workbooks in the text. Connecting has to wait
  // until everything is loaded, because the binding checked below needs workbook and sheet items
  // that are read later.
  const String text = Lf((String("object Excel1: TOpExcel\n"
                                 "  Version = '1.63'\n"
                                 "  Connected = True\n") +
                          kDefaultSettings + ExportFormWorkbooks("") + "end\n")
                             .c_str());
  // Opened before the component is loaded, because the connect calls are made inside
  // ComponentFromText.
  ServerTraceScope trace;
  excel.reset(static_cast<TOpExcel*>(ComponentFromText(text)));
  ASSERT_TRUE(excel->Connected());
  // These five lines come before the first setting at connect: creation, two puts, the event
  // connection and the switching on of events. SyncInBothDirections skips the same lines by their
  // number, so a line added or removed here changes the 5 used there as well.
  std::vector<String> expected = {
      "CoCreateInstance " + kExcelClass + " context 5 -> 0x00000000",
      "Application.SheetsInNewWorkbook 993 put (Integer 1) -> 0x00000000",
      "Application.DisplayAlerts 343 put (Smallint 0) -> 0x00000000",
      "Advise AppEvents 1 -> 0x00000000",
      "Application.EnableEvents 1212 put (Smallint -1) -> 0x00000000",
  };
  expected.insert(expected.end(), std::begin(kSettingsToServer), std::end(kSettingsToServer));
  const std::vector<String> calls = Calls(trace);
  // Has to stop the test when calls are missing: the next line takes a range of expected.size()
  // elements from calls, which would run past the end of a shorter list.
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(std::vector<String>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
  // Then the binding: the workbook added, its first sheet named, three sheets added after it.
  std::vector<String> binding;
  // Goes on where the settings ended and keeps just the calls that add or name something, with the
  // result cut off. Other calls made during the binding may change without failing this test.
  for (size_t i = expected.size(); i < calls.size(); ++i) {
    const String& line = calls[i];
    if (line.find("Workbooks.Add") == 0 || line.find("Worksheets.Add") == 0 || line.find("Worksheet.Name 110 put") == 0) {
      binding.push_back(line.substr(0, line.find(" -> ")));
    }
  }
  // Error 0x80020004 is how an omitted optional argument is passed. For Worksheets.Add the
  // arguments are before, after, count and type, so each new sheet goes after an existing one, one
  // at a time. There are four names but three sheet additions, because the new workbook already
  // brings its first sheet.
  EXPECT_EQ(binding, (std::vector<String>{
                         "Workbooks.Add 181 method (Error 0x80020004)",
                         "Worksheet.Name 110 put (String 'Sheet1')",
                         "Worksheets.Add 181 method (Error 0x80020004, Dispatch Worksheet, Integer 1, Error 0x80020004)",
                         "Worksheet.Name 110 put (String 'Sheet2')",
                         "Worksheets.Add 181 method (Error 0x80020004, Dispatch Worksheet, Integer 1, Error 0x80020004)",
                         "Worksheet.Name 110 put (String 'Sheet3')",
                         "Worksheets.Add 181 method (Error 0x80020004, Dispatch Worksheet, Integer 1, Error 0x80020004)",
                         "Worksheet.Name 110 put (String 'Sheet4')",
                     }));
  EXPECT_EQ(ServerSheetNames(), (std::vector<String>{"Sheet1", "Sheet2", "Sheet3", "Sheet4"}));
  // Each range item is bound to A1 of its own sheet.
  for (int i = 0; i < 4; ++i) {
    const ComPtr<IDispatch> range = Sheet(i)->Ranges()->GetItem(0)->GetRangeInterface();
    // The two False arguments ask for a relative row and column. With the defaults the server
    // would answer "$A$1" instead of "A1".
    EXPECT_EQ(InvokeByDispId(range.Get(), kDispAddress, DISPATCH_PROPERTYGET, varString, {Variant(false), Variant(false)})
                  .AsString(),
              "A1");
    // Goes from the range back to its sheet and reads the name there. The address alone would be
    // A1 on any sheet, so this is what shows that item 0 belongs to Sheet1, item 1 to Sheet2 and
    // so on.
    const Variant sheet = InvokeByDispId(range.Get(), kDispWorksheet, DISPATCH_PROPERTYGET, varDispatch, {});
    EXPECT_EQ(InvokeByDispId(VarToDispatch(sheet).Get(), kDispName, DISPATCH_PROPERTYGET, varString, {}).AsString(),
              "Sheet" + IntToStr(i + 1));
  }
  // Written while still connected, so "Connected = True" is in the text again and the values read
  // from the server have to match those that were loaded.
  EXPECT_EQ(ComponentToText(excel.get()), text);
  // Disconnected first, because a file name set while connected would open the file at once. A
  // workbook with a file name takes its sheets from that file at connect, so its sheet items are
  // left out of the text.
  excel->SetConnected(false);
  excel->Workbooks()->GetItem(0)->SetFilename("/tmp/in.xlsx");
  EXPECT_EQ(ComponentToText(excel.get()).find("Worksheets"), String::npos);
}

TEST_F(Excel, SettingsAreStoredAndSentWithTheirConversions) {
  // An empty trace means that the write must make no server call at all, not that the calls go
  // unchecked. A null stored function skips the check of the kept value, as in the two cases with
  // a number outside the enumeration.
  struct Case {
    const char* what;
    bool connected;
    TOpXlWindowState state;  // stored before the write
    std::function<void(TOpExcel&)> write;
    std::vector<String> trace;
    std::function<String(TOpExcel&)> stored;  // read back while disconnected
    String after;
  };
  // Shared by the three ServerLeft cases, which must all keep 100 whether or not anything was
  // sent.
  const auto left = [](TOpExcel& e) { return IntToStr(e.ServerLeft()); };
  // ServerLeft 100 is sent as 100 * 0.75 = 75, and only with a connection and a normal window;
  // otherwise it is just kept. The stored numbers are the component's own ordinals, which differ
  // from the server's: xlckInterrupt is kept as 2 but sent as 1, xlwsMaximized is kept as 2 but
  // sent as -4137. Hiding the server also sends ScreenUpdating. A user name is kept but not sent
  // while the workbook count is 0.
  const Case cases[] = {
      {"ServerLeft", true, xlwsNormal, [](TOpExcel& e) { e.SetServerLeft(100); },
       {"Application.Left 127 put (Double 75) -> 0x00000000"}, left, "100"},
      {"ServerLeft while maximised", true, xlwsMaximized, [](TOpExcel& e) { e.SetServerLeft(100); }, {}, left, "100"},
      {"ServerLeft disconnected", false, xlwsNormal, [](TOpExcel& e) { e.SetServerLeft(100); }, {}, left, "100"},
      {"WindowState", true, xlwsNormal, [](TOpExcel& e) { e.SetWindowState(xlwsMaximized); },
       {"Application.WindowState 396 put (Integer -4137) -> 0x00000000"},
       [](TOpExcel& e) { return IntToStr(e.WindowState()); }, "2"},
      {"WindowState outside the three", true, xlwsNormal,
       [](TOpExcel& e) { e.SetWindowState(static_cast<TOpXlWindowState>(3)); }, {}, nullptr, ""},
      {"EnableCancelKey", true, xlwsNormal, [](TOpExcel& e) { e.SetEnableCancelKey(xlckInterrupt); },
       {"Application.EnableCancelKey 1096 put (Integer 1) -> 0x00000000"},
       [](TOpExcel& e) { return IntToStr(e.EnableCancelKey()); }, "2"},
      {"EnableCancelKey outside the three", true, xlwsNormal,
       [](TOpExcel& e) { e.SetEnableCancelKey(static_cast<TOpXlCancelKey>(3)); }, {}, nullptr, ""},
      {"Interactive", true, xlwsNormal, [](TOpExcel& e) { e.SetInteractive(true); },
       {"Application.Interactive 361 put (Smallint -1) -> 0x00000000"},
       [](TOpExcel& e) { return IntToStr(e.Interactive()); }, "1"},
      {"LargeButtons", true, xlwsNormal, [](TOpExcel& e) { e.SetLargeButtons(1); },
       {"Application.LargeButtons 453 put (Smallint 1) -> 0x00000000"},
       [](TOpExcel& e) { return IntToStr(e.LargeButtons()); }, "1"},
      {"Visible False", true, xlwsNormal, [](TOpExcel& e) { e.SetVisible(false); },
       {"Application.Visible 558 put (Smallint 0) -> 0x00000000",
        "Application.ScreenUpdating 382 put (Smallint -1) -> 0x00000000"},
       [](TOpExcel& e) { return IntToStr(e.Visible()); }, "0"},
      {"Caption while connected: sent, not kept", true, xlwsNormal, [](TOpExcel& e) { e.SetCaption("Payroll"); },
       {"Application.Caption 139 put (String 'Payroll') -> 0x00000000"},
       [](TOpExcel& e) { return e.Caption(); }, "kept"},
      {"Caption disconnected", false, xlwsNormal, [](TOpExcel& e) { e.SetCaption("Payroll"); }, {},
       [](TOpExcel& e) { return e.Caption(); }, "Payroll"},
      {"UserName with no workbook open", true, xlwsNormal, [](TOpExcel& e) { e.SetUserName(u"Clerk"); },
       {"Application.Workbooks 572 get () -> 0x00000000", "Workbooks.Count 118 get () -> 0x00000000"},
       [](TOpExcel& e) { return WideToAnsi(e.UserName()); }, "Clerk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new component for each case, so that no value or connection carries over from the case
    // before.
    excel = std::make_unique<TOpExcel>(nullptr);
    // A known text to find again: the connected Caption case expects "kept" afterwards, which
    // shows that the write went to the server and left the stored caption alone.
    excel->SetCaption("kept");
    excel->SetWindowState(c.state);
    // Connects before the trace is opened, which keeps the calls of the connect itself out of the
    // comparison.
    if (c.connected) excel->SetConnected(true);
    ServerTraceScope trace;
    c.write(*excel);
    EXPECT_EQ(Calls(trace), c.trace);
    // Must come before the stored value is read. While connected a read asks the server and
    // overwrites the stored value, so the Caption case would find "Payroll" instead of "kept".
    excel->SetConnected(false);
    if (c.stored) {
      EXPECT_EQ(c.stored(*excel), c.after);
    }
  }
  // A later normal state does not send the bounds kept while maximised.
  excel->SetWindowState(xlwsMaximized);
  excel->SetConnected(true);
  // Kept but not sent, as the window is maximised. The trace is opened after it, so a Left put in
  // the comparison below could only come from the change of state.
  excel->SetServerLeft(100);
  ServerTraceScope trace;
  excel->SetWindowState(xlwsNormal);
  EXPECT_EQ(Calls(trace), (std::vector<String>{"Application.WindowState 396 put (Integer -4143) -> 0x00000000"}));
}

TEST_F(Excel, SettingsReadWhileConnectedComeFromTheServer) {
  excel->SetConnected(true);
  auto app = excel->App();
  // Planted in the server without going through the component. Reading converts back with 75.5 /
  // 0.75 = 100.67, and the fraction is cut off: the expected value is 100, where rounding would
  // give 101.
  app->TestSetRaw("Left", Variant(75.5));
  EXPECT_EQ(excel->ServerLeft(), 100);
  // Both enumerations are cast to Integer so that one table can hold them. The raw value is the
  // server's number and expected is the component's ordinal.
  struct Case {
    const char* setting;
    Integer raw;
    std::function<Integer(TOpExcel&)> read;
    Integer expected;
  };
  // Numbers that match no known choice fall back to a fixed one: 7 reads as a normal window and 5
  // as a disabled cancel key.
  const Case cases[] = {
      {"WindowState", -4140, [](TOpExcel& e) { return static_cast<Integer>(e.WindowState()); }, xlwsMinimized},
      {"WindowState", -4137, [](TOpExcel& e) { return static_cast<Integer>(e.WindowState()); }, xlwsMaximized},
      {"WindowState", 7, [](TOpExcel& e) { return static_cast<Integer>(e.WindowState()); }, xlwsNormal},
      {"EnableCancelKey", 1, [](TOpExcel& e) { return static_cast<Integer>(e.EnableCancelKey()); }, xlckInterrupt},
      {"EnableCancelKey", 2, [](TOpExcel& e) { return static_cast<Integer>(e.EnableCancelKey()); }, xlckErrorHandler},
      {"EnableCancelKey", 5, [](TOpExcel& e) { return static_cast<Integer>(e.EnableCancelKey()); }, xlckDisabled},
  };
  for (const Case& c : cases) {
    // Each row overwrites the server's value directly, so the rows need no reconnect between them
    // and do not depend on one another.
    app->TestSetRaw(c.setting, Variant(c.raw));
    EXPECT_EQ(c.read(*excel), c.expected) << c.setting << " " << c.raw;
  }
  // What was read is kept for when the server is gone.
  app->TestSetRaw("Caption", Variant("Read back"));
  // This read is what stores the caption. Without it the component would still hold its earlier
  // text after the disconnect.
  EXPECT_EQ(excel->Caption(), "Read back");
  excel->SetConnected(false);
  EXPECT_EQ(excel->Caption(), "Read back");
  // The stored left started at 0, the value sent by default, so 100 can only be what the first
  // read of this test kept.
  EXPECT_EQ(excel->ServerLeft(), 100);
}

TEST_F(Excel, SyncInBothDirections) {
  // With a minimised window the connect must leave out the four bounds: in the list below
  // ScreenUpdating is followed directly by Caption.
  excel->SetWindowState(xlwsMinimized);
  ServerTraceScope trace;
  excel->SetConnected(true);
  std::vector<String> calls = Calls(trace);
  // The iterator arithmetic needs at least five calls, which a successful connect makes before the
  // first setting.
  calls.erase(calls.begin(), calls.begin() + 5);  // creation, connection and events
  // Nine settings and the two calls that look for an open workbook. The min keeps resize from
  // filling a shorter list with empty strings, which would blur the failure message.
  calls.resize(std::min<size_t>(calls.size(), 11));
  EXPECT_EQ(calls, (std::vector<String>{
                       "Application.WindowState 396 put (Integer -4140) -> 0x00000000",
                       "Application.Interactive 361 put (Smallint -1) -> 0x00000000",
                       "Application.Visible 558 put (Smallint 0) -> 0x00000000",
                       "Application.ScreenUpdating 382 put (Smallint -1) -> 0x00000000",
                       "Application.Caption 139 put (String '') -> 0x00000000",
                       "Application.EnableAnimations 1180 put (Smallint 0) -> 0x00000000",
                       "Application.EnableAutoComplete 1179 put (Smallint 0) -> 0x00000000",
                       "Application.EnableCancelKey 1096 put (Integer 0) -> 0x00000000",
                       "Application.LargeButtons 453 put (Smallint 0) -> 0x00000000",
                       "Application.Workbooks 572 get () -> 0x00000000",
                       "Workbooks.Count 118 get () -> 0x00000000",
                   }));
  excel->SetConnected(false);

  // Set while disconnected, so it first takes effect at the connect below. Clearing the trace
  // afterwards drops the calls of the disconnect.
  excel->SetPropDirection(pdFromServer);
  trace.Clear();
  excel->SetConnected(true);
  calls = Calls(trace);
  calls.erase(calls.begin(), calls.begin() + 5);
  std::vector<String> members;
  // Cuts before the arguments: "Application.Left 127 put (Double 75) -> 0x00000000" becomes
  // "Application.Left 127 put". What remains is the member and the direction, which is all this
  // half compares.
  for (const String& c : calls) members.push_back(c.substr(0, c.find(" (")));
  members.resize(std::min<size_t>(members.size(), 14));
  // Visible and ScreenUpdating are put even in this direction; the other settings are read.
  // WindowState is read first and brings back normal, and the four bounds are now among the calls.
  // UserName is read without first counting the workbooks.
  EXPECT_EQ(members, (std::vector<String>{
                         "Application.WindowState 396 get", "Application.Interactive 361 get",
                         "Application.Visible 558 put", "Application.ScreenUpdating 382 put",
                         "Application.Left 127 get", "Application.Top 126 get", "Application.Width 122 get",
                         "Application.Height 123 get", "Application.Caption 139 get",
                         "Application.EnableAnimations 1180 get", "Application.EnableAutoComplete 1179 get",
                         "Application.EnableCancelKey 1096 get", "Application.LargeButtons 453 get",
                         "Application.UserName 391 get"}));
  EXPECT_EQ(excel->WindowState(), xlwsNormal);  // the server's own state was read
}

TEST_F(Excel, UserNameReachesAServerThatHasAWorkbookOpen) {
  // Hands the component a server that already exists instead of letting it create one. It is local
  // while the component belongs to the fixture and outlives it, so the component must not connect
  // again after the test body has ended.
  class TSupplier : public TObject {
   public:
    ComPtr<IDispatch> app;
    // The class and interface ids are ignored: each request gets the same server. Assigning the
    // ComPtr gives the component a reference of its own beside the one held here.
    void Get(TObject*, ComPtr<IDispatch>& Instance, const GUID&, const GUID&) { Instance = app; }
  } supplier;
  ComPtr<Application> own = Application::Create();
  ComPtr<Workbooks> books;
  // The open workbook is the point of the set-up. With a count of 0 the user name would be kept in
  // the component and not sent.
  ASSERT_EQ(own->get_Workbooks(&books), S_OK);
  ComPtr<Workbook> open;
  ASSERT_EQ(books->Add(EmptyParam(), &open), S_OK);
  supplier.app = own;
  excel->OnGetInstance = TOpGetInstanceEvent(&supplier, &TSupplier::Get);
  excel->SetUserName(u"Clerk");
  excel->SetConnected(true);
  String name;
  // Asks the server directly. Reading excel->UserName() could not tell a name that was sent from
  // one that was only stored.
  ASSERT_EQ(own->get_UserName(&name), S_OK);
  EXPECT_EQ(name, "Clerk");
  // Disconnecting quits the server even though it was supplied from outside. The reference in own
  // keeps the object alive after the component lets go, so that it can still be asked whether it
  // has quit.
  excel->SetConnected(false);
  EXPECT_TRUE(own->HasQuit());
}

TEST_F(Excel, DisconnectUnadvisesBeforeQuittingAndUnbindsEveryItem) {
  // Gives the component a workbook item with its first sheet item, so that there is something to
  // bind and to unbind.
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  EXPECT_EQ(excel->GetOfficeVersionText(), "10.0");
  EXPECT_TRUE(Book(0)->GetServerInterface());
  // Counted while the component's server is running, so the count must be one lower after the
  // disconnect. That shows the last reference was released, which the Quit call alone would not.
  const int alive = Application::AliveCount();
  ServerTraceScope trace;
  excel->SetConnected(false);
  const std::vector<String> calls = Calls(trace);
  // The whole trace is compared, so these two calls are the only ones. The event connection goes
  // first, while the server is still there to take the call.
  EXPECT_EQ(calls, (std::vector<String>{"Unadvise AppEvents 1 -> 0x00000000", "Application.Quit 302 method () -> 0x00000000"}));
  EXPECT_FALSE(Book(0)->GetServerInterface());
  EXPECT_FALSE(Sheet(0)->GetServerInterface());
  EXPECT_EQ(Application::AliveCount(), alive - 1);
  String filter, ext;
  // Asked after the disconnect, so the answer must not need a running server. The filter
  // alternates descriptions and patterns separated by "|", and the extension is the pattern of the
  // first pair.
  excel->GetFileFilters(filter, ext);
  EXPECT_EQ(filter, "Excel Workbooks *.xls|*.xls|Excel Templates *.xlt|*.xlt|All Files *.*|*.*");
  EXPECT_EQ(ext, "*.xls");
}

TEST_F(Excel, ServerInfoWithAndWithoutAConnection) {
  // The lines worked out from a server's own answers.
  const auto expected = [](Application& app) {
    String user, organization, system, version;
    Integer build = 0;
    Int64 total = 0, free = 0, used = 0;
    WordBool coprocessor = 0;
    app.get_UserName(&user);
    app.get_OrganizationName(&organization);
    app.get_OperatingSystem(&system);
    app.get_Version(&version);
    app.get_Build(&build);
    app.get_MemoryTotal(&total);
    app.get_MemoryFree(&free);
    app.get_MemoryUsed(&used);
    app.get_MathCoprocessorAvailable(&coprocessor);
    return std::vector<String>{"User Name=" + user, "Organization Name=" + organization,
                               "Operating System=" + system, "Version=" + version, "Build=" + IntToStr(build),
                               "Memory Total=" + IntToStr(total), "Memory Free=" + IntToStr(free),
                               "Memory Used=" + IntToStr(used),
                               String("Math CoProcessorAvailable=") + (coprocessor ? "Yes" : "No")};
  };
  // Free and used memory change from one moment to the next: only their numbers are checked.
  const auto steady = [](std::vector<String> lines) {
    for (String& line : lines) {
      for (const char* moving : {"Memory Free=", "Memory Used="}) {
        Int64 value = 0;
        if (line.rfind(moving, 0) == 0 && TryStrToInt64(line.substr(std::strlen(moving)), value)) line = moving;
      }
    }
    return lines;
  };
  const auto lines = [](TStringList& list) {
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
  };
  // Supplies the expected values for the disconnected round, where the component has no server to
  // ask. It is created before the loop, so it is part of both counts taken with AliveCount.
  ComPtr<Application> reference = Application::Create();
  // Connected comes first; the disconnect at the end of the round leaves the component ready for
  // the second.
  for (bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "connected" : "disconnected");
    if (connected) excel->SetConnected(true);
    // Without a connection the answers still have to come from a server. The equal count
    // afterwards shows that one started just for the question is gone again.
    const int alive = Application::AliveCount();
    TStringList list;
    // An entry that must disappear: GetServerInfo replaces the contents of the list, and appending
    // to it would fail the comparison.
    list.Add("old");
    excel->GetServerInfo(&list);
    EXPECT_EQ(Application::AliveCount(), alive);
    EXPECT_EQ(steady(lines(list)), steady(expected(connected ? *excel->App() : *reference)));
    EXPECT_EQ(list[3], "Version=10.0");
    // A null list is accepted, and it too must leave no server running.
    excel->GetServerInfo(nullptr);
    EXPECT_EQ(Application::AliveCount(), alive);
    excel->SetConnected(false);
  }
  // No component owns this server, so the test has to quit it itself.
  reference->Quit();
}
