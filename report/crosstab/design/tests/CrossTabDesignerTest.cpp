// The Configure Crosstab dialog as a user meets it: opened from the crosstab's "Configure" menu
// item (the modal loop answered here), the designer panel driven with mouse events through the
// drag manager, the format bar's and the popup menu's states read back, the settings kept in a
// configuration folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabDesignerForm.h"
#include "report/crosstab/design/CrossTabFormatBar.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/dialogs/FormatDialog.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/PopupMenu.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Runs the crosstab's Configure dialog from its menu item to its closing and checks what reaches
// the crosstab, the settings file and a printed page. Configure installs a modal responder, clicks
// the menu item, and in the responder sets form_ and diagram_ before running the test's own steps.
// The panel, bar, drag and click helpers go through those two pointers, so they may be used only
// inside those steps. Working() is the crosstab being edited in the dialog and crossTab_ the one
// it was opened for, so edits are made on the first and results checked on the second after the
// dialog has closed.
TPoint Centre(const TppElement* e) { return TPoint{e->Left + e->Width / 2, e->Top + e->Height / 2}; }

// The texts a page dump draws, in drawing order.
std::vector<std::string> DrawnTexts(const std::string& aPage) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = aPage.find(" text=\"", at)) != std::string::npos) {
    // Skips the 7 characters of the search string, so `at` stands on the first character of the
    // text. For ` text="NY"` found at 0, `at` becomes 7, `end` 9, and the 2 characters between are
    // taken.
    at += 7;
    const std::size_t end = aPage.find('"', at);
    texts.push_back(aPage.substr(at, end - at));
    // The search goes on from the closing quote, so a text's own content is not searched again.
    at = end;
  }
  return texts;
}

// Fixture with a crosstab bound to the sample sales rows. owner_ owns the crosstab and the
// pipeline, and the raw pointers to them are valid until TearDown resets it.
class CrossTabDesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // Paired with the finalize call in TearDown, so the design library is set up and taken down
    // once per test.
    InitializeCrossTabDesignLibrary();
    owner_ = std::make_unique<TComponent>(nullptr);
    sales_ = new TppRowsPipeline(owner_.get());
    UseSales(sales_, FourSales());
    crossTab_ = new TppCrossTab(owner_.get());
    crossTab_->SetDataPipeline(sales_);
    // Clears whatever the setup did to the flag, so a later Modified() tells about the dialog
    // alone.
    crossTab_->SetModified(false);
  }
  void TearDown() override {
    // The components go first, then the messages still queued are handled, and only then is the
    // design library finalized.
    owner_.reset();
    TestKit::ProcessMessages();
    FinalizeCrossTabDesignLibrary();
  }

  // Chooses "Configure" from the crosstab's menu; `drive` works the dialog and closes it. Other
  // modal forms (the format dialog) go to `other`.
  void Configure(const std::function<void(TppCrossTabDesignerForm*)>& drive,
                 const std::function<void(TModalRequest&)>& other = {}) {
    // Counts the openings of the dialog. Without the check at the end, a menu item that opened
    // nothing would let a test pass with its steps never run.
    int shown = 0;
    // Must be in place before the click below, because the modal loop runs inside that click and
    // asks this responder for its answer.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (auto* form = dynamic_cast<TppCrossTabDesignerForm*>(r.Subject)) {
        ++shown;
        form_ = form;
        diagram_ = form->Designer()->Diagram();
        // The diagram gets the test's clock: each reading is 1000 higher than the last, the first
        // being 101000. Results then do not depend on how fast the machine sends the clicks, and
        // the count runs on from one dialog to the next.
        if (diagram_) diagram_->SetTickSource([this] { return now_ += 1000; });
        drive(form);
        // The dialog is finished with once the steps return, so the helpers' way into it is cut.
        form_ = nullptr;
        return;
      }
      // Without an `other` handler, a further modal form is left unanswered here.
      if (other) other(r);
    });
    std::unique_ptr<TppPopupMenu> menu(crossTab_->CreatePopupMenu());
    // The item's visibility is checked below, so the menu is brought up to date first.
    crossTab_->UpdatePopupMenu(menu.get());
    TMenuItem* item = menu->ItemByName("Configure");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Visible());
    // Returns only after the dialog has closed; what follows a Configure call therefore sees the
    // final result.
    item->Click();
    EXPECT_EQ(shown, 1) << "the dialog appeared";
  }

  TppCrossTabDesigner* Panel() const { return form_->Designer(); }
  TppCrossTab* Working() const { return Panel()->CrossTab(); }
  TppCrossTabFormatBar* Bar() const { return Panel()->FormatBar(); }
  TPaintBox* Box() const { return diagram_->PaintBox(); }

  // Drags one field from the list to the centre of a diagram cell, as DragToFieldList does the
  // other way round for definitions.
  void DragField(const char* alias, const TppElement* target) {
    TppReportListView* list = Panel()->FieldList();
    // Clears the earlier choice, so the assertion below catches an alias that is not in the list
    // instead of dragging the previous field.
    list->SetSelected(nullptr);
    for (int i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Item(i)->Caption() == alias) list->SetSelected(list->Items()->Item(i));
    ASSERT_NE(list->Selected(), nullptr) << alias;
    const TPoint b = Centre(target);
    TestKit::MouseMove(list, 5, 5);
    // True starts the drag at once, without waiting for the mouse to travel some distance first.
    list->BeginDrag(true);
    TestKit::MouseMove(Box(), b.X, b.Y, {ssLeft});
    TestKit::MouseUp(Box(), b.X, b.Y);
  }
  // A full move, press and release at the element's centre. With ssCtrl the element joins the
  // selection; without it the click replaces the selection.
  void Click(const TppElement* e, TShiftState shift = {}) {
    const TPoint p = Centre(e);
    TestKit::MouseMove(Box(), p.X, p.Y, shift);
    TestKit::MouseDown(Box(), p.X, p.Y, mbLeft, shift);
    TestKit::MouseUp(Box(), p.X, p.Y, mbLeft, shift);
  }
  // The selected definitions dragged from their cell onto the field list.
  void DragToFieldList(const TppElement* from) {
    // The centre is read before the drag, while the element still exists; the drop can remove it.
    const TPoint a = Centre(from);
    TppReportListView* list = Panel()->FieldList();
    TestKit::MouseMove(Box(), a.X, a.Y);
    TestKit::MouseDown(Box(), a.X, a.Y);
    TestKit::MouseMove(list, 10, 10, {ssLeft});
    TestKit::MouseUp(list, 10, 10);
  }
  // The captions in list order, so a comparison checks the order as well as the content.
  std::vector<String> Listed() const {
    std::vector<String> names;
    TppReportListView* list = Panel()->FieldList();
    for (int i = 0; i < list->Items()->Count(); ++i) names.push_back(list->Items()->Item(i)->Caption());
    return names;
  }
  // Regions across, cities down, Sum of Q.
  void BuildSales() {
    // The two dimension fields leave the field list when dropped, while the value field Q stays in
    // it.
    DragField("REGION", diagram_->NewColumn());
    DragField("CITY", diagram_->NewRow());
    DragField("Q", diagram_->NewValue());
  }
  // Gives an empty string when the settings file does not exist, so a test looking for a line
  // fails with an empty dump.
  std::string ReadIni() const {
    std::ifstream in(settings_.Root() / "kovar" / "DIrazade.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Declared first, so the private settings folder is there before the other members are made and
  // goes after them.
  TPrivateSettingsStorage settings_{"crosstab-designer"};
  std::unique_ptr<TComponent> owner_;
  TppRowsPipeline* sales_ = nullptr;
  TppCrossTab* crossTab_ = nullptr;
  TppCrossTabDesignerForm* form_ = nullptr;
  TppCrossTabControl* diagram_ = nullptr;
  // Advanced by the tick source in Configure.
  Cardinal now_ = 100000;
};

}  // namespace

