/*
 * Follows one report group through a run: it compares the break value from row to row, tracks the
 * pages of the current group and owns the header and footer bands. InitForRun sets the starting
 * value, CheckBreak flags a change and EndRun closes the group and advances its break number. The
 * state is saved per page in a small packed record, which SetLastPageNo later patches with the
 * final page numbers. For keeping a group on one page, PrepareKeepTogether, StartKeepTogether and
 * RewindKeepTogether work in that order on a private snapshot of the report's state and page.
 */
#include "report/engine/Group.h"

#include "report/engine/Outline.h"

#include <cstring>

#include "platform/runtime/Lists.h"
#include "platform/runtime/SysUtils.h"

#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReaderUtils.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"
#include "report/foundation/Units.h"

namespace {

// The page-state record: FirstPageNo, LastPageNo, Breaking, BreakNo, FirstColumn, KeptTogether.
constexpr std::size_t kFirstPageAt = 0, kLastPageAt = 4, kBreakingAt = 8, kBreakNoAt = 9, kFirstColumnAt = 13,
                      kKeptTogetherAt = 17;

// The record is packed, so integers sit at odd offsets such as 9 and 13. Copying bytes avoids a
// misaligned access.
void PutInt(Byte* aRecord, std::size_t aAt, Integer aValue) { std::memcpy(aRecord + aAt, &aValue, sizeof aValue); }
Integer GetInt(const Byte* aRecord, std::size_t aAt) {
  Integer value;
  std::memcpy(&value, aRecord + aAt, sizeof value);
  return value;
}

}  // namespace

TppGroup::TppGroup(TComponent* aOwner)
    : TppCacheable(aOwner), outlineSettings_(std::make_unique<TppOutlineSettings>(this)) {
  SetCacheRecordSize(StateRecordSize);
}

TppGroup::~TppGroup() = default;

void TppGroup::BeforeDestruction() {
  // Marks the group as being destroyed first, so that SetDataPipeline(nullptr) below drops the
  // link and returns without notifying or resetting the report.
  Destroying();
  if (keepTogetherCache_) {
    TppCacheManager* cache = keepTogetherCache_;
    // The snapshot goes quietly: the report's objects keep their own saved pages.
    cache->ReleaseRecords();
    cache->SetDiscardNotices(false);
    // Cleared before the delete, so neither Notification nor RebindReportCaches meets a dying
    // manager.
    keepTogetherCache_ = nullptr;
    delete cache;
    RebindReportCaches();
  }
  keepTogetherPage_.reset();
  SetDataPipeline(nullptr);
  // Must come before SetReport(nullptr), because GetBreakComponent searches the report's bands.
  if (TppCustomText* component = GetBreakComponent()) component->RemoveBreakGroup(this);
  // The group's bands live and die with it.
  while (headerBand_ || footerBand_) {
    // The member is cleared before its band is deleted, so the group no longer points to it during
    // the band's destruction.
    TppBand* band = headerBand_ ? headerBand_ : footerBand_;
    if (band == headerBand_) headerBand_ = nullptr;
    else footerBand_ = nullptr;
    delete band;
  }
  SetReport(nullptr);
  inherited::BeforeDestruction();
}

