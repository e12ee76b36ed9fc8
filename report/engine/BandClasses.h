// The ten band classes: their names, captions, ranks in the report's band list, kind bits,
// published properties and setters, and the hooks by which each changes the layout cycle
// (report/engine/BandGeneration.cpp).
//
// A report is a producer (`TppCustomReport` descends from `TppProducer`), so printing, the
// publisher and the printer setup come from there; what it adds is the layout. Its bands are kept
// in one list sorted by each band's rank text, so title, header, column header, group headers
// (outermost first), detail, group footers (innermost first), column footer, footer and summary
// follow each other in print order, with the page style last (first while a page is generated). The
// ten band classes (`report/engine/BandClasses.h`) each answer their rank, kind bits, fixed user
// name and caption; `ppBandClassOfKind` maps the band kinds 0-9 to them. Groups (`TppGroup`,
// `report/engine/Group.h`) are owned by the report in nesting order and own their header and footer
// bands, which stream as the group's children; a group band's rank carries its group's number, so
// removing or moving a group re-sorts the list. The report owns its engine (`TppEngine`,
// `report/engine/Engine.h`). What every engine holds and answers is its abstract base
// `TppCustomEngine` (`report/engine/CustomEngine.h`): state word, active band kinds, page counters,
// the print area and the report's call-backs (page end, page ready, and for a main report the
// page-state cache), with the generation operations left to the implementation. Scripts and
// designers know the report's engine by the base (`GetEngine`); the report's own generation code
// works with the `TppEngine` it created (`Engine`). The report resets with every change of a band
// or component, so a reset of the cache manager only clears it: the report's objects are registered
// again when the manager is next used (saving, restoring, binding slots or asked for its objects),
// and slots are bound in one pass over the list. A band knows whether it holds subreports without
// walking its objects, so a reset is cheap and building a report component by component stays free
// of a walk over all components per change (`tests/LargeReportTest.cpp` checks 1,000 against
// 5,000). Naming does not walk them either: a new user name is checked through indexes by folded
// name, the report's over its bands, objects and groups and the owner's over its components, and
// the first free number of a default name ("Label7", "ppLabel7") comes from the same indexes, which
// keep the numbers held under each base asked for (`TppNumberedNames`,
// `report/foundation/NumberedNames.h`). `benchmarks/` (release preset) holds the naming of 1,000
// and 5,000 labels over a report of 20 bands, renamed and added unnamed (`UserNameBench.cpp`),
// against a hash set of the same names. The engine is itself a cacheable (registered first by the
// report's cache manager): the data side of a run (`report/engine/EnginePipelines.cpp`) opens the
// report's pipeline, the detail band's own one and those components read, walks the records
// (`NextRecord`, `TraversalDone`, `StepBack`), and saves with every page state where the pipelines
// stood. The bookmarks of those positions are kept in the engine's table under 64-bit handles,
// which the page-state records hold; a handle is released at most once, and every handle of a
// pipeline goes when it closes or is freed, so a stored page state can name a bookmark that is gone
// but never free one twice. A report ignores its pipeline's data-change notices while its engine
// generates: they come from the engine's own moves. The saved page states and the engine's counters
// are reset together: a `Reset` while a job prints (a preview open) leaves both, so the engine
// never looks for states that are gone. The page machine (`report/engine/EnginePages.cpp`) serves
// the publisher's requests through `TppReport`: one or two passes, each page generated from the
// states saved at the end of the page before, the band lists printed phase by phase until a band is
// out of space (`TppBand` answers `OutOfSpace` and `SpaceUsed` after `Generate`) or the data ends.
// A component that does not fit a page on which nothing of the body printed prints whole rather
// than being refused, as a static band that does not fit a fresh page does, so every page makes
// progress; a band that is refused even so on three fresh pages in a row, or a page whose margins
// and header and footer bands leave the body less than nothing, stops the main report's run with
// an EPrintError that says so (`report/engine/EngineRoom.cpp`). A request for a page range ends at once without a page. An error leaving the request
// resets the engine, so the next request starts a fresh run. A request that finds the report's
// printer, paper or orientation changed since the last page drops the publisher's cached pages and
// starts a fresh run as well. On a wanted last page the header and footer bands that do not print
// there are taken off it and the gaps closed (`report/engine/EngineLastPage.cpp`); a report without
// data offers the form registered for `TppCustomNoDataDialog` through its `OnNoData` handler
// (`report/engine/EngineNoData.cpp`). How a band fills its part of the page is `TppBandLayout`
// (`report/engine/BandLayout.h`): the layout state (print rectangle, page bottom, how far the
// output reached, the resume indices of an overflowing or partially printed band) and one
// generation cycle over the band's components, sorted into the static, stretching,
// stretch-with-parent and shift-with-parent lists. Every band runs it on its own state
// (`TppCustomBand`), and the band kinds change it through its hooks in
// `report/engine/BandGeneration.cpp` (page bands on the first and last page, the footer on the
// bottom margin, the column footer at the column bottom, title and summary on pages of their own,
// the page style behind the other bands). The detail band hands generation and its whole state to a
// band engine it creates at every run (`report/engine/BandEngine.h`,
// `report/engine/DetailBandEngine.h`): the same cycle, repeated per record, top to bottom with the
// page machine moving from column to column (`report/engine/EngineColumns.cpp`), or left to right
// with the engine placing each column's header and footer band itself, skipping a missing one.
// Components reach the layout of their band through `TppBand::GetLayout`; the engine keeps the
// print area (left, top, current position, right) that each band moves down. A band's resume state
// goes into its page-state record, so any page can be generated again on its own. Groups break
// where the engine looks: after each record move it asks every group, innermost first, for its
// break value (`TppGroup::CheckBreak`, a field of its pipeline or the text of a text component,
// with `OnGetBreakValue` and the scripts last); the outermost group that broke and all groups
// inside it mark their header and footer bands due, and the pipeline steps back so the footers show
// the run's last record. The engine, not the outermost footer, leaves the record advance pending
// once the whole footer list has printed, so a group without bands cannot stall the run; the first
// header due completes the advance. The group bands' hooks (`report/engine/BandGeneration.cpp`)
// decide reprints at the top of pages and columns, page and column breaks asked by `NewPage`,
// `NewColumn` and the thresholds (one page break per cascade), and close a run (`TppGroup::EndRun`:
// `AfterGroupBreak`, then the break number). A group is a cacheable with its own page-state record
// (page numbers of its run, break number, kept-together mark); the page-numbering group writes its
// final page numbers back into the saved records of its run's pages. The keep-together group
// snapshots every report object and the page into a cache manager of its own when a run starts and
// rewinds to it when the run does not fit; afterwards the report's own managers point the objects
// back at their streams (`TppCacheManager::BindSlots`), and that snapshot's bookmarks are released
// when it is replaced or goes; a manager whose discard notices are off also clears quietly. A group
// setting changed by a handler while pages are generated does not reset the report: the run keeps
// its saved pages and the change counts from the next run. The outline tree is asked of its
// participants (`IppOutlineParticipant`): the main report (children: the subreports of the bands
// before the detail band, its first group or else the detail band's subreports, then the subreports
// of the later bands), each group (children: the next inner group; the innermost one holds the
// detail band's subreports) and each subreport (children: its child report's). A participant's
// children list is its own, refilled on each request and holding components; a group finds its
// parent by searching the tree from the main report (`TppCustomReport::FindOutlineOwner`), so no
// back links need upkeep when groups move. A changed group setting resets the report; a changed
// report setting also marks it modified. The report owns its outline (`TppOutline`,
// `report/engine/Outline.h`), made on first use and built afresh when a page request starts a new
// run; a reset outside page generation frees it. The outline mirrors the participants with a tree
// of node creators (relatives, so the root frees them all): report creators listen for the report's
// page-loop start (event 91) and make the main report's and section subreports' nodes, group
// creators listen to their header, footer and the detail band (events 25, 26). At the main report's
// page end (event 17) the creators add the page nodes under the nodes waiting for one (a node with
// a waiting child leaves the page node to that child; each node counts its waiting children, so the
// test does not walk the page nodes it already holds), and the engine then asks the report
// (`BuildPageOutline`, only outside subreports) to put a copy of the tree on the page. The pages of
// a run share one append-only copy (`TppOutlineLog`, `report/foundation/OutlineDrawCommand.h`): a
// new node the copy places after everything copied so far (under its nearest included ancestor, it
// and each left-out ancestor in between the last child) is appended, and each page's command keeps
// a snapshot (the entries at its end), made into nodes only when asked for (`Outline()`,
// streaming); a copy of the page shares the snapshot. A freed node or a node placed elsewhere makes
// the next page copy the tree afresh into a new log, so earlier pages keep theirs and a page costs
// its new nodes, not the whole tree. The node-create handler may change or refuse the node it is
// given, not others. The outline remembers the last page it processed, so pages generated again
// (second pass, cache restores, navigation) add no node and carry the tree as it is. A
// kept-together run that rewinds drops its node at the page end: each group counts its rewinds
// (`TppGroup::RewindCount`, not part of the page state) and a creator compares the count, its own
// and its enclosing groups', with the one when it made its node. A collapsed drill-down subreport
// leaves a single no-outline node, complete from the first page. Page dumps leave the outline
// command out of the page lines; the dump device keeps each page's outline beside them
// (`ppDumpOutline`). Subreports (`TppSubReport`, `report/engine/SubReport.h`) hold a
// `TppChildReport` as their relative child, freed with them; the child names the subreport's band's
// report as its parent report and hears of its subreport whenever its relative parent changes. A
// subreport drives its child's engine one single-page request at a time: the child lays its page
// out in the space the subreport has (`TppCustomReport::SetSubReportPageArea`, a page of that size
// without margins in place of the printer setup's), and the subreport moves the page's draw
// commands onto the parent's page at its print rectangle. The child keeps no page states of its
// own: the main report's cache manager registers every object of every child report with the
// parent's objects, so a parent page restored from the cache restores its children too, and the
// child engine is told its pages up to the last one finished as its last cached page. A fixed
// subreport prints the child's first page in a box of its own size, whose edges bound the moved
// commands. A section subreport prints whole pages of its child on its own printer setup: after
// other output on the page it sets engine state 64 and the page ends; on the fresh page it sets 128
// and each child page takes the place of the parent's (`TppPage::Assign`), numbered as the child's
// or, without `ResetPageNo`, as the parent's; the last one sets 256, which keeps the footer off and
// goes when the page is finished (event 90). With `NewPrintJob`, while the main report prints to a
// printer, the section's first wanted page starts a job on a printer device of the subreport's own
// (`TppPrinterDevice::SetSeparateJob`) on the main report's publisher, ended when the section's
// last page is finished (or the request is met). While that job runs, the other printer devices of
// the publisher leave the pages to it, so each page prints once, in one job. In the designer the
// subreport adds its own items to the component's right-click menu
// (`AddPopupMenuItems`/`UpdatePopupMenuItems`, `report/engine/SubReportDesign.cpp`); their click
// handlers live on the menu and act on the component it was last prepared for, so a freed subreport
// is never called. `EditDrillDown` goes through the replaceable `TppCustomDrillDownDialog`. When a
// first run learns the section's page count, the subreport writes it into its records of the
// section's earlier pages (and of the pages since its last instance), so a page made again shows "1
// of 2" where the first run could only know "1 of 1". A drill-down component's draw commands carry
// the instance's key (`TppDrawCommand::ExpansionKey`); a click toggles it in the subreport's
// expansions and discards the main report's pages from the clicked one. Scripts reach a subreport
// through `TraTppSubReportRTTI` (`report/engine/SubReportRtti.h`). A report resets every child
// engine of its tree with its own. A main report's production begins when its engine first prepares
// a run and ends, once, when the engine is reset; each report passes both, with its printing state,
// on to its subreports' child reports. `CloseEngineDataPipelines` closes the pipelines of every
// engine of the tree. A child report's default bands follow its subreport's behaviour (title,
// detail and summary in the band; header, detail and footer otherwise), and a child printed in the
// band has its page header and footer hidden for the production only (`TppBand::StoreVisible`, no
// reset), shown again when the child's production ends. A report given another pipeline takes its
// components that follow the report's pipeline and the groups breaking on a field along
// (`UpdatePipelineReferences`), and a child report's pipeline and its subreport's follow each
// other. A pipeline linked to its master by fields prepares its ranges when the engine first opens
// it, and keeps them while a child report opens it again for each master record. `TppBandedReport`
// (`report/engine/BandedReport.h`) creates bands by kind and makes the missing ones before a job;
// `TppReport` (`report/engine/Report.h`) is the main report, owning the cache manager and reading
// the properties of older layouts; `TppChildReport` (`report/engine/ChildReport.h`) passes reset,
// cancel, status and the modified mark to its main or parent report. `RegisterReportClasses`
// registers the report, group and band classes for streaming and installs
// `TppDataPipelineList::MainReportResolver`; a program that prints reports calls it at start-up
// (the payroll's journal dialog does, as it registers). A report being freed unsubscribes from its
// pipeline's events as well as unlinking. While a page is generated its components count as
// printing: a handler that changes one (a sum's colour in a band's BeforeGenerate) neither resizes
// it nor resets the run. The `psPageRange` page setting shows the page style from `StartPage` to
// `EndPage` inclusive, `EndPage` 0 meaning no end.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/StringList.h"
#include "report/engine/Band.h"
#include "report/engine/BandLayout.h"

