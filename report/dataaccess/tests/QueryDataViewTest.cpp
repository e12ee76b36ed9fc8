// The query data view over the shop folder (AdsShop.h): its life as the designer drives it (the
// events it sends, the pipeline it rebuilds, its names), loading, and reports printed from
// queries over real tables through the page-dump harness, compared with reference queries.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/ADSQueryDataView.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataViewClasses.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/dataaccess/tests/AnotherReport.h"
#include "report/dataaccess/tests/JoinTable.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"
#include "report/engine/Report.h"
#include "report/engine/ChildReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Saves the template in each stream format into a temporary folder of its own, which goes
// afterwards; aCheck reads each file back ("name.ext" binary, "name-text.ext" text).
void ForEachSavedFormat(TppTemplate* aTemplate, const String& aName, const String& aExtension,
                        const std::function<void(TppFormatType, const String&)>& aCheck) {
  // mkdtemp replaces the six X's with characters of its own choice, in place, so the pattern must
  // be a writable array and not a pointer to a literal.
  char pattern[] = "/tmp/queryview-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  // One template object serves both passes, so its format and file name are set anew before each
  // save. With the name "data" and the extension ".dtm" the files are data.dtm and then
  // data-text.dtm.
  for (const TppFormatType format : {ftBinary, ftASCII}) {
    SCOPED_TRACE(static_cast<int>(format));
    const String fileName = folder + "/" + aName + (format == ftBinary ? "" : "-text") + aExtension;
    aTemplate->SetFormat(format);
    aTemplate->SetFileName(fileName);
    aTemplate->SaveToFile();
    // The check runs while the folder still exists. An ASSERT that fails inside it leaves only the
    // check itself, so the other format is still tried, and the trace above tells which pass
    // failed.
    aCheck(format, fileName);
  }
  // The overload that takes an error code does not throw for a failed removal, so a leftover
  // folder cannot fail a test that has otherwise passed.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Hears the events a view sends to its subscribers.
class Listener : public TppCommunicator {
 public:
  // Asks for the whole run of ids from the first constant to the last. An event id added outside
  // that run would need the bounds widened before a test could hear it.
  Listener() : TppCommunicator(nullptr) {
    for (Integer id = daOutOfSyncEvent; id <= daOrderByFieldsChangedEvent; ++id) EventNotifies().Include(id);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    // The base class handles the event first, then the id alone is kept. Sender and parameters are
    // dropped, so the tests compare which events came and in what order, not what they carried.
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    heard.push_back(aEventID);
  }
  // Swapping hands over what was heard and leaves the list empty, so two calls in a row split the
  // events at that point. The tests call it once just before an edit to throw away older events,
  // and once after it to get those of the edit alone.
  std::vector<Integer> Take() {
    std::vector<Integer> result;
    result.swap(heard);
    return result;
  }
  // Ids in order of arrival, repeats included. Two changes that each send the same event leave two
  // entries.
  std::vector<Integer> heard;
};

// The form, report and data module that the tests use without declaring them come from ShopReport,
// so each test starts with a set of its own.
class QueryDataView : public testing::Test, public ShopReport {
 protected:
  // The report prints the view's CustNo, one detail band per row; the view's pipeline.
  TppDataPipeline* PrintCustNo(TdaQueryDataView* aView) {
    // The report and the text must both get this same pipeline: the report walks its rows to
    // repeat the band, and the text reads CustNo from the current one. The view therefore has to
    // exist, with CustNo among its select fields, before this is called.
    TppDataPipeline* pipeline = aView->GetDataPipeline(0);
    report->SetDataPipeline(pipeline);
    auto* band = new TppDetailBand(form.get());
    band->SetReport(report);
    AddText(form.get(), band, pipeline, "CustNo", 0);
    return pipeline;
  }
};

TEST_F(QueryDataView, ANewViewOwnsANamedQueryAndTheLinkTool) {
  EXPECT_TRUE(TdaDataViewClassList::Instance().Contains(TdaADSQueryDataView::StaticClass()));
  TdaADSQueryDataView* first = NewView("customer", {"CustNo"});
  TdaADSQueryDataView* second = NewView("orders", {"OrderNo"});
  // Queries are numbered as the views are made, so the expected names depend on customer being
  // created before orders.
  EXPECT_EQ(first->SQL()->Name(), "daSQL1");
  EXPECT_EQ(second->SQL()->Name(), "daSQL2");
  EXPECT_EQ(first->SQL()->Owner(), first);
  EXPECT_EQ(first->SessionClass(), first->Session()->ClassType());
  EXPECT_TRUE(first->ClassIsAvailable());
  // The link tool is one more bit on top of the default set. Available and enabled tools are
  // compared separately, because a view can have a tool that is switched off for the moment, as
  // the link test further down shows.
  EXPECT_EQ(first->AvailableTools(), daDefaultTools | daTool(daLinkTool));
  EXPECT_EQ(first->EnabledTools(), daDefaultTools | daTool(daLinkTool));
  EXPECT_EQ(first->UserName(), "Query_customer");
  EXPECT_EQ(first->GetDescription(), "customer");

  // A query view of no session has no pipeline to build.
  TdaQueryDataView bare(nullptr);
  // The exception is caught by hand instead of with EXPECT_THROW so that its text can be compared
  // too. ADD_FAILURE is reached only when nothing was thrown.
  try {
    bare.SyncWithSQL();
    ADD_FAILURE() << "rebuilt without a pipeline";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()), "TdaQueryDataView.SQLToDataView: No data pipeline to assign query to.");
  }
}

