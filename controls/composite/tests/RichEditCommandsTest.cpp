// The rich edit's own commands offscreen, answered by the responder: the context menu as the
// options, read-only state and selection shape it, find and replace through the system dialogs
// (wrap once, no-more-matches, Replace All), and the font dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/tests/RichEditFormFixture.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"

namespace {

// Exercises the rich edit's context menu, its find and replace dialogs and its font dialog with
// scripted answers. OpenMenu() pops the menu up, which brings the items' visibility, enabling and
// marks up to date, and returns the visible captions; Item() then reads one item's state. For
// searches, a SearchScript hands the dialogs one visit after another and keeps the requests it
// saw, and a further Execute() on an open dialog stands for another press in it. A script has to
// live as long as the scope that uses its responder.
class RichEditCommandsTest : public RichEditFormFixture {
 protected:
  // The captions of the items the menu shows after opening it, "|"-separated.
  String OpenMenu() {
    TModalResponderScope scope([](TModalRequest& r) {
      EXPECT_EQ(r.Kind, mkMenu);
      r.Result = 0;
    });
    TPopupMenu* menu = edit_->OwnPopupMenu();
    menu->Popup(0, 0);
    String shown;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      TMenuItem* item = menu->Items()->Items(i);
      // Hidden items stay in the menu, so they have to be skipped; a separator counts as an item
      // with the caption "-".
      if (!item->Visible()) continue;
      if (!shown.empty()) shown += "|";
      shown += item->Caption();
    }
    return shown;
  }
  TMenuItem* Item(const String& caption) { return edit_->OwnPopupMenu()->Items()->Find(caption); }

};

TEST_F(RichEditCommandsTest, TheOwnMenuIsTheControlsPopupMenu) {
  ASSERT_NE(edit_->OwnPopupMenu(), nullptr);
  EXPECT_EQ(edit_->PopupMenu(), edit_->OwnPopupMenu());
  EXPECT_EQ(edit_->OwnPopupMenu()->Items()->Count(), 20);
}

// A separator appears only between groups that both have a visible item, so Edit alone has none
// and Bold with Find has one. Read-only turns &Edit into &View and drops the formatting items and
// Replace, but keeps Cut and Paste in sight. Spell check and insert object add no item even when
// asked for.
TEST_F(RichEditCommandsTest, ContextMenuFollowsOptionsReadOnlyAndSelection) {
  struct Case {
    const char* name;
    TwwRichEditPopupOptions options;
    bool readOnly;
    const char* shown;
  };
  // 0x7FFF sets fifteen option bits and 0x7F8F leaves out three of them, bits 4 to 6; the first
  // two cases differ by just Bold, Italic and Underline.
  const TwwRichEditPopupOptions defaults = TwwRichEditPopupOptions::FromBits(0x7F8F);
  const Case cases[] = {
      {"defaults", defaults, false,
       "&Edit|-|Cu&t|&Copy|&Paste|-|&Font|&Bullet Style|P&aragraph|&Tabs|-|Fin&d|&Replace"},
      {"every option", TwwRichEditPopupOptions::FromBits(0x7FFF), false,
       "&Edit|-|Cu&t|&Copy|&Paste|-|B&old|&Italic|&Underline|-|&Font|&Bullet Style|P&aragraph|&Tabs|-|Fin&d|"
       "&Replace"},
      {"read-only", defaults, true, "&View|-|Cu&t|&Copy|&Paste|-|Fin&d"},
      {"read-only keeps no Bold", TwwRichEditPopupOptions{rpoPopupBold, rpoPopupCopy}, true, "&Copy"},
      {"find and replace only", TwwRichEditPopupOptions{rpoPopupFind, rpoPopupReplace}, false, "Fin&d|&Replace"},
      {"bold then find", TwwRichEditPopupOptions{rpoPopupBold, rpoPopupFind}, false, "B&old|-|Fin&d"},
      {"font with spell check", TwwRichEditPopupOptions{rpoPopupFont, rpoPopupMSWordSpellCheck}, false, "&Font"},
      {"tabs with insert object", TwwRichEditPopupOptions{rpoPopupTabs, rpoPopupInsertObject}, false, "&Tabs"},
      {"edit alone", TwwRichEditPopupOptions{rpoPopupEdit}, false, "&Edit"},
      {"edit and paste", TwwRichEditPopupOptions{rpoPopupEdit, rpoPopupPaste}, false, "&Edit|-|&Paste"},
  };
  edit_->SetText("pay slip");
  for (const Case& c : cases) {
    edit_->SetPopupOptions(c.options);
    edit_->SetReadOnly(c.readOnly);
    edit_->SetSelStart(0);
    edit_->SetSelLength(3);
    EXPECT_EQ(OpenMenu(), c.shown) << c.name;
    // Opening the menu must not write back what it hid: in read-only state the options still hold
    // Bold though no item shows it.
    EXPECT_EQ(edit_->PopupOptions(), c.options) << c.name;
  }
}

