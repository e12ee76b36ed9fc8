// The root of a stored layout in tests, standing in for a form or data module: it writes, as its
// children, the components it owns that have no parent of their own.
#pragma once

#include "platform/components/Component.h"

class TStreamRoot : public TComponent {
  KOVAR_CLASS(TStreamRoot, TComponent)
  explicit TStreamRoot(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (TComponent* c = Components(i); !c->HasParent() && c->Owner() == Root) Proc(c);
  }
};
