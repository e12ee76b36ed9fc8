// THintWindow, the small pop-up window that shows a hint.
#pragma once

// Frames lived here first; callers that include this header for them still find them.
#include "platform/gui/Frame.h"
#include "platform/gui/WinControl.h"

class THintWindow : public TCustomControl {
  KOVAR_CLASS(THintWindow, TCustomControl)

  explicit THintWindow(TComponent* AOwner);
  // Shows the hint at Rect (screen coordinates).
  virtual void ActivateHint(TRect Rect, const String& AHint);
  virtual void ActivateHintData(TRect Rect, const String& AHint, void* AData);
  // The size the hint needs, wrapped at MaxWidth, with its origin at 0, 0.
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData);
  void ReleaseHandle();
  bool IsHintMsg(const TMessage& Msg) const;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};
