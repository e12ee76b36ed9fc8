// The typing search with real keys on a virtual X display: the pause runs on the real clock,
// so the search is seen to run once after the last key, not once per key.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/xtests/EmployeeTableFolder.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class TSearchCounter : public TObject {
 public:
  void AfterSearch(TwwIncrementalSearch*, bool MatchFound) { Found.push_back(MatchFound); }
  std::vector<bool> Found;
};

class IncrementalSearchRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    tables.Make();
  }
  void TearDown() override {
    tables.Remove();
    RealInputTest::TearDown();
  }
  TEmployeeTableFolder tables;
};

TEST_F(IncrementalSearchRealKeysTest, TwoLettersSearchOnceAfterTheLastKeyAndBackspaceDoesNot) {
  TwwTable table;
  table.SetDatabaseName(tables.Folder());
  table.SetTableName("EMP");
  table.SetIndexName("BYNAME");
  table.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&table);
  std::unique_ptr<TForm> form{NewForm<TForm>(nullptr)};
  form->SetBounds(60, 60, 300, 160);
  form->SetCaption("Search");
  auto* search = Place<TwwIncrementalSearch>(form.get(), TRect{20, 20, 200, 44});
  search->SetDataSource(&source);
  search->SetShowMatchText(true);
  TSearchCounter counter;
  search->OnAfterSearch = TwwAfterSearchEvent(&counter, &TSearchCounter::AfterSearch);
  form->SetActiveControl(search);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(WaitUntil([&] { return search->Focused(); }));

  ASSERT_TRUE(TypeText("SM"));
  ASSERT_TRUE(WaitUntil([&] { return !counter.Found.empty(); })) << "searched";
  EXPECT_EQ(search->SearchTimer()->Interval(), 100u);
  // The pause is over and nothing else is pending: exactly one search ran.
  ASSERT_TRUE(WaitUntil([&] { return !search->SearchTimer()->Enabled(); }));
  EXPECT_EQ(counter.Found, std::vector<bool>{true});
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_EQ(search->Text(), "SMITH");
  EXPECT_EQ(search->SelStart(), 2);
  EXPECT_EQ(search->SelLength(), 3);

  ASSERT_TRUE(PressKey(VK_BACK));
  ASSERT_TRUE(WaitUntil([&] { return search->Text() == "SM"; }));
  EXPECT_FALSE(search->SearchTimer()->Enabled());
  EXPECT_EQ(counter.Found.size(), 1u);
}

}  // namespace
