// The position dialogs opened by the report objects' own commands: arrows step by the
// report's unit, typed numbers are checked, Apply and OK hand the numbers back.
#include "report/designer/dialogs/BandPositionDialog.h"
#include "report/designer/dialogs/PositionDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/tests/NumberRows.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Memo.h"
#include "report/engine/Report.h"
#include "report/engine/Stretchable.h"
#include "report/engine/Text.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/Units.h"

namespace {

// A stretchable that publishes a bottom offset and a stop position but no overflow offset.
class TNoOverFlowStretchable : public TppStretchable {
  KOVAR_CLASS(TNoOverFlowStretchable, TppStretchable)
  using OwnerType = TComponent;
  explicit TNoOverFlowStretchable(TComponent* AOwner) : TppStretchable(AOwner) {}

  static void Publish(TPublisher<TNoOverFlowStretchable>& p) {
    using T = TNoOverFlowStretchable;
    p.Property("BottomOffset", &T::BottomOffset, [](T& c, Single v) { c.SetBottomOffset(v); }).Stored(false);
    p.Property("StopPosition", &T::StopPosition, [](T& c, Single v) { c.SetStopPosition(v); }).Stored(false);
  }
};

class PositionDialogTest : public ::testing::Test {
 protected:
  PositionDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    title = new TppTitleBand(&form);
    title->SetReport(report);
    detail = new TppDetailBand(&form);
    detail->SetReport(report);
    label = new TppLabel(&form);
    label->SetBand(detail);
    label->SetAutoSize(false);
    label->SetmmLeft(10000);
    label->SetmmTop(5000);
    label->SetmmWidth(30000);
    label->SetmmHeight(6000);
  }

  void EditLabel(const std::function<void(TppPositionDialog&)>& act) {
    run.ShowFrom<TppPositionDialog>([this] { label->EditPosition(); }, act);
    EXPECT_EQ(run.Shown, 1);
  }
  void EditBand(TppBand* aBand, const std::function<void(TppBandPositionDialog&)>& act) {
    run.ShowFrom<TppBandPositionDialog>([aBand] { aBand->EditPosition(); }, act);
    EXPECT_EQ(run.Shown, 1);
  }

  TComponent form{nullptr};
  TppReport* report;
  TppBand* title;
  TppDetailBand* detail;
  TppLabel* label;
  TDialogRun run;
};

}  // namespace

// The label stands 10 mm from the left: one click up adds a millimetre, a tenth of an inch
// (2540 mm thousandths) or 1000 mm thousandths, whatever the unit.
TEST_F(PositionDialogTest, ArrowsStepByTheReportsUnit) {
  for (auto [units, added] : {std::pair{utMillimeters, 1000}, std::pair{utInches, 2540}, std::pair{utMMThousandths, 1000}}) {
    SCOPED_TRACE(static_cast<int>(units));
    report->SetUnits(units);
    label->SetmmLeft(10000);
    EditLabel([](TppPositionDialog& d) {
      EXPECT_EQ(d.Caption(), "Position");
      ClickArrow(d.Rows[TppPositionDialog::riLeft], true);
      TestKit::Click(d.btnOK);
    });
    EXPECT_NEAR(label->mmLeft(), 10000 + added, 3);
  }
}

