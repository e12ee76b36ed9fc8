// The rich edit's smaller services offscreen: finding in a range, character effects, bullets,
// the formatting rectangle in both modes, the transfer stream's blocks, borrowed buttons, the
// control's font as the default text's, and Enter handed to a grid around the control.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/TestKit.h"

namespace {

class RichEditHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 400, 300);
  }
  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
};

TEST_F(RichEditHelpersTest, FindingInARangeHonoursWholeWordsAndCase) {
  edit_->SetText("Pay payroll pay");
  struct Case {
    const char* text;
    Integer start, length, options, found;
  };
  const Case cases[] = {
      {"pay", 0, 15, 0, 0},  {"pay", 0, 15, 2, 4},  {"pay", 0, 15, 3, 12}, {"pay", 1, 15, 1, 12},
      {"pay", 5, 6, 0, -1},  {"roll", 0, 15, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit_->FindTextInRange(c.text, c.start, c.length, c.options), c.found)
        << c.text << " from " << c.start << " options " << c.options;
}

TEST_F(RichEditHelpersTest, EffectsTurnOnAndOffAloneAndBulletsHangBy720Twips) {
  edit_->SetText("some text");
  edit_->SetSelStart(0);
  edit_->SetSelLength(4);
  edit_->SelAttributes()->SetStyle({fsItalic});
  edit_->ToggleSelectionEffect(0, true);
  edit_->ToggleSelectionEffect(2, true);
  EXPECT_EQ(edit_->SelAttributes()->Style(), (TFontStyles{fsBold, fsItalic, fsUnderline}));
  edit_->ToggleSelectionEffect(1, false);
  edit_->ToggleSelectionEffect(7, true);  // no such effect
  EXPECT_EQ(edit_->SelAttributes()->Style(), (TFontStyles{fsBold, fsUnderline}));

  edit_->SetBullet(true);
  Integer offset = -1, right = -1, start = -1;
  edit_->HandleNeeded();
  edit_->GetParagraphIndents(offset, right, start);
  EXPECT_EQ(edit_->Paragraph()->Numbering(), nsBullet);
  EXPECT_EQ(offset, 720);
  edit_->SetBullet(false);
  EXPECT_EQ(edit_->Paragraph()->Numbering(), nsNone);
}

TEST_F(RichEditHelpersTest, TheFormattingRectangleFollowsTheWindowOrThePrintedWidth) {
  form_->Show();
  edit_->HandleNeeded();
  TestKit::ProcessMessages();
  TRect r;
  edit_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // Margin 3, moved by the margin less one; 2 below a border; 4 and 2 in from the far edges.
  EXPECT_EQ(r, Rect(5, 2, 396, 298));
  edit_->SetBounds(10, 10, 300, 200);
  edit_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, Rect(5, 2, 296, 198));

  // The printed width: margins of an inch each, or the same in centimetres.
  edit_->SetEditWidth(rewPrinterSize);
  TRect inches;
  edit_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inches));
  EXPECT_EQ(inches.Left, 3);
  EXPECT_GT(inches.Right, 300) << "wider than the window";
  edit_->SetMeasurementUnits(muCentimeters);
  edit_->PrintMargins()->SetLeft(2.54);
  edit_->PrintMargins()->SetRight(2.54);
  edit_->UpdateFormatRect();
  TRect centimetres;
  edit_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&centimetres));
  EXPECT_EQ(centimetres, inches);
  edit_->PrintMargins()->SetRight(5.08);
  edit_->UpdateFormatRect();
  edit_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&centimetres));
  EXPECT_EQ(centimetres.Right, inches.Right - 96) << "an inch less at 96 pixels to the inch";
}

