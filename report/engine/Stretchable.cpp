/*
 * Places a component on the page, lets a descendant lay out its content, then prints the
 * components that shift after it. Print runs CalcLayout, which reads the band's or region's
 * progress through ReadParent, settles the top, the lower limit and the height, and calls the
 * virtual Generate; GenerateShifters carries on from the height reached. CalcTop has to come
 * first, because it sets the pageBottom_ that the later steps use. Work left at the end of a page
 * is carried over by OverFlow, partialGeneration_ and resumeIndex_, which are also saved in the
 * page record. Turning Stretch on outside loading, or setting a shift target, switches the parent
 * modes off.
 */
#include "report/engine/Stretchable.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/components/Reader.h"
#include "report/engine/BandLayout.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Answers the layout only while it is generating. Callers take null as "no generation running" and
// fall back to the band's own measures.
TppBandLayout* StretchableLayout(TppBand* aBand) {
  TppBandLayout* layout = aBand ? aBand->GetLayout() : nullptr;
  return layout && layout->Generating() ? layout : nullptr;
}

}  // namespace

TppStretchable::TppStretchable(TComponent* AOwner) : TppComponent(AOwner) {
  SetAutoSize(false);
  SetWordWrap(false);
  SetmmHeight(ppToMMThousandths(utScreenPixels, 1, nullptr, 89));
  SetmmWidth(ppToMMThousandths(utScreenPixels, 0, nullptr, 185));
  SetCacheRecordSize(StretchableRecordSize);
}

void TppStretchable::BeforeDestruction() {
  Destroying();
  if (shiftRelativeTo_) {
    shiftRelativeTo_->RemoveShifter(this);
    shiftRelativeTo_ = nullptr;
  }
  // A copy, because each SetShiftRelativeTo(nullptr) calls back into RemoveShifter and erases from
  // shifters_ during the loop.
  const std::vector<TppStretchable*> shifters = shifters_;
  for (TppStretchable* shifter : shifters) shifter->SetShiftRelativeTo(nullptr);
  inherited::BeforeDestruction();
}

// ---- properties ----

void TppStretchable::SwitchParentModesOff() {
  // The inherited setters: these overrides would clear the target and Stretch again.
  TppComponent::SetReprintOnOverFlow(false);
  TppComponent::SetShiftWithParent(false);
  TppComponent::SetStretchWithParent(false);
}

void TppStretchable::SetStretch(bool value) {
  if (stretch_ == value) return;
  // While reading, the flag is stored alone, so a streamed value neither clears the parent modes
  // nor changes the region or band.
  if (IsReadingOrLoading()) {
    stretch_ = value;
    return;
  }
  // The refusal is silent: no error is raised and Stretch() still reads true.
  if (!value && !shifters_.empty()) return;
  stretch_ = value;
  if (value) {
    SwitchParentModesOff();
    // Growth must be possible all the way up. A region that does not stretch is switched on and
    // passes the request outward itself; with no region, or one that stretches already, a static
    // band becomes dynamic.
    auto* region = dynamic_cast<TppStretchable*>(Region());
    if (region && !region->Stretch()) region->SetStretch(true);
    else if (Band() && Band()->PrintHeight() == phStatic) Band()->SetPrintHeight(phDynamic);
  }
  ReportChanged();
  PropertyChanged();
}

void TppStretchable::SetKeepTogether(bool value) {
  keepTogether_ = value;
  ReportChanged();
  PropertyChanged();
}

// Reading can change the component: a target in another band is dropped through the setter, with
// its change notices. During writing the link is left as it is. Code that only follows links uses
// the field instead.
TppStretchable* TppStretchable::ShiftRelativeTo() {
  if (shiftRelativeTo_ && !ComponentState().Contains(csWriting) && shiftRelativeTo_->Band() != Band())
    SetShiftRelativeTo(nullptr);
  return shiftRelativeTo_;
}

