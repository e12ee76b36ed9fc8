// TProgressBar over a Qt progress bar (PBM_ messages too), and TUpDown, a pair of arrow
// buttons drawn by us that step a position and show it in an associated edit.
#pragma once

#include "platform/gui/WinControl.h"

// Numbers from WM_USER up have a meaning only within one kind of control, so these must go to a
// progress bar and the UDM_ ones to an up-down.
constexpr Cardinal PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
                   PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
                   PBM_GETRANGE = WM_USER + 7, PBM_GETPOS = WM_USER + 8;
constexpr Cardinal UDM_SETRANGE = WM_USER + 101, UDM_GETRANGE = WM_USER + 102,
                   UDM_SETPOS = WM_USER + 103, UDM_GETPOS = WM_USER + 104,
                   UDM_SETBUDDY = WM_USER + 105, UDM_GETBUDDY = WM_USER + 106;

KOVAR_ENUM_TYPE(TProgressBarOrientation, pbHorizontal, pbVertical)
KOVAR_ENUM_TYPE(TUDOrientation, udHorizontal, udVertical)
KOVAR_ENUM_TYPE(TUDBtnType, btNext, btPrev)
KOVAR_ENUM_TYPE(TUDAlignButton, udLeft, udRight)

class TProgressBar : public TWinControl {
  KOVAR_CLASS(TProgressBar, TWinControl)

  explicit TProgressBar(TComponent* AOwner);
  ~TProgressBar() override;
  // The getters answer from the fields and not from the Qt widget, so they work before a handle
  // exists.
  Integer Min() const { return min_; }
  void SetMin(Integer value);
  Integer Max() const { return max_; }
  void SetMax(Integer value);
  Integer Position() const { return position_; }
  void SetPosition(Integer value);
  Integer Step() const { return step_; }
  // A negative step makes StepIt run backwards.
  void SetStep(Integer value) { step_ = value; }
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation value);
  void StepIt();
  void StepBy(Integer Delta);

  static void Publish(TPublisher<TProgressBar>& p);

 protected:
  // Makes the bare Qt bar; its range and value arrive afterwards through CreateWindowHandleDone.
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;

  // Handlers answer in Message.Result. Those that change something return the value from before
  // the change.
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(PBM_SETRANGE, PBMSetRange)
    KOVAR_MESSAGE(PBM_SETRANGE32, PBMSetRange32)
    KOVAR_MESSAGE(PBM_SETPOS, PBMSetPos)
    KOVAR_MESSAGE(PBM_DELTAPOS, PBMDeltaPos)
    KOVAR_MESSAGE(PBM_SETSTEP, PBMSetStep)
    KOVAR_MESSAGE(PBM_STEPIT, PBMStepIt)
    KOVAR_MESSAGE(PBM_GETPOS, PBMGetPos)
    KOVAR_MESSAGE(PBM_GETRANGE, PBMGetRange)
  KOVAR_END_MESSAGE_MAP
  void PBMSetRange(TMessage& Message);
  void PBMSetRange32(TMessage& Message);
  void PBMSetPos(TMessage& Message);
  void PBMDeltaPos(TMessage& Message);
  void PBMSetStep(TMessage& Message);
  void PBMStepIt(TMessage& Message);
  void PBMGetPos(TMessage& Message);
  void PBMGetRange(TMessage& Message);

 private:
  // Has to follow a change to any field below except step_, or the widget shows the old state.
  void Push();
  // A max_ below min_ is stored as given; SetPosition then allows min_ alone.
  Integer min_ = 0, max_ = 100, position_ = 0, step_ = 10;
  TProgressBarOrientation orientation_ = pbHorizontal;
};

using TUDClickEvent = TMethodRef<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TMethodRef<void(TObject* Sender, bool& AllowChange)>;

// Range and position are SmallInt, so that two of them fit into one 32-bit message parameter. The
// increment is a full Integer, and Click limits the sum before narrowing it. A press on a button
// and a direct call of Click take the same path, events included.
class TUpDown : public TCustomControl {
  KOVAR_CLASS(TUpDown, TCustomControl)

  explicit TUpDown(TComponent* AOwner);
  SmallInt Min() const { return min_; }
  void SetMin(SmallInt value);
  SmallInt Max() const { return max_; }
  void SetMax(SmallInt value);
  SmallInt Position() const { return position_; }
  // Limits the value unless the component is loading, and rewrites the associate's text even when
  // the number is the same.
  void SetPosition(SmallInt value);
  Integer Increment() const { return increment_; }
  // A negative increment swaps the direction of the two buttons.
  void SetIncrement(Integer value) { increment_ = value; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool value) { wrap_ = value; }
  bool Thousands() const { return thousands_; }
  void SetThousands(bool value);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation value);
  TUDAlignButton AlignButton() const { return alignButton_; }
  void SetAlignButton(TUDAlignButton value);
  // The edit that shows the position; the up-down sits beside it.
  TWinControl* Associate() const { return associate_; }
  // Null detaches the control and leaves its text and the up-down's place as they are.
  void SetAssociate(TWinControl* value);
  // Forgets the associate when it is removed, so that later updates do not reach a destroyed
  // control.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // Steps as a click on a button does.
  void Click(TUDBtnType Button);
  using TCustomControl::Click;

  // Click raises both events, OnChanging before the step and OnClick after it. SetPosition raises
  // neither, so a position set by code or by message goes unannounced.
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

  static void Publish(TPublisher<TUpDown>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(UDM_SETRANGE, UDMSetRange)
    KOVAR_MESSAGE(UDM_GETRANGE, UDMGetRange)
    KOVAR_MESSAGE(UDM_SETPOS, UDMSetPos)
    KOVAR_MESSAGE(UDM_GETPOS, UDMGetPos)
  KOVAR_END_MESSAGE_MAP
  void UDMSetRange(TMessage& Message);
  void UDMGetRange(TMessage& Message);
  void UDMSetPos(TMessage& Message);
  void UDMGetPos(TMessage& Message);

 private:
  // Both helpers do nothing without an associate or during loading, so setters may call them at
  // any time.
  void UpdateAssociate();
  void PlaceBesideAssociate();
  SmallInt min_ = 0, max_ = 100, position_ = 0;
  Integer increment_ = 1;
  bool wrap_ = false;
  bool thousands_ = true;
  TUDOrientation orientation_ = udVertical;
  TUDAlignButton alignButton_ = udRight;
  // Not owned: this class never deletes it.
  TWinControl* associate_ = nullptr;
  // At -1 no button is held, and Paint draws neither as pushed.
  Integer pressed_ = -1;  // 0 the first (up or left) button, 1 the second
};
