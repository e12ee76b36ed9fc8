// Late-bound calls: argument order, puts, error codes naming the bad argument, names ignoring case,
// and the call trace.
#include "platform/automation/tests/ServerFixture.h"

// Adds sheets by position and reads the tab order back, since a swapped Before and After would put
// them elsewhere.
TEST_F(ServerTest, PositionalArgumentsReachTheMemberInNaturalOrder) {
  auto book = AddBook();
  auto sheets = SheetsOf(book.Get());
  auto first = GetObj(sheets.Get(), kDispItem, {1});
  // Before omitted, After the first sheet, Count 2.
  Variant added;
  ASSERT_EQ(LateCall(sheets.Get(), kDispAdd, DISPATCH_METHOD,
                     {EmptyParam(), Variant::FromDispatch(first.Get()), Variant(2)}, &added),
            S_OK);
  // The book starts with Sheet1 to Sheet3, so the two new sheets take the numbers 4 and 5 and
  // stand right after Sheet1, in order. Add returns the last of them.
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet1", "Sheet4", "Sheet5", "Sheet2", "Sheet3"}));
  EXPECT_EQ(Get(VarToDispatch(added).Get(), kDispName).AsString(), "Sheet5");
}

TEST_F(ServerTest, PutsNeedTheNamedValueAndConvertTheirArguments) {
  auto sheet = GetObj(SheetsOf(AddBook().Get()).Get(), kDispItem, {1});
  EXPECT_EQ(LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Data"}), S_OK);
  EXPECT_EQ(Get(sheet.Get(), kDispName).AsString(), "Data");
  // The final false sends the value without the name that COM requires for a property put. The
  // call is refused as a wrong argument count, and the sheet keeps its name.
  EXPECT_EQ(LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Other"}, nullptr, nullptr, nullptr, false),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Get(sheet.Get(), kDispName).AsString(), "Data");

  // An integer for a boolean, an integer for a double, a 16-bit boolean by reference.
  EXPECT_EQ(LateCall(app.Get(), kDispVisible, DISPATCH_PROPERTYPUT, {Variant(1)}), S_OK);
  // The type is checked as well as the value: the integer 1 was converted to the member's own
  // type, not stored as it came.
  EXPECT_EQ(Get(app.Get(), kDispVisible).VarType(), varBoolean);
  EXPECT_TRUE(Get(app.Get(), kDispVisible).AsBoolean());
  EXPECT_EQ(LateCall(app.Get(), kDispLeft, DISPATCH_PROPERTYPUT, {Variant(12)}), S_OK);
  EXPECT_EQ(Get(app.Get(), kDispLeft).VarType(), varDouble);
  EXPECT_EQ(Get(app.Get(), kDispLeft).AsDouble(), 12.0);
  // The variant only points at this variable, so it has to live until the call returns.
  WordBool off = kWordFalse;
  EXPECT_EQ(LateCall(app.Get(), kDispScreenUpdating, DISPATCH_PROPERTYPUT, {Variant::RefTo(&off)}), S_OK);
  EXPECT_FALSE(Get(app.Get(), kDispScreenUpdating).AsBoolean());
}

// Runs a table of bad calls and compares the code and the reported argument of each, then checks
// that none of them changed anything.
TEST_F(ServerTest, BadCallsGiveTheirCodesAndTheBadArgument) {
  auto book = AddBook();
  auto sheets = SheetsOf(book.Get());
  auto books = app->WorkbooksView();
  struct Case {
    const char* what;
    // Not owned: sheets, books and app hold the objects while the table is in use.
    IDispatch* target;
    DISPID id;
    Word kind;
    std::vector<Variant> args;
    HRESULT hr;
    // Position of the bad argument as COM counts it, from the last argument backwards; 99 means
    // the call must leave the variable alone.
    UINT argErr;
  };
  // Add with "abc" as its third of three arguments reports 0, because the last one comes first in
  // the array. A bad first argument of two reports 1. Errors that concern no single argument, such
  // as a wrong count or an index past the end, report none. The book has three sheets, so index 4
  // is the first bad one.
  const Case cases[] = {
      {"too many", sheets.Get(), kDispCount, DISPATCH_PROPERTYGET, {Variant(1)}, DISP_E_BADPARAMCOUNT, 99},
      {"too few", sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, {}, DISP_E_BADPARAMCOUNT, 99},
      {"unknown id", sheets.Get(), 0x7777, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"get of a method", app.Get(), kDispQuit, DISPATCH_PROPERTYPUT, {Variant(1)}, DISP_E_MEMBERNOTFOUND, 99},
      {"text for a count", sheets.Get(), kDispAdd, DISPATCH_METHOD, {EmptyParam(), EmptyParam(), "abc"},
       DISP_E_TYPEMISMATCH, 0},
      {"number for a sheet", sheets.Get(), kDispAdd, DISPATCH_METHOD, {Variant(1), EmptyParam()},
       DISP_E_TYPEMISMATCH, 1},
      {"text for a double", app.Get(), kDispLeft, DISPATCH_PROPERTYPUT, {"wide"}, DISP_E_TYPEMISMATCH, 0},
      {"omitted required", sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, {EmptyParam()}, DISP_E_PARAMNOTFOUND, 0},
      {"index past the end", sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, {Variant(4)}, DISP_E_BADINDEX, 99},
      {"unknown name", sheets.Get(), kDispItem, DISPATCH_PROPERTYGET, {"Nope"}, DISP_E_BADINDEX, 99},
      {"book past the end", books.Get(), kDispItem, DISPATCH_PROPERTYGET, {Variant(2)}, DISP_E_BADINDEX, 99},
      {"unknown book", books.Get(), kDispItem, DISPATCH_PROPERTYGET, {"Nope"}, DISP_E_BADINDEX, 99},
  };
  for (const Case& c : cases) {
    // Set again for each case, or an index left by the previous case could pass for this one's.
    UINT argErr = 99;
    Variant result;
    EXPECT_EQ(LateCall(c.target, c.id, c.kind, c.args, &result, nullptr, &argErr), c.hr) << c.what;
    EXPECT_EQ(argErr, c.argErr) << c.what;
  }
  // The refused Add calls made no sheet, and the refused put left the position at its starting
  // value.
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet1", "Sheet2", "Sheet3"}));
  EXPECT_EQ(Get(app.Get(), kDispLeft).AsDouble(), 0.0);
}

TEST_F(ServerTest, NamesResolveIgnoringCaseAndCallTheSameMember) {
  auto sheets = SheetsOf(AddBook().Get());
  const String names[] = {"cOuNt"};
  DISPID id = 0;
  ASSERT_EQ(sheets->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, kDispCount);
  // The id found by name gives the same result as the constant, so both lead to one member.
  EXPECT_EQ(Get(sheets.Get(), id), Get(sheets.Get(), kDispCount));
  // Starts with the known name Count, so a match on the beginning alone would wrongly find it.
  const String unknown[] = {"Counter"};
  EXPECT_EQ(sheets->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
  // The variable still held the id of Count; a failed lookup has to overwrite it, so that the
  // caller cannot go on with the old id.
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // Starts at 7 to show that the call really writes the 0. The server offers no type information,
  // and asking for it gives E_NOTIMPL.
  UINT count = 7;
  EXPECT_EQ(sheets->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  void* info = nullptr;
  EXPECT_EQ(sheets->GetTypeInfo(0, 0, &info), E_NOTIMPL);
}

TEST_F(ServerTest, EarlyAndLateBoundCallsLeaveTheSameTraceButForTheKind) {
  auto book = AddBook();
  auto sheets = ServerCast<Worksheets>(SheetsOf(book.Get()).Get());
  ASSERT_TRUE(sheets);
  // Opened only after the workbook and its sheets were fetched, so those calls stay out of the
  // expected lines.
  ServerTraceScope trace;
  Variant early;
  ASSERT_EQ(sheets->Call(kDispCount, DISPATCH_PROPERTYGET, {}, &early), S_OK);
  Variant late;
  // Both flags together are what a late-bound caller sends when it cannot tell a method from a
  // property; the trace shows them as method|get, the only difference from the early call.
  ASSERT_EQ(LateCall(sheets.Get(), kDispCount, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &late), S_OK);
  EXPECT_EQ(early, late);
  // The sheet is found although the case differs, and the trace keeps the text as the caller wrote
  // it.
  auto first = GetObj(sheets.Get(), kDispItem, {"SHEET1"});
  ASSERT_EQ(LateCall(first.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Pay"}), S_OK);
  EXPECT_EQ(trace.Lines(), (std::vector<String>{
                               "Worksheets.Count 118 get () -> 0x00000000",
                               "Worksheets.Count 118 method|get () -> 0x00000000",
                               "Worksheets.Item 170 get (String 'SHEET1') -> 0x00000000",
                               "Worksheet.Name 110 put (String 'Pay') -> 0x00000000",
                           }));
}

TEST_F(ServerTest, RefusalsCarryExceptionInformationBothWays) {
  auto sheet = GetObj(SheetsOf(AddBook().Get()).Get(), kDispItem, {1});
  EXCEPINFO info;
  // A slash is not allowed in a sheet name. A late-bound caller gets the reason in the EXCEPINFO
  // that it passes in.
  EXPECT_EQ(LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {"a/b"}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.bstrSource, kServerSource);
  EXPECT_EQ(info.bstrDescription, "Unable to set the Name property of the Worksheet class");
  EXPECT_EQ(info.scode, DISP_E_EXCEPTION);

  auto typed = ServerCast<Worksheet>(sheet.Get());
  try {
    // Call has no EXCEPINFO parameter, so here the reason travels as error information, which
    // OleCheck turns into an exception with the same text and source.
    OleCheck(typed->Call(kDispName, DISPATCH_PROPERTYPUT, {"a/b"}));
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), info.bstrDescription);
    EXPECT_EQ(e.Source(), kServerSource);
    EXPECT_EQ(e.ErrorCode(), DISP_E_EXCEPTION);
  }

  // Starts non-null to show that a refused QueryInterface clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  const HRESULT hr = sheet->QueryInterface(StringToGUID("{12345678-0000-0000-C000-000000000046}"), &out);
  EXPECT_EQ(hr, E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  try {
    // This failure carries no information of its own, so the system's text for the code must
    // appear. An EOleException would mean that the details of the refused name were still lying
    // around.
    OleCheck(hr);
    ADD_FAILURE();
  } catch (const EOleException&) {
    ADD_FAILURE() << "no error information was left";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_NOINTERFACE);
    EXPECT_EQ(e.Message(), "No such interface supported");
  }
}

TEST_F(ServerTest, InjectedFailuresFailOnceAndChangeNothing) {
  auto sheet = ServerCast<Worksheet>(GetObj(SheetsOf(AddBook().Get()).Get(), kDispItem, {1}).Get());
  // Arms one failure for the next call of that member, with the code, description, help file and
  // help context to report.
  ServerTestFailNextCall("Worksheet.Name", DISP_E_EXCEPTION, "Injected", "help.hlp", 42);
  try {
    OleCheck(sheet->Call(kDispName, DISPATCH_PROPERTYPUT, {"Changed"}));
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "Injected");
    EXPECT_EQ(e.HelpFile(), "help.hlp");
    EXPECT_EQ(e.HelpContext(), 42);
  }
  // The member did not run, so the old name is there. This read also succeeds, as the failure was
  // used up by the put.
  EXPECT_EQ(Get(sheet.Get(), kDispName).AsString(), "Sheet1");
  // The member is matched ignoring case, and the description may be left out.
  ServerTestFailNextCall("worksheet.name", E_FAIL);
  EXPECT_EQ(LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Changed"}), E_FAIL);
  // The same call again now goes through, which shows that an injected failure hits once.
  EXPECT_EQ(LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Changed"}), S_OK);
}

// Named arguments: a parameter's id is its position (0 first); they stand in front of the
// positional ones, which fill the first slots; a slot nobody fills is omitted.
TEST_F(ServerTest, NamedArgumentsFillTheSlotsTheirIdsGive) {
  auto book = AddBook();
  auto sheets = SheetsOf(book.Get());
  auto first = GetObj(sheets.Get(), kDispItem, {1});
  // Builds the raw argument block for Invoke: named values first in the order given, then the
  // positional ones reversed, as COM expects. A Count named by id 2 with a positional Before
  // becomes the values {Count, Before} and the ids {2}.
  auto call = [&](std::vector<std::pair<DISPID, Variant>> named, std::vector<Variant> positional, UINT* argErr,
                  Variant* result = nullptr) {
    std::vector<Variant> platform;
    std::vector<DISPID> ids;
    for (auto& [id, value] : named) platform.push_back(value), ids.push_back(id);
    platform.insert(platform.end(), positional.rbegin(), positional.rend());
    DISPPARAMS params;
    // These pointers lead into the local vectors, which stay unchanged until Invoke returns.
    params.rgvarg = platform.data();
    params.cArgs = static_cast<UINT>(platform.size());
    params.rgdispidNamedArgs = ids.data();
    params.cNamedArgs = static_cast<UINT>(ids.size());
    EXCEPINFO info;
    return sheets->Invoke(kDispAdd, IID_NULL, 0, DISPATCH_METHOD, &params, result, &info, argErr);
  };
  UINT argErr = 99;
  Variant added;
  // Count 2 and After the first sheet, named in the other order; Before left out.
  ASSERT_EQ(call({{2, Variant(2)}, {1, Variant::FromDispatch(first.Get())}}, {}, &argErr, &added), S_OK);
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet1", "Sheet4", "Sheet5", "Sheet2", "Sheet3"}));
  EXPECT_EQ(Get(VarToDispatch(added).Get(), kDispName).AsString(), "Sheet5");
  // A positional Before and a named Count.
  ASSERT_EQ(call({{2, Variant(1)}}, {Variant::FromDispatch(first.Get())}, &argErr), S_OK);
  // The positional sheet filled slot 0, Before, so the single new sheet stands in front of Sheet1.
  EXPECT_EQ(SheetNames(book.Get()).front(), "Sheet6");

  struct Case {
    std::vector<std::pair<DISPID, Variant>> named;
    std::vector<Variant> positional;
    HRESULT hr;
    UINT argErr;
  };
  // An id is refused when a positional argument already fills its slot, when it is given twice or
  // when it is negative; the report names the offending entry, so of two equal ids the second,
  // index 1. Id 9 lies past the member's parameters and counts as a wrong argument count, with no
  // index. In the last case "many" is reported as 1, its place in the array, not as its slot 2.
  const Case bad[] = {
      {{{0, Variant::FromDispatch(first.Get())}}, {Variant::FromDispatch(first.Get())}, DISP_E_PARAMNOTFOUND, 0},
      {{{2, Variant(1)}, {2, Variant(1)}}, {}, DISP_E_PARAMNOTFOUND, 1},
      {{{-7, Variant(1)}}, {}, DISP_E_PARAMNOTFOUND, 0},
      {{{9, Variant(1)}}, {}, DISP_E_BADPARAMCOUNT, 99},
      {{{2, Variant("many")}}, {}, DISP_E_TYPEMISMATCH, 0},
      {{{3, Variant(1)}, {2, Variant("many")}}, {}, DISP_E_TYPEMISMATCH, 1},
  };
  // Taken after the successful calls, so any sheet added by a refused one would show.
  const auto before = SheetNames(book.Get());
  for (const Case& c : bad) {
    argErr = 99;
    EXPECT_EQ(call(c.named, c.positional, &argErr), c.hr) << c.named.size();
    EXPECT_EQ(argErr, c.argErr);
  }
  EXPECT_EQ(SheetNames(book.Get()), before);
}

// The typed interfaces are the member table's early-bound calls: typed results, the same trace
// lines as late-bound calls but for the kind, refusals through the error information.
TEST_F(ServerTest, TypedInterfacesCallTheSameMembersEarlyBound) {
  // Two sheets per workbook, which gives the count of 2 and the new sheet's index of 3 below.
  ASSERT_EQ(app->put_SheetsInNewWorkbook(2), S_OK);
  ComPtr<Workbooks> books;
  ASSERT_EQ(app->get_Workbooks(&books), S_OK);
  ComPtr<Workbook> book;
  ASSERT_EQ(books->Add(EmptyParam(), &book), S_OK);
  ComPtr<Workbook> active;
  ASSERT_EQ(app->get_ActiveWorkbook(&active), S_OK);
  EXPECT_EQ(active, book);
  ComPtr<Worksheets> sheets;
  ASSERT_EQ(book->get_Worksheets(&sheets), S_OK);
  Integer count = 0;
  ASSERT_EQ(sheets->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);

  ServerTraceScope trace;
  ComPtr<Worksheet> last, added;
  ASSERT_EQ(sheets->get_Item(Variant(count), &last), S_OK);
  // The omitted arguments appear in the trace as Error 0x80020004, the value by which COM marks an
  // optional argument as not given.
  ASSERT_EQ(sheets->Add(EmptyParam(), Variant::FromDispatch(last.Get()), Variant(1), EmptyParam(), &added), S_OK);
  ASSERT_EQ(added->put_Name("Pay"), S_OK);
  String name;
  ASSERT_EQ(added->get_Name(&name), S_OK);
  Integer index = 0;
  ASSERT_EQ(added->get_Index(&index), S_OK);
  EXPECT_EQ(name, "Pay");
  EXPECT_EQ(index, 3);
  const std::vector<String> expected = {
      "Worksheets.Item 170 get (Integer 2) -> 0x00000000",
      "Worksheets.Add 181 method (Error 0x80020004, Dispatch Worksheet, Integer 1, Error 0x80020004) -> 0x00000000",
      "Worksheet.Name 110 put (String 'Pay') -> 0x00000000",
      "Worksheet.Name 110 get () -> 0x00000000",
      "Worksheet.Index 486 get () -> 0x00000000",
  };
  std::vector<String> calls;
  for (const String& line : trace.Lines()) {
    // Keeps only the lines of calls, which end in a result; event lines and others without a
    // result are dropped.
    if (line.rfind("Event", 0) != 0 && line.find(" -> ") != String::npos) calls.push_back(line);
  }
  EXPECT_EQ(calls, expected);

  // Starts true, so the false has to come from the call.
  WordBool visible = kWordTrue;
  ASSERT_EQ(app->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, kWordFalse);
  ASSERT_EQ(app->put_Left(12.5), S_OK);
  Double left = 0;
  ASSERT_EQ(app->get_Left(&left), S_OK);
  EXPECT_EQ(left, 12.5);
  String version;
  ASSERT_EQ(app->get_Version(&version), S_OK);
  EXPECT_EQ(version, "10.0");
  Int64 memory = 0;
  ASSERT_EQ(app->get_MemoryTotal(&memory), S_OK);
  // The amount depends on the machine, so only its sign is checked.
  EXPECT_GT(memory, 0);
  ComPtr<IDispatch> range;
  ASSERT_EQ(added->get_Range(Variant("B2"), EmptyParam(), &range), S_OK);
  // The two false arguments ask for a relative address, B2 instead of $B$2.
  EXPECT_EQ(Get(range.Get(), kDispAddress, {Variant(false), Variant(false)}).AsString(), "B2");

  // A refused value: EOleException through the checking wrapper, the name unchanged.
  try {
    OleCheck(added->put_Name("a/b"));
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "Unable to set the Name property of the Worksheet class");
  }
  ASSERT_EQ(added->get_Name(&name), S_OK);
  EXPECT_EQ(name, "Pay");
  // A null result pointer is answered with a code instead of being written through.
  EXPECT_EQ(app->get_Visible(nullptr), E_POINTER);
  ASSERT_EQ(added->Delete(), S_OK);
  EXPECT_EQ(added->get_Name(&name), RPC_E_DISCONNECTED);
  ASSERT_EQ(app->Quit(), S_OK);
  // Quit disconnects the workbooks too, though the test still holds a pointer to one.
  EXPECT_EQ(book->get_Name(&name), RPC_E_DISCONNECTED);
}