bool TppStretchable::CanShiftRelativeTo(TppStretchable* aTarget) {
  if (!aTarget) return true;
  if (aTarget == this) return false;
  // Two components outside any region both have a null Region(), so the first test keeps them from
  // being refused as neighbours.
  if (Region() && aTarget->Region() == Region()) return false;
  // A chain that loops without passing here must still end.
  std::set<TppStretchable*> visited;
  // Walks the chain of targets from the candidate. If A shifts after B and B after C, then C
  // asking for A visits A, B and finally itself, and is refused.
  for (TppStretchable* link = aTarget; link; link = link->shiftRelativeTo_) {
    if (link == this) return false;
    if (!visited.insert(link).second) break;
  }
  return true;
}

void TppStretchable::SetShiftRelativeTo(TppStretchable* aTarget) {
  if (aTarget == shiftRelativeTo_) return;
  // Checked before anything is touched, so the old link survives the exception.
  if (!CanShiftRelativeTo(aTarget)) throw EInvalidPropertyError(ppLoadStr(342));
  if (shiftRelativeTo_) shiftRelativeTo_->RemoveShifter(this);
  shiftRelativeTo_ = aTarget;
  PropertyChanged();
  ReportChanged();
  if (aTarget) {
    // The target records this component and turns its own Stretch on if needed.
    aTarget->AddShifter(this);
    SwitchParentModesOff();
  }
}

void TppStretchable::AddShifter(TppStretchable* aShifter) {
  // Null and components already listed are ignored, so a shifter is printed once per pass.
  if (!aShifter || std::find(shifters_.begin(), shifters_.end(), aShifter) != shifters_.end()) return;
  shifters_.push_back(aShifter);
  if (!stretch_) SetStretch(true);
  AddNotify(aShifter);
}

void TppStretchable::RemoveShifter(TppStretchable* aShifter) {
  auto it = std::find(shifters_.begin(), shifters_.end(), aShifter);
  // An unknown shifter is no error. Stretch, which AddShifter may have turned on, stays on after
  // the last shifter has gone.
  if (it == shifters_.end()) return;
  shifters_.erase(it);
  RemoveNotify(aShifter);
}

void TppStretchable::SetmmBottomOffset(Integer value) {
  mmBottomOffset_ = value;
  PropertyChanged();
  ReportChanged();
}

void TppStretchable::SetmmOverFlowOffset(Integer value) {
  mmOverFlowOffset_ = value;
  PropertyChanged();
  ReportChanged();
}

void TppStretchable::SetmmStopPosition(Integer value) {
  mmStopPosition_ = value;
  PropertyChanged();
  ReportChanged();
}

void TppStretchable::SetReprintOnOverFlow(bool value) {
  inherited::SetReprintOnOverFlow(value);
  // Switching a parent mode on drops the shift target and asks for Stretch to go off, which
  // SetStretch declines while shifters remain. Switching it off, or loading it, touches neither.
  if (value && !IsReadingOrLoading()) {
    SetShiftRelativeTo(nullptr);
    SetStretch(false);
  }
}

void TppStretchable::SetShiftWithParent(bool value) {
  inherited::SetShiftWithParent(value);
  if (value && !IsReadingOrLoading()) {
    SetShiftRelativeTo(nullptr);
    SetStretch(false);
  }
}

void TppStretchable::SetStretchWithParent(bool value) {
  inherited::SetStretchWithParent(value);
  if (value && !IsReadingOrLoading()) {
    SetShiftRelativeTo(nullptr);
    SetStretch(false);
  }
}

void TppStretchable::SetRegion(TppComponent* aRegion) {
  inherited::SetRegion(aRegion);
  if (IsDestroying()) return;
  SetShiftRelativeTo(nullptr);
  // A region placed below this component cannot also contain it: the region would wait for the
  // output of its own child. The region's link is therefore cut as well.
  if (auto* region = dynamic_cast<TppStretchable*>(Region()); region && region->shiftRelativeTo_ == this)
    region->SetShiftRelativeTo(nullptr);
}

void TppStretchable::SetUserName(const String& aUserName) {
  const String old = UserName();
  inherited::SetUserName(aUserName);
  if (old == UserName() || IsReading()) return;
  if (ComponentState().Contains(csLoading) && !(Flags() & ppcfLoading)) return;
  const String caption = StoredCaption();
  // The caption follows the name only while it is empty or still equals the old name. Renaming
  // Memo1 to Notes turns the caption Memo1 into Notes, but leaves a caption Total alone.
  if (caption.empty() || caption == old) SetCaption(UserName());
}