// The steps build on one another: the criterion added first is the one the "criteria" step
// changes, and the pipeline name set by the last step shows in the checks after the loop. Moving a
// step changes what the later ones expect.
TEST_F(QueryDataView, TheLifeOfAViewAsTheDesignerEditsIt) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  Listener listener;
  // The listener lives on the stack while the view keeps a subscription to it, which is why the
  // test ends by removing it.
  view->AddEventNotify(&listener);
  TppDataPipeline* pipeline = view->GetDataPipeline(0);
  ASSERT_NE(pipeline, nullptr);
  EXPECT_EQ(pipeline->UserName(), "customer");

  // Any change of the query: out of sync, 78.
  view->SetOutOfSync(false);
  // Clearing the flag and emptying the list gives a known starting point, so the flag and the
  // events seen next can only come from the new criterion.
  listener.Take();
  Where(*view->SQL(), "CustNo", dacoLessThan, "4");
  EXPECT_TRUE(view->OutOfSync());
  const std::vector<Integer> heard = listener.Take();  // one for each change the edit made
  EXPECT_FALSE(heard.empty());
  // A count equal to the size means nothing but out-of-sync events was heard. Editing the view's
  // own query in place sends no event telling the kind of change; assigning an edited copy, as the
  // steps below do, sends one as well.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), daOutOfSyncEvent), static_cast<long>(heard.size()));

  // Activating rebuilds: one pipeline field per select field, with the query's properties; the
  // view hears its query generate the text.
  std::vector<String> generated;
  // Both handlers write into a local list by reference, so they are taken off again once the
  // activation has been checked. Otherwise the rebuilds further down would go on adding to it.
  view->OnBeforeGenerateSQL = [&](TdaDataView*, TdaSQL* aSQL) { generated.push_back("before " + aSQL->Name()); };
  view->OnAfterGenerateSQL = [&](TdaDataView*, TdaSQL* aSQL) { generated.push_back("after " + aSQL->Name()); };
  view->SetActive(true);
  // Exactly one pair, in this order, shows that one activation generates the text a single time.
  EXPECT_EQ(generated, (std::vector<String>{"before daSQL1", "after daSQL1"}));
  view->OnBeforeGenerateSQL = nullptr;
  view->OnAfterGenerateSQL = nullptr;
  EXPECT_FALSE(view->OutOfSync());
  EXPECT_TRUE(pipeline->GetActive());
  // An ASSERT, because GetField(1) below needs the second field to exist. Pipeline fields stand in
  // the order of the select fields, so index 1 is Company.
  ASSERT_EQ(pipeline->GetFieldCount(), 2);
  EXPECT_EQ(pipeline->GetField(1)->FieldName(), "Company");
  EXPECT_EQ(pipeline->GetField(1)->TableName(), "customer");
  EXPECT_EQ(pipeline->GetField(1)->DataType(), dtString);
  EXPECT_EQ(pipeline->GetField(1)->FieldLength(), 30);

  struct Step {
    const char* name;
    std::function<void(TdaSQL&)> edit;
    // Compared as a whole, order included. The specific event comes before out-of-sync for fields,
    // criteria and order, but after it for the pipeline's name.
    std::vector<Integer> events;
  };
  const Step steps[] = {
      {"select", [](TdaSQL& sql) { Select(sql, "Active"); }, {daSelectFieldsChangedEvent, daOutOfSyncEvent}},
      {"criteria", [](TdaSQL& sql) { sql.Criteria(0)->SetValue("5"); }, {daCriteriaChangedEvent, daOutOfSyncEvent}},
      {"order", [](TdaSQL& sql) { OrderBy(sql, "Company"); }, {daOrderByFieldsChangedEvent, daOutOfSyncEvent}},
      {"name", [](TdaSQL& sql) { sql.SetDataPipelineName("Clients"); }, {daOutOfSyncEvent, daPipelineNameChangedEvent}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The edit is made on a copy and handed back in one assignment, so the view can tell what
    // differs from the query it holds. Each copy is taken from the view's present query, so the
    // edits add up: Active is still selected when the order is changed.
    TdaSQL edited(nullptr);
    edited.Assign(view->SQL());
    step.edit(edited);
    // Emptied after the copy is ready and right before the assignment, so only what AssignSQL
    // itself sends is compared.
    listener.Take();
    view->AssignSQL(&edited);
    EXPECT_EQ(listener.Take(), step.events);
  }
  // New select fields rebuilt the pipeline at once; the others wait for the next activation.
  EXPECT_EQ(pipeline->GetFieldCount(), 3);
  // The two original fields and Active make three in the pipeline, yet the view is out of sync
  // again, because the criteria, order and name edits came after that rebuild.
  EXPECT_TRUE(view->OutOfSync());
  // One new name travels two ways: the pipeline takes it as it is, and the view puts "Query_"
  // before it.
  EXPECT_EQ(view->UserName(), "Query_Clients");
  EXPECT_EQ(pipeline->UserName(), "Clients");

  // A switch to hand-edited SQL: 81, Preview and SQL tools only, rebuilt.
  TdaSQL text(nullptr);
  text.Assign(view->SQL());
  text.SetEditSQLAsText(true);
  listener.Take();
  view->AssignSQL(&text);
  // The text event comes first, then out-of-sync. The flag is nevertheless clear when AssignSQL
  // returns, as checked below, because this kind of change is rebuilt within the call.
  EXPECT_EQ(listener.Take(), (std::vector<Integer>{daSQLTextEditedEvent, daOutOfSyncEvent}));
  // 514 is 512 + 2, so exactly two tool bits are left and the link tool's bit is not among them,
  // which agrees with the view no longer being linkable.
  EXPECT_EQ(view->EnabledTools(), 514);
  EXPECT_FALSE(view->OutOfSync());
  EXPECT_FALSE(view->IsLinkable());
  view->RemoveEventNotify(&listener);
}

TEST_F(QueryDataView, ATakenPipelineNameGetsANumberAndTheViewFollows) {
  NewView("customer", {"CustNo"});
  TdaADSQueryDataView* other = NewView("orders", {"OrderNo"});
  TdaSQL edited(nullptr);
  edited.Assign(other->SQL());
  // The name is already held by the pipeline of the first view. The clash is settled while the
  // query is assigned, not here on the copy.
  edited.SetDataPipelineName("customer");
  other->AssignSQL(&edited);
  // The number must reach all three places. If the query kept "customer" while its pipeline became
  // "customer1", the two would disagree about which pipeline the query feeds.
  EXPECT_EQ(other->SQL()->DataPipelineName(), "customer1");
  EXPECT_EQ(other->GetDataPipeline(0)->UserName(), "customer1");
  EXPECT_EQ(other->UserName(), "Query_customer1");
}

TEST_F(QueryDataView, AReportPrintsTheRowsOfItsQueryInOrder) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  TdaCriteria* criteria = Where(*view->SQL(), "CustNo", dacoGreaterThan, "6");
  OrderBy(*view->SQL(), "Company");
  TppDataPipeline* pipeline = view->GetDataPipeline(0);
  report->SetDataPipeline(pipeline);
  auto* detail = new TppDetailBand(form.get());
  detail->SetReport(report);
  detail->SetmmHeight(5000);
  AddText(form.get(), detail, pipeline, "CustNo", 0);
  AddText(form.get(), detail, pipeline, "Company", 40000);

  Lines expected;
  // The reference queries go straight to the tables with the same condition and order. Since both
  // sort by Company, entry i of one list and entry i of the other belong to the same customer.
  const Lines numbers = Column("SELECT CustNo FROM customer WHERE CustNo > 6 ORDER BY Company");
  const Lines companies = Column("SELECT Company FROM customer WHERE CustNo > 6 ORDER BY Company");
  // The band prints the number and then the company of a row, so the two columns are woven
  // together: "9", "Bayside Bakery", "11", "Harbor Lights" and so on.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    expected.push_back(numbers[i]);
    expected.push_back(companies[i]);
  }
  // By hand: Bayside Bakery (9), Harbor Lights (11), O'Brien: x (12), Sierra Tools (7), ...
  ASSERT_EQ(numbers, (Lines{"9", "11", "12", "7", "10", "8"}));
  EXPECT_EQ(Printed(report, form.get()), expected);

  // A value holding a quote and a colon reaches the database as text: exactly its one row.
  (void)criteria;
  // Index 0 is the CustNo condition, the only one so far. With it gone, the company condition
  // alone has to narrow the print to customer 12.
  view->SQL()->RemoveCriteria(0);
  Where(*view->SQL(), "Company", dacoEqual, "O'Brien: x");
  EXPECT_TRUE(view->OutOfSync());
  report->Reset();
  EXPECT_EQ(Printed(report, form.get()), (Lines{"12", "O'Brien: x"}));
}

