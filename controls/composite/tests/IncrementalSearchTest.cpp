// The typing search over real tables: keys typed into a shown form, the pause timer run for
// real (the test waits for the search it needs), the delay read as the timer's interval.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "adsdb/AdsTable.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/runtime/StringList.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/Timer.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

using Texts = std::vector<String>;

// Keeps handling messages so that the timer can fire, and asks Done before each round. After five
// seconds it returns false, so a search that does not come fails the test instead of hanging it.
bool WaitForSearch(const std::function<bool()>& Done) {
  // A steady clock is not moved by changes to the system time, so the limit holds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    TestKit::ProcessMessages();
  }
  return true;
}

// Records each search's answer.
class TSearchResultLog : public TObject {
 public:
  void AfterSearch(TwwIncrementalSearch*, bool MatchFound) { Found.push_back(MatchFound); }
  std::vector<bool> Found;
};

class IncrementalSearchOverTables : public TableFixture {
 protected:
  // The tables are created before the controls. The form is shown and the search focused at the
  // end, because typed keys go to the control that has the focus.
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    CreateEmployees();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    source = new TDataSource(form.get());
    search = new TwwIncrementalSearch(form.get());
    search->SetName("Search1");
    search->SetParent(form.get());
    search->SetBounds(10, 10, 150, 24);
    search->OnAfterSearch = TwwAfterSearchEvent(&log, &TSearchResultLog::AfterSearch);
    form->Show();
    TestKit::Focus(search);
  }
  void TearDown() override {
    // The form goes before the table fixture is torn down, so no control is left looking at data
    // while its folder is cleared away.
    form.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  // The BYNAME index matters: with no search field set, the search runs on the first field of the
  // index, here NAME.
  std::unique_ptr<TwwTable> LocalTable() {
    auto table = std::make_unique<TwwTable>();
    table->SetDatabaseName(folder);
    table->SetTableName("EMP");
    table->SetIndexName("BYNAME");
    table->Open();
    return table;
  }
  std::unique_ptr<TForm> form;
  TDataSource* source = nullptr;
  TwwIncrementalSearch* search = nullptr;
  TSearchResultLog log;
  // Another name for the log's list, declared after log because it is bound to it when the fixture
  // is built.
  std::vector<bool>& results = log.Found;
  Texts shown;
  // Answers modal messages by storing their text, so an unexpected one shows up in a check and
  // does not wait for a user. It comes after shown, which it fills, and so is destroyed first.
  TModalResponderScope responder{[this](TModalRequest& request) { shown.push_back(request.Text); }};
};