void TppStretchable::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (IsDestroying() || aOperation != ppopRemove) return;
  // The field is cleared directly, since the setter would call RemoveShifter on the component
  // being removed. The two steps below drop the other plain pointers that could be left dangling.
  if (aCommunicator == shiftRelativeTo_) shiftRelativeTo_ = nullptr;
  shifters_.erase(std::remove(shifters_.begin(), shifters_.end(), aCommunicator), shifters_.end());
  for (auto it = drawList_.begin(); it != drawList_.end();)
    it = it->second == aCommunicator ? drawList_.erase(it) : std::next(it);
}

void TppStretchable::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  struct Length {
    const char* Name;
    Integer TppStretchable::*Field;
  };
  static const Length lengths[] = {{"mmBottomOffset", &TppStretchable::mmBottomOffset_},
                                   {"mmOverFlowOffset", &TppStretchable::mmOverFlowOffset_},
                                   {"mmStopPosition", &TppStretchable::mmStopPosition_}};
  // Without a stretchable ancestor all three lengths are written, zeros included; with one, only
  // those that differ from it. The published offsets are not stored, so these integers are what
  // keeps the values.
  auto* ancestor = dynamic_cast<TppStretchable*>(Filer->Ancestor());
  for (const Length& length : lengths) {
    Integer TppStretchable::*field = length.Field;
    Filer->DefineProperty(
        length.Name, [this, field](TReader& reader) { this->*field = reader.ReadInteger(); },
        [this, field](TWriter& writer) { writer.WriteInteger(this->*field); },
        !ancestor || this->*field != ancestor->*field);
  }
}

// ---- layout ----

bool TppStretchable::CanStretchInParent() const {
  TppBand* band = Band();
  if (!band || band->PrintHeight() != phDynamic) return false;
  auto* region = dynamic_cast<TppStretchable*>(Region());
  return !region || region->Stretch();
}

// A stop position counts even with Stretch off or in a static band.
bool TppStretchable::IsStretching() const { return (CanStretchInParent() && stretch_) || mmStopPosition_ != 0; }

TppStretchable::ParentFrame TppStretchable::ReadParent() const {
  ParentFrame frame;
  if (auto* region = dynamic_cast<TppStretchable*>(Region())) {
    // Children keep their band coordinates: the region's design place is subtracted.
    frame.Left = region->PrintRect().Left - region->mmLeft();
    // A region designed at top 3000 and printed at 50000 gives 47000; its child designed at 4000
    // then prints at 51000, still 1000 below the region's top.
    frame.Top = region->PrintRect().Top - region->mmTop();
    frame.CurrentPosition = region->CurrentPosition();
    frame.PageBottom = region->PageBottom();
    frame.SpaceUsed = region->SpaceUsed();
    frame.Height = region->mmHeight();
    frame.OverFlow = region->OverFlow();
    frame.PartialGeneration = region->PartialGeneration();
    frame.PartialAdjustment = region->PartialAdjustment();
    frame.MaxStretchable = region->MaxStretchable();
    return frame;
  }
  TppBand* band = Band();
  // With neither region nor band the frame stays all zero.
  if (!band) return frame;
  frame.Height = band->mmHeight();
  if (TppBandLayout* layout = StretchableLayout(band)) {
    frame.Left = layout->PrintRect().Left;
    frame.Top = layout->PrintRect().Top;
    frame.CurrentPosition = layout->CurrentPosition();
    frame.PageBottom = layout->PageBottom();
    frame.SpaceUsed = layout->SpaceUsed();
    frame.OverFlow = layout->OverFlow();
    frame.PartialGeneration = layout->PartialGeneration();
    frame.PartialAdjustment = layout->PartialAdjustment();
    frame.MaxStretchable = layout->MaxStretchable();
  } else {
    // Outside generation the component lays out in its band's own rectangle.
    frame.PageBottom = band->mmHeight();
  }
  return frame;
}

