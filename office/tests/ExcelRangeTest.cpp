// Range items: setters stored and sent by their rules, addresses moved and refused, texts kept
// across connects, selection verbs and activation.
#include <gtest/gtest.h>

#include <functional>

#include "office/InvokeByDispId.h"
#include "office/tests/ExcelFixture.h"
#include "platform/automation/Range.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/runtime/CodePages.h"
// Last: from here on `Application` names the window layer's application object.
#include "office/tests/ModalBoxes.h"

namespace {

// Helpers that go to the server's own blocks, past the range items. A test can change cells behind
// an item's back, or check what really reached the sheet, without trusting the item's stored
// state.
class Ranges : public ExcelTest {
 protected:
  // A block of a worksheet of the first workbook, straight from the server.
  ComPtr<IDispatch> At(const String& address, int sheet = 0) const {
    // The address is passed as both corners, so a block such as "B2:D4" works as well as a single
    // cell. OleCheck turns a failing result into an exception, so a bad address does not yield an
    // empty block.
    ComPtr<IDispatch> block;
    const Variant corner(AnsiToWide(address));
    OleCheck(Sheet(sheet)->GetWorksheetInterface()->get_Range(corner, corner, &block));
    return block;
  }
  Variant Get(const String& address, DISPID member, int sheet = 0) const {
    return InvokeByDispId(At(address, sheet).Get(), member, DISPATCH_PROPERTYGET, varVariant);
  }
  // This is the text as the server displays it, not the stored value: a cell given "12.50" reads
  // back here as "12.5".
  String TextAt(const String& address, int sheet = 0) const {
    return WideToAnsi(Get(address, kDispText, sheet).AsWideString());
  }
  // Has no sheet parameter, so it writes to sheet 0; a block gets the same value in all its cells.
  void Put(const String& address, DISPID member, const Variant& value) const {
    InvokeByDispId(At(address).Get(), member, DISPATCH_PROPERTYPUT, varEmpty, {value});
  }
  // The item is added through the sheet's own collection. Tests may delete the returned pointer,
  // which also takes the item out of that collection.
  TOpExcelRange* AddRange(int sheet = 0) const { return Sheet(sheet)->Ranges()->Add(); }
  TOpExcelRange* Range(int i, int sheet = 0) const { return Sheet(sheet)->Ranges()->GetItem(i); }
};

// Records the address of each block reported by the selection event, so that both the number of
// events and their targets can be compared. It must outlive the time it is hooked to the event.
class TSelectionWatch : public TObject {
 public:
  std::vector<String> seen;
  void Changed(TObject*, const ComPtr<IDispatch>&, const ComPtr<IDispatch>& Target) {
    // The two False arguments ask for relative addresses, giving "B2:C3" instead of "$B$2:$C$3".
    seen.push_back(InvokeByDispId(Target.Get(), kDispAddress, DISPATCH_PROPERTYGET, varString,
                                  {Variant(false), Variant(false)})
                       .AsString());
  }
};

// One row of the setter table: prepare the item, run one setter, then compare both the server
// calls and the value the item keeps. The two can differ, as with a system colour, which is stored
// as given but sent resolved.
struct SetterCase {
  const char* name;
  // When false the item has no server behind it, so the row expects no calls while the stored
  // value still changes.
  bool connected;
  std::function<void(TOpExcelRange&)> before;  // sets the stored value (its calls are not compared)
  std::function<void(TOpExcelRange&)> act;
  // The full list in exact order, property gets included; an extra call fails the row as surely as
  // a missing one.
  std::vector<String> calls;
  // Reads the property back as an integer so that enums, sets, booleans and colours fit one table.
  // The font name row returns the result of a comparison instead, 1 for equal.
  std::function<Int64(TOpExcelRange&)> stored;
  Int64 storedAfter;
};

// The font object is fetched anew before each font property is put, so this line recurs in the
// expected calls. It is a vector so that Join can splice it in.
const std::vector<String> kFontGet = {"Range.Font 146 get ()"};

// The index is Excel's edge number: 7 left, 8 top, 9 bottom, 10 right.
String EdgeGet(int index) { return "Borders._Default 0 get (Integer " + IntToStr(index) + ")"; }

}  // namespace