bool TppGroup::IsReadingOrLoading() const {
  return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

// ---- report and bands ----

void TppGroup::SetReport(TppCustomReport* aReport) {
  if (report_ == aReport) return;
  if (report_) {
    TppCustomReport* old = report_;
    // Cleared before RemoveGroup, so a call back into SetReport(nullptr) ends at the first test.
    // For the same reason the new report is stored before AddGroup.
    report_ = nullptr;
    old->RemoveGroup(this);
  }
  report_ = aReport;
  if (!report_) return;
  report_->AddGroup(this);
  units_ = report_->Units();
  if (headerBand_) headerBand_->SetReport(report_);
  if (footerBand_) footerBand_->SetReport(report_);
  // Comes last because a caption can depend on the group number, which exists only once the report
  // lists the group.
  UpdateBandCaptions();
}

Integer TppGroup::GroupNo() const { return report_ ? report_->IndexOfGroup(const_cast<TppGroup*>(this)) : -1; }

// Replaces the pointer only: the former band is not deleted here, and the report sorts its bands
// again to place the new one.
void TppGroup::SetHeaderBand(TppBand* aBand) {
  if (headerBand_ == aBand) return;
  headerBand_ = aBand;
  if (report_) report_->SortBands();
}

void TppGroup::SetFooterBand(TppBand* aBand) {
  if (footerBand_ == aBand) return;
  footerBand_ = aBand;
  if (report_) report_->SortBands();
}

// Forgets a band without deleting it or sorting the report's bands.
void TppGroup::BandDestroyed(TppBand* aBand) {
  if (headerBand_ == aBand) headerBand_ = nullptr;
  if (footerBand_ == aBand) footerBand_ = nullptr;
}

void TppGroup::UpdateBandCaptions() {
  if (auto* header = dynamic_cast<TppGroupBand*>(headerBand_)) header->UpdateCaption();
  if (auto* footer = dynamic_cast<TppGroupBand*>(footerBand_)) footer->UpdateCaption();
}

// For group 0 breaking on a field with the alias Customer, the result is resource text 331
// followed by " [0]: Customer". A break source that cannot be found leaves the part after the
// colon empty.
String TppGroup::GetDescription() {
  if (!report_) return String();
  String breakText;
  if (breakType_ == btCustomField) {
    if (TppCustomText* component = GetBreakComponent()) breakText = component->GetDescription();
  } else if (TppDataPipeline* pipeline = Pipeline()) {
    breakText = pipeline->GetFieldAlias(breakName_);
  }
  return ppLoadStr(331) + " [" + IntToStr(GroupNo()) + "]: " + breakText;
}

void TppGroup::NotifyBandOrder() {
  if (!report_) return;
  for (TppBand* band : {headerBand_, footerBand_})
    if (band) report_->SendDesignerMessage(ppDesignerMsg::ComponentOrderChanged, reinterpret_cast<LPARAM>(band));
}

// ---- outline ----

TList* TppGroup::GetOutlineChildren() {
  // The list belongs to the group and is refilled on each call, so a caller must not free it or
  // keep it past the next call.
  if (!outlineChildren_) outlineChildren_ = std::make_unique<TList>();
  outlineChildren_->Clear();
  // With two groups, group 0 lists group 1, and group 1 lists the detail band's subreports.
  // Without a report the number is -1 and the list stays empty.
  const int next = GroupNo() + 1;
  if (report_ && next < report_->GetGroupCount()) {
    outlineChildren_->Add(static_cast<TComponent*>(report_->GetGroup(next)));
  } else if (TppBand* detail = report_ ? report_->FindBand(ppBandKindNo::Detail) : nullptr) {
    // The innermost group holds the detail band's subreports.
    std::vector<TppSubReport*> subReports;
    detail->GetSubReports(subReports);
    for (TppSubReport* subReport : subReports) outlineChildren_->Add(static_cast<TComponent*>(subReport));
  }
  return outlineChildren_.get();
}

TClass TppGroup::GetNodeCreatorClass() { return TppOutlineGroupNodeCreator::StaticClass(); }

TComponent* TppGroup::GetOutlineParent() {
  return report_ ? TppCustomReport::FindOutlineOwner(report_->GetMainReport(), this) : nullptr;
}

void TppGroup::ResetReport() {
  // A handler changing a setting while pages are generated must not take the saved page
  // states from under the run; the change counts from the next run on.
  if (report_ && !report_->Engine()->Generating()) report_->Reset();
}

// ---- settings ----

void TppGroup::SetBreakName(const String& value) {
  if (breakName_ == value) return;
  // While loading, the name is only stored, since the component it names may not have been read
  // yet; Loaded makes the link.
  if (IsReadingOrLoading() || breakType_ == btDataField) {
    breakName_ = value;
    if (!IsReadingOrLoading()) {
      ResetReport();
      UpdateBandCaptions();
    }
    return;
  }
  // The old component has to be detached before the name changes, because it is found by that
  // name.
  if (TppCustomText* old = GetBreakComponent()) old->RemoveBreakGroup(this);
  breakName_ = value;
  if (TppCustomText* component = GetBreakComponent()) component->AddBreakGroup(this);
  else breakName_.clear();
  ResetReport();
  UpdateBandCaptions();
}

void TppGroup::SetBreakType(TppBreakType value) {
  if (breakType_ == value) return;
  // Outside loading, the call is ignored without a report or while a page is being generated.
  if (!IsReadingOrLoading() && (!report_ || report_->GeneratingPage())) return;
  // Detaching comes before the new type is stored, since GetBreakComponent returns null for types
  // other than btCustomField.
  if (breakType_ == btCustomField)
    if (TppCustomText* old = GetBreakComponent()) old->RemoveBreakGroup(this);
  breakType_ = value;
  if (TppCustomText* component = GetBreakComponent()) component->AddBreakGroup(this);
  UpdateBandCaptions();
}

void TppGroup::SetDataPipeline(TppCommunicator* aPipeline) {
  if (!ReplaceSubscribedLink(dataPipeline_, aPipeline)) return;
  if (IsDestroying()) return;
  Notify(this, ppopDataChange);
  ResetReport();
}

// The link is held as a plain communicator; one that is not a data pipeline gives null here, and
// callers treat that as no pipeline.
TppDataPipeline* TppGroup::Pipeline() const { return dynamic_cast<TppDataPipeline*>(dataPipeline_); }

// Keeping together excludes starting a new page or column. Turning it on clears both flags, and
// turning either of them on clears this one. The calls with false below do not touch
// keepTogether_, so the flag set first survives.
void TppGroup::SetKeepTogether(bool value) {
  keepTogether_ = value;
  if (value) {
    SetNewPage(false);
    SetNewColumn(false);
  }
  ResetReport();
}

void TppGroup::SetNewPage(bool value) {
  newPage_ = value;
  if (value && keepTogether_) keepTogether_ = false;
  if (!IsReadingOrLoading()) ResetReport();
}

// The page-numbering group is chosen per run, so the pages made so far no longer hold.
void TppGroup::SetResetPageNo(bool value) {
  resetPageNo_ = value;
  if (!IsReadingOrLoading()) ResetReport();
}

void TppGroup::SetNewColumn(bool value) {
  newColumn_ = value;
  if (value) keepTogether_ = false;
  ResetReport();
}

void TppGroup::SetReprintOnSubsequentPage(bool value) {
  reprintOnSubsequentPage_ = value;
  ResetReport();
}

void TppGroup::SetReprintOnSubsequentColumn(bool value) {
  reprintOnSubsequentColumn_ = value;
  ResetReport();
}

// Printer pixels go through the report's printer; the other units need none.
const IppDeviceResolution* TppGroup::Printer() const {
  return units_ == utPrinterPixels && report_ ? report_->GetPrinter() : nullptr;
}

// The threshold is stored in thousandths of a millimetre and converted on each read, so a change
// of units needs no update of the stored value.
Single TppGroup::NewPageThreshold() const {
  return ppFromMMThousandths(mmNewPageThreshold_, units_, 1, Printer());
}

void TppGroup::SetNewPageThreshold(Single value) {
  // A number met while reading is in units not settled yet. It is parked here, and
  // ConvertFromVersion turns it into both thresholds for versions below 2097.
  if (ComponentState().Contains(csReading)) {
    legacyThreshold_ = value;
    return;
  }
  mmNewPageThreshold_ = ppToMMThousandths(units_, 1, Printer(), value);
  ResetReport();
}

Single TppGroup::NewColumnThreshold() const {
  return ppFromMMThousandths(mmNewColumnThreshold_, units_, 1, Printer());
}

void TppGroup::SetNewColumnThreshold(Single value) {
  mmNewColumnThreshold_ = ppToMMThousandths(units_, 1, Printer(), value);
  ResetReport();
}

// ---- breaking ----

TppCustomText* TppGroup::GetBreakComponent() const {
  if (breakType_ != btCustomField || !report_ || breakName_.empty()) return nullptr;
  // Tests csReading alone, so the search is refused only while properties are still being read.
  if (ComponentState().Contains(csReading)) return nullptr;
  int bandIndex = -1, componentIndex = -1;
  if (!report_->FindComponentByName(breakName_, bandIndex, componentIndex)) return nullptr;
  return dynamic_cast<TppCustomText*>(report_->GetBand(bandIndex)->GetObject(componentIndex));
}

// The value comes from the field or component first, then the OnGetBreakValue handler may change
// it, then the event listeners; the last one to write wins.
String TppGroup::GetBreakValue() {
  // Starting from the current value means that a group with no usable source and no handler sees
  // no change.
  String value = breakValue_;
  if (breakType_ == btDataField) {
    if (TppDataPipeline* pipeline = Pipeline()) value = pipeline->GetFieldAsString(breakName_);
  } else if (TppCustomText* component = GetBreakComponent()) {
    value = component->GetText();
  }
  OnGetBreakValue.CallIfAssigned(this, value);
  if (EventNotifyCount() > 0) {
    TraParamList params;
    params.AddParam("BreakValue", daString, nullptr, String(), false, true);
    // The parameter refers to the local variable, so a listener writes straight into it, and it is
    // valid only during this call.
    params.SetParamValue(0, &value);
    SendEventNotify(this, ppEvent::GroupGetBreakValue, &params);
  }
  return value;
}

// For the values A, A, B the second A leaves the group open and B breaks it. The prior value is
// saved first, so both sides of the break stay available.
void TppGroup::CheckBreak() {
  priorValue_ = breakValue_;
  breakValue_ = GetBreakValue();
  if (breakValue_ != priorValue_) SetBreaking();
  else if (TppDataPipeline* pipeline = Pipeline(); pipeline && (pipeline->State() & ppdaNoRecords)) SetBreaking();
}

void TppGroup::SetBreaking() {
  breaking_ = true;
  if (auto* header = dynamic_cast<TppGroupBand*>(headerBand_)) header->SetGeneration(true);
  if (auto* footer = dynamic_cast<TppGroupBand*>(footerBand_)) footer->SetGeneration(true);
  SendBreakPending();
}

void TppGroup::SendBreakPending() { SendEventNotify(this, ppEvent::GroupBreakPending, nullptr); }

// Makes both values equal to the current one, so the next CheckBreak measures changes from here
// and not from an earlier row.
void TppGroup::ResetBreakValue() {
  breakValue_ = GetBreakValue();
  priorValue_ = breakValue_;
}

// Empties the values without asking for a new one, so no break value events fire here.
void TppGroup::ClearPageNumbers() {
  firstPageNo_ = lastPageNo_ = firstColumn_ = 1;
  breakValue_.clear();
  priorValue_.clear();
}

void TppGroup::InitForRun() {
  breakNo_ = 0;
  firstPageNo_ = lastPageNo_ = firstColumn_ = 1;
  ResetBreakValue();
  // Cleared before the pending event, so that its listeners already find the group not breaking.
  breaking_ = false;
  SendBreakPending();
}

// ---- page numbers ----

bool TppGroup::IsFirstPage() const {
  return report_ && report_->Engine()->AbsolutePageNo() == firstPageNo_;
}

Integer TppGroup::GetPageNo() const {
  // Counts from 1 within the group: absolute page 7 in a group that began on page 5 is page 3.
  // Without a report the result is 0.
  return report_ ? report_->Engine()->AbsolutePageNo() - firstPageNo_ + 1 : 0;
}

void TppGroup::SetLastPageNo() {
  if (!report_) return;
  lastPageNo_ = report_->Engine()->AbsolutePageNo();
  // The earlier pages of this run were saved with the count known then: they learn the
  // final numbers, walking back until a page of another run.
  if (!CacheStream() || CacheCount() <= 0) return;
  // The stream holds CacheCount() records for each page. With 15 records and a count of 3 there
  // are 5 pages, and the walk starts at page index 4.
  const Int64 pages = CacheStream()->Size() / StateRecordSize / CacheCount();
  for (Integer page = static_cast<Integer>(pages) - 1; page >= 0; --page) {
    Byte record[StateRecordSize];
    if (!ReadCacheRecord(page, record)) break;
    // EndRun raises the break number, so a different number marks a page last saved under another
    // break, whose totals must stay.
    if (GetInt(record, kBreakNoAt) != breakNo_) break;
    // Only the two page numbers are patched; the flags and the first column keep what was true
    // when the page was saved.
    PutInt(record, kFirstPageAt, firstPageNo_);
    PutInt(record, kLastPageAt, lastPageNo_);
    WriteCacheRecord(page, record);
  }
}

// The events go out before the number rises, so handlers still see the number of the group that is
// ending.
void TppGroup::EndRun() {
  DoAfterGroupBreak();
  if (IsKeepTogetherGroup()) keptTogether_ = false;
  ++breakNo_;
}

// ---- events ----

void TppGroup::DoAfterGroupBreak() {
  AfterGroupBreak.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::GroupAfterBreak, nullptr);
}

