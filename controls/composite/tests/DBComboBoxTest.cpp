// The combo box offscreen: mapped lines against a real record, typed text, the item index
// before and after the list exists, completion and key cycling, the list's size and place.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "controls/composite/DBComboBox.h"
#include "controls/composite/tests/ComboTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Button.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Keyboard.h"
#include "platform/components/ComponentStreams.h"

namespace {

// Fixture for one combo on the inherited form, with a record in memory to bind it to. The tests
// call `BindTo` when they need a field; the others leave `data` closed and work on the lines
// alone.
class DBComboBoxTest : public ComboFixture {
 protected:
  void SetUp() override {
    ComboFixture::SetUp();
    combo = NewCombo<TwwDBComboBox>();
    // Each line is the displayed part, a TAB and the stored part. Only in the third line do the
    // two differ, "Overwrite" against "O", so that line shows which way a value was mapped.
    combo->Items()->SetText("Append Mode\tAppend Mode\r\nEdit Mode\tEdit Mode\r\nOverwrite\tO");
    combo->SetMapList(true);
  }
  void TearDown() override {
    // `source` and `data` belong to this class and are destroyed before the `ComboFixture` part,
    // so the combo lets go of them first, while both still exist.
    combo->SetDataSource(nullptr);
    ComboFixture::TearDown();
  }
  // A record whose MODE field holds Value, shown in a focused combo on a shown form.
  void BindTo(const String& Value) {
    // The field has to be defined before `Open`. Each call adds MODE again, so a test that binds
    // more than once closes `data` and clears the definitions first.
    data.FieldDefs()->Add("MODE", ftString, 20);
    data.Open();
    data.Append();
    data.FieldByName("MODE")->SetAsString(Value);
    // Posting leaves the record in browse state, so a later `dsEdit` can only come from the combo.
    data.Post();
    source.SetDataSet(&data);
    combo->SetDataSource(&source);
    combo->SetDataField("MODE");
    form->Show();
    TestKit::Focus(combo);
  }
  void Lines(const String& Text) { combo->Items()->SetText(Text); }
  // Declared before `source`, so it is destroyed after it: the source never points at a dataset
  // that is already gone.
  TMemDataSet data;
  TDataSource source{nullptr};
  TwwDBComboBox* combo = nullptr;
};

TEST_F(DBComboBoxTest, AFieldValueShowsAsTheDisplayPartOfItsLine) {
  struct Case {
    const char* value;
    const char* shown;
  };
  // "O" is found as the stored part of the third line and shows "Overwrite"; "X" is the stored
  // part of no line and shows as empty text.
  for (const Case& c : {Case{"O", "Overwrite"}, Case{"Edit Mode", "Edit Mode"}, Case{"X", ""}}) {
    SCOPED_TRACE(c.value);
    data.Close();
    data.FieldDefs()->Clear();
    BindTo(c.value);
    EXPECT_EQ(combo->Text(), c.shown);
    // Leaving without typing writes nothing: an unmapped value stays in the field.
    TestKit::Focus(other);
    EXPECT_EQ(data.FieldByName("MODE")->AsString(), c.value);
    EXPECT_EQ(data.State(), dsBrowse);
    // The next pass closes `data` and rebuilds its fields, so the combo is detached before that
    // happens.
    combo->SetDataSource(nullptr);
  }
}

// Typed text that no line displays stores an empty value with MapList on; without it the text
// itself is stored.
TEST_F(DBComboBoxTest, TypedTextStoresThroughTheMapping) {
  for (bool mapList : {true, false}) {
    SCOPED_TRACE(mapList);
    data.Close();
    data.FieldDefs()->Clear();
    combo->SetMapList(mapList);
    // Bound after `SetMapList`, so the value is shown under the setting being tested: "Overwrite"
    // with the mapping, plain "O" without.
    BindTo("O");
    // Ctrl+A selects the shown text, so the typing replaces it instead of adding to it.
    TestKit::PressKey('A', {ssCtrl});
    TestKit::TypeText("Nothing");
    TestKit::PressKey(VK_TAB);
    TestKit::Focus(other);
    // Leaving the combo writes to the field but does not post. The state is checked because a
    // record that was never put into edit has nothing to post.
    if (data.State() == dsEdit) data.Post();
    EXPECT_EQ(data.FieldByName("MODE")->AsString(), mapList ? "" : "Nothing");
    EXPECT_EQ(combo->Text(), mapList ? "" : "Nothing");
    combo->SetDataSource(nullptr);
  }
  combo->SetMapList(true);
  combo->SetText("");
  EXPECT_EQ(combo->GetComboValue(), "");
}

// Both directions compare with case: "o" finds no line although "O" does, and a value without a
// line gives an empty string, not the value itself.
TEST_F(DBComboBoxTest, TheMappingsBothWays) {
  EXPECT_EQ(combo->StoredToDisplay("O"), "Overwrite");
  EXPECT_EQ(combo->StoredToDisplay("o"), "");
  EXPECT_EQ(combo->DisplayToStored("Overwrite"), "O");
  EXPECT_EQ(combo->DisplayToStored("overwrite"), "");
  Lines("Plain\r\nA\tB\tC");
  EXPECT_EQ(combo->StoredToDisplay(""), "Plain");  // a line without TAB stores nothing
  EXPECT_EQ(combo->DisplayToStored("A"), "B");     // a second TAB ends the stored part
  // With the mapping off both functions hand back their argument, even for a value that is in no
  // line.
  combo->SetMapList(false);
  EXPECT_EQ(combo->StoredToDisplay("x"), "x");
  EXPECT_EQ(combo->DisplayToStored("y"), "y");
}

// The popup list is created by the first drop-down, so the combo must keep an index of its own
// until then. Once the list is open, the two have to agree.
TEST_F(DBComboBoxTest, ItemIndexBeforeAndAfterTheListExists) {
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->PopupList(), nullptr);
  EXPECT_EQ(combo->Text(), "Edit Mode");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetItemIndex(7);  // out of range: ignored
  EXPECT_EQ(combo->Text(), "Edit Mode");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetItemIndex(1);
  form->Show();
  TestKit::Focus(combo);
  combo->DropDown();
  ASSERT_NE(combo->PopupList(), nullptr);
  // The new list takes over the index that was set while it did not exist.
  EXPECT_EQ(combo->PopupList()->ItemIndex(), 1);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->ItemIndex(), combo->PopupList()->ItemIndex());
  combo->CloseUp(false);
  // Unlike 7, the value -1 is accepted: it means no line and empties the text.
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->ItemIndex(), -1);
}

