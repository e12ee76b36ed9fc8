// An action for the tests of action targets: it acts on objects of class T and records the
// last one it ran or updated for.
#pragma once

#include "platform/gui/ActnList.h"

template <class T>
class TTargetAction : public TAction {
 public:
  explicit TTargetAction(TComponent* AOwner) : TAction(AOwner) {}
  bool HandlesTarget(TObject* Target) override { return dynamic_cast<T*>(Target) != nullptr; }
  void ExecuteTarget(TObject* Target) override { ExecutedOn = Target; }
  void UpdateTarget(TObject* Target) override { UpdatedOn = Target; }
  TObject* ExecutedOn = nullptr;
  TObject* UpdatedOn = nullptr;
};
