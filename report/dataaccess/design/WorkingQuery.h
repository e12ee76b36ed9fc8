#pragma once
// The copy of a view's query that a query dialog edits: made of the view's query class, owned by
// the dialog, and freed after the dialog's pages, which hold it through links.

#include <vector>

#include "platform/components/Component.h"
#include "report/dataaccess/SQL.h"

// Makes aSQL a new query of aClass owned by aOwner, freeing the one before; nothing when the
// class is the one already made.
void daReplaceWorkingQuery(TComponent* aOwner, TClass aClass, TClass& aSQLClass, TdaSQL*& aSQL);

// Copies aSource into the working query; aKeepTablesAvailable lets a table be chosen again.
void daCopyIntoWorkingQuery(TdaSQL* aSQL, TdaSQL* aSource, bool aKeepTablesAvailable);

// Frees the pages, last first, then the working query.
template <class TPage>
void daFreePagesThenQuery(std::vector<TPage*>& aPages, TPage*& aCurrentPage, TdaSQL*& aSQL) {
  std::vector<TPage*> pages;
  pages.swap(aPages);
  aCurrentPage = nullptr;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) delete *it;
  TdaSQL* sql = aSQL;
  aSQL = nullptr;
  delete sql;
}
