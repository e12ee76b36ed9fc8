// Building a dialog in code: a control made with its owner, put on its parent, at its bounds.
#pragma once

#include "platform/gui/WinControl.h"

template <class T>
T* ppPlaceControl(TWinControl* aParent, TComponent* aOwner, Integer aLeft, Integer aTop, Integer aWidth,
                  Integer aHeight) {
  auto* control = new T(aOwner);
  control->SetParent(aParent);
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  return control;
}
