/*
 * Implements a container inside a report band that draws a rectangle and prints child components
 * within it. Children are kept in front-to-back order in one vector, deleted with the container,
 * and moved along when its bounds change. For generation, Init sorts them into four lists, which
 * Generate then prints in turn, noting where to resume if a child does not finish. Where the
 * content must stay whole, the page and the children's state are captured first and put back on
 * overflow. Resume data, partial adjustment and the kept-together flag are carried between pages
 * in a fixed-size cache record.
 */
#include "report/engine/Region.h"

#include <algorithm>
#include <cstring>

#include "report/engine/Band.h"
#include "report/engine/Cache.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"

TppCustomRegion::TppCustomRegion(TComponent* AOwner)
    : TppStretchable(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  SetDrawCommandClass(TppDrawShape::StaticClass());
  // This size must cover every byte SaveStateToCache writes, including the nine it places after
  // the stretchable part.
  SetCacheRecordSize(RegionRecordSize);
  pen_->OnChange = [this](TObject*) { GraphicChanged(); };
  brush_->OnChange = [this](TObject*) { GraphicChanged(); };
}

// The handlers capture this, so they are dropped before the pen and brush members are destroyed.
TppCustomRegion::~TppCustomRegion() {
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
}

void TppCustomRegion::BeforeDestruction() {
  Destroying();
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
  // The pointer is cleared and the link cut before the delete, so Notify has nothing left to match
  // while the manager goes away.
  if (cacheManager_) {
    TppCacheManager* manager = cacheManager_;
    cacheManager_ = nullptr;
    RemoveNotify(manager);
    delete manager;
  }
  // The children live as long as the region: last to first.
  while (!children_.empty()) {
    // Each child leaves the vector and the lists before it is deleted. A removal notice arriving
    // during the delete then finds no entry, and this loop stays the only code shrinking the
    // vector.
    TppComponent* child = children_.back();
    children_.pop_back();
    for (auto& list : lists_) list.erase(std::remove(list.begin(), list.end(), child), list.end());
    delete child;
  }
  inherited::BeforeDestruction();
}

// ---- children ----

int TppCustomRegion::IndexOfRegionChild(const TppComponent* aChild) const {
  auto it = std::find(children_.begin(), children_.end(), aChild);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

// Null, the region itself and a child already present are ignored. The child gets the region's
// band before it is stored, because the later reordering works on the band's object list. During
// loading the method stops after linking, so children keep the order in which they were read.
void TppCustomRegion::AddRegionChild(TppComponent* aChild) {
  if (!aChild || aChild == this || IndexOfRegionChild(aChild) >= 0) return;
  if (aChild->Band() != Band()) aChild->SetBand(Band());
  children_.push_back(aChild);
  AddNotify(aChild);
  if (IsReadingOrLoading() || aChild->IsLoading()) return;
  MoveChildToFront(aChild);
  // A child's used space extends the region only while the region itself stretches (see
  // GenerateChildList), so a stretching child switches that on.
  if (auto* stretchable = dynamic_cast<TppStretchable*>(aChild); stretchable && stretchable->Stretch() && !Stretch())
    SetStretch(true);
}

// Unlinks the child without deleting it; from here on the region no longer frees it. The
// generation lists and maxStretchable_ hold plain pointers, so they are purged as well.
void TppCustomRegion::RemoveRegionChild(TppComponent* aChild) {
  auto it = std::find(children_.begin(), children_.end(), aChild);
  if (it == children_.end()) return;
  children_.erase(it);
  for (auto& list : lists_) list.erase(std::remove(list.begin(), list.end(), aChild), list.end());
  if (maxStretchable_ == aChild) maxStretchable_ = nullptr;
  RemoveNotify(aChild);
  ReportChanged();
}

void TppCustomRegion::MoveRegionChild(TppComponent* aChild, bool aToFront) {
  if (aToFront) MoveChildToFront(aChild);
  else MoveChildToBack(aChild);
}

// Works only for a present child and a region that has a band. The end of children_ is the front,
// and BuildLists later turns these positions into z-order, so the vector and the band's object
// list are both changed here.
void TppCustomRegion::MoveChildToFront(TppComponent* aChild) {
  TppBand* band = Band();
  auto it = std::find(children_.begin(), children_.end(), aChild);
  if (!band || it == children_.end()) return;
  if (!aChild->Band()) aChild->SetBand(band);
  children_.erase(it);
  children_.push_back(aChild);
  const int at = band->IndexOfObject(aChild);
  const int target = band->IndexOfObject(this) + GetObjectCount();
  band->MoveObject(at, at < target ? target - 1 : target);
}

void TppCustomRegion::MoveChildToBack(TppComponent* aChild) {
  TppBand* band = Band();
  auto it = std::find(children_.begin(), children_.end(), aChild);
  if (!band || it == children_.end()) return;
  if (!aChild->Band()) aChild->SetBand(band);
  children_.erase(it);
  children_.insert(children_.begin(), aChild);
  const int at = band->IndexOfObject(aChild);
  // The target is the slot right after the region. With the region at 2 the target is 3: a child
  // at 5 moves to 3, while a child at 0 moves to 2, because taking it out first shifts the region
  // down to 1.
  const int target = band->IndexOfObject(this) + 1;
  band->MoveObject(at, at < target ? target - 1 : target);
}

void TppCustomRegion::BringToFront() {
  if (TppBand* band = Band()) band->BringObjectToFront(this);
  // Iterates over a copy because each move reorders children_. Going first to last, with each
  // child put in front of the previous one, leaves their relative order unchanged.
  for (TppComponent* child : std::vector<TppComponent*>(children_)) MoveChildToFront(child);
  PropertyChanged();
}

void TppCustomRegion::SendToBack() {
  if (TppBand* band = Band()) band->SendObjectToBack(this);
  const std::vector<TppComponent*> children = children_;
  // Runs in reverse because each child is put at the very back: for A, B, C the moves C, B, A end
  // in A, B, C again.
  for (auto it = children.rbegin(); it != children.rend(); ++it) MoveChildToBack(*it);
  PropertyChanged();
}

TppComponent* TppCustomRegion::GetNextSibling() const {
  TppBand* band = Band();
  if (!band) return nullptr;
  for (int i = band->IndexOfObject(this) + 1; i < band->GetObjectCount(); ++i)
    if (band->GetObject(i)->Region() != this) return band->GetObject(i);
  return nullptr;
}

void TppCustomRegion::SetBand(TppBand* aBand) {
  inherited::SetBand(aBand);
  if (IsDestroying()) return;
  // Children follow the region to its new band, except during destruction, when BeforeDestruction
  // deals with them.
  for (TppComponent* child : std::vector<TppComponent*>(children_)) child->SetBand(aBand);
}

void TppCustomRegion::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  for (TppComponent* child : std::vector<TppComponent*>(children_)) Proc(child);
}

