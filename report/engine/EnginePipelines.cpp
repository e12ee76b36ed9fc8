// The data side of the engine: the pipelines a run opens, the record traversal, and the
// pipeline positions saved with every page state.
#include <algorithm>
#include <cstring>

#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Opens the data pipelines of a report run, walks their records while deciding group breaks, and
// saves and restores positions per page. Opening fixes a primary pipeline, an optional separate
// detail pipeline and a list of extras that components use; the traversal moves primary and detail
// only. NextRecord looks one record ahead, and when that ends a group or the data it steps back so
// that closing bands print on the old record; TraversalDone then completes the move. Snapshots
// refer to bookmarks by number through one shared map, so a page record can hold them as plain
// bytes, and whoever holds the number must release it.
TppDataPipeline* AsPipeline(TppCommunicator* aCommunicator) { return dynamic_cast<TppDataPipeline*>(aCommunicator); }

// These three tests read the pipeline's state flags, the same ones RestorePipeline writes, while
// AtEnd asks for EOF. The two differ on the last record: AtLast can be true there while AtEnd
// becomes true only after a further move.
bool IsEmpty(TppDataPipeline* aPipeline) { return (aPipeline->State() & ppdaNoRecords) != 0; }
bool AtFirst(TppDataPipeline* aPipeline) { return (aPipeline->State() & ppdaFirstRecord) != 0; }
bool AtLast(TppDataPipeline* aPipeline) { return (aPipeline->State() & ppdaLastRecord) != 0; }

// The fixed layout of a page-state record; Booleans are one byte of 0 or 1.
class TStateWriter {
 public:
  explicit TStateWriter(Byte* aBuffer) : at_(aBuffer) {}
  void Flag(bool value) { *at_++ = value ? 1 : 0; }
  // Copied bytewise because the one-byte flags leave the position at odd addresses, where a direct
  // Integer store could be misaligned. The writer checks no bounds, so the buffer must hold the
  // whole record.
  void Int(Integer value) { std::memcpy(at_, &value, sizeof value); at_ += sizeof value; }
  void Int64Value(Int64 value) { std::memcpy(at_, &value, sizeof value); at_ += sizeof value; }
  // Takes 4 flag bytes, 8 for the bookmark number and two Integers, 20 bytes with a four-byte
  // Integer. The code that reads snapshots from the tail of a record counts on that 20.
  void Snapshot(const TppPipelineSnapshot& s) {
    Flag(s.NoRecords); Flag(s.LastRecord); Flag(s.FirstRecord); Flag(s.HasBookmark);
    Int64Value(s.Bookmark); Int(s.TraversalCount); Int(s.RecordIndex);
  }

 private:
  Byte* at_;
};

// Has to read in exactly the order and widths TStateWriter wrote; the record carries no tags, so
// one field too many or too few shifts everything after it.
class TStateReader {
 public:
  explicit TStateReader(const Byte* aBuffer) : at_(aBuffer) {}
  bool Flag() { return *at_++ != 0; }
  Integer Int() { Integer v; std::memcpy(&v, at_, sizeof v); at_ += sizeof v; return v; }
  Int64 Int64Value() { Int64 v; std::memcpy(&v, at_, sizeof v); at_ += sizeof v; return v; }
  TppPipelineSnapshot Snapshot() {
    TppPipelineSnapshot s;
    // Separate statements fix the order of the reads; as arguments of one call they could be
    // evaluated in any order.
    s.NoRecords = Flag(); s.LastRecord = Flag(); s.FirstRecord = Flag(); s.HasBookmark = Flag();
    s.Bookmark = Int64Value(); s.TraversalCount = Int(); s.RecordIndex = Int();
    return s;
  }

 private:
  const Byte* at_;
};

// Stored engine states and band kinds, in record order.
constexpr Integer kStoredStates[] = {ppEngineState::Prepared, ppEngineState::NoData, ppEngineState::SummaryGenerating,
                                     ppEngineState::TitleGenerating, ppEngineState::SectionBreak,
                                     ppEngineState::SectionContinue};
