// TScrollBox, a container whose children scroll under window scroll bars when they reach
// past its client area, and TSplitter, a bar between aligned controls that resizes the
// control before it when dragged.
#pragma once

#include <memory>

#include "platform/gui/Edit.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/WinControl.h"

// The range and position of one of a scroll box's bars.
class TControlScrollBar : public TPersistent {
  KOVAR_CLASS(TControlScrollBar, TPersistent)
  TControlScrollBar() = default;
  Integer Range() const { return range_; }
  void SetRange(Integer value);
  Integer Position() const { return position_; }
  void SetPosition(Integer value);
  Integer Increment() const { return increment_; }
  // Values below 1 are raised to 1, so a step is at least one unit: 0 and -5 both become 1, while
  // 8 stays 8.
  void SetIncrement(Integer value) { increment_ = std::max<Integer>(value, 1); }
  Integer Margin() const { return margin_; }
  // Stores the margin and nothing more. OnChange is not called, so a caller that needs a reaction
  // has to bring it about itself.
  void SetMargin(Integer value) { margin_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool Tracking() const { return tracking_; }
  void SetTracking(bool value) { tracking_ = value; }
  void Assign(TPersistent* Source) override;
  std::function<void()> OnChange;
  static void Publish(TPublisher<TControlScrollBar>& p);

 private:
  Integer range_ = 0, position_ = 0, increment_ = 8, margin_ = 0;
  bool visible_ = true, tracking_ = false;
};

// The two TControlScrollBar objects hold the settings callers see, while bars_ holds the window's
// own bars and is handed out through IScrollBarOwner. x_ and y_ carry the scroll offset between
// calls.
class TScrollBox : public TCustomControl, public detail::IScrollBarOwner {
  KOVAR_CLASS(TScrollBox, TCustomControl)

  explicit TScrollBox(TComponent* AOwner);
  ~TScrollBox() override;
  // The box keeps ownership. The pointer is valid as long as the box is, and must not be deleted
  // by the caller.
  TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
  // Assigns into the bar the box already owns instead of taking over the passed object, so
  // pointers got earlier from HorzScrollBar stay valid.
  void SetHorzScrollBar(TControlScrollBar* value) { horz_->Assign(value); }
  TControlScrollBar* VertScrollBar() const { return vert_.get(); }
  void SetVertScrollBar(TControlScrollBar* value) { vert_->Assign(value); }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Scrolls so the control is in view.
  void ScrollInView(TControl* AControl);
  void ScrollBy(Integer DeltaX, Integer DeltaY);
  TRect ClientRect() const override;
  // Lends the pointer without giving up ownership. bars_ starts out empty, so callers must be
  // ready for null.
  detail::TWindowScrollBars* WindowScrollBars() override { return bars_.get(); }
  void Loaded() override;

  static void Publish(TPublisher<TScrollBox>& p);

 protected:
  void Paint() override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void BoundsChanged() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

  // Windows sends WM_HSCROLL and WM_VSCROLL to the window whose standard bars are used, so the box
  // handles them itself.
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_HSCROLL, WMHScroll)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
  KOVAR_END_MESSAGE_MAP
  void WMHScroll(TMessage& Message);
  void WMVScroll(TMessage& Message);

 private:
  void UpdateBars();
  void CalcAutoRange();
  void ScrollTo(Integer x, Integer y);
  // The accessors and setters above use these without a null check, so both must exist before any
  // bar property is read or set.
  std::unique_ptr<TControlScrollBar> horz_, vert_;
  std::unique_ptr<detail::TWindowScrollBars> bars_;
  bool autoScroll_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  Integer x_ = 0, y_ = 0;  // the scrolled offset applied to the children
  bool updating_ = false;
};

KOVAR_ENUM_TYPE(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)
using TCanResizeEvent = TMethodRef<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
  KOVAR_CLASS(TSplitter, TGraphicControl)

  explicit TSplitter(TComponent* AOwner);
  Integer MinSize() const { return minSize_; }
  // The smallest size is held at 1 or more; passing 0 gives 1.
  void SetMinSize(Integer value) { minSize_ = std::max<Integer>(value, 1); }
  TResizeStyle ResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle value) { resizeStyle_ = value; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool value);
  // The control the splitter sizes: the one aligned against it on its near side.
  TControl* FindControl() const;

  // NewSize and Accept are passed by reference, so a handler can alter the proposed size or turn
  // it down.
  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;

  static void Publish(TPublisher<TSplitter>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  Integer minSize_ = 30;
  TResizeStyle resizeStyle_ = rsPattern;
  bool beveled_ = false;
  // Not owned. It is null until a control is picked, and it lives across separate mouse calls
  // together with downPos_ and startSize_.
  TControl* target_ = nullptr;
  Integer downPos_ = 0, startSize_ = 0;
};
