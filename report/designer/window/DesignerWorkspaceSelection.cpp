// The design page's selection: the selected components with their selection objects, the
// combined rectangle, publishing, selection from outside and from the report tree, and the
// components made by a click with a palette button down.
#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Edit.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DesignerWorkspace.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/docks/ToolbarManager.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Text.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Set on a component while the designer makes it.
constexpr Word ppcfBeingCreated = 1024;

}  // namespace

// The two vectors run in parallel: the object at index i belongs to the component at index i, so a
// position found in one is used in the other. Null for a component that is not selected.
TppSelectionObject* TppDesignerWorkspace::SelectionObjectOf(TppComponent* aComponent) const {
  const auto found = std::find(selection_.begin(), selection_.end(), aComponent);
  return found == selection_.end() ? nullptr : selectionObjects_[static_cast<std::size_t>(found - selection_.begin())];
}

bool TppDesignerWorkspace::IsSelected(TppComponent* aComponent) const {
  return std::find(selection_.begin(), selection_.end(), aComponent) != selection_.end();
}

// The objects are swapped into a local vector and both lists emptied before the first delete, so
// nothing reached from a destructor finds a half-cleared selection. selectedBand_ is left alone: a
// publish after this reports the band if there is one.
void TppDesignerWorkspace::ClearSelection(bool aNotify) {
  primary_ = nullptr;
  std::vector<TppSelectionObject*> objects;
  objects.swap(selectionObjects_);
  selection_.clear();
  for (TppSelectionObject* object : objects) delete object;
  if (selectionRect_) {
    selectionRect_->SetmmBounds(0, 0, 0, 0);
    selectionRect_->SetOptions(0);
  }
  if (aNotify) PublishSelection();
}

// Ignores a null or already selected component, and one whose design control is missing or hidden.
// No publish follows then.
void TppDesignerWorkspace::AddToSelection(TppComponent* aComponent) {
  if (!window_.CurrentReport() || !aComponent || IsSelected(aComponent)) return;
  TControl* control = aComponent->DesignControl();
  if (!control || !control->Visible()) return;
  auto* object = new TppSelectionObject(&window_);
  object->SetWorkspace(window_.Workspace());
  object->SetComponent(aComponent);
  // The lists hold plain pointers, so the window asks to be told when the component is freed.
  aComponent->FreeNotification(&window_);
  selection_.push_back(aComponent);
  selectionObjects_.push_back(object);
  // The shared sizing handles serve a single component. When a second one joins, the first gives
  // them up; from then on a new object shows its own handles instead. Later additions find them
  // already released, so the test is for exactly two.
  if (selection_.size() == 2) selectionObjects_.front()->SetSizingHandles(nullptr);
  // Both vectors must have grown by now, as the rectangle reads them index by index.
  UpdateSelectionRect();
  if (selection_.size() == 1)
    object->SetSizingHandles(sizingHandles_);
  else
    object->ShowHandles(true);
  // The component added last is the primary one, and its band becomes the selected band.
  primary_ = aComponent;
  selectedBand_ = aComponent->Band();
  if (selectedBand_) selectedBand_->FreeNotification(&window_);
  PublishSelection();
  if (window_.Visible()) FocusKeyboard();
}

void TppDesignerWorkspace::RemoveFromSelection(TppComponent* aComponent) {
  const auto found = std::find(selection_.begin(), selection_.end(), aComponent);
  if (found == selection_.end()) return;
  // Taken before the erase, which invalidates the iterator; the same position is needed in the
  // other vector.
  const auto index = found - selection_.begin();
  TppSelectionObject* object = selectionObjects_[static_cast<std::size_t>(index)];
  selection_.erase(found);
  selectionObjects_.erase(selectionObjects_.begin() + index);
  delete object;
  UpdateSelectionRect();
  // A lone survivor takes the sizing handles and is primary. With more left, the primary changes
  // only if it was the one removed: from A, B, C with C primary, removing C makes B primary, while
  // removing A keeps C.
  if (selection_.size() == 1) {
    selectionObjects_.front()->SetSizingHandles(sizingHandles_);
    primary_ = selection_.front();
  } else if (primary_ == aComponent) {
    primary_ = selection_.empty() ? nullptr : selection_.back();
  }
  PublishSelection();
  if (window_.Visible()) FocusKeyboard();
}

// Drops components and band without publishing anything, unlike SelectReport.
void TppDesignerWorkspace::LeaveReport() {
  ClearSelection(false);
  selectedBand_ = nullptr;
}

// The band is dropped before the clear, so that the publish finds neither component nor band and
// falls through to the report itself. Its ruler is looked up first, while the band is still known.
void TppDesignerWorkspace::SelectReport() {
  if (selectedBand_) {
    if (TppRuler* ruler = BandRuler(selectedBand_)) ruler->HideGuides();
    selectedBand_ = nullptr;
  }
  ClearSelection(true);
}