void TppGroup::DoBeforeGroupBreak() {
  BeforeGroupBreak.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::GroupBeforeBreak, nullptr);
}

void TppGroup::DoBeforeHeader() { SendEventNotify(this, ppEvent::GroupBeforeHeader, nullptr); }
void TppGroup::DoBeforeFooter() { SendEventNotify(this, ppEvent::GroupBeforeFooter, nullptr); }

// ---- keep together ----

bool TppGroup::IsKeepTogetherGroup() const {
  // The engine names a single group at a time, so a group with KeepTogether set may still not be
  // the one to act.
  return report_ && report_->Engine()->KeepTogetherGroup() == this;
}

// The manager and the page copy are made once and reused by later runs; the closing clear drops
// any snapshot left from before.
void TppGroup::PrepareKeepTogether() {
  if (!keepTogether_ || !report_) return;
  if (!keepTogetherCache_) {
    keepTogetherCache_ = new TppCacheManager(report_);
    // The report owns the manager and can free it first; Notification then clears the pointer.
    keepTogetherCache_->FreeNotification(this);
  }
  if (!keepTogetherPage_) keepTogetherPage_ = std::make_unique<TppPage>(nullptr);
  ClearKeepTogether();
}

void TppGroup::ClearKeepTogether() {
  // Stops a nested call from clearing the same cache while its records are being released.
  if (clearingKeepTogether_) return;
  clearingKeepTogether_ = true;
  if (keepTogetherCache_) {
    // The snapshot's records hold pipeline bookmarks of the engine: they go with it.
    if (keepTogetherCache_->LastSavedPage() >= 0) {
      keepTogetherCache_->ReleaseRecords();
      RebindReportCaches();
    }
    // With notices off, RebindReportCaches also passes over this manager, which keeps snapshot
    // managers from being bound as the report's own.
    keepTogetherCache_->SetDiscardNotices(false);
    keepTogetherCache_->Reset();
    RebindReportCaches();
  }
  keptTogether_ = false;
  clearingKeepTogether_ = false;
}

