// Binds a command of the designer window or of one of its parts as an event, for the tables that
// wire menu items and toolbar buttons: a row names the command, and the window it is bound on
// gives the part that carries it.
#pragma once

#include "platform/components/Events.h"
#include "report/designer/window/DesignerWindow.h"

template <class Part>
Part& ppDesignerPart(TppDesignerWindow& aWindow);
template <>
inline TppDesignerWindow& ppDesignerPart(TppDesignerWindow& aWindow) { return aWindow; }
template <>
inline TppDesignerFileCommands& ppDesignerPart(TppDesignerWindow& aWindow) { return aWindow.Files(); }
template <>
inline TppDesignerMenuCommands& ppDesignerPart(TppDesignerWindow& aWindow) { return aWindow.Menus(); }
template <>
inline TppDesignerToolWindows& ppDesignerPart(TppDesignerWindow& aWindow) { return aWindow.ToolWindows(); }
template <>
inline TppDesignerEditCommands& ppDesignerPart(TppDesignerWindow& aWindow) { return aWindow.Edit(); }

template <class>
struct TppCommandPart;
template <class Part>
struct TppCommandPart<void (Part::*)(TObject*)> {
  using Type = Part;
};

using TppCommandBinder = TNotifyEvent (*)(TppDesignerWindow&);

// The command as an event on the window's part: `ppBindCommand<&TppDesignerFileCommands::FileNewClick>`.
template <auto Command>
TNotifyEvent ppBindCommand(TppDesignerWindow& aWindow) {
  return TNotifyEvent(&ppDesignerPart<typename TppCommandPart<decltype(Command)>::Type>(aWindow), Command);
}
