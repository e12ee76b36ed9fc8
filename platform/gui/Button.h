// The push button and the check and radio buttons over Qt buttons, answering the button
// messages (BM_…): TButton (Default, Cancel, ModalResult), TCheckBox (three states) and
// TRadioButton (one checked among its siblings).
#pragma once

#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

constexpr Cardinal BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2,
                   BM_SETSTATE = 0x00F3, BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
constexpr LRESULT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4,
                  BST_FOCUS = 8;
constexpr Cardinal BS_PUSHBUTTON = 0x0000, BS_DEFPUSHBUTTON = 0x0001, BS_CHECKBOX = 0x0002,
                   BS_AUTOCHECKBOX = 0x0003, BS_RADIOBUTTON = 0x0004, BS_3STATE = 0x0005,
                   BS_AUTO3STATE = 0x0006, BS_GROUPBOX = 0x0007, BS_AUTORADIOBUTTON = 0x0009,
                   BS_OWNERDRAW = 0x000B, BS_LEFTTEXT = 0x0020, BS_MULTILINE = 0x2000;

KOVAR_ENUM_TYPE(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class QAbstractButton;

class TButtonControl : public TWinControl {
  KOVAR_CLASS(TButtonControl, TWinControl)
  explicit TButtonControl(TComponent* AOwner);

 protected:
  QAbstractButton* Button() const;
  void CreateWindowHandleDone() override;
  // The Qt button was clicked (by mouse or key); the control follows and fires Click.
  virtual void ButtonClicked() { Click(); }

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
  KOVAR_END_MESSAGE_MAP
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
};

namespace detail {

// The caption's side that the check box and the radio button share: right of the box for
// taRightJustify (the default), left of it for taLeftJustify. Mixed in below the class's
// registered name.
template <class Base>
class TCheckCaption : public Base {
 public:
  using Base::Base;
  TAlignment Alignment() const { return alignment_; }
  // The Qt button is made again with its caption on the new side.
  void SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    this->RecreateWnd();
  }

 protected:
  bool CaptionOnLeft() const { return alignment_ == taLeftJustify; }

 private:
  TAlignment alignment_ = taRightJustify;
};

}  // namespace detail

class TButton : public TButtonControl {
  KOVAR_CLASS(TButton, TButtonControl)

  explicit TButton(TComponent* AOwner);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  Integer ModalResult() const { return modalResult_; }
  void SetModalResult(Integer value) { modalResult_ = value; }
  void Click() override;

  static void Publish(TPublisher<TButton>& p);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateParams(TCreateParams& Params) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_DIALOGKEY, CMDialogKey)
    KOVAR_MESSAGE(BM_CLICK, BMClick)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
  KOVAR_END_MESSAGE_MAP
  void CMDialogKey(TMessage& Message);
  void BMClick(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);

 private:
  bool default_ = false;
  bool cancel_ = false;
  Integer modalResult_ = 0;
};

class TCustomCheckBox : public detail::TCheckCaption<TButtonControl> {
  KOVAR_CLASS(TCustomCheckBox, TButtonControl)

  explicit TCustomCheckBox(TComponent* AOwner);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }

  static void Publish(TPublisher<TCustomCheckBox>& p);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void ButtonClicked() override;
  // The next state a click gives.
  virtual void Toggle();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(BM_GETCHECK, BMGetCheck)
    KOVAR_MESSAGE(BM_SETCHECK, BMSetCheck)
    KOVAR_MESSAGE(BM_CLICK, BMClick)
  KOVAR_END_MESSAGE_MAP
  void BMGetCheck(TMessage& Message);
  void BMSetCheck(TMessage& Message);
  void BMClick(TMessage& Message);

  void PushState();

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
  KOVAR_CLASS(TCheckBox, TCustomCheckBox)
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public detail::TCheckCaption<TButtonControl> {
  KOVAR_CLASS(TRadioButton, TButtonControl)

  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return checked_; }
  // Checking one unchecks the other radio buttons of the same parent.
  void SetChecked(bool value);

  static void Publish(TPublisher<TRadioButton>& p);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void ButtonClicked() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(BM_GETCHECK, BMGetCheck)
    KOVAR_MESSAGE(BM_SETCHECK, BMSetCheck)
    KOVAR_MESSAGE(BM_CLICK, BMClick)
  KOVAR_END_MESSAGE_MAP
  void BMGetCheck(TMessage& Message);
  void BMSetCheck(TMessage& Message);
  void BMClick(TMessage& Message);

 private:
  void PushState();
  bool checked_ = false;
};
