#include "core/alerts/alert_tab.h"

#include "core/text/stored_texts.h"

namespace kestro {

void showAlertTab(AlertOptions& options) {
    options.timedAlertStatus = options.timedAlertSet ? texts::decode(texts::TimedAlertSetStatus)
                                                     : texts::decode(texts::TimedAlertNotSetStatus);
}

}  // namespace kestro
