// The Align, Size and Nudge toolbars' commands on the selection. They work on the selection
// objects' bounds rectangles in workspace pixels, each starting over its design control, and
// hand every rectangle to its component (ApplyBounds), so the stored measures come from the
// pixels the user sees.
#include "report/designer/window/SelectionCommands.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/Messages.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DesignerWorkspace.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"

namespace {

// These numbers reach AlignSelection unchanged as the Align toolbar's action byte, so they must
// stay in step with what that toolbar sends. AlignSelection also checks its argument against the
// first and the last of them, so a value added after the last is ignored until that check is
// widened.
enum : Integer {
  kAlignLeft = 0,
  kAlignMiddle = 1,
  kAlignRight = 2,
  kAlignTop = 3,
  kAlignCenter = 4,
  kAlignBottom = 5,
  kSpaceHorizontally = 6,
  kSpaceVertically = 7,
  kCenterHorizontallyInBand = 8,
  kCenterVerticallyInBand = 9,
};

// Starts from the first rectangle, so the list must not be empty. For (10, 10, 30, 20) and (25, 5,
// 60, 15) the result is (10, 5, 60, 20).
TRect UnionOfRects(const std::vector<TRect>& aRects) {
  TRect all = aRects.front();
  for (const TRect& r : aRects) {
    all.Left = std::min(all.Left, r.Left);
    all.Top = std::min(all.Top, r.Top);
    all.Right = std::max(all.Right, r.Right);
    all.Bottom = std::max(all.Bottom, r.Bottom);
  }
  return all;
}

}  // namespace

// Sorts indices instead of the values, so that each new position can be written back to the slot
// its old one came from. For {10, 50, 21} the order is 0, 2, 1 and the step is (50 - 10) / 2 = 20,
// which gives {10, 50, 30}.
std::vector<Integer> ppSpacedPositions(const std::vector<Integer>& aPositions) {
  std::vector<Integer> result = aPositions;
  if (aPositions.size() <= 2) return result;
  // By value as a number; equal values keep their given order.
  std::vector<std::size_t> order(aPositions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return aPositions[a] < aPositions[b]; });
  const Integer first = aPositions[order.front()];
  // At least three positions get here, so the divisor is 2 or more. The division drops the
  // remainder, and the last gap takes it up: four positions from 0 to 10 have a step of 3 and end
  // at 0, 3, 6, 10.
  const Integer step = (aPositions[order.back()] - first) / static_cast<Integer>(order.size() - 1);
  for (std::size_t k = 1; k + 1 < order.size(); ++k) result[order[k]] = first + static_cast<Integer>(k) * step;
  return result;
}

// One command's run over the selection: the rectangles start over the design controls, the
// command moves them, Apply hands them to the components (into the band under each one when
// asked) and ends the refresh once.
class TppSelectionRun {
 public:
  // Adds one rectangle for each selection object, an empty one where there is no bounds rectangle,
  // so that index i means the same object in both lists. Apply relies on this and skips those
  // objects.
  TppSelectionRun(TppDesignerWorkspace& aWorkspace, TppDesignerWindow& aWindow)
      : workspace_(aWorkspace), window_(aWindow), objects_(aWorkspace.SelectionObjects()) {
    for (TppSelectionObject* object : objects_) {
      object->UpdateBounds();
      rects_.push_back(object->BoundsRect() ? object->BoundsRect()->BoundsRect() : TRect{});
    }
  }
  std::vector<TRect>& Rects() { return rects_; }
  void Apply(bool aRebands) {
    // The refresh is held over the whole loop, and the catch block ends it before rethrowing, so
    // begin and end stay paired when a component throws.
    workspace_.BeginRefresh();
    try {
      for (std::size_t i = 0; i < objects_.size(); ++i) {
        TppSelectionObject* object = objects_[i];
        TppComponent* component = object->Component();
        TppBoundsRect* boundsRect = object->BoundsRect();
        if (!component || !boundsRect) continue;
        const TRect& r = rects_[i];
        // Only commands that move components up or down ask for this, since such a move can carry
        // a component over another band.
        if (aRebands) {
          TppBand* band = workspace_.BandForRect(r);
          if (band && band != component->Band()) {
            object->SetEnabled(false);
            // The region is cleared before the band is set, so the component does not arrive in
            // the new band still tied to a region it had before.
            component->SetRegion(nullptr);
            component->SetBand(band);
            object->SetEnabled(true);
          }
        }
        // The order matters: the rectangle takes the new place, ApplyBounds passes it to the
        // component, and UpdateBounds then sets the rectangle over the design control again, as at
        // the start of the run.
        boundsRect->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        object->ApplyBounds();
        object->UpdateBounds();
      }
    } catch (...) {
      workspace_.EndRefresh();
      throw;
    }
    workspace_.UpdateSelectionRect();
    window_.NotifyModified();
    workspace_.EndRefresh();
  }

 private:
  TppDesignerWorkspace& workspace_;
  TppDesignerWindow& window_;
  // A reference to the workspace's own list and not a copy, so the selection must not change while
  // a run is alive, or the rectangles no longer match their objects.
  const std::vector<TppSelectionObject*>& objects_;
  std::vector<TRect> rects_;
};

