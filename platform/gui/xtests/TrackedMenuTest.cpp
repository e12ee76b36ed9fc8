// Popup menus tracked for a hidden owner window on a virtual X display, with the
// real pointer and keys: what the owner hears while the menu is up and in which
// order, the chosen command before the call returns, help over an item, the
// alignment, and the press that closes the menu waiting in the queue.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// Logs the presses its window procedure gets, and runs OnRelease once on a release.
class TPressTarget : public TCustomControl {
  KOVAR_CLASS(TPressTarget, TCustomControl)
  using TCustomControl::TCustomControl;
  std::vector<std::string> Presses;
  std::function<void()> OnRelease;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
  KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
  KOVAR_MESSAGE(WM_LBUTTONUP, WMLButtonUp)
  KOVAR_END_MESSAGE_MAP
  void WMLButtonDown(TMessage &Message) {
    Presses.push_back(std::to_string(Message.XPos()) + "," + std::to_string(Message.YPos()));
  }
  // Runs once: the action is taken out before it runs.
  void WMLButtonUp(TMessage &) {
    const std::function<void()> run = std::move(OnRelease);
    OnRelease = nullptr;
    if (run) run();
  }
};

struct ItemClicks : TObject {
  std::vector<std::string> Log;
  void Click(TObject *Sender) { Log.push_back(String(static_cast<TMenuItem *>(Sender)->Caption())); }
};

class TrackedMenuTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 420, 300);
    form_->SetCaption("Menus");
    target_ = Place<TPressTarget>(form_.get(), Rect(300, 200, 400, 280));
    opener_ = Place<TPressTarget>(form_.get(), Rect(10, 200, 90, 280));
    menu_ = new TPopupMenu(form_.get());
    for (const char *caption : {"One", "Two", "Three", "More"}) {
      auto *item = new TMenuItem(menu_);
      item->SetCaption(caption);
      item->OnClick = TNotifyEvent(&clicks_, &ItemClicks::Click);
      menu_->Items()->Add(item);
    }
    inner_ = new TMenuItem(menu_);
    inner_->SetCaption("Inner");
    inner_->OnClick = TNotifyEvent(&clicks_, &ItemClicks::Click);
    Item(3)->Add(inner_);
    owner_ = AllocateHWnd([this](TMessage &m) { Heard(m); });
  }
  void TearDown() override {
    if (owner_) DeallocateHWnd(owner_);
    form_.reset();
    RealInputTest::TearDown();
  }
  bool Logged(const std::string &What) const { return std::find(Log.begin(), Log.end(), What) != Log.end(); }
  TMenuItem *Item(int Index) const { return menu_->Items()->Items(Index); }
  std::string NameOf(std::intptr_t Handle) const {
    if (Handle == 0) return "0";
    if (Handle == reinterpret_cast<std::intptr_t>(menu_->Handle())) return "menu";
    if (Handle == reinterpret_cast<std::intptr_t>(Item(3)->Handle())) return "more";
    return "?";
  }
  std::string CommandName(Integer Id) const {
    for (TMenuItem *item : {Item(0), Item(1), Item(2), inner_})
      if (item->Command() == Id) return String(item->Caption());
    return std::to_string(Id);
  }
  void Heard(TMessage &m) {
    const Integer low = m.WParam & 0xFFFF, high = (m.WParam >> 16) & 0xFFFF;
    switch (m.Msg) {
      case WM_INITMENUPOPUP:
        Log.push_back("init " + NameOf(m.WParam));
        break;
      case WM_MENUSELECT:
        if (high == 0xFFFF) Log.push_back("select none " + NameOf(m.LParam));
        else if (high & MF_POPUP) Log.push_back("select popup " + std::to_string(low) + " of " + NameOf(m.LParam));
        else Log.push_back("select " + CommandName(low) + " of " + NameOf(m.LParam));
        break;
      case WM_COMMAND:
        Log.push_back("command " + CommandName(low));
        break;
      case WM_HELP: {
        const auto *info = reinterpret_cast<const HELPINFO *>(m.LParam);
        Log.push_back("help " + std::to_string(info->iContextType) + " " + CommandName(info->iCtrlId) + " of " +
                      NameOf(reinterpret_cast<std::intptr_t>(info->hItemHandle)) + " context " +
                      std::to_string(info->dwContextId));
        break;
      }
      default:
        break;
    }
  }
  // Tracks the menu when the opener is clicked, then runs After; Returned tells when the call
  // came back.
  void Track(TSequence &Steps, Cardinal Flags, QPoint At, std::function<void()> After = {}) {
    Returned = false;
    opener_->OnRelease = [this, Flags, At, After] {
      TrackPopupMenu(menu_->Handle(), Flags, At.x(), At.y(), 0, owner_, nullptr);
      if (After) After();
      Log.push_back("returned");
      Returned = true;
    };
    Steps.Click([this] { return ScreenPointOf(opener_); });
    Steps.WaitFor([] { return Shown() != nullptr; }, "the menu shown");
  }
  static QMenu *Shown() {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
  }
  // The centre of the shown menu's Index-th entry, on the screen.
  static TSequence::PointSource Entry(int Index) {
    return [Index] {
      QMenu *menu = Shown();
      if (!menu) return QPoint(-1, -1);
      return menu->mapToGlobal(menu->actionGeometry(menu->actions().at(Index)).center());
    };
  }
  TSequence::PointSource OnTarget() const {
    return [this] { return ScreenPointOf(target_, 10, 20); };
  }
  std::unique_ptr<TForm> form_;
  TPressTarget *target_ = nullptr, *opener_ = nullptr;
  TPopupMenu *menu_ = nullptr;
  TMenuItem *inner_ = nullptr;
  ItemClicks clicks_;
  HWND owner_ = nullptr;
  std::vector<std::string> Log;
  bool Returned = false;
};