// Handles objects freed elsewhere: a cache manager or child that announces its removal is
// forgotten in every place that holds a pointer to it.
void TppCustomRegion::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == cacheManager_) cacheManager_ = nullptr;
  if (auto* child = dynamic_cast<TppComponent*>(aCommunicator)) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
      children_.erase(it);
      for (auto& list : lists_) list.erase(std::remove(list.begin(), list.end(), child), list.end());
      if (maxStretchable_ == child) maxStretchable_ = nullptr;
    }
  }
}

// ---- moving the children with the region ----

void TppCustomRegion::RecordPosition() { lastPosition_ = ppRect(mmLeft(), mmTop(), mmWidth(), mmHeight()); }

void TppCustomRegion::MoveChildren() {
  // Without a recorded position of nonzero size there is nothing to measure a shift from.
  if (IsReadingOrLoading() || lastPosition_.Right == 0 || lastPosition_.Bottom == 0) return;
  const TRect now = ppRect(mmLeft(), mmTop(), mmWidth(), mmHeight());
  if (now.Left == lastPosition_.Left && now.Top == lastPosition_.Top && now.Right == lastPosition_.Right &&
      now.Bottom == lastPosition_.Bottom)
    return;
  const bool resized = now.Right != lastPosition_.Right || now.Bottom != lastPosition_.Bottom;
  const TRect last = lastPosition_;
  // Recorded first: moving a child must not move the children again.
  lastPosition_ = now;
  for (TppComponent* child : std::vector<TppComponent*>(children_)) {
    // Keeps each child's offset from the region. If the left edge goes from 1000 to 1500, a child
    // at 1200 goes to 1700. Size is left alone here; AdjustToParent deals with it only after a
    // resize.
    child->SetBounds(now.Left + child->mmLeft() - last.Left, now.Top + child->mmTop() - last.Top, child->mmWidth(),
                     child->mmHeight());
    if (resized) child->AdjustToParent();
  }
}

void TppCustomRegion::BoundsChanged() {
  inherited::BoundsChanged();
  // While designing, children stay put and only the new position is recorded, so a later move
  // during printing is measured from there.
  if (!InDesigner() || IsPrinting()) MoveChildren();
  RecordPosition();
}

