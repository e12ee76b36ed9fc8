// The paragraph and tab dialogs offscreen, answered by the responder: what they show for the
// selection's paragraph, what OK accepts or refuses (and which box then takes the focus), and
// the paragraph format written back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/tests/RichEditFormFixture.h"
#include "controls/composite/RichEditDialogs.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "controls/composite/DBComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RichEditMessages.h"

namespace {

// Drives the paragraph and tab dialogs through the edit's own Execute calls and compares the text
// in their boxes with the twips stored in the document. A test selects the text and sets a known
// paragraph format, then hands Run an act that plays the user inside the modal call. Run turns a
// refusal into Cancel, so its answer and the focused control's name tell accepted from refused.
// After an accepted dialog the test reads the format back from the edit. One last test checks the
// measure parsing by itself, with no form.
class RichEditDialogsTest : public RichEditFormFixture {
 protected:
  void SetUp() override {
    RichEditFormFixture::SetUp();
    edit_->SetText("gross pay");
  }

  // Runs a dialog: Act fills it in and presses OK; when OK leaves it open, the focused
  // control's name is noted and Cancel closes it. Answers what the Execute call answered.
  template <typename Dialog>
  bool Run(bool (TwwCustomRichEdit::*execute)(), const std::function<void(Dialog&)>& act, String* focused = nullptr) {
    TwwCustomRichEdit* edit = edit_;
    int shown = 0;
    // The responder is called while the Execute call below is still running, so act works on the
    // live dialog. It has to be in place before that call is made.
    TModalResponderScope scope([&](TModalRequest& r) {
      ++shown;
      ASSERT_EQ(r.Kind, mkForm);
      auto* dialog = dynamic_cast<Dialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
      // A result of mrNone after act means that OK refused the input. An act that pressed Cancel
      // itself has already set a result and skips this branch, and focused then stays as the
      // caller left it.
      if (dialog->ModalResult() == mrNone) {
        if (focused && dialog->ActiveControl()) *focused = dialog->ActiveControl()->Name();
        dialog->SetModalResult(mrCancel);
      }
    });
    const bool answer = (edit->*execute)();
    // Without this count a dialog that never appeared would look like a refused one, and the
    // expectations inside act would be skipped unnoticed.
    EXPECT_EQ(shown, 1);
    return answer;
  }

};

using ParagraphAct = std::function<void(TwwRichParagraphDialog&)>;

TEST_F(RichEditDialogsTest, ParagraphDialogShowsAndWritesIndentsAndSpacing) {
  struct Case {
    const char* name;
    TwwMeasurementUnits units;
    // The offset is how far the later lines stand to the right of the first, and start is the
    // first line's own indent. The dialog shows them differently: Left is start + offset and First
    // Line is -offset, so 720 and 0 appear as 0.5'' and -0.5''.
    Integer offset, start, right, before;  // the paragraph before, in twips
    ParagraphAct act;
    const char* refusedBox;                  // empty when OK closes the dialog
    // ruleAfter is the rich edit's bLineSpacingRule: 0 single, 1 one and a half, 2 double, 4 an
    // exact height in twips, 5 a multiple counted in twentieths of a line. A spacingAfter of 0
    // means that the height isn't compared.
    Integer offsetAfter, startAfter, rightAfter, beforeAfter, ruleAfter, spacingAfter;
  };
  const Case cases[] = {
      {"bullet hang kept", muInches, 720, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         EXPECT_EQ(d.LeftEdit->Text(), "0.5''");
         EXPECT_EQ(d.FirstLineEdit->Text(), "-0.5''");
         d.OKBtn->Click();
       },
       "", 720, 0, 0, 0, 0, 0},
      {"empty Before is none", muInches, 0, 1440, 0, 240,
       [](TwwRichParagraphDialog& d) {
         EXPECT_EQ(d.LeftEdit->Text(), "1''");
         // 240 / 1440 is 0.1667, shown rounded to two places.
         EXPECT_EQ(d.BeforeParagraphEdit->Text(), "0.17''");
         // An empty box counts as zero and not as "leave unchanged": the 240 twips set beforehand
         // must be gone after OK.
         d.BeforeParagraphEdit->SetText("");
         d.RightEdit->SetText("");
         d.OKBtn->Click();
       },
       "", 0, 1440, 0, 0, 0, 0},
      {"not a number in Right", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.RightEdit->SetText("abc");
         d.OKBtn->Click();
       },
       "RightEdit", 0, 0, 0, 0, 0, 0},
      {"beyond 22 inches", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LeftEdit->SetText("23");
         d.OKBtn->Click();
       },
       "LeftEdit", 0, 0, 0, 0, 0, 0},
      {"first line left of the margin", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         // Each value is acceptable alone, but together they put the first line at 0.5 - 1 = -0.5
         // inch. The refusal falls on the First Line box, not on Left.
         d.LeftEdit->SetText("0.5''");
         d.FirstLineEdit->SetText("-1''");
         d.OKBtn->Click();
       },
       "FirstLineEdit", 0, 0, 0, 0, 0, 0},
      {"centimetres with a hanging first line", muCentimeters, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LeftEdit->SetText("2 cm");
         d.FirstLineEdit->SetText("-1 cm");
         d.RightEdit->SetText("1cm");
         d.OKBtn->Click();
       },
       // 1 cm = 1440 / 2.54 = 566.9 → 566 twips, 2 cm → 1133
       "", 566, 1133 - 566, 566, 0, 0, 0},
      {"multiple 1.5", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LineSpacingComboBox->SetItemIndex(5);
         // Picking the multiple rule fills in a factor of 1 before anything is typed.
         EXPECT_EQ(d.WithinParagraphEdit->Text(), "1");
         d.WithinParagraphEdit->SetText("1.5");
         d.OKBtn->Click();
       },
       // the document keeps 1.5 times as its "1.5 lines" rule
       "", 0, 0, 0, 0, 1, 0},
      {"multiple 3", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LineSpacingComboBox->SetItemIndex(5);
         // Three lines at 20 units each give the expected 60. No simpler rule stands for a factor
         // of 3, so rule 5 stays.
         d.WithinParagraphEdit->SetText("3");
         d.OKBtn->Click();
       },
       "", 0, 0, 0, 0, 5, 60},
      {"multiple with an empty factor", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LineSpacingComboBox->SetItemIndex(5);
         d.WithinParagraphEdit->SetText("");
         d.OKBtn->Click();
       },
       "", 0, 0, 0, 0, 0, 0},  // once: single
      {"typing a factor under single switches to multiple", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.WithinParagraphEdit->SetText("2");
         EXPECT_EQ(d.LineSpacingComboBox->ItemIndex(), 5);
         d.OKBtn->Click();
       },
       "", 0, 0, 0, 0, 2, 0},  // twice: double
      {"exactly a sixth of an inch", muInches, 0, 0, 0, 0,
       [](TwwRichParagraphDialog& d) {
         d.LineSpacingComboBox->SetItemIndex(4);
         EXPECT_EQ(d.WithinParagraphEdit->Text(), "0.16''");
         d.OKBtn->Click();
       },
       "", 0, 0, 0, 0, 4, 230},  // 0.16 × 1440 = 230.4
  };
  for (const Case& c : cases) {
    edit_->SetMeasurementUnits(c.units);
    edit_->SelectAll();
    // The last three measures go in as start, right, offset, which is not the order of the Case
    // fields. Setting them anew in each round keeps one case's indents out of the next.
    edit_->SetParagraphFormat(0x1DD, "Left", 0, 0, 0, c.before, nullptr, 0, c.start, c.right, c.offset, false);
    String focused;
    const bool ok = Run<TwwRichParagraphDialog>(&TwwCustomRichEdit::ExecuteParagraphDialog, c.act, &focused);
    // refusedBox serves twice: empty means that OK must succeed, otherwise it names the box that
    // must hold the focus.
    EXPECT_EQ(ok, String(c.refusedBox).empty()) << c.name;
    EXPECT_EQ(focused, c.refusedBox) << c.name;
    // A refused case ends here, so the values after refusedBox in its row are never compared.
    if (!ok) continue;
    const PARAFORMAT2 pf = edit_->GetParagraphFormat();
    EXPECT_EQ(pf.dxOffset, c.offsetAfter) << c.name;
    EXPECT_EQ(pf.dxStartIndent, c.startAfter) << c.name;
    EXPECT_EQ(pf.dxRightIndent, c.rightAfter) << c.name;
    EXPECT_EQ(pf.dySpaceBefore, c.beforeAfter) << c.name;
    EXPECT_EQ(pf.bLineSpacingRule, c.ruleAfter) << c.name;
    if (c.spacingAfter != 0) {
      EXPECT_EQ(pf.dyLineSpacing, c.spacingAfter) << c.name;
    }
  }
}