class TppDetailBandEngine;
class TppGroup;

KOVAR_ENUM_TYPE(TppColumnTraversalType, ctTopToBottom, ctLeftToRight)

// The band class of a band kind 0-9 (see ppBandKindNo); null for any other kind.
TClass ppBandClassOfKind(Integer aKind);
// Registers the ten concrete band classes for component streaming.
void RegisterBandClasses();

// A band that lays itself out: the generation cycle of TppBandLayout on the band's own state,
// with the band's events. The kinds below adjust it through the layout hooks.
class TppCustomBand : public TppBand, public TppBandLayout {
  KOVAR_CLASS(TppCustomBand, TppBand)
  using OwnerType = TComponent;

  explicit TppCustomBand(TComponent* AOwner);
  void Generate() override { GenerateCycles(); }
  void InitForGeneration() override;
  bool OutOfSpace() override { return TppBandLayout::OutOfSpace(); }
  Integer SpaceUsed() override { return TppBandLayout::SpaceUsed(); }
  TppBandLayout* GetLayout() override { return this; }
  bool CommitsPendingRecord() override { return false; }
  // The offset and position in the report's units.
  Single GetBottomOffset() const;
  void SetBottomOffset(Single value);
  Single GetPrintPosition() const;
  void SetPrintPosition(Single value);

  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;