// Another manager took the report's objects over for a moment: the report's own managers
// point them back at their streams.
void TppGroup::RebindReportCaches() {
  if (!report_) return;
  for (int i = 0; i < report_->CacheManagerCount(); ++i) {
    TppCacheManager* manager = report_->GetCacheManager(i);
    // Skips this group's snapshot manager and any other that has its notices off.
    if (manager != keepTogetherCache_ && manager->DiscardNotices()) manager->BindSlots();
  }
}

void TppGroup::StartKeepTogether() {
  if (!IsKeepTogetherGroup()) return;
  TppEngine* engine = report_->Engine();
  // With nothing printed in the body yet, the group already starts at the top, and moving it would
  // gain no room. Marking it as kept prevents a group longer than a page from being rewound again
  // and again.
  if (!engine->BodyPrinted()) keptTogether_ = true;
  if (!keepTogether_ || keptTogether_ || !keepTogetherCache_) return;
  ClearKeepTogether();
  // The snapshot always uses page slot 0, so a group has one at most.
  keepTogetherCache_->SaveState(0);
  RebindReportCaches();
  // The drawn page is copied as well, because the saved state covers the report's objects and not
  // what is already on the page.
  keepTogetherPage_->Assign(engine->Page());
}

// Returns the report to the moment StartKeepTogether recorded. It does nothing if there is no
// snapshot or the group has already been kept.
void TppGroup::RewindKeepTogether() {
  if (!IsKeepTogetherGroup() || !keepTogether_ || keptTogether_ || !keepTogetherCache_) return;
  if (keepTogetherCache_->LastSavedPage() < 0) return;
  TppEngine* engine = report_->Engine();
  keepTogetherCache_->RestoreState(0);
  RebindReportCaches();
  engine->RestoreCachedPositions();
  // Set after the restore, which can bring back the false that was saved with the snapshot; this
  // is what blocks a second rewind.
  keptTogether_ = true;
  ++rewindCount_;
  // Puts back the copied page, so whatever the group had drawn since the snapshot disappears from
  // it.
  engine->Page()->Assign(keepTogetherPage_.get());
}

