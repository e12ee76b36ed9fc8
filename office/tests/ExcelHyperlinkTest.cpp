// Hyperlink items: made at connect on a new workbook, remade and updated through their setters,
// read, followed and deleted on an opened file.
#include <gtest/gtest.h>

#include <functional>

#include "office/InvokeByDispId.h"
#include "office/tests/ExcelFixture.h"
#include "platform/automation/Hyperlinks.h"
#include "platform/runtime/CodePages.h"
// Last: from here on `Application` names the window layer's application object.
#include "office/tests/ModalBoxes.h"

namespace {

// Checks hyperlink items from both sides: what the item answers, and what the in-process server
// was asked to do or now holds. A test sets up items or a file name, connects, and compares a call
// trace started just before the step under test with the expected lines. `Creation` and `kDelete`
// give the lines for making and deleting a link, and `ServerLinks` reads the result back from the
// server without going through the items. An item is bound while it has a server interface;
// unbound, it answers from the values it keeps, and the tests move items between these two states.
class Hyperlinks_ : public ExcelTest {
 protected:
  // The follower set by a test captures a local of that test by reference, and the local is gone
  // by now. It is cleared before the base class frees the component.
  void TearDown() override {
    SetHyperlinkFollower(nullptr);
    ExcelTest::TearDown();
  }
  // A workbook whose first sheet has a link to an address on C4 and one into the workbook on E6.
  static std::filesystem::path LinksFixture() {
    // Without the variable the path is relative to the working directory, so the tests then have
    // to start at the source root.
    const char* dir = std::getenv("KOVAR_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : ".") / "office/tests/fixtures/links.xlsx";
  }
  // The lines of the calls on links and on the sheet's way to them.
  static std::vector<String> LinkCalls(const ServerTraceScope& trace) {
    // The prefix "Hyperlink" covers the calls on a single link as well as those on the collection,
    // such as "Hyperlinks.Add".
    return CallLinesStarting(trace, {"Hyperlink", "Worksheet.Hyperlinks", "Worksheet.Range"});
  }
  // The links the server holds on a sheet, as "anchor -> address # sub-address".
  std::vector<String> ServerLinks(int sheet = 0) const {
    // The links are reached late bound, through dispatch ids, so the result does not depend on
    // what the items believe.
    ComPtr<IDispatch> links;
    OleCheck(Sheet(sheet)->GetWorksheetInterface()->get_Hyperlinks(&links));
    const Integer count = InvokeByDispId(links.Get(), kDispCount, DISPATCH_PROPERTYGET, varInteger).AsInteger();
    std::vector<String> out;
    // The server's collections count from 1, while the component's items count from 0.
    for (Integer i = 1; i <= count; ++i) {
      const ComPtr<IDispatch> link =
          VarToDispatch(InvokeByDispId(links.Get(), kDispItem, DISPATCH_PROPERTYGET, varDispatch, {Variant(i)}));
      // The anchor comes back as a range object, which is turned into a relative address such as
      // "B2" for the comparison.
      const ComPtr<IDispatch> anchor = VarToDispatch(InvokeByDispId(link.Get(), kDispRange, DISPATCH_PROPERTYGET, varDispatch));
      out.push_back(RelativeAddress(anchor.Get()) + " -> " +
                    InvokeByDispId(link.Get(), kDispAddress, DISPATCH_PROPERTYGET, varString).AsString() + " # " +
                    InvokeByDispId(link.Get(), kDispSubAddress, DISPATCH_PROPERTYGET, varString).AsString());
    }
    return out;
  }
  // Visible is set last on purpose. On a connected component the item stays unbound until then, so
  // the link is made once, with all its values, and not at each setter before it.
  TOpExcelHyperlink* AddLink(const String& anchor, const String& address, const String& sub, int sheet = 0) const {
    TOpExcelHyperlink* link = Sheet(sheet)->Hyperlinks()->Add();
    link->SetAddress(address);
    link->SetSubAddress(sub);
    link->SetAnchorCell(anchor);
    link->SetVisible(true);
    return link;
  }
};

// The three calls that make one link: fetch the collection, fetch the anchor cell, add. The anchor
// is passed as both corners of the range, so "B2" gives the block from B2 to B2. An absent address
// or sub-address is sent as an empty string.
std::vector<String> Creation(const String& anchor, const String& address, const String& sub) {
  return {"Worksheet.Hyperlinks 1393 get ()", "Worksheet.Range 197 get (OleStr '" + anchor + "', OleStr '" + anchor + "')",
          "Hyperlinks.Add 181 method (Dispatch Range, OleStr '" + address + "', OleStr '" + sub + "')"};
}

// Kept as a list of one line, so that it can be compared with a trace directly or joined between
// two creations.
const std::vector<String> kDelete = {"Hyperlink.Delete 117 method ()"};

}  // namespace

// Items filled in while disconnected produce no server calls until the connect. The test follows
// them from there through the trace, the server's links and the saved file.
TEST_F(Hyperlinks_, ANewWorkbooksVisibleItemsMakeTheirLinksAtConnect) {
  // A new workbook item already has one sheet, so this adds the second, which `Sheet(1)` then
  // names.
  excel->Workbooks()->Add()->Worksheets()->Add();
  Sheet(1)->SetName(u"Sheet2");
  TOpExcelHyperlink* outside = AddLink("B2", "https://example.org/a", "");
  // A link into the workbook has an empty address and carries its target in the sub-address alone.
  TOpExcelHyperlink* inside = AddLink("C3", "", "Sheet2!A1");
  // Visible is left at its initial value here, which is what keeps this item from making a link.
  TOpExcelHyperlink* hidden = Sheet(0)->Hyperlinks()->Add();
  hidden->SetAnchorCell("D4");
  hidden->SetAddress("https://example.org/hidden");
  // Started after the items are filled in, so the trace holds the calls of the connect alone.
  ServerTraceScope trace;
  excel->SetConnected(true);
  // AnchorCell's setter makes the link, NewWindow's makes it again; the hidden item makes none.
  EXPECT_EQ(LinkCalls(trace), Join({Creation("B2", "https://example.org/a", ""), kDelete,
                                    Creation("B2", "https://example.org/a", ""), Creation("C3", "", "Sheet2!A1"),
                                    kDelete, Creation("C3", "", "Sheet2!A1")}));
  // Each visible item was made twice but deleted once in between, so the server ends with one link
  // per item.
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"B2 -> https://example.org/a # ", "C3 ->  # Sheet2!A1"}));
  EXPECT_TRUE(outside->GetServerInterface());
  EXPECT_FALSE(hidden->GetServerInterface());
  EXPECT_EQ(outside->AnchorCell(), "B2");

  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "links.xlsx";
  Book()->SaveAs(file.string());
  // The saved file is read by a separate library, so an error shared by the server's writer and
  // reader would still show.
  auto read = RunPython(R"(import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]
print('count=' + str(sum(1 for row in ws.iter_rows() for c in row if c.hyperlink)))
for cell in ('B2', 'C3', 'D4'):
    h = ws[cell].hyperlink
    print(cell + '=' + ('none' if h is None else f'{h.target}|{h.location}'))
)",
                        file);
  EXPECT_EQ(read["count"], "2");
  // An empty sub-address is not written to the file as a location, so the script prints None for
  // it.
  EXPECT_EQ(read["B2"], "https://example.org/a|None");
  EXPECT_EQ(read["C3"], "None|Sheet2!A1");
  EXPECT_EQ(read["D4"], "none");
  (void)inside;
}