// Opens the dialog six times on the same crosstab: unchanged with OK, Cancel, Esc, the close box,
// and then untouched with each way of accepting. The order matters, because the last two need the
// definitions that the close box has written back.
TEST_F(CrossTabDesignerTest, TheDialogShowsItsPartsAndFieldsAndWritesBackOnlyWhatChanged) {
  // Unchanged, OK: nothing written back.
  Configure([&](TppCrossTabDesignerForm* form) {
    EXPECT_EQ(form->Caption(), "Configure Crosstab");
    EXPECT_EQ(form->btnOK->Caption(), "OK");
    EXPECT_EQ(form->btnCancel->Caption(), "Cancel");
    EXPECT_EQ(Panel()->FieldsLabel()->Caption(), "Fields");
    EXPECT_EQ(Panel()->LayoutLabel()->Caption(), "Layout");
    const char* tips[] = {
        "1. Construct your crosstab by dragging fields from the field list into the shaded cells.",
        "2. Remove columns, rows or values by dragging from the diagram back to the field list.",
        "3. Reorder columns, rows or values by dragging within the diagram.",
        "4. Format crosstab by selecting a row, column or value and then using the toolbar or popup menu."};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Panel()->TipLabel(i)->Caption(), tips[i]);
      // The tips stand 18 pixels apart, at tops 8, 26, 44 and 62.
      EXPECT_EQ(Panel()->TipLabel(i)->Top(), 8 + 18 * i);
      EXPECT_EQ(Panel()->TipLabel(i)->Left(), 209);
    }
    EXPECT_EQ(Listed(), (std::vector<String>{"REGION", "CITY", "Q"}));
    EXPECT_EQ(Bar()->CalcTypeComboBox()->Items()->Count(), 5);
    // Entry 4 is Average; the test that builds a crosstab by hand picks it by this index.
    EXPECT_EQ(Bar()->CalcTypeComboBox()->Items()->Strings(4), "Average");
    EXPECT_EQ(Bar()->DisplayFormatButton()->Hint(), "DisplayFormat...");
    EXPECT_EQ(Bar()->CalcTypeComboBox()->Hint(), "Calc Type");
    // The splitter dragged 40 pixels to the right: the list's column follows the panel.
    TSplitter* splitter = Panel()->Splitter();
    // The width is taken before the drag, so the check does not rest on a fixed default.
    const Integer before = Panel()->FieldListWidth();
    TestKit::MouseMove(splitter, 1, 50);
    TestKit::MouseDown(splitter, 1, 50);
    // Pressed at x = 1 and moved to x = 41, which is the 40 pixels expected below.
    TestKit::MouseMove(splitter, 41, 50, {ssLeft});
    TestKit::MouseUp(splitter, 41, 50);
    EXPECT_EQ(Panel()->FieldListWidth(), before + 40);
    EXPECT_EQ(Panel()->FieldList()->Column(0)->Width(), Panel()->FieldListWidth() - 6);
    form->btnOK->Click();
  });
  EXPECT_FALSE(crossTab_->Modified());
  // The flag alone would not show definitions added without setting it, so the count is checked
  // too.
  EXPECT_EQ(crossTab_->ColumnDefCount(), 0);

  // Cancel discards.
  Configure([&](TppCrossTabDesignerForm* form) {
    BuildSales();
    // Shows that the edit did happen in the dialog, so the zero after Cancel means it was
    // discarded.
    EXPECT_EQ(Working()->ColumnDefCount(), 1);
    form->btnCancel->Click();
  });
  // The counts cannot be negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(crossTab_->ColumnDefCount() + crossTab_->RowDefCount() + crossTab_->ValueDefCount(), 0);

  // So does Esc.
  Configure([&](TppCrossTabDesignerForm*) {
    BuildSales();
    TestKit::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(crossTab_->ColumnDefCount() + crossTab_->RowDefCount() + crossTab_->ValueDefCount(), 0);
  EXPECT_FALSE(crossTab_->Modified());

  // The close box keeps the changes, as OK does.
  Configure([&](TppCrossTabDesignerForm* form) {
    BuildSales();
    EXPECT_EQ(Listed(), (std::vector<String>{"Q"})) << "dimensions take their fields from the list";
    form->Close();
  });
  ASSERT_EQ(crossTab_->ColumnDefCount(), 1);
  ASSERT_EQ(crossTab_->RowDefCount(), 1);
  ASSERT_EQ(crossTab_->ValueDefCount(), 1);
  EXPECT_EQ(crossTab_->ColumnDefs(0)->FieldAlias(), "REGION");
  EXPECT_EQ(crossTab_->RowDefs(0)->FieldAlias(), "CITY");

  // Opened again and closed untouched: the crosstab and its definitions are left alone.
  crossTab_->SetModified(false);
  // The addresses are kept, not just the aliases: equal addresses afterwards show that the
  // definitions were not deleted and made anew.
  TppColumnDef* region = crossTab_->ColumnDefs(0);
  TppValueDef* q = crossTab_->ValueDefs(0);
  // OK is tried first, then the close box.
  for (bool closeBox : {false, true})
    Configure([&](TppCrossTabDesignerForm* form) {
      EXPECT_EQ(Working()->ColumnDefs(0)->FieldAlias(), "REGION");
      if (closeBox) form->Close();
      else form->btnOK->Click();
    });
  EXPECT_FALSE(crossTab_->Modified());
  EXPECT_EQ(crossTab_->ColumnDefs(0), region);
  EXPECT_EQ(crossTab_->ValueDefs(0), q);
}

// Walks through several selections and compares the buttons, the combo box and the menu items with
// a table row of expected states for each.
TEST_F(CrossTabDesignerTest, TheFormatBarAndTheMenuFollowTheSelection) {
  // The definitions are put on the crosstab itself, before the dialog opens, and the dialog shows
  // them in its working crosstab.
  AddDefinition<TppColumnDef>(crossTab_, "REGION");
  AddDefinition<TppRowDef>(crossTab_, "CITY");
  AddDefinition<TppValueDef>(crossTab_, "Q")->SetCalcType(dcAverage);
  Configure([&](TppCrossTabDesignerForm* form) {
    TppCrossTab* ct = Working();
    // Items are found by tag: 0 tips, 1 font, 3 display format, 4 Skip Nulls, 5 Null Order, 6
    // visible, 7 grid lines.
    TppCrossTabDesignerMenu* menu = Panel()->Menu();
    // Calls the popup handler directly, which refreshes the item states without the menu being
    // shown.
    auto popup = [&] { menu->MenuPopup(menu); };
    // Expected states in the order the rows below give them; `font`, `calc`, `format` and `sort`
    // cover the bar, and `font` and `format` also the matching menu items.
    struct State {
      bool font, calc, format, sort, skipEnabled, skipChecked, nullOrder, visibleEnabled;
    };
    auto check = [&](const char* what, const State& s) {
      // The menu items take their states when the menu pops up, so this must come before they are
      // read.
      popup();
      EXPECT_EQ(Bar()->BoldButton()->Enabled(), s.font) << what;
      EXPECT_EQ(Bar()->HighlightColorButton()->Enabled(), s.font) << what;
      EXPECT_EQ(menu->ItemByTag(1)->Enabled(), s.font) << what;
      EXPECT_EQ(Bar()->CalcTypeComboBox()->Enabled(), s.calc) << what;
      EXPECT_EQ(Bar()->DisplayFormatButton()->Enabled(), s.format) << what;
      EXPECT_EQ(menu->ItemByTag(3)->Enabled(), s.format) << what;
      EXPECT_EQ(Bar()->SortAscButton()->Enabled(), s.sort) << what;
      EXPECT_EQ(menu->ItemByTag(4)->Enabled(), s.skipEnabled) << what;
      EXPECT_EQ(menu->ItemByTag(4)->Checked(), s.skipChecked) << what;
      EXPECT_EQ(menu->ItemByTag(5)->Enabled(), s.nullOrder) << what;
      EXPECT_EQ(menu->ItemByTag(6)->Enabled(), s.visibleEnabled) << what;
      EXPECT_TRUE(menu->ItemByTag(0)->Checked()) << what << ": the tips show";
      EXPECT_TRUE(menu->ItemByTag(7)->Checked()) << what << ": grid lines";
    };
    // With nothing selected, Skip Nulls is disabled but still shows its check mark, hence false
    // followed by true.
    check("nothing", {false, false, false, false, false, true, false, false});

    Click(ct->ValueDefs(0)->CaptionDef());
    // A caption shows the calculation's name: it has no display format.
    check("value caption", {true, true, false, false, true, true, false, false});
    EXPECT_EQ(Bar()->CalcTypeComboBox()->Text(), "Average");

    // Ctrl adds the row to the caption already selected. The calculation box then closes, since a
    // row has no calculation, while the font stays available for both.
    Click(ct->RowDefs(0), {ssCtrl});
    ASSERT_EQ(diagram_->Selection()->Count(), 2);
    check("caption and row", {true, false, false, false, true, true, false, false});

    // A plain click drops the two earlier elements, so this state is the column's alone.
    Click(ct->ColumnDefs(0));
    check("column", {true, false, true, true, true, true, false, false});
    // Skip Nulls off from the menu: Null Order opens, "First" checked from the column's order.
    menu->ItemByTag(4)->Click();
    check("column keeping nulls", {true, false, true, true, true, false, true, false});
    // Compares the check mark with the column's order instead of assuming which order it starts
    // with.
    EXPECT_EQ(menu->ItemByTag(5)->Items(0)->Checked(), ct->ColumnDefs(0)->NullOrder() == ctnoFirst);
    menu->ItemByTag(5)->Items(1)->Click();
    // The second entry of the Null Order submenu sets Last.
    EXPECT_EQ(ct->ColumnDefs(0)->NullOrder(), ctnoLast);

    TppSubTotal* subTotal = ct->RowDefs(0)->SubTotals(0);
    Click(ct->ColumnGrandTotals(0)->CaptionDef());
    popup();
    EXPECT_TRUE(menu->ItemByTag(6)->Enabled());
    EXPECT_TRUE(menu->ItemByTag(6)->Checked());
    // Hidden from the menu: the next popup shows it unchecked.
    menu->ItemByTag(6)->Click();
    // The change is on the working crosstab and is dropped by the Cancel at the end.
    EXPECT_FALSE(ct->ColumnGrandTotals(0)->GetVisible());
    popup();
    EXPECT_TRUE(menu->ItemByTag(6)->Enabled());
    EXPECT_FALSE(menu->ItemByTag(6)->Checked());
    (void)subTotal;
    // Tips off from the menu.
    menu->ItemByTag(0)->Click();
    EXPECT_FALSE(Panel()->TipsPanel()->Visible());
    form->btnCancel->Click();
  });
}

// Removes two selected definitions with one drag and checks that their fields return to the places
// the pipeline gives them, not to the end of the list.
TEST_F(CrossTabDesignerTest, DefinitionsDroppedOnTheFieldListGoAndTheirFieldsComeBackInOrder) {
  AddDefinition<TppColumnDef>(crossTab_, "REGION");
  AddDefinition<TppRowDef>(crossTab_, "CITY");
  AddDefinition<TppValueDef>(crossTab_, "Q");
  Configure([&](TppCrossTabDesignerForm* form) {
    TppCrossTab* ct = Working();
    EXPECT_EQ(Listed(), (std::vector<String>{"Q"}));
    // A drag from the list itself is refused there.
    bool accept = true;
    // Sender and source are both the list. `accept` starts as true, so false can only come from
    // the handler refusing.
    Panel()->FieldListDragOver(Panel()->FieldList(), Panel()->FieldList(), 5, 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    Click(ct->RowDefs(0));
    Click(ct->ColumnDefs(0), {ssCtrl});
    // Both must be selected before the drag, or the single drag below would remove just one of
    // them.
    ASSERT_EQ(diagram_->Selection()->Count(), 2);
    // The drag starts on the column, but the row goes with it because the whole selection is
    // carried.
    DragToFieldList(ct->ColumnDefs(0));
    EXPECT_EQ(ct->ColumnDefCount(), 0);
    EXPECT_EQ(ct->RowDefCount(), 0);
    EXPECT_EQ(ct->ValueDefCount(), 1);
    // REGION and CITY stand before Q again, as in the list of an unused crosstab.
    EXPECT_EQ(Listed(), (std::vector<String>{"REGION", "CITY", "Q"}));
    form->btnOK->Click();
  });
  EXPECT_EQ(crossTab_->ColumnDefCount() + crossTab_->RowDefCount(), 0);
  EXPECT_EQ(crossTab_->ValueDefCount(), 1);
}

// Returning to the dialog from the panel's own font dialog, or from another window, keeps
// every edit made so far.
TEST_F(CrossTabDesignerTest, EditsSurviveTheFontDialogAndAnotherWindow) {
  // Declared before the private print service is taken up, so it is still alive to put the server
  // back at every return, including the early one below.
  TPrinterServerScope serverBack;
  printtest::UsePrivateDaemon();
  // A skip or a fatal failure inside a helper leaves only that helper, so the test has to stop
  // itself.
  if (IsSkipped() || HasFatalFailure()) return;
  ppGetPrinterList()->Refresh();
  ASSERT_NE(ppGetSharedPrinter(), nullptr);
  int fontAsked = 0;
  // Answers the font dialog in place of a user; true stands for accepting it. The earlier
  // responder is kept and put back after the dialog, so it does not leak into other tests.
  TPrintDialogResponder previous = SetPrintDialogResponder([&](TPrintDialogRequest& request) {
    ++fontAsked;
    EXPECT_EQ(request.Kind, TPrintDialogKind::PrinterFont);
    request.Font->SetName("Courier New");
    request.Font->SetSize(14);
    return true;
  });
  Configure([&](TppCrossTabDesignerForm* form) {
    DragField("REGION", diagram_->NewColumn());
    // The edit that must outlive both interruptions.
    ASSERT_EQ(Working()->ColumnDefCount(), 1);
    Click(Working()->ColumnDefs(0));
    Panel()->Menu()->MenuPopup(Panel()->Menu());
    // Opens the font dialog for the selected column; the responder's count shows that it was asked
    // exactly once.
    Panel()->Menu()->ItemByTag(1)->Click();
    EXPECT_EQ(fontAsked, 1);
    // A second window shown and hidden while the dialog is open, as when a user switches away and
    // comes back.
    TForm other(nullptr);
    other.CreateNew();
    other.Show();
    TestKit::ProcessMessages();
    other.Hide();
    // Sent by hand so that the form handles an activation even if the window system sends none for
    // a test window.
    form->Perform(CM_ACTIVATE);
    TestKit::ProcessMessages();
    form->btnOK->Click();
  });
  SetPrintDialogResponder(previous);
  ASSERT_EQ(crossTab_->ColumnDefCount(), 1);
  EXPECT_EQ(crossTab_->ColumnDefs(0)->Font()->Name(), "Courier New");
  // Name and size come from the responder, which shows that the font edit was kept along with the
  // dropped field.
  EXPECT_EQ(crossTab_->ColumnDefs(0)->Font()->Size(), 14);
}

// The size box takes a size on Enter, not on each key typed (so "1e999" never passes through
// 1 point), refuses a text that is no font size with a warning, and Enter stays in the box:
// the dialog stays open.
TEST_F(CrossTabDesignerTest, TheFontSizeBoxTakesASizeOnEnterAndRefusesOneThatIsNone) {
  AddDefinition<TppColumnDef>(crossTab_, "REGION");
  std::vector<String> messages;
  Configure(
      [&](TppCrossTabDesignerForm* form) {
        Click(Working()->ColumnDefs(0));
        // The size before the edits; each refused text must leave this value in place.
        const Integer before = Working()->ColumnDefs(0)->Font()->Size();
        TComboBox* box = Bar()->FontSizeComboBox();
        ASSERT_TRUE(box->Enabled());
        TestKit::Focus(box);
        // Three kinds of refusal: a text that is not plain digits, zero, and 1639.
        for (const char* typed : {"1e999", "0", "1639"}) {
          SCOPED_TRACE(typed);
          // Emptied for each text, so the comparison below demands exactly one warning per Enter.
          messages.clear();
          box->SetText("");
          TestKit::TypeText(typed);
          // Read after the last key and before Enter, when a box that applied each key would
          // already have changed the size.
          EXPECT_EQ(Working()->ColumnDefs(0)->Font()->Size(), before) << "nothing while it is typed";
          TestKit::PressKey(VK_RETURN);
          TestKit::ProcessMessages();
          EXPECT_EQ(messages, (std::vector<String>{TppCustomFormatToolbar::FontSizeRefusal()}));
          EXPECT_EQ(Working()->ColumnDefs(0)->Font()->Size(), before);
          // The refused text does not stay in the box; it shows the column's size again.
          EXPECT_EQ(box->Text(), IntToStr(before));
          // An Enter that reached the form's OK button would have set a modal result here.
          EXPECT_EQ(form->ModalResult(), mrNone) << "Enter is the box's";
        }
        messages.clear();
        box->SetText("");
        // The accepted case after the refusals: no message, the new size on the column, and the
        // dialog still open.
        TestKit::TypeText("14");
        TestKit::PressKey(VK_RETURN);
        TestKit::ProcessMessages();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Working()->ColumnDefs(0)->Font()->Size(), 14);
        EXPECT_EQ(form->ModalResult(), mrNone);
        form->btnOK->Click();
      },
      [&](TModalRequest& r) {
        // Only message boxes are collected; a request of another kind adds nothing to the list.
        if (r.Kind == mkMessage) messages.push_back(r.Text);
      });
  ASSERT_EQ(crossTab_->ColumnDefCount(), 1);
  // The size given with Enter is also written back by OK.
  EXPECT_EQ(crossTab_->ColumnDefs(0)->Font()->Size(), 14);
}

// Makes the settings in the dialog, checks them on the crosstab after OK, then prints it and
// compares the drawn texts, so a setting that is stored but not used in printing is caught as
// well.
TEST_F(CrossTabDesignerTest, ACrosstabBuiltByHandKeepsItsSettingsAndPrintsThem) {
  int formatShown = 0;
  String formatsListed;
  std::vector<String> formatShownFirst;
  // A starting value only; the steps below replace it with the type of the selected value.
  TppDataType valueType = dtString;
  Configure(
      [&](TppCrossTabDesignerForm* form) {
        BuildSales();
        TppCrossTab* ct = Working();
        ASSERT_EQ(ct->ValueDefCount(), 1);
        Click(ct->ValueDefs(0)->CaptionDef());
        TComboBox* calc = Bar()->CalcTypeComboBox();
        calc->SetItemIndex(4);
        // Setting the index from code does not raise the change event, so it is called as a user's
        // choice would.
        calc->OnChange(calc);
        EXPECT_EQ(ct->ValueDefs(0)->CalcType(), dcAverage);
        // Text that names no entry changes nothing.
        calc->SetText("Median");
        calc->OnChange(calc);
        EXPECT_EQ(ct->ValueDefs(0)->CalcType(), dcAverage);

        Click(ct->ColumnDefs(0));
        TestKit::Click(Bar()->SortDescButton());
        EXPECT_EQ(ct->ColumnDefs(0)->SortType(), soDescending);

        Click(ct->ValueDefs(0));
        ASSERT_EQ(diagram_->Selection()->Count(), 1);
        // Kept for the end of the test, where the listed formats are compared with those for this
        // type.
        valueType = diagram_->Selection()->Items(0)->GetDataType();
        TestKit::Click(Bar()->DisplayFormatButton());
        // The second press is answered with Cancel by the handler below.
        TestKit::Click(Bar()->DisplayFormatButton());
        EXPECT_EQ(ct->ValueDefs(0)->DisplayFormat(), "#,0.00") << "a cancelled dialog changes nothing";

        // The column subtotals hidden from the menu, then the grid lines switched off.
        Click(ct->ColumnGrandTotals(0)->CaptionDef());
        Panel()->Menu()->MenuPopup(Panel()->Menu());
        Panel()->Menu()->ItemByTag(6)->Click();
        TppValueDef* q = ct->ValueDefs(0);
        // The pixel at the value cell's top left corner lies on a grid line, so its colour tells
        // whether the lines are drawn: black now, the face colour once they are off.
        EXPECT_EQ(diagram_->CleanBitmap()->Canvas()->Pixel(q->Left, q->Top), clBlack);
        Panel()->Menu()->MenuPopup(Panel()->Menu());
        Panel()->Menu()->ItemByTag(7)->Click();
        EXPECT_FALSE(ct->GridLines());
        // The diagram is drawn again, its lines in the face colour.
        EXPECT_EQ(diagram_->CleanBitmap()->Canvas()->Pixel(q->Left, q->Top), ColorToRGB(clBtnFace));
        form->btnOK->Click();
      },
      [&](TModalRequest& r) {
        auto* dialog = dynamic_cast<TppFormatDialog*>(r.Subject);
        ASSERT_NE(dialog, nullptr) << "the format dialog";
        ++formatShown;
        formatsListed = dialog->GetDisplayFormats()->Text();
        // Records the format shown on opening, before this handler changes it.
        formatShownFirst.push_back(dialog->GetDisplayFormat());
        // Given the first time; cancelled the second.
        if (formatShown == 1) {
          dialog->SetDisplayFormat("#,0.00");
          dialog->SetModalResult(mrOk);
        } else {
          // A format other than the current one, so writing it back in spite of Cancel would show.
          dialog->SetDisplayFormat("0");
          dialog->SetModalResult(mrCancel);
        }
      });
  ASSERT_EQ(crossTab_->ValueDefCount(), 1);
  EXPECT_EQ(crossTab_->ValueDefs(0)->CalcType(), dcAverage);
  EXPECT_EQ(crossTab_->ColumnDefs(0)->SortType(), soDescending);
  EXPECT_EQ(crossTab_->ValueDefs(0)->DisplayFormat(), "#,0.00");
  EXPECT_FALSE(crossTab_->ColumnGrandTotals(0)->GetVisible());
  EXPECT_FALSE(crossTab_->GridLines());
  // The format dialog listed the formats of the value's type, and showed the current format.
  ASSERT_EQ(formatShown, 2);
  TStringList formats;
  // Asks for the list independently of the dialog, so the comparison does not check the dialog
  // against itself.
  ppGetDisplayFormats(valueType, formats);
  EXPECT_GT(formats.Count(), 0);
  EXPECT_EQ(formatsListed, formats.Text());
  // Empty on the first opening; the second shows the format accepted in the first.
  EXPECT_EQ(formatShownFirst, (std::vector<String>{"", "#,0.00"}));

  // Printed in a detail band over one record: regions across in descending order, cities
  // down, the average of Q in each cell as "#,0.00", a grand total row and no total column.
  // East has Boston 1 and Chicago 4, North Albany 3, West NY 2. Q is an integer field, so its
  // averages are held as integers: East's 2.5 is kept as 2.
  auto* report = new TppReport(owner_.get());
  ppSetPageSize(report->PageDef(), 200000, 200000, 10000);
  auto* keys = new TppRowsPipeline(owner_.get());
  // One record makes the detail band, and with it the crosstab, print once.
  keys->SetData({"KEY"}, ppKeyRows({Variant(1)}));
  report->SetDataPipeline(keys);
  auto* detail = new TppDetailBand(owner_.get());
  detail->SetReport(report);
  // The band is given a height of 10000 but may grow with the crosstab, whose printed height
  // depends on its data.
  detail->SetPrintHeight(phDynamic);
  detail->SetmmHeight(10000);
  crossTab_->SetBand(detail);
  // Turned off so that the width of 180000 set next is kept; it is the page's 200000 less 10000 on
  // both sides.
  crossTab_->SetParentWidth(false);
  crossTab_->SetBounds(0, 0, 180000, 5000);
  // Attached to the publisher before the pages are requested, or it would receive none.
  TppPageDumpDevice* device = ppNewPageDumpDevice(owner_.get(), report->Publisher());
  device->Clear();
  RequestReportPages(*report, psAll);
  const std::vector<std::string> pages = FinalPagesOf(*device);
  ASSERT_EQ(pages.size(), 1u);
  // The texts run down one column after another: first the captions with the cities, then each
  // region with its cells and its total. An empty cell draws no text, so West has "2.00" for NY
  // and "2.00" as total, while East has 1.00, 4.00 and the total (1 + 4) / 2 = 2.5, held as 2.
  EXPECT_EQ(DrawnTexts(pages[0]),
            (std::vector<std::string>{"Average Q", "CITY", "Albany", "Boston", "Chicago", "NY", "Grand Total",
                                      "REGION", "West", "2.00", "2.00", "North", "3.00", "3.00", "East", "1.00",
                                      "4.00", "2.00"}))
      << pages[0];
}

// Sizes scale from 790 by 600 on a 1024 by 768 screen and are rounded down. For 800 by 600 that is
// 790 * 800 / 1024 = 617.2, so 617, and 600 * 600 / 768 = 468.75, so 468. The last case has the
// base width of 1024 and keeps 790 by 600 although its screen is only 600 high.
TEST_F(CrossTabDesignerTest, TheDefaultSizeFollowsTheScreen) {
  const struct {
    Integer width, height, w, h;
  } cases[] = {{1024, 768, 790, 600}, {800, 600, 617, 468}, {1280, 1024, 987, 800}, {640, 480, 493, 375},
               {1024, 600, 790, 600}};
  for (const auto& c : cases) {
    const TPoint size = TppCrossTabDesignerForm::DefaultSize(c.width, c.height);
    EXPECT_EQ(size.X, c.w) << c.width << "x" << c.height;
    EXPECT_EQ(size.Y, c.h) << c.width << "x" << c.height;
  }
}

TEST_F(CrossTabDesignerTest, TheDialogKeepsItsPlaceSizeListWidthAndTips) {
  // A fixed screen size makes the default size and the centred position the same on each machine.
  SetScreenSizeForTest(800, 600, TRect{0, 0, 800, 600});
  // The destructor gives the real screen size back on every way out of the test, a failed
  // assertion included.
  struct ScreenBack {
    ~ScreenBack() { ResetScreenSizeForTest(); }
  } back;
  Configure([&](TppCrossTabDesignerForm* form) {
    EXPECT_EQ(form->Width(), 617);
    EXPECT_EQ(form->Height(), 468);
    // The dialog is centred: (800 - 617) / 2 = 91 in whole pixels, and 66 from the top.
    EXPECT_EQ(form->Left(), (800 - 617) / 2);
    EXPECT_EQ(form->Top(), (600 - 468) / 2);
    EXPECT_EQ(Panel()->FieldListWidth(), 185);
    // Position, list width and tips are changed and the dialog is then cancelled: Cancel discards
    // crosstab edits, but the window's settings are still saved.
    form->SetBounds(30, 40, 650, 500);
    Panel()->SetFieldListWidth(200);
    Panel()->SetTipsVisible(false);
    form->btnCancel->Click();
  });
  const std::string ini = ReadIni();
  // "Tips Visible=" is matched without its value; the next opening checks that the tips are off.
  for (const char* line : {"[Crosstab Dialog]", "WindowState=0", "Left=30", "Top=40", "Width=650", "Height=500",
                           "Field List Width=200", "Tips Visible="})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

  // A second dialog has only the stored settings to go by, so these values show that they are read
  // as well as written.
  Configure([&](TppCrossTabDesignerForm* form) {
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Top(), 40);
    EXPECT_EQ(form->Width(), 650);
    EXPECT_EQ(form->Height(), 500);
    EXPECT_EQ(Panel()->FieldListWidth(), 200);
    EXPECT_FALSE(Panel()->GetTipsVisible());
    form->btnOK->Click();
  });

  // Not a number reads as the default; a stored maximised state opens maximised, a minimised
  // one is not applied.
  {
    // The block releases the storage before the dialog opens and reads the same settings.
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    storage->WriteString("Crosstab Dialog", "Width", "wide");
    storage->WriteInteger("Crosstab Dialog", "WindowState", 0);
  }
  Configure([&](TppCrossTabDesignerForm* form) {
    // Only the width has become unreadable, and it falls back to the 617 computed for this screen.
    EXPECT_EQ(form->Width(), 617);
    form->btnCancel->Click();
  });
  // State 2 is maximised and 1 is minimised; for the second the dialog must open as a normal
  // window.
  for (Integer state : {2, 1}) {
    {
      std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
      storage->WriteInteger("Crosstab Dialog", "WindowState", state);
    }
    Configure([&](TppCrossTabDesignerForm* form) {
      EXPECT_EQ(form->WindowState(), state == 2 ? wsMaximized : wsNormal) << state;
      form->btnCancel->Click();
    });
  }
}

