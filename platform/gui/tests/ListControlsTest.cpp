// The list box and combo box answer their messages (LB_…, CB_…); the buttons answer BM_…;
// owner drawing reaches OnDrawItem; bad indexes raise the list index error.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QWidget>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Packs a C string's address into the LPARAM that the text messages take. The tables below pass
// string literals, which live as long as the program, so the pointers stay good when the cases run
// later.
LPARAM Text(const char* s) { return reinterpret_cast<LPARAM>(s); }

// One message for a list of five items with item 1 selected: what Perform must answer, and where
// the selection must be afterwards.
struct ListCase {
  const char* name;
  Cardinal msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
  Integer itemIndex;  // after the message
};

// Each table row runs as a test of its own with a new fixture, so a case that inserts or deletes
// items leaves nothing behind for the next.
class ListBoxMessageTest : public ControlsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListBoxMessageTest, AnswersAsTheListBox) {
  const ListCase& c = GetParam();
  auto* list = Add<TListBox>(8, 8, 150, 120);
  // The mixed capitals and the unsorted order matter: "Apple" (0) and "apricot" (3) share a prefix
  // with other items between them, which is what lets the search cases tell a start index from a
  // wrap.
  for (const char* s : {"Apple", "banana", "Cherry", "apricot", "Blueberry"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  ShowForm();
  EXPECT_EQ(list->Perform(c.msg, c.wParam, c.lParam), c.result) << c.name;
  EXPECT_EQ(list->ItemIndex(), c.itemIndex) << c.name;
}

// A search begins at the item after wParam. From 0, "ap" passes banana and Cherry and finds
// apricot at 3; from 3 it passes Blueberry, wraps and finds Apple at 0. Both -1 and 0xFFFF mean
// from the top. LB_SETCURSEL with -1 answers LB_ERR although it does clear the selection, and an
// index past the end clears it too. The other failing messages leave item 1 selected. Deleting
// answers the number of items left, 4, and deleting the selected item leaves none selected.
const ListCase kListCases[] = {
    {"count", LB_GETCOUNT, 0, 0, 5, 1},
    {"current selection", LB_GETCURSEL, 0, 0, 1, 1},
    {"select an item", LB_SETCURSEL, 3, 0, 3, 3},
    {"select none", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR, -1},
    {"select past the end", LB_SETCURSEL, 9, 0, LB_ERR, -1},
    {"prefix from the top, any case", LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("AP"), 0, 0},
    {"prefix after a start index", LB_SELECTSTRING, 0, Text("ap"), 3, 3},
    {"prefix wraps round", LB_SELECTSTRING, 3, Text("ap"), 0, 0},
    {"16-bit start from the top", LB_SELECTSTRING, 0xFFFF, Text("b"), 1, 1},
    {"no match keeps the selection", LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("kiwi"), LB_ERR, 1},
    {"find exact ignores case", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Text("cherry"), 2, 1},
    {"find exact needs the whole text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Text("Cher"), LB_ERR, 1},
    {"text length", LB_GETTEXTLEN, 4, 0, 9, 1},
    {"text length of no item", LB_GETTEXTLEN, 5, 0, LB_ERR, 1},
    {"add", LB_ADDSTRING, 0, Text("Date"), 5, 1},
    {"insert before the selection moves it", LB_INSERTSTRING, 0, Text("Date"), 0, 2},
    {"insert past the end", LB_INSERTSTRING, 8, Text("Date"), LB_ERR, 1},
    {"delete the selection", LB_DELETESTRING, 1, 0, 4, -1},
    {"delete no item", LB_DELETESTRING, 7, 0, LB_ERR, 1},
    {"item height", LB_GETITEMHEIGHT, 0, 0, 16, 1},
    {"selection state of a single-select list", LB_GETSEL, 1, 0, 1, 1},
    {"selection count of a single-select list", LB_GETSELCOUNT, 0, 0, LB_ERR, 1},
};

INSTANTIATE_TEST_SUITE_P(ListBox, ListBoxMessageTest, ::testing::ValuesIn(kListCases));

TEST_F(ControlsTest, ListBoxTextDataRectsAndMultiSelect) {
  auto* list = Add<TListBox>(8, 8, 150, 120);
  list->Items()->Add("first");
  list->Items()->Add("second");
  ShowForm();
  // LB_GETTEXT is given no buffer size, so the buffer must have room for the longest item and its
  // terminating null: 7 bytes for "second". The answer, 6, leaves the null out.
  char buffer[16];
  EXPECT_EQ(list->Perform(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_STREQ(buffer, "second");
  list->Perform(LB_SETITEMDATA, 1, 1234);
  EXPECT_EQ(list->Perform(LB_GETITEMDATA, 1), 1234);
  // With rows 20 high, item 1 covers 20 up to 40, which the rectangle and the hit tests below rely
  // on.
  list->Perform(LB_SETITEMHEIGHT, 0, 20);
  TRect r{};
  EXPECT_EQ(list->Perform(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(r.Bottom, 40);
  // y = 25 falls in the second row. y = 65 lies below both rows, where the last argument decides:
  // true answers -1, false answers the item count, 2.
  EXPECT_EQ(list->ItemAtPos(Point(5, 25), true), 1);
  EXPECT_EQ(list->ItemAtPos(Point(5, 65), true), -1);
  EXPECT_EQ(list->ItemAtPos(Point(5, 65), false), 2);

  list->SetMultiSelect(true);
  // For LB_SETSEL, wParam is the new state and lParam the item, the reverse of the index-first
  // messages above. The answer 0 means success, not a count.
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, 0), 0);
  EXPECT_EQ(list->Perform(LB_SETSEL, 1, 1), 0);
  EXPECT_EQ(list->Perform(LB_GETSELCOUNT), 2);
  EXPECT_TRUE(list->Selected(1));
  // Index 2 is the first one past the end. Unlike the messages, which answer LB_ERR, the methods
  // raise an exception.
  EXPECT_THROW(list->Selected(2), EStringListError);
  EXPECT_THROW(list->Items()->Strings(7), EStringListError);
}

TEST_F(ControlsTest, IntegralHeightShowsWholeRowsAndOwnerDrawReachesTheHandler) {
  struct Drawer : TObject {
    std::vector<Integer> drawn;
    void Draw(TWinControl* control, Integer index, TRect rect, TOwnerDrawState) {
      drawn.push_back(index);
      // The cast holds because this handler is attached only to a list box.
      auto* box = static_cast<TListBox*>(control);
      box->Canvas()->FillRect(rect);
      box->Canvas()->TextOut(rect.Left + 2, rect.Top, "#" + box->Items()->Strings(index));
    }
  } drawer;
  auto* list = Add<TListBox>(8, 8, 150, 75);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  list->SetIntegralHeight(true);
  // Of the 75 asked for, the frame takes 4, and the remaining 71 hold three whole rows of 20, so
  // the height becomes 3 * 20 + 4 = 64.
  EXPECT_EQ(list->Height(), 64);  // three rows and the frame
  list->OnDrawItem = TDrawItemEvent(&drawer, &Drawer::Draw);
  for (const char* s : {"a", "b", "c", "d"}) list->Items()->Add(s);
  ShowForm();
  // Grabbing renders the widget at once, so the handler has run by the next line without waiting
  // for a paint event. The list may be painted more than once, so only the first index drawn is
  // checked, not how many.
  list->WidgetIfAllocated()->grab();
  ASSERT_FALSE(drawer.drawn.empty());
  EXPECT_EQ(drawer.drawn.front(), 0);
}

// Like ListCase, but the effect is checked through the combo box's text, which is empty while
// nothing is selected.
struct ComboCase {
  const char* name;
  Cardinal msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
  const char* text;
};

class ComboBoxMessageTest : public ControlsTest, public ::testing::WithParamInterface<ComboCase> {};

// No item is selected beforehand, so a text that is not empty can only come from the message
// itself.
TEST_P(ComboBoxMessageTest, AnswersAsTheComboBox) {
  const ComboCase& c = GetParam();
  auto* combo = Add<TComboBox>(8, 8, 150, 21);
  for (const char* s : {"North", "South", "East", "West"}) combo->Items()->Add(s);
  ShowForm();
  EXPECT_EQ(combo->Perform(c.msg, c.wParam, c.lParam), c.result) << c.name;
  EXPECT_EQ(combo->Text(), c.text) << c.name;
}

// Selecting changes the text and finding does not: "so" selects South, while the exact search for
// "west" answers 3 and leaves the text empty. Valid indexes are 0 to 3, so 4 is the first one
// refused.
const ComboCase kComboCases[] = {
    {"count", CB_GETCOUNT, 0, 0, 4, ""},
    {"nothing selected", CB_GETCURSEL, 0, 0, CB_ERR, ""},
    {"select an item shows its text", CB_SETCURSEL, 2, 0, 2, "East"},
    {"select past the end clears", CB_SETCURSEL, 4, 0, CB_ERR, ""},
    {"select by prefix", CB_SELECTSTRING, static_cast<WPARAM>(-1), Text("so"), 1, "South"},
    {"find exact", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Text("west"), 3, ""},
    {"text length", CB_GETLBTEXTLEN, 0, 0, 5, ""},
    {"delete no item", CB_DELETESTRING, 9, 0, CB_ERR, ""},
    {"not dropped down", CB_GETDROPPEDSTATE, 0, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(ComboBox, ComboBoxMessageTest, ::testing::ValuesIn(kComboCases));

TEST_F(ControlsTest, ComboBoxTextSelectsTheMatchingItem) {
  auto* combo = Add<TComboBox>(8, 8, 150, 21);
  combo->Items()->Add("North");
  combo->Items()->Add("South");
  ShowForm();
  // Setting the text looks for an item with that text and makes it the current one; a text no item
  // has leaves the index at -1.
  combo->SetText("South");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetText("Nowhere");
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(7);  // ignored, as the control does
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Item data belongs to the item, so it can be stored and read while nothing is selected.
  combo->Perform(CB_SETITEMDATA, 0, 77);
  EXPECT_EQ(combo->Perform(CB_GETITEMDATA, 0), 77);
}

// Items changed while the list's window is up reach the window one change at a time, so it shows
// the items as they are, each once: a list refilled, cut, renamed and grown.
TEST_F(ControlsTest, ListAndComboBoxWindowsShowTheirItemsAsTheyAreAfterEachChange) {
  auto* list = Add<TListBox>(8, 8, 150, 80);
  auto* combo = Add<TComboBox>(8, 100, 150, 21);
  combo->SetStyle(csDropDownList);
  ShowForm();
  // static_cast does not check the type, so these casts must change if either control is ever
  // built on another Qt class.
  auto* listWidget = static_cast<QListWidget*>(list->Widget());
  auto* comboWidget = static_cast<QComboBox*>(combo->Widget());
  ASSERT_NE(listWidget, nullptr);
  ASSERT_NE(comboWidget, nullptr);
  // Reads the rows back from the Qt widget itself, turned into the same String type as the
  // control's items so that the two lists compare directly.
  const auto shown = [&](bool aCombo) {
    std::vector<String> rows;
    const int count = aCombo ? comboWidget->count() : listWidget->count();
    for (int i = 0; i < count; ++i)
      rows.push_back(detail::QStringToCp1252(aCombo ? comboWidget->itemText(i) : listWidget->item(i)->text()));
    return rows;
  };
  const auto items = [](TStrings* aItems) {
    std::vector<String> rows;
    for (int i = 0; i < aItems->Count(); ++i) rows.push_back(aItems->Strings(i));
    return rows;
  };
  struct Change {
    const char* name;
    std::function<void(TStrings*)> apply;
  };
  // The changes build on one another, so their order matters. After the refill the items are Avg,
  // Count, Sum; then Avg, Sum; then Max, Sum; then Min, Max, Sum. The last change starts over and
  // leaves only Two.
  const Change changes[] = {
      {"filled", [](TStrings* s) { for (const char* t : {"Date", "Time", "PageNo"}) s->Add(t); }},
      {"cleared and refilled", [](TStrings* s) { s->Clear(); for (const char* t : {"Avg", "Count", "Sum"}) s->Add(t); }},
      {"an item deleted", [](TStrings* s) { s->Delete(1); }},
      {"an item renamed", [](TStrings* s) { s->SetStrings(0, "Max"); }},
      {"an item inserted", [](TStrings* s) { s->Insert(0, "Min"); }},
      {"an item deleted after a refill", [](TStrings* s) { s->Clear(); s->Add("One"); s->Add("Two"); s->Delete(0); }},
  };
  // No messages are processed between a change and its check, so the widget has to be up to date
  // as soon as the change returns.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply(list->Items());
    change.apply(combo->Items());
    EXPECT_EQ(shown(false), items(list->Items()));
    EXPECT_EQ(shown(true), items(combo->Items()));
  }
}

// Counts calls of any notify event; the key test also uses it for OnChange.
struct ClickCounter : TObject {
  int clicks = 0;
  void Clicked(TObject*) { ++clicks; }
};

// Keys pressed in a focused combo box step through its items, one change event per step
// that moves, and leave the focus where it is; typed letters search the items rather than
// reaching a button's accelerator.
TEST_F(ControlsTest, ComboBoxKeysStepThroughTheItems) {
  struct Step {
    Word key;
    Integer itemIndex;
    int changes;  // in all, after the key
  };
  struct StyleCase {
    TComboBoxStyle style;
    std::vector<Step> steps;
  };
  // Both start at item 1 of five. Down goes to 2, End to 4, and Down again stays at 4 without a
  // change event, so the total remains 2. Up at item 0 likewise adds nothing. 'W' goes from East
  // to West, index 4, by its first letter.
  const StyleCase cases[] = {
      {csDropDownList,
       {{VK_DOWN, 2, 1}, {VK_END, 4, 2}, {VK_DOWN, 4, 2}, {VK_UP, 3, 3}, {VK_HOME, 0, 4},
        {VK_UP, 0, 4}, {VK_NEXT, 1, 5}, {VK_PRIOR, 0, 6}, {'W', 4, 7}}},
      {csDropDown, {{VK_DOWN, 2, 1}, {VK_UP, 1, 2}, {VK_UP, 0, 3}, {VK_UP, 0, 3}}},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.style == csDropDownList ? "list" : "edit");
    ClickCounter changes, saves;
    auto* combo = Add<TComboBox>(8, 8, 150, 21);
    combo->SetStyle(c.style);
    for (const char* s : {"East", "North", "South", "Up", "West"}) combo->Items()->Add(s);
    combo->OnChange = TNotifyEvent(&changes, &ClickCounter::Clicked);
    auto* save = Add<TButton>(8, 40, 75, 25);
    // The accelerator is the same letter as the 'W' step, so a key that got past the combo box
    // would click this button and show up in saves.
    save->SetCaption("&West");
    save->OnClick = TNotifyEvent(&saves, &ClickCounter::Clicked);
    ShowForm();
    // OnChange is already attached here, yet the first step expects a total of 1: selecting from
    // code must not raise the event.
    combo->SetItemIndex(1);
    TestKit::Focus(combo);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.key);
      TestKit::PressKey(step.key);
      TestKit::ProcessMessages();
      EXPECT_EQ(combo->ItemIndex(), step.itemIndex);
      EXPECT_EQ(combo->Text(), combo->Items()->Strings(step.itemIndex));
      EXPECT_EQ(changes.clicks, step.changes);
      EXPECT_TRUE(combo->Focused());
    }
    EXPECT_EQ(saves.clicks, 0);
    // Both styles share one form, so the controls are removed before the next pass. They must also
    // go before the counters their events point to, which end with this pass.
    delete combo;
    delete save;
  }
}

TEST_F(ControlsTest, ButtonMessagesClickCheckAndCloseModalResults) {
  ClickCounter counter;
  auto* button = Add<TButton>(8, 8, 75, 25);
  button->SetModalResult(mrOk);
  button->OnClick = TNotifyEvent(&counter, &ClickCounter::Clicked);
  auto* check = Add<TCheckBox>(8, 40, 120, 17);
  check->SetAllowGrayed(true);
  auto* radio1 = Add<TRadioButton>(8, 60, 120, 17);
  auto* radio2 = Add<TRadioButton>(8, 80, 120, 17);
  ShowForm();

  // The message alone does what a click does: it runs OnClick and hands the button's modal result
  // to the form.
  button->Perform(BM_CLICK);
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_EQ(form_->ModalResult(), mrOk);
  TestKit::Click(button);
  EXPECT_EQ(counter.clicks, 2);

  EXPECT_EQ(check->Perform(BM_GETCHECK), BST_UNCHECKED);
  check->Perform(BM_SETCHECK, BST_INDETERMINATE);
  EXPECT_EQ(check->State(), cbGrayed);
  // With grayed allowed, clicks go round grayed, checked, unchecked and back to grayed, whether
  // they come from the mouse or from BM_CLICK.
  TestKit::Click(check);
  EXPECT_EQ(check->Perform(BM_GETCHECK), BST_CHECKED);
  check->Perform(BM_CLICK);
  EXPECT_EQ(check->State(), cbUnchecked);
  check->Perform(BM_CLICK);
  EXPECT_EQ(check->State(), cbGrayed);

  radio1->SetChecked(true);
  TestKit::Click(radio2);
  EXPECT_TRUE(radio2->Checked());
  // Only radio2 was clicked; radio1 loses its check because the two exclude each other.
  EXPECT_FALSE(radio1->Checked());
  EXPECT_EQ(radio1->Perform(BM_GETCHECK), BST_UNCHECKED);
}

TEST_F(ControlsTest, RadioGroupItemsBecomeButtonsAndOneIsChecked) {
  auto* group = Add<TRadioGroup>(8, 8, 200, 100);
  group->SetCaption("Pay period");
  for (const char* s : {"Weekly", "Monthly", "Yearly"}) group->Items()->Add(s);
  // Items fill the columns downwards: three items in two columns make two rows, with Weekly and
  // Monthly in the first column and Yearly alone in the second.
  group->SetColumns(2);
  ShowForm();
  group->SetItemIndex(1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  // The link works both ways: setting the index checks a button, and clicking a button sets the
  // index.
  TestKit::Click(group->Buttons(2));
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  EXPECT_GT(group->Buttons(2)->Left(), group->Buttons(0)->Left());  // second column
  // Unlike the combo box, which ignores a bad index, the group raises an error, and the earlier
  // choice stays.
  EXPECT_THROW(group->SetItemIndex(3), EListError);
  EXPECT_EQ(group->ItemIndex(), 2);
}

}  // namespace