// A component's top counts from its band, so the band's top is added to bring all of them to one
// origin: a band at 10000 and a component at 2000, 5000 high, give 12000 to 17000. An empty
// selection gives an empty rectangle without options.
void TppDesignerWorkspace::UpdateSelectionRect() {
  if (!selectionRect_) return;
  Integer left = 0, top = 0, right = 0, bottom = 0;
  Byte options = 0;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    TppComponent* c = selection_[i];
    const Integer bandTop = c->Band() ? c->Band()->GetmmTop() : 0;
    const Integer l = c->mmLeft(), t = bandTop + c->mmTop();
    const Integer r = l + c->mmWidth(), b = t + c->mmHeight();
    // The first component seeds the bounds; minimums started from 0 would pin the left and top
    // edges to 0.
    if (i == 0) {
      left = l, top = t, right = r, bottom = b;
    } else {
      left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    options |= selectionObjects_[i]->GetControlOptions();
  }
  selectionRect_->SetmmBounds(left, top, right - left, bottom - top);
  selectionRect_->SetOptions(options);
}

// Silent while a refresh is open; EndRefresh catches up with one publish.
void TppDesignerWorkspace::PublishSelection() {
  if (refreshCount_ > 0) return;
  if (window_.Toolbars()) window_.Toolbars()->Refresh();
  UpdateStatus();
  if (window_.HasState(TppDesignerState::Destroying)) return;
  if (auto* outline = dynamic_cast<TppReportTreeWindow*>(window_.FindComponent("ReportOutline"))) {
    // The tree shows one object: the first selected component, or else the selected band. With
    // neither, its selection stays as it is.
    TObject* shown = !selection_.empty() ? static_cast<TObject*>(selection_.front()) : selectedBand_;
    if (shown) outline->SelectObject(shown);
  }
  // SelectComponents is applying a list from outside, so the change is not announced back through
  // the event.
  if (window_.HasState(TppDesignerState::SelectingFromOutside)) return;
  TppDesignerSelectionList list;
  if (!selection_.empty())
    for (TppComponent* component : selection_) list.Add(component);
  else if (selectedBand_)
    list.Add(selectedBand_);
  else if (window_.CurrentReport())
    list.Add(window_.CurrentReport());
  // The list lives on this function's stack, so a handler can use the pointer only during the
  // call.
  window_.DoSelectionChanged(&list);
}

// Only the outermost call publishes: from a count of 2 the first call leaves 1 and stays silent.
// At 0 the count stays at 0 and the publish still happens.
void TppDesignerWorkspace::EndRefresh() {
  if (refreshCount_ > 0) --refreshCount_;
  if (refreshCount_ == 0) PublishSelection();
}

void TppDesignerWorkspace::SelectComponents(TppDesignerSelectionList* aList) {
  TppCustomReport* const report = window_.CurrentReport();
  if (!aList || window_.HasState(TppDesignerState::Destroying) || !report) return;
  const TComponentStateSet state = report->ComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading)) return;
  if (!window_.Visible() || refreshCount_ > 0 || window_.HasState(TppDesignerState::DeletingForUndo)) return;
  // Order counts: A, B against B, A is a different selection and is rebuilt. Comparing the counts
  // first keeps the index below within the list.
  bool same = static_cast<std::size_t>(aList->Count()) == selection_.size();
  for (std::size_t i = 0; same && i < selection_.size(); ++i)
    same = aList->Items(static_cast<int>(i)) == static_cast<TObject*>(selection_[i]);
  if (same) return;
  // Must be removed on both ways out, or later selection changes would no longer reach the event.
  window_.AddState(TppDesignerState::SelectingFromOutside);
  try {
    ClearSelection(false);
    for (int i = 0; i < aList->Count(); ++i) {
      auto* component = dynamic_cast<TppComponent*>(aList->Items(i));
      if (component && component->Band() && report->IndexOfBand(component->Band()) >= 0)
        AddToSelection(component);
    }
  } catch (...) {
    window_.RemoveState(TppDesignerState::SelectingFromOutside);
    throw;
  }
  window_.RemoveState(TppDesignerState::SelectingFromOutside);
}

void TppDesignerWorkspace::ReportTreeObjectClick(TObject* aObject) {
  if (auto* component = dynamic_cast<TppComponent*>(aObject)) {
    ClearSelection(false);
    AddToSelection(component);
  } else if (auto* band = dynamic_cast<TppBand*>(aObject)) {
    // A band has no selection object; being selected means only that selectedBand_ points to it
    // while the component list is empty.
    ClearSelection(false);
    selectedBand_ = band;
    band->FreeNotification(&window_);
    PublishSelection();
  } else if (auto* report = dynamic_cast<TppCustomReport*>(aObject)) {
    window_.UpdateReport(report);
  }
}

