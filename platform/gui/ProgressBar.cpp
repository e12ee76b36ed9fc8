/*
 * Keeps the numbers of a progress bar and an up-down in plain fields and treats what is on screen
 * as a copy of them. In the progress bar, a change of range, position or orientation ends in Push,
 * which writes the fields to the Qt widget if there is one; a widget created later is filled by
 * the same Push. The up-down paints its own two buttons, turns a left press into Click, and passes
 * each new position through SetPosition, which rewrites the associated control's text. Its text
 * and placement wait while the component is loading, and Loaded then brings both up to date.
 */
#include "platform/gui/ProgressBar.h"

#include <QtWidgets/QProgressBar>
#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"

// --- TProgressBar --------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

TProgressBar::~TProgressBar() {
  // The handle goes while this is still a whole TProgressBar: after this body ends, its fields are
  // gone and virtual calls no longer reach its overrides.
  Destroying();
  DestroyHandle();
}

// The defaults repeat the initial values of the fields in the header; change one and the other has
// to follow, or a new object no longer starts at its published defaults.
void TProgressBar::Publish(TPublisher<TProgressBar>& p) {
  p.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
  p.Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
}

QWidget* TProgressBar::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QProgressBar>(this, ParentWidget);
  // QProgressBar writes a percentage on itself unless told not to.
  w->setTextVisible(false);
  return w;
}

// Setters called before the widget existed changed only the fields, so orientation, range and
// position are written now.
void TProgressBar::CreateWindowHandleDone() { Push(); }

void TProgressBar::Push() {
  // With no widget the cast gives null and the fields simply wait.
  if (auto* w = dynamic_cast<QProgressBar*>(WidgetIfAllocated())) {
    w->setOrientation(orientation_ == pbVertical ? Qt::Vertical : Qt::Horizontal);
    // The range goes in before the value, because QProgressBar ignores a value outside its current
    // range. A Max below Min is raised to Min: 50 and 20 give the range 50..50.
    w->setRange(min_, std::max(min_, max_));
    w->setValue(position_);
  }
}

void TProgressBar::SetMin(Integer value) {
  min_ = value;
  // Raising Min above the position takes the position along: at 10, a new Min of 30 moves it to
  // 30.
  position_ = std::max(position_, min_);
  Push();
}

void TProgressBar::SetMax(Integer value) {
  max_ = value;
  // The limit is never below Min: with Min 30, setting Max to 10 brings the position to 30, not
  // 10.
  position_ = std::min(position_, std::max(min_, max_));
  Push();
}

void TProgressBar::SetPosition(Integer value) {
  // std::clamp needs its lower bound not to exceed the upper one, hence the inner max when Max is
  // below Min.
  position_ = std::clamp(value, min_, std::max(min_, max_));
  Push();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value) {
  orientation_ = value;
  Push();
}

// Stepping past the end starts again from the beginning, as the control does.
void TProgressBar::StepIt() {
  Integer next = position_ + step_;
  // The overshoot is carried round. In 0..100 with step 10, position 95 gives 105 and then 0 + 5 =
  // 5; with step -10, position 5 gives -5 and then 100 - 5 = 95. If a step is longer than the
  // range, the result can still lie outside, and SetPosition limits it.
  if (next > max_) next = min_ + (next - max_);
  if (next < min_) next = max_ - (min_ - next);
  SetPosition(next);
}

// Unlike StepIt this stops at the ends: 95 plus 10 in 0..100 gives 100.
void TProgressBar::StepBy(Integer Delta) { SetPosition(position_ + Delta); }

void TProgressBar::PBMSetRange(TMessage& Message) {
  // The reply is the old range, so it is packed before the fields change.
  Message.Result = MakeLParam(min_, max_);
  // Min comes in the low word and Max in the high one, both read as unsigned: 0x00640000 means
  // 0..100.
  min_ = static_cast<Integer>(Message.LParam & 0xFFFF);
  max_ = static_cast<Integer>((Message.LParam >> 16) & 0xFFFF);
  // Fits the old position into the new range and pushes both to the widget.
  SetPosition(position_);
}

void TProgressBar::PBMSetRange32(TMessage& Message) {
  Message.Result = MakeLParam(min_, max_);
  // Each end has a parameter to itself, so values that do not fit in 16 bits can be passed.
  min_ = static_cast<Integer>(Message.WParam);
  max_ = static_cast<Integer>(Message.LParam);
  SetPosition(position_);
}

void TProgressBar::PBMSetPos(TMessage& Message) {
  Message.Result = position_;
  SetPosition(static_cast<Integer>(Message.WParam));
}

void TProgressBar::PBMDeltaPos(TMessage& Message) {
  Message.Result = position_;
  SetPosition(position_ + static_cast<Integer>(Message.WParam));
}

void TProgressBar::PBMSetStep(TMessage& Message) {
  Message.Result = step_;
  // Nothing is pushed, since the widget knows no step; the next StepIt uses it.
  step_ = static_cast<Integer>(Message.WParam);
}

void TProgressBar::PBMStepIt(TMessage& Message) {
  Message.Result = position_;
  StepIt();
}

void TProgressBar::PBMGetPos(TMessage& Message) { Message.Result = position_; }
// A nonzero WParam asks for the lower end, zero for the upper.
void TProgressBar::PBMGetRange(TMessage& Message) { Message.Result = Message.WParam ? min_ : max_; }

// --- TUpDown -------------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 15, 21);
  SetColor(clBtnFace);
}

