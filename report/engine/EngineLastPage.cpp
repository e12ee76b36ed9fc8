// The last page without the header and footer bands that are not to print on it.
#include <algorithm>
#include <memory>
#include <vector>

#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Engine.h"
#include "report/foundation/Page.h"

namespace {

// Positions of the header and footer lists among the engine's band lists.
constexpr std::size_t kHeaderBandList = 1;
constexpr std::size_t kFooterBandList = 9;

std::vector<TppDrawCommand*> DrawCommandsOfPage(TppPage* aPage) {
  std::vector<TppDrawCommand*> commands;
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) commands.push_back(aPage->GetDrawCommand(i));
  return commands;
}

void FreeDrawCommandsOfBand(TppPage* aPage, TppBand* aBand) {
  for (TppDrawCommand* command : DrawCommandsOfPage(aPage))
    if (command->Band() == aBand) {
      aPage->RemoveDrawCommand(command);
      delete command;
    }
}

bool PrintsOnLastPage(TppBand* aBand) {
  auto* pageBand = dynamic_cast<TppPageBand*>(aBand);
  return !pageBand || pageBand->PrintOnLastPage();
}

bool BandTypeIn(TppDrawCommand* aCommand, std::initializer_list<TppBandType> aTypes) {
  auto* band = dynamic_cast<TppBand*>(aCommand->Band());
  return band && std::find(aTypes.begin(), aTypes.end(), band->GetBandType()) != aTypes.end();
}

}  // namespace

void TppEngine::RemoveSuppressedPageBands() {
  TppPage* page = Page();
  Integer headerSpace = 0;
  for (TppBand* band : bandLists_[kHeaderBandList]) {
    headerSpace = std::max(headerSpace, band->SpaceUsed());
    if (PrintsOnLastPage(band)) continue;
    FreeDrawCommandsOfBand(page, band);
    for (TppDrawCommand* command : DrawCommandsOfPage(page))
      if (!BandTypeIn(command, {btTitle, btFooter, btColumnFooter})) command->SetTop(command->Top() - headerSpace);
  }
  Integer footerSpace = 0;
  for (TppBand* band : bandLists_[kFooterBandList]) {
    // A footer that used no space still held its design height free at the page bottom.
    footerSpace = band->SpaceUsed() > footerSpace ? band->SpaceUsed() : band->mmHeight();
    if (PrintsOnLastPage(band)) continue;
    FreeDrawCommandsOfBand(page, band);
    for (TppDrawCommand* command : DrawCommandsOfPage(page))
      if (BandTypeIn(command, {btColumnFooter})) command->SetTop(command->Top() + footerSpace);
  }
}
