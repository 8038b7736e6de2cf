/*
 * Decides when a recorded span reaches its next full hour and raises the hourly alert. The message
 * is built from the hour count and the shown byte fields. It is then shown in a new numbered
 * window at the chosen corner, with the sound unless the alert is silent.
 */
#include "core/alerts/hourly_alert.h"

#include "core/alerts/alert_texts.h"

namespace kestro {

namespace {
constexpr int kMinutesPerHour = 60;
}

bool hourlyAlertDue(int spanMinutes, int nextAlertHour) {
    // Example: 120 minutes with nextAlertHour 2 is due. 130 minutes, or 120 with nextAlertHour 3,
    // is not, and 0 minutes never is.
    return spanMinutes != 0 && spanMinutes % kMinutesPerHour == 0 &&
           spanMinutes / kMinutesPerHour == nextAlertHour;
}

std::string hourlyAlertMessage(int hours, const std::string& downloadedText,
                               const std::string& uploadedText) {
    std::string message = std::to_string(hours);
    // Only exactly 1 takes the singular: "1 hour", but "0 hours" and "2 hours".
    message += hours == 1 ? alerts::kOneHour : alerts::kHours;
    message += alerts::kParagraphBreak;
    message += alerts::kDownloadedBytes;
    message += downloadedText;
    message += alerts::kParagraphBreak;
    message += alerts::kUploadedBytes;
    message += uploadedText;
    return message;
}

HourlyAlert::HourlyAlert(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
                         AlertWindowHost& host)
    : options_(options), sound_(sound), windows_(windows), host_(host) {}

void HourlyAlert::checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                   const std::string& uploadedText) {
    if (!options_.alertEveryHour() || !hourlyAlertDue(state.spanMinutes, state.nextAlertHour)) {
        return;
    }
    const int hours = state.nextAlertHour;
    // Moved on before the sound, so a tick nested in a sound warning raises no second alert.
    state.nextAlertHour = hours + 1;
    raise(hourlyAlertMessage(hours, downloadedText, uploadedText));
}

void showAlertWithoutReminder(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
                              AlertWindowHost& host, std::string message) {
    // The sound is played before the window is created, so a warning about a missing sound file
    // appears before the alert window.
    if (!options.silentAlert()) {
        sound.play(std::string(alerts::kAlertSoundName));
    }
    auto window = windows.create();
    window->setMessage(std::move(message));
    if (options.autoCloseAlert()) {
        window->setAutoClose(true);
    }
    // The message and auto close are set and the reminder controls hidden before the window is
    // shown. Only then is it handed to the host with the corner from the Position text.
    window->hideReminderControls();
    window->show();
    host.showAlert(std::move(window), cornerOf(options.positionText()));
}

void HourlyAlert::raise(std::string message) {
    showAlertWithoutReminder(options_, sound_, windows_, host_, std::move(message));
}

}  // namespace kestro
