// TCustomFrame/TFrame: a container built from its own stored layout, which forms embed.
// A form's stream holds a frame "inline": the frame is built from its own layout first,
// then what the form's stream holds for it is applied over it. The frame owns its own
// components, so a form finds them through it ("Frame1.Edit1"); the form's stream may
// bind their events to the form's methods.
#pragma once

#include <memory>

#include "platform/components/Filer.h"
#include "platform/gui/WinControl.h"

class TCustomFrame : public TCustomControl, public IInlineComponent {
  KOVAR_CLASS(TCustomFrame, TCustomControl)
  explicit TCustomFrame(TComponent* AOwner);
  // Reads the stored layout; NewFrame calls it once the frame's class is complete.
  virtual void AfterConstruction();
  // Builds the frame from the layouts stored for its class and its ancestors (the base
  // classes have none).
  void InitInline() override;
  // Its controls; when it is the root being written, also the non-visual components it owns.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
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
