// The page setting dialog as a user meets it: the radio button the setting opens with, the
// page text kept exactly as typed, a text without pages refused, and what OK hands back.
#include "report/designer/dialogs/PageSettingDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/Format.h"
#include "report/designer/tests/DialogRun.h"

namespace {

// Opens the page setting dialog modally, drives it with clicks and typing, and compares what it
// shows and what it hands back. Open puts a setting and a page text into the dialog, runs the
// test's act while ShowModal is still in progress, and leaves the modal result, the messages and
// the count of showings in the fixture. Messages and count carry over from one Open to the next,
// so a test that opens the dialog in a loop resets what it checks. The dialog returned belongs to
// the fixture and is destroyed by the next Open.
class PageSettingDialogTest : public ::testing::Test {
 protected:
  PageSettingDialogTest() { EnsureGuiApplication(); }

  // Opens the registered dialog with the setting given; `act` runs in it.
  TppPageSettingDialog* Open(TppPageSettingType aSetting, const String& aValidPages,
                                   const std::function<void(TppPageSettingDialog&)>& act) {
    form.reset(ppCreateReplaceableForm(TppCustomPageSettingDialog::StaticClass(), nullptr));
    auto* dialog = dynamic_cast<TppPageSettingDialog*>(form.get());
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->PageSetting = aSetting;
    dialog->ValidPages = aValidPages;
    TDialogWatcher watcher(nullptr);
    watcher.Watch(dialog);
    // Requests are answered while ShowModal runs: a message is recorded and nothing more, and act
    // runs for this dialog's own request, before the modal result is known.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        return;
      }
      if (r.Kind == mkForm && r.Subject == dialog) {
        ++shown;
        act(*dialog);
      }
    });
    result = dialog->ShowModal();
    TestKit::ProcessMessages();
    return dialog;
  }

  // The order here, All, First, Last, Pages, is the order of the vectors that Checks is compared
  // with.
  static std::vector<TRadioButton*> Radios(TppPageSettingDialog& d) {
    return {d.rdbAll, d.rdbFirstPage, d.rdbLastPage, d.rdbPages};
  }
  static std::vector<bool> Checks(TppPageSettingDialog& d) {
    std::vector<bool> checks;
    for (TRadioButton* radio : Radios(d)) checks.push_back(radio->Checked());
    return checks;
  }

  std::unique_ptr<TppForm> form;
  std::vector<String> messages;
  int shown = 0;
  TModalResult result = mrNone;
};

TEST_F(PageSettingDialogTest, TheSettingOpensItsButtonAndOKHandsBackTheChoice) {
  struct TCase {
    TppPageSettingType Setting;
    std::vector<bool> Checked;  // All, First, Last, Pages
    TppPageSettingType AfterOK;
  };
  const TCase cases[] = {
      {psAll, {true, false, false, false}, psAll},
      {psFirstPage, {false, true, false, false}, psFirstPage},
      {psLastPage, {false, false, true, false}, psLastPage},
      // No button of their own: nothing is checked, and OK gives all pages.
      {psSinglePage, {false, false, false, false}, psAll},
      {psPageRange, {false, false, false, false}, psAll},
  };
  for (const TCase& c : cases) {
    std::vector<bool> opened;
    TppPageSettingDialog* dialog = Open(c.Setting, String(), [&](TppPageSettingDialog& d) {
      opened = Checks(d);
      TestKit::Click(d.btnOK);
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown, 1);
    // Open adds to the count and does not reset it, so without this the second case would see 2.
    shown = 0;
    EXPECT_EQ(opened, c.Checked) << c.Setting;
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog->PageSetting, c.AfterOK) << c.Setting;
  }
}

TEST_F(PageSettingDialogTest, APageListIsParsedAndItsTextKeptAsTyped) {
  TppPageSettingDialog* dialog = Open(psAll, String(), [&](TppPageSettingDialog& d) {
    // A click into the edit chooses "Pages:".
    TestKit::Click(d.edtPages);
    EXPECT_EQ(Checks(d), (std::vector<bool>{false, false, false, true}));
    TypeInto(d.edtPages, "1,3,5-12", false);
    TestKit::Click(d.btnOK);
  });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(dialog->PageSetting, psPageList);
  EXPECT_EQ(dialog->ValidPages, "1,3,5-12");
  std::vector<String> pages;
  for (Integer i = 0; i < dialog->PageList.Count(); ++i) pages.push_back(dialog->PageList.Strings(i));
  // Each page is text right-aligned to eight characters, so 12 is six spaces and two digits. The
  // range 5-12 adds eight entries to these two, ten in all.
  std::vector<String> expected = {"       1", "       3"};
  for (int page = 5; page <= 12; ++page) expected.push_back(Format("%8d", page));
  EXPECT_EQ(pages, expected);
  EXPECT_TRUE(messages.empty());

  // Reopened with the text as stored, spaces and all.
  String shownText;
  std::vector<bool> opened;
  Open(psPageList, "1, 3,5-12", [&](TppPageSettingDialog& d) {
    shownText = d.edtPages->Text();
    opened = Checks(d);
    // Another choice empties the edit.
    TestKit::Click(d.rdbFirstPage);
    EXPECT_EQ(d.edtPages->Text(), "");
    EXPECT_EQ(Checks(d), (std::vector<bool>{false, true, false, false}));
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(shownText, "1, 3,5-12");
  EXPECT_EQ(opened, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(result, mrCancel);
}

TEST_F(PageSettingDialogTest, ATextWithoutPagesIsRefusedAndTheDialogStays) {
  // Letters, nothing at all, and eleven digits, which is more than a 32-bit integer can hold.
  for (const String text : {"abc", "", "99999999999"}) {
    bool stillOpen = false;
    TppPageSettingDialog* dialog = Open(psFirstPage, String(), [&](TppPageSettingDialog& d) {
      TestKit::Click(d.rdbPages);
      TypeInto(d.edtPages, text, false);
      TestKit::Click(d.btnOK);
      // Read before Cancel is clicked, since that sets a modal result of its own.
      stillOpen = d.ModalResult() == mrNone;
      TestKit::Click(d.btnCancel);
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(stillOpen) << text;
    EXPECT_EQ(messages, std::vector<String>{"No pages entered."}) << text;
    // Messages pile up over several Opens, and the next text again expects exactly one.
    messages.clear();
    EXPECT_EQ(result, mrCancel);
    // Choosing Pages and then cancelling leaves the setting as it was put in.
    EXPECT_EQ(dialog->PageSetting, psFirstPage);
  }
}

}  // namespace
