// The company's tables and queries a run's worker owns.
#include "app/base/CompanyTables.h"

#include "app/base/DataModule1.h"

// The list keeps ownership; the returned pointer is good until Clear or the end of this object.
TAdsQuery* TCompanyTables::Query(std::initializer_list<const char*> lines) {
  auto owned = std::make_unique<TAdsQuery>(nullptr);
  owned->SetAdsConnection(DataModule1->AdsConnection1);
  for (const char* line : lines) owned->SQL()->Add(line);
  TAdsQuery* made = owned.get();
  tables_.push_back(std::move(owned));
  return made;
}

TAdsTable* TCompanyTables::Table(const char* name, const char* index) {
  auto owned = std::make_unique<TAdsTable>(nullptr);
  owned->SetAdsConnection(DataModule1->AdsConnection1);
  owned->SetTableName(name);
  // Only the exact text "PRIMARY" is taken as an index name; anything else, such as "YEAR", is
  // taken as index fields.
  if (String(index) == "PRIMARY")
    owned->SetIndexName(index);
  else
    owned->SetIndexFieldNames(index);
  TAdsTable* made = owned.get();
  tables_.push_back(std::move(owned));
  return made;
}
