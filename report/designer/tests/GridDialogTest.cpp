// The grid options dialog as the designer window opens it: sizes outside 2 to 128 are refused
// with the axis's own message and keep the dialog open.
#include "report/designer/dialogs/GridDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "report/designer/tests/DialogRun.h"

namespace {

// The four values stand in for the designer window's stored grid state. A test sets them before
// Open, and after it they hold what the window would have taken back.
class GridDialogTest : public ::testing::Test {
 protected:
  GridDialogTest() { EnsureGuiApplication(); }

  // Fills the dialog from the window's state and takes the state back after OK.
  void Open(const std::function<void(TppGridDialog&)>& act) {
    run.ShowFrom<TppGridDialog>(
        [this] {
          // The form is made through the base class and belongs to this lambda, so a test must not
          // keep its dialog reference past Open.
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomGridDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomGridDialog*>(form.get());
          // A failed ASSERT leaves only this lambda. The count of shown dialogs is checked after
          // it as well.
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SnapToGrid = snap;
          dialog->DisplayGrid = display;
          dialog->GridSizeX = x;
          dialog->GridSizeY = y;
          // Any result but mrOk returns before the copying below, so a cancelled dialog leaves the
          // window's state alone.
          if (dialog->ShowModal() != mrOk) return;
          snap = dialog->SnapToGrid;
          display = dialog->DisplayGrid;
          x = dialog->GridSizeX;
          y = dialog->GridSizeY;
        },
        act);
    EXPECT_EQ(run.Shown, 1);
  }

  bool snap = true, display = false;
  Integer x = 0, y = 16;
  TDialogRun run;
};

}  // namespace

TEST_F(GridDialogTest, SizesOutsideTwoTo128AreRefusedAndOkWaitsForAGoodOne) {
  Open([](TppGridDialog& d) {
    EXPECT_EQ(d.Caption(), "Grid Options");
    EXPECT_EQ(d.edtXGridSize->Text(), "8") << "a stored 0 opens as 8";
    EXPECT_EQ(d.edtYGridSize->Text(), "16");
    // 1 and 129 lie just outside the range, 2 and 128 are its ends, and "x" is no number. The good
    // values come last, so Y ends at 128.
    for (auto [typed, valid] : {std::pair<const char*, bool>{"1", false}, {"129", false}, {"x", false}, {"2", true},
                                {"128", true}}) {
      TypeInto(d.edtYGridSize, typed, false);
      // Return checks the size without closing the dialog, even for a good one, so the loop can
      // type the next.
      TestKit::PressKey(VK_RETURN);
      EXPECT_EQ(d.Valid, valid) << typed;
    }
    // A typed 0 is refused, although a stored 0 opened as 8.
    TypeInto(d.edtXGridSize, "0", false);
    TestKit::Click(d.btnOK);
    EXPECT_EQ(d.ModalResult(), mrNone) << "the refused size keeps the dialog open";
    TypeInto(d.edtXGridSize, "12", false);
    TestKit::Click(d.cbxDisplayGrid);
    TestKit::Click(d.btnOK);
  });
  const String yMessage = "Grid size Y must be an integer between 2 and 128.";
  const String xMessage = "Grid size X must be an integer between 2 and 128.";
  // In order: "1", "129" and "x" in Y, then "0" in X when OK was clicked.
  EXPECT_EQ(run.Texts(), (std::vector<String>{yMessage, yMessage, yMessage, xMessage}));
  EXPECT_EQ(run.Messages[0].DialogType, mtError);
  EXPECT_EQ(this->x, 12);
  EXPECT_EQ(this->y, 128);
  EXPECT_TRUE(display);
  EXPECT_TRUE(snap);
}

// Leaving a bad size for Cancel checks nothing: no box, and the four values stay as put in.
TEST_F(GridDialogTest, CancelAfterABadSizeShowsNoBoxAndKeepsTheValues) {
  x = 20;
  Open([](TppGridDialog& d) {
    TypeInto(d.edtXGridSize, "abc", false);
    TestKit::Click(d.btnCancel);
    EXPECT_EQ(d.ModalResult(), mrCancel);
    // The edit holds "abc" by now, but the dialog's own value is still the 20 it was given.
    EXPECT_EQ(d.GridSizeX, 20);
    EXPECT_EQ(d.GridSizeY, 16);
    EXPECT_TRUE(d.SnapToGrid);
    EXPECT_FALSE(d.DisplayGrid);
  });
  EXPECT_TRUE(run.Messages.empty());
}

TEST_F(GridDialogTest, ClickingASizeLabelFocusesItsEdit) {
  Open([](TppGridDialog& d) {
    for (auto [label, edit] : {std::pair<TLabel*, TEdit*>{d.lblXGridSize, d.edtXGridSize}, {d.lblYGridSize, d.edtYGridSize}}) {
      TestKit::Click(label);
      EXPECT_EQ(d.ActiveControl(), edit) << label->Caption();
    }
    TestKit::Click(d.btnCancel);
  });
}