TEST_F(RichEditCommandsTest, CutCopyAndPasteEnableByStateAndMarksFollowTheSelection) {
  edit_->SetText("pay slip");
  edit_->SetPopupOptions(TwwRichEditPopupOptions::FromBits(0x7FFF));
  struct Case {
    bool readOnly;
    Integer length;
    bool cut, copy;
  };
  // Cut needs a selection and a writable control, Copy only a selection; the second and third rows
  // each take away one of the two.
  for (const Case& c : {Case{false, 3, true, true}, Case{false, 0, false, false}, Case{true, 3, false, true}}) {
    edit_->SetReadOnly(c.readOnly);
    edit_->SetSelStart(0);
    edit_->SetSelLength(c.length);
    OpenMenu();
    const TMenuItem* cut = Item(GlobalIntl->RichEdit()->PopupMenuLabels()->CutCaption);
    const TMenuItem* copy = Item(GlobalIntl->RichEdit()->PopupMenuLabels()->CopyCaption);
    EXPECT_EQ(cut->Enabled(), c.cut) << c.readOnly << " " << c.length;
    EXPECT_EQ(copy->Enabled(), c.copy) << c.readOnly << " " << c.length;
    if (c.readOnly) {
      EXPECT_FALSE(Item("&Paste")->Enabled());
    }
  }

  edit_->SetReadOnly(false);
  edit_->SetSelStart(0);
  edit_->SetSelLength(3);
  edit_->ToggleSelectionEffect(1, true);
  edit_->SetBullet(true);
  // The marks are read from the selection when the menu opens, so it is opened again after the
  // formatting.
  OpenMenu();
  EXPECT_FALSE(Item("B&old")->Checked());
  EXPECT_TRUE(Item("&Italic")->Checked());
  EXPECT_TRUE(Item("&Bullet Style")->Checked());

  // The Bold item turns bold on for the selection and takes its mark.
  Item("B&old")->Click();
  EXPECT_TRUE(edit_->SelAttributes()->Style().Contains(fsBold));
  EXPECT_TRUE(Item("B&old")->Checked());
  Item("&Bullet Style")->Click();
  EXPECT_EQ(edit_->Paragraph()->Numbering(), nsNone);
}

TEST_F(RichEditCommandsTest, CaptionsComeAgainFromTheSettingsAfterLoading) {
  TwwRichEditPopupMenuLabels* labels = GlobalIntl->RichEdit()->PopupMenuLabels();
  // GlobalIntl is shared beyond this test, so the caption is saved and put back; EXPECT does not
  // end the test, so the last line runs even when the check fails.
  const String saved = labels->FindCaption;
  labels->FindCaption = "&Search";
  edit_->Loaded();
  EXPECT_NE(Item("&Search"), nullptr);
  labels->FindCaption = saved;
}

// One visit to an open find or replace dialog: the user types Text (and Replacement) and
// presses the button the option bits name; an empty text closes the dialog.
struct SearchVisit {
  String Text, Replacement;
  TFindOptions Pressed;
};

struct SearchScript {
  std::vector<SearchVisit> Visits;
  std::vector<TModalRequest> Seen;
  size_t next = 0;
  TModalResponder Responder() {
    return [this](TModalRequest& r) {
      // Copied before anything is answered, so Seen shows the request as the dialog made it, with
      // its starting text in Value and its options in Index.
      Seen.push_back(r);
      if (r.Kind == mkMessage) return;
      ASSERT_LT(next, Visits.size()) << "unexpected dialog " << r.Caption;
      const SearchVisit& visit = Visits[next++];
      if (visit.Text.empty()) {
        r.Result = mrCancel;
        return;
      }
      r.Value = visit.Text;
      r.Value2 = visit.Replacement;
      r.Index = static_cast<Integer>(visit.Pressed.Bits());
      r.Result = mrOk;
    };
  }
  int Messages() const {
    int count = 0;
    for (const TModalRequest& r : Seen) count += r.Kind == mkMessage;
    return count;
  }
};