// The first line that begins with the typed letters fills the text, and the part not typed is
// selected. The next key replaces that selection: "b" gives B|eta, then "r" makes "br" and gives
// Br|avo. Case is ignored, and the text takes the line's own spelling.
TEST_F(DBComboBoxTest, ShowMatchTextCompletesFromTheLines) {
  combo->SetMapList(false);
  Lines("Alpha\r\nBeta\r\nBravo");
  combo->SetShowMatchText(true);
  form->Show();
  TestKit::Focus(combo);
  TestKit::TypeText("b");
  EXPECT_EQ(combo->Text(), "Beta");
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelText(), "eta");
  TestKit::TypeText("r");
  EXPECT_EQ(combo->Text(), "Bravo");
  EXPECT_EQ(combo->SelText(), "avo");
}

// In a list-only combo a letter moves to the next line that starts with it and wraps round: from
// nothing to Beta (1), on to Bravo (2), then back to Beta (1), passing over Alpha.
TEST_F(DBComboBoxTest, AListOnlyComboCyclesTheLinesOfALetter) {
  combo->SetMapList(false);
  Lines("Alpha\r\nBeta\r\nBravo");
  combo->SetStyle(csDropDownList);
  form->Show();
  TestKit::Focus(combo);
  std::vector<String> seen;
  for (int i = 0; i < 3; ++i) {
    TestKit::PressKey('B');
    seen.push_back(combo->Text());
  }
  EXPECT_EQ(seen, (std::vector<String>{"Beta", "Bravo", "Beta"}));
  EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(DBComboBoxTest, TheListHeightFollowsLinesCountAndItemHeight) {
  form->Show();
  TestKit::Focus(combo);
  combo->SetItemHeight(15);
  struct Case {
    int lines;
    int expected;
  };
  // The height is the number of rows, at most 8, times the item height, plus 4. So 0 lines give 4,
  // 3 lines give 49, and 12 lines are capped at 8 and give 124.
  for (const Case& c : {Case{0, 4}, Case{3, 3 * 15 + 4}, Case{12, 8 * 15 + 4}}) {
    SCOPED_TRACE(c.lines);
    combo->Items()->Clear();
    for (int i = 0; i < c.lines; ++i) combo->Items()->Add("Line " + std::to_string(i));
    combo->DropDown();
    EXPECT_EQ(combo->PopupList()->Height(), c.expected);
    EXPECT_EQ(combo->PopupList()->Width(), combo->Width());
    combo->CloseUp(false);
  }
  // An item height of 0 means the row is measured from the font: the height of "A" plus 2. The 12
  // lines of the last pass are still there, so 8 rows are shown again.
  combo->SetItemHeight(0);
  combo->DropDown();
  TCanvas* canvas = combo->PopupList()->Canvas();
  // The measuring canvas must carry the combo's font, otherwise the expected row would be that of
  // another font.
  canvas->Font()->Assign(combo->Font());
  const Integer row = canvas->TextHeight("A") + 2;
  EXPECT_EQ(combo->PopupList()->ItemHeight(), row);
  EXPECT_EQ(combo->PopupList()->Height(), 8 * row + 4);
  combo->CloseUp(false);
}

// A real table: the row written through the combo is read back by the engine, not the dataset.
class DBComboBoxTableTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    TableDefinition d;
    d.AddField("MODE", ADS_STRING, 20);
    Create("MODES", d);
    // The starting record is written through the engine's own calls and the handle closed again,
    // so the table component later opens a finished table.
    ADSHANDLE raw = RawOpen("MODES");
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "MODE", "Append Mode");
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
  }
  void TearDown() override {
    // The form goes first because it owns the combo that was bound to the table. Then the table is
    // freed and waiting messages are handled, before the base fixture takes down its own part.
    form.reset();
    table.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  // Reads MODE of the first record through a handle of its own, so it sees what reached the table
  // and not what the dataset holds in memory.
  std::string StoredMode() {
    ADSHANDLE raw = RawOpen("MODES");
    EXPECT_EQ(AdsGotoTop(raw), AE_SUCCESS);
    std::string value = GetText(raw, "MODE");
    AdsCloseTable(raw);
    // The field comes back padded to its width, so trailing blanks are cut: for "O" and 19 blanks
    // the last other character is at 0 and erasing starts at 1. For an all-blank value the search
    // gives npos, npos + 1 is 0, and the whole string goes.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
  }
  std::unique_ptr<TTable> table;
  std::unique_ptr<TForm> form;
};

