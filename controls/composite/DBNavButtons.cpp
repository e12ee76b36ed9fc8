// The navigator's button manager: the buttons in order, adding, showing and hiding them, and
// arranging them in rows (or columns) with the navigator or the buttons sized to fit.
#include <algorithm>

#include "controls/composite/DBNavigator.h"
#include "platform/runtime/Exceptions.h"

Integer TwwNavButtons::Count() const { return navigator_->ControlCount(); }

TwwNavButton* TwwNavButtons::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(NavigatorTexts::ButtonsIndex);
  // The unchecked cast holds because the navigator's CMControlListChange refuses any control that
  // is not a TwwNavButton.
  return static_cast<TwwNavButton*>(navigator_->Controls(Index));
}

// At design time an invisible button still counts as shown, so it keeps its place in the layout
// and can be selected.
bool TwwNavButtons::IsHidden(TwwNavButton* Button) const {
  return !Button->Visible() && !navigator_->IsDesigning();
}

std::vector<TwwNavButton*> TwwNavButtons::Shown() const {
  std::vector<TwwNavButton*> shown;
  for (Integer i = 0; i < Count(); ++i)
    if (!IsHidden(Items(i))) shown.push_back(Items(i));
  return shown;
}

Integer TwwNavButtons::VisibleCount() const { return static_cast<Integer>(Shown().size()); }

TwwNavButton* TwwNavButtons::VisibleItems(Integer Index) const {
  const std::vector<TwwNavButton*> shown = Shown();
  if (Index < 0 || Index >= static_cast<Integer>(shown.size()))
    throw EInvalidOperation(NavigatorTexts::VisibleButtonsIndex);
  return shown[static_cast<size_t>(Index)];
}

void TwwNavButtons::EndUpdate() {
  // Calls may nest, and layout stays held back until the outermost one ends. Nothing is arranged
  // here; the caller does that afterwards.
  if (updateCount_ > 0) --updateCount_;
}