// Writer and reader both loop over these arrays, so an entry's place is its byte's place in the
// record. The six states and nine kinds take 15 bytes; a new entry lengthens the record, and
// StateRecordSize must grow with it.
constexpr Integer kStoredKinds[] = {ppBandKind::Title, ppBandKind::Header, ppBandKind::ColumnHeader,
                                    ppBandKind::GroupHeader, ppBandKind::Detail, ppBandKind::GroupFooter,
                                    ppBandKind::ColumnFooter, ppBandKind::Footer, ppBandKind::Summary};

}  // namespace

TppDataPipeline* TppEngine::ReportPipeline() const { return report_ ? AsPipeline(report_->DataPipeline()) : nullptr; }

TppDataPipeline* TppEngine::DetailBandPipeline() const {
  // Returns null when the detail band shares the report's pipeline, so a non-null result means
  // there really are two pipelines to keep in step.
  if (!report_) return nullptr;
  TppBand* band = report_->FindBand(ppBandKindNo::Detail);
  TppDataPipeline* pipeline = band ? AsPipeline(band->GetDataPipeline()) : nullptr;
  // The report's own pipeline is snapshotted once, as the primary one.
  return pipeline != ReportPipeline() ? pipeline : nullptr;
}

// ---- the pipelines of a run ----

void TppEngine::OpenPipeline(TppDataPipeline* aPipeline) {
  // Has to be read before Open, since afterwards a pipeline opened just now looks the same as one
  // that was already open.
  const bool wasOpen = aPipeline->GetActive();
  bool failed = false;
  try {
    aPipeline->Open();
  } catch (const EDataError&) {
    failed = true;
  }
  // An EDataError and an Open that returns with the pipeline still inactive are handled alike: the
  // report is cancelled with the pipeline's name in the message, and no exception leaves this
  // method.
  if (failed || !aPipeline->GetActive()) {
    String name;
    aPipeline->GetUserName(name);
    report_->CancelOnError(EPrintError(ppLoadStr(40) + ": " + name));
    return;
  }
  // A pipeline linked to its master by fields finds each master record's range from the
  // opening on; a child report opening it again for each master record keeps those ranges.
  if (!wasOpen && aPipeline->IsDetail()) aPipeline->PrepareTraversal(nullptr);
}

void TppEngine::OpenDataPipelines() {
  // A position restore still waiting is dropped by opening, so RestoreStateFromCache has to come
  // after this for RestoreCachedPositions to act on it.
  restoreDue_ = false;
  primary_ = ReportPipeline();
  if (primary_) {
    primary_->AddEventNotify(this);
    OpenPipeline(primary_);
    ReleaseBookmark(bookmarkAtOpen_);
    bookmarkAtOpen_ = 0;
    // In a main report the record that was current at opening is remembered before First moves off
    // it. Child reports and subreports skip this, as they are opened while another report is
    // running.
    if (!dynamic_cast<TppChildReport*>(report_) && !report_->PrintingAsSubReport()) {
      const TppBookmark current = primary_->GetBookmark();
      bookmarkAtOpen_ = HoldBookmark(primary_, current);
      primary_->SetCurrentRecordBookmark(current);
    }
    primary_->First();
    primaryNoticeDue_ = true;
  }
  // Handled after the primary is open and on its first record, so a detail linked to it starts
  // within that record's range.
  detail_ = DetailBandPipeline();
  if (detail_) {
    detail_->AddEventNotify(this);
    OpenPipeline(detail_);
    detail_->First();
    detailNoticeDue_ = true;
  }
  twoPipelines_ = primary_ && detail_;
  // Decided after First on both pipelines. HasData looks at the primary alone, so an empty detail
  // pipeline doesn't set NoData.
  if (HasData()) RemoveStates(ppEngineState::NoData); else AddStates(ppEngineState::NoData);
  OpenComponentPipelines();
}

void TppEngine::OpenComponentPipelines() {
  for (int b = 0; b < report_->GetBandCount(); ++b) {
    TppBand* band = report_->GetBand(b);
    for (int i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* component = band->GetObject(i);
      if (!component->IsDataAware()) continue;
      TppDataPipeline* pipeline = AsPipeline(component->GetDataPipeline());
      // Primary and detail are already open and registered, and the search below skips extras met
      // before. Three components on one lookup pipeline thus open it once and leave one entry in
      // the list.
      if (!pipeline || pipeline == primary_ || pipeline == detail_) continue;
      if (std::find(extras_.begin(), extras_.end(), pipeline) != extras_.end()) continue;
      OpenPipeline(pipeline);
      AddNotify(pipeline);
      extras_.push_back(pipeline);
    }
  }
}