void TppCustomRegion::Loaded() {
  inherited::Loaded();
  RecordPosition();
}

// ---- colours and drawing ----

void TppCustomRegion::SetBrush(TBrush* value) {
  if (value && value != brush_.get()) brush_->Assign(value);
  GraphicChanged();
}

void TppCustomRegion::SetPen(TPen* value) {
  if (value && value != pen_.get()) pen_->Assign(value);
  GraphicChanged();
}

// Keeps Transparent in step with the brush: a clear brush means transparent. It calls the
// inherited setter, since the region's own would write back to the brush.
void TppCustomRegion::GraphicChanged() {
  const bool clear = brush_->Style() == bsClear;
  if (clear != Transparent()) inherited::SetTransparent(clear);
  InvalidateDesignControl();
  PropertyChanged();
}

void TppCustomRegion::SetTransparent(bool value) {
  inherited::SetTransparent(value);
  if (IsReadingOrLoading()) return;
  // The inherited flag is already set, so the change event this triggers finds both sides in
  // agreement. Turning transparency off replaces only a clear style; a patterned brush keeps its
  // pattern. During loading the brush stays as read.
  if (value) brush_->SetStyle(bsClear);
  else if (brush_->Style() == bsClear) brush_->SetStyle(bsSolid);
}

void TppCustomRegion::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!shape) return;
  shape->SetBrush(brush_.get());
  shape->SetPen(pen_.get());
  shape->SetShapeType(stRectangle);
  const TRect& r = PrintRect();
  // Half the pen width is taken off on every side, so that a line centred on the edge stays inside
  // the print rectangle. With a width of 4 and a rectangle from 100 to 1100, the shape starts at
  // 102 and is 996 wide.
  const Integer w = pen_->Width() / 2;
  shape->SetLeft(r.Left + w);
  shape->SetTop(r.Top + w);
  shape->SetWidth(r.Right - r.Left - 2 * w);
  shape->SetHeight(r.Bottom - r.Top - 2 * w);
}

// ---- generation ----

void TppCustomRegion::BuildLists() {
  // List 1 takes children that stretch, list 2 those that stretch with the parent, list 3 those
  // that shift with it, and list 0 the rest. The first match wins, so a stretching child that also
  // shifts lands in list 1. Children with a ShiftSource are in no list, so GenerateChildren does
  // not print them, though they still get a z-order.
  for (auto& list : lists_) list.clear();
  for (std::size_t i = 0; i < children_.size(); ++i) {
    TppComponent* child = children_[i];
    child->SetZOrder(static_cast<Integer>(i));
    auto* stretchable = dynamic_cast<TppStretchable*>(child);
    if (stretchable && stretchable->ShiftSource()) continue;
    if (!stretchable && !dynamic_cast<TppCustomComponent*>(child)) continue;
    if (stretchable && stretchable->Stretch()) lists_[1].push_back(child);
    else if (child->StretchWithParent()) lists_[2].push_back(child);
    else if (child->ShiftWithParent()) lists_[3].push_back(child);
    else lists_[0].push_back(child);
  }
}

void TppCustomRegion::Init() {
  inherited::Init();
  // The full height is the starting value; GenerateChildList only ever lowers its working copy
  // towards the topmost unfinished child.
  SetPartialAdjustment(mmHeight());
  BuildLists();
}

void TppCustomRegion::MarkToDraw() {
  inherited::MarkToDraw();
  for (TppComponent* child : children_) child->SetDrawComponent(true);
}

void TppCustomRegion::StartGeneration() {
  inherited::StartGeneration();
  maxStretchable_ = nullptr;
  // A fresh start of the region draws all its children; a continuation keeps their flags.
  const bool fresh = DrawComponent() && !OverFlow() && !PartialGeneration();
  for (TppComponent* child : std::vector<TppComponent*>(children_)) {
    if (fresh) child->SetDrawComponent(true);
    child->StartGeneration();
  }
}

void TppCustomRegion::EndGeneration() {
  inherited::EndGeneration();
  for (TppComponent* child : std::vector<TppComponent*>(children_)) child->EndGeneration();
}

void TppCustomRegion::Generate() {
  const bool keep = KeepTogetherApplies();
  // The snapshot must precede the first child's Print, or RollBack could not tell the region's
  // draw commands from earlier ones.
  if (keep) TakeSnapshot();
  GenerateChildren(listResumeIndex_, resumeIndex_);
  if (keep && OverFlow()) RollBack();
  else if (KeptTogether() && !OverFlow()) SetKeptTogether(false);
}

