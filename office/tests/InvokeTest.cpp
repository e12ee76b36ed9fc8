// Calls into the server by dispatch id: call kinds, results and arguments as the server sees them,
// puts of objects by reference, failures as exceptions, and the library's start-up and shutdown.
#include <gtest/gtest.h>

#include "office/InvokeByDispId.h"
#include "office/tests/TestOffice.h"
#include "platform/automation/DispatchCallSlot.h"
#include "platform/automation/Workbook.h"

namespace {

// Holds one server with one workbook and its first sheet, each as a plain IDispatch, because that
// is what calls by dispatch id take. The tests rely on this state: a workbook count of 1 and a
// sheet named Sheet1.
class Invoke : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    app = Application::Create();
    ComPtr<Workbooks> books;
    ASSERT_EQ(app->get_Workbooks(&books), S_OK);
    workbooks = books;
    ComPtr<Workbook> wb;
    ASSERT_EQ(books->Add(EmptyParam(), &wb), S_OK);
    book = wb;
    sheets = VarToDispatch(InvokeByDispId(book.Get(), kDispWorksheets, DISPATCH_PROPERTYGET, varDispatch));
    // Collections in the server count from 1, so this is the first sheet, unlike the component's
    // items, which count from 0.
    sheet = VarToDispatch(InvokeByDispId(sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, varDispatch, {Variant(1)}));
  }
  void TearDown() override {
    // The references are released from the inside out and before the server quits. The server
    // itself goes before the base class's TearDown, so that nothing from this test is still held
    // then.
    sheet.Reset();
    sheets.Reset();
    book.Reset();
    workbooks.Reset();
    app->Quit();
    app.Reset();
    OfficeTest::TearDown();
  }
  ComPtr<Application> app;
  ComPtr<IDispatch> workbooks, book, sheets, sheet;
};

// Records the argument block of the one call it receives.
class TRecordingTarget : public IDispatch {
 public:
  // In the order of the argument block, which holds the last argument first.
  std::vector<String> args;
  std::vector<DISPID> named;
  Word kind = 0;
  // Answers for any interface with itself and counts no reference. The objects live on the stack
  // of a test, so AddRef and Release return a fixed 1 and must not delete.
  HRESULT QueryInterface(const IID&, void** object) override {
    *object = this;
    return S_OK;
  }
  Cardinal AddRef() override { return 1; }
  Cardinal Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const String*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Leaves the result untouched and reports success, so the caller sees an ordinary call without a
  // value.
  HRESULT Invoke(DISPID, const IID&, LCID, Word flags, DISPPARAMS* params, Variant*, EXCEPINFO*, UINT*) override {
    kind = flags;
    for (UINT i = 0; i < params->cArgs; ++i) args.push_back(TraceArg(params->rgvarg[i]));
    for (UINT i = 0; i < params->cNamedArgs; ++i) named.push_back(params->rgdispidNamedArgs[i]);
    return S_OK;
  }
};

}  // namespace