// The rules differ by property. Left alignment equal to the default is not sent, while an
// unchanged pattern or wrap flag is. Indent is clamped to 1..15, so 20 is stored and sent as 15,
// and 40 is stored as 15 even when disconnected. Font size 0 and column width 0 are ignored,
// keeping 12 and 20. Degrees of 120 leave 90 in place, yet while rotated that 90 is sent again.
TEST_F(Ranges, EachSetterStoresAndSendsByItsRule) {
  const auto none = [](TOpExcelRange&) {};
  const Int64 btnFace = ColorToRGB(clBtnFace);
  // Guards the colour rows: if the system colour resolved to its own constant, they could not tell
  // a resolved colour from an unresolved one.
  ASSERT_NE(btnFace, Int64(clBtnFace));
  const std::vector<SetterCase> cases = {
      {"left alignment equals the default", true, none, [](TOpExcelRange& r) { r.SetHorizontalAlignment(xlchaLeft); },
       {}, [](TOpExcelRange& r) { return Int64(r.HorizontalAlignment()); }, xlchaLeft},
      {"centred", true, none, [](TOpExcelRange& r) { r.SetHorizontalAlignment(xlchaCenter); },
       {"Range.HorizontalAlignment 136 put (Integer -4108)"},
       [](TOpExcelRange& r) { return Int64(r.HorizontalAlignment()); }, xlchaCenter},
      {"vertical top", true, none, [](TOpExcelRange& r) { r.SetVerticalAlignment(xlcvaTop); },
       {"Range.VerticalAlignment 137 put (Integer -4160)"},
       [](TOpExcelRange& r) { return Int64(r.VerticalAlignment()); }, xlcvaTop},
      {"bold and underlined", true, none,
       [](TOpExcelRange& r) { r.SetFontAttributes({xlfaBold, xlfaUnderline}); },
       Join({kFontGet, {"Font.Bold 96 put (Boolean True)"}, kFontGet, {"Font.Italic 101 put (Boolean False)"},
             kFontGet, {"Font.Underline 106 put (Boolean True)"}, kFontGet,
             {"Font.Strikethrough 105 put (Boolean False)"}}),
       [](TOpExcelRange& r) { return Int64(r.FontAttributes().Bits()); }, 0b0101},
      {"indent below 1", true, [](TOpExcelRange& r) { r.SetIndentLevel(3); },
       [](TOpExcelRange& r) { r.SetIndentLevel(0); }, {"Range.IndentLevel 201 put (Integer 1)"},
       [](TOpExcelRange& r) { return Int64(r.IndentLevel()); }, 1},
      {"indent above 15", true, none, [](TOpExcelRange& r) { r.SetIndentLevel(20); },
       {"Range.IndentLevel 201 put (Integer 15)"}, [](TOpExcelRange& r) { return Int64(r.IndentLevel()); }, 15},
      {"degrees while not rotated", true, none, [](TOpExcelRange& r) { r.SetRotateDegrees(120); }, {},
       [](TOpExcelRange& r) { return Int64(r.RotateDegrees()); }, 90},
      {"degrees while rotated", true, [](TOpExcelRange& r) { r.SetOrientation(xlcoRotated); },
       [](TOpExcelRange& r) { r.SetRotateDegrees(120); }, {"Range.Orientation 134 put (Integer 90)"},
       [](TOpExcelRange& r) { return Int64(r.RotateDegrees()); }, 90},
      {"rotated sends the stored degrees", true, [](TOpExcelRange& r) { r.SetRotateDegrees(-45); },
       [](TOpExcelRange& r) { r.SetOrientation(xlcoRotated); }, {"Range.Orientation 134 put (Integer -45)"},
       [](TOpExcelRange& r) { return Int64(r.Orientation()); }, xlcoRotated},
      {"downward", true, none, [](TOpExcelRange& r) { r.SetOrientation(xlcoDownward); },
       {"Range.Orientation 134 put (Integer -4170)"}, [](TOpExcelRange& r) { return Int64(r.Orientation()); },
       xlcoDownward},
      {"font size 0", true, none, [](TOpExcelRange& r) { r.SetFontSize(0); }, {},
       [](TOpExcelRange& r) { return Int64(r.FontSize()); }, 12},
      {"font size 9", true, none, [](TOpExcelRange& r) { r.SetFontSize(9); },
       Join({kFontGet, {"Font.Size 104 put (Integer 9)"}}), [](TOpExcelRange& r) { return Int64(r.FontSize()); }, 9},
      {"font name", true, none, [](TOpExcelRange& r) { r.SetFontName("Arial"); },
       Join({kFontGet, {"Font.Name 110 put (OleStr 'Arial')"}}),
       [](TOpExcelRange& r) { return Int64(r.FontName() == "Arial"); }, 1},
      {"font colour red", true, none, [](TOpExcelRange& r) { r.SetFontColor(clRed); },
       Join({kFontGet, {"Font.Color 99 put (Integer 255)"}}), [](TOpExcelRange& r) { return Int64(r.FontColor()); },
       clRed},
      {"system colour resolved", true, none, [](TOpExcelRange& r) { r.SetColor(clBtnFace); },
       {"Range.Interior 129 get ()", "Interior.Color 99 put (Integer " + IntToStr(btnFace) + ")"},
       [](TOpExcelRange& r) { return Int64(r.Color()); }, clBtnFace},
      {"plain colour", true, none, [](TOpExcelRange& r) { r.SetColor(0x0000FF00); },
       {"Range.Interior 129 get ()", "Interior.Color 99 put (Integer 65280)"},
       [](TOpExcelRange& r) { return Int64(r.Color()); }, 0x0000FF00},
      {"pattern colour resolved", true, none, [](TOpExcelRange& r) { r.SetPatternColor(clBtnFace); },
       {"Range.Interior 129 get ()", "Interior.PatternColor 100 put (Integer " + IntToStr(btnFace) + ")"},
       [](TOpExcelRange& r) { return Int64(r.PatternColor()); }, clBtnFace},
      {"pattern sent again", true, [](TOpExcelRange& r) { r.SetPattern(xlipPatternGray25); },
       [](TOpExcelRange& r) { r.SetPattern(xlipPatternGray25); },
       {"Range.Interior 129 get ()", "Interior.Pattern 95 put (Integer -4124)"},
       [](TOpExcelRange& r) { return Int64(r.Pattern()); }, xlipPatternGray25},
      {"left and top edges", true,
       [](TOpExcelRange& r) {
         // Weight and style are set first so that choosing edges has something to send. Edges 7
         // and 8 get the medium weight, -4138, before any line style goes out; then 7 and 8 get
         // the dash, -4115, and the unchosen 10 and 9 get -4142, no line. In the stored set left
         // is bit 0 and top is bit 2, hence 0b0101.
         r.SetBorderLineWeight(xlbwMedium);
         r.SetBorderStyle(xlblsDash);
       },
       [](TOpExcelRange& r) { r.SetBorders({xlbLeft, xlbTop}); },
       {"Range.Borders 435 get ()", EdgeGet(7), "Border.Weight 120 put (Integer -4138)",
        "Range.Borders 435 get ()", EdgeGet(8), "Border.Weight 120 put (Integer -4138)",
        "Range.Borders 435 get ()", EdgeGet(7), "Border.LineStyle 119 put (Integer -4115)",
        "Range.Borders 435 get ()", EdgeGet(10), "Border.LineStyle 119 put (Integer -4142)",
        "Range.Borders 435 get ()", EdgeGet(8), "Border.LineStyle 119 put (Integer -4115)",
        "Range.Borders 435 get ()", EdgeGet(9), "Border.LineStyle 119 put (Integer -4142)"},
       [](TOpExcelRange& r) { return Int64(r.Borders().Bits()); }, 0b0101},
      {"column width 0", true, none, [](TOpExcelRange& r) { r.SetColumnWidth(0); }, {},
       [](TOpExcelRange& r) { return Int64(r.ColumnWidth()); }, 20},
      {"column width 30", true, none, [](TOpExcelRange& r) { r.SetColumnWidth(30); },
       {"Range.ColumnWidth 242 put (Integer 30)"}, [](TOpExcelRange& r) { return Int64(r.ColumnWidth()); }, 30},
      {"wrap text sent again", true, none, [](TOpExcelRange& r) { r.SetWrapText(false); },
       {"Range.WrapText 276 put (Boolean False)"}, [](TOpExcelRange& r) { return Int64(r.WrapText()); }, 0},
      {"disconnected alignment", false, none, [](TOpExcelRange& r) { r.SetHorizontalAlignment(xlchaCenter); }, {},
       [](TOpExcelRange& r) { return Int64(r.HorizontalAlignment()); }, xlchaCenter},
      {"disconnected attributes", false, none, [](TOpExcelRange& r) { r.SetFontAttributes({xlfaItalic}); }, {},
       [](TOpExcelRange& r) { return Int64(r.FontAttributes().Bits()); }, 0b0010},
      {"disconnected indent", false, none, [](TOpExcelRange& r) { r.SetIndentLevel(40); }, {},
       [](TOpExcelRange& r) { return Int64(r.IndentLevel()); }, 15},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh component per row, so neither stored values nor server state carry over from the row
    // before.
    excel = std::make_unique<TOpExcel>(nullptr);
    excel->Workbooks()->Add();
    // Connecting comes before the item is added, so the item is bound to the server by the time
    // its setters run.
    if (c.connected) excel->SetConnected(true);
    TOpExcelRange* range = AddRange();
    c.before(*range);
    // Tracing starts after the preparation and after the item's own binding calls, leaving just
    // the setter under test in the list.
    ServerTraceScope trace;
    c.act(*range);
    EXPECT_EQ(CallLines(trace), c.calls);
    EXPECT_EQ(c.stored(*range), c.storedAfter);
  }
}

