#include "report/engine/Engine.h"

void TppEngine::Reset() {
  ++resetCount_;
  state_ = 0;
  activeBandKinds_ = 0;
  absolutePageNo_ = 0;
  absolutePageCount_ = 0;
  currentColumn_ = 0;
  prepared_ = false;
  generating_ = false;
  cancelled_ = false;
  donePrinting_ = false;
  lastPageReached_ = false;
  stopped_ = false;
}

void TppEngine::ResetPageCount(Integer aPageNo) {
  if (aPageNo < 1) aPageNo = 1;
  if (absolutePageCount_ >= aPageNo) absolutePageCount_ = aPageNo - 1;
  donePrinting_ = false;
  lastPageReached_ = false;
}

void TppEngine::PageLimitReached() {
  lastPageReached_ = true;
  stopped_ = true;
}