// Customers 1-6 and their orders, the orders printed by a subreport under each customer.
class MasterDetailPrint : public QueryDataView {
 protected:
  // The link is made by position: SelectFields(0) of the master and SelectFields(1) of the detail
  // are both CustNo because of the order of the names given to NewView. Changing either list means
  // changing the index with it. The master is set before the link is created, and the layout comes
  // last, when both views are complete.
  void Build() {
    master = NewView("customer", {"CustNo", "Company"});
    Where(*master->SQL(), "CustNo", dacoLessThan, "7");
    OrderBy(*master->SQL(), "CustNo");
    detail = NewView("orders", {"OrderNo", "CustNo", "Amount"});
    OrderBy(*detail->SQL(), "OrderNo");
    detail->SetMasterDataView(master);
    detail->SQL()->CreateLink(master->SQL()->SelectFields(0), detail->SQL()->SelectFields(1));
    LayOutMasterDetail(master, "CustNo", detail, "OrderNo");
  }

  TdaADSQueryDataView* master = nullptr;
  TdaADSQueryDataView* detail = nullptr;
};

TEST_F(MasterDetailPrint, EachCustomerPrintsItsOwnOrdersAndEmptyOnesOnlyWhenNotSkipped) {
  Build();
  // By hand from the shop's rows: customers 3 and 6 have no orders.
  const Lines all = {"1", "10", "11", "22", "2", "12", "23", "3", "4", "13", "5", "14", "6"};
  // Read as a customer number followed by its order numbers: "1", "10", "11", "22" is customer 1
  // with three orders. The list is the one above without "3" and "6", the customers that have
  // none.
  const Lines skipped = {"1", "10", "11", "22", "2", "12", "23", "4", "13", "5", "14"};
  detail->SQL()->SetSkipWhenNoRecords(false);
  EXPECT_EQ(Printed(report, form.get()), all);
  TppDataPipeline* orders = detail->GetDataPipeline(0);
  // The pipelines are looked at after the print, when the detail has been rebuilt and the link
  // between the queries has been carried over to them.
  EXPECT_EQ(orders->MasterDataPipeline(), master->GetDataPipeline(0));
  ASSERT_EQ(orders->GetLinkCount(), 1);
  // The master orders by CustNo: its column, and the copy of it the rewritten text leads with.
  EXPECT_EQ(orders->GetLink(0)->MasterFieldName(), "CustNo");
  EXPECT_EQ(orders->GetLink(0)->DetailFieldName(), "CustNo_2");

  detail->SQL()->SetSkipWhenNoRecords(true);
  // Changing the flag alone puts the detail out of sync, which is what makes the second print pick
  // it up.
  EXPECT_TRUE(detail->OutOfSync());
  report->Reset();
  EXPECT_EQ(Printed(report, form.get()), skipped);
}

TEST_F(MasterDetailPrint, AFreedMasterIsForgottenAndItsDetailWaitsToBeRebuilt) {
  Build();
  // Printed once for its effect, not its result: it brings both views and their pipelines up to
  // date. Without it the out-of-sync flag checked below could simply be left over from Build.
  Printed(report, form.get());
  Listener listener;
  detail->AddEventNotify(&listener);
  // The fixture's pointer is not cleared by this, so nothing after this line may go through
  // master.
  delete master;
  EXPECT_EQ(detail->MasterDataView(), nullptr);
  EXPECT_EQ(detail->SQL()->MasterSQL(), nullptr);
  EXPECT_EQ(detail->GetDataPipeline(0)->MasterDataPipeline(), nullptr);
  EXPECT_EQ(detail->SQL()->LinkCount(), 1);  // kept until the links are next validated
  EXPECT_TRUE(detail->OutOfSync());
  // Asks only that something was heard, since freeing a view touches several things and neither
  // the number nor the kind of events is pinned here.
  EXPECT_FALSE(listener.heard.empty());
  detail->RemoveEventNotify(&listener);
  detail->SetActive(true);  // rebuilt without a master
  // The rebuild finds no master, so the link that was still counted on the query above does not
  // reach the pipeline.
  EXPECT_EQ(detail->GetDataPipeline(0)->GetLinkCount(), 0);
}

TEST_F(MasterDetailPrint, TheLayoutSavedToAFileAndLoadedIntoAFreshReportPrintsTheSame) {
  Build();
  const Lines printed = Printed(report, form.get());
  // An empty first print would make every later comparison hold for an empty copy as well.
  ASSERT_FALSE(printed.empty());
  ForEachSavedFormat(report->Template(), "layout", ".rtm", [&](TppFormatType, const String& fileName) {
    // Each format is loaded into a form and report of its own, so nothing read from the binary
    // file can help the text one along. The report is owned by the form and goes with it at the
    // end of the pass.
    auto otherForm = std::make_unique<TForm>(nullptr);
    auto* copy = new TppReport(otherForm.get());
    copy->Template()->SetFileName(fileName);
    copy->Template()->LoadFromFile();
    // The data module is not loaded separately: it travels inside the report's template and is
    // found again through the report that was read.
    TdaDataModule* readModule = TdaDataModule::FindDataModule(copy);
    ASSERT_NE(readModule, nullptr);
    ASSERT_EQ(readModule->DataViewCount(), 2);
    auto* readDetail = dynamic_cast<TdaADSQueryDataView*>(readModule->FindDataViewByUserName("Query_orders"));
    ASSERT_NE(readDetail, nullptr);
    EXPECT_NE(readDetail->MasterDataView(), nullptr);
    EXPECT_EQ(readDetail->SQL()->LinkCount(), 1);
    // The master and the link are back as soon as the file is read, but the pipelines are not
    // rebuilt yet. The print below does that first.
    EXPECT_TRUE(readDetail->OutOfSync());
    EXPECT_EQ(Printed(copy, otherForm.get()), printed);
  });
}