// Binding a new item consists of reads: the first cell is found through Cells and Item(1, 1), its
// block is fetched as A1, and its text is taken over. A put in this list would mean the item
// overwrites what it was placed on.
TEST_F(Ranges, ANewItemBindsToA1AndLeavesItsContentAsItWas) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  ServerTraceScope trace;
  TOpExcelRange* range = AddRange();
  EXPECT_EQ(CallLines(trace), (std::vector<String>{
                                  "Worksheet.Cells 238 get ()",
                                  "Range.Item 170 get (Integer 1, Integer 1)",
                                  "Worksheet.Range 197 get (OleStr 'A1', OleStr 'A1')",
                                  "Range.Text 138 get ()",
                              }));
  EXPECT_EQ(range->Address(), "A1");
  EXPECT_EQ(range->GetFirstCellAddress(), "A1");
  // Freed here so that each item added below meets an A1 that already has content when it binds.
  delete range;

  // What the cells hold is read, never written back over them.
  const struct {
    // What is typed, what the formula property gives back and what is displayed are three
    // different things: the leading apostrophe marks "0012" as text and is not part of the formula
    // read back.
    const char* input;
    const char* formula;
    const char* text;
  } kept[] = {{"=1+2", "=1+2", "3"}, {"'0012", "0012", "0012"}};
  for (const auto& k : kept) {
    SCOPED_TRACE(k.input);
    Put("A1", kDispFormula, Variant(String(k.input)));
    TOpExcelRange* item = AddRange();
    EXPECT_EQ(item->SimpleText(), k.text);
    // Writing the displayed text back would show here or in the type check after the loop: =1+2
    // would become a plain 3, and "0012" without its apostrophe would become the number 12.
    EXPECT_EQ(WideToAnsi(Get("A1", kDispFormula).AsWideString()), k.formula);
    EXPECT_EQ(TextAt("A1"), k.text);
    delete item;
  }
  EXPECT_EQ(Get("A1", kDispValue).VarType(), varOleStr);  // "0012" stayed a text
}

