// The page setup dialog opened as the designer opens it (class from the registry, language,
// report, modal), on a report printing to the private CUPS daemon's queues: what it shows,
// what its edits change on the live printer setup and columns, what Cancel brings back, its
// preview picture pixel by pixel, and a print of what it chose read back by poppler.
#include "report/designer/dialogs/PageSetupDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/SysUtils.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/designer/dialogs/PageImage.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Producer.h"

namespace {

// Runs the page setup dialog on a real report and checks that edits reach the report, its detail
// band and its printer setup while the dialog is still open. The fixture builds the report; Open
// shows the dialog on it and runs the test's steps inside the modal loop, keeping messages and
// modal result in run. Type and ClickOn bring up the right tab before they touch a control. Two
// further fixtures build on the first: one reads the preview's pixels, the other prints to a queue
// and reads the PDF.
std::vector<String> Entries(TStrings* aList) {
  std::vector<String> entries;
  for (int i = 0; i < aList->Count(); ++i) entries.push_back(aList->Strings(i));
  return entries;
}

// The user turns to the tab that holds the control.
void Reveal(TppPageSetupDialog& d, TControl* aControl) {
  // Climbs from the control through its parents and activates the tab sheet it meets. A control
  // that sits on no tab sheet leaves the active page as it is.
  for (TControl* c = aControl; c; c = c->Parent())
    if (auto* tab = dynamic_cast<TTabSheet*>(c)) d.nbkPageSetup->SetActivePage(tab);
  TestKit::ProcessMessages();
}

// With aLeave true the edit is also left, which is when the dialog takes or refuses the text. With
// false the text stays pending, as the test of OK and Cancel needs it.
void Type(TppPageSetupDialog& d, TEdit* aEdit, const String& aText, bool aLeave = true) {
  Reveal(d, aEdit);
  TypeInto(aEdit, aText, aLeave);
}

void ClickOn(TppPageSetupDialog& d, TControl* aControl) {
  Reveal(d, aControl);
  TestKit::Click(aControl);
}

// The text must match in full, so the longer refusals that begin with "Invalid Value:" do not
// count. The whole list is searched, so a warning seen earlier in it also gives true.
bool Warned(const TDialogRun& aRun) {
  for (const TMessageSeen& m : aRun.Messages)
    if (m.Text == "Invalid Value" && m.DialogType == mtWarning) return true;
  return false;
}

// A Letter portrait report in inches on "KovarPlain", quarter-inch margins, with a detail band.
class PageSetupDialogTest : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be checked here, or the lines below would run without the print queues.
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
    report = new TppReport(&form);
    // The units come before the margins, so that the 0.25 set below means a quarter of an inch.
    report->SetUnits(utInches);
    detail = new TppDetailBand(&form);
    detail->SetReport(report);
    setup = report->PrinterSetup();
    setup->SetPrinterName("KovarPlain");
    setup->SetPaperName("Letter");
    setup->SetOrientation(poPortrait);
    // Walks over pointers to the four margin setters, so all sides get the same value.
    for (auto margin : {&TppPrinterSetup::SetMarginLeft, &TppPrinterSetup::SetMarginRight,
                        &TppPrinterSetup::SetMarginTop, &TppPrinterSetup::SetMarginBottom})
      (setup->*margin)(0.25f);
  }

  // Through the registry, as the designer opens it.
  void Open(const std::function<void(TppPageSetupDialog&)>& act) {
    // A failed ASSERT leaves Open but not the calling test, whose later checks still run.
    ASSERT_NE(GetReplaceableFormClass(TppCustomPageSetupDialog::StaticClass()), nullptr);
    auto* dialog = dynamic_cast<TppPageSetupDialog*>(
        ppCreateReplaceableForm(TppCustomPageSetupDialog::StaticClass(), nullptr));
    ASSERT_NE(dialog, nullptr);
    // The captions and warnings compared in these tests are the texts of language 0.
    dialog->SetLanguageIndex(0);
    dialog->SetReport(report);
    run.Show<TppPageSetupDialog>(dialog, act);
    EXPECT_EQ(run.Shown, 1);
  }

  // Owner of the report and the bands, which is why the tests create them with new and do not
  // delete them. The raw pointers below are valid as long as it lives.
  TComponent form{nullptr};
  TppReport* report = nullptr;
  TppDetailBand* detail = nullptr;
  TppPrinterSetup* setup = nullptr;
  TDialogRun run;
};