void TppStretchable::Print() {
  if (ReprintOnOverFlow() && ReadParent().OverFlow) MarkToDraw();
  DoOnPrint();
  CalcLayout();
  // Nothing was laid out, so the shifters must not start and the component is not marked complete.
  if (OutOfSpace()) return;
  // The shifters are released once, on the page where the component's own content ends. On later
  // pages shiftersStarted_ alone keeps them going.
  if (DrawComponent() && !OverFlow() && !shiftersStarted_) {
    shiftersStarted_ = true;
    for (TppStretchable* shifter : shifters_) shifter->SetDrawComponent(true);
  }
  if (shiftersStarted_) GenerateShifters();
  if (!OverFlow() && !partialGeneration_) SetGenerationComplete(true);
}

void TppStretchable::CalcLayout() {
  const ParentFrame parent = ReadParent();
  const bool shown = DrawComponent() && Visible();
  const Integer left = parent.Left + (shown ? mmLeft() : 0);
  const Integer top = CalcTop();
  const Integer height = CalcHeight(top);
  const bool stretching = IsStretching();
  // A stretching component is given all the room down to the limit; the bottom is pulled up to the
  // space really used after Generate.
  SetPrintRect(ppRect(left, top, left + mmWidth(), stretching ? pageBottom_ : top + height));
  // One unit of overrun is tolerated. With top 20000 and height 5000, a limit of 24999 still fits
  // and 24998 does not. A stretching component normally has height 0 here, so only its top is
  // tested.
  if (shown && top + height > pageBottom_ + 1) {
    SetOutOfSpace(true);
    return;
  }
  if (shown) {
    if (!stretching) SetSpaceUsed(height);
    Generate();
  }
  TRect placed = PrintRect();
  placed.Bottom = top + SpaceUsed();
  SetPrintRect(placed);
  // The offset enlarges SpaceUsed but not the rectangle: 8000 used with an offset of 500 leaves a
  // rectangle 8000 high and reports 8500. Empty output reserves nothing.
  if (shown && SpaceUsed() > 0) SetSpaceUsed(SpaceUsed() + mmBottomOffset_);
}

Integer TppStretchable::CalcTop() {
  const ParentFrame parent = ReadParent();
  TppStretchable* target = shiftRelativeTo_;
  Integer base = 0, top = 0, bottom = 0, growth = 0, adjustment = 0;
  bool partial = false;
  TppComponent* source = nullptr;
  if (target) {
    // Below a target the design top plays no part; the component starts where the target's output
    // ended.
    base = target->CurrentPosition();
    top = base;
    // The band's bottom, not a stop position of the target.
    TppBandLayout* layout = StretchableLayout(Band());
    bottom = layout ? layout->PageBottom() : parent.PageBottom;
  } else {
    base = parent.CurrentPosition;
    bottom = parent.PageBottom;
    partial = parent.PartialGeneration;
    adjustment = parent.PartialAdjustment;
    top = parent.Top + mmTop();
    // Something has already printed in the parent. Growth is how far it exceeds its design height:
    // 12000 used of 10000 gives 2000, and less than the design height gives a negative value.
    if (parent.SpaceUsed > 0) {
      source = parent.MaxStretchable;
      growth = parent.SpaceUsed - parent.Height;
    }
  }
  if (partial) {
    // A partly generated parent takes precedence over overflow: the design place is kept, moved up
    // by the parent's adjustment.
    top -= adjustment;
  } else if (OverFlow() && mmStopPosition_ == 0) {
    // Continued content starts at the reached position, plus the overflow offset when there is no
    // target. A component with a stop position skips this case and does not move to the page top.
    top = base + (target ? 0 : mmOverFlowOffset_);
  } else if (ShiftWithParent() && !target) {
    // Keeps the designed gap below the stretched sibling. A source designed at 1000 with height
    // 2000, printed at 51000 and using 5000, puts a component designed at 3500 at 51000 + 5000 +
    // 3500 - 1000 - 2000 = 56500, again 500 below it.
    if (source && source != this)
      top = source->PrintRect().Top + source->SpaceUsed() + mmTop() - source->mmTop() - source->mmHeight();
    else
      top += growth;
  }
  currentPosition_ = top;
  // A stop position can only tighten the limit. With bottom 270000, stop 200000 and offset 1000
  // the result is 199000; a stop beyond the bottom is ignored.
  pageBottom_ = (mmStopPosition_ != 0 && mmStopPosition_ < bottom ? mmStopPosition_ : bottom) - mmBottomOffset_;
  return top;
}