TEST_F(DBComboBoxTableTest, PickingALineStoresItsStoredPartInTheTable) {
  table = Table("MODES");
  table->Open();
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  auto* combo = new TwwDBComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 10, 160, 24);
  combo->Items()->SetText("Append Mode\tAppend Mode\r\nEdit Mode\tEdit Mode\r\nOverwrite\tO");
  combo->SetMapList(true);
  combo->SetDataSource(&source);
  combo->SetDataField("MODE");
  form->Show();
  TestKit::Focus(combo);
  EXPECT_EQ(combo->Text(), "Append Mode");
  combo->DropDown();
  ASSERT_TRUE(combo->GetDroppedDown());
  // The list opens on the row of the field's present value, so two presses of Down lead from row 0
  // to row 2, "Overwrite".
  EXPECT_EQ(combo->PopupList()->ItemIndex(), 0);
  TestKit::PressKey(VK_DOWN);
  TestKit::PressKey(VK_DOWN);
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->Text(), "Overwrite");
  // The record is posted only after the focus has left the combo, so the picked value is in the
  // field by then.
  TestKit::Focus(other);
  table->Post();
  EXPECT_EQ(table->FieldByName("MODE")->AsString(), "O");
  EXPECT_EQ(StoredMode(), "O");
  EXPECT_EQ(combo->Text(), "Overwrite");
  // `source` is local and ends with this body, while the combo lives on until `TearDown` frees the
  // form.
  combo->SetDataSource(nullptr);
}

