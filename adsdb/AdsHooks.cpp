/*
 * Holds one process-wide set of hooks and calls EndWait only for a cursor whose BeginWait ran.
 */
#include "adsdb/AdsHooks.h"

TAdsUiHooks& AdsUiHooks() {
  static TAdsUiHooks hooks;
  return hooks;
}

TAdsWaitCursor::TAdsWaitCursor(Integer cursor) {
  if (AdsUiHooks().BeginWait) {
    previous_ = AdsUiHooks().BeginWait(cursor);
    shown_ = true;
  }
}

TAdsWaitCursor::~TAdsWaitCursor() {
  if (shown_ && AdsUiHooks().EndWait) AdsUiHooks().EndWait(previous_);
}
