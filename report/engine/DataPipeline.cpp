// The traversal logic of every pipeline: ranges, state, master/detail following and the
// skipping of master records without details. The data itself comes from descendants.
#include "report/engine/DataPipeline.h"

#include <cstdlib>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/DataView.h"
#include "report/engine/LinkRangeIndex.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReaderUtils.h"

// Stores the lowest byte first: 258 becomes 2, 1 and six zeros. Negative values keep their two's
// complement bytes and come back unchanged from ppBookmarkToInteger.
TppBookmark ppIntegerBookmark(Int64 value) {
  TppBookmark bookmark(8, '\0');
  for (int i = 0; i < 8; ++i) bookmark[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bookmark;
}

// Missing high bytes count as zero and bytes after the eighth are ignored, so an empty bookmark
// gives 0. The cast to Byte keeps a char above 127 from spreading its sign over the higher bytes.
Int64 ppBookmarkToInteger(const TppBookmark& bookmark) {
  std::uint64_t value = 0;
  const std::size_t count = bookmark.size() < 8 ? bookmark.size() : 8;
  for (std::size_t i = 0; i < count; ++i)
    value |= static_cast<std::uint64_t>(static_cast<Byte>(bookmark[i])) << (8 * i);
  return static_cast<Int64>(value);
}

namespace {

// Data views belong to the data-access designer, above this library: known by class name.
bool ppIsDataView(const TComponent* component) { return dynamic_cast<const TdaDataView*>(component) != nullptr; }

}  // namespace

TppDataPipeline::TppDataPipeline(TComponent* AOwner) : TppRelative(AOwner) {
  // Lets the master's moves through to EventNotify, which passes them on as a master record
  // change.
  EventNotifies().Include(ppEvent::PipelineRecordPositionChange);
}

TppDataPipeline::~TppDataPipeline() {
  // Marks the object as destroying before anything else, so that NotifyingSuppressed holds from
  // here on. The master must then drop this listener, or it would later call a deleted detail.
  Destroying();
  if (master_) master_->RemoveEventNotify(this);
  master_ = nullptr;
}

// ---- properties ------------------------------------------------------------------------

bool TppDataPipeline::Loading() const {
  const TComponentStateSet state = ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading);
}

bool TppDataPipeline::IsInMasterChain(const TppDataPipeline* pipeline) const {
  // A chain that already loops (it cannot, but a stream could try) ends after one round.
  int guard = 0;
  for (const TppDataPipeline* m = master_; m && guard < 10000; m = m->master_, ++guard)
    if (m == pipeline) return true;
  return false;
}

void TppDataPipeline::SetMasterDataPipeline(TppDataPipeline* value) {
  // Rejects loops silently. If C follows B and B follows A, making C the master of A finds A in
  // C's chain and leaves the old master in place.
  if (value == this || (value && value->IsInMasterChain(this))) return;
  if (master_) master_->RemoveEventNotify(this);
  master_ = value;
  // Field links have no meaning without a master. While loading they are kept, because
  // ResolveMasterByName may still supply the master.
  if (!value && !Loading()) FreeMasterFieldLinks();
  if (master_) master_->AddEventNotify(this);
}

void TppDataPipeline::SetMoveBy(Integer value) {
  moveBy_ = value;
  DataChanged();
}

void TppDataPipeline::SetRangeBegin(TppRangeBeginType value) {
  rangeBegin_ = value;
  // During loading the step is not derived again; afterwards a change of either range end replaces
  // a step set through SetMoveBy.
  if (!Loading()) UpdateMoveBy();
}

void TppDataPipeline::SetRangeEnd(TppRangeEndType value) {
  rangeEnd_ = value;
  if (!Loading()) UpdateMoveBy();
}

void TppDataPipeline::UpdateMoveBy() {
  // The range runs backward when it ends at the first record, or starts at the last and ends
  // elsewhere. Starting at the last with a count of 5 gives -1; starting and ending at the last
  // gives 1.
  if (rangeEnd_ == reFirstRecord || (rangeBegin_ == rbLastRecord && rangeEnd_ != reLastRecord))
    moveBy_ = -1;
  else
    moveBy_ = 1;
  DataChanged();
}

void TppDataPipeline::SetRangeEndCount(Integer value) {
  rangeEndCount_ = value;
  DataChanged();
}

void TppDataPipeline::SetSkipWhenNoRecords(bool value) {
  skipWhenNoRecords_ = value;
  DataChanged();
}