TwwNavButton* TwwNavButtons::Add(TwwNavButtonStyle Style, TwwCustomDialog* Dialog) {
  BeginUpdate();
  TwwNavButton* button = nullptr;
  try {
    // The owner is the navigator's owner, not the navigator, which is why the navigator's
    // destructor has to cut buttons_ on each button.
    button = new TwwNavButton(navigator_->Owner());
    button->buttons_ = this;
    try {
      button->SetParent(navigator_);
    } catch (...) {
      // Without a parent nobody would find the button again, so it is deleted before the error
      // goes on.
      delete button;
      throw;
    }
    button->SetIndex(Count() - 1);
    button->SetStyle(Style);
    button->UpdateState(3);
    button->SetFlat(navigator_->Flat());
    button->SetShowHint(navigator_->ShowHint());
    // SetDialog may change the style to suit the class of the dialog, so the hint and the state
    // are settled after it.
    if (IsDialogStyle(Style)) button->SetDialog(Dialog);
    button->SetHint(button->DefaultHint());
    if (navigator_->IsDesigning()) button->AssignDefaultName();
    button->UpdateState(3);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // Arrange does nothing during an update, so it has to follow EndUpdate. Inside AddDefaultButtons
  // the outer update still holds it back.
  Arrange();
  if (!button->FitsInNavigator()) GrowToFit();
  return button;
}

void TwwNavButtons::AddDefaultButtons() {
  BeginUpdate();
  try {
    for (TwwNavButtonStyle style : DefaultNavButtonOrder()) Add(style);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // One layout for the whole set instead of one for each button.
  Refresh();
}

void TwwNavButtons::AddDialogButtons() {
  for (int s = nbsFilterDialog; s <= nbsSearchDialog; ++s) Add(static_cast<TwwNavButtonStyle>(s));
  Refresh();
}

void TwwNavButtons::Clear() {
  BeginUpdate();
  while (Count() > 0) delete Items(Count() - 1);
  EndUpdate();
}

void TwwNavButtons::ShowButton(TwwNavButtonStyle Style) {
  for (Integer i = 0; i < Count(); ++i) {
    if (Items(i)->Style() == Style) {
      Items(i)->SetVisible(true);
      return;
    }
  }
  TwwNavButton* button = Add(Style);
  // A new button goes to the place its style has in the enumeration, as far as there are enough
  // buttons: nbsDelete is 5, but with 3 buttons it lands at index 2.
  button->SetIndex(std::min<Integer>(static_cast<Integer>(Style), Count() - 1));
}

// Hides all buttons of the style, while ShowButton brings back just the first. They are kept, with
// their settings, for a later ShowButton.
void TwwNavButtons::HideButton(TwwNavButtonStyle Style) {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->Style() == Style) Items(i)->SetVisible(false);
}

// Null when no button is shown; AutoSizeToButtons rules that out before it uses the result.
TwwNavButton* TwwNavButtons::RightButton() const {
  TwwNavButton* best = nullptr;
  for (TwwNavButton* b : Shown())
    if (!best || b->Left() + b->Width() > best->Left() + best->Width()) best = b;
  return best;
}

TwwNavButton* TwwNavButtons::BottomButton() const {
  TwwNavButton* best = nullptr;
  for (TwwNavButton* b : Shown())
    if (!best || b->Top() + b->Height() > best->Top() + best->Height()) best = b;
  return best;
}

// Three results matter to the navigator's AlignControls: another button is the place to move to,
// Button itself means no move, and null means past the last button, so to the end. With the last
// button at Left 50 and 25 wide, an X of 75 gives null.
TwwNavButton* TwwNavButtons::ButtonAtPos(TwwNavButton* Button, Integer X, Integer Y) const {
  X = std::max<Integer>(X, 0);
  Y = std::max<Integer>(Y, 0);
  const std::vector<TwwNavButton*> shown = Shown();
  for (TwwNavButton* b : shown) {
    if (b == Button) continue;
    if (X >= b->Left() && X < b->Left() + b->Width() && Y >= b->Top() && Y < b->Top() + b->Height()) return b;
  }
  if (shown.empty()) return Button;
  const TwwNavButton* last = shown.back();
  if (X >= last->Left() + last->Width() || Y >= last->Top() + last->Height()) return nullptr;
  return Button;
}

void TwwNavButtons::GrowToFit() {
  if (navigator_->AutosizeStyle() != asSizeNavigator) {
    navigator_->AutoSizeToButtons();
    return;
  }
  // Here only the extent across the lines is fitted, since the length along a line decides where
  // Arrange breaks it.
  if (Count() == 0) return;
  const TwwNavButton* last = Items(Count() - 1);
  if (navigator_->Layout() == nlVertical)
    navigator_->SetWidth(last->Left() + last->Width());
  else
    navigator_->SetHeight(last->Top() + last->Height());
}

void TwwNavButtons::Refresh() {
  if (Updating()) return;
  // In this style AutoSizeToButtons sizes the buttons and arranges them itself. In the others the
  // buttons must be placed first, because the navigator's size is read from their positions.
  if (navigator_->AutosizeStyle() == asSizeNavButtons) {
    navigator_->AutoSizeToButtons();
  } else {
    Arrange();
    navigator_->AutoSizeToButtons();
  }
}

void TwwNavButtons::Arrange() {
  if (navigator_->ComponentState().Contains(csDestroying) || Updating()) return;
  const Integer bevel = navigator_->BevelCount();
  const bool horizontal = navigator_->Layout() == nlHorizontal;
  Integer x = bevel, y = bevel;
  const TwwNavButton* previous = nullptr;
  for (TwwNavButton* b : Shown()) {
    if (previous) {
      // The first button never wraps, however narrow the navigator is. With a width of 60, no
      // bevel and buttons of 25, two stand at 0 and 25; the third would end at 75 and starts a new
      // row at y 25.
      if (horizontal && (x + b->Width() > navigator_->Width() || b->LineBreak())) {
        x = bevel;
        y += previous->Height();
      } else if (!horizontal && (y + b->Height() > navigator_->Height() || b->LineBreak())) {
        y = bevel;
        x += previous->Width();
      }
    }
    b->SetBounds(x, y, b->Width(), b->Height());
    if (horizontal) x += b->Width();
    else y += b->Height();
    previous = b;
  }
}

// Only sizes are set here and positions stay as they were, so Arrange has to follow, as it does in
// AutoSizeToButtons.
void TwwNavButtons::SizeButtonsToNavigator() {
  const std::vector<TwwNavButton*> shown = Shown();
  if (shown.empty()) return;
  const bool horizontal = navigator_->Layout() == nlHorizontal;
  const Integer bevel = navigator_->BevelCount();
  // Across: the extent the lines share; along: the extent the buttons of one line share.
  const Integer across = (horizontal ? navigator_->Height() : navigator_->Width()) - 2 * bevel;
  const Integer along = (horizontal ? navigator_->Width() : navigator_->Height()) - 2 * bevel;
  std::vector<std::vector<TwwNavButton*>> lines(1);
  for (TwwNavButton* b : shown) {
    // A line break on the very first button opens no empty line, which would take a share of the
    // space.
    if (b->LineBreak() && !lines.back().empty()) lines.emplace_back();
    lines.back().push_back(b);
  }
  const auto count = static_cast<Integer>(lines.size());
  for (Integer l = 0; l < count; ++l) {
    // The remainder goes one pixel each to the first lines, so nothing is left over: 50 shared by
    // 3 lines gives 17, 17 and 16.
    const Integer thickness = across / count + (l < across % count ? 1 : 0);
    const std::vector<TwwNavButton*>& line = lines[static_cast<size_t>(l)];
    const auto n = static_cast<Integer>(line.size());
    for (Integer i = 0; i < n; ++i) {
      // Shared out the same way: 103 for 4 buttons gives 26, 26, 26 and 25. The sum is exact, so
      // Arrange does not wrap the line early.
      const Integer length = along / n + (i < along % n ? 1 : 0);
      TwwNavButton* b = line[static_cast<size_t>(i)];
      if (horizontal) b->SetBounds(b->Left(), b->Top(), length, thickness);
      else b->SetBounds(b->Left(), b->Top(), thickness, length);
    }
  }
}

void TwwNavButtons::UpdateState(TwwUpdateCause Cause) {
  for (Integer i = 0; i < Count(); ++i) Items(i)->UpdateState(Cause);
}
