// The x11 fixtures build their forms in code: a control made with its owner, put on its parent,
// at its bounds.
#pragma once

#include "platform/gui/WinControl.h"

template <typename T>
T* PlaceControl(TWinControl* Parent, TComponent* Owner, TRect Bounds) {
  auto* control = new T(Owner);
  control->SetParent(Parent);
  control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  return control;
}
