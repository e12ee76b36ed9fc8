// Workbooks and worksheets: numbering, sheet names, deleting sheets, refused operations and
// disconnected objects.
#include "platform/automation/tests/ServerFixture.h"

// The sheet count is read when Add runs: the book made under 1 keeps its single sheet after the
// setting becomes 3. Book numbers run on through the application, while sheet numbers start again
// at Sheet1 in each workbook.
TEST_F(ServerTest, NewWorkbooksAreNumberedWithTheirSheetCount) {
  auto books = app->WorkbooksView();
  EXPECT_EQ(Get(books.Get(), kDispCount).AsInteger(), 0);
  EXPECT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(1)}), S_OK);
  auto first = AddBook();
  EXPECT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(3)}), S_OK);
  auto second = AddBook();
  EXPECT_EQ(Get(first.Get(), kDispName).AsString(), "Book1");
  EXPECT_EQ(Get(second.Get(), kDispName).AsString(), "Book2");
  // A workbook that was never saved has a name but an empty full name.
  EXPECT_EQ(Get(second.Get(), kDispFullName).AsString(), "");
  EXPECT_EQ(SheetNames(first.Get()), (std::vector<String>{"Sheet1"}));
  EXPECT_EQ(SheetNames(second.Get()), (std::vector<String>{"Sheet1", "Sheet2", "Sheet3"}));
  EXPECT_EQ(Get(books.Get(), kDispCount).AsInteger(), 2);
  // One object per workbook, however it is reached.
  EXPECT_EQ(GetObj(books.Get(), kDispItem, {"bOoK1"}), first);
  EXPECT_EQ(GetObj(books.Get(), kDispItem, {2}), second);
  EXPECT_EQ(GetObj(app.Get(), kDispActiveWorkbook), second);
  EXPECT_EQ(GetObj(first.Get(), kDispWorksheets), GetObj(first.Get(), kDispSheets));
  auto sheet = GetObj(SheetsOf(second.Get()).Get(), kDispItem, {2});
  EXPECT_EQ(GetObj(sheet.Get(), kDispParent), second);
  // This compares raw interface pointers, so Parent has to hand out the application's own
  // IDispatch and not a wrapper around it.
  EXPECT_EQ(GetObj(second.Get(), kDispParent).Get(), static_cast<IDispatch*>(app.Get()));
  // Add makes the new workbook active, and the active sheet of a new workbook is its first.
  EXPECT_EQ(GetObj(app.Get(), kDispActiveSheet), GetObj(SheetsOf(second.Get()).Get(), kDispItem, {1}));
}

// The workbook starts with one sheet, so its counter stands at 1. Renaming that sheet to Sheet2
// takes the next number, and the first added sheet becomes Sheet3. The next one is Sheet4: the
// freed name Sheet1 is not used again, because numbering goes up from the counter and does not
// fill gaps below it.
TEST_F(ServerTest, AddedSheetsTakeTheFirstFreeNumberAboveTheCounter) {
  ASSERT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(1)}), S_OK);
  auto book = AddBook();
  auto sheets = SheetsOf(book.Get());
  auto first = GetObj(sheets.Get(), kDispItem, {1});
  ASSERT_EQ(LateCall(first.Get(), kDispName, DISPATCH_PROPERTYPUT, {"Sheet2"}), S_OK);
  Variant added;
  // EmptyParam leaves out the first argument, the sheet to insert before; the second names the
  // sheet to insert after. LateCall reverses the list, so it is written here in natural order.
  ASSERT_EQ(LateCall(sheets.Get(), kDispAdd, DISPATCH_METHOD, {EmptyParam(), Variant::FromDispatch(first.Get())},
                     &added),
            S_OK);
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet2", "Sheet3"}));
  // Adding a sheet activates it, which decides where the next Add without arguments inserts.
  EXPECT_EQ(GetObj(app.Get(), kDispActiveSheet), VarToDispatch(added));
  // Both omitted: before the active sheet.
  ASSERT_EQ(LateCall(sheets.Get(), kDispAdd, DISPATCH_METHOD, {}), S_OK);
  // Sheet3 was active at position 2, so the new sheet takes that position and Sheet3 moves to 3.
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet2", "Sheet4", "Sheet3"}));
  EXPECT_EQ(Get(GetObj(app.Get(), kDispActiveSheet).Get(), kDispIndex).AsInteger(), 2);
}