// Matches stand at 0, 3 and 6 and the search starts at 4: it finds 6, wraps to 0, then 3, and the
// fourth press would pass the start, so it reports instead. The -1 marks that press.
TEST_F(RichEditCommandsTest, FindNextWrapsOnceAndStopsWhereTheSearchBegan) {
  edit_->SetText("ab ab ab");
  edit_->SetSelStart(4);
  edit_->SetSelLength(0);
  SearchScript script;
  script.Visits.assign(4, SearchVisit{"ab", "", {frFindNext}});
  script.Visits.push_back(SearchVisit{});
  TModalResponderScope scope(script.Responder());

  edit_->ExecuteFindDialog();
  ASSERT_EQ(script.Seen.size(), 1u);
  EXPECT_EQ(script.Seen[0].Kind, mkFind);
  EXPECT_EQ(TFindOptions::FromBits(static_cast<std::uint64_t>(script.Seen[0].Index)), TFindOptions{frHideUpDown});
  // The selection stays visible while the dialog is open, so the match can be seen; closing puts
  // HideSelection back.
  EXPECT_FALSE(edit_->HideSelection());
  std::vector<Integer> selections{edit_->SelStart()};
  for (int press = 0; press < 3; ++press) {
    edit_->FindDialog()->Execute();
    selections.push_back(script.Messages() ? -1 : edit_->SelStart());
  }
  EXPECT_EQ(selections, (std::vector<Integer>{6, 0, 3, -1}));
  ASSERT_EQ(script.Messages(), 1);
  EXPECT_EQ(script.Seen.back().Text, "No more matches found");

  EXPECT_EQ(edit_->SelLength(), 2);
  edit_->FindDialog()->Execute();  // closes
  EXPECT_FALSE(edit_->FindDialog()->Visible());
  EXPECT_TRUE(edit_->HideSelection());
}

TEST_F(RichEditCommandsTest, AControlFreedWithItsFindDialogOpenLeavesNothingBehind) {
  edit_->SetText("ab ab");
  SearchScript script;
  // There is no closing visit, so the dialog is still open when the form goes, and one more dialog
  // request would fail the script's check.
  script.Visits = {SearchVisit{"ab", "", {frFindNext}}};
  TModalResponderScope scope(script.Responder());
  edit_->ExecuteFindDialog();
  ASSERT_TRUE(edit_->FindDialog()->Visible());
  form_.reset();  // frees the control, its dialogs and its menu
}

TEST_F(RichEditCommandsTest, FindTakesASelectionWithoutLineBreakAsItsText) {
  edit_->SetText("net pay\rgross");
  SearchScript script;
  script.Visits = {SearchVisit{}, SearchVisit{}};
  TModalResponderScope scope(script.Responder());
  edit_->SetSelStart(4);
  edit_->SetSelLength(3);
  edit_->ExecuteFindDialog();
  EXPECT_EQ(script.Seen.back().Value, "pay");
  edit_->SetSelStart(4);
  // Six characters from 4 are "pay", the break and "gr", so this selection is not taken as the
  // find text.
  edit_->SetSelLength(6);
  edit_->ExecuteFindDialog();
  EXPECT_EQ(script.Seen.back().Value, "");  // no search yet: the last find text is empty
}

TEST_F(RichEditCommandsTest, ReplaceAllReplacesEveryMatchAndSaysSoOnce) {
  struct Case {
    const char* text;
    Integer caret;
    const char* find;
    const char* replacement;
    const char* result;
  };
  // From caret 4 the matches before it are replaced too. In abab the search goes on after the
  // inserted x, giving xx. An empty replacement leaves just the two spaces, and with no match the
  // text stays, yet one message still comes.
  const Case cases[] = {
      {"ab ab ab", 0, "ab", "xyz", "xyz xyz xyz"},
      {"ab ab ab", 4, "ab", "xyz", "xyz xyz xyz"},
      {"abab", 0, "ab", "x", "xx"},
      {"ab ab ab", 0, "ab", "", "  "},
      {"ab ab ab", 0, "q", "xyz", "ab ab ab"},
  };
  for (const Case& c : cases) {
    edit_->SetText(c.text);
    edit_->SetSelStart(c.caret);
    edit_->SetSelLength(0);
    SearchScript script;
    script.Visits = {SearchVisit{c.find, c.replacement, {frReplaceAll}}, SearchVisit{}};
    TModalResponderScope scope(script.Responder());
    edit_->ExecuteReplaceDialog();
    EXPECT_EQ(script.Seen.front().Kind, mkReplace);
    EXPECT_EQ(edit_->Text(), c.result) << c.text << " from " << c.caret;
    EXPECT_EQ(script.Messages(), 1) << c.text;
    // Uses the empty visit to close the dialog, so the next case begins with a closed one.
    edit_->ReplaceDialog()->Execute();
  }
}