 protected:
  TppBand* LayoutBand() const override { return const_cast<TppCustomBand*>(this); }
  void FireBeforePrint() override { DoBeforePrint(); }
  void FireAfterPrint() override { DoAfterPrint(); }
  void FireBeforeGenerate() override { DoBeforeGenerate(); }
  void FireAfterGenerate() override { DoAfterGenerate(); }
  // The page-state record: the layout's resume state, then what a kind adds behind it.
  virtual Integer ExtraStateSize() const { return 0; }
  virtual void PackExtraState(Byte* aRecord) const { (void)aRecord; }
  virtual void UnpackExtraState(const Byte* aRecord) { (void)aRecord; }
  // Called by kinds whose record grows.
  void UpdateStateSize() { SetCacheRecordSize(LayoutRecordSize + ExtraStateSize()); }
};

// The bands the report holds directly: a fixed user name and a caption from the messages.
class TppBasicBand : public TppCustomBand {
  KOVAR_CLASS(TppBasicBand, TppCustomBand)
  using OwnerType = TComponent;

  explicit TppBasicBand(TComponent* AOwner) : TppCustomBand(AOwner) {}
  String GetDescription() override;
  void GetUserName(String& aName) const override;

 protected:
  virtual String FixedUserName() const { return String(); }
};