// 0.05 inch less a tenth stops at 0 for a place; an offset goes below 0.
TEST_F(PositionDialogTest, PlaceAndSizeDoNotGoBelowZero) {
  report->SetUnits(utInches);
  label->SetmmLeft(1270);
  EditLabel([](TppPositionDialog& d) {
    ClickArrow(d.Rows[TppPositionDialog::riLeft], false);
    EXPECT_EQ(d.Rows[TppPositionDialog::riLeft].Edit->Text(), "0");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(label->mmLeft(), 0);
}

TEST_F(PositionDialogTest, TextThatIsNoNumberIsRefusedAndTheValueStays) {
  report->SetUnits(utMillimeters);
  EditLabel([](TppPositionDialog& d) {
    TEdit* top = d.Rows[TppPositionDialog::riTop].Edit;
    TypeInto(top, "abc", false);
    TestKit::PressKey(VK_RETURN);
    EXPECT_EQ(top->Text(), "5");
    // 6.5 mm down, the 6 mm label still ends inside the 13.229 mm band.
    TypeInto(top, "6.5", false);
    TestKit::PressKey(VK_RETURN);
    EXPECT_FLOAT_EQ(d.Values.Top, 6.5f);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Texts(), std::vector<String>{"Invalid Value"});
  EXPECT_EQ(label->mmTop(), 6500);
}

// A number the layout cannot hold, or a place or size below 0, is refused with the reason and
// the value stays; nothing reaches the component.
TEST_F(PositionDialogTest, ANumberTheLayoutCannotHoldIsRefusedWithItsReason) {
  report->SetUnits(utMillimeters);
  const String tooLong = "Invalid Value: a length is at most 10000 (10 m).";
  const String belowZero = "Invalid Value: this length cannot be below 0.";
  struct Case {
    TppPositionDialog::TRowId Row;
    const char* Typed;
    String Warning;
    const char* Shown;
  } cases[] = {
      {TppPositionDialog::riWidth, "-5", belowZero, "30"},
      {TppPositionDialog::riHeight, "-0.5", belowZero, "6"},
      {TppPositionDialog::riLeft, "1e9", tooLong, "10"},
      {TppPositionDialog::riTop, "1e999", tooLong, "5"},
      {TppPositionDialog::riWidth, "10001", tooLong, "30"},
      {TppPositionDialog::riWidth, "10000", "", "10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TDialogRun each;
    each.ShowFrom<TppPositionDialog>([this] { label->EditPosition(); }, [&](TppPositionDialog& d) {
      TEdit* edit = d.Rows[c.Row].Edit;
      TypeInto(edit, c.Typed);
      EXPECT_EQ(edit->Text(), c.Shown);
      TestKit::Click(d.btnCancel);
    });
    ASSERT_EQ(each.Shown, 1);
    EXPECT_EQ(each.Texts(), c.Warning.empty() ? std::vector<String>{} : std::vector<String>{c.Warning});
  }
  EXPECT_EQ(label->mmWidth(), 30000);

  TDialogRun band;
  band.ShowFrom<TppBandPositionDialog>([this] { detail->EditPosition(); }, [](TppBandPositionDialog& d) {
    TypeInto(d.Rows[TppBandPositionDialog::riHeight].Edit, "-3");
    TypeInto(d.Rows[TppBandPositionDialog::riPrintCount].Edit, "-2");
    TypeInto(d.Rows[TppBandPositionDialog::riPrintPosition].Edit, "1e12");
    TestKit::Click(d.btnCancel);
  });
  ASSERT_EQ(band.Shown, 1);
  EXPECT_EQ(band.Texts(), (std::vector<String>{belowZero, "Invalid Value: a count cannot be below 0.", tooLong}));
}

// What the band or the page cannot hold is refused as it is typed, naming the reason, and the
// band keeps its values: before, -5 went in without a word and a height of 393 in was taken and
// then dropped by the band on OK.
TEST_F(PositionDialogTest, ABandRefusesWhatItOrThePageCannotHold) {
  report->SetUnits(utInches);
  const String printable =
      ppPositionText(ppFromMMThousandths(report->PageDef()->GetPrintableHeight(), utInches, 1, nullptr));
  const String belowZero = "Invalid Value: this length cannot be below 0.";
  const String beyondPage = "Invalid Value: the page's printable height is " + printable + ".";
  struct Case {
    TppBand* Band;
    TppBandPositionDialog::TRowId Row;
    const char* Typed;
    String Warning;
  } cases[] = {
      {detail, TppBandPositionDialog::riPrintPosition, "-5", belowZero},
      {detail, TppBandPositionDialog::riBottomOffset, "-5", belowZero},
      {detail, TppBandPositionDialog::riPrintPosition, "393", beyondPage},
      {detail, TppBandPositionDialog::riBottomOffset, "393", beyondPage},
      {detail, TppBandPositionDialog::riHeight, "393",
       "Invalid value: Height of band cannot exceed height of page. The page's printable height is " + printable + "."},
      {detail, TppBandPositionDialog::riHeight, "0", "Invalid value: Zero height band cannot contain components."},
      {title, TppBandPositionDialog::riHeight, "0", ""},  // nothing in it
      {detail, TppBandPositionDialog::riPrintPosition, "2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Typed) + " in row " + IntToStr(c.Row));
    const Integer height = c.Band->mmHeight();
    TDialogRun each;
    each.ShowFrom<TppBandPositionDialog>([&] { c.Band->EditPosition(); },
                                         [&](TppBandPositionDialog& d) {
                                           TypeInto(d.Rows[c.Row].Edit, c.Typed);
                                           TestKit::Click(c.Warning.empty() ? d.btnOK : d.btnCancel);
                                         });
    ASSERT_EQ(each.Shown, 1);
    EXPECT_EQ(each.Texts(), c.Warning.empty() ? std::vector<String>{} : std::vector<String>{c.Warning});
    if (!c.Warning.empty()) {
      EXPECT_EQ(c.Band->mmHeight(), height);
      EXPECT_EQ(c.Band->mmPrintPosition(), 0);
      EXPECT_EQ(c.Band->mmBottomOffset(), 0);
    }
  }
  EXPECT_EQ(detail->mmPrintPosition(), 50800);
  EXPECT_EQ(title->mmHeight(), 0);
}

// The arrows may step a length past what the band can hold: OK then names the reason and stays
// open, so the value is neither dropped nor handed over.
TEST_F(PositionDialogTest, AnArrowedLengthTheBandCannotHoldIsRefusedOnOK) {
  report->SetUnits(utInches);
  const Integer printable = report->PageDef()->GetPrintableHeight();
  detail->SetmmHeight(printable);
  Integer shown = 0;
  EditBand(detail, [&](TppBandPositionDialog& d) {
    ClickArrow(d.Rows[TppBandPositionDialog::riHeight], true);
    TestKit::Click(d.btnOK);
    shown = d.Visible() ? 1 : 0;
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(shown, 1) << "OK kept the dialog open";
  ASSERT_EQ(run.Texts().size(), 1u);
  EXPECT_EQ(run.Texts()[0].substr(0, 59), "Invalid value: Height of band cannot exceed height of page.");
  EXPECT_EQ(detail->mmHeight(), printable);
}

// A component placed beyond the page's printable width or height would vanish from the page:
// refused as typed, and the label stays where it was.
TEST_F(PositionDialogTest, AComponentIsNotPlacedBeyondThePage) {
  report->SetUnits(utInches);
  const TppPageDef* page = report->PageDef();
  const String width = ppPositionText(ppFromMMThousandths(page->GetPrintableWidth(), utInches, 0, nullptr));
  const String height = ppPositionText(ppFromMMThousandths(page->GetPrintableHeight(), utInches, 1, nullptr));
  struct Case {
    TppPositionDialog::TRowId Row;
    const char* Typed;
    String Warning;
  } cases[] = {
      {TppPositionDialog::riLeft, "393", "Invalid Value: the page's printable width is " + width +
                                             "; the component would not show on it."},
      {TppPositionDialog::riLeft, width.c_str(), "Invalid Value: the page's printable width is " + width +
                                                     "; the component would not show on it."},
      {TppPositionDialog::riTop, "393", "Invalid Value: the page's printable height is " + height +
                                            "; the component would not show on it."},
      {TppPositionDialog::riLeft, "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TDialogRun each;
    each.ShowFrom<TppPositionDialog>([this] { label->EditPosition(); }, [&](TppPositionDialog& d) {
      TypeInto(d.Rows[c.Row].Edit, c.Typed);
      TestKit::Click(c.Warning.empty() ? d.btnOK : d.btnCancel);
    });
    ASSERT_EQ(each.Shown, 1);
    EXPECT_EQ(each.Texts(), c.Warning.empty() ? std::vector<String>{} : std::vector<String>{c.Warning});
  }
  EXPECT_EQ(label->mmLeft(), 25400);
  EXPECT_NEAR(label->mmTop(), 5000, 3);  // through inches and back
}

// A component stays inside its band: a Top at or below the band's bottom, a Top and Height that
// reach below it, or a Left at or beyond the band's right edge (a column's, with columns) is
// refused with its reason and the component keeps its place. So is a component found reaching
// below its band (laid out so elsewhere) on OK, though neither Top nor Height was typed.
TEST_F(PositionDialogTest, AComponentIsNotPlacedBeyondItsBand) {
  report->SetUnits(utInches);
  const auto inches = [](Integer aThousandths, Integer aAxis) {
    return ppPositionText(ppFromMMThousandths(aThousandths, utInches, aAxis, nullptr));
  };
  const String high = "Invalid Value: the band is " + inches(detail->mmHeight(), 1) + " high; ";
  struct Case {
    const char* what;
    Integer columns;
    Integer foundHeight;  // mm thousandths
    TppPositionDialog::TRowId Row;
    const char* Typed;
    String Warning;
  } cases[] = {
      {"Top below the bottom", 1, 6000, TppPositionDialog::riTop, "5", high + "the component would not show in it."},
      {"Top at the bottom", 1, 6000, TppPositionDialog::riTop, "0.5208333", high + "the component would not show in it."},
      {"Top reaching below", 1, 6000, TppPositionDialog::riTop, "0.4", high + "the component would reach below it."},
      {"Height reaching below", 1, 6000, TppPositionDialog::riHeight, "0.5", high + "the component would reach below it."},
      {"Left beyond a column", 2, 6000, TppPositionDialog::riLeft, "5",
       "Invalid Value: the band is " + inches(25400 * 4 - 1, 0) + " wide; the component would not show in it."},
      {"Top inside", 1, 6000, TppPositionDialog::riTop, "0.1", ""},
      {"Height to the bottom", 1, 6000, TppPositionDialog::riHeight, "0.3", ""},
      {"found below, Width changed", 1, 20000, TppPositionDialog::riWidth, "2", high + "the component would reach below it."},
      {"found below, Left typed as it was", 1, 20000, TppPositionDialog::riLeft, "0.3937008",
       high + "the component would reach below it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report->SetColumns(c.columns);
    label->SetmmTop(5000);
    label->SetmmLeft(10000);
    label->SetmmHeight(c.foundHeight);
    TDialogRun each;
    each.ShowFrom<TppPositionDialog>([this] { label->EditPosition(); }, [&](TppPositionDialog& d) {
      TypeInto(d.Rows[c.Row].Edit, c.Typed);
      TestKit::Click(d.btnOK);
      if (d.ModalResult() != mrOk) TestKit::Click(d.btnCancel);
    });
    ASSERT_EQ(each.Shown, 1);
    EXPECT_EQ(each.Texts(), c.Warning.empty() ? std::vector<String>{} : std::vector<String>{c.Warning});
    if (!c.Warning.empty()) {
      // OK after the refusal hands back the place as found, through inches and back.
      EXPECT_NEAR(label->mmTop(), 5000, 3);
      EXPECT_NEAR(label->mmLeft(), 10000, 3);
      EXPECT_NEAR(label->mmHeight(), c.foundHeight, 3);
    }
    EXPECT_LE(label->mmTop(), detail->mmHeight());
  }
}

// Apply hands the numbers over at once; Cancel afterwards takes nothing back.
TEST_F(PositionDialogTest, ApplyChangesTheComponentBeforeTheDialogCloses) {
  report->SetUnits(utMillimeters);
  EditLabel([this](TppPositionDialog& d) {
    ClickArrow(d.Rows[TppPositionDialog::riWidth], true);
    TestKit::Click(d.btnApply);
    EXPECT_EQ(label->mmWidth(), 31000);
    ClickArrow(d.Rows[TppPositionDialog::riWidth], true);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(run.Result, mrNone);
  EXPECT_EQ(label->mmWidth(), 31000);
}

// A label publishes no offsets: their three rows go and the dialog is three edit heights
// shorter than a memo's. A component that takes its width from its parent cannot be moved
// sideways.
TEST_F(PositionDialogTest, RowsFollowWhatTheComponentHas) {
  auto* memo = new TppMemo(&form);
  memo->SetBand(detail);
  memo->SetParentWidth(true);
  Integer memoHeight = 0;
  run.ShowFrom<TppPositionDialog>([memo] { memo->EditPosition(); },
                                  [&](TppPositionDialog& d) {
                                    memoHeight = d.ClientHeight();
                                    EXPECT_TRUE(d.Rows[TppPositionDialog::riOverFlowOffset].Edit->Visible());
                                    EXPECT_FALSE(d.Rows[TppPositionDialog::riLeft].Edit->Enabled());
                                    EXPECT_FALSE(d.Rows[TppPositionDialog::riWidth].UpDown->Enabled());
                                    EXPECT_TRUE(d.Rows[TppPositionDialog::riTop].Edit->Enabled());
                                    TestKit::Click(d.btnCancel);
                                  });
  EditLabel([&](TppPositionDialog& d) {
    for (auto row : {TppPositionDialog::riBottomOffset, TppPositionDialog::riOverFlowOffset,
                     TppPositionDialog::riStopPosition})
      EXPECT_FALSE(d.Rows[row].Edit->Visible());
    EXPECT_EQ(d.ClientHeight(), memoHeight - 3 * d.Rows[TppPositionDialog::riLeft].Edit->Height());
    TestKit::Click(d.btnCancel);
  });
}

// Offsets of a stretchable come and go through the dialog too.
TEST_F(PositionDialogTest, AStretchablesOffsetsAreApplied) {
  report->SetUnits(utMillimeters);
  auto* memo = new TppMemo(&form);
  memo->SetBand(detail);
  memo->SetmmHeight(5000);  // within its band, which OK asks
  memo->SetmmBottomOffset(2000);
  run.ShowFrom<TppPositionDialog>([memo] { memo->EditPosition(); },
                                  [](TppPositionDialog& d) {
                                    EXPECT_EQ(d.Rows[TppPositionDialog::riBottomOffset].Edit->Text(), "2");
                                    ClickArrow(d.Rows[TppPositionDialog::riBottomOffset], false);
                                    ClickArrow(d.Rows[TppPositionDialog::riBottomOffset], false);
                                    ClickArrow(d.Rows[TppPositionDialog::riBottomOffset], false);
                                    TypeInto(d.Rows[TppPositionDialog::riStopPosition].Edit, "40", false);
                                    TestKit::Click(d.btnOK);
                                  });
  EXPECT_EQ(memo->mmBottomOffset(), -1000) << "offsets have no lower limit";
  EXPECT_EQ(memo->mmStopPosition(), 40000) << "the edit being typed in is taken by OK";
}

// Print position: down from exactly 0 stays, from 0.05 inch it goes below 0 and on.
TEST_F(PositionDialogTest, BandPrintPositionStopsAtZeroOnlyWhenExactlyThere) {
  report->SetUnits(utInches);
  for (auto [start, shown] : {std::pair<Integer, const char*>{0, "0"}, {1270, "-0.15"}}) {
    detail->SetmmPrintPosition(start);
    EditBand(detail, [&, shown = shown](TppBandPositionDialog& d) {
      EXPECT_EQ(d.Caption(), "Position");
      ClickArrow(d.Rows[TppBandPositionDialog::riPrintPosition], false);
      ClickArrow(d.Rows[TppBandPositionDialog::riPrintPosition], false);
      EXPECT_EQ(d.Rows[TppBandPositionDialog::riPrintPosition].Edit->Text(), shown);
      TestKit::Click(d.btnCancel);
    });
  }
}

TEST_F(PositionDialogTest, BandsPerRecordBelowOneIsOne) {
  detail->SetBandsPerRecord(3);
  detail->SetPrintCount(2);
  EditBand(detail, [](TppBandPositionDialog& d) {
    EXPECT_EQ(d.Rows[TppBandPositionDialog::riBandsPerRecord].Edit->Text(), "3");
    TypeInto(d.Rows[TppBandPositionDialog::riBandsPerRecord].Edit, "0");
    EXPECT_EQ(d.Rows[TppBandPositionDialog::riBandsPerRecord].Edit->Text(), "1");
    ClickArrow(d.Rows[TppBandPositionDialog::riPrintCount], false);
    ClickArrow(d.Rows[TppBandPositionDialog::riPrintCount], false);
    ClickArrow(d.Rows[TppBandPositionDialog::riPrintCount], false);
    EXPECT_EQ(d.Rows[TppBandPositionDialog::riPrintCount].Edit->Text(), "0") << "no count below 0";
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(detail->BandsPerRecord(), 1);
  EXPECT_EQ(detail->PrintCount(), 0);
}

// A title band has no bands per record: that row goes and the dialog is an edit height shorter.
TEST_F(PositionDialogTest, ABandWithoutBandsPerRecordHasNoSuchRow) {
  Integer detailHeight = 0;
  EditBand(detail, [&](TppBandPositionDialog& d) {
    detailHeight = d.ClientHeight();
    TestKit::Click(d.btnCancel);
  });
  report->SetUnits(utMillimeters);
  EditBand(title, [&](TppBandPositionDialog& d) {
    EXPECT_FALSE(d.Rows[TppBandPositionDialog::riBandsPerRecord].Edit->Visible());
    EXPECT_EQ(d.ClientHeight(), detailHeight - d.Rows[0].Edit->Height());
    TypeInto(d.Rows[TppBandPositionDialog::riHeight].Edit, "12.5");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(title->mmHeight(), 12500);
}

// Without an OverFlowOffset the dialog loses that one row and one edit height, once: the
// activation after the warning box of a refused text shortens it no further.
TEST_F(PositionDialogTest, AComponentWithoutOverflowOffsetLosesThatRowOnce) {
  report->SetUnits(utMillimeters);
  auto* memo = new TppMemo(&form);
  memo->SetBand(detail);
  Integer memoHeight = 0;
  run.ShowFrom<TppPositionDialog>([memo] { memo->EditPosition(); },
                                  [&](TppPositionDialog& d) {
                                    memoHeight = d.ClientHeight();
                                    TestKit::Click(d.btnCancel);
                                  });
  EXPECT_EQ(run.Shown, 1);
  auto* limited = new TNoOverFlowStretchable(&form);
  limited->SetBand(detail);
  limited->SetmmHeight(5000);  // within its band, which OK asks
  limited->SetmmBottomOffset(3000);
  run.ShowFrom<TppPositionDialog>([limited] { limited->EditPosition(); },
                                  [&](TppPositionDialog& d) {
                                    const Integer edit = d.Rows[TppPositionDialog::riLeft].Edit->Height();
                                    EXPECT_FALSE(d.Rows[TppPositionDialog::riOverFlowOffset].Edit->Visible());
                                    EXPECT_TRUE(d.Rows[TppPositionDialog::riBottomOffset].Edit->Visible());
                                    EXPECT_TRUE(d.Rows[TppPositionDialog::riStopPosition].Edit->Visible());
                                    EXPECT_EQ(d.ClientHeight(), memoHeight - edit);
                                    TEdit* offset = d.Rows[TppPositionDialog::riBottomOffset].Edit;
                                    TypeInto(offset, "x", false);
                                    TestKit::PressKey(VK_RETURN);
                                    EXPECT_EQ(offset->Text(), "3");
                                    EXPECT_EQ(d.ClientHeight(), memoHeight - edit);
                                    TestKit::Click(d.btnOK);
                                  });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_EQ(run.Texts(), std::vector<String>{"Invalid Value"});
  EXPECT_EQ(limited->mmBottomOffset(), 3000);
}