// Walks one item through every change of state: hidden, shown again, changed while bound, refused,
// given a bad anchor, and changed while disconnected. Each step starts from the state the step
// before it left.
TEST_F(Hyperlinks_, VisibleDeletesAndRemakesAndBoundSettersPutOnTheLink) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  TOpExcelHyperlink* link = AddLink("B2", "https://example.org/a", "");
  ASSERT_EQ(ServerLinks(), (std::vector<String>{"B2 -> https://example.org/a # "}));
  {
    ServerTraceScope trace;
    // Hiding deletes the server's link but not the item, which keeps its address and anchor for
    // the next showing.
    link->SetVisible(false);
    link->SetVisible(false);  // unchanged: nothing
    EXPECT_EQ(LinkCalls(trace), kDelete);
  }
  EXPECT_FALSE(link->GetServerInterface());
  EXPECT_TRUE(ServerLinks().empty());
  {
    ServerTraceScope trace;
    link->SetVisible(true);
    // The link is rebuilt from the kept values: a single creation, with no delete before it, since
    // nothing was bound.
    EXPECT_EQ(LinkCalls(trace), Creation("B2", "https://example.org/a", ""));
  }
  {
    // On a bound item these two setters change the existing link in place. AnchorCell and
    // NewWindow differ: they delete the link and make it again.
    ServerTraceScope trace;
    link->SetAddress("https://example.org/b");
    link->SetSubAddress("part");
    EXPECT_EQ(LinkCalls(trace), (std::vector<String>{"Hyperlink.Address 236 put (OleStr 'https://example.org/b')",
                                                     "Hyperlink.SubAddress 1471 put (OleStr 'part')"}));
  }
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"B2 -> https://example.org/b # part"}));
  EXPECT_EQ(link->Address(), "https://example.org/b");
  EXPECT_EQ(link->SubAddress(), "part");
  // What the link refuses (longer than a file keeps) is still kept by the item.
  const String tooLong(kMaxLinkText + 1, 'x');
  // The setter raises the server's refusal, yet the item already holds the new text. Code that
  // catches the exception must not assume the old value came back.
  EXPECT_THROW(link->SetSubAddress(tooLong), EOleException);
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"B2 -> https://example.org/b # part"}));
  // Hiding unbinds the item, so the next read shows the kept text and not the link's.
  link->SetVisible(false);
  EXPECT_EQ(link->SubAddress(), tooLong);
  // The short text has to be back before the item is shown, or the creation would be given the
  // refused one.
  link->SetSubAddress("part");
  link->SetVisible(true);

  // An anchor that is no cell: one box, the item unbound, the old link gone.
  {
    TBoxes boxes;
    // Changing the anchor deletes the old link first and then tries to make the new one. When that
    // fails there is no way back to the old link: the item stays unbound with the bad anchor kept.
    link->SetAnchorCell("not a cell");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Text, "Error creating Hyperlink, Check Cell and Address");
    EXPECT_EQ(boxes.shown[0].DialogType, mtError);
    // The buttons are compared as the bits of a set, so any button besides OK would fail the test.
    EXPECT_EQ(boxes.shown[0].Buttons, static_cast<Integer>(TMsgDlgButtons{mbOK}.Bits()));
    EXPECT_FALSE(link->GetServerInterface());
    EXPECT_TRUE(ServerLinks().empty());
    EXPECT_EQ(link->AnchorCell(), "not a cell");
    // The same item during a connect shows nothing and stays unbound.
    excel->SetConnected(false);
    excel->SetConnected(true);
    // Still the one box from the setter: a failure during a connect is passed over silently.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(link->GetServerInterface());
  }

  // Disconnected, a visible item's setters only keep: the link is made at the next connect.
  excel->SetConnected(false);
  {
    TBoxes boxes;
    // The valid anchor replaces the bad one while disconnected, so there is neither a server call
    // nor a box.
    link->SetAnchorCell("E5");
    link->SetNewWindow(true);
    link->SetAddress("https://example.org/c");
    EXPECT_TRUE(boxes.shown.empty());
  }
  EXPECT_EQ(link->AnchorCell(), "E5");
  EXPECT_TRUE(link->NewWindow());
  excel->SetConnected(true);
  // The sub-address "part" was set long before the disconnect and still reaches the new link,
  // because the item kept it.
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"E5 -> https://example.org/c # part"}));
}