void TppEngine::CloseDataPipelines() {
  // Copies are taken because DetachDataPipelines clears the members. Detaching first frees the
  // bookmarks while the pipelines are still open and removes the engine as listener of primary and
  // detail before they close. Extras close in the reverse of their opening order.
  TppDataPipeline* primary = primary_;
  TppDataPipeline* detail = detail_;
  std::vector<TppDataPipeline*> extras = extras_;
  DetachDataPipelines();
  if (primary) primary->Close();
  if (detail) detail->Close();
  for (auto it = extras.rbegin(); it != extras.rend(); ++it) (*it)->Close();
}

void TppEngine::DetachDataPipelines() {
  for (TppDataPipeline* pipeline : {primary_, detail_}) {
    if (!pipeline) continue;
    ReleaseBookmarksOf(pipeline);
    pipeline->RemoveEventNotify(this);
  }
  primary_ = detail_ = nullptr;
  twoPipelines_ = false;
  while (!extras_.empty()) {
    TppDataPipeline* pipeline = extras_.back();
    // Taken off the list before RemoveNotify, so the list no longer names the pipeline whatever
    // that call sets off.
    extras_.pop_back();
    RemoveNotify(pipeline);
  }
}

bool TppEngine::HasData() {
  if (cancelled_) return false;
  // A report without a pipeline counts as having data, so it isn't treated as empty.
  if (!primary_) return true;
  return !IsEmpty(primary_) && !(primary_->GetBOF() && primary_->GetEOF());
}

void TppEngine::DropPipeline(TppDataPipeline* aPipeline) {
  // Forgets a pipeline that is going away, in whichever role it was used. twoPipelines_ keeps its
  // value, so the two-pipeline moves have to test both pointers for null.
  ReleaseBookmarksOf(aPipeline);
  if (aPipeline == primary_) primary_ = nullptr;
  if (aPipeline == detail_) detail_ = nullptr;
  extras_.erase(std::remove(extras_.begin(), extras_.end(), aPipeline), extras_.end());
}

void TppEngine::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (TppDataPipeline* pipeline = AsPipeline(aCommunicator)) DropPipeline(pipeline);
}

void TppEngine::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // A closed pipeline's bookmarks mean nothing once it opens again.
  if (aEventID == ppEvent::PipelineClose)
    if (auto* pipeline = dynamic_cast<TppDataPipeline*>(aSender)) ReleaseBookmarksOf(pipeline);
}

// ---- bookmarks ----

Int64 TppEngine::HoldBookmark(TppDataPipeline* aPipeline, const TppBookmark& aBookmark) {
  // Zero stands for no bookmark. Other numbers come from a counter and are not handed out twice,
  // so an old number in a page record can't come to mean a newer bookmark.
  if (aBookmark.empty()) return 0;
  const Int64 handle = nextBookmark_++;
  bookmarks_[handle] = HeldBookmark{aPipeline, aBookmark};
  return handle;
}

void TppEngine::ReleaseBookmark(Int64 aHandle) {
  auto found = bookmarks_.find(aHandle);
  if (found == bookmarks_.end()) return;
  // Copied out and erased before the pipeline frees it, so the map never lists a freed bookmark.
  // An unknown number is ignored, which makes a second release of the same one do nothing.
  TppBookmark bookmark = found->second.Bookmark;
  TppDataPipeline* pipeline = found->second.Pipeline;
  bookmarks_.erase(found);
  pipeline->FreeBookmark(bookmark);
}

void TppEngine::ReleaseBookmarksOf(TppDataPipeline* aPipeline) {
  for (auto it = bookmarks_.begin(); it != bookmarks_.end();) {
    if (it->second.Pipeline == aPipeline) {
      TppBookmark bookmark = it->second.Bookmark;
      // erase returns the next entry, which keeps the loop valid while entries disappear under it.
      it = bookmarks_.erase(it);
      aPipeline->FreeBookmark(bookmark);
    } else {
      ++it;
    }
  }
}

void TppEngine::ReleaseSnapshot(TppPipelineSnapshot& aSnapshot) {
  if (aSnapshot.HasBookmark) ReleaseBookmark(aSnapshot.Bookmark);
  aSnapshot.HasBookmark = false;
  aSnapshot.Bookmark = 0;
}

