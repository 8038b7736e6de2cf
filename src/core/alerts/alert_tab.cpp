/*
 * Showing the tab only asks the alert options to report whether a timed alert is set.
 */
#include "core/alerts/alert_tab.h"

namespace kestro {

void showAlertTab(AlertOptions& options) {
    options.tellTimedAlertState();
}

}  // namespace kestro