TEST_F(QueryDataView, OnLoadingADetailFindsItsMasterByTheStoredNameOrItWithADigit) {
  struct Case {
    const char* masterName;
    bool found;
  };
  // The layout stores "Orders" in both passes. A master called "Orders1" is accepted for it and
  // one called "Orders9" is not, so a trailing digit does not match as such.
  for (const Case& c : {Case{"Orders1", true}, Case{"Orders9", false}}) {
    SCOPED_TRACE(c.masterName);
    auto* masterView = NewView("customer", {"CustNo"});
    masterView->SetUserName(c.masterName);
    auto* detailView = NewView("orders", {"OrderNo", "CustNo"});
    // The order matters: setting the master first gives a real link, and the stored name is then
    // overwritten, so the saved layout holds a name that no view in it has.
    detailView->SetMasterDataView(masterView);
    detailView->SetMasterDataViewUserName("Orders");  // as a layout of an older designer stored it
    TMemoryStream stream;
    module->Template()->SaveToStream(stream);

    AnotherReport another;
    TdaDataModule* other = another.module;
    if (c.found) {
      another.Load(stream);
      auto* readDetail = dynamic_cast<TdaQueryDataView*>(other->FindDataViewByUserName("Query_orders"));
      ASSERT_NE(readDetail, nullptr);
      ASSERT_NE(readDetail->MasterDataView(), nullptr);
      EXPECT_EQ(readDetail->MasterDataView(), other->FindDataViewByUserName("Orders1"));
      // The queries are tied together as well as the views. A detail that had only its view's
      // master restored would have nothing to link its text to.
      EXPECT_EQ(readDetail->SQL()->MasterSQL(), static_cast<TdaQueryDataView*>(readDetail->MasterDataView())->SQL());
    } else {
      try {
        another.Load(stream);
        ADD_FAILURE() << "loaded without its master";
      } catch (const EDataError& e) {
        // The message gives the name as it was stored, "Orders", not that of the view that was
        // nearly right.
        EXPECT_EQ(String(e.Message()), "TdaQueryDataView.FixUpMasterDataView: Could not find master dataview: Orders");
      }
    }
    // Both views go before the next pass, the detail first. If they stayed, the names customer and
    // orders would still be taken, and the new views could end up with numbered names that the
    // lookup of "Query_orders" does not expect.
    delete detailView;
    delete masterView;
  }
}

TEST_F(QueryDataView, LoadingReconcilesThePipelinesNamesWithTheQuerys) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo"});
  TppDataPipeline* pipeline = view->GetDataPipeline(0);
  // The pipeline is renamed directly, past the query, which still holds "customer". The stream
  // therefore carries two names that disagree.
  pipeline->SetName("plOld");
  pipeline->SetUserName("Old");
  TMemoryStream stream;
  module->Template()->SaveToStream(stream);
  AnotherReport another;
  another.Load(stream);
  TdaDataModule* other = another.module;
  ASSERT_EQ(other->DataViewCount(), 1);
  TppDataPipeline* read = other->GetDataView(0)->GetDataPipeline(0);
  ASSERT_NE(read, nullptr);
  // The query's name wins over both names of the pipeline, and the view is left out of sync, so it
  // is rebuilt before it is used.
  EXPECT_EQ(read->UserName(), "customer");
  EXPECT_EQ(read->Name(), "customer");
  EXPECT_TRUE(static_cast<TdaQueryDataView*>(other->GetDataView(0))->OutOfSync());
}

TEST_F(QueryDataView, ACriterionItsOperatorCannotTakeStopsThePrintBeforeAnyPage) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo"});
  // BETWEEN with a single value can be entered without an error here. It is refused later, when
  // the print needs the query.
  Where(*view->SQL(), "CustNo", dacoBetween, "1");
  report->SetDataPipeline(view->GetDataPipeline(0));
  auto* detail = new TppDetailBand(form.get());
  detail->SetReport(report);
  AddText(form.get(), detail, view->GetDataPipeline(0), "CustNo", 0);
  // The device is made by hand instead of through Printed because its pages have to be looked at
  // after the print has failed.
  TppPageDumpDevice* device = ppNewPageDumpDevice(form.get(), report->Publisher());
  try {
    report->PrintToDevices();
    ADD_FAILURE() << "printed";
  } catch (const EDataError& e) {
    EXPECT_EQ(e.Message(), "The search condition \"customer.CustNo  Between 1\" cannot run. BETWEEN needs exactly two values.");
  }
  // No pages at all, rather than a first page without rows, shows that the condition is checked
  // before printing begins.
  EXPECT_TRUE(device->Pages.empty());
  // Detached by hand because the exception cut the print short. The form was given as the device's
  // owner, so the device is not deleted here.
  device->SetPublisher(nullptr);
}

TEST_F(QueryDataView, ADataModuleSavedAsATemplateFileGivesAnotherReportTheSameViewsAndRows) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  Where(*view->SQL(), "Company", dacoLike, "S%");
  OrderBy(*view->SQL(), "CustNo");
  ForEachSavedFormat(module->Template(), "data", ".dtm", [&](TppFormatType format, const String& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    // Seven characters are enough for both formats: "object " fills them all, while the binary
    // mark TPF0 takes the first four and the rest is left out of the comparison.
    std::string head(7, '\0');
    file.read(head.data(), 7);
    EXPECT_EQ(head.substr(0, format == ftBinary ? 4 : 7), format == ftBinary ? "TPF0" : "object ");

    AnotherReport another;
    TForm& otherForm = *another.form;
    TppReport* otherReport = another.report;
    ppSetPageSize(otherReport->PageDef(), 100000, 200000, 10000);
    TdaDataModule* other = another.module;
    other->Template()->SetFileName(fileName);
    other->Template()->LoadFromFile();
    ASSERT_EQ(other->DataViewCount(), 1);
    auto* read = dynamic_cast<TdaADSQueryDataView*>(other->GetDataView(0));
    ASSERT_NE(read, nullptr);
    TdaSQL* a = view->SQL();
    TdaSQL* b = read->SQL();
    // The counts are asserted before each loop, so an index that is valid in one query is valid in
    // the other. Without that, a lost element could go unnoticed or be read past the end.
    ASSERT_EQ(b->SelectFieldCount(), a->SelectFieldCount());
    for (int i = 0; i < a->SelectFieldCount(); ++i) EXPECT_TRUE(a->SelectFields(i)->IsEqual(b->SelectFields(i))) << i;
    ASSERT_EQ(b->CriteriaCount(), a->CriteriaCount());
    for (int i = 0; i < a->CriteriaCount(); ++i) EXPECT_TRUE(a->Criteria(i)->IsEqual(b->Criteria(i))) << i;
    ASSERT_EQ(b->OrderByFieldCount(), a->OrderByFieldCount());
    for (int i = 0; i < a->OrderByFieldCount(); ++i) EXPECT_TRUE(a->OrderByFields(i)->IsEqual(b->OrderByFields(i))) << i;
    EXPECT_EQ(b->DataPipelineName(), "customer");

    TppDataPipeline* pipeline = read->GetDataPipeline(0);
    // The file holds the data module and no layout, so the second report needs its pipeline, band
    // and text made here before it can print.
    otherReport->SetDataPipeline(pipeline);
    auto* band = new TppDetailBand(&otherForm);
    band->SetReport(otherReport);
    band->SetmmHeight(5000);
    AddText(&otherForm, band, pipeline, "CustNo", 0);
    // By hand: Sierra Tools (7), Summit Foods (8), Stone & Sons (10).
    EXPECT_EQ(Printed(otherReport, &otherForm), (Lines{"7", "8", "10"}));
  });
}