// The owner hears the opening, each highlight (the submenu's by its place with
// MF_POPUP), the closing and then the command, all before the call returns; the
// command id dispatched through the menu clicks the item.
TEST_F(TrackedMenuTest, TheOwnerHearsTheMenuInOrderAndGetsTheCommandBeforeTheCallReturns) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TSequence steps;
  Track(steps, TPM_LEFTALIGN, ScreenPointOf(form_.get(), 20, 20));
  steps.MoveTo(Entry(0)).WaitFor([this] { return Logged("select One of menu"); }, "One lit");
  steps.MoveTo(Entry(1)).WaitFor([this] { return Logged("select Two of menu"); }, "Two lit");
  steps.MoveTo(Entry(3)).WaitFor([this] { return Logged("init more"); }, "the submenu opened");
  steps.MoveTo(Entry(0)).WaitFor([this] { return Logged("select Inner of more"); }, "Inner lit");
  steps.Click(Entry(0)).WaitFor([this] { return Returned; }, "the call returned");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(Log, (std::vector<std::string>{"init menu", "select One of menu", "select Two of menu",
                                           "select popup 3 of menu", "init more", "select Inner of more",
                                           "select none 0", "command Inner", "returned"}));
  EXPECT_TRUE(clicks_.Log.empty()) << "the owner decides what a command does";
  EXPECT_TRUE(menu_->DispatchCommand(inner_->Command()));
  EXPECT_EQ(clicks_.Log, std::vector<std::string>{"Inner"});
  EXPECT_FALSE(menu_->DispatchCommand(0));
  EXPECT_EQ(menu_->FindItem(reinterpret_cast<std::intptr_t>(Item(3)->Handle()), fkHandle), Item(3));
  EXPECT_EQ(GetSubMenu(menu_->Handle(), 3), Item(3)->Handle());
}

// F1 over an item sends the help record naming it, its menu and its help context;
// Escape closes the menu with no command.
TEST_F(TrackedMenuTest, HelpOverAnItemNamesItAndItsMenu) {
  Item(1)->SetHelpContext(42);
  ASSERT_TRUE(ShowActive(form_.get()));
  TSequence steps;
  Track(steps, TPM_LEFTALIGN, ScreenPointOf(form_.get(), 20, 20));
  steps.MoveTo(Entry(1)).WaitFor([this] { return Logged("select Two of menu"); }, "Two lit");
  steps.PressKey(VK_F1).WaitFor([this] { return Logged("help 2 Two of menu context 42"); }, "help asked");
  steps.PressKey(VK_ESCAPE).WaitFor([this] { return Returned; }, "the call returned");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(Log, (std::vector<std::string>{"init menu", "select Two of menu", "help 2 Two of menu context 42",
                                           "select none 0", "returned"}));
}