// With a file name set, the connect opens the file and the items come from its links, not the
// other way round.
TEST_F(Hyperlinks_, AnOpenedFilesLinksAreReadFollowedAndDeleted) {
  excel->Workbooks()->Add()->SetFilename(LinksFixture().string());
  excel->SetConnected(true);
  // No item was added by the test, so both come from the file, in its order.
  ASSERT_EQ(Sheet(0)->Hyperlinks()->Count(), 2);
  // Fetches the items anew at each use, since it runs once connected and once disconnected.
  const auto check = [&] {
    TOpExcelHyperlink* outside = Sheet(0)->Hyperlinks()->GetItem(0);
    TOpExcelHyperlink* inside = Sheet(0)->Hyperlinks()->GetItem(1);
    EXPECT_EQ(outside->AnchorCell(), "C4");
    EXPECT_EQ(outside->Address(), "https://example.org/pay");
    EXPECT_EQ(outside->SubAddress(), "");
    EXPECT_TRUE(outside->Visible());
    EXPECT_FALSE(outside->NewWindow());
    EXPECT_EQ(inside->AnchorCell(), "E6");
    EXPECT_EQ(inside->Address(), "");
    EXPECT_EQ(inside->SubAddress(), "Other!B3");
    EXPECT_TRUE(inside->Visible());
  };
  check();
  excel->SetConnected(false);
  check();  // what the connect read was kept
  excel->SetConnected(true);
  // Fetched again after the second connect, so that the rest of the test works on the items that
  // are now bound.
  TOpExcelHyperlink* outside = Sheet(0)->Hyperlinks()->GetItem(0);
  TOpExcelHyperlink* inside = Sheet(0)->Hyperlinks()->GetItem(1);
  // A third link item of the file is bound to nothing.
  TOpExcelHyperlink* extra = Sheet(0)->Hyperlinks()->Add();
  EXPECT_FALSE(extra->GetServerInterface());
  delete extra;

  std::vector<String> followed;
  // Stands in for opening the address, so following a link only records it.
  SetHyperlinkFollower([&followed](const String& address) { followed.push_back(address); });
  EXPECT_EQ(outside->GetVerbCount(), 1);
  EXPECT_EQ(outside->GetVerb(0), "Follow");
  {
    ServerTraceScope trace;
    // Verbs count from 0 and there is one, so 1 is out of range and is ignored without a server
    // call.
    outside->ExecuteVerb(1);
    EXPECT_TRUE(Calls(trace).empty());
    outside->ExecuteVerb(0);
    // The two flags are NewWindow and a constant False; the error values mark optional arguments
    // left out. The window is activated after the follow.
    EXPECT_EQ(CallLines(trace), (std::vector<String>{
                                    "Hyperlink.Follow 1616 method (Boolean False, Boolean False, Error 0x80020004, "
                                    "Error 0x80020004, Error 0x80020004)",
                                    "Application.ActiveWindow 759 get ()",
                                    "Window.Activate 304 method ()",
                                }));
  }
  EXPECT_EQ(followed, (std::vector<String>{"https://example.org/pay"}));

  // NewWindow is sent as kept (setting it on a visible item makes its link again).
  inside->SetNewWindow(true);
  {
    ServerTraceScope trace;
    inside->FollowHyperlink();
    // Only the first call is compared here, since the flag is what changed.
    EXPECT_EQ(CallLines(trace).at(0), "Hyperlink.Follow 1616 method (Boolean True, Boolean False, Error 0x80020004, "
                                      "Error 0x80020004, Error 0x80020004)");
  }
  EXPECT_EQ(followed.size(), 1u);  // an in-workbook link selects its block instead
  ComPtr<IDispatch> active;
  // The active sheet comes back as a plain dispatch object and is cast to a worksheet to read its
  // name.
  OleCheck(excel->App()->get_ActiveSheet(&active));
  String name;
  OleCheck(ServerCast<Worksheet>(active.Get())->get_Name(&name));
  EXPECT_EQ(name, "Other");

  // Freeing a bound item deletes its link.
  EXPECT_EQ(ServerLinks().size(), 2u);
  delete outside;
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"E6 ->  # Other!B3"}));
  // The public interface and the bound server object have to be the same object, not merely equal
  // links.
  EXPECT_EQ(inside->GetHyperlinkInterface().Get(), static_cast<IDispatch*>(inside->GetServerInterface().Get()));

  excel->SetConnected(false);
  // The item outlives the disconnect, so these calls reach a live item and fail on the missing
  // connection. The message differs for a property and a method.
  ExpectRaised({
      {[&] { inside->GetHyperlinkInterface(); }, "You must be connected in order to access this property."},
      {[&] { inside->FollowHyperlink(); }, "You must be connected in order to call this method."},
  });
}

