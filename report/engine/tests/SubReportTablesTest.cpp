// A subreport over real tables: orders printed by the main report, each followed by a child
// report of its lines through a pipeline linked to the orders by their number. Every line
// prints exactly once, in the order an SQL join of the two tables gives.
#include <gtest/gtest.h>

#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/MasterFieldLink.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/Publisher.h"

namespace {

TppDBText* AddField(TComponent* aOwner, TppBand* aBand, TppCommunicator* aPipeline, const String& aField) {
  auto* text = new TppDBText(aOwner);
  text->SetBand(aBand);
  text->SetDataPipeline(aPipeline);
  text->SetDataField(aField);
  text->SetAutoSize(false);
  text->SetmmWidth(40000);
  text->SetmmHeight(10000);
  return text;
}

// The printed texts of the final pages, in print order.
std::string PrintedTexts(const std::vector<std::string>& aPages) {
  static const std::string marker = "text=\"";
  std::string line;
  for (const std::string& page : aPages) {
    if (page.find(" final=1 calc=0\n") == std::string::npos) continue;
    for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
      at += marker.size();
      const std::size_t end = page.find('"', at);
      line += (line.empty() ? "" : " ") + page.substr(at, end - at);
      at = end;
    }
  }
  return line;
}

}  // namespace

class SubReportTables : public PipelineTables {};

TEST_F(SubReportTables, EveryOrderLinePrintsOnceAsTheJoinGivesThem) {
  CreateOrders();
  auto join = Query(
      "SELECT o.ORDERNO, l.ITEM FROM ORDERS o LEFT OUTER JOIN LINES l ON l.ORDERNO = o.ORDERNO "
      "ORDER BY o.ORDERNO, l.LINENO",
      "Join");
  join->Open();
  std::string expected, current;
  for (join->First(); !join->Eof(); join->Next()) {
    const String order = join->FieldByName("ORDERNO")->AsString();
    if (order != current) expected += (expected.empty() ? "" : " ") + (current = order);
    if (!join->FieldByName("ITEM")->IsNull()) expected += " " + join->FieldByName("ITEM")->AsString();
  }
  join->Close();
  ASSERT_EQ(expected, "O01 I11 I12 O02 O03 I31 I32 I33 O04 O05 I51 I52 O06");

  TppDumpTextMeasurer measurer;
  ppRegisterPageDumpFields(TppDrawText::StaticClass(), [](TppDrawCommand* c) {
    return ppDumpTextFields(static_cast<TppDrawText*>(c));
  });
  TComponent form(nullptr);
  auto orders = Query("SELECT * FROM ORDERS ORDER BY ORDERNO", "OrdersQuery");
  auto lines = Query("SELECT * FROM LINES ORDER BY ORDERNO, LINENO", "LinesQuery");
  TDataSource ordersSource(nullptr), linesSource(nullptr);
  ordersSource.SetDataSet(orders.get());
  linesSource.SetDataSet(lines.get());
  auto* plOrders = new TppDBPipeline(&form);
  plOrders->SetName("plOrders");
  plOrders->SetDataSource(&ordersSource);
  auto* plLines = new TppDBPipeline(&form);
  plLines->SetName("plLines");
  plLines->SetDataSource(&linesSource);
  plLines->SetMasterDataPipeline(plOrders);
  plLines->SetSkipWhenNoRecords(false);
  auto* link = new TppMasterFieldLink(nullptr);
  link->SetMasterFieldName("ORDERNO");
  link->SetDetailFieldName("ORDERNO");
  link->SetParent(plLines);

  // A 100 x 100 mm page with 10 mm margins: 8 rows of 10 mm per page, so that the lines of an
  // order continue on the next page.
  auto* report = new TppReport(&form);
  ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
  report->SetDataPipeline(plOrders);
  auto* detail = new TppDetailBand(&form);
  detail->SetReport(report);
  detail->SetPrintHeight(phDynamic);
  detail->SetmmHeight(20000);
  AddField(&form, detail, plOrders, "ORDERNO");
  auto* subReport = new TppSubReport(&form);
  subReport->SetBand(detail);
  subReport->SetmmTop(10000);
  subReport->CreateReport(report);
  subReport->SetDataPipeline(plLines);
  EXPECT_EQ(subReport->Report()->DataPipeline(), plLines);
  auto* childDetail = new TppDetailBand(&form);
  childDetail->SetReport(subReport->Report());
  childDetail->SetmmHeight(10000);
  AddField(&form, childDetail, plLines, "ITEM")->SetmmLeft(10000);

  TppPageDumpDevice* device = ppNewPageDumpDevice(&form, report->Publisher());
  TppPageRequest request;
  request.SetPageSetting(psAll);
  report->PageRequested(nullptr, &request);
  EXPECT_EQ(PrintedTexts(device->Pages), expected);
  std::size_t finals = 0;
  for (const std::string& page : device->Pages) finals += page.find(" final=1 calc=0\n") != std::string::npos;
  EXPECT_EQ(finals, 2u);

  // The same lines when the pages come one by one from the end of a fresh run.
  report->Reset();
  const std::size_t pageCount = finals;
  std::vector<std::string> single(pageCount);
  for (std::size_t page = pageCount; page >= 1; --page) {
    device->Clear();
    request.SetPageSetting(psSinglePage);
    request.SetPageRequested(static_cast<Integer>(page));
    report->PageRequested(nullptr, &request);
    for (const std::string& dump : device->Pages)
      if (dump.find("abs=" + std::to_string(page) + " ") != std::string::npos) single[page - 1] = dump;
  }
  EXPECT_EQ(PrintedTexts(single), expected) << single[0] << single[1];
}