TEST_F(RichEditDialogsTest, ParagraphDialogOnVersionOneDisablesSpacingAndShowsAlignment) {
  edit_->SelectAll();
  edit_->SetParagraphFormat(1, "Center", 0, 0, 0, 0, nullptr, 0, 0, 0, 0, false);
  // The alignment is set first, then the version is lowered, so the dialog opens on a centred
  // paragraph under version 1.
  edit_->SetRichEditVersion(1);
  Run<TwwRichParagraphDialog>(&TwwCustomRichEdit::ExecuteParagraphDialog, [](TwwRichParagraphDialog& d) {
    EXPECT_EQ(d.AlignmentCombo->Text(), "Center");
    EXPECT_EQ(d.Caption(), "Paragraph");
    EXPECT_EQ(d.BeforeParagraphEdit->Text(), "0");
    // The element type is spelled out because the braces mix edit boxes with a combo box, and no
    // common type could be deduced from them.
    for (TWinControl* box : std::initializer_list<TWinControl*>{d.BeforeParagraphEdit, d.AfterParagraphEdit,
                                                                 d.WithinParagraphEdit, d.LineSpacingComboBox})
      EXPECT_FALSE(box->Enabled()) << box->Name();
    EXPECT_EQ(d.LineSpacingComboBox->Text(), "Single");
    d.CancelBtn->Click();
  });
}