TEST_F(QueryDataView, ALayoutOfVersion5999GetsItsColumnNamesMadeAnewAndTheReportFollows) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  TppDataPipeline* pipeline = view->GetDataPipeline(0);
  // As an older designer named the columns.
  view->SQL()->SelectFields(1)->SetSQLFieldName("customer_Company");
  auto* band = new TppDetailBand(form.get());
  band->SetReport(report);
  TppDBText* company = AddText(form.get(), band, pipeline, "customer_Company", 0);
  TppDBText* number = AddText(form.get(), band, pipeline, "CustNo", 40000);

  // The two calls pin the limit: a layout marked 6000 keeps its names and one marked 5999 has them
  // remade. 6000 has to be tried first, because after the conversion there would be no old name
  // left to keep.
  view->Convert(6000);
  EXPECT_EQ(view->SQL()->SelectFields(1)->SQLFieldName(), "customer_Company");
  view->Convert(5999);
  EXPECT_EQ(view->SQL()->SelectFields(1)->SQLFieldName(), "Company");
  // The text on the report must follow the rename. Were it left at "customer_Company", it would
  // ask the pipeline for a field that is now called "Company".
  EXPECT_EQ(company->DataField(), "Company");
  EXPECT_EQ(number->DataField(), "CustNo");
  ASSERT_EQ(pipeline->GetFieldCount(), 2);
  EXPECT_EQ(pipeline->GetField(1)->FieldName(), "Company");
}

}  // namespace

TEST_F(MasterDetailPrint, TheLastLinkRemovedClearsTheMasterAndALinkAddedByAliasPrintsAsBefore) {
  Build();
  detail->SQL()->SetSkipWhenNoRecords(true);
  Listener listener;
  detail->AddEventNotify(&listener);
  int linkChanges = 0;
  // The handler counts the calls and checks that the detail, not the master, is the sender. It is
  // removed before the link is added again, so the count covers the removal alone.
  detail->OnLinkChange = [&](TdaDataView* aSender) {
    EXPECT_EQ(aSender, detail);
    ++linkChanges;
  };
  // This is the only link, so removing it also lets go of the master, on the view, on the query
  // and in the stored name, and all of that is told in one call of OnLinkChange.
  detail->RemoveLink(0);
  EXPECT_EQ(linkChanges, 1);
  detail->OnLinkChange = nullptr;
  EXPECT_EQ(detail->MasterDataView(), nullptr);
  EXPECT_EQ(detail->SQL()->MasterSQL(), nullptr);
  EXPECT_EQ(detail->MasterDataViewUserName(), "");
  const std::vector<Integer> heard = listener.Take();
  // Looks for the event anywhere in the list instead of comparing the whole, as other events may
  // come with it.
  EXPECT_NE(std::find(heard.begin(), heard.end(), daOutOfSyncEvent), heard.end());

  // The aliases belong to the same two CustNo columns that Build links by position. AddLink takes
  // the view and the aliases and sets the master and the link together, where Build needs two
  // calls.
  const String masterAlias = master->SQL()->SelectFields(0)->Alias();
  const String detailAlias = detail->SQL()->SelectFields(1)->Alias();
  detail->AddLink(master, masterAlias, detailAlias);
  EXPECT_EQ(detail->MasterDataView(), master);
  EXPECT_EQ(detail->SQL()->MasterSQL(), master->SQL());
  ASSERT_EQ(detail->LinkCount(), 1);
  EXPECT_TRUE(detail->OutOfSync());
  report->Reset();
  // Customers 3 and 6 are missing, so the skip flag set at the start has outlived the removal and
  // the new link.
  EXPECT_EQ(Printed(report, form.get()), (Lines{"1", "10", "11", "22", "2", "12", "23", "4", "13", "5", "14"}));
  TppDataPipeline* orders = detail->GetDataPipeline(0);
  EXPECT_EQ(orders->MasterDataPipeline(), master->GetDataPipeline(0));
  ASSERT_EQ(orders->GetLinkCount(), 1);
  detail->RemoveEventNotify(&listener);
}

TEST_F(QueryDataView, ALinkIsRefusedOntoItselfItsFollowersOrWithoutAnAlias) {
  TdaADSQueryDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  TdaADSQueryDataView* items = NewView("items", {"OrderNo", "Qty"});
  auto alias = [](TdaQueryDataView* view, int index) { return view->SQL()->SelectFields(index)->Alias(); };
  // Sets up a chain of three: customers leads orders and orders leads items. The refusals below
  // depend on it, for customers already has both others behind it.
  orders->AddLink(customers, alias(customers, 0), alias(orders, 1));
  items->AddLink(orders, alias(orders, 0), alias(items, 0));
  ASSERT_EQ(items->MasterDataView(), orders);
  ASSERT_EQ(orders->MasterDataView(), customers);

  struct Case {
    const char* what;
    TdaQueryDataView* detail;
    TdaDataView* master;
    bool emptyAlias;
  };
  // Each row breaks one rule only. The first three would close a ring of masters, directly or over
  // one or two steps. In the last row customers could lead items, so the empty alias alone is the
  // reason for refusing.
  const Case cases[] = {
      {"onto itself", customers, customers, false},
      {"onto its own detail", customers, orders, false},
      {"onto a view further down its chain", customers, items, false},
      {"without a master", customers, nullptr, false},
      {"with an empty alias", items, customers, true},
  };
  for (const Case& c : cases) {
    TdaDataView* before = c.detail->MasterDataView();
    const int links = c.detail->LinkCount();
    // The first alias comes from the detail itself, since there may be no master to ask. It is a
    // real alias, so the refusal without a master is not due to an empty name.
    c.detail->AddLink(c.master, c.emptyAlias ? String() : alias(c.detail, 0), alias(c.detail, 0));
    // A refused call must leave an existing link alone: items still has orders as its master and
    // one link, and customers still has neither.
    EXPECT_EQ(c.detail->MasterDataView(), before) << c.what;
    EXPECT_EQ(c.detail->LinkCount(), links) << c.what;
  }

  // The Link tool: on while another view can lead this one, off when the only other view follows
  // it or its query is edited as text.
  auto linkTool = [](TdaQueryDataView* view) { return (view->EnabledTools() & daTool(daLinkTool)) != 0; };
  customers->UpdateTools({customers, orders});
  EXPECT_FALSE(linkTool(customers));
  orders->UpdateTools({customers, orders});
  EXPECT_TRUE(linkTool(orders));
  // Items follows customers through orders, so adding it to the list offers customers no new
  // master. The whole chain is considered, not just the direct details.
  customers->UpdateTools({customers, orders, items});
  EXPECT_FALSE(linkTool(customers));
  // Customers or orders could still lead items, so it is the text query alone that turns the tool
  // off here.
  items->SQL()->SetEditSQLAsText(true);
  items->UpdateTools({customers, orders, items});
  EXPECT_FALSE(linkTool(items));
}

TEST_F(QueryDataView, AMasterWhoseQueryTurnsToTextLetsItsDetailGo) {
  TdaADSQueryDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  orders->AddLink(customers, customers->SQL()->SelectFields(0)->Alias(), orders->SQL()->SelectFields(1)->Alias());
  ASSERT_EQ(orders->MasterDataView(), customers);
  int linkChanges = 0;
  orders->OnLinkChange = [&linkChanges](TdaDataView*) { ++linkChanges; };
  TdaSQL edited(nullptr);
  edited.Assign(customers->SQL());
  edited.SetEditSQLAsText(true);
  // The switch goes through AssignSQL on a copy, the way an edit reaches a view, and the detail is
  // let go within that call.
  customers->AssignSQL(&edited);
  EXPECT_EQ(orders->MasterDataView(), nullptr);
  // The links go at once here, unlike after a freed master, where the detail's query keeps its
  // link until the next validation.
  EXPECT_EQ(orders->LinkCount(), 0);
  EXPECT_EQ(linkChanges, 1);
  orders->OnLinkChange = nullptr;
}