// The cases run in order against one sheet, so an accepted name stays in force for those after it.
// The refused names come first, while the sheet is still called Sheet1.
TEST_F(ServerTest, SheetNameRules) {
  auto book = AddBook();
  auto sheet = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {1});
  struct Case {
    String name;
    bool accepted;
  };
  // The limit is 31 characters: 32 are refused and 31 accepted. An apostrophe is refused at either
  // end but allowed inside. SHEET2 clashes with the second default sheet because case is ignored,
  // whereas sheet1 only changes the case of the sheet's own name and so is no duplicate.
  const Case cases[] = {
      {String(32, 'x'), false}, {":", false},   {"a\\b", false}, {"a/b", false}, {"a?", false},
      {"*", false},             {"[a", false},  {"a]", false},   {"'a", false},  {"a'", false},
      {"", false},              {"SHEET2", false}, {"sheet1", true}, {String(31, 'y'), true}, {"Pay 'roll", true},
  };
  for (const Case& c : cases) {
    // Read afresh for each case, so that a refused put is compared with the name in force just
    // before it.
    const String before = Get(sheet.Get(), kDispName).AsString();
    const HRESULT hr = LateCall(sheet.Get(), kDispName, DISPATCH_PROPERTYPUT, {c.name});
    EXPECT_EQ(hr, c.accepted ? S_OK : DISP_E_EXCEPTION) << c.name;
    EXPECT_EQ(Get(sheet.Get(), kDispName).AsString(), c.accepted ? c.name : before) << c.name;
  }
}

