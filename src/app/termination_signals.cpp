/*
 * Turns SIGTERM and SIGINT into a call on the Qt event loop. The handler only writes one byte to a
 * socket pair. A notifier on the other end reads that byte and runs the callback on the loop's
 * thread.
 */
#include "app/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

namespace kestro::app {

namespace {

int signalPipe[2] = {-1, -1};  // written by the handler, read on the event loop

extern "C" void wakeEventLoop(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void onTerminationSignals(QObject* context, std::function<void()> end) {
    // If the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t taken = ::read(signalPipe[0], &byte, 1);
        end();
    });
    struct sigaction action = {};
    action.sa_handler = wakeEventLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace kestro::app