// The list's place on a 1024 x 768 screen for a combo 120 x 24.
TEST(ComboListPositionTest, UnderOrAboveLeftOrRightAligned) {
  struct Case {
    TPoint corner;
    TSize list;
    TPoint expected;
  };
  // Under the combo the list's top is corner.Y + 24 - 1, kept while top plus list height is at
  // most 768; otherwise it is corner.Y less the list height, 682 - 64 = 618. The left edge stays
  // at corner.X while its right end is below 1024; otherwise it is corner.X + 120 - 1 less the
  // list width: 904 + 119 - 200 = 823. So touching the bottom is allowed, but touching the right
  // side is not.
  const TSize combo{120, 24}, screen{1024, 768};
  for (const Case& c : {
           Case{{100, 100}, {120, 64}, {100, 123}},  // room below: under, overlapping by 1
           Case{{100, 680}, {120, 64}, {100, 703}},  // 703 + 64 = 767: still fits
           Case{{100, 681}, {120, 64}, {100, 704}},  // 704 + 64 = 768: fits exactly
           Case{{100, 682}, {120, 64}, {100, 618}},  // one past the bottom: above, no overlap
           Case{{903, 100}, {120, 64}, {903, 123}},  // 903 + 120 = 1023: left-aligned
           Case{{904, 100}, {120, 64}, {903, 123}},  // reaches 1024: right-aligned, one left
           Case{{904, 100}, {200, 64}, {823, 123}},  // a wider list hangs to the left
       }) {
    SCOPED_TRACE(testing::Message() << c.corner.X << "," << c.corner.Y);
    const TPoint at = ComboListPosition(c.corner, combo, c.list, screen);
    EXPECT_EQ(at.X, c.expected.X);
    EXPECT_EQ(at.Y, c.expected.Y);
  }
}

TEST_F(DBComboBoxTest, TheShownListIsPlacedOnTheScreen) {
  form->Show();
  TestKit::Focus(combo);
  combo->SetItemHeight(15);
  combo->DropDown();
  // `Left` and `Top` count from the form's client area, while `GetWindowRect` answers in screen
  // coordinates, so the corner is converted first.
  const TPoint corner = form->ClientToScreen({combo->Left(), combo->Top()});
  TRect rect;
  ASSERT_TRUE(GetWindowRect(combo->PopupList()->Handle(), rect));
  EXPECT_EQ(rect.Left, corner.X);
  // One pixel less than the combo's height, so that the list's top border lies over the combo's
  // bottom border.
  EXPECT_EQ(rect.Top, corner.Y + combo->Height() - 1);
  EXPECT_TRUE(IsWindowVisible(combo->PopupList()->Handle()));
  // The open list does not take the focus; keys keep arriving at the combo.
  EXPECT_TRUE(combo->Focused());
  combo->CloseUp(true);
  // Closing hides the list's window; the list object and its handle remain and can still be asked.
  EXPECT_FALSE(IsWindowVisible(combo->PopupList()->Handle()));
}

