// Room on the page for the report's body: a layout whose margins and fixed bands leave none, or a
// band that no page can hold, stops the run with a message instead of blank pages without end.
#include <string>

#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Fresh pages in a row on which one band is refused before the run gives up: the first page may
// differ from the rest (a title, a header left off it), the ones after it do not.
constexpr Integer kFreshPagesBeforeStopping = 3;

// Thousandths of a millimetre as whole millimetres, the way the message shows them.
std::string Millimetres(Integer aValue) {
  const Integer rounded = aValue >= 0 ? (aValue + 500) / 1000 : -((-aValue + 500) / 1000);
  return std::to_string(rounded) + " mm";
}

// The height of the report's visible bands of the class: the header and footer bands print on
// every page (the page style is drawn behind the page and takes no room).
template <class Band>
Integer HeightOf(TppCustomReport* aReport) {
  Integer height = 0;
  for (int b = 0; b < aReport->GetBandCount(); ++b)
    if (TppBand* band = aReport->GetBand(b); band->Visible() && dynamic_cast<Band*>(band)) height += band->mmHeight();
  return height;
}

}  // namespace

bool TppEngine::MainRun() const {
  return report_ && !dynamic_cast<TppChildReport*>(report_) && !report_->PrintingAsSubReport();
}

void TppEngine::CheckRoomForBody() {
  TppPageDef* def = report_->PageDef();
  const Integer fixed = HeightOf<TppHeaderBand>(report_) + HeightOf<TppFooterBand>(report_);
  const Integer printable = def->mmHeight() - def->mmMarginTop() - def->mmMarginBottom();
  if (printable - fixed >= 0) return;
  if (printable <= 0)
    throw EPrintError("The page has no room to print on: its top and bottom margins take " +
                      Millimetres(def->mmMarginTop() + def->mmMarginBottom()) + " of its " +
                      Millimetres(def->mmHeight()) + " height.");
  throw EPrintError("The page has no room for the report's body: its header and footer bands take " +
                    Millimetres(fixed) + " of the " + Millimetres(printable) +
                    " between its margins. Make the margins or those bands smaller.");
}

void TppEngine::BandRefusedOnFreshPage(TppBand* aBand) {
  using namespace ppEngineState;
  if (!MainRun() || (state_ & (SectionBreak | SectionContinue | SectionNoFooter))) return;
  if (aBand != refusedBand_) {
    refusedBand_ = aBand;
    refusedOnPage_ = 0;
    freshPagesRefused_ = 0;
  }
  if (refusedOnPage_ == absolutePageNo_) return;  // another column of the same page
  refusedOnPage_ = absolutePageNo_;
  if (++freshPagesRefused_ < kFreshPagesBeforeStopping) return;
  const std::string name = aBand->GetDescription();
  ForgetRefusedBand();
  throw EPrintError("The " + name + " band does not fit on a page, not even on one with nothing else of the body (" +
                    Millimetres(GetPageBottom() - report_->PageDef()->mmMarginTop() - HeightOf<TppHeaderBand>(report_)) +
                    " between the header and the footer). The report stops at page " +
                    std::to_string(absolutePageNo_) + ".");
}

void TppEngine::ForgetRefusedBand() {
  refusedBand_ = nullptr;
  refusedOnPage_ = 0;
  freshPagesRefused_ = 0;
}
