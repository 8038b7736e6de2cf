#pragma once
// The application object with the general error handler: an exception that escapes an event
// handler ends that handler's work and is shown in an error box; the next event starts afresh.

#include <QApplication>

#include "core/ports/dialogs.h"

namespace kestro::ui {

class KestroApplication final : public QApplication {
  public:
    KestroApplication(int& argc, char** argv);

    // Where the error box goes; none: a plain message box.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void showEscaped(const char* what);

    Dialogs* dialogs_ = nullptr;
    bool showing_ = false;  // one box at a time: events inside the box's loop may fail again
};

}  // namespace kestro::ui