// Refuses, with a warning, when the report's owner is in the csInline state. A report without an
// owner may be added to.
bool TppDesignerWorkspace::AllowsAdding() {
  TComponent* owner = window_.Report() ? window_.Report()->Owner() : nullptr;
  if (!owner || !owner->ComponentState().Contains(csInline)) return true;
  ppShowMessageDialog(String(), ppLoadStr(686), mtWarning, TMsgDlgButtons{mbOK});
  return false;
}

TppComponent* TppDesignerWorkspace::CreateComponentAt(Integer x, Integer y) {
  if (!window_.CurrentReport() || !AllowsAdding()) return nullptr;
  window_.RemoveState(TppDesignerState::UndeleteAvailable);
  // The old selection goes even if the click then hits no band or the class cannot be made.
  ClearSelection(true);
  TppBand* band = BandAt(y);
  if (!band) return nullptr;
  TClass componentClass = GetClass(PressedComponentClass());
  if (!componentClass || !componentClass->InheritsFrom(TppComponent::StaticClass())) return nullptr;
  // Holds back publishing until EndRefresh, which the normal path and the handler both reach, so
  // the new component is announced once.
  BeginRefresh();
  TppComponent* made = nullptr;
  try {
    auto* component = dynamic_cast<TppComponent*>(ppCreateReportComponent(window_.CurrentReport(), componentClass));
    if (component) {
      try {
        component->SetBand(band);
        component->SetSpLeft(x);
        // The click is measured from the page and the component from its band: y 150 in a band
        // starting at 100 gives a top of 50.
        component->SetSpTop(y - band->GetSpTop());
        component->AddFlags(ppcfBeingCreated);
        if (dynamic_cast<TppCustomText*>(component)) {
          component->SetFont(window_.DefaultFont());
          component->SetAlignment(window_.DefaultAlignment);
          component->SetTransparent(true);
        }
        if (component->IsDataAware()) component->SetDataPipeline(band->GetDataPipeline());
        if (TppCustomRegion* region = RegionAt(band, Point(x, y))) component->SetRegion(region);
        // A subreport makes its child report here.
        component->InitNewComponent();
        // A click near the right edge puts the whole component on the page, not past its
        // printable width.
        if (component->mmLeft() + component->mmWidth() > band->GetmmWidth())
          component->SetmmLeft(std::max<Integer>(band->GetmmWidth() - component->mmWidth(), 0));
      } catch (...) {
        // A failed creation takes back what it made.
        delete component;
        PressSelectButton();
        throw;
      }
      bool kept = false;
      try {
        // OfferNewComponents has already deleted a component it declines or one whose event
        // raises, so neither the handler here nor the code below may delete it again.
        kept = !OfferNewComponents({component}).empty();
      } catch (...) {
        PressSelectButton();
        throw;
      }
      if (kept) {
        window_.NotifyModified();
        AddToSelection(component);
        made = component;
      }
      PressSelectButton();
    }
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
  return made;
}

std::vector<TppComponent*> TppDesignerWorkspace::OfferNewComponents(const std::vector<TppComponent*>& aMade) {
  std::vector<TppComponent*> kept;
  // Declared outside the try so the handler can tell what still exists. With A declined and B
  // raising, it is 1: C and B are deleted, and A, already gone, is skipped.
  std::size_t offered = 0;
  try {
    for (; offered < aMade.size(); ++offered) {
      TppComponent* component = aMade[offered];
      component->AddFlags(ppcfBeingCreated);
      // Starts true, so without a validating handler the component is kept.
      bool valid = true;
      window_.OnCreateComponent.CallIfAssigned(&window_, component);
      window_.OnValidateComponent.CallIfAssigned(&window_, component, valid);
      component->RemoveFlags(ppcfBeingCreated);
      if (valid) kept.push_back(component);
      else delete component;
    }
  } catch (...) {
    // A failed creation (the host's events may raise) takes back all it made, newest first.
    for (std::size_t i = aMade.size(); i-- > 0;)
      if (i >= offered || std::find(kept.begin(), kept.end(), aMade[i]) != kept.end()) delete aMade[i];
    throw;
  }
  return kept;
}

void TppDesignerWorkspace::FinishMouseOperation() {
  if (window_.HasState(TppDesignerState::Modal)) return;
  mouseBand_ = nullptr;
  // What a click on the empty workspace outside every control does: no drag runs on after it.
  if (!selection_.empty()) ClearSelection(true);
}
