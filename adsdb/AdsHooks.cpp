#include "adsdb/AdsHooks.h"

TAdsUiHooks& AdsUiHooks() {
  static TAdsUiHooks hooks;
  return hooks;
}

TAdsWaitCursor::TAdsWaitCursor() {
  if (AdsUiHooks().BeginWait) {
    previous_ = AdsUiHooks().BeginWait();
    shown_ = true;
  }
}

TAdsWaitCursor::~TAdsWaitCursor() {
  if (shown_ && AdsUiHooks().EndWait) AdsUiHooks().EndWait(previous_);
}
