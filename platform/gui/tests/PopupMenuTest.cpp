// Popup menus tracked until they close, offscreen: the responder answers the menu while it
// shows, as a user would. What the menu shows of its items, the hints of the items it lights,
// and a menu freed while it tracks.
#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

#include "platform/gui/Application.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

struct Clicks : TObject {
  std::vector<String> Log;
  void Click(TObject* Sender) { Log.push_back(static_cast<TMenuItem*>(Sender)->Caption()); }
};

TMenuItem* AddItem(TMenuItem* parent, const String& caption, Clicks& clicks) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
  parent->Add(item);
  return item;
}

QAction* ActionAt(QMenu* menu, int index) { return menu->actions().value(index); }

// Shortcuts are shown beside the caption (and not taken by the menu), images come from the
// menu's image list, the default item is bold; the chosen item is clicked before Popup returns.
TEST(PopupMenuTest, TheTrackedMenuShowsShortcutsImagesAndTheDefaultItem) {
  EnsureQtApplication();
  TImageList images(nullptr);
  TBitmap image(16, 16);
  image.Canvas()->Brush()->SetColor(clLime);
  image.Canvas()->FillRect(Rect(0, 0, 16, 16));
  images.AddMasked(&image, clNone);
  Clicks clicks;
  TPopupMenu menu(nullptr);
  menu.SetImages(&images);
  AddItem(menu.Items(), "&Keep", clicks)->SetShortCut(ShortCut('S', {ssCtrl}));
  AddItem(menu.Items(), "Open", clicks)->SetImageIndex(0);
  AddItem(menu.Items(), "-", clicks);
  TMenuItem* main = AddItem(menu.Items(), "Main", clicks);
  main->SetDefault(true);

  QStringList texts;
  bool iconed = false, plainUnIconed = false, bold = false, separator = false;
  int limePixels = 0;
  TModalResponderScope answer([&](TModalRequest& request) {
    QMenu* shown = menu.MenuWidget();
    if (request.Kind != mkMenu || !shown || !shown->isVisible()) return;
    for (QAction* action : shown->actions()) texts << action->text();
    iconed = !ActionAt(shown, 1)->icon().isNull();
    plainUnIconed = ActionAt(shown, 0)->icon().isNull();
    separator = ActionAt(shown, 2)->isSeparator();
    bold = ActionAt(shown, 3)->font().bold();
    const QImage shot = shown->grab().toImage();
    const QRect open = shown->actionGeometry(ActionAt(shown, 1));
    for (int y = open.top(); y <= open.bottom(); ++y)
      for (int x = open.left(); x <= open.right(); ++x)
        if (PixelToColor(shot.pixel(x, y)) == clLime) ++limePixels;
    request.Result = main->Command();
  });
  menu.Popup(30, 30);
  EXPECT_EQ(texts, (QStringList{"&Keep\tCtrl+S", "Open", "", "Main"}));
  EXPECT_TRUE(iconed);
  EXPECT_TRUE(plainUnIconed);
  EXPECT_TRUE(separator);
  EXPECT_TRUE(bold);
  EXPECT_GE(limePixels, 16 * 16) << "the image is drawn in the item";
  EXPECT_EQ(clicks.Log, std::vector<String>{"Main"});
}

// The lit item's long hint (its submenu's too) becomes the application's; the submenu opening
// clicks its item first, and a disabled item cannot be chosen.
TEST(PopupMenuTest, TheLitItemsHintIsTheApplicationsAndOnlyEnabledItemsAreChosen) {
  EnsureQtApplication();
  Clicks clicks;
  TPopupMenu menu(nullptr);
  AddItem(menu.Items(), "Keep", clicks)->SetHint("Keep|Keeps the text");
  TMenuItem* more = AddItem(menu.Items(), "More", clicks);
  more->SetHint("Further choices");
  AddItem(more, "Inner", clicks);
  TMenuItem* off = AddItem(menu.Items(), "Off", clicks);
  off->SetEnabled(false);
  std::vector<String> hints;
  TModalResponderScope answer([&](TModalRequest& request) {
    QMenu* shown = menu.MenuWidget();
    if (!shown) return;
    for (int i : {0, 1}) {
      shown->setActiveAction(ActionAt(shown, i));
      hints.push_back(Application->Hint());
    }
    request.Result = off->Command();
  });
  menu.Popup(30, 30);
  EXPECT_EQ(hints, (std::vector<String>{"Keeps the text", "Further choices"}));
  EXPECT_EQ(clicks.Log, std::vector<String>{"More"});
  EXPECT_EQ(Application->Hint(), "") << "the closing clears the hint";
}

// Freed by a handler while it tracks, the menu closes; the item answered is gone and nothing
// is clicked, and the menu still paints without its items.
TEST(PopupMenuTest, AMenuFreedWhileItTracksClosesAndChoosesNothing) {
  EnsureQtApplication();
  Clicks clicks;
  auto* menu = new TPopupMenu(nullptr);
  menu->SetOwnerDraw(true);
  AddItem(menu->Items(), "Keep", clicks);
  bool closed = false;
  TModalResponderScope answer([&](TModalRequest& request) {
    QMenu* shown = menu->MenuWidget();
    if (!shown) return;
    request.Result = menu->Items()->Items(0)->Command();
    delete menu;
    closed = !shown->isVisible();
    shown->grab();
  });
  menu->Popup(30, 30);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(clicks.Log.empty());
}

// An owner that frees the item when told the menu opens gets no menu.
TEST(PopupMenuTest, TrackingAnItemFreedAsItsMenuOpensShowsNothing) {
  EnsureQtApplication();
  Clicks clicks;
  auto* menu = new TPopupMenu(nullptr);
  AddItem(menu->Items(), "Keep", clicks);
  int asked = 0;
  TModalResponderScope answer([&](TModalRequest&) { ++asked; });
  std::vector<Cardinal> heard;
  const HWND owner = AllocateHWnd([&](TMessage& m) {
    heard.push_back(m.Msg);
    if (m.Msg == WM_INITMENUPOPUP) {
      delete menu;
      menu = nullptr;
    }
  });
  EXPECT_FALSE(TrackPopupMenu(menu->Handle(), TPM_LEFTALIGN, 30, 30, 0, owner, nullptr));
  EXPECT_EQ(heard, std::vector<Cardinal>{WM_INITMENUPOPUP});
  EXPECT_EQ(asked, 0);
  DeallocateHWnd(owner);
}

}  // namespace
