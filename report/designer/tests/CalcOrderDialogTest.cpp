// The calc order dialog opened from a band's command as a user meets it: the band chosen, the
// arrows moving the selected variable within the list, Cancel putting every band's order back
// and OK keeping it; and the page-style band's command, which hands its setting to the page
// setting dialog and takes the choice back on OK.
#include "report/designer/dialogs/CalcOrderDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <QtGui/QCloseEvent>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "report/designer/dialogs/PageSettingDialog.h"
#include "report/designer/toolwindows/ReportExplorer.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Variable.h"

namespace {

class CalcOrderDialogTest : public ::testing::Test {
 protected:
  CalcOrderDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&owner);
    report->SetName("rptMain");
    report->CreateDefaultBands();
    detail = report->FindBand(ppBandKindNo::Detail);
    footer = report->FindBand(ppBandKindNo::Footer);
    for (const char* name : {"A", "B", "C"}) AddVariable(detail, name);
    for (const char* name : {"X", "Y"}) AddVariable(footer, name);
  }

  TppVariable* AddVariable(TppBand* aBand, const char* aName) {
    auto* variable = new TppVariable(&owner);
    variable->SetName(String("var") + aName);
    variable->SetUserName(aName);
    variable->SetBand(aBand);
    variables[aName] = variable;
    return variable;
  }

  // The band's variables by user name in calculation order.
  static std::vector<String> Order(TppBand* aBand) {
    std::vector<String> names(static_cast<std::size_t>(aBand->GetVariableCount()));
    for (int i = 0; i < aBand->GetVariableCount(); ++i) {
      auto* variable = dynamic_cast<TppVariable*>(aBand->GetVariable(i));
      names.at(static_cast<std::size_t>(variable->CalcOrder())) = variable->UserName();
    }
    return names;
  }

  static std::vector<String> ListCaptions(TppCalcOrderDialog& d) {
    std::vector<String> captions;
    TListItems* items = d.Explorer()->ListView()->Items();
    for (int i = 0; i < items->Count(); ++i) captions.push_back(items->Item(i)->Caption());
    return captions;
  }

  // The band's calc order command, as its popup menu runs it; `act` runs in the dialog.
  void Open(TppBand* aBand, const std::function<void(TppCalcOrderDialog&)>& act) {
    run.ShowFrom<TppCalcOrderDialog>([aBand] { aBand->EditCalcOrder(); }, act);
    EXPECT_EQ(run.Shown, 1);
  }

  TForm owner{nullptr};
  TppReport* report = nullptr;
  TppBand* detail = nullptr;
  TppBand* footer = nullptr;
  std::map<std::string, TppVariable*> variables;
  TDialogRun run;
};

