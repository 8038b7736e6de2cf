/*
 * Holds a warning window's caption, text and closed state; closing a second time does nothing.
 */
#include "core/alerts/warning_model.h"

#include "core/settings/program_title.h"

namespace kestro {

WarningModel::WarningModel(ApplicationWindow& application, std::string text, bool bringToTopOnShow)
    : application_(application),
      caption_(kProgramCaption),
      text_(std::move(text)),
      bringToTopOnShow_(bringToTopOnShow) {}

void WarningModel::close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // Acknowledging and closing share this path, so the task-bar check runs at most once per
    // window.
    if (application_.trayInUse() && !application_.mainOrDialWindowShowing()) {
        application_.hideTaskBarButton();
    }
}

}  // namespace kestro