void TppDataPipeline::SetUserName(const String& aUserName) {
  inherited::SetUserName(aUserName);
  // Remembers the streamed name when the inherited setter did not take it during loading.
  if (Loading() && UserName() != aUserName) streamedUserName_ = aUserName;
}

void TppDataPipeline::SetRecordIndex(Integer value) {
  // A detail already flagged at its last record keeps its index.
  if (IsDetail() && (state_ & ppdaLastRecord)) return;
  recordIndex_ = value;
}

void TppDataPipeline::ResolveMasterByName(TppDataPipelineList* list) {
  // An unsuccessful search leaves the pending name in place, so a later call with a fuller list
  // can still connect the master.
  if (master_ || pendingMasterName_.empty() || !list) return;
  if (TppDataPipeline* found = list->FindByComponentName(pendingMasterName_)) SetMasterDataPipeline(found);
}

TComponent* TppDataPipeline::GetDataView() const { return ppIsDataView(Parent()) ? Parent() : nullptr; }

void TppDataPipeline::SetDataView(TComponent* value) {
  auto* view = dynamic_cast<TppRelative*>(value);
  if (!view || !ppIsDataView(view)) return;
  // HasParent answers true while this flag is set, since the parent is not in place until
  // SetParent has done its work. The flag is cleared on exceptions too, or HasParent would stay
  // true without a view.
  acceptingDataView_ = true;
  try {
    SetParent(view);
  } catch (...) {
    acceptingDataView_ = false;
    throw;
  }
  acceptingDataView_ = false;
}

// ---- navigation --------------------------------------------------------------------------

void TppDataPipeline::FireEvent(const TNotifyEvent& handler, Integer eventId) {
  handler.CallIfAssigned(this);
  SendEventNotify(this, eventId, nullptr);
}

void TppDataPipeline::Open() {
  OpenData();
  // The state is refreshed before the event so that handlers see the flags of the opened data.
  UpdateState();
  FireEvent(OnOpen, ppEvent::PipelineOpen);
}

void TppDataPipeline::Close() {
  // Closing the data tells the pipeline its data closed, which would close it again.
  if (closing_) return;
  closing_ = true;
  try {
    // Sent while the data is still open, so listeners can do their last reads.
    SendEventNotify(this, ppEvent::PipelineBeforeClose, nullptr);
    CloseData();
    state_ = 0;
    DataChanged();
    FireEvent(OnClose, ppEvent::PipelineClose);
  } catch (...) {
    closing_ = false;
    throw;
  }
  closing_ = false;
}

void TppDataPipeline::First() {
  // Both values feed the end tests in GetEOF, so they are reset before any positioning or
  // skipping.
  dataTraversed_ = false;
  traversalCount_ = 0;
  const bool detail = IsDetail();
  if (!detail) recordIndex_ = 0;
  // An empty pipeline neither moves nor fires OnFirst.
  if (state_ & ppdaNoRecords) return;
  switch (rangeBegin_) {
    case rbFirstRecord:
      if (detail) GotoFirstDetail();
      else CursorFirst();
      SkipForward();
      break;
    case rbLastRecord:
      if (detail) GotoLastDetail();
      else CursorLast();
      SkipBackward();
      break;
    case rbCurrentRecord:
      if (!currentRecordBookmark_.empty()) GotoBookmark(currentRecordBookmark_);
      break;
  }
  if (detail) {
    // For a detail, matching the master decides: the first-record flag is added only if
    // positioning found records and the skip check passes.
    if (!(state_ & ppdaNoRecords)) state_ |= AnyDetailHasRecords() ? ppdaFirstRecord : ppdaNoRecords;
  } else if (GetEOF()) {
    state_ |= ppdaNoRecords;
  } else {
    UpdateState();
    // Added by hand because skipping may have moved the cursor off its beginning, where
    // UpdateState no longer reports a first record.
    state_ |= ppdaFirstRecord;
  }
  FireEvent(OnFirst, ppEvent::PipelineFirst);
}

void TppDataPipeline::Next() {
  if (!GetEOF() && !BothRangeEndsCurrent()) {
    if (IsDetail()) MoveDetailBy(moveBy_);
    else MoveCursor(moveBy_);
  }
  // Set even when the cursor did not move: a range limited to the current record reaches its end
  // through this flag and the count. With rangeEndCount_ 3, the third call raises the count to 3
  // and GetEOF turns true.
  dataTraversed_ = true;
  ++traversalCount_;
  SkipForward();
  UpdateState();
  FireEvent(OnNext, ppEvent::PipelineNext);
}

