// TppBandedReport: the report that knows the band kinds. It finds and creates the band of
// each kind and makes sure, before a print job, that the bands generation needs exist.
#pragma once

#include "report/engine/CustomReport.h"

class TppBandedReport : public TppCustomReport {
  KOVAR_CLASS(TppBandedReport, TppCustomReport)
  using OwnerType = TComponent;

  explicit TppBandedReport(TComponent* aOwner) : TppCustomReport(aOwner) {}

  TppBand* GetTitleBand() const { return FindBand(ppBandKindNo::Title); }
  TppBand* GetHeaderBand() const { return FindBand(ppBandKindNo::Header); }
  TppBand* GetColumnHeaderBand() const { return FindBand(ppBandKindNo::ColumnHeader); }
  TppBand* GetColumnFooterBand() const { return FindBand(ppBandKindNo::ColumnFooter); }
  TppBand* GetFooterBand() const { return FindBand(ppBandKindNo::Footer); }
  TppBand* GetSummaryBand() const { return FindBand(ppBandKindNo::Summary); }
  TppBand* GetPageStyle() const { return FindBand(ppBandKindNo::PageStyle); }
  // Created when missing, so never nil.
  TppBand* GetDetailBand();
  TppBand* GetGroupHeaderBand(Integer aGroupIndex) const { return FindBand(ppBandKindNo::GroupHeader, aGroupIndex); }
  TppBand* GetGroupFooterBand(Integer aGroupIndex) const { return FindBand(ppBandKindNo::GroupFooter, aGroupIndex); }

  // Nil, creating nothing, when the band exists (for group bands: of that group) or the
  // kind or group index is not one of the report's.
  TppBand* CreateBand(Integer aKind, Integer aGroupIndex = 0);
  // Default bands on a report without any, a detail band, every group's header and footer.
  void CreateMissingBands() override;
  void StartJob() override;
};
