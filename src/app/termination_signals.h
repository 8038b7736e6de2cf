#pragma once
// SIGTERM and SIGINT end the program the way the end of the desktop session does, so the
// running span gets its last save instead of losing the seconds since the last one.

#include <QObject>
#include <functional>

namespace kestro::app {

// Runs `end` on the event loop's thread when either signal arrives. Call once.
void onTerminationSignals(QObject* context, std::function<void()> end);

}  // namespace kestro::app
