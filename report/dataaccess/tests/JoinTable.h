// The data dictionary's join rows as a site keeps them in a table: customer to orders (an inner
// join on CustNo) and orders to items (a left outer join on OrderNo).
#pragma once

#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/engine/DBPipeline.h"

struct JoinTable {
  JoinTable() {
    for (const char* column : {"TableName1", "TableName2", "JoinType", "FieldNames1", "FieldNames2", "Operators"})
      data.FieldDefs()->Add(column, ftString, 40);
    data.Open();
    const std::vector<std::vector<String>> rows = {{"customer", "orders", "dajtInner", "CustNo", "CustNo", "="},
                                                   {"orders", "items", "dajtLeftOuter", "OrderNo", "OrderNo", "="}};
    for (const auto& row : rows) {
      data.Append();
      for (int i = 0; i < data.FieldCount(); ++i) data.Fields()->Fields(i)->SetAsString(row[static_cast<std::size_t>(i)]);
      data.Post();
    }
    source.SetDataSet(&data);
    pipeline.SetDataSource(&source);
    dictionary.SetJoinPipeline(&pipeline);
  }
  TMemDataSet data;
  TDataSource source{nullptr};
  TppDBPipeline pipeline{nullptr};
  TppDataDictionary dictionary{nullptr};
};