// The alignment flags put the menu's left edge, middle or right edge at x.
TEST_F(TrackedMenuTest, TheAlignmentPlacesTheMenuAgainstX) {
  ASSERT_TRUE(ShowActive(form_.get()));
  const QPoint at = ScreenPointOf(form_.get(), 300, 30);
  struct Case {
    Cardinal Flags;
    const char *Name;
  };
  for (const Case c : {Case{TPM_LEFTALIGN, "left"}, Case{TPM_CENTERALIGN, "centre"}, Case{TPM_RIGHTALIGN, "right"}}) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    QRect shown;
    TSequence steps;
    Track(steps, c.Flags, at);
    steps.Do([&] { shown = Shown()->geometry(); });
    steps.PressKey(VK_ESCAPE).WaitFor([this] { return Returned; }, "the call returned");
    ASSERT_TRUE(steps.Run());
    const int edge = c.Flags == TPM_LEFTALIGN     ? shown.left()
                     : c.Flags == TPM_CENTERALIGN ? shown.left() + shown.width() / 2
                                                  : shown.left() + shown.width();
    EXPECT_EQ(edge, at.x());
    EXPECT_EQ(shown.top(), at.y());
  }
}

// A press outside closes the menu and waits in the queue for the window under
// the pointer: taken there, the window never sees it; left, it reaches it.
TEST_F(TrackedMenuTest, ThePressThatClosesTheMenuWaitsInTheQueue) {
  ASSERT_TRUE(ShowActive(form_.get()));
  for (const bool take : {true, false}) {
    SCOPED_TRACE(take ? "taken" : "left");
    target_->Presses.clear();
    TMsg taken{};
    bool found = false;
    TSequence steps;
    Track(steps, TPM_LEFTALIGN, ScreenPointOf(form_.get(), 20, 20), [&] {
      if (take) found = PeekMessage(taken, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    });
    steps.Click(OnTarget()).WaitFor([this] { return Returned; }, "the call returned");
    if (!take) steps.WaitFor([this] { return !target_->Presses.empty(); }, "the press reached the window");
    ASSERT_TRUE(steps.Run());
    if (take) {
      EXPECT_TRUE(found);
      EXPECT_EQ(taken.hwnd, target_->Handle());
      const TMessage m{taken.message, taken.wParam, taken.lParam, 0};
      EXPECT_EQ(std::to_string(m.XPos()) + "," + std::to_string(m.YPos()), "10,20");
      Application->ProcessMessages();
      EXPECT_TRUE(target_->Presses.empty());
    } else {
      EXPECT_EQ(target_->Presses, std::vector<std::string>{"10,20"});
    }
  }
}

// A popup menu's Popup returns once the menu has closed: after the chosen item's
// OnClick (and the submenu's item's, clicked as it opened), or with the press that
// closed it waiting in the queue for the window under the pointer.
TEST_F(TrackedMenuTest, PopupReturnsAfterTheMenuClosedAndItsChoiceRan) {
  ASSERT_TRUE(ShowActive(form_.get()));
  std::vector<std::string> clickedBeforeReturn;
  TMsg press{};
  bool pressWaiting = false;
  const auto popupOnRelease = [&] {
    Returned = false;
    opener_->OnRelease = [&] {
      const QPoint at = ScreenPointOf(form_.get(), 20, 20);
      menu_->Popup(at.x(), at.y());
      clickedBeforeReturn = clicks_.Log;
      pressWaiting = PeekMessage(press, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE);
      Returned = true;
    };
  };
  {
    SCOPED_TRACE("an item chosen in the submenu");
    popupOnRelease();
    TSequence steps;
    steps.Click([this] { return ScreenPointOf(opener_); });
    steps.WaitFor([] { return Shown() != nullptr; }, "the menu shown");
    steps.MoveTo(Entry(3)).WaitFor([this] { return !clicks_.Log.empty(); }, "the submenu opened");
    steps.MoveTo(Entry(0)).Click(Entry(0)).WaitFor([this] { return Returned; }, "Popup returned");
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(clickedBeforeReturn, (std::vector<std::string>{"More", "Inner"}));
    EXPECT_FALSE(pressWaiting);
    EXPECT_FALSE(menu_->IsShowing());
  }
  {
    SCOPED_TRACE("closed by a press outside");
    clicks_.Log.clear();
    popupOnRelease();
    TSequence steps;
    steps.Click([this] { return ScreenPointOf(opener_); });
    steps.WaitFor([] { return Shown() != nullptr; }, "the menu shown");
    steps.Click(OnTarget()).WaitFor([this] { return Returned; }, "Popup returned");
    steps.WaitFor([this] { return !target_->Presses.empty(); }, "the press reached the window");
    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(clickedBeforeReturn.empty());
    EXPECT_TRUE(pressWaiting);
    EXPECT_EQ(press.hwnd, target_->Handle());
    EXPECT_EQ(target_->Presses, std::vector<std::string>{"10,20"});
  }
}

}  // namespace