TEST_F(PageSetupDialogTest, ShowsThePrintersPapersAndSizesAndFollowsThePrinterAndOrientation) {
  Open([&](TppPageSetupDialog& d) {
    const std::vector<String> printers = Entries(d.cbxPrinterNames->Items());
    // An ASSERT, because the entries are indexed right below. Four covers the two fixed entries
    // and the two queues the tests use.
    ASSERT_GE(printers.size(), 4u);
    EXPECT_EQ(printers[0], "Default");
    EXPECT_EQ(printers[1], "Screen");
    EXPECT_NE(std::find(printers.begin(), printers.end(), "KovarTrays"), printers.end());
    EXPECT_EQ(d.cbxPrinterNames->Text(), "KovarPlain");
    EXPECT_EQ(d.cbxPaperNames->Text(), "Letter");
    EXPECT_EQ(d.edtPaperWidth->Text(), "8.5");
    EXPECT_EQ(d.edtPaperHeight->Text(), "11");
    for (TEdit* margin : {d.edtMarginTop, d.edtMarginBottom, d.edtMarginLeft, d.edtMarginRight})
      EXPECT_EQ(margin->Text(), "0.25");
    EXPECT_TRUE(d.rdbPortrait->Checked());
    EXPECT_TRUE(d.imgPortrait->Visible());
    EXPECT_FALSE(d.imgLandScape->Visible());

    // The choice acts on the live printer setup at once, before OK, and the lists of papers and
    // bins are filled again for the new printer.
    Choose(d.cbxPrinterNames, "KovarTrays");
    EXPECT_EQ(setup->PrinterName(), "KovarTrays");
    const std::vector<String> papers = Entries(d.cbxPaperNames->Items());
    EXPECT_NE(std::find(papers.begin(), papers.end(), "Legal"), papers.end());
    EXPECT_EQ(papers, Entries(setup->GetPaperNames()));
    const std::vector<String> bins = Entries(d.lbxBinNames->Items());
    EXPECT_NE(std::find(bins.begin(), bins.end(), "Tray 2"), bins.end());
    d.lbxBinNames->SetItemIndex(d.lbxBinNames->Items()->IndexOf("Tray 2"));
    // The item was selected from code, so the handler is called by hand, as a choice by the user
    // would do.
    d.lbxBinNames->OnChange.CallIfAssigned(d.lbxBinNames);
    EXPECT_EQ(setup->BinName(), "Tray 2");

    ClickOn(d, d.rdbLandscape);
    EXPECT_EQ(setup->Orientation(), poLandscape);
    // Turning the page swaps the sides of the 8.5 x 11 sheet.
    EXPECT_EQ(d.edtPaperWidth->Text(), "11");
    EXPECT_EQ(d.edtPaperHeight->Text(), "8.5");
    EXPECT_TRUE(d.imgLandScape->Visible());
    EXPECT_FALSE(d.imgPortrait->Visible());

    // A size no paper of the printer has.
    Type(d, d.edtPaperWidth, "7.3");
    // The page was 11 x 8.5 on its side, so it now measures 7.3 x 8.5 inches.
    EXPECT_EQ(d.cbxPaperNames->Text(), "Custom");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Result, mrOk);
  EXPECT_TRUE(run.Messages.empty());
}

// A paper side typed or stepped so that the page is taller than wide shows it upright, wider
// than tall on its side: the orientation follows the shape, the sizes typed stay.
TEST_F(PageSetupDialogTest, TheOrientationFollowsTheShapeOfACustomPaper) {
  // Each case starts from Letter and changes one side. Upright it is 8.5 x 11, so a width of 20
  // gives 20 x 11 and turns it to landscape. On its side it is 11 x 8.5, so a height of 50 gives
  // 11 x 50 and turns it to portrait. A square of 11 x 11 turns nothing.
  struct Case {
    const char* what;
    TPrinterOrientation before;
    // A pointer to the dialog's member, since the dialog itself does not exist until Open creates
    // it.
    TEdit* TppPageSetupDialog::*Edit;
    const char* typed;
    TPrinterOrientation after;
    const char* width;
    const char* height;
  } cases[] = {
      {"landscape made tall", poLandscape, &TppPageSetupDialog::edtPaperHeight, "50", poPortrait, "11", "50"},
      {"portrait made wide", poPortrait, &TppPageSetupDialog::edtPaperWidth, "20", poLandscape, "20", "11"},
      {"landscape kept wide", poLandscape, &TppPageSetupDialog::edtPaperHeight, "6", poLandscape, "11", "6"},
      {"portrait made square", poPortrait, &TppPageSetupDialog::edtPaperWidth, "11", poPortrait, "11", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left a custom size and perhaps another orientation, so both are set again,
    // the paper first.
    setup->SetPaperName("Letter");
    setup->SetOrientation(c.before);
    Open([&](TppPageSetupDialog& d) {
      Type(d, d.*c.Edit, c.typed);
      EXPECT_EQ(setup->Orientation(), c.after);
      EXPECT_EQ(d.rdbPortrait->Checked(), c.after == poPortrait);
      EXPECT_EQ(d.rdbLandscape->Checked(), c.after == poLandscape);
      EXPECT_EQ(d.edtPaperWidth->Text(), c.width);
      EXPECT_EQ(d.edtPaperHeight->Text(), c.height);
      TestKit::Click(d.btnOK);
    });
    EXPECT_TRUE(run.Messages.empty());
    // A fresh record, so that messages of this case cannot be counted against the next one.
    run = TDialogRun();
  }
}

TEST_F(PageSetupDialogTest, CaptionsComeFromTheMessageTexts) {
  Open([&](TppPageSetupDialog& d) {
    EXPECT_EQ(d.Caption(), "Page Setup");
    std::vector<String> tabs;
    for (int i = 0; i < d.nbkPageSetup->PageCount(); ++i) tabs.push_back(d.nbkPageSetup->Pages(i)->Caption());
    EXPECT_EQ(tabs, (std::vector<String>{"Printer", "Paper Size", "Paper Source", "Layout", "Margins"}));
    EXPECT_EQ(d.nbkPageSetup->ActivePageIndex(), 0);
    EXPECT_EQ(d.lblCollate->Caption(), "Collate");
    EXPECT_EQ(Entries(d.cbxDuplex->Items()), (std::vector<String>{"None", "Horizontal", "Vertical"}));
    EXPECT_EQ(Entries(d.cbxColumnTraversal->Items()), (std::vector<String>{"Top to Bottom", "Left to Right"}));
    EXPECT_EQ(d.gbxPreview->Caption(), "Preview");
    // The click goes to the caption and not to a box beside it, and it must still switch collation
    // off in the setup.
    ClickOn(d, d.lblCollate);
    EXPECT_FALSE(setup->Collation());
    TestKit::Click(d.btnOK);
  });
}

TEST_F(PageSetupDialogTest, ColumnsGetPositionsAndEnableTheirControls) {
  report->SetColumns(2);
  report->SetColumnWidth(3);
  // With an empty list the dialog has to work out the positions when it opens: the first column
  // starts at the left margin, 0.25, and the second one column width further, 0.25 + 3 = 3.25.
  TStringList none;
  report->SetColumnPositions(&none);
  Open([&](TppPageSetupDialog& d) {
    EXPECT_EQ(Entries(report->ColumnPositions()), (std::vector<String>{"0.25", "3.25"}));
    // Grid column 0 stands apart, so report column n is grid column n. Row 0 holds the captions
    // and row 1 the positions.
    EXPECT_EQ(d.grdColPositions->Cells(1, 0), "Column 1");
    EXPECT_EQ(d.grdColPositions->Cells(2, 1), "3.25");
    EXPECT_TRUE(d.edtColumnWidth->Enabled());

    Type(d, d.edtColumns, "1");
    EXPECT_FALSE(d.edtColumnWidth->Enabled());
    EXPECT_FALSE(d.grdColPositions->Enabled());
    // Joining the two cells checks in one comparison that both rows are empty.
    for (int c = 0; c < d.grdColPositions->ColCount(); ++c)
      EXPECT_EQ(d.grdColPositions->Cells(c, 0) + d.grdColPositions->Cells(c, 1), "") << c;
    EXPECT_EQ(report->ColumnPositions()->Count(), 0);

    Type(d, d.edtColumns, "3");
    EXPECT_TRUE(d.edtColumnWidth->Enabled());
    EXPECT_TRUE(d.grdColPositions->Enabled());
    // Three report columns and the leading grid column make four.
    EXPECT_EQ(d.grdColPositions->ColCount(), 4);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(d.grdColPositions->Cells(c, 0), "Column " + IntToStr(c));
    EXPECT_EQ(report->ColumnPositions()->Count(), 3);

    // A position typed in the grid: a number is taken when the user moves on, text is refused.
    const auto clickCell = [&](int aCol) {
      Reveal(d, d.grdColPositions);
      const TRect cell = d.grdColPositions->CellRect(aCol, 1);
      TestKit::Click(d.grdColPositions, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    };
    clickCell(1);
    // The cell is already the current one, so its new text stays pending until the click on the
    // next cell.
    d.grdColPositions->SetCells(1, 1, "0.5");
    clickCell(2);
    EXPECT_EQ(d.grdColPositions->Col(), 2);
    EXPECT_EQ(report->ColumnPositions()->Strings(0), "0.5");
    d.grdColPositions->SetCells(2, 1, "abc");
    clickCell(3);
    EXPECT_TRUE(Warned(run));
    // The refused text holds the selection in its cell instead of letting it move on to column 3.
    EXPECT_EQ(d.grdColPositions->Col(), 2);

    Type(d, d.edtRowSpacing, "0.125");
    EXPECT_FLOAT_EQ(detail->GetBottomOffset(), 0.125f);
    Choose(d.cbxColumnTraversal, "Left to Right");
    EXPECT_EQ(detail->ColumnTraversal(), ctLeftToRight);
    // Replaces the refused text by a number, so that OK finds nothing to complain about.
    d.grdColPositions->SetCells(2, 1, "1");
    TestKit::Click(d.btnOK);
  });
}

TEST_F(PageSetupDialogTest, BadEntriesWarnAndKeepTheValueAndCancelBringsEverythingBack) {
  report->SetColumns(2);
  report->SetColumnWidth(3);
  detail->SetBottomOffset(0.1f);
  setup->SetCopies(2);
  // A copy of the setup's values. The dialog edits the live setup, so a pointer to it would show
  // the edited values and not the old ones.
  TppPrinterSetup before(nullptr);
  before.Assign(setup);
  TStringList none;
  report->SetColumnPositions(&none);
  // Opening the dialog fills an empty position list by itself. One round of open and cancel comes
  // first, so that the positions noted below are not mistaken for an edit that the next Cancel
  // failed to undo.
  Open([&](TppPageSetupDialog& d) { TestKit::Click(d.btnCancel); });
  const std::vector<String> positionsBefore = Entries(report->ColumnPositions());
  const Integer widthBefore = report->mmColumnWidth();

  Open([&](TppPageSetupDialog& d) {
    // Zero copies is refused without a message, unlike text that is no number, which warns below.
    // Both keep the 2 copies set before.
    Type(d, d.edtCopies, "0");
    EXPECT_EQ(setup->Copies(), 2);
    EXPECT_TRUE(run.Messages.empty());
    Type(d, d.edtCopies, "abc");
    EXPECT_TRUE(Warned(run));
    EXPECT_EQ(setup->Copies(), 2);
    // After the warning the edit shows the value still in force and not the refused text.
    EXPECT_EQ(d.edtCopies->Text(), "2");
    Type(d, d.edtMarginTop, "x");
    EXPECT_FLOAT_EQ(setup->GetMarginTop(), 0.25f);

    Choose(d.cbxPrinterNames, "KovarTrays");
    Choose(d.cbxPaperNames, "Legal");
    ClickOn(d, d.rdbLandscape);
    for (TEdit* margin : {d.edtMarginTop, d.edtMarginBottom, d.edtMarginLeft, d.edtMarginRight}) Type(d, margin, "0.5");
    Type(d, d.edtCopies, "5");
    Type(d, d.edtColumns, "3");
    Type(d, d.edtColumnWidth, "2");
    d.grdColPositions->SetCells(1, 1, "1");
    Type(d, d.edtRowSpacing, "0.3");
    Choose(d.cbxColumnTraversal, "Left to Right");
    // Shows that the edits really took hold. Without this the checks after Cancel would also pass
    // if nothing had been changed.
    ASSERT_EQ(setup->Copies(), 5);
    ASSERT_EQ(report->Columns(), 3);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(run.Result, mrCancel);
  EXPECT_TRUE(setup->IsEqual(&before));
  EXPECT_EQ(setup->PrinterName(), "KovarPlain");
  EXPECT_EQ(setup->Orientation(), poPortrait);
  // Columns, positions and column width belong to the report, and row spacing and traversal to the
  // detail band, so comparing the setups above does not cover them.
  EXPECT_EQ(report->Columns(), 2);
  EXPECT_EQ(Entries(report->ColumnPositions()), positionsBefore);
  EXPECT_EQ(report->mmColumnWidth(), widthBefore);
  EXPECT_FLOAT_EQ(detail->GetBottomOffset(), 0.1f);
  EXPECT_EQ(detail->ColumnTraversal(), ctTopToBottom);
}

TEST_F(PageSetupDialogTest, MarginsLeavingNoPrintableAreaAndColumnsLeavingNoWidthAreRefused) {
  // Letter, 8.5 x 11 inches, quarter-inch margins: 8 inches (203.2 mm) across.
  const String noArea = "Invalid Value: the margins would leave no printable area on the page.";
  const String noWidth = "Invalid Value: the columns would be narrower than 1 mm.";
  struct Case {
    TEdit* TppPageSetupDialog::*Edit;
    const char* Text;
    String Warning;
  };
  // The limits are exact. A top margin of 10.75 leaves 11 - 10.75 - 0.25 = 0 inches, as does a
  // left margin of 8.25 on 8.5 inches. A paper width of 0.5 is used up by the two side margins. A
  // negative margin is refused with the same text, although it would leave more room. For columns,
  // 203.2 mm / 204 is 0.996 mm, just under the limit.
  const std::vector<Case> refused{
      {&TppPageSetupDialog::edtMarginTop, "99999", noArea},
      {&TppPageSetupDialog::edtMarginTop, "10.75", noArea},
      {&TppPageSetupDialog::edtMarginBottom, "11", noArea},
      {&TppPageSetupDialog::edtMarginLeft, "8.25", noArea},
      {&TppPageSetupDialog::edtMarginRight, "-1", noArea},
      {&TppPageSetupDialog::edtPaperWidth, "0.5", noArea},
      {&TppPageSetupDialog::edtPaperHeight, "0.4", noArea},
      {&TppPageSetupDialog::edtColumns, "204", noWidth},
      {&TppPageSetupDialog::edtColumns, "100000", noWidth},
      {&TppPageSetupDialog::edtColumns, "2147483647", noWidth},
  };
  Open([&](TppPageSetupDialog& d) {
    for (const Case& c : refused) {
      SCOPED_TRACE(c.Text);
      run.Messages.clear();
      // Taken anew for each case, and compared after the refusal to show that nothing in the setup
      // moved.
      TppPrinterSetup before(nullptr);
      before.Assign(setup);
      Type(d, d.*c.Edit, c.Text);
      // One message and no more: a refusal must not warn again as the edit is restored. The ASSERT
      // also guards the index below.
      ASSERT_EQ(run.Messages.size(), 1u);
      EXPECT_EQ(run.Messages[0].Text, c.Warning);
      EXPECT_TRUE(setup->IsEqual(&before));
      EXPECT_EQ(report->Columns(), 1);
    }
    // What still leaves room is taken.
    run.Messages.clear();
    // The nearest values that pass: 11 - 10.5 - 0.25 leaves a quarter of an inch, and 203.2 mm /
    // 203 is 1.001 mm a column.
    Type(d, d.edtMarginTop, "10.5");
    Type(d, d.edtColumns, "203");
    EXPECT_TRUE(run.Messages.empty());
    EXPECT_FLOAT_EQ(setup->GetMarginTop(), 10.5f);
    EXPECT_EQ(report->Columns(), 203);
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(PageSetupDialogTest, MarginsLeavingTheHeaderAndFooterNoRoomAreRefused) {
  // Letter, 11 inches high, quarter-inch margins; a header of 1 inch and a footer of 1.5 inches,
  // which print on every page, need more than 2.5 inches between the top and bottom margins.
  auto* header = new TppHeaderBand(&form);
  header->SetReport(report);
  // Heights are in thousandths of a millimetre: 25400 is 1 inch, and the footer's 38100 is 1.5
  // inches.
  header->SetmmHeight(25400);
  auto* footer = new TppFooterBand(&form);
  footer->SetReport(report);
  footer->SetmmHeight(38100);
  const String noRoom = "Invalid Value: the margins would leave the header and footer bands no room on the page.";
  struct Case {
    const char* Bottom;  // the bottom margin first
    TEdit* TppPageSetupDialog::*Edit;
    const char* Text;
  };
  // In the other rows a top margin of 8.5 leaves 11 - 8.5 - 0.25 = 2.25 inches and a bottom margin
  // of 9 leaves 1.75. A paper height of 3 leaves exactly the 2.5 inches of the bands, which is
  // refused too, as no room remains for the detail.
  const Case refused[] = {
      {"4.5", &TppPageSetupDialog::edtMarginTop, "4.1"},  // 2.4 inches left for 2.5 inches of bands
      {"0.25", &TppPageSetupDialog::edtMarginTop, "8.5"},
      {"0.25", &TppPageSetupDialog::edtMarginBottom, "9"},
      {"0.25", &TppPageSetupDialog::edtPaperHeight, "3"},
  };
  Open([&](TppPageSetupDialog& d) {
    for (const Case& c : refused) {
      SCOPED_TRACE(c.Text);
      run.Messages.clear();
      // The bottom margin has to be accepted without a message before the snapshot is taken, so
      // that the comparison below concerns the refused edit alone.
      Type(d, d.edtMarginBottom, c.Bottom);
      ASSERT_TRUE(run.Messages.empty());
      TppPrinterSetup before(nullptr);
      before.Assign(setup);
      Type(d, d.*c.Edit, c.Text);
      ASSERT_EQ(run.Messages.size(), 1u);
      EXPECT_EQ(run.Messages[0].Text, noRoom);
      EXPECT_TRUE(setup->IsEqual(&before));
    }
    // The up-down stops where the next step would leave no room.
    Type(d, d.edtMarginBottom, "0.25");
    Type(d, d.edtMarginTop, "8.2");
    run.Messages.clear();
    EXPECT_FLOAT_EQ(setup->GetMarginTop(), 8.2f);
    // From 8.2 the next step of 0.1 would be 8.3 and leave 2.45 inches, less than the bands need.
    // The up-down therefore stays under 11 - 0.25 - 2.5 = 8.25 and, unlike typed text, gives no
    // message.
    for (int i = 0; i < 5; ++i) d.UpDowns[TppPageSetupDialog::udMarginTop]->Click(btNext);
    EXPECT_LT(setup->GetMarginTop(), 8.25f);
    EXPECT_TRUE(run.Messages.empty());
    TestKit::Click(d.btnCancel);
  });
}

// Only OK keeps the edits: leaving by Esc, Cancel or the close box puts the layout back and leaves
// the report's modified mark as it was.
TEST_F(PageSetupDialogTest, LeavingWithoutOKPutsTheLayoutAndItsModifiedMarkBack) {
  using TLeave = std::function<void(TppPageSetupDialog&)>;
  const TLeave esc = [](TppPageSetupDialog& d) {
    // The focus is on a button and not in an edit when Esc is pressed, so the key acts on the
    // dialog.
    TestKit::Focus(d.btnOK);
    TestKit::PressKey(VK_ESCAPE);
  };
  const TLeave cancel = [](TppPageSetupDialog& d) { TestKit::Click(d.btnCancel); };
  const TLeave closeBox = [](TppPageSetupDialog& d) { d.Close(); };
  const TLeave ok = [](TppPageSetupDialog& d) { TestKit::Click(d.btnOK); };
  // The mark before the dialog is part of each case. A layout that was already changed must still
  // count as changed after Esc, so leaving has to restore the mark and not simply clear it.
  struct Case {
    const char* what;
    bool modifiedBefore;
    TLeave leave;
    bool editsKept;
  } cases[] = {
      {"Esc", false, esc, false},
      {"Cancel", false, cancel, false},
      {"the close box", false, closeBox, false},
      {"Esc on a layout already changed", true, esc, false},
      {"OK", false, ok, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report->SetModified(c.modifiedBefore);
    Open([&](TppPageSetupDialog& d) {
      // One edit each of a margin, the columns and the orientation, so both the printer setup and
      // the report have something to put back.
      Type(d, d.edtMarginTop, "0.5");
      Type(d, d.edtColumns, "2");
      ClickOn(d, d.rdbLandscape);
      c.leave(d);
    });
    EXPECT_EQ(setup->Orientation(), c.editsKept ? poLandscape : poPortrait);
    EXPECT_FLOAT_EQ(setup->GetMarginTop(), c.editsKept ? 0.5f : 0.25f);
    EXPECT_EQ(report->Columns(), c.editsKept ? 2 : 1);
    // After OK the mark is not checked; the rule tested here concerns leaving without it.
    if (!c.editsKept) {
      EXPECT_EQ(report->Modified(), c.modifiedBefore);
    }
    // The OK case keeps its edits, so the starting layout is set by hand for whatever case follows
    // it.
    setup->SetOrientation(poPortrait);
    setup->SetMarginTop(0.25f);
    report->SetColumns(1);
  }
}

TEST_F(PageSetupDialogTest, PaperBeyondTheLargestColumnsBelowOneAndRowsThatCannotAdvanceAreRefused) {
  // Letter with quarter-inch margins: 10.5 inches of printable height; the detail band is
  // 13229 mm thousandths (0.52 in) high.
  const String tooLarge = "Invalid Value: the paper would be larger than 1270 mm (50 in) on a side.";
  const String noColumns = "Invalid Value: a report has at least one column.";
  const String badSpacing =
      "Invalid Value: with this row spacing the rows would not advance or would not fit on the page.";
  struct Case {
    TEdit* TppPageSetupDialog::*Edit;
    const char* Text;
    String Warning;
  };
  // The paper limit is crossed by as little as 50.001 inches, and 1e999 is beyond the range of a
  // double. A row advances by the band height plus the spacing: -0.521 inches is about -13233
  // thousandths, which against 13229 gives a negative advance. A spacing of 10 makes rows of 10.52
  // inches, more than the 10.5 that can be printed.
  const std::vector<Case> refused{
      {&TppPageSetupDialog::edtPaperWidth, "1e9", tooLarge},
      {&TppPageSetupDialog::edtPaperWidth, "500", tooLarge},
      {&TppPageSetupDialog::edtPaperWidth, "50.1", tooLarge},
      {&TppPageSetupDialog::edtPaperHeight, "50.001", tooLarge},
      {&TppPageSetupDialog::edtPaperHeight, "99999", tooLarge},
      {&TppPageSetupDialog::edtPaperHeight, "1e999", tooLarge},
      {&TppPageSetupDialog::edtColumns, "0", noColumns},
      {&TppPageSetupDialog::edtColumns, "-1", noColumns},
      {&TppPageSetupDialog::edtRowSpacing, "-1", badSpacing},
      {&TppPageSetupDialog::edtRowSpacing, "-0.521", badSpacing},
      {&TppPageSetupDialog::edtRowSpacing, "99999", badSpacing},
      {&TppPageSetupDialog::edtRowSpacing, "1e9", badSpacing},
      {&TppPageSetupDialog::edtRowSpacing, "1e999", badSpacing},
      {&TppPageSetupDialog::edtRowSpacing, "10", badSpacing},
  };
  // Differs from zero, so that a refused spacing can be seen to fall back to this value and not to
  // a default.
  detail->SetBottomOffset(0.1f);
  Open([&](TppPageSetupDialog& d) {
    for (const Case& c : refused) {
      SCOPED_TRACE(c.Text);
      run.Messages.clear();
      TppPrinterSetup before(nullptr);
      before.Assign(setup);
      Type(d, d.*c.Edit, c.Text);
      ASSERT_EQ(run.Messages.size(), 1u);
      EXPECT_EQ(run.Messages[0].Text, c.Warning);
      EXPECT_TRUE(setup->IsEqual(&before));
      EXPECT_EQ(report->Columns(), 1);
      EXPECT_FLOAT_EQ(detail->GetBottomOffset(), 0.1f);
      // The refused edit shows its former text again: 1 column, a spacing of 0.1, a width of 8.5
      // or a height of 11.
      EXPECT_EQ((d.*c.Edit)->Text(), (d.*c.Edit == d.edtColumns) ? "1" : (d.*c.Edit == d.edtRowSpacing) ? "0.1" : (d.*c.Edit == d.edtPaperWidth) ? "8.5" : "11");
    }
    // The up-downs stop at the same limits.
    for (int i = 0; i < 30; ++i) d.UpDowns[TppPageSetupDialog::udRowSpacing]->Click(btPrev);
    // Thirty steps of 0.1 inch would go 3 inches down, far past the -0.52 at which rows stop
    // advancing, so the limit must have held.
    EXPECT_GT(detail->mmHeight() + detail->mmBottomOffset(), 0);
    for (int i = 0; i < 200; ++i) d.UpDowns[TppPageSetupDialog::udRowSpacing]->Click(btNext);
    // Two hundred steps of 0.1 inch would add 20 inches, so here the printable height is what
    // stops them.
    EXPECT_LE(detail->mmHeight() + detail->mmBottomOffset(), setup->PageDef()->GetPrintableHeight());
    // From 8.5 inches it takes 83 steps of half an inch to reach 50; the remaining clicks must
    // change nothing.
    for (int i = 0; i < 200; ++i) d.UpDowns[TppPageSetupDialog::udPaperWidth]->Click(btNext);
    // Half-inch steps up to the largest paper, 50 in itself, and no further.
    EXPECT_FLOAT_EQ(setup->GetPaperWidth(), 50.0f);
    EXPECT_LE(setup->PageDef()->mmWidth(), 1270012);
    // What still makes a page is taken, the largest paper included.
    run.Messages.clear();
    Type(d, d.edtPaperHeight, "50");
    EXPECT_FLOAT_EQ(setup->GetPaperHeight(), 50.0f);
    Type(d, d.edtPaperWidth, "49.5");
    // Takes 12700 thousandths off the band's 13229, which still leaves rows advancing by 529.
    Type(d, d.edtRowSpacing, "-0.5");
    EXPECT_FLOAT_EQ(detail->GetBottomOffset(), -0.5f);
    Type(d, d.edtRowSpacing, "9.9");
    Type(d, d.edtColumns, "1");
    EXPECT_TRUE(run.Messages.empty());
    EXPECT_FLOAT_EQ(setup->GetPaperWidth(), 49.5f);
    EXPECT_NEAR(detail->GetBottomOffset(), 9.9f, 0.001f);
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(PageSetupDialogTest, OKCommitsAPendingEditAndLeavingTowardsCancelTakesNothing) {
  Open([&](TppPageSetupDialog& d) {
    // The edit is not left, so it is the click on OK that has to commit the text.
    Type(d, d.edtMarginLeft, "1", false);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Result, mrOk);
  EXPECT_FLOAT_EQ(setup->GetMarginLeft(), 1.0f);

  // A bad text left pending keeps the dialog open on OK; Cancel then leaves without a word.
  Open([&](TppPageSetupDialog& d) {
    Type(d, d.edtMarginRight, "abc", false);
    TestKit::Click(d.btnOK);
    // No modal result is set, so the dialog stays open after the refusal.
    EXPECT_EQ(d.ModalResult(), mrNone);
    EXPECT_TRUE(Warned(run));
    const std::size_t seen = run.Messages.size();
    // Typed anew, so that a bad text is pending again when Cancel is clicked. Cancel must neither
    // check it nor warn about it.
    Type(d, d.edtMarginRight, "abc", false);
    TestKit::Click(d.btnCancel);
    EXPECT_EQ(run.Messages.size(), seen);
  });
  EXPECT_EQ(run.Result, mrCancel);
  EXPECT_FLOAT_EQ(setup->GetMarginRight(), 0.25f);
}

TEST_F(PageSetupDialogTest, UpDownsStepByTheReportsUnits) {
  // The steps as lengths on paper, worked by hand: a screen pixel is 1/96 inch, and
  // "KovarPlain" prints at 600 pixels per inch.
  const struct {
    TppUnitType Units;
    Single Large, Small;
    Integer mmLarge, mmSmall;
  } cases[] = {{utInches, 0.5f, 0.1f, 12700, 2540},    {utMillimeters, 5, 1, 5000, 1000},
               {utMMThousandths, 5000, 1000, 5000, 1000}, {utScreenPixels, 50, 1, 13229, 265},
               {utPrinterPixels, 300, 50, 12700, 2117}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Units));
    report->SetUnits(c.Units);
    // With a single column the column width is disabled, so two are needed to step it.
    report->SetColumns(2);
    detail->SetBottomOffset(0);
    Open([&](TppPageSetupDialog& d) {
      EXPECT_FLOAT_EQ(d.LargeStep(), c.Large);
      EXPECT_FLOAT_EQ(d.SmallStep(), c.Small);
      // Read after the dialog has opened, in the units of the case, so that each step is measured
      // as a difference from here.
      const Single width = setup->GetPaperWidth(), margin = setup->GetMarginTop();
      const Single columnWidth = report->GetColumnWidth(), spacing = detail->GetBottomOffset();
      const Integer mmWidth = setup->PageDef()->mmWidth(), mmMargin = setup->PageDef()->mmMarginTop();
      const Integer mmColumnWidth = report->mmColumnWidth();
      // Paper width moves by the large step, the other three by the small one. The column width is
      // stepped down, hence the minus signs in its checks.
      d.UpDowns[TppPageSetupDialog::udPaperWidth]->Click(btNext);
      d.UpDowns[TppPageSetupDialog::udMarginTop]->Click(btNext);
      d.UpDowns[TppPageSetupDialog::udColumnWidth]->Click(btPrev);
      d.UpDowns[TppPageSetupDialog::udRowSpacing]->Click(btNext);
      // Lengths are kept in thousandths of a millimetre: a step lands within one of them.
      const double tolerance = c.Large / 1000.0 + 0.01;
      EXPECT_NEAR(setup->GetPaperWidth() - width, c.Large, tolerance);
      EXPECT_NEAR(setup->GetMarginTop() - margin, c.Small, tolerance);
      EXPECT_NEAR(report->GetColumnWidth() - columnWidth, -c.Small, tolerance);
      // The same steps as stored lengths, which do not depend on the units. This catches a step
      // that has the right number but the wrong length on paper.
      EXPECT_NEAR(setup->PageDef()->mmWidth() - mmWidth, c.mmLarge, 1);
      EXPECT_NEAR(setup->PageDef()->mmMarginTop() - mmMargin, c.mmSmall, 1);
      EXPECT_NEAR(report->mmColumnWidth() - mmColumnWidth, -c.mmSmall, 1);
      EXPECT_NEAR(detail->GetBottomOffset() - spacing, c.Small, tolerance);
      d.UpDowns[TppPageSetupDialog::udPaperWidth]->Click(btPrev);
      EXPECT_NEAR(setup->GetPaperWidth(), width, tolerance);
      TestKit::Click(d.btnCancel);
    });
  }
}

// The preview's page: the fitting loop's size worked by hand, the shadow, and the dashes.
class PagePreview : public PageSetupDialogTest {
 protected:
  // X1 and Y1 lie one past the page's last pixel, so the width is X1 - X0 and the last column is
  // X1 - 1.
  struct TPage {
    Integer X0, Y0, X1, Y1;
  };
  // The page the loop fits into the control, as Redraw works it.
  static TPage Fit(TppPageImage* aImage, TppPageDef* aPageDef) {
    // Starts from the control's full height and takes off 20 pixels until the width is below the
    // control's. With a control of 100 x 120 and Letter on its side, aspect 1.294, the heights
    // 120, 100 and 80 give widths of 155, 129 and 104. Height 60 gives 78, which fits and is
    // centred at 11, 30.
    const double aspect = static_cast<double>(aPageDef->mmWidth()) / aPageDef->mmHeight();
    Integer h = aImage->Height(), w = static_cast<Integer>(std::lround(h * aspect));
    while (w >= aImage->Width()) {
      h -= 20;
      w = static_cast<Integer>(std::lround(h * aspect));
    }
    const Integer x0 = (aImage->Width() - w) / 2, y0 = (aImage->Height() - h) / 2;
    return {x0, y0, x0 + w, y0 + h};
  }
  static TColor At(TppPageImage* aImage, Integer x, Integer y) {
    return aImage->Picture()->Canvas()->Pixel(x, y);
  }
  // The rows holding dashes inside the page and the dashes of the first such row.
  static void Dashes(TppPageImage* aImage, const TPage& p, std::vector<Integer>& aRows, std::vector<Integer>& aWidths) {
    // Leaves out the outline at the top and left and three pixels at the bottom and right, where
    // the shadow lies. A row counts as soon as one grey pixel is found in it.
    for (Integer y = p.Y0 + 1; y < p.Y1 - 3; ++y) {
      bool any = false;
      for (Integer x = p.X0 + 1; x < p.X1 - 3 && !any; ++x) any = At(aImage, x, y) == ColorToRGB(clGray);
      if (any) aRows.push_back(y);
    }
    if (aRows.empty()) return;
    Integer run = 0;
    for (Integer x = p.X0; x < p.X1; ++x) {
      // Counts grey pixels in a row. The first other pixel ends the run: its length is stored and
      // the counter goes back to zero. A run still open at the right edge is not stored.
      if (At(aImage, x, aRows[0]) == ColorToRGB(clGray)) ++run;
      else if (run > 0) aWidths.push_back(std::exchange(run, 0));
    }
  }
};

TEST_F(PagePreview, TheShadedPageFitsAndItsLinesFollowColumnsAndRowSpacing) {
  Open([&](TppPageSetupDialog& d) {
    TppPageImage* image = d.PageImage();
    EXPECT_EQ(image->Parent(), d.gbxPreview);
    EXPECT_EQ(image->Width(), d.gbxPreview->Width() - 10);
    TPage p = Fit(image, setup->PageDef());
    EXPECT_LT(p.X1 - p.X0, image->Width());
    EXPECT_LE(p.Y1 - p.Y0, image->Height());
    EXPECT_EQ(At(image, p.X0 - 1, p.Y0), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, p.X0, p.Y0), ColorToRGB(clBlack));             // the outline
    EXPECT_EQ(At(image, p.X0 + 1, p.Y0 + 1), ColorToRGB(clWindow));    // the paper
    for (Integer i : {1, 2}) {
      EXPECT_EQ(At(image, p.X0 + 3, p.Y1 - i), ColorToRGB(clBlack));   // the shadow below
      EXPECT_EQ(At(image, p.X1 - i, p.Y0 + 3), ColorToRGB(clBlack));   // and to the right
    }
    // The shadow starts three pixels in from the page's corner, so at two pixels the background
    // still shows, below and to the right.
    EXPECT_EQ(At(image, p.X0 + 2, p.Y1 - 1), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, p.X1 - 1, p.Y0 + 2), ColorToRGB(clBtnFace));

    // Pitch is the distance in pixels from one row of dashes to the next. A positive row spacing
    // widens it from 5 to 8 and a negative one narrows it to 3.
    const struct {
      const char* Spacing;
      Integer Pitch;
    } spacings[] = {{"0", 5}, {"0.2", 8}, {"-0.2", 3}};
    for (const auto& s : spacings) {
      Type(d, d.edtRowSpacing, s.Spacing);
      std::vector<Integer> rows, widths;
      Dashes(image, p, rows, widths);
      // Stops here if too few rows were found, because rows and widths are indexed right below.
      ASSERT_GE(rows.size(), 3u) << s.Spacing;
      EXPECT_EQ(rows[1] - rows[0], s.Pitch) << s.Spacing;
      EXPECT_EQ(widths.front(), 9) << s.Spacing;
    }

    Type(d, d.edtColumns, "2");
    std::vector<Integer> rows, widths;
    Dashes(image, p, rows, widths);
    // The margin in page pixels scaled to the preview: multiplied by the preview's page width,
    // divided by the real page's, and cut to a whole number.
    const Integer marginLeft = static_cast<Integer>(setup->PageDef()->GetMarginLeftPixels() * double(p.X1 - p.X0) /
                                                    setup->PageDef()->GetPageWidthPixels());
    const Integer marginRight = static_cast<Integer>(setup->PageDef()->GetMarginRightPixels() * double(p.X1 - p.X0) /
                                                     setup->PageDef()->GetPageWidthPixels());
    // The space between the two margins, less three pixels at each side.
    const Integer area = (p.X1 - marginRight - 3) - (p.X0 + marginLeft + 3);
    // Two columns give two dashes of equal width, with 10 pixels taken off before halving. An area
    // of 100 pixels would give 45 each.
    EXPECT_EQ(widths, (std::vector<Integer>{(area - 10) / 2, (area - 10) / 2}));

    ClickOn(d, d.rdbLandscape);
    // The turned page has another aspect, so the old rectangle no longer holds and is worked out
    // again.
    p = Fit(image, setup->PageDef());
    EXPECT_GT(p.X1 - p.X0, p.Y1 - p.Y0);
    EXPECT_LT(p.X1 - p.X0, image->Width());
    EXPECT_EQ(At(image, p.X0, p.Y0), ColorToRGB(clBlack));
    EXPECT_EQ(At(image, p.X1 - 1, p.Y1 - 1), ColorToRGB(clBlack));

    d.nbkPageSetup->SetActivePage(d.tsPaperSize);
    TestKit::ProcessMessages();
    const std::filesystem::path picture =
        std::filesystem::path(::testing::internal::GetArgvs()[0]).parent_path() / "page-setup.png";
    // Taken while the dialog is still open, with the paper size tab in front. The picture is saved
    // beside the test program and is not compared with anything.
    TestKit::SaveScreenshot(&d, picture.string());
    TestKit::Click(d.btnOK);
  });
}

class PageSetupPrint : public PageSetupDialogTest {
 protected:
  void SetUp() override {
    PageSetupDialogTest::SetUp();
    // The fixture below may have returned early, and its return does not stop this function, so
    // the state is checked once more.
    if (IsSkipped() || HasFatalFailure()) return;
    ppInstallPrintFlow();
  }
  // Takes the print flow out again, since it is set for the whole program and would otherwise stay
  // in place for later tests.
  void TearDown() override { ppSetProducerPrintFlow(nullptr); }
};

TEST_F(PageSetupPrint, MarginsChosenInTheDialogAreWhereThePrintedTextStarts) {
  auto* label = new TppLabel(&form);
  label->SetBand(detail);
  label->SetCaption("Payslip");
  // At zero the text begins right at the left margin, so its place on paper measures the margin.
  label->SetLeft(0);
  // Starts from another paper, so that a Letter page in the output can only come from the choice
  // made in the dialog.
  setup->SetPaperName("A4");
  Open([&](TppPageSetupDialog& d) {
    Choose(d.cbxPaperNames, "Letter");
    ClickOn(d, d.rdbLandscape);
    for (TEdit* margin : {d.edtMarginTop, d.edtMarginLeft}) Type(d, margin, "1");
    TestKit::Click(d.btnOK);
  });
  ASSERT_EQ(run.Result, mrOk);
  report->SetDeviceType("Printer");
  // Without this Print could stop at a dialog that nobody answers here.
  report->SetShowPrintDialog(false);
  report->Print();
  // The queue writes its output on its own time, so the file may not be there yet when Print
  // returns.
  ASSERT_TRUE(printtest::WaitForFile(Output("KovarPlain")));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(Output("KovarPlain"));
  ASSERT_GE(info.Pages, 1);
  // PDF sizes are in points, 72 to the inch: 11 x 72 = 792 wide and 8.5 x 72 = 612 high, which is
  // Letter on its side.
  EXPECT_NEAR(info.Sizes[0].first, 792, 1);
  EXPECT_NEAR(info.Sizes[0].second, 612, 1);
  // pdftotext -bbox: <word xMin="72.000" ...>Payslip</word>
  const std::string boxes = printtest::Run("pdftotext -bbox -f 1 -l 1 '" + Output("KovarPlain") + "' - 2>&1");
  const std::size_t word = boxes.find(">Payslip<");
  ASSERT_NE(word, std::string::npos) << boxes;
  // The attributes come before the word in its tag, so searching backwards from the word finds its
  // own xMin and not that of another word.
  const std::size_t xMin = boxes.rfind("xMin=\"", word);
  ASSERT_NE(xMin, std::string::npos);
  // Skips the six characters of the attribute's name, equals sign and quote; the number ends at
  // the closing quote. One inch of margin is 72 points.
  EXPECT_NEAR(std::stod(boxes.substr(xMin + 6)), 72.0, 1.0);
}

}  // namespace