class TppPageBand : public TppBasicBand {
  KOVAR_CLASS(TppPageBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppPageBand(TComponent* AOwner) : TppBasicBand(AOwner) {}
  bool IsColumnBand() override { return false; }
  bool PrintOnFirstPage() const { return printOnFirstPage_; }
  void SetPrintOnFirstPage(bool value);
  bool PrintOnLastPage() const { return printOnLastPage_; }
  void SetPrintOnLastPage(bool value);

 protected:
  // Suppressed on the first or last page when it is not to print there.
  void PrepareGeneration() override;

 private:
  bool printOnFirstPage_ = true;
  bool printOnLastPage_ = true;
};

class TppHeaderBand : public TppPageBand {
  KOVAR_CLASS(TppHeaderBand, TppPageBand)
  using OwnerType = TComponent;

  explicit TppHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 4; }
  TppBandType GetBandType() const override { return btHeader; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppHeaderBand>& p);

 protected:
  String FixedUserName() const override { return "Header"; }
};

class TppFooterBand : public TppPageBand {
  KOVAR_CLASS(TppFooterBand, TppPageBand)
  using OwnerType = TComponent;

  explicit TppFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 8; }
  TppBandType GetBandType() const override { return btFooter; }
  // Always static: it sits on the bottom margin.
  void SetPrintHeight(TppPrintHeightType value) override { (void)value; }
  static void Publish(TPublisher<TppFooterBand>& p);

 protected:
  void ComputeSpace() override;
  String FixedUserName() const override { return "Footer"; }
};