// A language change: the form's pass reloads its caption and buttons, the format bar's its
// texts and hints; the panel has no pass of its own and keeps its texts.
TEST_F(CrossTabDesignerTest, TheFormAndTheFormatBarFollowALanguageChange) {
  // The process number in the name keeps test runs at the same time from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-crosstab-language-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Message n is string 43000 + n, in ascending order.
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43005=Abbrechen\r\n43017=Gut\r\n43196=Rechenart\r\n"
         "43230=Anzeigeformat...\r\n43612=Anordnung\r\n43637=Felder\r\n43662=Kreuztabelle einrichten\r\n43667=Aufsteigend\r\n"
         "43668=Absteigend\r\n44028=Anzahl\r\n44029=Summe\r\n44030=Kleinster\r\n44031=Groesster\r\n"
         "44032=Mittel\r\n";
  // The stream that wrote the module was a temporary, closed at the end of its statement, so the
  // file is complete before the manager looks for it.
  TppResourceManager& manager = ppGetResourceManager();
  // Kept so that the folder list can be put back at the end.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  AddDefinition<TppValueDef>(crossTab_, "Q")->SetCalcType(dcAverage);
  Configure([&](TppCrossTabDesignerForm* form) {
    // Selecting the value's caption makes the box show its calculation, which gives the later
    // check a text to follow into the new language.
    Click(Working()->ValueDefs(0)->CaptionDef());
    TComboBox* calc = Bar()->CalcTypeComboBox();
    ASSERT_EQ(calc->Text(), "Average");
    // The manager changes first, because the passes that follow take their texts from it.
    ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
    // Runs the form's pass only; the bar's hint is checked before and after its own pass to keep
    // the two apart.
    form->SetLanguageIndex(lgGerman);
    EXPECT_EQ((std::vector<String>{form->Caption(), form->btnOK->Caption(), form->btnCancel->Caption()}),
              (std::vector<String>{"Kreuztabelle einrichten", "Gut", "Abbrechen"}));
    EXPECT_EQ(calc->Hint(), "Calc Type") << "the bar has a pass of its own";
    Bar()->SetLanguageIndex(lgGerman);
    std::vector<String> items;
    for (Integer i = 0; i < calc->Items()->Count(); ++i) items.push_back(calc->Items()->Strings(i));
    EXPECT_EQ(items, (std::vector<String>{"Anzahl", "Summe", "Kleinster", "Groesster", "Mittel"}));
    // The list was refilled with other texts, yet the entry for dcAverage is still the one shown.
    EXPECT_EQ(calc->Text(), "Mittel") << "the value's calc type stays shown";
    EXPECT_EQ((std::vector<String>{calc->Hint(), Bar()->DisplayFormatButton()->Hint(), Bar()->SortAscButton()->Hint(),
                                   Bar()->SortDescButton()->Hint()}),
              (std::vector<String>{"Rechenart", "Anzeigeformat...", "Aufsteigend", "Absteigend"}));
    EXPECT_EQ(Panel()->FieldsLabel()->Caption(), "Fields");
    EXPECT_EQ(Panel()->LayoutLabel()->Caption(), "Layout");
    form->btnCancel->Click();
  });
  // The default language comes back before the folders are restored and the test's module is
  // deleted.
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  // The changed language touches the texts only; the definition on the crosstab keeps its
  // calculation.
  EXPECT_EQ(crossTab_->ValueDefs(0)->CalcType(), dcAverage);
}
