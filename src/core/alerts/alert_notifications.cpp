/*
 * Wraps another alert window host so that each alert and warning is first shown by that host and
 * then, while a notifier exists and the desktop notification option is on, also sent as a desktop
 * notice. The notice's body is the window text with its line breaks made plain newlines.
 */
#include "core/alerts/alert_notifications.h"

#include "core/alerts/alert_model.h"
#include "core/alerts/warning_model.h"

namespace kestro {

std::string noticeBody(std::string_view windowText) {
    std::string body;
    body.reserve(windowText.size());
    for (std::size_t i = 0; i < windowText.size(); ++i) {
        const char c = windowText[i];
        // A CR alone or a CR followed by LF becomes one newline, so "a\r\nb\rc" gives "a\nb\nc".
        if (c == '\r') {
            body += '\n';
            if (i + 1 < windowText.size() && windowText[i + 1] == '\n') {
                ++i;
            }
        } else {
            body += c;
        }
    }
    return body;
}

NotifyingAlertHost::NotifyingAlertHost(AlertWindowHost& windows, const AlertOptions& options,
                                       DesktopNotifier* notifier)
    : windows_(windows), options_(options), notifier_(notifier) {}

void NotifyingAlertHost::showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) {
    // The text is taken before the model is moved into the wrapped host, since the moved-from
    // pointer is empty afterwards.
    const std::string text = alert->message();
    windows_.showAlert(std::move(alert), corner);
    notify(kAlertNoticeSummary, text);
}

void NotifyingAlertHost::showWarning(std::shared_ptr<WarningModel> warning) {
    const std::string text = warning->text();
    windows_.showWarning(std::move(warning));
    notify(kWarningNoticeSummary, text);
}

void NotifyingAlertHost::notify(std::string_view summary, std::string_view text) {
    if (notifier_ != nullptr && options_.desktopNotifications()) {
        notifier_->notify(std::string(summary), noticeBody(text));
    }
}

}  // namespace kestro