// Steps against moveBy_, so in a backward range this moves toward the end of the data.
void TppDataPipeline::Prior() {
  if (!GetBOF() && !BothRangeEndsCurrent()) {
    if (IsDetail()) MoveDetailBy(-moveBy_);
    else MoveCursor(-moveBy_);
  }
  --traversalCount_;
  SkipBackward();
  UpdateState();
  FireEvent(OnPrior, ppEvent::PipelinePrior);
}

void TppDataPipeline::Last() {
  const bool detail = IsDetail();
  // The last index is known only after GetEOF has met the end once since PrepareTraversal; until
  // then the index is left alone.
  if (!detail && lastRecordIndex_ > 0) recordIndex_ = lastRecordIndex_;
  if (state_ & ppdaNoRecords) return;
  switch (rangeEnd_) {
    case reFirstRecord:
      if (detail) GotoFirstDetail();
      else CursorFirst();
      SkipForward();
      break;
    case reLastRecord:
      if (detail) GotoLastDetail();
      else CursorLast();
      SkipBackward();
      break;
    case reCurrentRecord:
      if (!currentRecordBookmark_.empty()) GotoBookmark(currentRecordBookmark_);
      break;
    case reCount:
      // The end of a counted range can be found only by walking it, so the First and Next events
      // fire on the way. If the data runs out early, Next stops moving but still counts, and the
      // loop ends.
      First();
      while (traversalCount_ < rangeEndCount_) Next();
      break;
  }
  UpdateState();
  state_ |= ppdaLastRecord;
  FireEvent(OnLast, ppEvent::PipelineLast);
}

