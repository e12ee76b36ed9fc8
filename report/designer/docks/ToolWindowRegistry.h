// The tool windows every designer window's toolbar manager makes, in registration order. The part
// that defines a tool window registers it at the library's start-up, so the docks name none of
// them. The list is read as a copy under a lock, as a start-up may run while a designer window is
// built.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

class TComponent;
class TppToolWindow;

struct TppToolWindowKind {
  // The window's component name, the name its places are saved under and its bar menu entry.
  String Name;
  // Makes the window, owned by aOwner (the designer form).
  TppToolWindow* (*Create)(TComponent* aOwner) = nullptr;
};

// A name registered again replaces its entry in place.
void ppRegisterToolWindow(const TppToolWindowKind& aKind);
void ppUnregisterToolWindow(const String& aName);
std::vector<TppToolWindowKind> ppToolWindowKinds();
