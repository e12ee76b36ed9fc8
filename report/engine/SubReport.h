// TppSubReport: a component holding a whole report of its own (a TppChildReport) and printing
// it inside its parent. The child report's engine generates one "page" the size of the space
// the subreport has, and the subreport moves that page's draw commands onto the parent's page:
// continuing over pages in the band (pbChild), or into a box of its own size (pbFixed, one child
// page, or with TraverseAllData one child page per parent page). A child collapsed by a
// drill-down component uses no space until a click expands it.
#pragma once

#include <memory>

#include "platform/runtime/StringList.h"
#include "report/engine/Stretchable.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/ReportTypes.h"

class TList;

class TppChildReport;
class TppDrawCommand;
class TppPopupMenu;
class TppPrinterDevice;

// Holds its `TppChildReport` as its relative child, freed with it; the child names the subreport's
// band's report as its parent report and hears of its subreport whenever its relative parent
// changes. The subreport drives its child's engine one single-page request at a time: the child
// lays its page out in the space the subreport has (`TppCustomReport::SetSubReportPageArea`), and
// the subreport moves the page's draw commands onto the parent's page at its print rectangle. The
// child keeps no page states of its own: the main report's cache manager registers every object of
// every child report with the parent's objects, so a parent page restored from the cache restores
// its children too, and the child engine is told its pages up to the last one finished as its last
// cached page.
//
// A fixed subreport prints the child's first page in a box of its own size, whose edges bound the
// moved commands. A section subreport prints whole pages of its child on its own printer setup:
// after other output on the page it sets engine state 64 and the page ends; on the fresh page it
// sets 128 and each child page takes the place of the parent's (`TppPage::Assign`), numbered as the
// child's or, without `ResetPageNo`, as the parent's; the last one sets 256, which keeps the footer
// off and goes when the page is finished (event 90). When a first run learns the section's page
// count, the subreport writes it into its records of the section's earlier pages (and of the pages
// since its last instance), so a page made again shows "1 of 2" where the first run could only know
// "1 of 1".
class TppSubReport : public TppStretchable, public IppOutlineParticipant {
  KOVAR_CLASS(TppSubReport, TppStretchable)
  using OwnerType = TComponent;

  explicit TppSubReport(TComponent* AOwner);
  ~TppSubReport() override;

  // ---- the child report (a relative child of the subreport, freed with it) ----
  TppChildReport* Report() const { return report_; }
  // Nothing without a master report or when a child exists; otherwise a child report owned
  // by the subreport's owner, with a copy of the master's printer setup and the subreport's
  // units and pipeline.
  void CreateReport(TppCustomReport* aMasterReport);
  // Run by the child report when its parent becomes or stops being this subreport.
  void SetChildReport(TppChildReport* aReport);
  // Run by the child report when its production ends: the bands hidden for it show again.
  void ShowChildPageBands();

  // ---- properties ----
  TppPrintBehaviorType PrintBehavior() const { return printBehavior_; }
  // In a region pbSection is refused. Stretch follows pbChild; pbFixed switches KeepTogether
  // off and clears the stop position; pbSection drops a drill-down component.
  void SetPrintBehavior(TppPrintBehaviorType value);
  bool ParentPrinterSetup() const { return parentPrinterSetup_; }
  void SetParentPrinterSetup(bool value);
  bool ResetPageNo() const { return resetPageNo_; }
  // Only for section subreports.
  void SetResetPageNo(bool value);
  bool NewPrintJob() const { return newPrintJob_; }
  // True makes the subreport a section (the value only: ParentWidth stays as it is).
  // With it, while the main report prints to a printer, the section's first wanted page starts a
  // job on a printer device of the subreport's own (`TppPrinterDevice::SetSeparateJob`) on the main
  // report's publisher, ended when the section's last page is finished (or the request is met).
  // While that job runs, the other printer devices of the publisher leave the pages to it, so each
  // page prints once, in one job.
  void SetNewPrintJob(bool value);
  bool TraverseAllData() const { return traverseAllData_; }
  void SetTraverseAllData(bool value);
  // The child report's pipeline follows.
  void SetDataPipeline(TppCommunicator* aPipeline) override;

  // ---- drill-down ----
  // A component no longer in the band is forgotten first.
  TppComponent* DrillDownComponent();
  // Only pbChild takes a component (any behaviour may clear it). The old component loses the
  // click handlers the subreport set on it.
  void SetDrillDownComponent(TppComponent* aComponent);
  bool ExpandAll() const { return expandAll_; }
  void SetExpandAll(bool value);
  bool IsDrillDown() const;
  bool DrillDownExpanded() const;
  // Empty in the main report, else the enclosing subreports' counts, "%8d|" each.
  String CurrentReportKey() const;
  // A drill-down component's draw commands carry the instance's key
  // (`TppDrawCommand::ExpansionKey`); a click toggles it in the subreport's expansions and discards
  // the main report's pages from the clicked one.
  String CurrentExpansionKey() const;
  TStringList* Expansions() const { return expansions_.get(); }
  // The instances completed in the current run.
  Integer Count() const { return count_; }