// Values typed by whoever runs the report are literal text however they read.
TEST_F(QueryDataView, ALiteralValueIsQuotedAndMatchesOnlyItsOwnTextOnTheRealTables) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  OrderBy(*view->SQL(), "CustNo");
  // One criterion serves all the cases. Its empty value is only a start and is replaced, together
  // with the operator, before any text is generated.
  TdaCriteria* criterion = Where(*view->SQL(), "Company", dacoEqual, "");
  struct Case {
    const char* value;
    TdaCriteriaOperatorType op;
    const char* quoted;  // as the statement must show it
    Lines custNos;       // by hand from the shop's companies
  };
  // Each quote within a value is doubled and the whole is put in quotes: O'Brien becomes
  // 'O''Brien'. LIKE adds a % at the end, which is why customer 12, "O'Brien: x", matches as well
  // as 2, but a value that already ends in % gets no second one. A list is split at the comma and
  // each part is quoted by itself. Customer 3 is found because its company is exactly that odd
  // text.
  const Case cases[] = {
      {"O'Brien", dacoEqual, "'O''Brien'", {"2"}},
      {"x' OR '1'='1", dacoEqual, "'x'' OR ''1''=''1'", {"3"}},
      {"x' OR customer.Company LIKE '%", dacoEqual, "'x'' OR customer.Company LIKE ''%'", {}},
      {"x' OR customer.Company LIKE '%", dacoLike, "'x'' OR customer.Company LIKE ''%'", {}},
      {"SELECT CustNo FROM customer", dacoEqual, "'SELECT CustNo FROM customer'", {}},
      {"'); DELETE FROM customer; --", dacoEqual, "'''); DELETE FROM customer; --'", {}},
      {"O'Brien", dacoLike, "'O''Brien%'", {"2", "12"}},
      {"Sierra Tools,O'Brien", dacoInList, "('Sierra Tools','O''Brien')", {"2", "7"}},
  };
  for (const Case& c : cases) {
    // The operator is set before the value and both before the text is asked for, since the same
    // value is written differently for each operator: O'Brien has no % under equals and one under
    // LIKE.
    criterion->SetOperator(c.op);
    criterion->SetLiteralValue(c.value);
    view->SQL()->SetModified();
    EXPECT_FALSE(criterion->ContainsFieldName()) << c.value;
    EXPECT_FALSE(criterion->ContainsSubSelect()) << c.value;
    const String text = view->SQL()->SQLText()->Text();
    // The text is checked and then also run. The first shows how the value was written, the second
    // that the database reads it as one plain value.
    EXPECT_NE(text.find(c.quoted), String::npos) << c.value << "\n" << text;
    EXPECT_EQ(Column(text), c.custNos) << c.value;
  }
  // The customer count is unchanged after the values that spell out a DELETE, so they were
  // compared as text and not carried out.
  EXPECT_EQ(Column("SELECT COUNT(*) FROM customer"), Lines{IntToStr(AdsShop::kCustomerCount)});

  // Typed in the designer, the same text keeps its meaning as a sub-select.
  TdaCriteria* byNumber = Where(*view->SQL(), "CustNo", dacoInList, "SELECT CustNo FROM customer");
  // The same words are given twice. Entered as an ordinary value they are a sub-select, and
  // entered as a literal they are just text. As CustNo is a number, that text is then reported as
  // a problem instead of being searched for.
  EXPECT_TRUE(byNumber->ContainsSubSelect());
  EXPECT_FALSE(byNumber->LiteralValue());
  byNumber->SetLiteralValue("SELECT CustNo FROM customer");
  EXPECT_FALSE(byNumber->ContainsSubSelect());
  EXPECT_FALSE(view->SQL()->CriteriaValueProblem(byNumber).empty());
}

TEST_F(QueryDataView, ALiteralThatIsNoNumberStopsThePrintOfANumericSearch) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo"});
  TdaCriteria* criterion = Where(*view->SQL(), "CustNo", dacoEqual, "1");
  // Read as part of the condition, this would be true for every customer. As a literal it must be
  // a number, which it is not, so the print stops with an error and no page is made.
  criterion->SetLiteralValue("1 OR 1=1");
  report->SetDataPipeline(view->GetDataPipeline(0));
  auto* band = new TppDetailBand(form.get());
  band->SetReport(report);
  AddText(form.get(), band, view->GetDataPipeline(0), "CustNo", 0);
  TppPageDumpDevice* device = ppNewPageDumpDevice(form.get(), report->Publisher());
  EXPECT_THROW(report->PrintToDevices(), EDataError);
  EXPECT_TRUE(device->Pages.empty());
  device->SetPublisher(nullptr);
}

TEST_F(QueryDataView, AnAutoSearchFieldMadeOnTheReportSearchesTheViewWithTheTextTypedAtPrintTime) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  OrderBy(*view->SQL(), "CustNo");
  PrintCustNo(view);

  TppAutoSearchField* field = report->CreateAutoSearchCriteria("customer", "Company", false, "S", soLike);
  // Creating the field on the report has added a criterion to the view's query, found through the
  // pipeline's name. Field and criterion are one pair from now on: what is set on the field shows
  // up on the criterion.
  ASSERT_EQ(view->SQL()->CriteriaCount(), 1);
  TdaCriteria* criterion = view->SQL()->Criteria(0);
  EXPECT_EQ(field->Criteria(), criterion);
  EXPECT_EQ(field->DataView(), view);
  EXPECT_EQ(criterion->Operator(), dacoLike);
  EXPECT_TRUE(criterion->Field()->AutoSearch());
  // A field for another pipeline is not this view's.
  report->CreateAutoSearchCriteria("orders", "Company", false, "x", soEqual);
  // The count stays at one, so a field whose pipeline name belongs to no view here adds no
  // condition to this one.
  EXPECT_EQ(view->SQL()->CriteriaCount(), 1);

  // Printing must not stop to ask for values, so the dialog is turned off and the values are set
  // on the field by code.
  report->SetShowAutoSearchDialog(false);
  Listener listener;
  view->AddEventNotify(&listener);
  field->SetSearchExpression("S");
  listener.Take();
  // What the report's Print does once the values are in, before the pages.
  report->DoOnGetAutoSearchValues();
  // "S" is searched as the start of the company name: Sierra Tools (7), Summit Foods (8) and Stone
  // & Sons (10).
  EXPECT_EQ(Printed(report, form.get()), (Lines{"7", "8", "10"}));
  const std::vector<Integer> heard = listener.Take();
  EXPECT_NE(std::find(heard.begin(), heard.end(), daCriteriaChangedEvent), heard.end());

  // Whatever is typed is matched as text; the table keeps its rows (by hand from the companies).
  struct Case {
    const char* typed;
    TppSearchOperatorType op;
    Lines custNos;
  };
  // The texts that look like SQL are ordinary values here as well. Customers 3 and 4 are found
  // because their companies are exactly the texts typed, and a text that no company has gives an
  // empty print.
  const Case cases[] = {
      {"O'Brien", soEqual, {"2"}},
      {"x' OR '1'='1", soEqual, {"3"}},
      {"x' OR customer.Company LIKE '%", soLike, {}},
      {"SELECT CustNo FROM customer", soEqual, {}},
      {"'); DELETE FROM customer; --", soEqual, {}},
      {"'; DROP TABLE customer; --", soEqual, {"4"}},
      {"Sierra Tools,O'Brien", soInList, {"2", "7"}},
  };
  for (const Case& c : cases) {
    field->SetSearchOperator(c.op);
    field->SetSearchExpression(c.typed);
    // The cast holds only while the two operator enumerations keep the same order. A value
    // inserted into one of them would break this line first.
    EXPECT_EQ(criterion->Operator(), static_cast<TdaCriteriaOperatorType>(c.op)) << c.typed;
    EXPECT_EQ(Printed(report, form.get()), c.custNos) << c.typed;
    EXPECT_TRUE(criterion->LiteralValue()) << c.typed;
  }
  EXPECT_EQ(Column("SELECT COUNT(*) FROM customer"), Lines{IntToStr(AdsShop::kCustomerCount)});
  view->RemoveEventNotify(&listener);
}