void TppDataPipeline::MoveCursor(Integer n) {
  // Holds back DataChanged during the move; finish then sends a single notice, after a failed move
  // as well, so the flag cannot stay set.
  moving_ = true;
  auto finish = [this] {
    moving_ = false;
    DataChanged();
    DoOnRecordPositionChange();
  };
  try {
    if (n == 0 && recordIndex_ == 0) CursorFirst();
    // The index follows the distance really moved and counts in traversal order. With moveBy_ -1,
    // a move of -1 raises it by 1 and a move of +1 lowers it by 1; a request for 3 that moves 2
    // changes it by 2.
    const Integer moved = std::abs(CursorMoveBy(n));
    const bool forward = moveBy_ >= 0 ? n > 0 : n <= 0;
    recordIndex_ += forward ? moved : -moved;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

bool TppDataPipeline::GetBOF() {
  if (IsDetail()) {
    // GetEOF answers true here as well, and UpdateState reads both together as no records.
    if (noDetailMatch_) return true;
    switch (rangeBegin_) {
      case rbFirstRecord: return DetailAtRangeStart();
      case rbLastRecord: return DetailAtRangeEnd();
      case rbCurrentRecord: return !dataTraversed_;
    }
    return false;
  }
  switch (rangeBegin_) {
    case rbFirstRecord: return CursorBOF();
    case rbLastRecord: return CursorEOF();
    case rbCurrentRecord: {
      if (dataTraversed_) return false;
      // With no step taken yet, a range of just the current record, or a cursor at its beginning,
      // is at the start. Otherwise the position is compared with the bookmark: going forward,
      // position 5 or less counts as the start for bookmark 5, and 7 does not.
      if (rangeEnd_ == reCurrentRecord || CursorBOF()) return true;
      TppBookmark current = GetBookmark();
      const Integer comparison = CompareBookmarks(current, currentRecordBookmark_);
      FreeBookmark(current);
      return moveBy_ > 0 ? comparison <= 0 : comparison >= 0;
    }
  }
  return false;
}

bool TppDataPipeline::GetEOF() {
  if (IsDetail()) {
    if (noDetailMatch_) return true;
    switch (rangeEnd_) {
      case reFirstRecord: return DetailAtRangeStart();
      case reLastRecord: return DetailAtRangeEnd();
      // A detail range of the current record ends after exactly one step.
      case reCurrentRecord: return traversalCount_ == 1;
      case reCount:
        return traversalCount_ >= rangeEndCount_ || (moveBy_ > 0 && DetailAtRangeEnd()) ||
               (moveBy_ < 0 && DetailAtRangeStart());
    }
    return false;
  }
  bool result = false;
  switch (rangeEnd_) {
    case reFirstRecord: result = CursorBOF(); break;
    case reLastRecord: result = CursorEOF(); break;
    case reCurrentRecord: {
      // Before any step, this range has ended only if the data is empty.
      result = (CursorEOF() && CursorBOF()) || dataTraversed_;
      // When the range starts elsewhere, the current record still belongs to it: going forward to
      // bookmark 5, position 5 continues and 6 ends the range.
      if (dataTraversed_ && rangeBegin_ != rbCurrentRecord && !CursorEOF()) {
        TppBookmark current = GetBookmark();
        const Integer comparison = CompareBookmarks(current, currentRecordBookmark_);
        FreeBookmark(current);
        result = moveBy_ > 0 ? comparison > 0 : comparison < 0;
      }
      break;
    }
    case reCount:
      result = traversalCount_ >= rangeEndCount_ || (moveBy_ > 0 && CursorEOF()) || (moveBy_ < 0 && CursorBOF());
      break;
  }
  // Testing for the end also records the index of the first end met; -1 means unknown, and
  // PrepareTraversal restores it.
  if (result && lastRecordIndex_ == -1) lastRecordIndex_ = recordIndex_;
  return result;
}

bool TppDataPipeline::DetailAtRangeStart() {
  // Both range tests answer true when the master is empty, which makes the detail empty too.
  if (master_->State() & ppdaNoRecords) return true;
  Integer first = -1;
  // A range already recorded for this master record avoids comparing keys. If its first detail
  // index is 10, index 9 lies before the range; without an entry, CompareToMaster decides.
  if (linkRangeIndex_ && linkRangeIndex_->FirstIndex(master_->RecordIndex(), first) && first >= 0)
    return CursorBOF() || noDetailMatch_ || recordIndex_ < first;
  return CursorBOF() || noDetailMatch_ || CompareToMaster() < 0;
}

bool TppDataPipeline::DetailAtRangeEnd() {
  if (master_->State() & ppdaNoRecords) return true;
  Integer last = -1;
  if (linkRangeIndex_ && linkRangeIndex_->LastIndex(master_->RecordIndex(), last) && last >= 0)
    return CursorEOF() || noDetailMatch_ || recordIndex_ > last;
  return CursorEOF() || noDetailMatch_ || CompareToMaster() > 0;
}

void TppDataPipeline::UpdateState() {
  // The flags are rebuilt from nothing, so First and Last must add theirs after this call. An
  // inactive or dying pipeline ends with no flags.
  state_ = 0;
  if (IsDestroying() || !GetActive()) return;
  const bool bof = GetBOF();
  const bool eof = GetEOF();
  if (bof && eof) state_ = ppdaNoRecords;
  else if (bof) state_ = ppdaFirstRecord;
  else if (eof) state_ = ppdaLastRecord;
}

void TppDataPipeline::DoOnTraversal() { FireEvent(OnTraversal, ppEvent::PipelineTraversal); }

void TppDataPipeline::CursorFirst() { DoOnRecordPositionChange(); }

void TppDataPipeline::CursorLast() { DoOnRecordPositionChange(); }

void TppDataPipeline::DoOnRecordPositionChange() {
  // A detail stays silent until PrepareLinks has finished, since its initial CursorFirst is not a
  // move listeners should follow.
  if (IsDetail() && !detailReady_) return;
  FireEvent(OnRecordPositionChange, ppEvent::PipelineRecordPositionChange);
}

void TppDataPipeline::DoOnMasterRecordPositionChange() {
  FireEvent(OnMasterRecordPositionChange, ppEvent::PipelineMasterRecordPositionChange);
}

void TppDataPipeline::DoOnGotoBookmark() {
  FireEvent(OnGotoBookmark, ppEvent::PipelineGotoBookmark);
  DoOnRecordPositionChange();
}

void TppDataPipeline::GotoBookmark(const TppBookmark& bookmark) {
  (void)bookmark;
  DoOnGotoBookmark();
}

// The order is meaningful for bookmarks in the layout of ppIntegerBookmark.
Integer TppDataPipeline::CompareBookmarks(const TppBookmark& a, const TppBookmark& b) {
  const Int64 x = ppBookmarkToInteger(a);
  const Int64 y = ppBookmarkToInteger(b);
  if (x == y) return 0;
  return x < y ? -1 : 1;
}

// ---- skipping master records without details ---------------------------------------------

void TppDataPipeline::PrepareLinks() {
  detailReady_ = false;
  if (IsDetail()) {
    if (GetActive()) CursorFirst();
    recordIndex_ = 0;
    noDetailMatch_ = false;
    // -1 marks the cached keys as not yet read for any record; the value lists get one empty slot
    // per link.
    detailKeyReadIndex_ = -1;
    masterKeyReadIndex_ = -1;
    detailKeyValues_.assign(static_cast<std::size_t>(GetLinkCount()), Variant());
    masterKeyValues_.assign(static_cast<std::size_t>(GetLinkCount()), Variant());
    keyValuesPrepared_ = true;
    if (linkRangeIndex_) linkRangeIndex_->Clear();
    else linkRangeIndex_ = std::make_unique<TppLinkRangeIndex>();
  }
  detailReady_ = true;
}

void TppDataPipeline::ResetLinks() {
  // Undoes PrepareLinks and, with detailReady_ false, silences a detail until it is prepared
  // again.
  recordIndex_ = -1;
  detailReady_ = false;
  if (!IsDetail()) return;
  noDetailMatch_ = false;
  detailKeyReadIndex_ = -1;
  masterKeyReadIndex_ = -1;
  detailKeyValues_.clear();
  masterKeyValues_.clear();
  keyValuesPrepared_ = false;
  linkRangeIndex_.reset();
}

void TppDataPipeline::PrepareTraversal(TppDataPipelineList* list) {
  PrepareLinks();
  dataTraversed_ = false;
  lastRecordIndex_ = -1;
  detailPipelines_.clear();
  BuildDetailList(list);
  // One detail that does not ask for skipping turns it off for the whole master, because a master
  // record without rows in that detail must still be traversed.
  for (TppDataPipeline* detail : detailPipelines_)
    if (!detail->SkipWhenNoRecords()) {
      detailPipelines_.clear();
      break;
    }
  skipCheck_ = !detailPipelines_.empty();
}

void TppDataPipeline::BuildDetailList(TppDataPipelineList* list) {
  detailPipelines_.clear();
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TppDataPipeline* pipeline = list->GetPipeline(i);
    if (!pipeline || pipeline == this || pipeline->MasterDataPipeline() != this) continue;
    AddDetailPipeline(pipeline);
  }
}

void TppDataPipeline::AddDetailPipeline(TppDataPipeline* detail) {
  if (!detail || HasDetailPipeline(detail)) return;
  detailPipelines_.push_back(detail);
  // The detail's removal must reach Notify, which erases the pointer from this list.
  AddNotify(detail);
}

bool TppDataPipeline::HasDetailPipeline(const TppDataPipeline* detail) const {
  for (const TppDataPipeline* p : detailPipelines_)
    if (p == detail) return true;
  return false;
}

// Without a skip check each master record is accepted. Otherwise one detail is enough, if it has
// records and its current one matches this master, so details must already have followed the
// master's move.
bool TppDataPipeline::AnyDetailHasRecords() {
  if (!skipCheck_) return true;
  for (TppDataPipeline* detail : detailPipelines_)
    if (!(detail->State() & ppdaNoRecords) && (!detail->IsDetail() || detail->CompareToMaster() == 0)) return true;
  return false;
}

// Leaves the traversal count alone and fires no OnNext, so skipped records do not use up a counted
// range: with a count of 3, two skipped masters still leave three to visit.
void TppDataPipeline::StepForward() {
  if (!BothRangeEndsCurrent()) {
    if (IsDetail()) MoveDetailBy(moveBy_);
    else MoveCursor(moveBy_);
  }
  UpdateState();
}

void TppDataPipeline::StepBackward() {
  if (!BothRangeEndsCurrent()) {
    if (IsDetail()) MoveDetailBy(-moveBy_);
    else MoveCursor(-moveBy_);
  }
  UpdateState();
}

void TppDataPipeline::SkipForward() {
  while (!AnyDetailHasRecords()) {
    if (GetEOF()) break;
    StepForward();
    // Besides marking movement, this ends the loop when both range ends are the current record:
    // StepForward does not move then, and GetEOF turns true through this flag.
    dataTraversed_ = true;
  }
}

void TppDataPipeline::SkipBackward() {
  while (!AnyDetailHasRecords()) {
    if (GetBOF()) break;
    StepBackward();
  }
}

// ---- fields by name ------------------------------------------------------------------------

Integer TppDataPipeline::IndexOfFieldName(const String& name) {
  // Names are compared without regard to case; -1 means not found or no field names available.
  TStringList names;
  if (!GetFieldNames(&names)) return -1;
  for (int i = 0; i < names.Count(); ++i)
    if (AnsiSameText(names[i], name)) return i;
  return -1;
}

Variant TppDataPipeline::GetFieldValueByAlias(const String& alias) {
  const String name = GetFieldName(alias);
  Variant value = GetFieldValue(name);
  // Null, unset and empty string values are replaced by a neutral value of the field's type:
  // false, 0 or an empty string. Types not listed return the value as it was read.
  if (!value.IsNull() && !value.IsEmpty() && !(value.VarType() == varString && value.AsString().empty())) return value;
  switch (GetFieldDataType(name)) {
    case dtBoolean: return Variant(false);
    case dtDate: case dtTime: case dtDateTime: case dtInteger: case dtSingle: case dtDouble: case dtExtended:
    case dtCurrency: case dtLongint:
      return Variant(Integer(0));
    case dtChar: case dtString: case dtMemo: return Variant(String());
    default: return value;
  }
}

// ---- notifications -------------------------------------------------------------------------

bool TppDataPipeline::NotifyingSuppressed() const {
  const TComponentStateSet state = ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying) ||
         FreeingChildren() || GetCreatingFields();
}