class TppReportBand : public TppBasicBand {
  KOVAR_CLASS(TppReportBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppReportBand(TComponent* AOwner) : TppBasicBand(AOwner) { UpdateStateSize(); }
  bool IsColumnBand() override { return false; }
  bool NewPage() const { return newPage_; }
  void SetNewPage(bool value);
  bool NewPageDone() const { return newPageDone_; }
  void SetNewPageDone(bool value) { newPageDone_ = value; }
  void InitForGeneration() override;

 protected:
  Integer ExtraStateSize() const override { return 1; }
  void PackExtraState(Byte* aRecord) const override { aRecord[0] = newPageDone_; }
  void UnpackExtraState(const Byte* aRecord) override { newPageDone_ = aRecord[0] != 0; }

 private:
  bool newPage_ = false;
  bool newPageDone_ = false;
};

class TppTitleBand : public TppReportBand {
  KOVAR_CLASS(TppTitleBand, TppReportBand)
  using OwnerType = TComponent;

  explicit TppTitleBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 1; }
  TppBandType GetBandType() const override { return btTitle; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppTitleBand>& p);

 protected:
  void PrepareGeneration() override;
  // With NewPage the title stands alone on the first page.
  void EndGenerate() override;
  String FixedUserName() const override { return "Title"; }
};

class TppSummaryBand : public TppReportBand {
  KOVAR_CLASS(TppSummaryBand, TppReportBand)
  using OwnerType = TComponent;

  explicit TppSummaryBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 2; }
  TppBandType GetBandType() const override { return btSummary; }
  static void Publish(TPublisher<TppSummaryBand>& p);
  void CompleteColumns() override;

 protected:
  void PrepareGeneration() override;
  void ComputeSpace() override;
  String FixedUserName() const override { return "Summary"; }
};

class TppColumnHeaderBand : public TppBasicBand {
  KOVAR_CLASS(TppColumnHeaderBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppColumnHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 16; }
  TppBandType GetBandType() const override { return btColumnHeader; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppColumnHeaderBand>& p);

