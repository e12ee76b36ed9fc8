// The caption settings that the label and the static text share: the text's alignment and
// the accelerator ('&' before a letter) that moves the focus to FocusControl.
#pragma once

#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

// Whether Key is the accelerator ('&' before it) of Text, ignoring case.
bool IsAccel(Word Key, const String& Text);

namespace detail {

// Mixed into a control class below its registered name; the control routes CM_DIALOGCHAR
// to CMDialogChar in its message map.
template <class Base>
class TAccelCaption : public Base {
 public:
  using Base::Base;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) {
    alignment_ = value;
    this->Invalidate();
  }
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    AccelDisplayChanged();
  }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value) {
    focusControl_ = value;
    if (value) value->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Base::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
  }

 protected:
  // Showing or hiding the accelerator's underline: the caption is drawn again.
  virtual void AccelDisplayChanged() { this->Invalidate(); }
  void CMDialogChar(TMessage& Message) {
    if (focusControl_ && showAccelChar_ && IsAccel(static_cast<Word>(Message.WParam), this->Caption()) &&
        focusControl_->CanFocus()) {
      focusControl_->SetFocus();
      Message.Result = 1;
    }
  }

 private:
  TAlignment alignment_ = taLeftJustify;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

}  // namespace detail