// Covers a move that clears the old block, addresses that are refused without side effects, and a
// reconnect that must not count as a move.
TEST_F(Ranges, AddressMovesClearsAndRefusesWithOneBox) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  Put("A1", kDispValue, Variant(String("old")));
  TOpExcelRange* range = AddRange();
  range->SetClearOnMove(true);
  ServerTraceScope trace;
  range->SetAddress("B2:D4");
  // The new block is fetched before the old one is cleared. This order is what lets a refused
  // address leave the old contents alone.
  EXPECT_EQ(CallLines(trace), (std::vector<String>{"Worksheet.Range 197 get (OleStr 'B2:D4', OleStr 'B2:D4')",
                                                   "Range.Clear 113 method ()"}));
  EXPECT_EQ(TextAt("A1"), "");
  EXPECT_EQ(range->Address(), "B2:D4");
  EXPECT_EQ(range->GetFirstCellAddress(), "B2");
  // Fills the whole of B2:D4; C3, in its middle, then serves as the witness that the refusals
  // below clear nothing.
  range->SetSimpleText("same");
  EXPECT_EQ(TextAt("C3"), "same");

  // Four ways to be invalid: empty, a column without a row, a column beyond Excel's last one, XFD,
  // and a block without its second corner.
  for (const char* bad : {"", "B", "ZZZ1", "A1:"}) {
    SCOPED_TRACE(bad);
    // Created anew in each pass, so a count of 1 means one box for this address and not a running
    // total.
    TBoxes boxes;
    range->SetAddress(bad);
    // An ASSERT rather than an EXPECT, because the lines below index the first box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Kind, mkMessage);
    EXPECT_EQ(boxes.shown[0].Text, "Invalid Range Address.");
    EXPECT_EQ(boxes.shown[0].DialogType, mtError);
    EXPECT_EQ(boxes.shown[0].Buttons, static_cast<Integer>(TMsgDlgButtons{mbOK}.Bits()));
    EXPECT_EQ(range->Address(), "B2:D4");
    EXPECT_EQ(TextAt("C3"), "same");  // nothing cleared
  }

  // Reaching its stored address at a connect is no move: the item clears nothing on the way,
  // not even a title another item has just written into A1.
  range->SetAddress("B2");
  // Inserted at index 0 so that the title comes before the moving item at the next connect. If
  // that item passed through A1 and cleared it on its way to B2, the title would already be there
  // to lose.
  auto* title = static_cast<TOpExcelRange*>(Sheet(0)->Ranges()->Insert(0));
  title->SetAddress("A1");
  title->SetSimpleText("title");
  excel->SetConnected(false);
  ServerTraceScope reconnect;
  excel->SetConnected(true);
  // A connect makes many other calls, so the list is filtered down to clears.
  EXPECT_TRUE(LinesStarting(CallLines(reconnect), "Range.Clear").empty());
  EXPECT_EQ(TextAt("A1"), "title");
}