// ---- pipelines and names ----

void TppGroup::ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines) {
  // Fills an empty link only. The first pipeline whose name matches, ignoring case, is taken, and
  // null entries are skipped.
  if (breakType_ != btDataField || dataPipeline_ || storedPipelineName_.empty()) return;
  for (TppCommunicator* pipeline : aPipelines)
    if (pipeline && SameText(pipeline->Name(), storedPipelineName_)) {
      SetDataPipeline(pipeline);
      return;
    }
}

void TppGroup::ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName) {
  if (dataPipeline_ && dataPipeline_->UserName() == aUserName) SetDataPipeline(aPipeline);
}

void TppGroup::ReplaceBreakName(const String& aOldName, const String& aNewName) {
  // Written directly and not through SetBreakName, so the report is not reset and the captions are
  // not updated.
  if (SameText(breakName_, aOldName)) breakName_ = aNewName;
}

// The component is the same object under a new name, so its link to this group stays. SetBreakName
// would look for the old name to detach it.
void TppGroup::RenameBreakComponent(const String& aOldName, const String& aNewName) {
  if (breakType_ != btCustomField || breakName_ != aOldName) return;
  breakName_ = aNewName;
  UpdateBandCaptions();
}

// The steps add up: a form of version 1200 passes through both, one of 1500 only through the
// second.
void TppGroup::ConvertFromVersion(Integer aVersion) {
  if (aVersion < 1270) breakName_ = legacyFieldName_;
  if (aVersion < 2097 && report_) {
    // The single older settings are spread over page and column alike. A new page flag of true
    // also turns on the new column flag, and one threshold becomes two equal ones.
    newColumn_ = newPage_;
    reprintOnSubsequentPage_ = reprintOnSubsequentColumn_ = legacyReprint_;
    units_ = report_->Units();
    mmNewPageThreshold_ = mmNewColumnThreshold_ = ppToMMThousandths(units_, 1, Printer(), legacyThreshold_);
  }
}

