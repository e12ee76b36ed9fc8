/*
 * Wraps Qt's push, check and radio buttons so that the control's own fields hold the state and the
 * Qt widget shows it. Setters work before a widget exists, because the widget lookup then gives
 * null; the stored values are applied when the widget is created. A user's click arrives through
 * Qt's clicked signal at ButtonClicked, which updates the state and leads to Click. BM_CLICK and
 * accelerator keys reach the same state changes without going through Qt.
 */
#include "platform/gui/Button.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "platform/gui/Application.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"

namespace {
// A check or radio button reacts to a click anywhere in it, as the system's does.
template <class Base>
class WholeButton : public detail::TBridgedWidget<Base> {
 public:
  using detail::TBridgedWidget<Base>::TBridgedWidget;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};
}  // namespace

// --- TButtonControl ------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  // Clicks come from the Qt button, so keys and mouse give one Click each.
  controlStyle_.Exclude(csClickEvents);
}

// Null until the widget exists, so each caller tests the result.
QAbstractButton* TButtonControl::Button() const { return dynamic_cast<QAbstractButton*>(WidgetIfAllocated()); }

// Picks up caption and font changes made before the widget existed. The connection belongs to this
// widget, so a recreated one needs this call again. Qt emits clicked for user clicks but not for
// setChecked, so pushing state to the widget does not come back as a click.
void TButtonControl::CreateWindowHandleDone() {
  QAbstractButton* b = Button();
  if (!b) return;
  b->setText(detail::Cp1252ToQString(Caption()));
  b->setFont(MakeQFont(*Font()));
  // An exception must not unwind through Qt's button code (it would keep the mouse grabbed):
  // it goes to the application's handler here, as every other event's does.
  QObject::connect(b, &QAbstractButton::clicked, b, [this] {
    try {
      ButtonClicked();
    } catch (...) {
      Application->HandleException(std::current_exception());
    }
  });
}

void TButtonControl::CMTextChanged(TMessage& Message) {
  if (QAbstractButton* b = Button()) b->setText(detail::Cp1252ToQString(Caption()));
  KOVAR_INHERITED_MESSAGE(Message);
}

void TButtonControl::CMFontChanged(TMessage& Message) {
  if (QAbstractButton* b = Button()) b->setFont(MakeQFont(*Font()));
  KOVAR_INHERITED_MESSAGE(Message);
}