TEST_F(DBComboBoxTest, StyleAndButton) {
  EXPECT_EQ(combo->ButtonStyle(), cbsDownArrow);
  EXPECT_TRUE(combo->GetShowButton());
  combo->SetStyle(csSimple);
  EXPECT_FALSE(combo->GetShowButton());
  // Without a button there is no list to open: in the simple style `DropDown` does nothing.
  combo->DropDown();
  EXPECT_FALSE(combo->GetDroppedDown());
  combo->SetStyle(csDropDownList);
  EXPECT_TRUE(combo->GetShowButton());
  EXPECT_FALSE(combo->IsEditStyle());
  EXPECT_FALSE(combo->HasCaret());
  combo->SetShowMatchText(true);
  // A list-only combo gets a caret only with match text on, where the typed prefix and the
  // selected rest have to be shown.
  EXPECT_TRUE(combo->HasCaret());
}

// The bounding box of the dark pixels (any channel below 128) within Area; empty for none.
QRect DarkBox(const QImage& image, const QRect& area) {
  // Starts as a null rectangle; uniting it with the first dark pixel gives just that pixel, so no
  // special first case is needed.
  QRect box;
  // `bottom()` and `right()` of a `QRect` are the last row and column inside it, hence the `<=` in
  // both loops.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      // All three channels have to be below 128. A strong colour such as pure blue, with one
      // channel at 255, does not count as text.
      if (qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// An unfocused list-only combo paints its value itself: the text stands whole inside the box,
// as tall and as wide as the same text drawn on a plain bitmap in the combo's font.
TEST_F(DBComboBoxTest, AListOnlyCombosValueIsPaintedWholeInsideItsBox) {
  combo->SetStyle(csDropDownList);
  combo->SetMapList(false);
  combo->Items()->SetText("Append Mode\r\nEdit Mode\r\nOverwrite");
  combo->SetBounds(10, 10, 121, 21);
  combo->Font()->SetName("Arial");
  combo->Font()->SetSize(10);
  combo->SetItemIndex(1);
  form->Show();
  // With the focus elsewhere the combo paints its value plainly, so dark pixels are text and not a
  // highlight.
  TestKit::Focus(other);
  ASSERT_FALSE(combo->HasCaret());
  ASSERT_EQ(combo->Text(), "Edit Mode");

  TBitmap reference;
  reference.SetWidth(200);
  reference.SetHeight(40);
  TCanvas* canvas = reference.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, 200, 40));
  canvas->Font()->Assign(combo->Font());
  // Set after `Assign`, which brings over the combo font's colour as well; the reference must be
  // dark for `DarkBox` to find it.
  canvas->Font()->SetColor(clBlack);
  canvas->TextOut(10, 10, "Edit Mode");
  const QImage plain = reference.Image().convertToFormat(QImage::Format_RGB32);
  const QRect expected = DarkBox(plain, plain.rect());
  ASSERT_FALSE(expected.isEmpty());

  // Lets pending paint and layout work finish before the picture is taken.
  TestKit::ProcessMessages();
  const QImage shown = combo->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The client area left of the button, one pixel in from the border the window draws.
  const TPoint offset = combo->ClientOffset();
  // The grabbed picture covers the whole widget, so the client area's offset is added. Taking 2
  // from width and height leaves one pixel free on each side, which keeps border and button out of
  // the dark box.
  const QRect text(offset.X + 1, offset.Y + 1, combo->GetButtonLeft() - 2, combo->ClientHeight() - 2);
  const QRect drawn = DarkBox(shown, text);
  ASSERT_FALSE(drawn.isEmpty()) << "no text painted";
  // Only the sizes are compared, since the two texts stand at different places. A clipped text
  // would give a smaller box than the reference.
  EXPECT_EQ(drawn.height(), expected.height()) << "the text's top or bottom is cut";
  EXPECT_EQ(drawn.width(), expected.width()) << "the text's left or right is cut";
  EXPECT_GT(drawn.left(), text.left()) << "the text starts at the box's left edge";
  EXPECT_GT(drawn.top(), text.top()) << "the text starts at the box's top edge";
  EXPECT_LT(drawn.bottom(), text.bottom());
}

