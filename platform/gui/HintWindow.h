// THintWindow, the small pop-up window that shows a hint, and TCustomFrame/TFrame, a
// container built from its own stored layout that forms embed.
#pragma once

#include <memory>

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

class TCustomFrame : public TCustomControl {
  KOVAR_CLASS(TCustomFrame, TCustomControl)
  // Builds the frame from the layouts stored for its class and its ancestors.
  explicit TCustomFrame(TComponent* AOwner);
  // Reads the stored layout; NewFrame calls it once the frame's class is complete.
  virtual void AfterConstruction();
  static void Publish(TPublisher<TCustomFrame>& p);

 protected:
  void Paint() override;
};

class TFrame : public TCustomFrame {
  KOVAR_CLASS(TFrame, TCustomFrame)
  explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

// Creates a frame of class T and builds it from its stored layout.
template <class T>
T* NewFrame(TComponent* AOwner) {
  auto frame = std::make_unique<T>(AOwner);
  frame->AfterConstruction();
  return frame.release();
}