Integer TppStretchable::CalcHeight(Integer aTop) {
  if (!DrawComponent() || !Visible()) return 0;
  // The height of stretching content is not known until Generate has run.
  Integer height = IsStretching() ? 0 : mmHeight();
  if (StretchWithParent()) {
    const Integer parentPosition = ReadParent().CurrentPosition;
    // Reaches down to the parent's position, cut at the page limit. From top 10000 to position
    // 30000 is 20000; a limit of 25000 leaves 15000.
    if (aTop < parentPosition) height = parentPosition - aTop;
    if (aTop < pageBottom_ && pageBottom_ < aTop + height) height = pageBottom_ - aTop;
  }
  return height;
}

bool TppStretchable::KeepTogetherApplies() {
  // Once keptTogether_ is set the answer is no, until Init clears it.
  if (!keepTogether_ || keptTogether_) return false;
  if (shiftRelativeTo_) {
    std::set<TppStretchable*> visited;
    // Output of any component up the chain counts, not just the direct target's. The visited set
    // ends a chain that loops.
    for (TppStretchable* link = shiftRelativeTo_; link && visited.insert(link).second; link = link->shiftRelativeTo_)
      if (link->SpaceUsed() > 0) return true;
    return false;
  }
  return SomethingPrintedAbove();
}

bool TppStretchable::SomethingPrintedAbove() {
  TppCustomReport* report = GetReport();
  if (report && report->Engine()->FirstDetailOnPage()) return true;
  TppBandLayout* layout = StretchableLayout(Band());
  return layout && layout->SpaceUsed() > 0;
}

// ---- shifters ----

void TppStretchable::GenerateShifters() {
  currentPosition_ = PrintRect().Top + SpaceUsed();
  // The shifters may use the space kept free below the component.
  pageBottom_ += mmBottomOffset_;
  const std::vector<TppComponent*> list(shifters_.begin(), shifters_.end());
  // Starts at the first shifter left unfinished on the previous page; those before it are not
  // called again, those after it are.
  GenerateList(list, resumeIndex_);
  // An unfinished shifter that stretches makes this component overflow too. One that does not
  // stretch, and is simply left over, is reported as partial generation.
  SetOverFlow(continuingChildStretches_);
  partialGeneration_ = !allComplete_ && !OverFlow();
}

void TppStretchable::GenerateList(const std::vector<TppComponent*>& aList, Integer aStart) {
  // The lowest point is gathered here and currentPosition_ stays fixed during the loop, so
  // components reading it start side by side. Two shifters starting at 40000 and using 3000 and
  // 5000 move it to 45000 only at the end.
  Integer position = currentPosition_;
  for (std::size_t i = static_cast<std::size_t>(std::max<Integer>(0, aStart)); i < aList.size(); ++i) {
    TppComponent* component = aList[i];
    component->Print();
    if (component->SpaceUsed() > 0) NoteOnDrawList(component);
    if (!component->GenerationComplete()) {
      // Only the first unfinished component sets the resume point; a later one would make the next
      // page skip it.
      if (!incompleteFound_) {
        incompleteFound_ = true;
        resumeIndex_ = static_cast<Integer>(i);
        auto* stretchable = dynamic_cast<TppStretchable*>(component);
        continuingChildStretches_ = stretchable && stretchable->Stretch();
      }
      allComplete_ = false;
    }
    if (component->SpaceUsed() > 0) position = std::max(position, component->PrintRect().Top + component->SpaceUsed());
    ProcessMessages();
  }
  if (position > currentPosition_) {
    currentPosition_ = position;
    SetSpaceUsed(position - PrintRect().Top);
  }
}