TEST_F(DBComboBoxTest, OnCloseUpTellsWhetherTheRowWasTaken) {
  struct CloseUps : TObject {
    std::vector<bool> seen;
    void Run(TwwDBComboBox*, bool Select) { seen.push_back(Select); }
  } closeUps;
  combo->OnCloseUp = TwwComboCloseUpEvent(&closeUps, &CloseUps::Run);
  form->Show();
  TestKit::Focus(combo);
  combo->SetDroppedDown(true);
  TestKit::PressKey(VK_DOWN);
  // Escape closes without taking the row: the text stays empty and the event gets false.
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(combo->Text(), "");
  combo->SetDroppedDown(true);
  TestKit::PressKey(VK_DOWN);
  // Closing through the property takes the highlighted row, unlike Escape. Down had moved from no
  // row to row 0, so "Append Mode" is the text and the event gets true.
  combo->SetDroppedDown(false);
  EXPECT_EQ(combo->Text(), "Append Mode");
  EXPECT_EQ(closeUps.seen, (std::vector<bool>{false, true}));
}

// An owner-drawn combo's list searches what is typed within the pause; a longer pause starts over.
TEST_F(DBComboBoxTest, TheOwnerDrawnListSearchStartsAgainAfterAPause) {
  // Static, so that the lambda can read it without a capture.
  static Cardinal now = 10000;
  TwwPopupListbox::SetTickSourceForTest([] { return now; });
  combo->SetMapList(false);
  Lines("Alpha\r\nBeta\r\nBravo\r\nCarol");
  combo->SetStyle(csOwnerDrawFixed);
  form->Show();
  TestKit::Focus(combo);
  combo->DropDown();
  TwwPopupListbox* list = combo->PopupList();
  auto type = [&](char c, Cardinal after) {
    now += after;
    // Sent straight to the list, past the combo's own key handling, so only the list's search is
    // tested.
    list->Perform(WM_CHAR, static_cast<WPARAM>(c), 0);
  };
  type('B', 0);
  // One second later still counts as the same word: "BR" leads from Beta to Bravo, row 2.
  type('R', 1000);
  EXPECT_EQ(list->ItemIndex(), 2);
  // One millisecond over the limit drops "BR". Had the search gone on, "BRC" would match no line.
  type('C', TwwPopupListbox::SearchRestartMs + 1);
  EXPECT_EQ(list->SearchText(), "C");
  EXPECT_EQ(list->ItemIndex(), 3);
  type('X', 10);  // "CX" matches nothing: the selection goes
  EXPECT_EQ(list->ItemIndex(), -1);
  // The tick source is shared by all lists of the program, so the test's clock must not stay in
  // place for later tests.
  TwwPopupListbox::SetTickSourceForTest(nullptr);
  combo->CloseUp(false);
}

TEST_F(DBComboBoxTest, TheComboBoxIsStreamed) {
  // Reading a form back creates its components by class name, so the combo's class has to be found
  // under its name.
  EXPECT_EQ(GetClass("TwwDBComboBox"), TwwDBComboBox::StaticClass());
  TForm source(nullptr);
  auto* box = new TwwDBComboBox(&source);
  box->SetName("Mode");
  box->SetParent(&source);
  box->Items()->SetText("Append Mode\tA\r\nEdit Mode\tE");
  box->SetStyle(csDropDownList);
  box->SetItemIndex(1);
  box->SetDropDownCount(5);
  const String text = ComponentToText(&source);
  // Properties without a declared default are always written; the others only when changed.
  for (const char* written : {"MapList = False", "AllowClearKey = False", "ItemHeight = 0", "ItemIndex = 1",
                              "Style = csDropDownList", "DropDownCount = 5"})
    EXPECT_NE(text.find(written), String::npos) << written << "\n" << text;
  // These were left as they were and have declared defaults, so their names must not turn up
  // anywhere in the text.
  for (const char* left : {"AutoDropDown", "ShowMatchText", "DropDownWidth", "ButtonStyle"})
    EXPECT_EQ(text.find(left), String::npos) << left << "\n" << text;
  TForm target(nullptr);
  ComponentFromText(text, &target);
  auto* copy = dynamic_cast<TwwDBComboBox*>(target.FindComponent("Mode"));
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->Items()->Count(), 2);
  EXPECT_EQ(copy->Style(), csDropDownList);
  // The index has meaning only together with the lines: that row 1 shows "Edit Mode" proves both
  // came back and fit each other.
  EXPECT_EQ(copy->ItemIndex(), 1);
  EXPECT_EQ(copy->Text(), "Edit Mode");
  EXPECT_EQ(copy->DropDownCount(), 5);
  EXPECT_EQ(target.ComponentCount(), 1) << "the list is the combo's own, never streamed";
}

