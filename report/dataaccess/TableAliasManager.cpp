// Old and new table aliases by query.
#include "report/dataaccess/TableAliasManager.h"

#include "platform/runtime/Strings.h"

// Does not look for an earlier entry: when an old alias is recorded twice for a query, both stay
// and Find returns the first.
void TdaTableAliasManager::Add(const String& aSQLName, const String& aOldAlias, const String& aNewAlias,
                               TdaTable* aTable) {
  entries_[aSQLName].push_back(Entry{aOldAlias, aNewAlias, aTable});
}

// The query name must match exactly, while the alias is compared without case. The pointer leads
// into the stored vector, so it must not be kept across a later Add, Rename or Clear.
const TdaTableAliasManager::Entry* TdaTableAliasManager::Find(const String& aSQLName, const String& aOldAlias) const {
  auto found = entries_.find(aSQLName);
  if (found == entries_.end()) return nullptr;
  for (const Entry& entry : found->second)
    if (SameText(entry.OldAlias, aOldAlias)) return &entry;
  return nullptr;
}

String TdaTableAliasManager::MapAlias(const String& aSQLName, const String& aAlias) const {
  const Entry* entry = Find(aSQLName, aAlias);
  return entry ? entry->NewAlias : aAlias;
}

TdaTable* TdaTableAliasManager::FindTable(const String& aSQLName, const String& aOldAlias) const {
  const Entry* entry = Find(aSQLName, aOldAlias);
  return entry ? entry->Table : nullptr;
}

void TdaTableAliasManager::Rename(const String& aOldSQLName, const String& aNewSQLName) {
  auto found = entries_.find(aOldSQLName);
  if (found == entries_.end() || aOldSQLName == aNewSQLName) return;
  // The entries are moved out before erase destroys their node. Entries already stored under the
  // new name are replaced, not merged.
  std::vector<Entry> moved = std::move(found->second);
  entries_.erase(found);
  entries_[aNewSQLName] = std::move(moved);
}
