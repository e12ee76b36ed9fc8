// Where the real pointer clicks a form's menus: an entry of the form's menu bar and an entry of
// the drop-down menu that shows.
#pragma once

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/realinput/RealInput.h"

namespace menuclicks {

inline QMenu* ShownMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// The centre of the bar's entry for a top item of the form's main menu; off the screen when
// the bar has none.
inline RealInput::TSequence::PointSource MenuBarEntry(TCustomForm* aForm, TMenuItem* aItem) {
  return [aForm, aItem] {
    if (QMenuBar* bar = aForm->MenuBar())
      for (QAction* action : bar->actions())
        if (action->text() == detail::Cp1252ToQString(aItem->Caption()))
          return bar->mapToGlobal(bar->actionGeometry(action).center());
    return QPoint(-1, -1);
  };
}

// The centre of the shown menu's visible entry captioned like the item, accelerators aside
// (a popup menu's entries may mark theirs differently from the item's caption).
inline RealInput::TSequence::PointSource ShownMenuEntry(TMenuItem* aItem) {
  return [aItem] {
    if (QMenu* menu = ShownMenu(); menu && aItem) {
      const QString caption = detail::Cp1252ToQString(aItem->Caption()).remove('&');
      for (QAction* action : menu->actions())
        if (action->isVisible() && action->text().remove('&') == caption)
          return menu->mapToGlobal(menu->actionGeometry(action).center());
    }
    return QPoint(-1, -1);
  };
}

// Whether the shown menu lists the item: the menu of a bar entry has opened.
inline bool MenuShows(TMenuItem* aItem) { return ShownMenuEntry(aItem)() != QPoint(-1, -1); }

}  // namespace menuclicks