TEST_F(RichEditHelpersTest, SelectionFontsAndContentCopiesKeepEveryAttribute) {
  edit_->SetText("plain words");
  edit_->SetSelStart(6);
  edit_->SetSelLength(5);
  edit_->SetSelectionFont("Arial", 12, clRed, {fsBold, fsStrikeOut});
  edit_->SetSelStart(8);
  EXPECT_EQ(edit_->SelAttributes()->Name(), "Arial");
  EXPECT_EQ(edit_->SelAttributes()->Size(), 12);
  EXPECT_EQ(edit_->SelAttributes()->Color(), clRed);
  EXPECT_EQ(edit_->SelAttributes()->Style(), (TFontStyles{fsBold, fsStrikeOut}));

  TwwCustomRichEdit target(nullptr);
  target.SetText("old");
  edit_->SetMaxLength(20);
  target.SetMaxLength(11);
  TwwCustomRichEdit::CopyRichContent(edit_, &target);
  EXPECT_EQ(target.Text(), "plain words");
  EXPECT_EQ(target.MaxLength(), 11) << "raised for the copy only";
  target.SetSelStart(8);
  EXPECT_EQ(target.SelAttributes()->Style(), (TFontStyles{fsBold, fsStrikeOut}));
  EXPECT_EQ(target.SelAttributes()->Color(), clRed);
}

TEST(RichMemoryStreamTest, GrowsInWholeBlocksAndFreesAtZero) {
  TwwRichMemoryStream stream;
  const Byte one = 1;
  stream.WriteBuffer(&one, 1);
  EXPECT_EQ(stream.Capacity(), 131072);
  stream.SetSize(131073);
  EXPECT_EQ(stream.Capacity(), 262144);
  stream.SetSize(5'000'000);
  EXPECT_EQ(stream.Capacity() % 131072, 0);
  EXPECT_GE(stream.Capacity(), 5'000'000);
  stream.SetCapacity(0);
  EXPECT_EQ(stream.Capacity(), 0);
}

TEST_F(RichEditHelpersTest, ABorrowedButtonIsHiddenAndForgottenWhenFreed) {
  auto* button = new TSpeedButton(form_.get());
  button->SetParent(form_.get());
  edit_->SetUserSpeedButton1(button);
  EXPECT_FALSE(button->Visible());
  delete button;
  EXPECT_EQ(edit_->UserSpeedButton1(), nullptr);
}

TEST_F(RichEditHelpersTest, TheControlsFontBecomesTheDefaultTexts) {
  edit_->Font()->SetName("Courier New");
  edit_->Font()->SetSize(14);
  edit_->Font()->SetStyle({fsBold});
  EXPECT_EQ(edit_->DefAttributes()->Name(), "Courier New");
  EXPECT_EQ(edit_->DefAttributes()->Size(), 14);
  EXPECT_TRUE(edit_->DefAttributes()->Style().Contains(fsBold));
}

// Counts the keys a grid is given.
class KeyCountingGrid : public TStringGrid {
  KOVAR_CLASS(KeyCountingGrid, TStringGrid)
  using TStringGrid::TStringGrid;
  int Returns = 0, Tabs = 0;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override {
    if (Key == VK_RETURN) ++Returns;
    if (Key == VK_TAB) ++Tabs;
    TStringGrid::KeyDown(Key, Shift);
  }
};

TEST_F(RichEditHelpersTest, InAGridEnterAndTabGoToTheGridUnlessTheEditWantsThem) {
  auto* grid = new KeyCountingGrid(form_.get());
  grid->SetParent(form_.get());
  grid->SetBounds(0, 0, 480, 380);
  edit_->SetParent(grid);
  edit_->SetBounds(5, 5, 200, 60);
  form_->Show();
  TestKit::Focus(edit_);
  edit_->SetWantReturns(false);
  edit_->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(grid->Returns, 1);
  EXPECT_TRUE(grid->Focused());

  TestKit::Focus(edit_);
  edit_->SetWantReturns(true);
  edit_->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(grid->Returns, 1) << "the edit keeps Enter it wants";
  grid->SetOptions(grid->Options() - goTabs);
  edit_->Perform(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(grid->Tabs, 0) << "Tab stays unless the grid moves by it";
  grid->SetOptions(grid->Options() + goTabs);
  edit_->Perform(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(grid->Tabs, 1);
}

}  // namespace