// ---- page state ----

void TppGroup::SaveStateToCache(Integer aPageNo) {
  // The layout must match RestoreStateFromCache and the offsets SetLastPageNo patches; a new field
  // has to be added to the save and the restore together.
  Byte record[StateRecordSize] = {};
  PutInt(record, kFirstPageAt, firstPageNo_);
  PutInt(record, kLastPageAt, lastPageNo_);
  record[kBreakingAt] = breaking_ ? 1 : 0;
  PutInt(record, kBreakNoAt, breakNo_);
  PutInt(record, kFirstColumnAt, firstColumn_);
  record[kKeptTogetherAt] = keptTogether_ ? 1 : 0;
  WriteCacheRecord(aPageNo, record);
}

void TppGroup::RestoreStateFromCache(Integer aPageNo) {
  Byte record[StateRecordSize];
  // If the page has no readable record, the current state is kept unchanged.
  if (!ReadCacheRecord(aPageNo, record)) return;
  firstPageNo_ = GetInt(record, kFirstPageAt);
  lastPageNo_ = GetInt(record, kLastPageAt);
  breaking_ = record[kBreakingAt] != 0;
  breakNo_ = GetInt(record, kBreakNoAt);
  firstColumn_ = GetInt(record, kFirstColumnAt);
  keptTogether_ = record[kKeptTogetherAt] != 0;
}

