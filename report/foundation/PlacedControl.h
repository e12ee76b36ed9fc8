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

// The same with a caption for a control that has one; an empty caption leaves the control's own.
template <class T>
T* ppPlaceControl(TWinControl* aParent, TComponent* aOwner, Integer aLeft, Integer aTop, Integer aWidth,
                  Integer aHeight, const String& aCaption) {
  T* control = ppPlaceControl<T>(aParent, aOwner, aLeft, aTop, aWidth, aHeight);
  if constexpr (requires { control->SetCaption(aCaption); })
    if (!aCaption.empty()) control->SetCaption(aCaption);
  return control;
}