TEST_F(Ranges, StoredAddressAndTextFollowTheItemAcrossConnects) {
  excel->Workbooks()->Add();
  // Address and text are given before there is a server; the item has to hold both and apply them
  // at the connect.
  TOpExcelRange* early = AddRange();
  early->SetAddress("C3");
  early->SetSimpleText("hello");
  excel->SetConnected(true);
  EXPECT_EQ(TextAt("C3"), "hello");
  // A new item starts at A1, so this shows that the text was not written there before the item
  // reached C3.
  EXPECT_EQ(TextAt("A1"), "");

  TOpExcelRange* run = AddRange();
  run->SetAddress("C7");
  // A text whose displayed form differs from what was given. The reconnect must send the item's
  // own '12.50', not the "12.5" the server shows, and the server then turns it into a number.
  run->SetSimpleText("12.50");
  excel->SetConnected(false);
  ServerTraceScope trace;
  excel->SetConnected(true);
  // The lifecycle: a new workbook gets each item's last text in its last cell.
  EXPECT_EQ(LinesStarting(CallLines(trace), "Range.Value"),
            (std::vector<String>{"Range.Value 6 put (OleStr 'hello')", "Range.Value 6 put (OleStr '12.50')"}));
  EXPECT_EQ(TextAt("C7"), "12.5");
  EXPECT_EQ(Get("C7", kDispValue).AsDouble(), 12.5);

  // Items freed while disconnected send nothing and leave nothing.
  excel->SetConnected(false);
  {
    // Looks at all trace lines, not just the calls, so that freeing the item leaves no trace of
    // any kind.
    ServerTraceScope quiet;
    delete run;
    EXPECT_TRUE(quiet.Lines().empty());
  }
  excel->SetConnected(true);
  EXPECT_EQ(TextAt("C7"), "");
  // The freed item is gone from the collection too; the one that remains is the item at C3.
  EXPECT_EQ(Sheet(0)->Ranges()->Count(), 1);
}

