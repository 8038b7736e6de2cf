#include "core/caps/cap_alert.h"

#include "core/alerts/alert_model.h"
#include "core/alerts/alert_texts.h"

namespace kestro {

void CapAlert::raise(const std::string& message) {
    if (!options_.silentAlert.checked()) {
        sound_.play(std::string(alerts::kAlertSoundName));
    }
    auto window = windows_.create();
    window->setMessage(message);
    if (options_.autoCloseAlert.checked()) {
        window->setAutoClose(true);
    }
    window->hideReminderControls();
    window->show();
    host_.showAlert(std::move(window), cornerOf(options_.positionText()));
}

}  // namespace kestro