 protected:
  String FixedUserName() const override { return "ColumnHeader"; }
};

class TppColumnFooterBand : public TppBasicBand {
  KOVAR_CLASS(TppColumnFooterBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppColumnFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 32; }
  TppBandType GetBandType() const override { return btColumnFooter; }
  void SetPrintHeight(TppPrintHeightType value) override { (void)value; }
  static void Publish(TPublisher<TppColumnFooterBand>& p);

 protected:
  // At the bottom of the column, above the footer.
  void ComputeSpace() override;
  void GenerationFinished() override;
  String FixedUserName() const override { return "ColumnFooter"; }
};

class TppDetailBand : public TppBasicBand {
  KOVAR_CLASS(TppDetailBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppDetailBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 256; }
  TppBandType GetBandType() const override { return btDetail; }
  bool IsDataBand() override { return true; }
  Integer GetDefaultRepeatMode() override { return 2; }
  Integer BandsPerRecord() const { return bandsPerRecord_; }
  // Below 1 gives 1.
  void SetBandsPerRecord(Integer value);
  TppColumnTraversalType ColumnTraversal() const { return columnTraversal_; }
  // Left to right makes a dynamic band static.
  void SetColumnTraversal(TppColumnTraversalType value);
  // Refuses phDynamic while the traversal is left to right.
  void SetPrintHeight(TppPrintHeightType value) override;
  static void Publish(TPublisher<TppDetailBand>& p);

  // Generation, its layout state and its page-state record belong to the band engine,
  // created anew at every start of a run; none before the first.
  TppDetailBandEngine* BandEngine() const { return engine_.get(); }
  void InitForGeneration() override;
  void Generate() override;
  bool OutOfSpace() override;
  Integer SpaceUsed() override;
  TppBandLayout* GetLayout() override;
  void CompleteColumns() override;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  ~TppDetailBand() override;

 protected:
  String FixedUserName() const override { return "Detail"; }
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TppDetailBandEngine> engine_;
  Integer bandsPerRecord_ = 1;
  TppColumnTraversalType columnTraversal_ = ctTopToBottom;
};

class TppPageStyle : public TppBasicBand {
  KOVAR_CLASS(TppPageStyle, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppPageStyle(TComponent* AOwner);
  ~TppPageStyle() override;
  // 10, and 0 while the report generates a page (the background goes first).
  String GetRank() override;
  Integer GetKindFlags() override { return 4; }
  TppBandType GetBandType() const override { return btPageStyle; }
  bool IsColumnBand() override { return false; }
  bool IsDataBand() override { return true; }
  bool CommitsPendingRecord() override { return true; }
  TppCommunicator* GetDataPipeline() const override { return nullptr; }

  Integer EndPage() const { return endPage_; }
  void SetEndPage(Integer value);
  // Created on first use; page numbers as "%8d".
  TStrings* PageList();
  void SetPageList(TStrings* value);
  TppPageSettingType PageSetting() const { return pageSetting_; }
  void SetPageSetting(TppPageSettingType value);
  Integer SinglePage() const { return singlePage_; }
  void SetSinglePage(Integer value);
  Integer StartPage() const { return startPage_; }
  void SetStartPage(Integer value);
  const String& ValidPages() const { return validPages_; }
  // Rebuilds the page list and selects psPageList.
  void SetValidPages(const String& value);
  // Whether the page style shows on the main report's absolute page P; psPageRange takes
  // StartPage .. EndPage inclusive, EndPage 0 meaning no end.
  bool IsPageVisible(Integer aPageNo, bool aPageCountKnown = false, Integer aPageCount = 0);
  static void Publish(TPublisher<TppPageStyle>& p);

  // The band's menu adds "Page Setting...", which opens the replaceable page setting dialog.
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // Shows the dialog with the band's setting; OK takes the choice back. Nothing when no dialog
  // is registered.
  void EditPageSetting();
  void PageSettingClick(TObject* Sender);

 protected:
  void StartCycle() override;
  // A background from the top margin; the bands that follow start where they would without it.
  void ComputeSpace() override;
  void EndCycle() override;
  String FixedUserName() const override { return "PageStyle"; }

 private:
  bool Generating() const;

  Integer endPage_ = 0;
  std::unique_ptr<TStringList> pageList_;
  TppPageSettingType pageSetting_ = psAll;
  Integer singlePage_ = 0;
  Integer startPage_ = 0;
  String validPages_;
  Integer savedLeft_ = 0, savedTop_ = 0, savedRight_ = 0;
  bool designVisible_ = true;
};

// The bands of a group: their group, and whether its break made them due.
class TppGroupBand : public TppCustomBand {
  KOVAR_CLASS(TppGroupBand, TppCustomBand)
  using OwnerType = TComponent;