void TppGroup::CacheStateChanged(Integer aPageNo) {
  inherited::CacheStateChanged(aPageNo);
  // The flag belonged to pages whose saved state has now changed, so the group may be kept
  // together again.
  keptTogether_ = false;
}

// ---- components ----

void TppGroup::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  inherited::ChangeOwner(aNewOwner);
  // The bands move with the group, so that they do not stay with the old owner.
  if (headerBand_) headerBand_->ChangeOwner(aNewOwner);
  if (footerBand_) footerBand_->ChangeOwner(aNewOwner);
}

TComponent* TppGroup::GetParentComponent() const { return report_; }

void TppGroup::SetParentComponent(TComponent* Value) {
  // A parent that is not a report, null included, is ignored and the present report stays.
  if (auto* report = dynamic_cast<TppCustomReport*>(Value)) SetReport(report);
}

void TppGroup::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // The header is handed out before the footer, and a missing band is skipped.
  if (headerBand_) Proc(headerBand_);
  if (footerBand_) Proc(footerBand_);
}

void TppGroup::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || !aCommunicator || aCommunicator != dataPipeline_) return;
  // The departing pipeline is dropped directly. The report then discards its pages and resets even
  // during generation, unlike in ResetReport, because the data behind those pages is gone.
  dataPipeline_ = nullptr;
  if (report_) {
    report_->DiscardCachedPages();
    report_->Reset();
  }
}

void TppGroup::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == keepTogetherCache_) keepTogetherCache_ = nullptr;
}

void TppGroup::Loaded() {
  inherited::Loaded();
  // Makes the link that SetBreakName left out during loading, now that the named component can be
  // found.
  if (TppCustomText* component = GetBreakComponent()) component->AddBreakGroup(this);
}

void TppGroup::ReadState(TReader* Reader) {
  String pipelineName;
  // Takes the pipeline's name from the stream before the normal read, so ResolveDataPipeline can
  // still find the pipeline by name if the reference stays unresolved.
  TppHReaderUtils::GetIdentPropValue(*Reader, "DataPipeline", pipelineName);
  if (!pipelineName.empty()) storedPipelineName_ = pipelineName;
  inherited::ReadState(Reader);
}

