/*
 * Creates the engine's single page on first request and keeps the four values of the print area,
 * whose left edge can be set back to the page margin.
 */
#include "report/engine/CustomEngine.h"

#include "report/engine/CustomReport.h"
#include "report/foundation/Page.h"
#include "report/foundation/PageDef.h"

TppCustomEngine::TppCustomEngine(TppCustomReport* aReport) : TppCacheable(nullptr), report_(aReport) {}

TppCustomEngine::~TppCustomEngine() = default;

TppPage* TppCustomEngine::Page() {
  if (!page_) page_ = std::make_unique<TppPage>(nullptr);
  return page_.get();
}

// printWidth_ takes the right limit, a position rather than a width.
void TppCustomEngine::SetPrintArea(Integer aLeft, Integer aTop, Integer aPosition, Integer aRight) {
  printLeft_ = aLeft;
  printTop_ = aTop;
  printPosition_ = aPosition;
  printWidth_ = aRight;
}

void TppCustomEngine::ResetPrintLeft() { printLeft_ = report_->PageDef()->mmMarginLeft(); }
