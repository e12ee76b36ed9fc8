// The meta data cache dialog after a view asked for fields of the shop's tables: it lists the
// cached tables, the first one's fields, and "Not Populated" for a table whose fields nobody
// asked for. The process-wide cache is emptied before and after, so no other test's reads show.
#include "report/dataaccess/design/MetaDataDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "platform/gui/ListView.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/MetaData.h"
#include "report/dataaccess/tests/ShopReport.h"

namespace {

// Each row's caption and first sub-item.
std::vector<std::pair<String, String>> Rows(TListView* aList) {
  std::vector<std::pair<String, String>> rows;
  for (int i = 0; i < aList->Items()->Count(); ++i) {
    TListItem* item = aList->Items()->Item(i);
    rows.emplace_back(item->Caption(), item->SubItems()->Count() > 0 ? item->SubItems()->Strings(0) : String("-"));
  }
  return rows;
}

// Empties the process-wide cache on entry and on exit: what one test read never shows in another.
class MetaDataCacheScope {
 public:
  MetaDataCacheScope() { daGetMetaDataManager().ClearCaches(); }
  ~MetaDataCacheScope() { daGetMetaDataManager().ClearCaches(); }
  MetaDataCacheScope(const MetaDataCacheScope&) = delete;
  MetaDataCacheScope& operator=(const MetaDataCacheScope&) = delete;
};

class MetaDataDialog : public testing::Test, public ShopReport {
  MetaDataCacheScope cache_;
};

}  // namespace

TEST_F(MetaDataDialog, ListsTheCachedTablesTheirFieldsAndNotPopulatedForATableNeverRead) {
  NewView("customer", {"CustNo"});
  using Row = std::pair<String, String>;
  TdaMetaDataDialog dialog(nullptr);
  int shown = 0;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != &dialog) return;
    ++shown;
    EXPECT_EQ(dialog.Caption(), "MetaData Cache");
    EXPECT_EQ(Rows(dialog.lvwTables), (std::vector<Row>{{"customer", "customer"}, {"items", "items"}, {"orders", "orders"}}));
    EXPECT_EQ(dialog.lvwTables->Selected(), dialog.lvwTables->Items()->Item(0));
    EXPECT_EQ(dialog.lvwTables->ItemFocused(), dialog.lvwTables->Items()->Item(0));
    EXPECT_EQ(Rows(dialog.lvwFields),
              (std::vector<Row>{{"CustNo", "CustNo"}, {"Company", "Company"}, {"Active", "Active"}, {"Order Date", "Order Date"}}));
    dialog.lvwTables->SetSelected(dialog.lvwTables->Items()->Item(1));
    TestKit::ProcessMessages();
    EXPECT_EQ(dialog.SelectedTable()->TableName, "items");
    EXPECT_EQ(Rows(dialog.lvwFields), (std::vector<Row>{{"Not Populated", ""}}));
    dialog.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  EXPECT_EQ(shown, 1);
}