void TppEngine::ReleaseEndSnapshots() {
  // The flag tells whether the engine owns these bookmarks. After a restore from the cache the
  // page record owns them, and releasing them here would leave that record with dead numbers.
  if (endSnapshotsHeld_) {
    ReleaseSnapshot(primaryEnd_);
    ReleaseSnapshot(detailEnd_);
  }
  endSnapshotsHeld_ = false;
}

// ---- record traversal ----

bool TppEngine::AtEnd(TppDataPipeline* aPipeline) { return aPipeline->GetEOF(); }

void TppEngine::NextRecord() {
  // Lets CheckGroupBreaks and BreakGroups work during this advance; TraversalDone clears it so
  // that the repeated move doesn't report the same break twice.
  recordAdvancePending_ = true;
  DeactivateBandKinds(ppBandKind::Header | ppBandKind::ColumnHeader | ppBandKind::GroupHeader);
  ActivateBandKinds(ppBandKind::Detail);
  if (dataEnded_) return;
  AdvanceRecord();
  // Running off the end turns on the summary and group footers, then MovePrimary goes back to the
  // last record so those bands have data to print. Otherwise active group footers cause a step
  // back to the ended group's last record. With groups A, A, B, the advance from the second A sees
  // B, breaks, and returns to A for the footer.
  if (primary_ && AtEnd(primary_)) {
    dataEnded_ = true;
    ActivateBandKinds(ppBandKind::Summary | ppBandKind::GroupFooter);
    MovePrimary(false);
  } else if (BandKindActive(ppBandKind::GroupFooter)) {
    StepBack();
  } else {
    traversalPending_ = true;
  }
}

void TppEngine::AdvanceRecord() {
  const Integer groupCount = report_->GetGroupCount();
  // The group count, one past the innermost index, means no break. CheckGroupBreaks lowers it to
  // the outermost breaking group, also across its two calls in a two-pipeline advance.
  lowestBreak_ = groupCount;
  if (twoPipelines_) {
    AdvanceTwoPipelines();
  } else {
    MovePrimary(true);
    CheckGroupBreaks(primary_);
  }
  if (lowestBreak_ < groupCount) {
    BreakGroups();
    ActivateBandKinds(ppBandKind::GroupHeader | ppBandKind::GroupFooter);
  }
}

void TppEngine::CheckGroupBreaks(TppDataPipeline* aPipeline) {
  if (!recordAdvancePending_) return;
  // Every group is visited even after a break is found, so CheckBreak isn't skipped for outer
  // groups. A group on this pipeline breaks at its end without a comparison, as there is no next
  // record to compare with.
  for (Integer g = report_->GetGroupCount() - 1; g >= 0; --g) {
    TppGroup* group = report_->GetGroup(g);
    bool breaking;
    if (aPipeline && group->DataPipeline() == aPipeline && AtEnd(aPipeline)) {
      breaking = true;
    } else {
      group->CheckBreak();
      breaking = group->Breaking();
    }
    if (breaking) lowestBreak_ = std::min(lowestBreak_, g);
  }
}

// A break of an outer group ends the runs of all inner ones; only the first NewPage of the
// cascade breaks the page.
void TppEngine::BreakGroups() {
  if (!recordAdvancePending_) return;
  bool pageBreakAsked = false;
  // With three groups and a break in group 1, groups 1 and 2 are marked and group 0 runs on. If
  // group 1 asks for a new page, the header of group 2 is told the page break has already been
  // made.
  for (Integer g = lowestBreak_; g < report_->GetGroupCount(); ++g) {
    TppGroup* group = report_->GetGroup(g);
    group->SetBreaking();
    auto* header = dynamic_cast<TppGroupHeaderBand*>(group->HeaderBand());
    if (pageBreakAsked && header) header->SetAlreadyPageBreak(true);
    if (group->NewPage()) pageBreakAsked = true;
  }
}

void TppEngine::ResetGroupBreakValues() {
  for (Integer g = 0; g < report_->GetGroupCount(); ++g) report_->GetGroup(g)->ResetBreakValue();
}