TEST_F(Ranges, SimpleTextOfBlocksRefusalsAndOpenedFiles) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  TOpExcelRange* range = AddRange();
  range->SetAddress("B2:C2");
  range->SetSimpleText("equal");
  EXPECT_EQ(range->SimpleText(), "equal");
  // Changed behind the item's back. The next read gives the placeholder for differing cells, so
  // the text comes from the server and not from what was last set.
  Put("C2", kDispValue, Variant(String("other")));
  EXPECT_EQ(range->SimpleText(), "(N/A)");
  // The placeholder is not streamed with the component, where a later load would take it for real
  // content.
  EXPECT_EQ(ComponentToText(excel.get()).find("SimpleText"), String::npos);
  {
    ServerTraceScope trace;
    // Assigning the placeholder back does nothing; written as a text it would replace both "equal"
    // and "other" with "(N/A)".
    range->SetSimpleText("(N/A)");
    EXPECT_TRUE(Calls(trace).empty());
  }
  EXPECT_EQ(TextAt("C2"), "other");

  // What the server refuses is not kept, so no later connect writes it again.
  range->SetAddress("D4");
  range->SetSimpleText("kept");
  // An unfinished formula, and a text one character longer than the 32767 a cell can hold.
  for (const String& refused : {String("=SUM("), String(32768, 'x')}) {
    EXPECT_THROW(range->SetSimpleText(refused), EOleException);
    // Disconnecting first makes the read below show the stored text rather than the cell. The
    // reconnect then proves that this stored text, and not the refused one, is what gets written.
    excel->SetConnected(false);
    EXPECT_EQ(range->SimpleText(), "kept");
    excel->SetConnected(true);
    EXPECT_EQ(TextAt("D4"), "kept");
  }

  // A workbook opened from a file gives its texts; nothing is written into it.
  excel->SetConnected(false);
  excel->Workbooks()->Clear();
  excel->Workbooks()->Add()->SetFilename((Fixtures() / "opened.xlsx").string());
  excel->SetConnected(true);
  ServerTraceScope trace;
  // Added after the file is open, so the item binds to a cell with content and takes its text from
  // there.
  TOpExcelRange* reader = AddRange();
  EXPECT_EQ(reader->SimpleText(), "shared text");
  EXPECT_TRUE(LinesStarting(CallLines(trace), "Range.Value").empty());
}

