/*
 * Catches any exception that escapes an event's handler, reports the event as unhandled, and shows
 * the error through the set Dialogs, or a QtDialogs box when none is set.
 */
#include "ui/kestro_application.h"

#include <exception>

#include "ui/qt_dialogs.h"

namespace kestro::ui {

KestroApplication::KestroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KestroApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showEscaped(e.what());
    } catch (...) {
        showEscaped("Unknown error");
    }
    return false;
}

void KestroApplication::showEscaped(const char* what) {
    // Events run inside the open box's loop; a failure among them is dropped instead of opening a
    // second box.
    if (showing_) {
        return;
    }
    showing_ = true;
    QtDialogs fallback;
    Dialogs& dialogs = dialogs_ != nullptr ? *dialogs_ : fallback;
    dialogs.beep();
    dialogs.showError(what);
    showing_ = false;
}

}  // namespace kestro::ui
