// The tables and queries a run's worker owns, each made on the company's connection
// (`TDataModule1::AdsConnection1`); they are freed with it.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"

class TCompanyTables {
 public:
  TCompanyTables() = default;
  TCompanyTables(const TCompanyTables&) = delete;
  TCompanyTables& operator=(const TCompanyTables&) = delete;

  // A closed query holding the lines of SQL given.
  TAdsQuery* Query(std::initializer_list<const char*> lines = {});
  // A closed table; `index`: the fields of the index, or "PRIMARY" for the table's primary index.
  TAdsTable* Table(const char* name, const char* index);
  // Frees every one.
  void Clear() { tables_.clear(); }

 private:
  std::vector<std::unique_ptr<TDataSet>> tables_;
};