void TppDataPipeline::DataChanged() {
  // During a cursor move the notice is dropped, since MoveCursor sends its own when done.
  if (NotifyingSuppressed() || moving_) return;
  UpdateState();
  SendNotify(ppopDataChange);
  SendEventNotify(this, ppEvent::PipelineDataChange, nullptr);
  OnDataChange.CallIfAssigned(this);
}

void TppDataPipeline::DataSourceChanged() {
  if (NotifyingSuppressed()) return;
  SendNotify(ppopDataSourceChange);
  SendEventNotify(this, ppEvent::PipelineDataSourceChange, nullptr);
}

void TppDataPipeline::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // Without this the detail would keep a dangling master pointer; its links go with the master.
  if (aCommunicator == master_) {
    master_ = nullptr;
    FreeMasterFieldLinks();
  }
  for (auto it = detailPipelines_.begin(); it != detailPipelines_.end();)
    it = *it == aCommunicator ? detailPipelines_.erase(it) : it + 1;
}

void TppDataPipeline::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // Position changes from other senders, including this pipeline itself, are not treated as master
  // moves.
  if (aEventID == ppEvent::PipelineRecordPositionChange && master_ && aSender == master_)
    DoOnMasterRecordPositionChange();
}

// ---- streaming -----------------------------------------------------------------------------

