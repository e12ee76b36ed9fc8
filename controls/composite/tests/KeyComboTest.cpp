// The sort-order combo over real tables: the library's table stand-in (indexes read from the
// engine) and the database layer's table (indexes published by property), with warnings caught
// by the modal responder.
#include <gtest/gtest.h>

#include <memory>

#include "adsdb/AdsTable.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/KeyCombo.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

using Texts = std::vector<String>;

class KeyComboOverTables : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("DEPT", ADS_STRING, 4)
        .AddIndex("BYNAME", "NAME")
        .AddIndex("BYNAMEI", "NAME", false, false, true)
        .AddIndex("BYNAMEDESC", "NAME", false, true)
        .AddIndex("BYDEPT", "DEPT")
        .AddIndex("BYCODE", "CODE", true);
    Create("KEYS", d);
    ADSHANDLE raw = RawOpen("KEYS");
    for (const char* name : {"SMITH", "baker", "JONES"}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", std::string("C") + name[0]);
      Text(raw, "NAME", name);
      Text(raw, "DEPT", "D1");
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    source = new TDataSource(form.get());
  }
  void TearDown() override {
    form.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  // The stand-in table with labelled fields; DEPT is hidden.
  std::unique_ptr<TTable> OpenKeys() {
    auto table = std::make_unique<TwwTable>();
    table->SetDatabaseName(folder);
    table->SetTableName("KEYS");
    table->SetIndexName("BYCODE");
    table->Open();
    table->FieldByName("NAME")->SetDisplayLabel("Name");
    table->FieldByName("CODE")->SetDisplayLabel("Co~de");
    table->FieldByName("DEPT")->SetVisible(false);
    return table;
  }
  TwwKeyCombo* NewKeyCombo() {
    auto* combo = new TwwKeyCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 120, 24);
    combo->HandleNeeded();
    return combo;
  }
  static Texts ItemsOf(TwwKeyCombo* combo) {
    Texts items;
    for (Integer i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
    return items;
  }
  std::unique_ptr<TForm> form;
  TDataSource* source = nullptr;
  Texts shown;
  TModalResponderScope responder{[this](TModalRequest& request) { shown.push_back(request.Text); }};
};

TEST_F(KeyComboOverTables, ListsOneEntryPerLeadingFieldAndChoosingPrefersTheCaseInsensitiveIndex) {
  auto table = OpenKeys();
  source->SetDataSet(table.get());
  TwwKeyCombo* combo = NewKeyCombo();
  combo->SetDataSource(source);
  // Three indexes lead with NAME (one descending), DEPT is hidden, "~" reads as a blank.
  EXPECT_EQ(ItemsOf(combo), (Texts{"Name", "Name - Desc", "Co de"}));
  EXPECT_EQ(combo->Text(), "Co de");

  combo->SetItemIndex(0);
  EXPECT_EQ(table->IndexName(), "BYNAMEI");
  table->First();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "baker");
  combo->SetItemIndex(1);
  EXPECT_EQ(table->IndexName(), "BYNAMEDESC");
  EXPECT_EQ(combo->Text(), "Name - Desc");
  // The dataset change the switch raises re-selects without rebuilding.
  EXPECT_EQ(ItemsOf(combo), (Texts{"Name", "Name - Desc", "Co de"}));
  // With a grid only the fields of its Selected lines are offered, hidden ones included.
  auto* grid = new TwwDBGrid(form.get());
  grid->Selected()->Add("DEPT\t4\tDept");
  grid->Selected()->Add("NAME\t10\tName");
  combo->RefreshIndexList(grid);
  EXPECT_EQ(ItemsOf(combo), (Texts{"Name", "Name - Desc", "DEPT"}));
  EXPECT_EQ(combo->Text(), "Name - Desc");
  EXPECT_TRUE(shown.empty());
}

TEST_F(KeyComboOverTables, AllIndexesByNameWithTheUnnamedOneAsPrimaryKey) {
  TAdsTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("KEYS");
  table.Open();
  // The engine names every index; the unnamed primary index some servers report is added here.
  table.IndexDefs()->Update();
  table.IndexDefs()->Add("", "CODE", TIndexOptions{ixPrimary, ixUnique});
  table.SetIndexName("BYNAME");
  source->SetDataSet(&table);
  TwwKeyCombo* combo = NewKeyCombo();
  combo->SetShowAllIndexes(true);
  combo->SetDataSource(source);
  EXPECT_EQ(ItemsOf(combo), (Texts{"BYNAME", "BYNAMEI", "BYNAMEDESC", "BYDEPT", "BYCODE", "PrimaryKey"}));
  EXPECT_EQ(combo->Text(), "BYNAME");
  combo->SetItemIndex(5);
  EXPECT_EQ(table.IndexName(), "");
  combo->SetItemIndex(2);
  EXPECT_EQ(table.IndexName(), "BYNAMEDESC");
  // An empty PrimaryKeyName still shows the primary index.
  combo->SetPrimaryKeyName("");
  EXPECT_EQ(combo->GetPrimaryKeyDisplayName(), "PrimaryKey");
  EXPECT_TRUE(shown.empty());
}

TEST_F(KeyComboOverTables, RefusalsWarnAndChangeNothing) {
  // A detail table keeps its master's order: the list stays empty.
  auto master = OpenKeys();
  TDataSource masterSource(nullptr);
  masterSource.SetDataSet(master.get());
  auto detail = OpenKeys();
  detail->SetMasterSource(&masterSource);
  source->SetDataSet(detail.get());
  TwwKeyCombo* combo = NewKeyCombo();
  combo->SetDataSource(source);
  EXPECT_TRUE(ItemsOf(combo).empty());
  EXPECT_TRUE(shown.empty());
  detail->SetMasterSource(nullptr);

  // A library table that reads through a query text offers no indexes to switch.
  auto queried = std::make_unique<TwwTable>();
  queried->SetDatabaseName(folder);
  queried->SetTableName("KEYS");
  auto query = std::make_unique<TStringList>();
  query->Add("SELECT * FROM KEYS");
  queried->SetQuery(query.get());
  queried->SetIndexName("BYCODE");
  queried->Open();
  TDataSource querySource(nullptr);
  querySource.SetDataSet(queried.get());
  TwwKeyCombo* second = NewKeyCombo();
  second->SetDataSource(&querySource);
  EXPECT_EQ(shown, Texts{KeyComboWarnings::TableUsingQuery});
  EXPECT_TRUE(ItemsOf(second).empty());
  second->Items()->Add("Name");
  shown.clear();
  second->SetItemIndex(0);
  EXPECT_EQ(shown, Texts{KeyComboWarnings::TableUsingQuery});
  EXPECT_EQ(queried->IndexName(), "BYCODE");
  second->SetDataSource(nullptr);

  // A dataset without index information is refused and the old source kept.
  TQuery plain;
  TDataSource plainSource(nullptr);
  plainSource.SetDataSet(&plain);
  shown.clear();
  combo->SetDataSource(&plainSource);
  EXPECT_EQ(shown, Texts{KeyComboWarnings::NoIndexInformation});
  EXPECT_EQ(combo->DataSource(), source);
}

}  // namespace
