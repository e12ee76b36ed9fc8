/*
 * Finds or builds a report's bands on demand and, when a print job starts, fills in the missing
 * ones before the inherited start runs.
 */
#include "report/engine/BandedReport.h"

#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"

TppBand* TppBandedReport::GetDetailBand() {
  if (TppBand* band = FindBand(ppBandKindNo::Detail)) return band;
  return CreateBand(ppBandKindNo::Detail);
}

TppBand* TppBandedReport::CreateBand(Integer aKind, Integer aGroupIndex) {
  if (!ppBandClassOfKind(aKind)) return nullptr;
  const bool groupBand = aKind == ppBandKindNo::GroupHeader || aKind == ppBandKindNo::GroupFooter;
  if (groupBand && (aGroupIndex < 0 || aGroupIndex >= GetGroupCount())) return nullptr;
  if (FindBand(aKind, aGroupIndex)) return nullptr;
  TppBand* band = NewBandOfKind(aKind);
  // A group band is attached through its group, any other band straight to the report.
  if (groupBand) static_cast<TppGroupBand*>(band)->SetGroup(GetGroup(aGroupIndex));
  else band->SetReport(this);
  return band;
}

void TppBandedReport::CreateMissingBands() {
  // The defaults go in first, so the lookups below create only the bands still missing after them.
  if (BandCount() == 0) CreateDefaultBands();
  if (!FindBand(ppBandKindNo::Detail)) CreateBand(ppBandKindNo::Detail);
  for (Integer i = 0; i < GetGroupCount(); ++i) {
    if (!FindBand(ppBandKindNo::GroupHeader, i)) CreateBand(ppBandKindNo::GroupHeader, i);
    if (!FindBand(ppBandKindNo::GroupFooter, i)) CreateBand(ppBandKindNo::GroupFooter, i);
  }
}

void TppBandedReport::StartJob() {
  CreateMissingBands();
  inherited::StartJob();
}