bool TppDataPipeline::HasParent() const { return acceptingDataView_ || GetDataView() != nullptr; }

TComponent* TppDataPipeline::GetParentComponent() const { return GetDataView(); }

void TppDataPipeline::SetParentComponent(TComponent* Value) {
  if (ppIsDataView(Value)) SetDataView(Value);
}

void TppDataPipeline::ReadState(TReader* Reader) {
  // The master may live in another module: keep its name, found again after loading.
  String masterName;
  TppHReaderUtils::GetIdentPropValue(*Reader, "MasterDataPipeline", masterName);
  // A stream without the property leaves an earlier pending name untouched.
  if (!masterName.empty()) pendingMasterName_ = masterName;
  inherited::ReadState(Reader);
}

void TppDataPipeline::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  bool hasData = master_ != nullptr;
  if (hasData) {
    auto* ancestor = dynamic_cast<TppDataPipeline*>(Filer->Ancestor());
    if (ancestor) {
      const String mine = master_->Name();
      // For an inherited component the name is written only if it differs from the ancestor's,
      // whose master may itself still be pending and known by name alone.
      const String theirs = ancestor->master_ ? ancestor->master_->Name() : ancestor->pendingMasterName_;
      hasData = mine != theirs;
    }
  }
  // Reading stores just the name; ResolveMasterByName makes the connection once a pipeline list is
  // available.
  Filer->DefineProperty(
      "MasterDataPipelineName", [this](TReader& reader) { pendingMasterName_ = reader.ReadString(); },
      [this](TWriter& writer) { writer.WriteString(master_ ? master_->Name() : pendingMasterName_); }, hasData);
}