// When the user closes a workbook its items are freed, but unlike `delete` on a bound item this
// must not delete the links, which belong to the closed workbook.
TEST_F(Hyperlinks_, TheClosingRuleFreesLinkAndChartItemsWithoutDeletingTheirObjects) {
  excel->Workbooks()->Add()->SetFilename(LinksFixture().string());
  excel->SetConnected(true);
  ComPtr<Workbook> wb = Book()->GetWorkbookInterface();
  ServerTraceScope trace;
  // Plays the user's closing from the server's side, so the component learns of it as it would
  // from a real session.
  excel->App()->UserCloseWorkbook(*wb);
  EXPECT_EQ(excel->Workbooks()->Count(), 0);
  EXPECT_TRUE(LinesStarting(CallLines(trace), "Hyperlink.Delete").empty());
  EXPECT_TRUE(LinesStarting(CallLines(trace), "ChartObject.Delete").empty());
}

// Streams a component in, lets it connect, and expects the same text back.
TEST_F(Hyperlinks_, LinkAndChartItemsLoadFromAStreamConnectAndWriteBackIdentically) {
  // Connected comes before the items in the text, so the connect has to wait until the whole
  // stream is read. SubAddress is absent because an empty value is left out when writing.
  const String text = Lf((String("object Excel1: TOpExcel\n"
                                 "  Version = '1.63'\n"
                                 "  Connected = True\n") +
                          kDefaultSettings +
                          "  Workbooks = <\n"
                          "    item\n"
                          "      Worksheets = <\n"
                          "        item\n"
                          "          Name = 'Sheet1'\n"
                          "          Hyperlinks = <\n"
                          "            item\n"
                          "              Address = 'https://example.org/a'\n"
                          "              AnchorCell = 'B2'\n"
                          "              NewWindow = True\n"
                          "              Visible = True\n"
                          "            end>\n"
                          "          Charts = <\n"
                          "            item\n"
                          "              Left = 100\n"
                          "              Top = 40\n"
                          "              Width = 400\n"
                          "              Height = 300\n"
                          "              DataRange = 'A1:C5'\n"
                          "              ChartType = xlctPie\n"
                          "            end>\n"
                          "        end>\n"
                          "    end>\n"
                          "end\n")
                             .c_str());
  ServerTraceScope trace;
  // Replaces the fixture's own component, so the helpers that use `excel` now work on the streamed
  // one.
  excel.reset(static_cast<TOpExcel*>(ComponentFromText(text)));
  ASSERT_TRUE(excel->Connected());
  // Nothing is made while the stream loads: the link is made (and made again) at the connect only.
  EXPECT_EQ(LinesStarting(CallLines(trace), "Hyperlinks.Add").size(), 2u);
  EXPECT_EQ(ServerLinks(), (std::vector<String>{"B2 -> https://example.org/a # "}));
  EXPECT_EQ(LinesStarting(CallLines(trace), "ChartObjects.Add").size(), 1u);
  // Written while connected, so this also shows that binding the items changed none of their
  // stored values.
  EXPECT_EQ(ComponentToText(excel.get()), text);
}