void TppCustomRegion::TakeSnapshot() {
  TppCustomReport* report = GetReport();
  snapshotCommandCount_ = report ? report->Engine()->Page()->DrawCommandCount() : 0;
  // The manager is created once and reused by later snapshots. Registering for its notices lets
  // Notify clear the pointer if it is freed elsewhere.
  if (!cacheManager_) {
    cacheManager_ = new TppCacheManager(report);
    AddNotify(cacheManager_);
  }
  std::vector<TppCacheable*> cacheables(children_.begin(), children_.end());
  cacheManager_->SetCacheables(cacheables);
  cacheManager_->SaveState(0);
}

void TppCustomRegion::RollBack() {
  if (cacheManager_) cacheManager_->RestoreState(0);
  // The page as it was before the region: nothing it placed stays.
  if (TppCustomReport* report = GetReport()) {
    TppPage* page = report->Engine()->Page();
    // Commands are removed from the end until the earlier count is reached: with 12 before the
    // region and 17 now, indexes 16 down to 12 go. Each is taken off the page before it is
    // deleted.
    while (page->DrawCommandCount() > snapshotCommandCount_) {
      TppDrawCommand* command = page->GetDrawCommand(page->DrawCommandCount() - 1);
      page->RemoveDrawCommand(command);
      delete command;
    }
  }
  ClearDrawList();
  SetSpaceUsed(0);
  SetKeptTogether(true);
  // Must follow RestoreState, which would otherwise overwrite these flags. Together with the
  // zeroed resume indexes it makes the next attempt start with every child from the beginning.
  for (TppComponent* child : children_) {
    child->SetDrawComponent(true);
    child->SetGenerationComplete(false);
  }
  listResumeIndex_ = 0;
  resumeIndex_ = 0;
  SetPartialGeneration(false);
  SetPartialAdjustment(mmHeight());
}

void TppCustomRegion::GenerateChildren(Integer aListIndex, Integer aChildIndex) {
  maxStretchable_ = nullptr;
  nextPartialAdjustment_ = PartialAdjustment();
  Integer lowest = 0;
  // When continuing an overflow from a later list, the plain children of list 0 are printed again
  // from the first one.
  if (OverFlow() && !PartialGeneration() && !lists_[0].empty() && aListIndex > 0) GenerateChildList(0, 0, lowest);
  for (int list = std::max<Integer>(0, aListIndex); list < 4; ++list) {
    if (lists_[list].empty()) continue;
    // Only the list being resumed starts at the saved child. Resuming at list 1, child 2, runs
    // list 1 from 2 and lists 2 and 3 from 0.
    GenerateChildList(list, list == aListIndex ? aChildIndex : 0, lowest);
    if (!allComplete_ && !listIncompleteFound_) {
      listIncompleteFound_ = true;
      listResumeIndex_ = list;
    }
    ProcessMessages();
    // If the region has used no space after its stretching children, the children that depend on
    // the parent's stretch or shift are not tried in this pass.
    if (list == 1 && SpaceUsed() == 0) break;
  }
  // An unfinished stretching child gives overflow without partial generation; any other unfinished
  // child gives partial generation. The final statement then sets overflow for the partial case
  // too. It has to come last, because the partial flag is derived from overflow being off.
  SetOverFlow(continuingChildStretches_);
  SetPartialGeneration(!allComplete_ && !OverFlow());
  if (!PartialGeneration()) SetPartialAdjustment(mmHeight());
  else SetPartialAdjustment(nextPartialAdjustment_);
  if (allComplete_) listResumeIndex_ = resumeIndex_ = 0;
  if (PartialGeneration()) SetOverFlow(true);
}