void TUpDown::Publish(TPublisher<TUpDown>& p) {
  p.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
  p.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
  p.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
  p.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
  p.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
  p.Property("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true);
  p.Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
  p.Property("AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight);
  p.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
  p.Property("OnClick", &TUpDown::OnClick);
  p.Property("OnChanging", &TUpDown::OnChanging);
  PublishParentColorOff(p);
}

void TUpDown::SetMin(SmallInt value) {
  min_ = value;
  // Setting the position again fits it into the new range and refreshes the associated text.
  SetPosition(position_);
}

void TUpDown::SetMax(SmallInt value) {
  max_ = value;
  SetPosition(position_);
}

void TUpDown::SetPosition(SmallInt value) {
  // During loading the value is stored as it comes, so a Position of 500 read before a Max of 1000
  // is not cut to 100. Otherwise the ends may stand in either order: Min 10 with Max 0 allows
  // 0..10.
  if (!IsLoading()) value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  position_ = value;
  UpdateAssociate();
}

void TUpDown::SetThousands(bool value) {
  thousands_ = value;
  UpdateAssociate();
}

void TUpDown::SetOrientation(TUDOrientation value) {
  orientation_ = value;
  Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton value) {
  alignButton_ = value;
  PlaceBesideAssociate();
}

void TUpDown::SetAssociate(TWinControl* value) {
  associate_ = value;
  if (value) {
    // Asks the associate to report its removal, which Notification relies on to drop the pointer.
    value->FreeNotification(this);
    PlaceBesideAssociate();
    UpdateAssociate();
  }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Only the present associate counts; a notice about a control that was associated earlier leaves
  // the pointer alone.
  if (Operation == opRemove && AComponent == associate_) associate_ = nullptr;
}

void TUpDown::Loaded() {
  TCustomControl::Loaded();
  // Both calls return at once while IsLoading holds, so they come after the inherited Loaded and
  // make up for what was skipped.
  PlaceBesideAssociate();
  UpdateAssociate();
}

void TUpDown::PlaceBesideAssociate() {
  if (!associate_ || IsLoading()) return;
  // The up-down keeps its own width and takes the associate's top and height. Beside an associate
  // at left 10 and 80 wide it goes to 90; on the left side, being 15 wide, to -5.
  if (alignButton_ == udRight) SetBounds(associate_->Left() + associate_->Width(), associate_->Top(), Width(), associate_->Height());
  else SetBounds(associate_->Left() - Width(), associate_->Top(), Width(), associate_->Height());
}

void TUpDown::UpdateAssociate() {
  if (!associate_ || IsLoading()) return;
  String text = IntToStr(static_cast<Integer>(position_));
  // Only 1000 and beyond, in either direction, is grouped; 999 keeps the plain text. The SmallInt
  // is widened before std::abs, so -32768 does not overflow.
  if (thousands_ && std::abs(position_) >= 1000) text = FormatFloat("#,##0", position_);
  associate_->SetText(text);
}

void TUpDown::Click(TUDBtnType Button) {
  bool allow = true;
  // The handler can refuse the step by clearing allow, before anything has changed.
  OnChanging.CallIfAssigned(this, allow);
  if (!allow) return;
  // The sum is an Integer, so 32767 + 1 reaches the limit tests instead of overflowing a SmallInt.
  Integer next = position_ + (Button == btNext ? increment_ : -increment_);
  const Integer lo = std::min(min_, max_), hi = std::max(min_, max_);
  // With Wrap the position jumps to the other end and the excess is dropped: in 0..100, 95 plus 10
  // gives 0, not 5. Without it the position stays at 100.
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  SetPosition(static_cast<SmallInt>(next));
  // Comes last, so the handler already reads the new position.
  OnClick.CallIfAssigned(this, Button);
}

void TUpDown::Paint() {
  TCanvas* c = Canvas();
  const bool vertical = orientation_ == udVertical;
  for (Integer i = 0; i < 2; ++i) {
    // Multiplying before halving leaves no gap at odd sizes: a height of 21 gives 0..10 and
    // 10..21.
    TRect r = vertical ? Rect(0, i * Height() / 2, Width(), (i + 1) * Height() / 2)
                       : Rect(i * Width() / 2, 0, (i + 1) * Width() / 2, Height());
    const UINT arrow = vertical ? (i == 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : (i == 0 ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
    DrawFrameControl(c, &r, DFC_SCROLL, arrow | (pressed_ == i ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  }
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // Splits at the same half as Paint, so the button under the mouse is the one drawn pushed.
  pressed_ = orientation_ == udVertical ? (Y < Height() / 2 ? 0 : 1) : (X < Width() / 2 ? 0 : 1);
  Invalidate();
  // The upper (or right) button counts up.
  const bool up = orientation_ == udVertical ? pressed_ == 0 : pressed_ == 1;
  Click(up ? btNext : btPrev);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  pressed_ = -1;
  Invalidate();
}

void TUpDown::UDMSetRange(TMessage& Message) {
  // The upper end is in the low word, the reverse of PBM_SETRANGE. The SmallInt cast restores the
  // sign: 0xFFF6 becomes -10.
  max_ = static_cast<SmallInt>(Message.LParam & 0xFFFF);
  min_ = static_cast<SmallInt>((Message.LParam >> 16) & 0xFFFF);
  SetPosition(position_);
}

void TUpDown::UDMGetRange(TMessage& Message) { Message.Result = MakeLParam(max_, min_); }

void TUpDown::UDMSetPos(TMessage& Message) {
  Message.Result = position_;
  SetPosition(static_cast<SmallInt>(Message.LParam & 0xFFFF));
}

void TUpDown::UDMGetPos(TMessage& Message) { Message.Result = MakeLParam(position_, 0); }
