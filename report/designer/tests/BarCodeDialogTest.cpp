// The barcode dialog opened by a real barcode's Configure command: the symbology's rules for the options, its default
// bar width when the user picks it, and the checks of the typed values.
#include "report/designer/dialogs/BarCodeDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/tests/NumberRows.h"
#include "report/engine/BandClasses.h"
#include "report/engine/BarCode.h"
#include "report/engine/Report.h"

namespace {

class BarCodeDialogTest : public ::testing::Test {
 protected:
  BarCodeDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    report->SetUnits(utMillimeters);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    barCode = new TppBarCode(&form);
    barCode->SetBand(detail);
  }
  void Configure(const std::function<void(TppBarCodeDialog&)>& act) {
    run.ShowFrom<TppBarCodeDialog>([this] { barCode->Configure(); }, act);
    EXPECT_EQ(run.Shown, 1);
  }

  TComponent form{nullptr};
  TppReport* report;
  TppBarCode* barCode;
  TDialogRun run;
};

}  // namespace

// PostNet's narrow bar is 0.02 inch: 508 mm thousandths, shown as 0.508 in millimetres; it
// allows none of the options.
TEST_F(BarCodeDialogTest, PickingPostNetProposesItsWidthAndDisablesTheOptions) {
  barCode->SetBarCodeType(bcCode39);
  Configure([](TppBarCodeDialog& d) {
    EXPECT_EQ(d.Caption(), "Configure");
    EXPECT_EQ(d.cbxBarCodeType->Text(), "Code 39");
    Choose(d.cbxBarCodeType, "PostNet");
    EXPECT_EQ(d.BarWidthRow.Edit->Text(), "0.508");
    for (TControl* c : std::initializer_list<TControl*>{d.edtAddOnCode, d.ckbCalcCheckDigit, d.ckbBearerBars,
                                                        d.ckbAutoEncode})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(barCode->BarCodeType(), bcPostnet);
  EXPECT_EQ(barCode->mmBarWidth(), 508);
}

// Each symbology's options, as the list is walked by the user.
TEST_F(BarCodeDialogTest, EachSymbologyAllowsItsOwnOptions) {
  struct Case {
    const char* type;
    bool addOn, checkDigit, checkDigitOn, bearer, autoEncode, autoEncodeOn;
  };
  const Case cases[] = {
      {"UPC-A", true, true, false, false, false, false},
      {"Interleaved 2 of 5", false, true, false, true, false, false},
      {"Code 128", false, false, false, false, true, true},
      {"MSI", false, true, true, false, false, false},
  };
  Configure([&](TppBarCodeDialog& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      Choose(d.cbxBarCodeType, c.type);
      EXPECT_EQ(d.edtAddOnCode->Enabled(), c.addOn);
      EXPECT_EQ(d.ckbCalcCheckDigit->Enabled(), c.checkDigit);
      EXPECT_EQ(d.ckbCalcCheckDigit->Checked(), c.checkDigitOn);
      EXPECT_EQ(d.ckbBearerBars->Enabled(), c.bearer);
      EXPECT_EQ(d.ckbAutoEncode->Enabled(), c.autoEncode);
      EXPECT_EQ(d.ckbAutoEncode->Checked(), c.autoEncodeOn);
    }
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(barCode->BarCodeType(), bcCode39) << "Cancel without Apply leaves the barcode";
}

TEST_F(BarCodeDialogTest, OpeningKeepsTheBarcodesOwnWidth) {
  barCode->SetBarCodeType(bcCode39);
  barCode->SetBarWidth(0.4f);
  Configure([](TppBarCodeDialog& d) {
    EXPECT_EQ(d.BarWidthRow.Edit->Text(), "0.4");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(barCode->mmBarWidth(), 400);
}

// An add-on code has 2 or 5 characters or none; only the length is checked here.
TEST_F(BarCodeDialogTest, AddOnCodesOfAnotherLengthAreRefused) {
  barCode->SetBarCodeType(bcUPC_A);
  Configure([](TppBarCodeDialog& d) {
    for (auto [typed, kept] : {std::pair<String, String>{"123", ""}, {"12", "12"}, {"1234", "12"}, {"", ""},
                               {"12345", "12345"}}) {
      TypeInto(d.edtAddOnCode, typed, false);
      TestKit::PressKey(VK_RETURN);
      EXPECT_EQ(d.AddOnCode, kept) << typed;
    }
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(run.Texts(), (std::vector<String>{"Add-on codes must be either 2 or 5 digits",
                                              "Add-on codes must be either 2 or 5 digits"}));
  EXPECT_EQ(run.Messages[0].DialogType, mtWarning);
}

// The ratio steps by 0.1 and never reaches 0; a typed ratio of 0 or less is dropped silently.
TEST_F(BarCodeDialogTest, TheWideBarRatioStaysAboveZero) {
  Configure([](TppBarCodeDialog& d) {
    d.WideBarRatio = 0.1f;
    ClickArrow(d.WideBarRatioRow, false);
    EXPECT_FLOAT_EQ(d.WideBarRatio, 0.1f);
    TypeInto(d.WideBarRatioRow.Edit, "0", false);
    TestKit::PressKey(VK_RETURN);
    EXPECT_FLOAT_EQ(d.WideBarRatio, 0.1f);
    TypeInto(d.WideBarRatioRow.Edit, "2.5", false);
    TestKit::PressKey(VK_RETURN);
    ClickArrow(d.WideBarRatioRow, true);
    EXPECT_EQ(d.WideBarRatioRow.Edit->Text(), "2.6");
    TestKit::Click(d.btnOK);
  });
  EXPECT_TRUE(run.Messages.empty());
  EXPECT_NEAR(barCode->WideBarRatio(), 2.6f, 0.001f);
}