void TppEngine::AdvanceTwoPipelines() {
  // Details run out before the primary moves. If Next still gives a record, only the detail's
  // notice is due; if it reaches the end, control falls through to the primary, whose move makes
  // both notices due.
  if (detail_ && !IsEmpty(detail_) && !AtLast(detail_)) {
    detail_->Next();
    detailNoticeDue_ = true;
    primaryNoticeDue_ = false;
    CheckGroupBreaks(detail_);
    if (!AtEnd(detail_)) return;
    detailNoticeDue_ = false;
  }
  // From the primary's last record the move runs onto its end, which ends the data; the
  // detail pipeline then stays on the record just printed.
  if (!primary_ || IsEmpty(primary_)) return;
  MovePrimary(true);
  // A new primary record starts at its first detail. This precedes the group check, so groups
  // compare values from the new pair of records.
  if (detail_ && !AtEnd(primary_)) detail_->First();
  CheckGroupBreaks(primary_);
}

void TppEngine::MovePrimary(bool aForward) {
  if (!primary_) return;
  if (aForward) {
    primary_->Next();
    primaryNoticeDue_ = true;
    detailNoticeDue_ = detail_ != nullptr;
  } else if (AtEnd(primary_)) {
    primary_->Last();
  } else {
    primary_->Prior();
  }
}

void TppEngine::StepBack() {
  if (twoPipelines_) StepBackTwoPipelines();
  else MovePrimary(false);
}

void TppEngine::StepBackTwoPipelines() {
  // Undoes one two-pipeline advance. Say M1 has details d1, d2 and M2 has e1: from d2 the advance
  // goes to M2 with e1; e1 is a first record, so stepping back moves the primary to M1 and the
  // detail to its last, d2.
  if (detail_ && !AtFirst(detail_) && !IsEmpty(detail_)) {
    if (!AtEnd(detail_)) detail_->Prior();
    else detail_->Last();
    return;
  }
  if (primary_ && !AtFirst(primary_) && !IsEmpty(primary_)) {
    MovePrimary(false);
    if (detail_) detail_->Last();
  }
}

void TppEngine::TraversalDone() {
  if (!recordPending_ && !traversalPending_) return;
  recordAdvancePending_ = false;
  // With recordPending_ set, the advance that was stepped back from is made again, now without
  // group checks, and detail and group header bands are turned on for the new record. Group
  // footers stay active if the summary is, since then the data has ended. With just
  // traversalPending_ the record is already current and the notices alone are left.
  if (recordPending_) {
    recordPending_ = false;
    traversalPending_ = false;
    AdvanceRecord();
    NotifyTraversal();
    if (!BandKindActive(ppBandKind::Summary)) DeactivateBandKinds(ppBandKind::GroupFooter);
    ActivateBandKinds(ppBandKind::Detail | ppBandKind::GroupHeader);
  } else {
    traversalPending_ = false;
    NotifyTraversal();
  }
  // Comes after the move, when the new record is current.
  ResetGroupBreakValues();
}

void TppEngine::NotifyTraversal() {
  if (primaryNoticeDue_ && primary_) primary_->DoOnTraversal();
  if (detailNoticeDue_ && detail_) detail_->DoOnTraversal();
  if (report_) report_->SendEventNotify(this, ppEvent::EngineTraversal, nullptr);
}

// ---- snapshots ----

void TppEngine::SnapshotPipeline(TppDataPipeline* aPipeline, TppPipelineSnapshot& aSnapshot) {
  // Overwrites without releasing, so the caller must already have released or handed over any
  // bookmark the snapshot held.
  aSnapshot = TppPipelineSnapshot();
  if (!aPipeline) return;
  aSnapshot.NoRecords = IsEmpty(aPipeline);
  aSnapshot.LastRecord = AtLast(aPipeline);
  aSnapshot.FirstRecord = AtFirst(aPipeline);
  aSnapshot.TraversalCount = aPipeline->TraversalCount();
  if (aSnapshot.LastRecord) aSnapshot.RecordIndex = aPipeline->RecordIndex();
  if (aPipeline->GetActive()) {
    aSnapshot.Bookmark = HoldBookmark(aPipeline, aPipeline->GetBookmark());
    aSnapshot.HasBookmark = aSnapshot.Bookmark != 0;
    // An active pipeline records its index on any record; an inactive one keeps it only when on
    // the last record, where the restore needs it.
    aSnapshot.RecordIndex = aPipeline->RecordIndex();
  }
}

