/*
 * Draws a captioned frame and keeps a set of radio buttons in step with a string list. Inserting,
 * deleting or resetting items leads through the list's callbacks to Rebuild, which recreates the
 * buttons and has ArrangeButtons place them; replacing a text only changes a caption. A button
 * click and an assigned ItemIndex meet in SetItemIndex, which moves the check mark and then calls
 * Click. updating_ is set while code changes check marks, so that ButtonClick ignores them.
 */
#include "platform/gui/GroupBox.h"

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/ItemStrings.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Format.h"

// --- TCustomGroupBox -----------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable};
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::Publish(TPublisher<TCustomGroupBox>& p) {
  p.Property("Caption", &TCustomGroupBox::Caption, &TCustomGroupBox::SetCaption);
}

void TCustomGroupBox::AlignControls(TControl* AControl, TRect& Rect) {
  // Aligned children stay inside the frame, below the caption.
  Rect.Top += 16;
  // Together with the 16 above, a rectangle of 185 by 105 at the origin becomes left 2, top 18,
  // right 183, bottom 103.
  InflateRect(Rect, -2, -2);
  TCustomControl::AlignControls(AControl, Rect);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  // Copied afresh on each paint, so the grey set below for a disabled box does not last into the
  // next one.
  c->Font()->Assign(Font());
  const Integer h = c->TextHeight("0");
  TRect frame = Rect(0, h / 2, Width(), Height());
  DrawEdge(c, &frame, EDGE_ETCHED, BF_RECT);
  if (!Caption().empty()) {
    TRect text = Rect(8, 0, 0, h);
    // DT_CALCRECT only measures: it sets text.Right from the caption's width, so the fill below
    // can blank the frame line behind the caption with one pixel to spare on each side.
    DrawText(c, Caption(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
    c->Brush()->SetColor(Color());
    c->FillRect(Rect(text.Left - 1, 0, text.Right + 1, h));
    c->Brush()->SetStyle(bsClear);
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    DrawText(c, Caption(), -1, &text, DT_SINGLELINE);
  }
}

// --- TCustomRadioGroup ---------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<detail::TItemStrings>()) {
  SetTabStop(true);
  items_->OnInserted = [this](int, const String&) { Rebuild(); };
  items_->OnDeleted = [this](int) { Rebuild(); };
  items_->OnPut = [this](int index, const String& s) {
    if (static_cast<size_t>(index) < buttons_.size()) buttons_[static_cast<size_t>(index)]->SetCaption(s);
  };
  items_->OnReset = [this] { Rebuild(); };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  Destroying();
  // The callbacks capture this and lead to Rebuild or the buttons, so they are detached before
  // items_ is destroyed.
  items_->OnInserted = nullptr;
  items_->OnDeleted = nullptr;
  items_->OnPut = nullptr;
  items_->OnReset = nullptr;
}

void TCustomRadioGroup::Publish(TPublisher<TCustomRadioGroup>& p) {
  p.Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
  p.Property("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
  p.Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
}

TStrings* TCustomRadioGroup::Items() const { return items_.get(); }
void TCustomRadioGroup::SetItems(TStrings* value) { items_->Assign(value); }

TRadioButton* TCustomRadioGroup::Buttons(Integer index) const {
  if (index < 0 || index >= static_cast<Integer>(buttons_.size()))
    throw EListError(Format("List index out of bounds (%d)", index));
  return buttons_[static_cast<size_t>(index)];
}

void TCustomRadioGroup::SetItemIndex(Integer value) {
  if (IsLoading()) {
    // Kept unchecked because the items may not have been read yet; Rebuild later turns an index
    // past the end into -1.
    itemIndex_ = value;
    return;
  }
  if (value < -1 || value >= items_->Count()) throw EListError(Format("List index out of bounds (%d)", value));
  if (itemIndex_ == value) return;
  updating_ = true;
  if (itemIndex_ >= 0 && itemIndex_ < static_cast<Integer>(buttons_.size()))
    buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
  itemIndex_ = value;
  if (value >= 0 && value < static_cast<Integer>(buttons_.size())) buttons_[static_cast<size_t>(value)]->SetChecked(true);
  updating_ = false;
  // Comes last, so that a handler sees the new index and updating_ already cleared.
  Click();
}

void TCustomRadioGroup::SetColumns(Integer value) {
  // The lower limit also keeps ArrangeButtons from dividing by zero.
  columns_ = std::clamp<Integer>(value, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  Rebuild();
}

void TCustomRadioGroup::Rebuild() {
  if (IsLoading() || IsDestroying()) return;
  for (TRadioButton* b : buttons_) delete b;
  buttons_.clear();
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  updating_ = true;
  for (int i = 0; i < items_->Count(); ++i) {
    // Owned by the group, not the form: the buttons are not part of the stored layout.
    auto* b = new TRadioButton(this);
    b->SetCaption(items_->Strings(i));
    b->OnClick = TNotifyEvent(this, &TCustomRadioGroup::ButtonClick);
    b->SetParent(this);
    b->SetChecked(i == itemIndex_);
    buttons_.push_back(b);
  }
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  const Integer top = 16, bottomGap = 4;
  const auto count = static_cast<Integer>(buttons_.size());
  // Rounds up, and items fill each column downwards: 5 items in 2 columns give 3 rows, so item 4
  // lands in column 1, row 1. At a width of 185 a column is 87 wide, which puts that button at x =
  // 95.
  const Integer rows = (count + columns_ - 1) / columns_;
  const Integer colWidth = (Width() - 10) / columns_;
  // The minimum equals the button height, so rows do not overlap; in a low box the last ones run
  // past the bottom instead.
  const Integer rowHeight = std::max<Integer>(17, (Height() - top - bottomGap) / std::max<Integer>(rows, 1));
  for (Integer i = 0; i < count; ++i) {
    const Integer col = i / rows, row = i % rows;
    buttons_[static_cast<size_t>(i)]->SetBounds(8 + col * colWidth, top + row * rowHeight, colWidth - 4, 17);
  }
}

void TCustomRadioGroup::BoundsChanged() {
  TCustomGroupBox::BoundsChanged();
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (updating_) return;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] == Sender && buttons_[i]->Checked()) {
      itemIndex_ = -2;  // so the change below always happens
      // Clicking the button that is already selected therefore still gets past the equality test
      // and reaches Click.
      SetItemIndex(static_cast<Integer>(i));
      return;
    }
  }
}