  explicit TppGroupBand(TComponent* AOwner);
  TppGroup* Group() const { return group_; }
  virtual void SetGroup(TppGroup* aGroup);
  Integer GetGroupNo() const override;
  String GetDescription() override;
  void UpdateCaption();
  bool Generation() const { return generation_; }
  void SetGeneration(bool value) { generation_ = value; }
  bool SaveGeneration() const { return saveGeneration_; }
  void SetSaveGeneration(bool value) { saveGeneration_ = value; }
  void InitForGeneration() override;
  TComponent* GetParentComponent() const override;
  // Only a group is accepted.
  void SetParentComponent(TComponent* Value) override;

 protected:
  Integer ExtraStateSize() const override { return 1; }
  void PackExtraState(Byte* aRecord) const override { aRecord[0] = generation_; }
  void UnpackExtraState(const Byte* aRecord) override { generation_ = aRecord[0] != 0; }
  void BeforeDestruction() override;
  virtual Integer KindCaption() const = 0;
  // Whether the band holds its group's header (else its footer).
  virtual bool IsHeader() const = 0;
  TppGroup* group_ = nullptr;

 private:
  bool generation_ = false;
  bool saveGeneration_ = false;
};

class TppGroupHeaderBand : public TppGroupBand {
  KOVAR_CLASS(TppGroupHeaderBand, TppGroupBand)
  using OwnerType = TComponent;

  explicit TppGroupHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override;
  TppBandType GetBandType() const override { return btGroupHeader; }
  bool AlreadyPageBreak() const { return alreadyPageBreak_; }
  void SetAlreadyPageBreak(bool value) { alreadyPageBreak_ = value; }
  bool AlreadyColumnBreak() const { return alreadyColumnBreak_; }
  void SetAlreadyColumnBreak(bool value) { alreadyColumnBreak_ = value; }
  // Due at the start of a run: no page break before the first header of a report.
  void InitForGeneration() override;
  static void Publish(TPublisher<TppGroupHeaderBand>& p);

 protected:
  Integer KindCaption() const override { return 192; }
  bool IsHeader() const override { return true; }
  // Prints on a break, and again at the top of pages and columns of a continuing run;
  // before a run it may break the page or column.
  void PrepareGeneration() override;
  void StartCycle() override;
  void GenerationStarting() override;
  void EndCycle() override;
  Integer ExtraStateSize() const override { return 3; }
  void PackExtraState(Byte* aRecord) const override;
  void UnpackExtraState(const Byte* aRecord) override;

 private:
  bool alreadyPageBreak_ = false;
  bool alreadyColumnBreak_ = false;
};

class TppGroupFooterBand : public TppGroupBand {
  KOVAR_CLASS(TppGroupFooterBand, TppGroupBand)
  using OwnerType = TComponent;

  explicit TppGroupFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 128; }
  TppBandType GetBandType() const override { return btGroupFooter; }
  static void Publish(TPublisher<TppGroupFooterBand>& p);

 protected:
  Integer KindCaption() const override { return 191; }
  bool IsHeader() const override { return false; }
  // Prints after a run, and every footer at the end of the data.
  void PrepareGeneration() override;
  void GenerationStarting() override;
  void EndCycle() override;
};