  // ---- outline: the child report's outline children ----
  TppOutlineSettings* OutlineSettings() const { return outlineSettings_.get(); }
  void SetOutlineSettings(TppOutlineSettings* value) { outlineSettings_->Assign(value); }
  TList* GetOutlineChildren() override;
  TComponent* GetOutlineParent() override;
  TClass GetNodeCreatorClass() override;
  TppOutlineSettings* GetOutlineSettings() override { return outlineSettings_.get(); }
  void OutlineSettingsChanged() override;

  // ---- run-time state the tests read ----
  bool Done() const { return done_; }
  Integer NextChildPage() const { return nextChildPage_; }

  // ---- overrides ----
  String GetCaption() override;
  void SetUserName(const String& aUserName) override;
  // The designer's right-click menu: the subreport's own items, added to the component's (whose
  // "Stretch" item is hidden), and their checks, enabling and handlers for this subreport.
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // The click handlers live on the menu and act on the component it was last prepared for
  // (`report/engine/SubReportDesign.cpp`), so a freed subreport is never called.
  void AddPopupMenuItems(TppPopupMenu* aMenu);
  void UpdatePopupMenuItems(TppPopupMenu* aMenu);
  // Lets the user choose the drill-down component among the band's candidates through the
  // registered drill-down dialog; nothing without one.
  void EditDrillDown();
  // Redraws the subreport's design control and tells the designer its data may have changed.
  void NotifyDesigner();
  using TppStretchable::NotifyDesigner;
  bool HasColor() override { return false; }
  bool HasFontColor() override { return false; }
  bool IsDrillDownCandidate() override { return false; }
  void SetBand(TppBand* aBand) override;
  void SetRegion(TppComponent* aRegion) override;
  void SetShiftRelativeTo(TppStretchable* aTarget) override;
  void SetParentWidth(bool value) override;
  void LanguageChanged() override;
  void ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) override;
  void ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName) override;
  void GetDataPipelines(std::vector<TppCommunicator*>& aList) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Event 90 of the band's report: a section page has gone out.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void InitNewComponent() override;

  // ---- generation ----
  void ProductionStarted() override;
  void GenerationStarted() override;
  void Init() override;
  void StartGeneration() override;
  void EndGeneration() override;
  void Generate() override;
  // Moves the child page's draw commands onto the parent's page at the print rectangle.
  void DrawCommandCreate(TppPage* aPage) override;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;

  // The drill-down component's handlers: the command carries the instance's key, and a click
  // toggles that key (ignored while the report prints).
  void TagDrillDownCommand(TObject* aComponent, TObject* aDrawCommand);
  void ToggleExpansion(TObject* aComponent, TObject* aDrawCommand);

  static void Publish(TPublisher<TppSubReport>& p);

 protected:
  void BeforeDestruction() override;

 private:
  void SetDrillDownHandlers(TppComponent* aComponent, bool aSet);
  void GenerateChildPage();
  void GenerateChild();
  void GenerateFixed();
  void GenerateSection();
  // A section with a job of its own prints through a printer device of the subreport's,
  // started at the section's first printed page and ended after its last.
  void StartPrintJob();
  void EndPrintJob();
  // A printer device of the main report's is printing.
  bool MainReportPrints();
  // The child and its engine's page take the band's report's printer setup.
  void TakeParentPrinterSetup();
  // The child engine's page becomes the given size with no margins.
  void SizeChildPage(Integer aWidth, Integer aHeight);
  void PageFinished();
  // The child's band kinds for its behaviour: title, detail and summary for a child printed in
  // the band, header, detail and footer for the others.
  void UpdateChildBandKinds();
  // A child printed in the band has no page header or footer: they are hidden for the
  // production and shown again when it ends.
  void HideChildPageBands();
  // Once the section's page count is known, the records of its earlier pages (and of the pages
  // before it since the last instance) learn it, so that a page made again numbers "1 of n".
  void FixUpSectionRecords();
  // Sets or clears engine states of the band's report (through the report in the main report).
  void ChangeEngineStates(Integer aAdd, Integer aRemove);

  static constexpr Integer SubReportRecordSize = TppStretchable::StretchableRecordSize + 23;

  TppChildReport* report_ = nullptr;
  TppPrintBehaviorType printBehavior_ = pbChild;
  bool parentPrinterSetup_ = true;
  bool resetPageNo_ = true;
  bool newPrintJob_ = false;
  std::unique_ptr<TppPrinterDevice> printJobDevice_;
  bool traverseAllData_ = false;
  TppComponent* drillDownComponent_ = nullptr;
  bool expandAll_ = false;
  std::unique_ptr<TStringList> expansions_;
  std::unique_ptr<TppOutlineSettings> outlineSettings_;
  std::unique_ptr<TList> outlineChildren_;

  Integer count_ = 0;
  Integer nextChildPage_ = 1;
  Integer childCachedPage_ = 0;
  Integer childPageCount_ = 0;
  bool lastPageKnown_ = false;
  bool done_ = false;
  bool inProgress_ = false;
  bool sectionStarted_ = false;
  bool sectionPagePending_ = false;
  bool wholeBandIsSections_ = false;
  bool inMainReport_ = false;
  bool generatedInPass_ = false;
  Integer savedStopPosition_ = 0;
  bool childHeaderHidden_ = false;
  bool childFooterHidden_ = false;
};