TEST_F(Ranges, SelectionVerbsAndActivation) {
  // Counts the notices that the form was modified, which is how a change made through a verb
  // reaches the designer.
  TDesignerCount designer;
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetDesigner(&designer);
  // The form owns the component while the fixture also holds it in a smart pointer. The component
  // therefore has to be released before the form goes, or it would be freed twice.
  excel.reset(new TOpExcel(form.get()));
  excel->Workbooks()->Add()->Worksheets()->Add();
  excel->SetConnected(true);
  TOpExcelRange* range = AddRange(1);
  // Reads the address of the block the item is really bound to, which may differ from the stored
  // Address().
  const auto bound = [&] {
    return InvokeByDispId(range->GetRangeInterface().Get(), kDispAddress, DISPATCH_PROPERTYGET, varString,
                          {Variant(false), Variant(false)})
        .AsString();
  };

  // What the user selected on the item's sheet becomes the item's block; the stored address stays.
  const auto sheet = Sheet(1)->GetWorksheetInterface();
  // Rows 3 to 5 and columns 3 to 4, that is C3:D5.
  excel->App()->UserSelectBlock(*sheet, CellBlock{3, 3, 5, 4});
  // Another sheet is made active so that the verb has to use the selection of the item's own
  // sheet, not that of the active one.
  Sheet(0)->Activate();
  // The setup above may have counted changes as well; from zero, the verb must account for exactly
  // one.
  designer.modified = 0;
  range->ExecuteVerb(2);
  EXPECT_EQ(bound(), "C3:D5");
  EXPECT_EQ(designer.modified, 1);
  excel->App()->UserClearSelection(*sheet);
  try {
    range->SetFromSelection();
    ADD_FAILURE() << "no exception";
  } catch (const ERangeException& e) {
    EXPECT_EQ(e.Message(), "A Range must be selected in the current Worksheet.");
  }

  // The block made the server's selection is announced once; Visible is put again only when on.
  TSelectionWatch watch;
  excel->OnSheetSelectionChange = TOpSheetRangeEvent(&watch, &TSelectionWatch::Changed);
  range->SetAddress("B2:C3");
  // In Excel a block can be selected only on the active sheet, so starting from the other sheet
  // makes the verb deal with that too.
  Sheet(0)->Activate();
  for (const bool visible : {false, true}) {
    excel->SetVisible(visible);
    ServerTraceScope trace;
    range->ExecuteVerb(1);
    // Visible is read in both passes. When it is off the verb leaves it off; when on, it is put
    // again as -1, the automation value for true.
    std::vector<String> expected = {"Range.Select 235 method ()", "Application.Visible 558 get ()"};
    if (visible) expected.push_back("Application.Visible 558 put (Smallint -1)");
    std::vector<String> seen;
    for (const String& line : CallLines(trace)) {
      if (line.rfind("Range.Select", 0) == 0 || line.rfind("Application.Visible", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, expected);
  }
  // The verb ran twice on the same block, but the second run changed no selection and so raised no
  // second event.
  EXPECT_EQ(watch.seen, (std::vector<String>{"B2:C3"}));
  {
    ServerTraceScope trace;
    // Verbs 0 to 2 have an action here; index 3 is past them and reaches the server with nothing.
    range->ExecuteVerb(3);
    EXPECT_TRUE(Calls(trace).empty());
  }
  // The first verb fills the block from the item's model: without one it is refused.
  EXPECT_THROW(range->ExecuteVerb(0), EModelException);

  // Activating a range item activates its worksheet.
  Sheet(0)->Activate();
  // Sheet 0 was made active just before, so "Sheet2" as the active name can come only from this
  // call.
  range->Activate();
  String active;
  ComPtr<IDispatch> activeSheet;
  OleCheck(excel->App()->get_ActiveSheet(&activeSheet));
  OleCheck(ServerCast<Worksheet>(activeSheet.Get())->get_Name(&active));
  EXPECT_EQ(active, "Sheet2");
  // The handler points at a local object, so it is unhooked before the teardown starts.
  excel->OnSheetSelectionChange = TOpSheetRangeEvent();

  excel->SetConnected(false);
  // The stored address stays readable without a connection, whereas the members below need the
  // live block and raise instead.
  EXPECT_EQ(range->Address(), "B2:C3");
  ExpectRaised({
      {[&] { range->GetRangeInterface(); }, "You must be connected in order to access this property."},
      {[&] { range->GetFirstCellAddress(); }, "You must be connected in order to access this property."},
      {[&] { range->SetFromSelection(); }, "You must be connected in order to call this method."},
  });
  // Released before the form that owns it, and the designer is detached before both locals are
  // destroyed.
  excel.reset();
  form->SetDesigner(nullptr);
}

// Runs without connecting: the lookup works on the items alone. Duplicate names are allowed, and
// the first match wins, going through the sheets in order.
TEST_F(Ranges, RangesAreFoundByNameIgnoringCaseInModelOrder) {
  excel->Workbooks()->Add()->Worksheets()->Add();
  TOpExcelRange* first = AddRange(0);
  TOpExcelRange* second = AddRange(1);
  AddRange(1)->SetName("Other");
  first->SetName("CustomerRange");
  second->SetName("CUSTOMERRANGE");
  EXPECT_EQ(excel->GetRangeByName("customerrange"), first);
  // Deleting the first match takes it out of the search, so the same name now finds the item on
  // the second sheet.
  delete first;
  EXPECT_EQ(excel->GetRangeByName("customerrange"), second);
  try {
    // A name that is not found raises an exception, so callers do not get a null pointer to test.
    excel->GetRangeByName("Missing");
    ADD_FAILURE() << "no exception";
  } catch (const ERangeException& e) {
    EXPECT_EQ(e.Message(), "Range Item Not Found.");
  }
}