TEST_F(CalcOrderDialogTest, TheArrowsMoveTheSelectedVariableWithinTheList) {
  struct TCase {
    const char* selected;
    bool up;
    std::vector<String> order;
  };
  const TCase cases[] = {
      {"A", true, {"A", "B", "C"}},   // already first
      {"C", false, {"A", "B", "C"}},  // already last
      {"A", false, {"B", "A", "C"}},
      {"C", true, {"A", "C", "B"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + (c.up ? " up" : " down"));
    Open(detail, [&](TppCalcOrderDialog& d) {
      EXPECT_EQ(d.GetBand(), detail);
      EXPECT_EQ(ListCaptions(d), (std::vector<String>{"A", "B", "C"}));
      TppReportListView* list = d.Explorer()->ListView();
      list->SelectObject(variables[c.selected]);
      TestKit::Click(c.up ? d.spbMoveUp : d.spbMoveDown);
      EXPECT_EQ(ListCaptions(d), c.order);
      EXPECT_EQ(list->GetSelectedObject(), variables[c.selected]);
      EXPECT_EQ(Order(detail), c.order);
      d.btnCancel->Click();
    });
    EXPECT_EQ(Order(detail), (std::vector<String>{"A", "B", "C"}));
  }
}

TEST_F(CalcOrderDialogTest, CancelPutsEveryBandsOrderBackAndOKKeepsIt) {
  const auto moveUpTwiceOnEachBand = [this](TppCalcOrderDialog& d) {
    TppReportListView* list = d.Explorer()->ListView();
    list->SelectObject(variables["C"]);
    TestKit::Click(d.spbMoveUp);
    TestKit::Click(d.spbMoveUp);
    d.SetBand(footer);
    EXPECT_EQ(ListCaptions(d), (std::vector<String>{"X", "Y"}));
    list->SelectObject(variables["Y"]);
    TestKit::Click(d.spbMoveUp);
    EXPECT_EQ(Order(detail), (std::vector<String>{"C", "A", "B"}));
    EXPECT_EQ(Order(footer), (std::vector<String>{"Y", "X"}));
  };
  Open(detail, [&](TppCalcOrderDialog& d) {
    moveUpTwiceOnEachBand(d);
    d.btnCancel->Click();
  });
  EXPECT_EQ(Order(detail), (std::vector<String>{"A", "B", "C"}));
  EXPECT_EQ(Order(footer), (std::vector<String>{"X", "Y"}));
  Open(detail, [&](TppCalcOrderDialog& d) {
    moveUpTwiceOnEachBand(d);
    d.btnOK->Click();
  });
  EXPECT_EQ(Order(detail), (std::vector<String>{"C", "A", "B"}));
  EXPECT_EQ(Order(footer), (std::vector<String>{"Y", "X"}));
}

// Every way of leaving the dialog but OK keeps no reordering: the close box (Alt+F4 reaches
// the form as the same close request of the window manager) as Cancel and Esc do.
TEST_F(CalcOrderDialogTest, EveryEndButOKPutsTheOrderBack) {
  struct TEnd {
    const char* name;
    std::function<void(TppCalcOrderDialog&)> end;
    std::vector<String> kept;
  };
  const std::vector<String> before{"A", "B", "C"}, moved{"C", "A", "B"};
  const TEnd ends[] = {
      {"Cancel", [](TppCalcOrderDialog& d) { d.btnCancel->Click(); }, before},
      {"Esc", [](TppCalcOrderDialog&) { TestKit::PressKey(VK_ESCAPE); }, before},
      {"close box", [](TppCalcOrderDialog& d) { QCoreApplication::postEvent(d.Widget(), new QCloseEvent); }, before},
      {"OK", [](TppCalcOrderDialog& d) { d.btnOK->Click(); }, moved},  // last: it keeps the move
  };
  for (const TEnd& e : ends) {
    SCOPED_TRACE(e.name);
    Open(detail, [&](TppCalcOrderDialog& d) {
      ASSERT_TRUE(d.Visible());
      d.Explorer()->ListView()->SelectObject(variables["C"]);
      TestKit::Click(d.spbMoveUp);
      TestKit::Click(d.spbMoveUp);
      EXPECT_EQ(Order(detail), moved);
      e.end(d);
    });
    EXPECT_EQ(Order(detail), e.kept);
  }
}

// Names given in the list go back with the order on every end but OK, swapped names too; OK
// keeps both and marks the layout modified, so that closing it asks to save.
TEST_F(CalcOrderDialogTest, EveryEndButOKPutsRenamesBackAndOKMarksTheLayoutModified) {
  struct TEnd {
    const char* name;
    std::function<void(TppCalcOrderDialog&)> end;
    bool kept;
  };
  const TEnd ends[] = {
      {"Cancel", [](TppCalcOrderDialog& d) { d.btnCancel->Click(); }, false},
      {"Esc", [](TppCalcOrderDialog&) { TestKit::PressKey(VK_ESCAPE); }, false},
      {"close box", [](TppCalcOrderDialog& d) { QCoreApplication::postEvent(d.Widget(), new QCloseEvent); }, false},
      {"OK", [](TppCalcOrderDialog& d) { d.btnOK->Click(); }, true},  // last: it keeps the names
  };
  for (const TEnd& e : ends) {
    SCOPED_TRACE(e.name);
    report->SetModified(false);
    Open(detail, [&](TppCalcOrderDialog& d) {
      TppReportListView* list = d.Explorer()->ListView();
      // What the list's in-place edit hands over when it ends.
      const auto rename = [&](const char* aVariable, const char* aText) {
        TListItem* item = list->FindItem(variables[aVariable]);
        ASSERT_NE(item, nullptr);
        String text = aText;
        ASSERT_TRUE(list->OnEdited.Assigned());
        list->OnEdited(list, item, text);
        EXPECT_EQ(text, aText);
      };
      rename("A", "Passing");
      rename("B", "A");
      rename("A", "B");  // A and B swapped
      rename("C", "Third");
      EXPECT_EQ(variables["A"]->UserName(), "B");
      EXPECT_EQ(variables["B"]->UserName(), "A");
      e.end(d);
    });
    if (e.kept) {
      EXPECT_EQ(variables["A"]->UserName(), "B");
      EXPECT_EQ(variables["B"]->UserName(), "A");
      EXPECT_EQ(variables["C"]->UserName(), "Third");
      EXPECT_TRUE(report->Modified()) << "OK is a change to save";
    } else {
      EXPECT_EQ(variables["A"]->UserName(), "A");
      EXPECT_EQ(variables["B"]->UserName(), "B");
      EXPECT_EQ(variables["C"]->UserName(), "C");
      EXPECT_FALSE(report->Modified());
    }
  }
  // OK after a move alone marks it as well.
  report->SetModified(false);
  Open(detail, [&](TppCalcOrderDialog& d) {
    d.Explorer()->ListView()->SelectObject(variables["C"]);
    TestKit::Click(d.spbMoveUp);
    d.btnOK->Click();
  });
  EXPECT_TRUE(report->Modified());
}

// The arrows as the dialog paints them: Move Up points up (its one-pixel tip above its widest
// row), Move Down points down.
TEST_F(CalcOrderDialogTest, MoveUpShowsAnUpArrowAndMoveDownADownArrow) {
  Open(detail, [&](TppCalcOrderDialog& d) {
    for (TSpeedButton* button : {d.spbMoveUp, d.spbMoveDown}) {
      SCOPED_TRACE(button == d.spbMoveUp ? "up" : "down");
      const QImage shot = button->Parent()->Widget()->grab().toImage();
      std::vector<int> blackPerRow;
      // Inside the button's raised frame.
      for (int y = button->Top() + 3; y < button->Top() + button->Height() - 3; ++y) {
        int black = 0;
        for (int x = button->Left() + 3; x < button->Left() + button->Width() - 3; ++x)
          if (shot.pixel(x, y) == qRgb(0, 0, 0)) ++black;
        if (black > 0) blackPerRow.push_back(black);
      }
      ASSERT_EQ(blackPerRow.size(), 4u) << "a four-row triangle";
      if (button == d.spbMoveUp) {
        EXPECT_EQ(blackPerRow, (std::vector<int>{1, 3, 5, 7}));
      } else {
        EXPECT_EQ(blackPerRow, (std::vector<int>{7, 5, 3, 1}));
      }
    }
    d.btnCancel->Click();
  });
}

TEST_F(CalcOrderDialogTest, ThePageStyleCommandHandsItsSettingToTheDialogAndTakesTheChoiceBack) {
  auto* pageStyle = new TppPageStyle(&owner);
  pageStyle->SetReport(report);
  const auto edit = [&](const std::function<void(TppPageSettingDialog&)>& act) {
    run.ShowFrom<TppPageSettingDialog>([pageStyle] { pageStyle->EditPageSetting(); }, act);
    EXPECT_EQ(run.Shown, 1);
  };
  edit([](TppPageSettingDialog& d) {
    EXPECT_TRUE(d.rdbAll->Checked());
    TestKit::Click(d.edtPages);
    EXPECT_TRUE(d.rdbPages->Checked());
    d.edtPages->SetText("1, 3,5-12");
    d.btnOK->Click();
  });
  EXPECT_EQ(pageStyle->PageSetting(), psPageList);
  EXPECT_EQ(pageStyle->ValidPages(), "1, 3,5-12");
  EXPECT_EQ(pageStyle->PageList()->Count(), 10);
  // Reopened, the text comes back as typed; Cancel changes nothing.
  edit([](TppPageSettingDialog& d) {
    EXPECT_TRUE(d.rdbPages->Checked());
    EXPECT_EQ(d.edtPages->Text(), "1, 3,5-12");
    TestKit::Click(d.rdbFirstPage);
    d.btnCancel->Click();
  });
  EXPECT_EQ(pageStyle->PageSetting(), psPageList);
  // Another choice clears the list and its text.
  edit([](TppPageSettingDialog& d) {
    TestKit::Click(d.rdbLastPage);
    d.btnOK->Click();
  });
  EXPECT_EQ(pageStyle->PageSetting(), psLastPage);
  EXPECT_EQ(pageStyle->ValidPages(), "");
  EXPECT_EQ(pageStyle->PageList()->Count(), 0);
}

}  // namespace
