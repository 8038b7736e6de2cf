/*
 * Shows a cap message through the hourly alert's window path, without a reminder.
 */
#include "core/caps/cap_alert.h"

#include "core/alerts/hourly_alert.h"

namespace kestro {

void CapAlert::raise(const std::string& message) {
    showAlertWithoutReminder(options_, sound_, windows_, host_, message);
}

}  // namespace kestro