TEST_F(RichEditDialogsTest, TabDialogKeepsStopsSortedOnceAndWithinRange) {
  edit_->SelectAll();
  const Integer tabs[] = {2880};
  edit_->SetParagraphFormat(1 << 5, "", 0, 0, 0, 0, tabs, 1, 0, 0, 0, false);
  ASSERT_TRUE(Run<TwwRichTabDialog>(&TwwCustomRichEdit::ExecuteTabDialog, [](TwwRichTabDialog& d) {
    EXPECT_EQ(d.ListBox1->Items()->Text(), "2''\r\n");
    // Starting from 2'', the first entry adds a stop, "1" is the same position again and is
    // dropped, "23" lies past the 22 inch limit, "0.5" must sort to the front, and "abc" is no
    // number.
    for (const char* typed : {"1''", "1", "23", "0.5", "abc"}) {
      d.Edit1->SetText(typed);
      d.Button1->Click();
    }
    EXPECT_EQ(d.ListBox1->Items()->Text(), "0.5''\r\n1''\r\n2''\r\n");
    EXPECT_EQ(d.Edit1->Text(), "abc");  // refused entries stay in the edit
    // OK also checks what is still in the edit, so the leftover "abc" would keep the dialog open.
    d.Edit1->SetText("");
    d.OKButton->Click();
  }));
  PARAFORMAT2 pf = edit_->GetParagraphFormat();
  ASSERT_EQ(pf.cTabCount, 3);
  EXPECT_EQ(std::vector<Integer>(pf.rgxTabs, pf.rgxTabs + 3), (std::vector<Integer>{720, 1440, 2880}));

  // OK with an invalid position keeps the dialog open on the edit.
  String focused;
  EXPECT_FALSE(Run<TwwRichTabDialog>(
      &TwwCustomRichEdit::ExecuteTabDialog,
      [](TwwRichTabDialog& d) {
        d.Edit1->SetText("23''");
        d.OKButton->Click();
      },
      &focused));
  EXPECT_EQ(focused, "Edit1");

  // Clear All, then OK: no tab stops.
  ASSERT_TRUE(Run<TwwRichTabDialog>(&TwwCustomRichEdit::ExecuteTabDialog, [](TwwRichTabDialog& d) {
    d.Button4->Click();
    d.OKButton->Click();
  }));
  EXPECT_EQ(edit_->GetParagraphFormat().cTabCount, 0);
}

TEST_F(RichEditDialogsTest, TabDialogEnterSetsOrConfirmsAndClearRemovesTheSelected) {
  edit_->SelectAll();
  ASSERT_TRUE(Run<TwwRichTabDialog>(&TwwCustomRichEdit::ExecuteTabDialog, [](TwwRichTabDialog& d) {
    d.Edit1->SetText("1.5");
    // The key is assigned again before each call, so nothing a call does to the variable carries
    // over into the next.
    char key = '\r';
    d.EditKeyPress(d.Edit1, key);
    d.Edit1->SetText("3");
    key = '\r';
    d.EditKeyPress(d.Edit1, key);
    EXPECT_EQ(d.ListBox1->Items()->Text(), "1.5''\r\n3''\r\n");
    // Enter with a position in the edit adds the stop and leaves the dialog open.
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.ListBox1->SetSelected(0, true);
    d.Button2->Click();
    key = '\r';
    // Had Enter not confirmed here, Run would cancel the dialog and the surrounding ASSERT_TRUE
    // would fail.
    d.EditKeyPress(d.Edit1, key);  // an empty edit: Enter confirms
  }));
  PARAFORMAT2 pf = edit_->GetParagraphFormat();
  ASSERT_EQ(pf.cTabCount, 1);
  // Item 0, the 1.5'' stop, was cleared. The remaining 3'' is 3 × 1440 twips.
  EXPECT_EQ(pf.rgxTabs[0], 4320);
}

TEST(RichDialogMeasureTextTest, TrailingUnitsAndBlanksGo) {
  struct Case {
    const char* text;
    const char* trimmed;
    bool valid;
  };
  // Trimming works from the end and knows the characters of cm and '' but not "in": "abc" loses
  // its c, while "1 in" stays whole and is therefore invalid. Empty text is valid, which is what
  // lets an empty box mean zero.
  for (const Case& c : {Case{"1.5 cm ", "1.5", true}, Case{"2''", "2", true}, Case{"", "", true},
                        Case{"abc", "ab", false}, Case{"-0.5''", "-0.5", true}, Case{"1 in", "1 in", false}}) {
    EXPECT_EQ(RichDialogMeasureText(c.text), c.trimmed) << c.text;
    EXPECT_EQ(RichDialogMeasureTextValid(c.text), c.valid) << c.text;
  }
}

}  // namespace
