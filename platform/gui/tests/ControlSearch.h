// Finding a control on a form by its class, for tests that reach parts a window builds itself.
#pragma once

#include "platform/gui/WinControl.h"

// The first control of class C under aParent, depth first, other than aSkip.
template <class C>
C* FindControlIn(TWinControl* aParent, C* aSkip = nullptr) {
  for (int i = 0; i < aParent->ControlCount(); ++i) {
    TControl* control = aParent->Controls(i);
    if (auto* found = dynamic_cast<C*>(control); found && found != aSkip) return found;
    if (auto* inner = dynamic_cast<TWinControl*>(control))
      if (C* found = FindControlIn<C>(inner, aSkip)) return found;
  }
  return nullptr;
}