// Spacing is handed on, centering moves the selection as one block, and the other kinds line
// everything up with the first selected object.
void TppDesignerWorkspace::AlignSelection(Integer aKind) {
  if (aKind == kSpaceHorizontally || aKind == kSpaceVertically) return SpaceSelection(aKind);
  if (selectionObjects_.empty() || aKind < kAlignLeft || aKind > kCenterVerticallyInBand) return;
  TppSelectionRun run(*this, window_);
  std::vector<TRect>& rects = run.Rects();
  if (aKind == kCenterHorizontallyInBand || aKind == kCenterVerticallyInBand) {
    TppBand* band = selection_.front()->Band();
    if (!band) return;
    const TRect all = UnionOfRects(rects);
    if (aKind == kCenterHorizontallyInBand) {
      // One offset for all rectangles keeps their distances to each other. In a band 800 wide, a
      // block from 100 to 300 moves by (800 - 200) / 2 - 100 = 200 and then starts at 300.
      const Integer offset = (band->GetSpWidth() - all.Width()) / 2 - all.Left;
      for (TRect& r : rects) OffsetRect(r, offset, 0);
    } else {
      // The band's top is added because the rectangles are measured in the workspace, not in the
      // band. With a band at 50 of height 100 and a block at 60 of height 20, the offset is 40 +
      // 50 - 60 = 30.
      const Integer offset = (band->GetSpHeight() - all.Height()) / 2 + band->GetSpTop() - all.Top;
      for (TRect& r : rects) OffsetRect(r, 0, offset);
    }
    run.Apply(false);
    return;
  }
  TControl* first = selectionObjects_.front()->DesignControl();
  if (!first) return;
  Integer reference = 0;
  switch (aKind) {
    case kAlignLeft: reference = first->Left(); break;
    case kAlignMiddle: reference = first->Left() + first->Width() / 2; break;
    case kAlignRight: reference = first->Left() + first->Width(); break;
    case kAlignTop: reference = first->Top(); break;
    case kAlignCenter: reference = first->Top() + first->Height() / 2; break;
    default: reference = first->Top() + first->Height(); break;
  }
  // Starts at 1 because the first object is the reference and keeps its place.
  for (std::size_t i = 1; i < rects.size(); ++i) {
    TRect& r = rects[i];
    const Integer width = r.Width(), height = r.Height();
    Integer left = r.Left, top = r.Top;
    switch (aKind) {
      case kAlignLeft: left = reference; break;
      case kAlignMiddle: left = reference - width / 2; break;
      case kAlignRight: left = reference - width; break;
      case kAlignTop: top = reference; break;
      case kAlignCenter: top = reference - height / 2; break;
      default: top = reference - height; break;
    }
    r = TRect{left, top, left + width, top + height};
  }
  run.Apply(aKind == kAlignTop || aKind == kAlignCenter || aKind == kAlignBottom);
}

// Spaces the left or top edges, not the gaps between components, so components of different sizes
// still end up with unequal gaps.
void TppDesignerWorkspace::SpaceSelection(Integer aKind) {
  if (selectionObjects_.size() <= 2 || (aKind != kSpaceHorizontally && aKind != kSpaceVertically)) return;
  const bool horizontal = aKind == kSpaceHorizontally;
  TppSelectionRun run(*this, window_);
  std::vector<TRect>& rects = run.Rects();
  std::vector<Integer> positions;
  for (const TRect& r : rects) positions.push_back(horizontal ? r.Left : r.Top);
  const std::vector<Integer> spaced = ppSpacedPositions(positions);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (horizontal)
      OffsetRect(rects[i], spaced[i] - rects[i].Left, 0);
    else
      OffsetRect(rects[i], 0, spaced[i] - rects[i].Top);
  }
  run.Apply(!horizontal);
}

// Kinds 0 and 1 set the smallest and the largest width, 2 and 3 the smallest and the largest
// height. Left and top stay put: widths 40, 60 and 50 with kind 1 all become 60, growing to the
// right.
void TppDesignerWorkspace::SizeSelection(Integer aKind) {
  if (selectionObjects_.size() < 2 || aKind < 0 || aKind > 3) return;
  TppSelectionRun run(*this, window_);
  std::vector<TRect>& rects = run.Rects();
  const bool widths = aKind <= 1;
  const bool largest = aKind == 1 || aKind == 3;
  Integer target = widths ? rects.front().Width() : rects.front().Height();
  for (const TRect& r : rects) {
    const Integer value = widths ? r.Width() : r.Height();
    target = largest ? std::max(target, value) : std::min(target, value);
  }
  for (TRect& r : rects) {
    if (widths)
      r.Right = r.Left + target;
    else
      r.Bottom = r.Top + target;
  }
  run.Apply(false);
}

// Turns the button's index into the arrow key in the same place of the table and passes it, with
// no shift keys, to the overload that takes a key.
void TppDesignerWorkspace::NudgeSelection(Integer aKind) {
  static constexpr Word kKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
  if (selection_.empty() || aKind < 0 || aKind > 3) return;
  NudgeSelection(kKeys[aKind], TShiftState{});
}
