#pragma once
// The alert windows with the desktop's notifications beside them: while "Also show alerts as
// desktop notifications" is ticked, every hourly alert and every warning is also handed to the
// desktop's notification service, after its window has been shown. The window never depends on
// the notice: a desktop without a notification service still gets every window.

#include <memory>
#include <string>
#include <string_view>

#include "core/alerts/alert_host.h"
#include "core/ports/desktop_notifier.h"
#include "core/windows/alert_options.h"

namespace kestro {

// The notices' summaries: the alert's and the warning's window captions without a number.
inline constexpr std::string_view kAlertNoticeSummary = "Qor Kestro v3.2 Alert";
inline constexpr std::string_view kWarningNoticeSummary = "Qor Kestro v3.2";

// A window's text as a notice's body: its line breaks as single newlines.
std::string noticeBody(std::string_view windowText);

class NotifyingAlertHost final : public AlertWindowHost {
  public:
    // `notifier` may be null: the windows alone show.
    NotifyingAlertHost(AlertWindowHost& windows, const AlertOptions& options,
                       DesktopNotifier* notifier);

    void showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) override;
    void showWarning(std::shared_ptr<WarningModel> warning) override;

  private:
    void notify(std::string_view summary, std::string_view text);

    AlertWindowHost& windows_;
    const AlertOptions& options_;
    DesktopNotifier* notifier_;
};

}  // namespace kestro