TEST_F(Invoke, CallKindsResultsAndArgumentsAsTheServerSeesThem) {
  struct Case {
    const char* what;
    IDispatch* target;
    DISPID id;
    Word kind;
    TVarType result;
    std::vector<Variant> args;
    const char* trace;
    const char* value;  // the result as the trace shows a value
  };
  // The order matters: "text get" expects Sheet1 and must run before "text put", which renames the
  // sheet. The character \xe9 lies outside ASCII, so it shows that text survives the conversion to
  // a wide string and back. An omitted argument is a value of its own in the list, Error
  // 0x80020004, and keeps the ones after it in their places.
  const Case cases[] = {
      {"method without arguments", book.Get(), kDispActivate, DISPATCH_METHOD, varEmpty, {},
       "Workbook.Activate 304 method () -> 0x00000000", "Empty"},
      {"integer get", workbooks.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger, {},
       "Workbooks.Count 118 get () -> 0x00000000", "Integer 1"},
      {"double get", app.Get(), kDispLeft, DISPATCH_PROPERTYGET, varDouble, {},
       "Application.Left 127 get () -> 0x00000000", "Double 0"},
      {"text get", sheet.Get(), kDispName, DISPATCH_PROPERTYGET, varOleStr, {},
       "Worksheet.Name 110 get () -> 0x00000000", "OleStr 'Sheet1'"},
      {"object get", sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, varDispatch, {Variant(1)},
       "Worksheets.Item 170 get (Integer 1) -> 0x00000000", "Dispatch Worksheet"},
      {"text put", sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, varEmpty, {Variant("Pay\xe9")},
       "Worksheet.Name 110 put (OleStr 'Pay\xe9') -> 0x00000000", "Empty"},
      {"omitted argument", sheets.Get(), kDispAdd, DISPATCH_METHOD, varDispatch,
       {EmptyParam(), EmptyParam(), Variant(1)},
       "Worksheets.Add 181 method (Error 0x80020004, Error 0x80020004, Integer 1) -> 0x00000000",
       "Dispatch Worksheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerTraceScope trace;
    const Variant result = InvokeByDispId(c.target, c.id, c.kind, c.result, c.args);
    // The server's own events (a new sheet is activated) are not the call's.
    std::vector<String> calls;
    for (const String& line : trace.Lines()) {
      if (line.rfind("Event ", 0) != 0) calls.push_back(line);
    }
    EXPECT_EQ(calls, (std::vector<String>{c.trace}));
    EXPECT_EQ(TraceArg(result), c.value);
  }
  // Reads back what the "text put" case wrote, this time asking for varString, so the server's
  // wide text has to be converted for the caller.
  EXPECT_EQ(InvokeByDispId(sheet.Get(), kDispName, DISPATCH_PROPERTYGET, varString).AsString(), "Pay\xe9");
}

TEST_F(Invoke, APutOfAnObjectGoesByReferenceAsTheNamedPutArgument) {
  TRecordingTarget target;
  // The last argument is the value being put, and 2 is an index before it. Because the value is an
  // object, the call must go out as a put by reference although DISPATCH_PROPERTYPUT was asked
  // for.
  InvokeByDispId(&target, 7, DISPATCH_PROPERTYPUT, varEmpty, {Variant(2), Variant::FromDispatch(sheet.Get())});
  EXPECT_EQ(target.kind, DISPATCH_PROPERTYPUTREF);
  EXPECT_EQ(target.args, (std::vector<String>{"Dispatch Worksheet", "Integer 2"}));
  // Only the value is named, with the id that IDispatch requires for a put. Named arguments come
  // first in the block, which fits the value standing ahead of the index there.
  EXPECT_EQ(target.named, (std::vector<DISPID>{DISPID_PROPERTYPUT}));
  TRecordingTarget plain;
  // The counterpart with a plain value: the kind stays an ordinary put, while the reversed order
  // and the named value are the same.
  InvokeByDispId(&plain, 7, DISPATCH_PROPERTYPUT, varEmpty, {Variant("a"), Variant(3)});
  EXPECT_EQ(plain.kind, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(plain.args, (std::vector<String>{"Integer 3", "OleStr 'a'"}));
  EXPECT_EQ(plain.named, (std::vector<DISPID>{DISPID_PROPERTYPUT}));

  // The server has no member that takes an object by reference: it says so, in the trace too.
  ServerTraceScope trace;
  try {
    InvokeByDispId(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, varEmpty, {Variant::FromDispatch(book.Get())});
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_MEMBERNOTFOUND);
  }
  EXPECT_EQ(trace.Lines(), (std::vector<String>{"Worksheet.Name 110 putref (Dispatch Workbook) -> 0x80020003"}));
}

TEST_F(Invoke, FailuresBecomeTheirExceptions) {
  // Makes only the next Worksheet.Name call fail, with this code, description, help file and help
  // context. The source text checked below is not among them and comes from the server.
  ServerTestFailNextCall("Worksheet.Name", DISP_E_EXCEPTION, "The name is refused.", "sheets.hlp", 42);
  try {
    InvokeByDispId(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, varEmpty, {Variant("Pay")});
    ADD_FAILURE() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "The name is refused.");
    EXPECT_EQ(e.Source(), "Spreadsheet server");
    EXPECT_EQ(e.HelpFile(), "sheets.hlp");
    EXPECT_EQ(e.HelpContext(), 42);
    EXPECT_EQ(e.ErrorCode(), DISP_E_EXCEPTION);
  }
  struct Case {
    IDispatch* target;
    DISPID id;
    HRESULT code;
  };
  // Two refusals without exception details from the server: an id the sheet does not have, and no
  // target at all, which gives E_POINTER.
  for (const Case& c : {Case{sheet.Get(), 0x7777, DISP_E_MEMBERNOTFOUND}, Case{nullptr, kDispName, E_POINTER}}) {
    try {
      InvokeByDispId(c.target, c.id, DISPATCH_PROPERTYGET, varOleStr);
      ADD_FAILURE() << "no exception";
    } catch (const EOleException&) {
      ADD_FAILURE() << "not a refusal";
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
}

TEST_F(Invoke, StartUpAndShutdownInstallAndRemoveTheRoutineAndOle) {
  // Undoes the start-up done for the fixture, so both the call routine and OLE are gone for the
  // checks that follow.
  OfficeLibraryShutdown();
  EXPECT_EQ(GetDispatchCallProc(), nullptr);
  EXPECT_THROW(DispatchCall(sheet.Get(), kDispName, DISPATCH_PROPERTYGET, varOleStr, {}), EOleError);
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(Application::kCLSID, nullptr, 5, Application::kIID, &out), CO_E_NOTINITIALIZED);

  OfficeLibraryStartup();
  OfficeLibraryStartup();  // a second start-up changes nothing
  EXPECT_NE(GetDispatchCallProc(), nullptr);
  ServerTraceScope trace;
  Variant name;
  // Goes through the installed routine, with the result returned through the last argument. The
  // sheet reference from SetUp still works after the shutdown and restart.
  DispatchCall(sheet.Get(), kDispName, DISPATCH_PROPERTYGET, varOleStr, {}, &name);
  EXPECT_EQ(name.AsString(), "Sheet1");
  EXPECT_EQ(trace.Lines(), (std::vector<String>{"Worksheet.Name 110 get () -> 0x00000000"}));
  ASSERT_EQ(CoCreateInstance(Application::kCLSID, nullptr, 5, Application::kIID, &out), S_OK);
  // The raw pointer has no ComPtr to look after it, so the server is told to quit and released by
  // hand, in that order because the release may free it.
  ServerCast<Application>(static_cast<IDispatch*>(out))->Quit();
  static_cast<IDispatch*>(out)->Release();

  // One shutdown undoes the one initialisation.
  OfficeLibraryShutdown();
  EXPECT_EQ(CoCreateInstance(Application::kCLSID, nullptr, 5, Application::kIID, &out), CO_E_NOTINITIALIZED);
  // Puts the library back into the state in which SetUp left it, since TearDown still releases
  // objects and quits the server.
  OfficeLibraryStartup();
}
