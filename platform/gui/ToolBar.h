// TToolBar, a row of TToolButton children laid out left to right (buttons, check and
// grouped buttons, separators and dividers) with images from an image list.
#pragma once

#include "platform/gui/ImgList.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

class TToolBar;

class TToolButton : public TGraphicControl {
  KOVAR_CLASS(TToolButton, TGraphicControl)

  explicit TToolButton(TComponent* AOwner);
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle value);
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value);
  bool Down() const { return down_; }
  // A grouped check button going down brings the rest of its group up.
  void SetDown(bool value);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool value) { grouped_ = value; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value) { allowAllUp_ = value; }
  bool Indeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool value);
  TToolBar* ToolBar() const;
  int Index() const;
  void Click() override;

  static void Publish(TPublisher<TToolButton>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnter)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
  KOVAR_END_MESSAGE_MAP
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

 private:
  TToolButtonStyle style_ = tbsButton;
  Integer imageIndex_ = -1;
  bool down_ = false, grouped_ = false, allowAllUp_ = false, indeterminate_ = false;
  bool pressed_ = false, hot_ = false;
};

class TToolBar : public TCustomControl {
  KOVAR_CLASS(TToolBar, TCustomControl)

  explicit TToolBar(TComponent* AOwner);
  Integer ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(Integer value);
  Integer ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(Integer value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* value);
  // The tool buttons in their order along the bar.
  int ButtonCount() const;
  TToolButton* Buttons(int Index) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // Lays the buttons and any other controls on the bar out in a row, in the order of their
  // left edges.
  void ArrangeButtons();

  static void Publish(TPublisher<TToolBar>& p);

 protected:
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

 private:
  Integer buttonWidth_ = 23, buttonHeight_ = 22;
  bool flat_ = false, showCaptions_ = false;
  TCustomImageList* images_ = nullptr;
  bool arranging_ = false;
};
