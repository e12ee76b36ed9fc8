// Hyperlinks of a worksheet: add, count, item, address, delete and follow, and links saved to a file
// and read back.
#include "platform/runtime/tests/FileCheck.h"
#include "platform/automation/tests/RangeFixture.h"
#include "platform/automation/Hyperlinks.h"

namespace {

// Drives a worksheet's Hyperlinks collection through IDispatch, the way late-bound callers do.
// Links fetches the collection from a sheet and Add puts a link on an anchor range; the tests then
// work on the returned link objects. The first test takes two links through adding, changing,
// following, replacement and deletion, and checks what an object answers once its link is gone.
// The second saves links to a file and checks them both with openpyxl and by opening the file
// again.
class HyperlinkTest : public RangeTest {
 protected:
  // The handler a test installs captures a local vector by reference, so it must not outlive the
  // test. It is cleared before the base fixture takes the server down.
  void TearDown() override {
    SetHyperlinkFollower(nullptr);
    RangeTest::TearDown();
  }
  ComPtr<IDispatch> Links(IDispatch* onSheet = nullptr) {
    Variant v;
    EXPECT_EQ(ServerCast<Worksheet>(onSheet ? onSheet : sheet.Get())->Call(kDispHyperlinks, DISPATCH_PROPERTYGET, {}, &v),
              S_OK);
    return VarToDispatch(v);
  }
  // Add, reached by name as the components reach it.
  HRESULT Add(IDispatch* links, std::vector<Variant> args, Variant* out = nullptr) {
    // The name is in lower case while the trace writes Hyperlinks.Add, so the lookup has to ignore
    // case.
    const String name = "add";
    DISPID id = 0;
    EXPECT_EQ(links->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    return LateCall(links, id, DISPATCH_METHOD, std::move(args), out);
  }
};

}  // namespace

TEST_F(HyperlinkTest, AddCountItemAddressesDeleteAndFollow) {
  auto links = Links();
  EXPECT_EQ(Get(links.Get(), kDispCount).AsInteger(), 0);
  Write("B2", Variant("Report"));
  ServerTraceScope trace;
  Variant first, second;
  ASSERT_EQ(Add(links.Get(), {Variant::FromDispatch(At("B2").Get()), Variant("https://example.org/report")}, &first), S_OK);
  // An empty address with a sub-address makes a link to a place inside the workbook.
  ASSERT_EQ(Add(links.Get(), {Variant::FromDispatch(At("C3").Get()), Variant(""), Variant("Sheet2!D4:E5")}, &second),
            S_OK);
  std::vector<String> adds;
  for (const String& line : trace.Lines()) {
    // A match at position 0 means the line starts with the prefix; calls on other objects are
    // traced as well and are passed over.
    if (line.rfind("Hyperlinks.", 0) == 0) adds.push_back(line);
  }
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0], "Hyperlinks.Add 181 method (Dispatch Range, String 'https://example.org/report') -> 0x00000000");
  EXPECT_EQ(Get(links.Get(), kDispCount).AsInteger(), 2);
  // The anchor keeps its value; an empty one shows the location.
  EXPECT_EQ(TextAt("B2"), "Report");
  EXPECT_EQ(TextAt("C3"), "Sheet2!D4:E5");
  auto one = GetObj(links.Get(), kDispDefault, {1});
  // The index counts from 1, and the item is the very object that Add returned, not a second one
  // with the same content.
  EXPECT_EQ(one, VarToDispatch(first));
  EXPECT_EQ(Get(one.Get(), kDispAddress).AsString(), "https://example.org/report");
  EXPECT_EQ(Get(one.Get(), kDispType).AsInteger(), 0);
  EXPECT_EQ(AddressOf(GetObj(one.Get(), kDispRange).Get()), "B2");
  Variant v;
  // This link sits on a range, so asking for its shape is an error.
  EXPECT_EQ(LateCall(one.Get(), kDispShape, DISPATCH_PROPERTYGET, {}, &v), DISP_E_EXCEPTION);
  EXPECT_EQ(LateCall(links.Get(), kDispDefault, DISPATCH_PROPERTYGET, {3}, &v), DISP_E_BADINDEX);
  ASSERT_EQ(Put(one.Get(), kDispSubAddress, Variant("part")), S_OK);
  EXPECT_EQ(Get(one.Get(), kDispSubAddress).AsString(), "part");

  // Following: outside through the handler, inside by activating and selecting.
  std::vector<String> followed;
  SetHyperlinkFollower([&followed](const String& address) { followed.push_back(address); });
  ASSERT_EQ(LateCall(one.Get(), kDispFollow, DISPATCH_METHOD, {}), S_OK);
  // The handler gets one string, the address and the sub-address joined by a hash sign.
  EXPECT_EQ(followed, (std::vector<String>{"https://example.org/report#part"}));
  auto two = VarToDispatch(second);
  ASSERT_EQ(LateCall(two.Get(), kDispFollow, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Get(GetObj(app.Get(), kDispActiveSheet).Get(), kDispName).AsString(), "Sheet2");
  EXPECT_EQ(AddressOf(GetObj(GetObj(app.Get(), kDispActiveWindow).Get(), kDispRangeSelection).Get()), "D4:E5");
  // The sub-address is accepted without looking for the sheet; only following it fails.
  ASSERT_EQ(Put(two.Get(), kDispSubAddress, Variant("Nowhere!A1")), S_OK);
  EXPECT_EQ(LateCall(two.Get(), kDispFollow, DISPATCH_METHOD, {}), DISP_E_EXCEPTION);

  // A link on an anchor that has one replaces it; anchors of other sheets are refused.
  ASSERT_EQ(Add(links.Get(), {Variant::FromDispatch(At("C3").Get()), Variant("mailto:pay@example.org")}), S_OK);
  EXPECT_EQ(Get(links.Get(), kDispCount).AsInteger(), 2);
  // The count stays at 2 because the new link took the old one's place. The object still held for
  // the replaced link answers RPC_E_DISCONNECTED instead of showing the new link's data.
  EXPECT_EQ(LateCall(two.Get(), kDispAddress, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  auto other = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2});
  EXPECT_EQ(Add(links.Get(), {Variant::FromDispatch(At("A1", other.Get()).Get()), Variant("x")}), DISP_E_EXCEPTION);
  // A link needs an address or a sub-address; with both empty it is refused, and the count shows
  // that neither refused call left a link behind.
  EXPECT_EQ(Add(links.Get(), {Variant::FromDispatch(At("A1").Get()), Variant("")}), DISP_E_EXCEPTION);
  EXPECT_EQ(Get(links.Get(), kDispCount).AsInteger(), 2);

  ASSERT_EQ(LateCall(one.Get(), kDispDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Get(links.Get(), kDispCount).AsInteger(), 1);
  EXPECT_EQ(LateCall(one.Get(), kDispAddress, DISPATCH_PROPERTYGET, {}, &v), RPC_E_DISCONNECTED);
  // Deleting the link leaves the anchor's text in place.
  EXPECT_EQ(TextAt("B2"), "Report");
}

TEST_F(HyperlinkTest, LinksGoToTheFileAndComeBack) {
  ASSERT_EQ(Add(Links().Get(), {Variant::FromDispatch(At("A1").Get()), Variant("https://example.org/")}), S_OK);
  ASSERT_EQ(Add(Links().Get(), {Variant::FromDispatch(At("A2").Get()), Variant(""), Variant("Sheet2!B3")}), S_OK);
  TempFolder folder;
  const String file = (folder.Path() / "links.xlsx").string();
  ASSERT_EQ(LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)}), S_OK);
  auto read = RunPython("import sys, openpyxl\nws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
                        "print('A1=' + str(ws['A1'].hyperlink.target))\nprint('A2=' + str(ws['A2'].hyperlink.location))\n"
                        "print('A1.value=' + str(ws['A1'].value))\n",
                        file);
  // openpyxl keeps an outside link in target and an inside one in location. A1 was empty when its
  // link was added, so the address also became the cell's value.
  EXPECT_EQ(read["A1"], "https://example.org/");
  EXPECT_EQ(read["A2"], "Sheet2!B3");
  EXPECT_EQ(read["A1.value"], "https://example.org/");
  // The book is closed first, so the links checked below come from the file and not from the book
  // still in memory.
  ASSERT_EQ(LateCall(book.Get(), kDispClose, DISPATCH_METHOD, {}), S_OK);
  Variant opened;
  ASSERT_EQ(LateCall(app->WorkbooksView().Get(), kDispOpen, DISPATCH_METHOD, {Variant(file)}, &opened), S_OK);
  auto first = GetObj(SheetsOf(VarToDispatch(opened).Get()).Get(), kDispItem, {1});
  // The sheet is passed explicitly because the fixture's own sheet belongs to the closed book.
  auto links = Links(first.Get());
  ASSERT_EQ(Get(links.Get(), kDispCount).AsInteger(), 2);
  EXPECT_EQ(Get(GetObj(links.Get(), kDispDefault, {1}).Get(), kDispAddress).AsString(), "https://example.org/");
  EXPECT_EQ(Get(GetObj(links.Get(), kDispDefault, {2}).Get(), kDispSubAddress).AsString(), "Sheet2!B3");
}
