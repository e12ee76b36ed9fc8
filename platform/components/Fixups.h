// References by name that a stream could not resolve when it was read: kept until the
// component they name exists (a module loaded later), dropped when their holder is freed.
#pragma once

#include "platform/components/TypInfo.h"

class TComponent;

namespace detail {

struct TPropFixup {
  TComponent* Instance = nullptr;  // the component being read; Target belongs to it
  TObject* Target = nullptr;       // the object that holds the property
  const TPropInfo* Prop = nullptr;
  TComponent* Root = nullptr;      // names are relative to this root
  String Name;
};

// Finds "Comp", "Owner", "Module.Comp" or deeper paths relative to root; null if absent.
TComponent* FindNestedComponent(TComponent* root, const String& name);
void AddGlobalFixup(TPropFixup fixup);
// Resolves every pending reference whose component now exists.
void GlobalFixupReferences();
void RemoveFixupReferences(TComponent* instance);
bool HasPendingFixups(TComponent* instance);

}  // namespace detail