// Keys of a focused combo on a shown form.
class DBComboBoxKeysTest : public DBComboBoxTest {
 protected:
  void SetUp() override {
    DBComboBoxTest::SetUp();
    // Without the mapping a line is both shown and stored as it stands. Green and Grey share their
    // first three letters, so the tests can tell a first match from a longer one.
    combo->SetMapList(false);
    Lines("Red\r\nGreen\r\nGrey\r\nBlue");
    form->Show();
    TestKit::Focus(combo);
  }
};

// The first key opens the list and the rest go on extending the text. "gre" matches Green, the
// first of two, at row 1; "grey" narrows it to row 2. Enter then replaces the typed text with the
// line in its own spelling.
TEST_F(DBComboBoxKeysTest, TypingOpensTheListAndItSearchesWhatIsTyped) {
  combo->SetAutoDropDown(true);
  TestKit::TypeText("gre");
  ASSERT_TRUE(combo->GetDroppedDown());
  EXPECT_EQ(combo->Text(), "gre") << "a key that opens the list does not select the text first";
  EXPECT_EQ(combo->PopupList()->ItemIndex(), 1);
  TestKit::TypeText("y");
  EXPECT_EQ(combo->PopupList()->ItemIndex(), 2);
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->Text(), "Grey");
  EXPECT_TRUE(combo->Focused());
}

TEST_F(DBComboBoxKeysTest, UpAndDownStepThroughTheLinesWhileClosed) {
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(combo->Text(), "Red");
  TestKit::PressKey(VK_DOWN);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(combo->Text(), "Grey");
  TestKit::PressKey(VK_UP);
  EXPECT_EQ(combo->Text(), "Green");
  EXPECT_FALSE(combo->GetDroppedDown());
  TestKit::PressKey(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->GetDroppedDown());
  EXPECT_EQ(combo->PopupList()->ItemIndex(), 1);
}

// The text is always a whole line here, and the selection starts where the matched prefix ends.
// Backspace cuts the prefix from "Gre" to "Gr", so the selection grows from "en" to "een" while
// the text stays.
TEST_F(DBComboBoxKeysTest, BackspaceShortensTheMatchedPrefixOfAListOnlyCombo) {
  combo->SetStyle(csDropDownList);
  combo->SetShowMatchText(true);
  TestKit::TypeText("gre");
  EXPECT_EQ(combo->Text(), "Green");
  EXPECT_EQ(combo->SelText(), "en");
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(combo->Text(), "Green") << "the text stays a line";
  EXPECT_EQ(combo->SelText(), "een");
  TestKit::TypeText("x");  // matches nothing: eaten
  EXPECT_EQ(combo->Text(), "Green");
  EXPECT_EQ(combo->Perform(WM_CUT, 0, 0), 1) << "cutting is refused without the clear key";
  EXPECT_EQ(combo->Text(), "Green");
}

TEST_F(DBComboBoxKeysTest, TheClearKeyEmptiesAListOnlyCombo) {
  combo->SetStyle(csDropDownList);
  TestKit::PressKey('B');
  ASSERT_EQ(combo->Text(), "Blue");
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "Blue") << "not without AllowClearKey";
  combo->SetAllowClearKey(true);
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Clearing by key counts as an edit by the user, not just as a change of the shown text.
  EXPECT_TRUE(combo->Modified());
}