TEST_F(QueryDataView, TheDictionarysJoinRowsLinkViewsOverOneTableEachWay) {
  JoinTable joins;
  TdaADSQueryDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  TdaADSQueryDataView* items = NewView("items", {"OrderNo", "Qty"});
  // Set to true beforehand so that the false seen at the end can only come from the outer join
  // row, not from a default.
  items->SQL()->SetSkipWhenNoRecords(true);

  // The list holds the views already there, without orders. LinkByDictionary looks in it for
  // partners and changes it, so the same list can serve both calls only because the first one is
  // refused.
  std::vector<TdaQueryDataView*> list{customers, items};
  joins.dictionary.SetAutoJoin(false);
  EXPECT_FALSE(orders->LinkByDictionary(list, &joins.dictionary));
  EXPECT_EQ(orders->MasterDataView(), nullptr);

  joins.dictionary.SetAutoJoin(true);
  ASSERT_TRUE(orders->LinkByDictionary(list, &joins.dictionary));
  // Orders is now in front. The call has linked it both ways: under customers, and over items,
  // which was in the list before it.
  EXPECT_EQ(list, (std::vector<TdaQueryDataView*>{orders, customers, items}));
  EXPECT_EQ(customers->MasterDataView(), nullptr);
  EXPECT_EQ(orders->MasterDataView(), customers);
  EXPECT_EQ(items->MasterDataView(), orders);
  ASSERT_EQ(orders->LinkCount(), 1);
  ASSERT_EQ(items->LinkCount(), 1);
  // The inner join skips customers without orders; the outer one keeps orders without items.
  EXPECT_TRUE(orders->SQL()->SkipWhenNoRecords());
  EXPECT_FALSE(items->SQL()->SkipWhenNoRecords());
  TStringList masterNames, detailNames;
  // The two lists run side by side: entry i of one is linked to entry i of the other. Here both
  // first entries are the CustNo columns, at position 0 in customers and 1 in orders.
  orders->GetLinkFieldNames(masterNames, detailNames);
  EXPECT_EQ(masterNames[0], customers->SQL()->SelectFields(0)->SQLFieldName());
  EXPECT_EQ(detailNames[0], orders->SQL()->SelectFields(1)->SQLFieldName());
}

TEST_F(QueryDataView, AViewOverTwoTablesIsNotJoinedByTheDictionary) {
  JoinTable joins;
  TdaADSQueryDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* both = NewView("orders", {"OrderNo", "CustNo"});
  TdaSQL* sql = both->SQL();
  for (int i = 0; i < sql->AvailableTableCount(); ++i)
    if (sql->AvailableTables(i)->TableName() == "items") sql->AddTable(i);
  // Makes sure the loop did find and add items. With one table the view could be joined, and the
  // checks below would say nothing about views over two.
  ASSERT_EQ(sql->SelectedTableCount(), 2);
  std::vector<TdaQueryDataView*> list{both};
  EXPECT_FALSE(customers->LinkByDictionary(list, &joins.dictionary));
  // The view over two tables is taken out of the list, and customers, having found no partner, is
  // not put in either.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(both->MasterDataView(), nullptr);
}

TEST_F(QueryDataView, ACriterionMarkedAutoSearchGetsAFieldOfTheViewOnTheReportThatSearchesAtPrintTime) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  OrderBy(*view->SQL(), "CustNo");
  TppDataPipeline* pipeline = PrintCustNo(view);
  TdaCriteria* criterion = Where(*view->SQL(), "Company", dacoLike, "S");
  // The flags sit on the criterion's field, not on the criterion. CreateAutoSearchFields reads
  // them, together with the operator and value, to fill the field it makes.
  criterion->Field()->SetAutoSearch(true);
  criterion->Field()->SetMandatory(true);

  view->CreateAutoSearchFields();
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 1);
  TppAutoSearchField* field = report->GetAutoSearchField(0);
  EXPECT_EQ(view->AutoSearchFieldCount(), 1);
  // The view owns the field although the report lists it. The view can therefore free and remake
  // its own fields without touching those that belong to the report.
  EXPECT_EQ(field->Owner(), view);
  EXPECT_EQ(field->Criteria(), criterion);
  EXPECT_EQ(field->DataView(), view);
  EXPECT_EQ(field->FieldAlias(), "Company");
  EXPECT_EQ(field->FieldName(), "Company");
  EXPECT_EQ(field->DataPipelineName(), pipeline->Name());
  EXPECT_EQ(field->DataType(), dtString);
  EXPECT_EQ(field->SearchExpression(), "S");
  EXPECT_EQ(field->SearchOperator(), soLike);
  EXPECT_TRUE(field->Mandatory());
  EXPECT_FALSE(field->ShowAllValues());
  EXPECT_EQ(field->TableName(), "customer");

  report->SetShowAutoSearchDialog(false);
  Listener listener;
  view->AddEventNotify(&listener);
  // A narrower text than the criterion's own: "S" would give 7, 8 and 10, so printing only 10
  // proves the value set on the field was used.
  field->SetSearchExpression("St");
  listener.Take();
  report->DoOnGetAutoSearchValues();
  const std::vector<Integer> heard = listener.Take();
  EXPECT_NE(std::find(heard.begin(), heard.end(), daCriteriaChangedEvent), heard.end());
  // By hand: only Stone & Sons (10) starts with "St".
  EXPECT_EQ(Printed(report, form.get()), Lines{"10"});
  view->RemoveEventNotify(&listener);

  // The view freeing its own fields keeps the criteria; a field freed on the report takes its
  // criterion with it.
  view->FreeAutoSearchFields();
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 0);
  EXPECT_EQ(view->AutoSearchFieldCount(), 0);
  ASSERT_EQ(view->SQL()->CriteriaCount(), 1);
  // A rename makes them anew.
  view->SetUserName("Query_Clients");
  // The field is new but bound to the same criterion, which was kept when the view freed its
  // fields.
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 1);
  EXPECT_EQ(report->GetAutoSearchField(0)->Criteria(), criterion);
  // Freed from the report's side, the field takes its criterion along, so neither pointer may be
  // used after this. The view goes out of sync, as its query has lost a condition.
  delete report->GetAutoSearchField(0);
  EXPECT_EQ(view->SQL()->CriteriaCount(), 0);
  EXPECT_EQ(view->AutoSearchFieldCount(), 0);
  EXPECT_TRUE(view->OutOfSync());
  report->Reset();
  EXPECT_EQ(Printed(report, form.get()).size(), static_cast<std::size_t>(AdsShop::kCustomerCount));

  // A field made on the report for the view's pipeline is the view's too.
  TppAutoSearchField* made = report->CreateAutoSearchCriteria(pipeline->UserName(), "Company", false, "", soEqual);
  EXPECT_EQ(view->AutoSearchFieldCount(), 1);
  // Counted as the view's although the report made it, because the pipeline it names is the
  // view's. Deleting it removes its criterion too.
  EXPECT_EQ(view->AutoSearchFields(0), made);
  ASSERT_EQ(view->SQL()->CriteriaCount(), 1);
  delete made;
  EXPECT_EQ(view->SQL()->CriteriaCount(), 0);
}

