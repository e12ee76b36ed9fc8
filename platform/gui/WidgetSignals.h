// Internal to the controls over Qt widgets: cutting the signal connections a control made
// with its widget as their context, before the widget goes.
#pragma once

class QObject;

namespace detail {

// Disconnects every connection whose context is the widget, from its own and its
// children's signals.
void DisconnectAll(QObject* widget);

}  // namespace detail