TEST_F(DBComboBoxKeysTest, APictureMaskShapesWhatIsTypedUnlessTurnedOff) {
  combo->Picture()->SetPictureMask("&&&");
  for (bool use : {true, false}) {
    SCOPED_TRACE(use);
    combo->SetUsePictureMask(use);
    // Empties what the first pass typed, so both passes start with all three places of the mask
    // free.
    combo->SetText("");
    TestKit::TypeText("abc");
    EXPECT_EQ(combo->Text(), use ? "ABC" : "abc");
  }
}

// Enter and Escape close an open list and stop there: the form's default and cancel buttons
// see them only while the list is closed.
TEST_F(DBComboBoxKeysTest, EnterAndEscapeOfAnOpenListNeverReachTheForm) {
  struct Clicks : TObject {
    int count = 0;
    void Run(TObject*) { ++count; }
  } defaults, cancels;
  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetBounds(200, 250, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent(&defaults, &Clicks::Run);
  auto* cancel = new TButton(form.get());
  cancel->SetParent(form.get());
  cancel->SetBounds(300, 250, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent(&cancels, &Clicks::Run);
  // Focused again after the buttons were added, so the keys below go to the combo.
  TestKit::Focus(combo);
  combo->DropDown();
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(combo->GetDroppedDown());
  combo->DropDown();
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(defaults.count, 0);
  EXPECT_EQ(cancels.count, 0);
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(defaults.count, 1) << "a closed combo leaves Enter to the form";
}

// The event runs before the list takes its rows, so a handler can supply them on demand: the four
// lines of the fixture are replaced and the list shows the two new ones.
TEST_F(DBComboBoxKeysTest, OnDropDownMayRefillTheLines) {
  struct Refill : TObject {
    TwwDBComboBox* combo = nullptr;
    void Run(TObject*) { combo->Items()->SetText("One\r\nTwo"); }
  } refill;
  refill.combo = combo;
  combo->OnDropDown = TNotifyEvent(&refill, &Refill::Run);
  combo->DropDown();
  ASSERT_EQ(combo->PopupList()->Items()->Count(), 2);
  EXPECT_EQ(combo->PopupList()->Items()->Strings(1), "Two");
  combo->CloseUp(false);
}

// An owner-drawn combo paints its edit area through OnDrawItem, with the painting canvas set
// only meanwhile.
TEST_F(DBComboBoxKeysTest, AnOwnerDrawnComboPaintsItsTextThroughOnDrawItem) {
  struct Draws : TObject {
    TwwDBComboBox* combo = nullptr;
    std::vector<Integer> indexes;
    bool focused = true;
    bool canvasSet = true;
    void Run(TWinControl*, Integer Index, TRect, TOwnerDrawState State) {
      indexes.push_back(Index);
      // Both flags can only fall from true to false, so a single paint without focus or canvas is
      // remembered to the end.
      focused = focused && State.Contains(odFocused);
      canvasSet = canvasSet && combo->PaintingCanvas() != nullptr;
    }
  } draws;
  draws.combo = combo;
  combo->SetStyle(csOwnerDrawFixed);
  combo->SetItemIndex(2);
  // Attached after the index is set, so paints made during the preparation are not recorded.
  combo->OnDrawItem = TDrawItemEvent(&draws, &Draws::Run);
  combo->Invalidate();
  combo->Repaint();
  TestKit::ProcessMessages();
  // Checked first, because `back()` needs at least one recorded paint.
  ASSERT_FALSE(draws.indexes.empty());
  EXPECT_EQ(draws.indexes.back(), 2);
  EXPECT_TRUE(draws.focused);
  EXPECT_TRUE(draws.canvasSet);
  EXPECT_EQ(combo->PaintingCanvas(), nullptr);
}

}  // namespace