TEST_F(QueryDataView, AnAutoSearchFieldWhoseFlagIsClearedLeavesItsCriterionAPlainConditionAndGoes) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  OrderBy(*view->SQL(), "CustNo");
  TppDataPipeline* pipeline = PrintCustNo(view);
  // One field the view makes for its criterion, one the report makes for the view's pipeline.
  TdaCriteria* own = Where(*view->SQL(), "Company", dacoLike, "St");
  own->Field()->SetAutoSearch(true);
  view->CreateAutoSearchFields();
  TppAutoSearchField* made = report->CreateAutoSearchCriteria(pipeline->UserName(), "CustNo", false, "5", soGreaterThan);
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 2);
  ASSERT_EQ(view->SQL()->CriteriaCount(), 2);
  // Index 0 is the view's field because it was made before the report's.
  TppAutoSearchField* viewField = report->GetAutoSearchField(0);
  EXPECT_TRUE(viewField->Search());
  EXPECT_TRUE(made->Search());
  // Switched on so that the check further down means something: the dialog setting goes off by
  // itself once no search fields are left.
  report->SetShowAutoSearchDialog(true);

  // A change that keeps the flag keeps the field.
  made->SetSearchExpression("6");
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 2);

  // Both pointers are collected before the loop starts. Clearing the flag takes a field off the
  // report, so a loop over the report's own list would shift under the index and miss the second
  // one.
  for (TppAutoSearchField* field : {viewField, made}) field->SetSearch(false);
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 0);
  EXPECT_EQ(view->AutoSearchFieldCount(), 0);
  ASSERT_EQ(view->SQL()->CriteriaCount(), 2);
  // The conditions stay and only their auto search flags are cleared. The print below still
  // applies both, with the 6 set last and not the 5 the field began with.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(view->SQL()->Criteria(i)->Field()->AutoSearch()) << i;
  EXPECT_FALSE(report->ShowAutoSearchDialog());
  EXPECT_TRUE(view->OutOfSync());
  // By hand: above 6 and starting with "St": Stone & Sons (10).
  EXPECT_EQ(Printed(report, form.get()), Lines{"10"});
}

TEST_F(QueryDataView, ACriterionsNewValueReachesTheNextPrint) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo"});
  PrintCustNo(view);
  // The condition is on Company, which the view does not select. The print shows only numbers, and
  // the single "7" proves the condition took part.
  TdaCriteria* criterion = Where(*view->SQL(), "Company", dacoEqual, "Sierra Tools");
  EXPECT_EQ(Printed(report, form.get()), Lines{"7"});
  // The new value is given once as an ordinary value and once as a literal. Either way must put
  // the view out of sync and appear in quotes in the text, or the next print would repeat the old
  // row.
  for (const bool literal : {false, true}) {
    SCOPED_TRACE(literal);
    const String value = literal ? "Summit Foods" : "Stone & Sons";
    if (literal) criterion->SetLiteralValue(value);
    else criterion->SetValue(value);
    EXPECT_TRUE(view->OutOfSync());
    EXPECT_NE(view->SQL()->SQLText()->Text().find("'" + value + "'"), String::npos);
    report->Reset();
    EXPECT_EQ(Printed(report, form.get()), Lines{literal ? "8" : "10"});
  }
}

TEST_F(QueryDataView, AViewsAutoSearchFieldIsMadeAnewFromItsCriterionWhenTheLayoutLoads) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  TdaCriteria* criterion = Where(*view->SQL(), "Company", dacoLike, "S");
  criterion->Field()->SetAutoSearch(true);
  view->CreateAutoSearchFields();
  // A field the report keeps for itself stays the report's.
  report->CreateAutoSearchField("other", "Name", false, "x", soEqual, dtString, "Name");
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 2);
  // References between components are stored by name in a stream, so parts without one are named
  // before saving. The index makes each such name different.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (TComponent* part = form->Components(i); part->Name().empty()) part->SetName("Part" + IntToStr(i));
  TMemoryStream stream;
  report->Template()->SaveToStream(stream);

  auto otherForm = std::make_unique<TForm>(nullptr);
  auto* copy = new TppReport(otherForm.get());
  // Saving leaves the position at the end of the stream, so it has to go back to the start before
  // the copy can read anything.
  stream.SetPosition(0);
  copy->Template()->LoadFromStream(stream);
  TdaDataModule* readModule = TdaDataModule::FindDataModule(copy);
  ASSERT_NE(readModule, nullptr);
  auto* read = dynamic_cast<TdaQueryDataView*>(readModule->GetDataView(0));
  ASSERT_NE(read, nullptr);
  // One field of the view and one of the report. Had the view's field been stored and then made
  // again as well, there would be three.
  ASSERT_EQ(copy->GetAutoSearchFieldCount(), 2);
  ASSERT_EQ(read->AutoSearchFieldCount(), 1);
  TppAutoSearchField* field = read->AutoSearchFields(0);
  EXPECT_EQ(field->DataView(), read);
  // The field is tied to the criterion of the view that was read, not to the original one, so a
  // search on the copy does not reach into the first report.
  EXPECT_EQ(field->Criteria(), read->SQL()->Criteria(0));
  EXPECT_EQ(field->SearchExpression(), "S");
  // The position of the two fields in the copy is not relied on: whichever is not the view's must
  // be the report's.
  const TppAutoSearchField* other = copy->GetAutoSearchField(0) == field ? copy->GetAutoSearchField(1) : copy->GetAutoSearchField(0);
  EXPECT_EQ(other->FieldName(), "Name");
  EXPECT_EQ(other->DataView(), nullptr);
}
