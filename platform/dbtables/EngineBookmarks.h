// The bookmarks of the datasets over the engine (TBDEDataSet, TAdsDataSet): a record's number,
// four bytes in the machine's order, compared by the position of their records in an order.
#pragma once

#include "platform/data/DataSetTypes.h"
#include "platform/engine/Ace.h"

// The record number a bookmark's first four bytes hold.
UNSIGNED32 BookmarkRecordNumber(const Byte* bookmark);
inline UNSIGNED32 BookmarkRecordNumber(const TBookmark& bookmark) {
  return BookmarkRecordNumber(reinterpret_cast<const Byte*>(bookmark.data()));
}

// Compares two bookmarks by their records' positions in the order (an index or the table):
// answer is -1, 0 or 1, an empty bookmark comes after any other and two empty ones are equal.
// Returns the engine's result, which the dataset checks as it checks its other calls.
UNSIGNED32 CompareEngineBookmarks(ADSHANDLE order, const TBookmark& a, const TBookmark& b, Integer& answer);
