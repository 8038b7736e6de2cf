/*
 * Keeps the alert windows that are not yet closed and gives each new window its number.
 */
#include "core/alerts/alert_windows.h"

#include <algorithm>

#include "core/alerts/alert_texts.h"

namespace kestro {

std::shared_ptr<AlertModel> AlertWindows::create() {
    forgetClosed();
    // Example: with three open windows, two of which already carry the numbered caption, the new
    // window gets number 2.
    const auto numbered = std::count_if(windows_.begin(), windows_.end(), [](const auto& w) {
        return w->caption().find(alerts::kAlertCaptionPrefix) != std::string::npos;
    });
    auto window = std::make_shared<AlertModel>(static_cast<int>(numbered), clock_, sound_);
    windows_.push_back(window);
    return window;
}

const std::vector<std::shared_ptr<AlertModel>>& AlertWindows::open() {
    forgetClosed();
    return windows_;
}

void AlertWindows::forgetClosed() {
    // Closed windows are dropped on every create and open, so the list may shrink between calls.
    std::erase_if(windows_, [](const auto& w) { return w->closed(); });
}

}  // namespace kestro
