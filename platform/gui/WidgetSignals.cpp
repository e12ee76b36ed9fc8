/*
 * Cuts the widget's connections to itself, then those from every descendant, since findChildren
 * searches recursively.
 */
#include "platform/gui/WidgetSignals.h"

#include <QtCore/QObject>

namespace detail {

void DisconnectAll(QObject* widget) {
  QObject::disconnect(widget, nullptr, widget, nullptr);
  for (QObject* child : widget->findChildren<QObject*>()) QObject::disconnect(child, nullptr, widget, nullptr);
}

}  // namespace detail
