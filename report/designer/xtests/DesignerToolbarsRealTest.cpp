// The designer window's toolbars under the real pointer: bars dragged by their grips from the
// top dock to the left one, and a tool window floated, stay there, and the next designer window
// finds them there again from the settings the first one kept.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/realinput/RealInput.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/Toolbar.h"
#include "report/designer/docks/ToolWindow97.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

class DesignerToolbarsRealTest : public DesignerWindowRealBench {
 protected:
  DesignerToolbarsRealTest() : DesignerWindowRealBench("kovar-designertoolbarsreal") {}

  TppDesignerWindow* Open() { return MakeWindow(); }

  // Drags a docked bar by its grip, left of its client area, into another dock.
  bool DragByGrip(TppCustomToolWindow97* aBar, TppDock97* aDock) {
    const TPoint grip = aBar->ClientToScreen(Point(-5, 10));
    return TSequence()
        .MoveTo([&] { return QPoint(grip.X, grip.Y); })
        .Press()
        .MoveTo([&] { return QPoint(grip.X + 40, grip.Y + 60); })
        .MoveTo([&] { return ScreenPointOf(aDock, 0, 100); })
        .Release()
        .WaitFor([&] { return aBar->DockedTo() == aDock; }, "docked")
        .Run();
  }
  // View > Toolbars > the bar's entry, with the real pointer.
  bool ShowFromViewMenu(TppCustomToolWindow97* aBar) {
    TMenuItem* toolbars = window_->MenuItemNamed("mniViewToolbars");
    const auto entry = [toolbars, aBar]() -> TMenuItem* {
      for (int i = 0; i < toolbars->Count(); ++i)
        if (toolbars->Items(i)->Caption() == aBar->Caption()) return toolbars->Items(i);
      return nullptr;
    };
    return TSequence()
        .Click(menuclicks::MenuBarEntry(window_.get(), window_->mniView))
        .WaitFor([&] { return menuclicks::MenuShows(toolbars); }, "the View menu")
        .Click(menuclicks::ShownMenuEntry(toolbars))
        .WaitFor([&] { return entry() && menuclicks::MenuShows(entry()); }, "the Toolbars submenu")
        .Click([&] { return menuclicks::ShownMenuEntry(entry())(); })
        .WaitFor([&] { return aBar->Visible(); }, "the bar shown")
        .Run();
  }

};

TEST_F(DesignerToolbarsRealTest, ABarDraggedToTheLeftDockIsThereInTheNextWindow) {
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  auto* edit = Named<TppToolbar>("Edit");
  auto* top = Named<TppDock97>("dckDesignTop");
  auto* left = Named<TppDock97>("dckDesignLeft");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(edit->DockedTo(), top);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(edit); }));
  ASSERT_TRUE(DragByGrip(edit, left));
  const Integer row = edit->DockRow();
  const Integer pos = edit->DockPos();

  // The window goes, saving its settings; the next one reads them.
  window_.reset();
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  edit = Named<TppToolbar>("Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DockedTo(), Named<TppDock97>("dckDesignLeft"));
  EXPECT_EQ(edit->DockRow(), row);
  EXPECT_EQ(edit->DockPos(), pos);
  EXPECT_TRUE(WaitUntil([&] { return OnScreen(edit); }));
}

// The Align bar and the data tree, both hidden at first, shown from View > Toolbars; the bar
// dragged from the top dock to the left one and the tool window moved to float over the
// workspace. The next designer window shows both where they were left.
TEST_F(DesignerToolbarsRealTest, TheAlignBarDockedLeftAndTheDataTreeFloatingComeBackThere) {
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  auto* align = Named<TppToolbar>("Align");
  auto* dataTree = Named<TppCustomToolWindow97>("DataTree");
  auto* left = Named<TppDock97>("dckDesignLeft");
  ASSERT_NE(align, nullptr);
  ASSERT_NE(dataTree, nullptr);
  ASSERT_FALSE(align->Visible());
  ASSERT_FALSE(dataTree->Visible());
  ASSERT_TRUE(ShowFromViewMenu(align));
  ASSERT_EQ(align->DockedTo(), Named<TppDock97>("dckDesignTop"));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(align); }));
  ASSERT_TRUE(DragByGrip(align, left));
  const Integer row = align->DockRow();
  const Integer pos = align->DockPos();

  WaitOutDoubleClickTime();
  ASSERT_TRUE(ShowFromViewMenu(dataTree));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(dataTree); }));
  ASSERT_EQ(dataTree->DockedTo(), nullptr);
  // Grabbed by its caption and let go over the middle of the workspace, away from the docks.
  const TRect insets = dataTree->NonClientInsets();
  const TPoint caption = dataTree->ClientToScreen(Point(30, -insets.Top / 2));
  const QPoint target = ScreenPointOf(window_.get(), 420, 330);
  const TPoint before = Point(dataTree->Left(), dataTree->Top());
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return QPoint(caption.X, caption.Y); })
                  .Press()
                  .MoveTo([&] { return QPoint(caption.X + 30, caption.Y + 30); })
                  .MoveTo([&] { return target; })
                  .Release()
                  .WaitFor([&] { return dataTree->Left() != before.X || dataTree->Top() != before.Y; }, "moved")
                  .Run());
  ASSERT_EQ(dataTree->DockedTo(), nullptr) << "still floating";
  const TRect floated = dataTree->BoundsRect();
  // The caption point moved with the pointer.
  EXPECT_EQ(floated.Left - before.X, target.x() - caption.X);
  EXPECT_EQ(floated.Top - before.Y, target.y() - caption.Y);

  window_.reset();
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  align = Named<TppToolbar>("Align");
  dataTree = Named<TppCustomToolWindow97>("DataTree");
  EXPECT_TRUE(align->Visible());
  EXPECT_EQ(align->DockedTo(), Named<TppDock97>("dckDesignLeft"));
  EXPECT_EQ(align->DockRow(), row);
  EXPECT_EQ(align->DockPos(), pos);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(dataTree); })) << "shown again";
  EXPECT_EQ(dataTree->DockedTo(), nullptr);
  EXPECT_EQ(dataTree->BoundsRect(), floated);
}

}  // namespace
