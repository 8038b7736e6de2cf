#include "core/alerts/alert_tab.h"

#include "core/text/stored_texts.h"

namespace kestro {

void tabAlertShow(AlertOptions& options) {
    options.lblAlertStatus = options.TimedAlertSet ? texts::decode(texts::TimedAlertSetStatus)
                                                   : texts::decode(texts::TimedAlertNotSetStatus);
}

}  // namespace kestro
