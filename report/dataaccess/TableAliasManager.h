// TdaTableAliasManager: the old and new SQL aliases of the tables of each query (by the query's
// component name) while a query is re-aliased, so fields that name an old alias can be mapped.
#pragma once

#include <map>
#include <vector>

#include "platform/runtime/Types.h"

class TdaTable;

class TdaTableAliasManager {
 public:
  void Add(const String& aSQLName, const String& aOldAlias, const String& aNewAlias, TdaTable* aTable);
  // The new alias recorded for the old one; the alias itself when none is.
  String MapAlias(const String& aSQLName, const String& aAlias) const;
  // The table recorded for the old alias; null when none.
  TdaTable* FindTable(const String& aSQLName, const String& aOldAlias) const;
  void Rename(const String& aOldSQLName, const String& aNewSQLName);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    String OldAlias;
    String NewAlias;
    TdaTable* Table = nullptr;
  };
  const Entry* Find(const String& aSQLName, const String& aOldAlias) const;

  std::map<String, std::vector<Entry>> entries_;
};
