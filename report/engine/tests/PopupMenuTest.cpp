// The designer's right-click menus: items ordered by group and name whatever order they come
// in, a repeated name refused, captions from messages, and items named after Boolean
// properties of a component or a band showing and toggling them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CheckBox.h"
#include "report/engine/PopupMenu.h"
#include "report/foundation/ResourceManager.h"

namespace popupmenutest {

// Menus are built with AddItem and checked by reading the item names back in display order. The
// first two tests cover where an item lands, when it is refused and where its caption comes from.
// The last binds a menu to a component, after which a click on an item flips the Boolean property
// of the same name.
std::vector<String> Names(TMenu& aMenu) {
  std::vector<String> names;
  for (int i = 0; i < aMenu.Items()->Count(); ++i) names.push_back(aMenu.Items()->Items(i)->Name());
  return names;
}

TEST(PopupMenu, ItemsStandByGroupThenNameAndARepeatedNameIsRefused) {
  EnsureGuiApplication();
  // Visible is added before or after BringToFront in the two runs, and both must give the same
  // order: groups 9, 10, 30, 30, 100, with Transparent ahead of Visible inside group 30.
  for (const bool visibleFirst : {true, false}) {
    TppPopupMenu menu(nullptr);
    if (visibleFirst) menu.AddItem(30, "Visible", 0, "Visible");
    ASSERT_NE(menu.AddItem(10, "BringToFront", 0, "Bring to Front"), nullptr);
    if (!visibleFirst) menu.AddItem(30, "Visible", 0, "Visible");
    menu.AddItem(30, "Transparent", 0, "Transparent");
    menu.AddItem(100, "Position", 0, "Position...");
    menu.AddItem(9, "Cut", 0, "Cut");
    EXPECT_EQ(Names(menu), (std::vector<String>{"Cut", "BringToFront", "Transparent", "Visible", "Position"}));
    // Names are unique over the whole menu, not per group: group 5 is new, yet the call returns
    // null and the first item keeps its caption.
    EXPECT_EQ(menu.AddItem(5, "Visible", 0, "Again"), nullptr);
    EXPECT_EQ(menu.Items()->Count(), 5);
    EXPECT_EQ(menu.ItemByName("Visible")->Caption(), "Visible");
    EXPECT_EQ(menu.ItemByName("Missing"), nullptr);
  }
}

TEST(PopupMenu, CaptionsComeFromTheirMessageUnlessGivenAndAFreedItemLeavesItsPlace) {
  EnsureGuiApplication();
  TppPopupMenu menu(nullptr);
  TMenuItem* reprint = menu.AddItem(30, "ReprintOnOverFlow", 238);
  ASSERT_NE(reprint, nullptr);
  EXPECT_EQ(reprint->Tag(), 238);
  EXPECT_EQ(reprint->Caption(), ppLoadStr(238));
  EXPECT_FALSE(reprint->Caption().empty());
  EXPECT_EQ(menu.AddItem(30, "Checked", 0, "Checked")->Caption(), "Checked");
  // A caption that is passed in wins over message 240; the message is used only when the caption
  // is left out, as for 238 above.
  EXPECT_EQ(menu.AddItem(30, "Other", 240, "Given")->Caption(), "Given");
  delete menu.ItemByName("Checked");
  menu.AddItem(40, "Settings", 0, "Settings...");
  // Added after Settings, it still goes before it, because group 30 precedes group 40.
  menu.AddItem(30, "ShiftWithParent", 240);
  EXPECT_EQ(Names(menu), (std::vector<String>{"Other", "ReprintOnOverFlow", "ShiftWithParent", "Settings"}));
}

TEST(PopupMenu, ItemsNamedAfterBooleanPropertiesShowAndToggleThemOnComponentsAndBands) {
  EnsureGuiApplication();
  TComponent form{nullptr};
  auto* box = new TmyCheckBox(&form);
  box->SetTransparent(true);
  auto* band = new TppDetailBand(&form);
  TppPopupMenu menu(nullptr);
  for (const char* name : {"Checked", "Transparent", "Visible", "Style"}) menu.AddItem(30, name, 0, name);
  menu.BindBooleanItems(box);
  EXPECT_EQ(menu.Component(), box);
  // The check box was never told to be checked, so this relies on its default being True.
  EXPECT_TRUE(menu.ItemByName("Checked")->Checked());
  EXPECT_TRUE(menu.ItemByName("Transparent")->Checked());
  EXPECT_FALSE(menu.ItemByName("Style")->Checked());
  EXPECT_FALSE(menu.ItemByName("Style")->OnClick.Assigned()) << "Style is no Boolean";
  menu.ItemByName("Checked")->Click();
  menu.ItemByName("Transparent")->Click();
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(box->Transparent());
  menu.ItemByName("Checked")->Click();
  EXPECT_TRUE(box->Checked());

  TppBandPopupMenu bandMenu(nullptr);
  bandMenu.AddItem(30, "Visible", 0, "Visible");
  bandMenu.BindBooleanItems(band);
  EXPECT_TRUE(bandMenu.ItemByName("Visible")->Checked());
  bandMenu.ItemByName("Visible")->Click();
  EXPECT_FALSE(band->Visible());

  // A freed component is forgotten: its items do nothing.
  delete box;
  EXPECT_EQ(menu.Component(), nullptr);
  // The click must not reach the deleted check box; binding has to drop its reference when the
  // component goes.
  menu.ItemByName("Checked")->Click();
}

}  // namespace popupmenutest
