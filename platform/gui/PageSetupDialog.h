// TPageSetupDialog: paper, orientation and margins of the process-wide printer's page.
// Margins are in thousandths of an inch (pmInches, and pmDefault) or hundredths of a
// millimetre (pmMillimeters). Through the responder (mkPageSetup) the answer edits the
// paper and orientation in Print->Mode and the margins on the dialog (Subject); on OK the
// printer takes the paper and orientation, on Cancel everything stays as it was.
#pragma once

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/PrinterDeviceMode.h"

KOVAR_ENUM_TYPE(TPageSetupDialogOption, psoDefaultMinMargins, psoDisableMargins, psoDisableOrientation,
                psoDisablePagePainting, psoDisablePaper, psoDisablePrinter, psoMargins, psoMinMargins,
                psoShowHelp, psoWarning, psoNoNetworkButton)
using TPageSetupDialogOptions = TSet<TPageSetupDialogOption>;
KOVAR_ENUM_TYPE(TPageMeasureUnits, pmDefault, pmMillimeters, pmInches)

class TPageSetupDialog : public TCommonDialog {
  KOVAR_CLASS(TPageSetupDialog, TCommonDialog)

  explicit TPageSetupDialog(TComponent* AOwner);
  ~TPageSetupDialog() override;

  bool Execute() override;

  Integer MarginLeft() const { return margins_[0]; }
  void SetMarginLeft(Integer value) { margins_[0] = value; }
  Integer MarginTop() const { return margins_[1]; }
  void SetMarginTop(Integer value) { margins_[1] = value; }
  Integer MarginRight() const { return margins_[2]; }
  void SetMarginRight(Integer value) { margins_[2] = value; }
  Integer MarginBottom() const { return margins_[3]; }
  void SetMarginBottom(Integer value) { margins_[3] = value; }
  // The page as last shown (paper and orientation), in Units.
  Integer PageWidth() const { return pageWidth_; }
  Integer PageHeight() const { return pageHeight_; }
  TPageSetupDialogOptions Options() const { return options_; }
  void SetOptions(TPageSetupDialogOptions value) { options_ = value; }
  TPageMeasureUnits Units() const { return units_; }
  void SetUnits(TPageMeasureUnits value) { units_ = value; }

  static void Publish(TPublisher<TPageSetupDialog>& p);

 private:
  // The page size of a device mode in Units.
  void MeasurePage(const TDeviceMode& mode);
  bool MarginsFit() const;
  bool RunQtDialog(TDeviceMode& mode);

  Integer margins_[4] = {1000, 1000, 1000, 1000};
  Integer pageWidth_ = 0;
  Integer pageHeight_ = 0;
  TPageSetupDialogOptions options_{psoDefaultMinMargins};
  TPageMeasureUnits units_ = pmDefault;
};