void TppEngine::RestorePipeline(TppPipelineSnapshot& aSnapshot, TppDataPipeline* aPipeline, bool aFree) {
  if (!aPipeline) return;
  // The saved flags replace the current ones before the pipeline moves. First wins over last, so a
  // single record that is both is restored with First; bookmarks serve the records in between.
  aPipeline->RemoveStateFlags(ppdaAllStates);
  TppDataPipelineState flags = 0;
  if (aSnapshot.NoRecords) flags |= ppdaNoRecords;
  if (aSnapshot.LastRecord) flags |= ppdaLastRecord;
  if (aSnapshot.FirstRecord) flags |= ppdaFirstRecord;
  aPipeline->AddStateFlags(flags);
  aPipeline->SetTraversalCount(aSnapshot.TraversalCount);
  if (aSnapshot.FirstRecord) {
    aPipeline->First();
  } else if (aSnapshot.LastRecord) {
    aPipeline->SetRecordIndex(aSnapshot.RecordIndex);
    aPipeline->Last();
  } else if (aSnapshot.HasBookmark && aPipeline->GetActive()) {
    auto held = bookmarks_.find(aSnapshot.Bookmark);
    // A bookmark released with its pipeline's data leaves the pipeline where it is.
    if (held != bookmarks_.end() && held->second.Pipeline == aPipeline) {
      aPipeline->SetRecordIndex(aSnapshot.RecordIndex);
      aPipeline->GotoBookmark(held->second.Bookmark);
    }
  }
  // The moves above count as traversal; the snapshot's count is what stood.
  aPipeline->SetTraversalCount(aSnapshot.TraversalCount);
  if (aFree) ReleaseSnapshot(aSnapshot);
}

void TppEngine::TakeRequestSnapshots() {
  SnapshotPipeline(ReportPipeline(), primaryRequest_);
  SnapshotPipeline(DetailBandPipeline(), detailRequest_);
}

void TppEngine::RestoreRequestSnapshots() {
  // RestorePipeline returns early when there is no pipeline and then frees nothing, hence the two
  // releases below. After a normal restore they find cleared snapshots and do nothing.
  RestorePipeline(primaryRequest_, ReportPipeline(), true);
  RestorePipeline(detailRequest_, DetailBandPipeline(), true);
  ReleaseSnapshot(primaryRequest_);
  ReleaseSnapshot(detailRequest_);
}

// ---- page states ----

void TppEngine::SaveEndOfPageState() {
  const bool main = !dynamic_cast<TppChildReport*>(report_) && !report_->PrintingAsSubReport();
  // A main report whose page count is known takes no end-of-page snapshots; child reports and
  // subreports still do.
  if (main && pageCountKnown_) return;
  ReleaseEndSnapshots();
  SnapshotPipeline(ReportPipeline(), primaryEnd_);
  SnapshotPipeline(DetailBandPipeline(), detailEnd_);
  endSnapshotsHeld_ = true;
  // Without a handler, -1 lets page 0 and later be saved. With pages up to 4 cached, page 4 isn't
  // saved again but page 5 is. The snapshots are taken first, so a handler that calls
  // SaveStateToCache stores these positions.
  const Integer lastCached = OnLastCachedPage ? OnLastCachedPage() : -1;
  if (absolutePageNo_ > lastCached && OnSavePageState) OnSavePageState(absolutePageNo_);
}

