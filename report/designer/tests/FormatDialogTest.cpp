// The format dialog: a picked pair puts its format into the edit; a type without formats
// shows the edit alone in a shorter dialog.
#include "report/designer/dialogs/FormatDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Report.h"
#include "report/foundation/DisplayFormat.h"

namespace {

class FormatDialogTest : public ::testing::Test {
 protected:
  FormatDialogTest() { EnsureGuiApplication(); }

  // Opens the registered dialog as a component's format command does and keeps the format
  // chosen on OK.
  void Open(TStrings* aFormats, const std::function<void(TppFormatDialog&)>& act) {
    run.ShowFrom<TppFormatDialog>(
        [&] {
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomFormatDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomFormatDialog*>(form.get());
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SetDisplayFormat(format);
          dialog->SetDisplayFormats(aFormats);
          if (dialog->ShowModal() == mrOk) format = dialog->GetDisplayFormat();
        },
        act);
    EXPECT_EQ(run.Shown, 1);
  }

  String format = "#,0";
  TDialogRun run;
};

}  // namespace

TEST_F(FormatDialogTest, PickingAPairTakesItsFormat) {
  TStringList pairs;
  pairs.Add(String("1,234.50") + '\x01' + "#,0.00");
  pairs.Add(String("12/31/2026") + '\x01' + "mm/dd/yyyy");
  Open(&pairs, [](TppFormatDialog& d) {
    EXPECT_EQ(d.Caption(), "Format");
    EXPECT_EQ(d.edtDisplayFormat->Text(), "#,0");
    EXPECT_TRUE(d.lbxDisplayFormats->Visible());
    d.lbxDisplayFormats->SetItemIndex(1);
    d.lbxDisplayFormats->OnChange.CallIfAssigned(d.lbxDisplayFormats);
    EXPECT_EQ(d.edtDisplayFormat->Text(), "mm/dd/yyyy");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(format, "mm/dd/yyyy");
}

// Without pairs the list's 123 pixels go: the dialog and its buttons move up by them.
TEST_F(FormatDialogTest, NoPairsShowTheEditAloneInAShorterDialog) {
  Integer fullHeight = 0, fullOkTop = 0;
  TStringList pairs;
  pairs.Add(String("1") + '\x01' + "0");
  Open(&pairs, [&](TppFormatDialog& d) {
    fullHeight = d.ClientHeight();
    fullOkTop = d.btnOK->Top();
    TestKit::Click(d.btnCancel);
  });
  TStringList none;
  Open(&none, [&](TppFormatDialog& d) {
    EXPECT_FALSE(d.lbxDisplayFormats->Visible());
    EXPECT_EQ(d.ClientHeight(), fullHeight - 123);
    EXPECT_EQ(d.btnOK->Top(), fullOkTop - 123);
    TypeInto(d.edtDisplayFormat, "0.0", false);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(format, "0.0");
}

// A DB text's own format command opens this dialog with the string formats; a listed format
// picked and OK set the text's DisplayFormat.
TEST_F(FormatDialogTest, ADBTextsFormatCommandTakesTheClickedFormat) {
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  auto* detail = new TppDetailBand(&owner);
  detail->SetReport(report);
  auto* text = new TppDBText(&owner);
  text->SetBand(detail);
  TStringList formats;
  ppGetDisplayFormats(dtString, formats);
  const String phone = R"(!\(999\)\ 000\-0000;0; )";
  std::unique_ptr<TppPopupMenu> menu(text->CreatePopupMenu());
  text->UpdatePopupMenu(menu.get());
  run.ShowFrom<TppFormatDialog>([&] { menu->ItemByName("DisplayFormat")->Click(); },
                                [&](TppFormatDialog& d) {
                                  EXPECT_EQ(d.lbxDisplayFormats->Items()->Count(), formats.Count());
                                  EXPECT_EQ(d.lbxDisplayFormats->Items()->Strings(0), String("Phone") + '\x01' + phone);
                                  d.lbxDisplayFormats->SetItemIndex(0);
                                  d.lbxDisplayFormats->OnChange.CallIfAssigned(d.lbxDisplayFormats);
                                  EXPECT_EQ(d.edtDisplayFormat->Text(), phone);
                                  TestKit::Click(d.btnOK);
                                });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_EQ(text->GetDisplayFormat(), phone);
}
