// A band's divider right-clicked with the real pointer: its menu shows once, for that band, and
// the chosen command acts on that band.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtCore/QElapsedTimer>
#include <cstdlib>

#include "platform/gui/Menus.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/PopupMenu.h"

namespace banddividermenurealtest {

using namespace RealInput;
using namespace menuclicks;

// Right-clicks the detail band's divider through a TSequence, picks the dynamic height from the
// menu and counts the menus that appear. Both bands start out static, so the command has an effect
// to see on the detail band, while the footer shows whether another band was touched. The fixture
// relies on DesignerRealBench for report_, detail_ and Open(), and the bands are prepared before
// Open() is called.
class BandDividerMenuRealTest : public DesignerRealBench {
 protected:
  BandDividerMenuRealTest() : DesignerRealBench("kovar-banddividermenureal") {}

  void SetUp() override {
    // GTEST_SKIP returns from this function, so the bench's own SetUp is not run without a window
    // manager.
    if (!std::getenv("KOVAR_WINDOW_MANAGER")) GTEST_SKIP() << "needs X and a window manager: scripts/real-display";
    DesignerRealBench::SetUp();
  }
};


TEST_F(BandDividerMenuRealTest, TheDetailDividersMenuSwitchesTheDetailBandsHeightKind) {
  TppBand* footer = report_->FindBand(ppBandKindNo::Footer);
  ASSERT_NE(footer, nullptr);
  detail_->SetPrintHeight(phStatic);
  footer->SetPrintHeight(phStatic);
  ASSERT_TRUE(Open());
  TControl* divider = detail_->DesignPanel();
  ASSERT_NE(divider, nullptr);
  auto* menu = dynamic_cast<TppPopupMenu*>(divider->PopupMenu());
  ASSERT_NE(menu, nullptr);
  TMenuItem* dynamicHeight = menu->ItemByName("DynamicHeight");
  ASSERT_NE(dynamicHeight, nullptr);
  int menusShown = 0;
  bool checkedStatic = false;
  ASSERT_TRUE(TSequence()
                  .ClickOver([&] { return ScreenPointOf(divider, 120, divider->Height() / 2); }, mbRight)
                  .WaitFor([] { return ShownMenu() != nullptr; }, "the divider's menu up")
                  .Do([&] {
                    ++menusShown;
                    // Read while the menu is still up: once DynamicHeight is chosen the band is no
                    // longer static.
                    if (TMenuItem* item = menu->ItemByName("StaticHeight")) checkedStatic = item->Checked();
                  })
                  .ClickOver(ShownMenuEntry(dynamicHeight))
                  .WaitFor([] { return ShownMenu() == nullptr; }, "the menu closes")
                  .Run());
  // No second menu follows the first.
  QElapsedTimer quiet;
  quiet.start();
  // Events are pumped for half a second so that a late second menu can open; it would raise
  // menusShown to 2 and is closed at once.
  while (quiet.elapsed() < 500) {
    QApplication::processEvents();
    if (ShownMenu()) {
      ++menusShown;
      ShownMenu()->close();
    }
  }
  EXPECT_EQ(menusShown, 1);
  EXPECT_TRUE(checkedStatic);
  EXPECT_EQ(detail_->PrintHeight(), phDynamic);
  EXPECT_EQ(footer->PrintHeight(), phStatic);
}

}  // namespace banddividermenurealtest