void TButtonControl::CMDialogChar(TMessage& Message) {
  if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && CanFocus()) {
    // Sending the message lets each class answer in its own way: a push button clicks, a check box
    // toggles and a radio button becomes checked.
    Perform(BM_CLICK);
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- TButton -------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::Publish(TPublisher<TButton>& p) {
  p.Property("Caption", &TButton::Caption, &TButton::SetCaption);
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  // CreateWidget reads this style bit back, which is how a Default set before the widget existed
  // reaches Qt.
  Params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

QWidget* TButton::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QPushButton>(this, ParentWidget);
  w->setDefault((Params.Style & BS_DEFPUSHBUTTON) != 0);
  // Qt would otherwise let a focused push button in a dialog become the default by itself; here
  // only the Default property decides.
  w->setAutoDefault(false);
  return w;
}

void TButton::SetDefault(bool value) {
  default_ = value;
  if (auto* b = dynamic_cast<QPushButton*>(WidgetIfAllocated())) b->setDefault(value);
}

void TButton::Click() {
  // The result is set before the inherited Click, so code that runs there can still change it. A
  // ModalResult of 0 leaves the form alone.
  if (TCustomForm* form = GetParentForm(this); form && modalResult_ != 0) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::CMDialogKey(TMessage& Message) {
  const Word key = Message.CharCode();
  // Enter fires the default button and Escape the cancel button, only without shift keys and only
  // if the button can take focus. Other keys pass on to the inherited handler.
  if (((key == VK_RETURN && default_) || (key == VK_ESCAPE && cancel_)) &&
      KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TButton::BMClick(TMessage&) {
  if (Enabled()) Click();
}

void TButton::WMGetDlgCode(TMessage& Message) {
  Message.Result = default_ ? DLGC_DEFPUSHBUTTON | DLGC_BUTTON : DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
}

// --- TCustomCheckBox -----------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TCheckCaption(AOwner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::Publish(TPublisher<TCustomCheckBox>& p) {
  p.Property("Caption", &TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption);
  p.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
  // Not stored, because State already carries the value and can also express grayed.
  p.Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Stored(false);
  p.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
  p.Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
}

QWidget* TCustomCheckBox::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new WholeButton<QCheckBox>(this, ParentWidget);
  // Always on, so that a grayed state set from code can be shown even when AllowGrayed is false.
  // Toggle alone decides whether clicks pass through it.
  w->setTristate(true);
  w->setLayoutDirection(CaptionOnLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  return w;
}

void TCustomCheckBox::CreateWindowHandleDone() {
  // The inherited part must run first, as it sets up the new widget; the stored state then goes
  // onto it.
  TButtonControl::CreateWindowHandleDone();
  PushState();
}

void TCustomCheckBox::PushState() {
  if (auto* b = dynamic_cast<QCheckBox*>(WidgetIfAllocated()))
    b->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

// An unchanged value does nothing, and a change while loading fires no Click. The widget is
// updated before Click, so handlers see both in agreement.
void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  state_ = value;
  PushState();
  if (!IsLoading()) Click();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it grayed is
// skipped, but a box already grayed still moves on to checked.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::ButtonClicked() {
  Toggle();
  // Qt has already advanced its own mark by its own cycle. This puts the control's state back on
  // the widget even if an overriding Toggle left it unchanged.
  PushState();
}

void TCustomCheckBox::BMGetCheck(TMessage& Message) {
  Message.Result = state_ == cbChecked ? BST_CHECKED : state_ == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
}

void TCustomCheckBox::BMSetCheck(TMessage& Message) {
  // The message sets the look only; it is not a click.
  state_ = Message.WParam == BST_CHECKED ? cbChecked : Message.WParam == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
  PushState();
}

void TCustomCheckBox::BMClick(TMessage&) {
  if (Enabled()) Toggle();
}

// --- TRadioButton --------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TCheckCaption(AOwner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::Publish(TPublisher<TRadioButton>& p) {
  p.Property("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
  p.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
  p.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
}

QWidget* TRadioButton::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new WholeButton<QRadioButton>(this, ParentWidget);
  // The control keeps its siblings exclusive itself, whether or not they have windows.
  w->setAutoExclusive(false);
  w->setLayoutDirection(CaptionOnLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  return w;
}

void TRadioButton::CreateWindowHandleDone() {
  TButtonControl::CreateWindowHandleDone();
  PushState();
}

void TRadioButton::PushState() {
  if (auto* b = dynamic_cast<QRadioButton*>(WidgetIfAllocated())) b->setChecked(checked_);
}

void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) {
    // Needed even without a change: clicking a checked button makes Qt clear its mark, since
    // auto-exclusion is off, and this restores it.
    PushState();
    return;
  }
  checked_ = value;
  PushState();
  // Unchecking ends here, without Click and without touching siblings, which also stops the loop
  // below from recursing further. If A is checked and B gets clicked, A only goes off and B alone
  // fires Click.
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this) other->SetChecked(false);
  }
  // Comes last, so that handlers find the siblings already unchecked. While loading, the siblings
  // are still cleared but no Click fires.
  if (!IsLoading()) Click();
}

void TRadioButton::ButtonClicked() { SetChecked(true); }

void TRadioButton::BMGetCheck(TMessage& Message) { Message.Result = checked_ ? BST_CHECKED : BST_UNCHECKED; }

void TRadioButton::BMSetCheck(TMessage& Message) {
  // Bypasses SetChecked, so the message neither fires Click nor unchecks the siblings.
  checked_ = Message.WParam == BST_CHECKED;
  PushState();
}

void TRadioButton::BMClick(TMessage&) {
  // On a button that is already checked this only refreshes the widget and fires no Click.
  if (Enabled()) SetChecked(true);
}