void TppStretchable::NoteOnDrawList(TppComponent* aComponent) {
  // Searched by component, not by key, since its z-order may have changed since it was listed.
  for (const auto& [key, listed] : drawList_)
    if (listed == aComponent) return;
  drawList_.emplace(aComponent->ZOrder(), aComponent);
}

void TppStretchable::ProcessMessages() {
  if (TppCustomReport* report = GetReport()) report->ProcessMessagesWhileBusy();
}

// ---- generation hooks ----

void TppStretchable::Init() {
  // Clears what must survive from page to page within one run. StartGeneration resets the state of
  // a single pass and leaves the resume index and shiftersStarted_ alone.
  inherited::Init();
  shiftersStarted_ = false;
  keptTogether_ = false;
  listResumeIndex_ = 0;
  resumeIndex_ = 0;
  partialAdjustment_ = 0;
  partialGeneration_ = false;
}

void TppStretchable::StartGeneration() {
  inherited::StartGeneration();
  allComplete_ = true;
  currentPosition_ = 0;
  incompleteFound_ = false;
  listIncompleteFound_ = false;
  continuingChildStretches_ = false;
  pageBottom_ = 0;
  drawList_.clear();
}

void TppStretchable::EndGeneration() {
  inherited::EndGeneration();
  // The component's own content is finished once its shifters have started, so later pages print
  // only them. This must read the flag before the next line clears it.
  if (shiftersStarted_) SetDrawComponent(false);
  if (!OverFlow() && !partialGeneration_) shiftersStarted_ = false;
  if (allComplete_) resumeIndex_ = 0;
}

void TppStretchable::PrintToPage(TppPage* aPage) {
  inherited::PrintToPage(aPage);
  // A copy: drawing may notify a component's removal.
  const auto listed = drawList_;
  for (const auto& [key, component] : listed) {
    component->PrintToPage(aPage);
    ProcessMessages();
  }
}

// ---- page state ----

void TppStretchable::PackStretchable(Byte* aRecord) const {
  // The layout fills exactly StretchableRecordSize: two flags, a four-byte index at offset 2, two
  // flags. The index is copied bytewise because that offset is not aligned. UnpackStretchable must
  // follow any change.
  aRecord[0] = DrawComponent() ? 1 : 0;
  aRecord[1] = shiftersStarted_ ? 1 : 0;
  std::memcpy(aRecord + 2, &resumeIndex_, sizeof resumeIndex_);
  aRecord[6] = OverFlow() ? 1 : 0;
  aRecord[7] = partialGeneration_ ? 1 : 0;
}

void TppStretchable::UnpackStretchable(const Byte* aRecord) {
  SetDrawComponent(aRecord[0] != 0);
  shiftersStarted_ = aRecord[1] != 0;
  std::memcpy(&resumeIndex_, aRecord + 2, sizeof resumeIndex_);
  SetOverFlow(aRecord[6] != 0);
  partialGeneration_ = aRecord[7] != 0;
}

void TppStretchable::SaveStateToCache(Integer aPageNo) {
  Byte record[StretchableRecordSize] = {};
  PackStretchable(record);
  WriteCacheRecord(aPageNo, record);
}

void TppStretchable::RestoreStateFromCache(Integer aPageNo) {
  Byte record[StretchableRecordSize] = {};
  // Without a record for the page the current state stays as it is.
  if (ReadCacheRecord(aPageNo, record)) UnpackStretchable(record);
}

void TppStretchable::PreparePositionDialog(TppCustomPositionDialog* aDialog) {
  inherited::PreparePositionDialog(aDialog);
  aDialog->Values.BottomOffset = BottomOffset();
  aDialog->Values.OverFlowOffset = OverFlowOffset();
  aDialog->Values.StopPosition = StopPosition();
}

void TppStretchable::ApplyPositionDialog(TppCustomPositionDialog* aDialog) {
  inherited::ApplyPositionDialog(aDialog);
  SetBottomOffset(aDialog->Values.BottomOffset);
  SetOverFlowOffset(aDialog->Values.OverFlowOffset);
  SetStopPosition(aDialog->Values.StopPosition);
}
