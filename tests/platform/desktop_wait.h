#pragma once
// Waits, bounded, with the Qt event loop running, until a condition holds or the time is up.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace kestro::test {

template <typename Condition>
bool waitFor(Condition condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline void runEventsFor(int ms) {
    waitFor([] { return false; }, ms);
}

}  // namespace kestro::test