// Two keys give one answer: the second restarts the pause instead of adding a search of its own.
TEST_F(IncrementalSearchOverTables, TypingSearchesOnceAfterThePauseAndShowsTheCompletion) {
  auto table = LocalTable();
  source->SetDataSet(table.get());
  search->SetDataSource(source);
  search->SetShowMatchText(true);
  TestKit::TypeText("SM");
  EXPECT_EQ(search->SearchTimer()->Interval(), 100u);
  ASSERT_TRUE(WaitForSearch([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_EQ(search->Text(), "SMITH");
  // The two typed letters stay outside the selection and ITH is selected, so the next key replaces
  // the completion.
  EXPECT_EQ(search->SelStart(), 2);
  EXPECT_EQ(search->SelLength(), 3);
  // Taking a letter back under the completion starts no search.
  TestKit::PressKey(VK_BACK);
  EXPECT_FALSE(search->SearchTimer()->Enabled());
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(shown.empty());
}

TEST_F(IncrementalSearchOverTables, OtherDataSetsCheckTheTextAndAnEmptyTextGoesToTheFirstRecord) {
  TAdsTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("EMP");
  table.Open();
  source->SetDataSet(&table);
  search->SetDataSource(source);
  search->SetSearchField("AMOUNT");
  // Starts on the last record, E06, so that a search that fails without moving can be told from
  // the later move to E01.
  table.Last();
  // Letters cannot be a value of the numeric AMOUNT field; the search answers false and the record
  // stays where it was.
  TestKit::TypeText("ab");
  ASSERT_TRUE(WaitForSearch([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(table.FieldByName("CODE")->AsString(), "E06");

  TestKit::PressKey(VK_BACK);
  TestKit::PressKey(VK_BACK);
  ASSERT_EQ(search->Text(), "");
  // Waits for the timer to stop, not for a result, because an empty text moves the table without
  // calling OnAfterSearch.
  ASSERT_TRUE(WaitForSearch([&] { return !search->SearchTimer()->Enabled(); }));
  EXPECT_EQ(table.FieldByName("CODE")->AsString(), "E01");
  EXPECT_EQ(results.size(), 1u) << "an empty text reports no search";
}

// The pause is read as the timer's interval right after one key, so no search has to run and the
// test does not wait.
TEST_F(IncrementalSearchOverTables, ThePauseDependsOnTheDataSet) {
  auto local = LocalTable();
  auto sqlDatabase = std::make_unique<TDatabase>();
  sqlDatabase->SetDatabaseName("SQLDB");
  sqlDatabase->SetDriverName("NETSQL");
  sqlDatabase->Params()->Add("PATH=" + folder);
  auto remote = std::make_unique<TwwTable>();
  remote->SetDatabaseName("SQLDB");
  remote->SetTableName("EMP");
  remote->Open();
  TAdsTable layer;
  layer.SetDatabaseName(folder);
  layer.SetTableName("EMP");
  layer.Open();
  struct Case {
    TDataSet* dataSet;
    Integer delay;
    Cardinal pause;
  };
  // A delay of 0 leaves the choice to the search: 100 ms for the local TwwTable, 200 for the one
  // on the SQL database and for the plain TAdsTable. A set delay wins, so 50 gives 50.
  const Case cases[] = {{local.get(), 0, 100}, {remote.get(), 0, 200}, {&layer, 0, 200}, {&layer, 50, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataSet->ClassName() + " " + std::to_string(c.delay));
    // A new control for each case, so that no timer or delay of the case before has an influence.
    auto* edit = new TwwIncrementalSearch(form.get());
    edit->SetParent(form.get());
    auto* own = new TDataSource(form.get());
    own->SetDataSet(c.dataSet);
    edit->SetDataSource(own);
    edit->SetSearchDelay(c.delay);
    TestKit::Focus(edit);
    TestKit::TypeText("x");
    EXPECT_EQ(edit->SearchTimer()->Interval(), c.pause);
    EXPECT_TRUE(edit->SearchTimer()->Enabled());
    // Removed while its form is still alive; the form then no longer owns it and will not delete
    // it again.
    delete edit;
  }
  // Without a source the key only warns.
  TestKit::Focus(search);
  TestKit::TypeText("x");
  EXPECT_EQ(shown, Texts{"DataSource not defined - object Search1"});
  EXPECT_FALSE(search->SearchTimer()->Enabled());
}

TEST_F(IncrementalSearchOverTables, PictureMasksFilterTheKeys) {
  auto table = LocalTable();
  // The entry is separated by tabs, with the field name first and its mask next.
  GetPictureMasksProp(table.get())->Add("NAME\t&&&\tT\tF");
  source->SetDataSet(table.get());
  search->SetDataSource(source);
  search->SetSearchDelay(60000);  // no search while typing here
  search->SetPictureMask("###");
  TestKit::TypeText("a1");
  // The letter is refused by the digit mask and does not stop the digit after it.
  EXPECT_EQ(search->Text(), "1");
  // The mask of the field the search runs on: the index's first field, NAME (letters only).
  search->Clear();
  // Emptied so that the field's mask can take over in the next step.
  search->SetPictureMask("");
  search->SetPictureMaskFromField(true);
  EXPECT_EQ(search->GetSearchFieldName(), "NAME");
  TestKit::TypeText("1b");
  // The digit is refused and the letter comes out as a capital, so the mask changes keys as well
  // as filtering them.
  EXPECT_EQ(search->Text(), "B");
}

}  // namespace
