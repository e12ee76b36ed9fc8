// TppChildReport: the report a subreport holds. It has no pages of its own: reset, cancel,
// status and the modified mark go to its main or parent report.
#pragma once

#include "report/engine/BandedReport.h"

// Its default bands follow its subreport's behaviour (title, detail and summary in the band;
// header, detail and footer otherwise), and a child printed in the band has its page header and
// footer hidden for the production only (`TppBand::StoreVisible`, no reset), shown again when the
// child's production ends. Its pipeline and its subreport's follow each other.
class TppChildReport : public TppBandedReport {
  KOVAR_CLASS(TppChildReport, TppBandedReport)
  using OwnerType = TComponent;

  explicit TppChildReport(TComponent* aOwner) : TppBandedReport(aOwner) {}

  // The report of its subreport's band, whatever moved that band; else the one it was given.
  // A layout read into a report through its template arrives in bands that change reports.
  TppCustomReport* ParentReport() const override;
  // The parent's main report; itself without parent.
  TppCustomReport* MainReport() override;
  bool HasParent() const override { return true; }
  // Resets the main report, and so every engine state.
  void Reset() override;
  void Cancel() override;
  // A cancel is asked of the main report, which runs the job: it is served from here too.
  void ServeCancelRequest() override;
  // Pumps messages as its main report does: never on the background-printing worker, where
  // the main report's pump is off and the GUI thread's messages are not its to handle.
  bool PumpsMessages() override;
  void SetModified(bool value) override;
  String GetStatus() override;
  void SetStatus(const String& aStatus) override;
  void ClearEngineStates(Integer aStates) override;
  void SetEngineStates(Integer aStates) override;
  // The bands its subreport hid for the production show again.
  void EndProduction() override;
  void Transfer(TppRelative* aSource) override;
  // Its subreport hears of it whenever the subreport becomes or stops being its parent.
  void SetParent(TppRelative* aParent) override;
  // For each enclosing subreport from the inside out: its instance count as "%8d|".
  void GetDrillDownKey(String& aKey) override;
  // The subreport's user name, ": " and the pipeline's user name (or that none is assigned).
  void GetDescription(String& aText) override;
};
