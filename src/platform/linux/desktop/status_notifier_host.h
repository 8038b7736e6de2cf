#pragma once
// Whether the desktop's panel shows tray icons as StatusNotifierItems: a watcher on the session
// bus says a host is registered. The toolkit asks the same once, when the first tray icon is
// made, and then shows the icon as such an item instead of docking it in a notification area.

#include <QDBusConnection>

namespace kestro {

bool statusNotifierHostPresent(const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace kestro