void TppCustomRegion::GenerateChildList(int aList, Integer aStart, Integer& aLowest) {
  Integer position = CurrentPosition();
  const std::vector<TppComponent*> members = lists_[aList];
  bool anyDrawn = false;
  for (std::size_t i = static_cast<std::size_t>(std::max<Integer>(0, aStart)); i < members.size(); ++i) {
    TppComponent* child = members[i];
    child->Print();
    if (child->SpaceUsed() > 0) {
      NoteOnDrawList(child);
      anyDrawn = true;
    }
    auto* stretchable = dynamic_cast<TppStretchable*>(child);
    if (!child->GenerationComplete()) {
      // Only the first unfinished child sets the resume point and decides whether the continuation
      // counts as a stretch; later ones just lower the adjustment.
      if (!incompleteFound_) {
        incompleteFound_ = true;
        resumeIndex_ = static_cast<Integer>(i);
        continuingChildStretches_ = stretchable && stretchable->Stretch();
      }
      // Keeps the smallest distance from the region's top to an unfinished child. In a region at
      // 1000, unfinished children at 5000 and 3000 give 4000 and then 2000.
      nextPartialAdjustment_ = std::min(nextPartialAdjustment_, child->mmTop() - mmTop());
      allComplete_ = false;
    }
    if (stretchable && !maxStretchable_) maxStretchable_ = child;
    if (CanStretchInParent() && Stretch() && child->SpaceUsed() > 0) {
      // The bottom comes from where the child was printed: a top of 2000 with 1500 used gives
      // 3500. Since aLowest is passed by reference through all lists, maxStretchable_ ends up as
      // the stretchable child reaching lowest overall, not just in this list.
      const Integer bottom = child->PrintRect().Top + child->SpaceUsed();
      position = std::max(position, bottom);
      if (stretchable && bottom > aLowest) {
        aLowest = bottom;
        maxStretchable_ = child;
      }
    }
    ProcessMessages();
  }
  // A partial continuation that drew nothing moves nothing up on the next page.
  if (!anyDrawn && !allComplete_ && PartialGeneration()) nextPartialAdjustment_ = 0;
  // The position only grows. Ending at 3500 in a print rectangle whose top is 500 makes the space
  // used 3000.
  if (position > CurrentPosition()) {
    SetCurrentPosition(position);
    SetSpaceUsed(position - PrintRect().Top);
  }
}

// ---- page state ----

void TppCustomRegion::CacheStateChanged(Integer aPageNo) {
  inherited::CacheStateChanged(aPageNo);
  SetKeptTogether(false);
}

void TppCustomRegion::SaveStateToCache(Integer aPageNo) {
  Byte record[RegionRecordSize] = {};
  PackStretchable(record);
  // After the stretchable part come one flag byte, the list index at offset 1 and the adjustment
  // at offset 5. The integers are copied with memcpy because they sit at unaligned addresses.
  // RestoreStateFromCache reads the same offsets, so both must change together.
  record[StretchableRecordSize] = KeptTogether() ? 1 : 0;
  std::memcpy(record + StretchableRecordSize + 1, &listResumeIndex_, sizeof listResumeIndex_);
  const Integer adjustment = PartialAdjustment();
  std::memcpy(record + StretchableRecordSize + 5, &adjustment, sizeof adjustment);
  WriteCacheRecord(aPageNo, record);
}

void TppCustomRegion::RestoreStateFromCache(Integer aPageNo) {
  Byte record[RegionRecordSize] = {};
  // With no record for the page, the current state is left untouched.
  if (!ReadCacheRecord(aPageNo, record)) return;
  UnpackStretchable(record);
  SetKeptTogether(record[StretchableRecordSize] != 0);
  std::memcpy(&listResumeIndex_, record + StretchableRecordSize + 1, sizeof listResumeIndex_);
  Integer adjustment = 0;
  std::memcpy(&adjustment, record + StretchableRecordSize + 5, sizeof adjustment);
  SetPartialAdjustment(adjustment);
}

// ---- publishing ----

void TppRegion::Publish(TPublisher<TppRegion>& p) {
  p.Property("Brush", &TppRegion::Brush, [](TppRegion& r, TBrush* v) { r.SetBrush(v); });
  p.Property("Pen", &TppRegion::Pen, [](TppRegion& r, TPen* v) { r.SetPen(v); });
  // Reads the stored caption, since Caption() goes through the virtual GetCaption and may return
  // something else.
  p.Property("Caption", &TppRegion::StoredCaption, [](TppRegion& r, const String& v) { r.SetCaption(v); });
  p.Property("ParentHeight", &TppRegion::ParentHeight, [](TppRegion& r, bool v) { r.SetParentHeight(v); })
      .Default(false);
  p.Property("ParentWidth", &TppRegion::ParentWidth, [](TppRegion& r, bool v) { r.SetParentWidth(v); })
      .Default(false);
  p.Property("StretchWithParent", &TppRegion::StretchWithParent,
             [](TppRegion& r, bool v) { r.SetStretchWithParent(v); })
      .Default(false);
  p.Property("Transparent", &TppRegion::Transparent, [](TppRegion& r, bool v) { r.SetTransparent(v); })
      .Default(false);
  p.Property("Visible", &TppRegion::Visible, [](TppRegion& r, bool v) { r.SetVisible(v); }).Default(true);
  PublishStretchableBasics(p);
  PublishComponentBasics(p);
}
