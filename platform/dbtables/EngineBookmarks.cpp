/*
 * Takes record numbers out of bookmarks and lets the engine compare their positions, settling
 * empty bookmarks beforehand because they hold no number.
 */
#include "platform/dbtables/EngineBookmarks.h"

#include <cstring>

UNSIGNED32 BookmarkRecordNumber(const Byte* bookmark) {
  UNSIGNED32 number = 0;
  std::memcpy(&number, bookmark, sizeof number);
  return number;
}

UNSIGNED32 CompareEngineBookmarks(ADSHANDLE order, const TBookmark& a, const TBookmark& b, Integer& answer) {
  answer = 0;
  if (a.empty() || b.empty()) {
    answer = a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
    return AE_SUCCESS;
  }
  SIGNED32 result = 0;
  const UNSIGNED32 error = AdsCompareBookmarks(order, BookmarkRecordNumber(a), BookmarkRecordNumber(b), &result);
  // After an engine error answer stays 0, so callers must test the result first.
  if (error == AE_SUCCESS) answer = result < 0 ? -1 : result > 0 ? 1 : 0;
  return error;
}