void TppGroup::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // In an inherited form the ancestor holds the base values, and a property is written only where
  // this group differs from it. Without an ancestor it is written always.
  auto* ancestor = dynamic_cast<TppGroup*>(Filer->Ancestor());
  Filer->DefineProperty(
      "mmNewColumnThreshold", [this](TReader& reader) { mmNewColumnThreshold_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(mmNewColumnThreshold_); },
      !ancestor || ancestor->mmNewColumnThreshold_ != mmNewColumnThreshold_);
  Filer->DefineProperty(
      "mmNewPageThreshold", [this](TReader& reader) { mmNewPageThreshold_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(mmNewPageThreshold_); },
      !ancestor || ancestor->mmNewPageThreshold_ != mmNewPageThreshold_);
  const String pipelineName = dataPipeline_ ? dataPipeline_->Name() : String();
  const String ancestorPipeline = ancestor && ancestor->dataPipeline_ ? ancestor->dataPipeline_->Name() : String();
  Filer->DefineProperty(
      "DataPipelineName", [this](TReader& reader) { storedPipelineName_ = reader.ReadString(); },
      [pipelineName](TWriter& writer) { writer.WriteString(pipelineName); },
      !ancestor || ancestorPipeline != pipelineName);
  // Read but never written: older streams still load, and ConvertFromVersion moves the legacy
  // values into today's settings.
  Filer->DefineProperty("FieldName", [this](TReader& reader) { legacyFieldName_ = reader.ReadString(); }, nullptr,
                        false);
  Filer->DefineProperty("ReprintOnSubsequent", [this](TReader& reader) { legacyReprint_ = reader.ReadBoolean(); },
                        nullptr, false);
  // The value is read and dropped, since the reader has to move past it to reach the next
  // property.
  Filer->DefineProperty("Left", [](TReader& reader) { reader.ReadInteger(); }, nullptr, false);
  Filer->DefineProperty("Top", [](TReader& reader) { reader.ReadInteger(); }, nullptr, false);
}

// A value equal to its declared default is left out of the stream, so each default here must agree
// with the member's initial value or loading would change the setting.
void TppGroup::Publish(TPublisher<TppGroup>& p) {
  p.Property("AfterGroupBreak", &TppGroup::AfterGroupBreak);
  p.Property("BeforeGroupBreak", &TppGroup::BeforeGroupBreak);
  p.Property("BreakName", &TppGroup::BreakName, &TppGroup::SetBreakName);
  p.Property("BreakType", &TppGroup::BreakType, &TppGroup::SetBreakType).Default(btDataField);
  p.Property("DataPipeline", &TppGroup::DataPipeline, &TppGroup::SetDataPipeline);
  p.Property("HeaderForOrphanedFooter", &TppGroup::HeaderForOrphanedFooter, &TppGroup::SetHeaderForOrphanedFooter)
      .Default(true);
  p.Property("KeepTogether", &TppGroup::KeepTogether, &TppGroup::SetKeepTogether).Default(false);
  p.Property("NewColumn", &TppGroup::NewColumn, &TppGroup::SetNewColumn).Default(false);
  // Not stored, because the number depends on the units; DefineProperties writes the thousandths
  // of a millimetre in its place.
  p.Property("NewColumnThreshold", &TppGroup::NewColumnThreshold, &TppGroup::SetNewColumnThreshold).Stored(false);
  p.Property("NewPage", &TppGroup::NewPage, &TppGroup::SetNewPage).Default(false);
  p.Property("NewPageThreshold", &TppGroup::NewPageThreshold, &TppGroup::SetNewPageThreshold).Stored(false);
  p.Property("OnGetBreakValue", &TppGroup::OnGetBreakValue);
  p.Property("OutlineSettings", &TppGroup::OutlineSettings, &TppGroup::SetOutlineSettings);
  p.Property("ReprintOnSubsequentColumn", &TppGroup::ReprintOnSubsequentColumn,
             &TppGroup::SetReprintOnSubsequentColumn)
      .Default(true);
  p.Property("ReprintOnSubsequentPage", &TppGroup::ReprintOnSubsequentPage, &TppGroup::SetReprintOnSubsequentPage)
      .Default(true);
  p.Property("ResetPageNo", &TppGroup::ResetPageNo, &TppGroup::SetResetPageNo).Default(false);
  p.Property("Tag", &TppGroup::Tag, &TppGroup::SetTag).Default(0);
  p.Property("UserName", &TppGroup::UserName, &TppGroup::SetUserName);
}