TEST_F(RichEditCommandsTest, ReplaceRunsOnceOnTheSelectedMatch) {
  edit_->SetText("ab ab ab");
  // Selects the second ab, from 3 to 5. Replacing it with q gives "ab q ab", and the search moves
  // on to the last ab, now at 5.
  edit_->SetSelStart(3);
  edit_->SetSelLength(2);
  SearchScript script;
  script.Visits = {SearchVisit{"ab", "q", {frReplace}}, SearchVisit{}};
  TModalResponderScope scope(script.Responder());
  edit_->ExecuteReplaceDialog();
  EXPECT_EQ(edit_->Text(), "ab q ab");
  EXPECT_EQ(edit_->SelStart(), 5);
  EXPECT_EQ(edit_->SelLength(), 2);
  EXPECT_EQ(script.Messages(), 0);
}

TEST_F(RichEditCommandsTest, MatchCaseAndWholeWordChooseTheMatch) {
  struct Case {
    const char* text;
    TFindOptions options;
    Integer found;
  };
  // In "xAbc Ab ab" the candidates are 1, inside a word and with a capital, 5, a whole word with a
  // capital, and 8, whole and in lower case; each flag rules out the ones that break it, and the
  // first one left is found.
  const Case cases[] = {
      {"xAbc Ab ab", {}, 1},          {"xAbc Ab ab", {frMatchCase}, 8},
      {"xAbc Ab ab", {frWholeWord}, 5}, {"xabc Ab ab", {frMatchCase}, 1},
      {"xabc Ab ab", {frMatchCase, frWholeWord}, 8},
  };
  for (const Case& c : cases) {
    edit_->SetText(c.text);
    edit_->SetSelStart(0);
    edit_->SetSelLength(0);
    SearchScript script;
    script.Visits = {SearchVisit{"ab", "", c.options + frFindNext}, SearchVisit{}};
    TModalResponderScope scope(script.Responder());
    edit_->ExecuteFindDialog();
    EXPECT_EQ(edit_->SelStart(), c.found) << c.text << " " << c.options.Bits();
    edit_->FindDialog()->Execute();
  }
  edit_->SetText("Pay pay");
  edit_->SetSelStart(0);
  // Pay at 0 is passed over and pay at 4 replaced, which leaves the caret at 4 + 3 = 7; from there
  // the next call finds no match.
  EXPECT_TRUE(edit_->FindAndReplace("pay", "net", 2));
  EXPECT_EQ(edit_->Text(), "Pay net");
  EXPECT_EQ(edit_->SelStart(), 7);
  EXPECT_FALSE(edit_->FindAndReplace("pay", "net", 0));
}

TEST_F(RichEditCommandsTest, FontDialogShowsTheSelectionAndAppliesTheChoice) {
  edit_->SetText("gross pay");
  edit_->SetSelStart(0);
  edit_->SetSelLength(5);
  edit_->SetSelectionFont("Arial", 10, clBlack, {});
  for (TwwRichEditWidth width : {rewWindowSize, rewPrinterSize}) {
    edit_->SetEditWidth(width);
    std::vector<TModalRequest> seen;
    TModalResponderScope scope([&seen](TModalRequest& r) {
      seen.push_back(r);
      r.Index = 14;
      r.Result = mrOk;
    });
    ASSERT_TRUE(edit_->ExecuteFontDialog());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Kind, mkFont);
    EXPECT_EQ(seen[0].Value, "Arial");
    EXPECT_EQ(edit_->FontDialog()->Options().Contains(fdWysiwyg), width == rewPrinterSize);
    EXPECT_EQ(edit_->SelAttributes()->Size(), 14);
    // Back to size 10, so that the second pass has a change to make and cannot succeed on the 14
    // left by the first.
    edit_->SetSelectionFont("Arial", 10, clBlack, {});
  }
}

}  // namespace
