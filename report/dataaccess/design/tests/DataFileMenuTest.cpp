// The data page's File menu: its order, its captions and the rules that hide items.
#include "report/dataaccess/design/DataFileMenu.h"

#include <gtest/gtest.h>

TEST(DataFileMenu, CommandsInOrderWithTheirCaptions) {
  // The numbers are command tags and -1 stands for a separator, so the eight commands fall into
  // four groups.
  EXPECT_EQ((std::vector<int>{0, -1, 1, 2, -1, 3, 4, 5, -1, 6, 7}), daFileMenuLayout());
  const char* const captions[] = {"&Data Settings...", "&New...",    "&Close",          "&Import...",
                                  "&Merge...",         "&Export...", "&Import From File...", "&Export To File..."};
  // The captions are indexed by tag, which here is also the menu order.
  for (int tag = 0; tag < 8; ++tag) EXPECT_EQ(captions[tag], daFileMenuCaption(tag)) << tag;
  // One past either end of the tags gives an empty caption.
  EXPECT_EQ("", daFileMenuCaption(8));
  EXPECT_EQ("", daFileMenuCaption(-1));
}

TEST(DataFileMenu, HiddenItems) {
  struct Settings {
    bool endUserAtRunTime, allowChange, shown;
  };
  // Of the four combinations, only an end user at run time without permission to change hides the
  // settings.
  const Settings settings[] = {
      {false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const Settings& s : settings)
    EXPECT_EQ(s.shown, daDataSettingsShown(s.endUserAtRunTime, s.allowChange)) << s.endUserAtRunTime << s.allowChange;

  struct Files {
    bool allowSaveToFile;
    TppSaveToType saveTo;
    bool shown;
  };
  // Both conditions must hold: saving to file is allowed and the template is saved to the
  // database.
  const Files files[] = {
      {true, stDatabase, true}, {true, stFile, false}, {false, stDatabase, false}, {false, stFile, false}};
  for (const Files& f : files) EXPECT_EQ(f.shown, daFileItemsShown(f.allowSaveToFile, f.saveTo)) << f.allowSaveToFile;
}