// DisplayAlerts is still on when Delete is called, and the call completes without waiting for an
// answer.
TEST_F(ServerTest, DeleteRefusesTheLastSheetAndNeverAsks) {
  ASSERT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(2)}), S_OK);
  auto book = AddBook();
  ASSERT_TRUE(Get(app.Get(), kDispDisplayAlerts).AsBoolean());
  auto sheets = SheetsOf(book.Get());
  auto first = GetObj(sheets.Get(), kDispItem, {1});
  auto second = GetObj(sheets.Get(), kDispItem, {2});
  EXPECT_EQ(LateCall(first.Get(), kDispDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet2"}));
  // The deleted sheet was the active one, so activation passes to the sheet that remains.
  EXPECT_EQ(GetObj(app.Get(), kDispActiveSheet), second);
  EXCEPINFO info;
  // A workbook has to keep at least one sheet. The refusal arrives as DISP_E_EXCEPTION with its
  // text in the EXCEPINFO, and the sheet list stays as it was.
  EXPECT_EQ(LateCall(second.Get(), kDispDelete, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_FALSE(info.bstrDescription.empty());
  EXPECT_EQ(SheetNames(book.Get()), (std::vector<String>{"Sheet2"}));
  Variant v;
  // The test still holds a reference, so the object exists, but its sheet is gone and even reading
  // a property answers that it is disconnected.
  EXPECT_EQ(LateCall(first.Get(), kDispName, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
}

// Each refused call must leave the one open workbook as it was; the count, the name and the empty
// full name are read back between the calls to show it.
TEST_F(ServerTest, TemplatesFilesAndSavingClosesAreRefused) {
  auto book = AddBook();
  auto books = app->WorkbooksView();
  EXCEPINFO info;
  EXPECT_EQ(LateCall(books.Get(), kDispAdd, DISPATCH_METHOD, {"C:\\template.xlt"}, nullptr, &info), DISP_E_EXCEPTION);
  // The argument true asks Close to save first. The refusal comes before anything is closed, so
  // the workbook still counts and answers below.
  EXPECT_EQ(LateCall(book.Get(), kDispClose, DISPATCH_METHOD, {Variant(true)}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_NE(info.bstrDescription.find("not supported"), String::npos);
  EXPECT_EQ(Get(books.Get(), kDispCount).AsInteger(), 1);
  EXPECT_EQ(Get(book.Get(), kDispName).AsString(), "Book1");
  // A workbook never saved has no name to save under; other file formats are not written.
  EXPECT_EQ(LateCall(book.Get(), kDispSave, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {"out.csv", 6}, nullptr, &info), DISP_E_EXCEPTION);
  // This call passes a second argument after the file name, and the message says that only the
  // name is taken.
  EXPECT_NE(info.bstrDescription.find("only the file name"), String::npos);
  EXPECT_EQ(Get(book.Get(), kDispFullName).AsString(), "");
  EXPECT_EQ(LateCall(books.Get(), kDispOpen, DISPATCH_METHOD, {"in.xlsx"}, nullptr, &info), DISP_E_EXCEPTION);
  // The whole message is compared, with the name quoted as it was passed. The path is relative, so
  // the test relies on there being no readable in.xlsx in the working directory.
  EXPECT_EQ(info.bstrDescription, "Unable to open 'in.xlsx': the file cannot be read");
}

// Closing a workbook cuts off the workbook, its sheets collection and its sheets, while the
// application goes on with the other workbook. Quit then cuts off the rest.
TEST_F(ServerTest, ClosedAndQuitObjectsAreDisconnected) {
  auto first = AddBook();
  auto second = AddBook();
  auto sheets = SheetsOf(first.Get());
  auto sheet = GetObj(sheets.Get(), kDispItem, {1});
  EXPECT_EQ(LateCall(first.Get(), kDispClose, DISPATCH_METHOD, {Variant(false)}), S_OK);
  Variant v;
  // The same member is asked of all three kinds of object, as a disconnected one gives this answer
  // whatever it is asked.
  for (IDispatch* gone : std::initializer_list<IDispatch*>{first.Get(), sheets.Get(), sheet.Get()}) {
    EXPECT_EQ(LateCall(gone, kDispName, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  }
  EXPECT_EQ(Get(app->WorkbooksView().Get(), kDispCount).AsInteger(), 1);
  EXPECT_EQ(GetObj(app.Get(), kDispActiveWorkbook), second);

  // Taken before Quit, so the loop below tests a collection that was live when it was handed out.
  auto books = app->WorkbooksView();
  EXPECT_EQ(LateCall(app.Get(), kDispQuit, DISPATCH_METHOD, {}), S_OK);
  // The casts give the braced list one element type, without which the loop would not compile. The
  // second workbook was never closed itself; Quit alone disconnects it.
  for (IDispatch* gone : {static_cast<IDispatch*>(app.Get()), static_cast<IDispatch*>(books.Get()), second.Get()}) {
    EXPECT_EQ(LateCall(gone, kDispCount, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  }
}

// The fixture's own application already counts as alive, and earlier tests add to the created
// count, so the checks compare against the starting numbers and not against fixed ones.
TEST_F(ServerTest, ObjectsOutliveTheirReleaseOrderAndAreCounted) {
  const int alive = Application::AliveCount();
  const int created = Application::CreatedCount();
  ComPtr<IDispatch> sheet;
  {
    auto other = Application::Create();
    EXPECT_EQ(Application::AliveCount(), alive + 1);
    EXPECT_EQ(Application::CreatedCount(), created + 1);
    Variant book;
    ASSERT_EQ(LateCall(other->WorkbooksView().Get(), kDispAdd, DISPATCH_METHOD, {}, &book), S_OK);
    // A new application makes three sheets per workbook, so item 3 exists. When the block ends,
    // this sheet is the only reference the test still holds into that application.
    sheet = GetObj(SheetsOf(VarToDispatch(book).Get()).Get(), kDispItem, {3});
  }
  // The sheet keeps its workbook and application alive.
  EXPECT_EQ(Application::AliveCount(), alive + 1);
  // The sheet is still connected as well as allocated: it can work out its place in the workbook.
  EXPECT_EQ(Get(sheet.Get(), kDispIndex).AsInteger(), 3);
  // Dropping the last outside reference must free the whole chain; a reference cycle between
  // sheet, workbook and application would leave the count one too high.
  sheet.Reset();
  EXPECT_EQ(Application::AliveCount(), alive);
}

TEST_F(ServerTest, SettingsStartAtTheirDefaultsAndRefuseBadValues) {
  struct Case {
    DISPID id;
    Variant initial;
  };
  const Case cases[] = {
      {kDispVisible, Variant(false)},       {kDispScreenUpdating, Variant(true)},
      {kDispDisplayAlerts, Variant(true)},  {kDispEnableEvents, Variant(true)},
      {kDispInteractive, Variant(true)},    {kDispWindowState, Variant(-4143)},
      {kDispWidth, Variant(480.0)},         {kDispHeight, Variant(360.0)},
      {kDispEnableCancelKey, Variant(1)},   {kDispSheetsInNewWorkbook, Variant(3)},
      {kDispLargeButtons, Variant(kWordFalse)}, {kDispVersion, Variant("10.0")},
      {kDispMathCoprocessorAvailable, Variant(true)},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(app.Get(), c.id), c.initial) << c.id;
  // The type is pinned separately from the value compared above.
  EXPECT_EQ(VarType(Get(app.Get(), kDispWindowState)), varInteger);

  struct Put {
    DISPID id;
    Variant value;
    bool accepted;
  };
  // The puts run in order on one application, so accepted values persist: after 255 is taken, the
  // refused 0 and 256 must both leave 255 in place. These three cases mark the upper and lower
  // edges of the allowed range.
  const Put puts[] = {
      {kDispWindowState, Variant(-4140), true},   {kDispWindowState, Variant(7), false},
      {kDispEnableCancelKey, Variant(2), true},   {kDispEnableCancelKey, Variant(5), false},
      {kDispSheetsInNewWorkbook, Variant(255), true}, {kDispSheetsInNewWorkbook, Variant(0), false},
      {kDispSheetsInNewWorkbook, Variant(256), false}, {kDispLargeButtons, Variant(SmallInt{-1}), true},
  };
  for (const Put& p : puts) {
    const Variant before = Get(app.Get(), p.id);
    EXPECT_EQ(LateCall(app.Get(), p.id, DISPATCH_PROPERTYPUT, {p.value}), p.accepted ? S_OK : DISP_E_EXCEPTION);
    EXPECT_EQ(Get(app.Get(), p.id), p.accepted ? p.value : before) << p.id;
  }
  // The raw setter goes by name and skips the check that refused 7 above, so the property now
  // reads back a value that a put could not store.
  app->TestSetRaw("WindowState", Variant(7));
  EXPECT_EQ(Get(app.Get(), kDispWindowState).AsInteger(), 7);
  EXPECT_EQ(VarType(Get(app.Get(), kDispMemoryTotal)), varInt64);
  EXPECT_GT(Get(app.Get(), kDispMemoryTotal).AsInt64(), 0);
  // Quit is a method and holds no value, so the raw setter throws for it.
  EXPECT_THROW(app->TestSetRaw("Quit", Variant(1)), EInvalidArgument);
}

// A collection's _NewEnum hands out its items as Item gives them, taken when asked: a sheet
// deleted afterwards is still handed out, as the same (now disconnected) object.
TEST_F(ServerTest, CollectionsEnumerateTheirItemsAsTakenWhenAsked) {
  auto book = AddBook();
  auto sheets = SheetsOf(book.Get());
  Variant v;
  ASSERT_EQ(LateCall(sheets.Get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  auto items = QueryAs<IEnumVARIANT>(v.AsUnknown(), IID_IEnumVARIANT);
  ASSERT_TRUE(items);
  // Fetched before the deletion, so that the enumerator's third item can be compared with it by
  // identity later.
  auto third = GetObj(sheets.Get(), kDispItem, {3});
  ASSERT_EQ(LateCall(third.Get(), kDispDelete, DISPATCH_METHOD, {}), S_OK);

  // Four slots are more than the three sheets, which lets Next run short.
  Variant got[4];
  Cardinal fetched = 0;
  // S_OK means that as many items came as were asked for; a shorter delivery gives S_FALSE with
  // the real number in fetched.
  EXPECT_EQ(items->Next(2, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(Get(VarToDispatch(got[0]).Get(), kDispName).AsString(), "Sheet1");
  EXPECT_EQ(Get(VarToDispatch(got[1]).Get(), kDispName).AsString(), "Sheet2");
  ComPtr<IEnumVARIANT> copy;
  {
    IEnumVARIANT* raw = nullptr;
    // The clone is taken after two items have been read, so it starts at the third.
    ASSERT_EQ(items->Clone(&raw), S_OK);
    copy = ComPtr<IEnumVARIANT>::Attach(raw);
  }
  EXPECT_EQ(items->Next(4, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(VarToDispatch(got[0]), third);
  EXPECT_EQ(items->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // The enumerator is at its end, so there is nothing left to skip.
  EXPECT_EQ(items->Skip(1), S_FALSE);
  EXPECT_EQ(items->Reset(), S_OK);
  EXPECT_EQ(items->Skip(2), S_OK);
  // The original has since been read to its end, reset and moved; the clone still gives the third
  // item, so the two positions are independent.
  EXPECT_EQ(copy->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(VarToDispatch(got[0]), third);

  // The application's workbooks, called early-bound as a method.
  AddBook();
  ASSERT_EQ(app->WorkbooksView()->Call(DISPID_NEWENUM, DISPATCH_METHOD, {}, &v), S_OK);
  items = QueryAs<IEnumVARIANT>(v.AsUnknown(), IID_IEnumVARIANT);
  // Four items are asked for and two workbooks are open, so the call falls short yet fills the
  // first two slots.
  EXPECT_EQ(items->Next(4, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(VarToDispatch(got[0]), book);
}