void TppEngine::SaveStateToCache(Integer aPageNo) {
  TppPipelineSnapshot primary, detail;
  // Uses the positions held from the end of the page if there are any, since the pipelines may
  // have moved since; otherwise takes them now.
  if (endSnapshotsHeld_) {
    primary = primaryEnd_;
    detail = detailEnd_;
    // The record owns the bookmarks from here on.
    primaryEnd_ = detailEnd_ = TppPipelineSnapshot();
    endSnapshotsHeld_ = false;
  } else {
    SnapshotPipeline(ReportPipeline(), primary);
    SnapshotPipeline(DetailBandPipeline(), detail);
  }
  Byte record[StateRecordSize] = {};
  // The order of these writes is the record format, and RestoreStateFromCache must read the same
  // fields in the same order.
  TStateWriter out(record);
  out.Flag(recordPending_);
  out.Flag(lastColumnReached_);
  out.Flag(dataEnded_);
  out.Int(bandIndex_);
  out.Int(phase_);
  out.Int(reportBandCount_);
  for (Integer state : kStoredStates) out.Flag((state_ & state) != 0);
  for (Integer kind : kStoredKinds) out.Flag(BandKindActive(kind));
  out.Flag(primaryNoticeDue_);
  out.Flag(detailNoticeDue_);
  out.Flag(traversalPending_);
  out.Snapshot(primary);
  out.Snapshot(detail);
  // A page saved again replaces its record, whose bookmarks are then of no use.
  Byte previous[StateRecordSize];
  if (ReadCacheRecord(aPageNo, previous)) {
    // The two snapshots end the record, so they are reached from its tail, 40 bytes back, without
    // reading the fields before them.
    TStateReader in(previous + StateRecordSize - 2 * 20);
    TppPipelineSnapshot oldPrimary = in.Snapshot(), oldDetail = in.Snapshot();
    // Equal numbers mean both records share a bookmark, which the new record still needs.
    if (oldPrimary.Bookmark != primary.Bookmark) ReleaseSnapshot(oldPrimary);
    if (oldDetail.Bookmark != detail.Bookmark) ReleaseSnapshot(oldDetail);
  }
  WriteCacheRecord(aPageNo, record);
}

void TppEngine::RestoreStateFromCache(Integer aPageNo) {
  Byte record[StateRecordSize];
  // A page without a record leaves the engine's state untouched.
  if (!ReadCacheRecord(aPageNo, record)) return;
  TStateReader in(record);
  recordPending_ = in.Flag();
  lastColumnReached_ = in.Flag();
  dataEnded_ = in.Flag();
  bandIndex_ = in.Int();
  phase_ = in.Int();
  reportBandCount_ = in.Int();
  for (Integer state : kStoredStates) {
    if (in.Flag()) AddStates(state); else RemoveStates(state);
  }
  // Cleared first because the loop below only turns kinds on.
  activeBandKinds_ = 0;
  for (Integer kind : kStoredKinds)
    if (in.Flag()) ActivateBandKinds(kind);
  primaryNoticeDue_ = in.Flag();
  detailNoticeDue_ = in.Flag();
  traversalPending_ = in.Flag();
  // Has to run before the snapshots are overwritten, or the numbers of bookmarks still held would
  // be lost.
  ReleaseEndSnapshots();
  // The stored snapshots keep their bookmarks in the record: they are not held here.
  primaryEnd_ = in.Snapshot();
  detailEnd_ = in.Snapshot();
  // Only engine fields are restored here; the pipelines stay put until RestoreCachedPositions
  // moves them.
  restoreDue_ = true;
}

void TppEngine::RestoreCachedPositions() {
  if (!restoreDue_) return;
  // Passes false so the bookmarks stay with the page record, and the same page can be restored
  // again later.
  RestorePipeline(primaryEnd_, ReportPipeline(), false);
  RestorePipeline(detailEnd_, DetailBandPipeline(), false);
  restoreDue_ = false;
}

void TppEngine::FreeCachedBookmarks(Integer aFromPage) {
  ReleaseEndSnapshots();
  if (!CacheStream()) return;
  if (TppDataPipeline* pipeline = ReportPipeline(); pipeline && bookmarkAtOpen_) {
    ReleaseBookmark(bookmarkAtOpen_);
    // The pipeline was given this bookmark at opening, so once it is freed the pipeline gets an
    // empty one in its place.
    bookmarkAtOpen_ = 0;
    pipeline->SetCurrentRecordBookmark(TppBookmark());
  }
  ReleaseRecordResources(aFromPage);
}

void TppEngine::ReleaseRecordResources(Integer aFromPage) {
  if (!CacheStream()) return;
  // Walks page by page as long as a whole record fits in the stream; a negative start counts as
  // page 0. The records themselves stay unchanged, and numbers already released are ignored.
  for (Integer page = std::max(0, aFromPage); CacheRecordOffset(page) + CacheRecordSize() <= CacheStream()->Size(); ++page) {
    Byte record[StateRecordSize];
    if (!ReadCacheRecord(page, record)) continue;
    TStateReader in(record + StateRecordSize - 2 * 20);
    TppPipelineSnapshot primary = in.Snapshot(), detail = in.Snapshot();
    ReleaseSnapshot(primary);
    ReleaseSnapshot(detail);
  }
}
