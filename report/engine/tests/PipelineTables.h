// Real tables for the dataset pipeline's tests, written with raw engine calls in a temporary
// folder: a GLCOST-shaped table of a few hundred rows whose values follow from the row
// number, and an order-like master with its lines.
#pragma once

#include <memory>

#include "adsdb/AdsQuery.h"
#include "adsdb/tests/AdsFixture.h"
#include "report/engine/DBPipeline.h"
#include "platform/data/DataSource.h"

class PipelineTables : public AdsFixture {
 protected:
  // A pipeline that `owner` frees, reading `dataSet` through `source`.
  static TppDBPipeline* NewPipelineOver(TComponent* owner, TDataSource& source, TDataSet* dataSet,
                                        const String& name = {}) {
    source.SetDataSet(dataSet);
    auto* pipeline = new TppDBPipeline(owner);
    if (!name.empty()) pipeline->SetName(name);
    pipeline->SetDataSource(&source);
    return pipeline;
  }

  static constexpr int kGlRows = 300;

  // The row number with leading zeros to the width.
  static String Padded(int row, std::size_t width) {
    String digits = std::to_string(row);
    return String(digits.size() < width ? width - digits.size() : 0, '0') + digits;
  }
  static String GlCode(int row) { return "GL" + Padded(row, 3); }
  // Amounts in cents, so that each is exact as a currency value.
  static Int64 AmountCents(int row) { return (row * 7919LL) % 100000; }
  static String Description(int row) { return "DESC " + Padded(row, 4); }
  static String CostCentre(int row) { return "CC" + Padded(row, 6); }

  // The fields every GLCOST-shaped table starts with.
  static TableDefinition GlCostFields() {
    TableDefinition d;
    d.AddField("DEBIT_CREDIT", ADS_STRING, 1)
        .AddField("COST_CENTRE", ADS_STRING, 8)
        .AddField("GLCODE", ADS_STRING, 30)
        .AddField("EMPCODE", ADS_STRING, 12)
        .AddField("AMOUNT", ADS_CURDOUBLE)
        .AddField("GLDESC", ADS_STRING, 40)
        .AddField("LINE", ADS_INTEGER)
        .AddField("CREDIT", ADS_CURDOUBLE)
        .AddField("DEBIT", ADS_CURDOUBLE);
    return d;
  }

  void CreateGlCost(int rows = kGlRows) {
    TableDefinition d = GlCostFields();
    d.AddField("USERID", ADS_STRING, 10)
        .AddIndex("LINE", "LINE");
    Create("GLCOST", d);
    ADSHANDLE raw = RawOpen("GLCOST");
    for (int row = 1; row <= rows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "DEBIT_CREDIT", row % 2 ? "D" : "C");
      Text(raw, "COST_CENTRE", CostCentre(row));
      Text(raw, "GLCODE", GlCode(row));
      Text(raw, "EMPCODE", "E" + std::to_string(row % 17));
      Raw(raw, "AMOUNT", LeDouble(static_cast<double>(AmountCents(row)) / 100));
      Text(raw, "GLDESC", Description(row));
      Raw(raw, "LINE", Le32(row));
      Text(raw, "USERID", "MASTER");
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  struct OrderLine {
    const char* order;
    int line;
    const char* item;
  };
  static std::vector<const char*> Orders() { return {"O01", "O02", "O03", "O04", "O05", "O06"}; }
  // Stored out of order, so that only an ordered read puts them in order.
  static std::vector<OrderLine> Lines() {
    return {{"O05", 1, "I51"}, {"O01", 2, "I12"}, {"O03", 1, "I31"}, {"O01", 1, "I11"},
            {"O03", 3, "I33"}, {"O03", 2, "I32"}, {"O05", 2, "I52"}};
  }

  void CreateOrders() {
    TableDefinition orders;
    orders.AddField("ORDERNO", ADS_STRING, 6).AddField("CUSTOMER", ADS_STRING, 10).AddIndex("ORDERNO", "ORDERNO");
    Create("ORDERS", orders);
    TableDefinition lines;
    lines.AddField("ORDERNO", ADS_STRING, 6)
        .AddField("LINENO", ADS_INTEGER)
        .AddField("ITEM", ADS_STRING, 10)
        .AddIndex("ORDERNO", "ORDERNO;LINENO");
    Create("LINES", lines);
    ADSHANDLE raw = RawOpen("ORDERS");
    for (const char* order : Orders()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "ORDERNO", order);
      Text(raw, "CUSTOMER", std::string("C") + order);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    raw = RawOpen("LINES");
    for (const OrderLine& line : Lines()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "ORDERNO", line.order);
      Raw(raw, "LINENO", Le32(line.line));
      Text(raw, "ITEM", line.item);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  std::unique_ptr<TAdsQuery> Query(const String& sql, const String& name = "AdsQuery1") {
    auto query = std::make_unique<TAdsQuery>();
    query->SetName(name);
    query->SetDatabaseName(folder);
    query->SQL()->SetText(sql);
    return query;
  }
};
