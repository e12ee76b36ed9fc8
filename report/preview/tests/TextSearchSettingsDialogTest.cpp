// The text-search settings dialog on a report's settings: Enabled greying the options, OK and
// Cancel, and its place and size kept in the settings storage.
#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/TextSearchSettingsDialog.h"
#include "report/preview/tests/PreviewHarness.h"

namespace {

// The settings storage in a folder of the test's own.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
  // Shows the dialog on the report modally; the responder acts in it.
  int Show(const std::function<void(TppTextSearchSettingsDialog&)>& act) {
    // Counts the dialogs that really came up, so a caller can tell one showing from none.
    int shown = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TppTextSearchSettingsDialog*>(r.Subject);
      // A fatal assertion leaves only this lambda: the count stays 0 and act is not run, so a
      // caller comparing the result with 1 fails as well.
      ASSERT_NE(dialog, nullptr);
      ++shown;
      EXPECT_EQ(r.Caption, "Find Text Settings");
      act(*dialog);
    });
    std::unique_ptr<TppTextSearchSettingsDialog> dialog(NewForm<TppTextSearchSettingsDialog>(nullptr));
    dialog->SetReport(&report);
    dialog->ShowModal();
    return shown;
  }
  TppTextSearchSettings& Settings() { return *report.TextSearchSettings(); }

  // Declared before the report, so it is constructed first and destroyed last. Every Show in a
  // test shares it, which is how a second dialog finds what the first one stored.
  TPrivateSettingsStorage storage{"kovar-search-dialog"};
  TFixtureReport report{nullptr};
};

// The controls that follow Enabled. The Enabled box itself is left out, because it has to stay
// usable for ticking it again.
std::vector<TControl*> Options(TppTextSearchSettingsDialog& d) {
  return {d.cbxShowAll, d.cbxCaseSensitive, d.cbxWholeWord, d.rdgStartingPage, d.cbxShowSearchToolbar,
          d.lblSearchString, d.edtSearchString};
}

}  // namespace

TEST_F(SettingsDialogTest, UntickingEnabledGreysTheOptionsAndOkStoresItOff) {
  Settings().SetEnabled(true);
  Settings().SetVisible(true);
  Settings().SetSearchOnPreview(true);
  EXPECT_EQ(Show([](TppTextSearchSettingsDialog& d) {
              for (TControl* c : Options(d)) EXPECT_TRUE(c->Enabled());
              // Ticked because Visible was set above, and never unticked here, so Visible turning
              // off after OK comes from Enabled alone.
              EXPECT_TRUE(d.cbxShowSearchToolbar->Checked());
              TestKit::Click(d.cbxEnabled);
              EXPECT_FALSE(d.cbxEnabled->Checked());
              for (TControl* c : Options(d)) EXPECT_FALSE(c->Enabled());
              EXPECT_TRUE(d.cbxEnabled->Enabled());
              d.btnOK->Click();
            }),
            1);
  EXPECT_FALSE(Settings().Enabled());
  EXPECT_FALSE(Settings().Visible()) << "whatever the toolbar box says";
  EXPECT_FALSE(Settings().SearchOnPreview());
}

TEST_F(SettingsDialogTest, OkStoresTheOptionsAndCancelKeepsThem) {
  Settings().SetEnabled(true);
  // Starts on so that both outcomes show: Cancel leaves it on, and OK turns it off although the
  // change below touches no box for it.
  Settings().SetSearchOnPreview(true);
  const auto change = [](TppTextSearchSettingsDialog& d) {
    d.cbxCaseSensitive->SetChecked(true);
    d.cbxWholeWord->SetChecked(true);
    // Item 0 starts on the first page, so index 1 is the choice read back as
    // SearchFromCurrentPage.
    d.rdgStartingPage->SetItemIndex(1);
    d.edtSearchString->SetText("GL");
  };
  Show([&](TppTextSearchSettingsDialog& d) {
    EXPECT_EQ(d.rdgStartingPage->Items()->Strings(0), "Start Search on First Page");
    change(d);
    d.btnCancel->Click();
  });
  EXPECT_FALSE(Settings().CaseSensitive());
  EXPECT_FALSE(Settings().WholeWord());
  EXPECT_TRUE(Settings().SearchOnPreview());
  // Show builds a new dialog, so the edits that were cancelled are gone and have to be made again.
  Show([&](TppTextSearchSettingsDialog& d) {
    change(d);
    d.btnOK->Click();
  });
  EXPECT_TRUE(Settings().CaseSensitive());
  EXPECT_TRUE(Settings().WholeWord());
  EXPECT_TRUE(Settings().SearchFromCurrentPage());
  EXPECT_EQ(Settings().DefaultString(), "GL");
  EXPECT_FALSE(Settings().SearchOnPreview());
  EXPECT_TRUE(Settings().Enabled());
}

// Closed at 300 x 327, by OK or by Cancel, the dialog opens there again at that size.
TEST_F(SettingsDialogTest, OpensWhereAndAsLargeAsItWasClosed) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Show([ok](TppTextSearchSettingsDialog& d) {
      // The bool counts as 0 or 1: Left is 40 for Cancel and 41 for OK, so the OK pass cannot
      // succeed on the position the Cancel pass left behind.
      d.SetBounds(40 + ok, 50, 300, 327);
      (ok ? d.btnOK : d.btnCancel)->Click();
    });
    // A second dialog object, so these bounds can only come from the storage.
    Show([ok](TppTextSearchSettingsDialog& d) {
      EXPECT_EQ(d.Left(), 40 + ok);
      EXPECT_EQ(d.Top(), 50);
      EXPECT_EQ(d.Width(), 300);
      EXPECT_EQ(d.Height(), 327);
      d.btnCancel->Click();
    });
  }
}
