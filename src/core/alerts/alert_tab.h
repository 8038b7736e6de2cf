#pragma once
// The hidden "Alert" tab. It only stores its options (kept with the other alert options); no
// alert is ever raised from it, and its "&Apply" and "&No Alert" buttons do nothing.

#include "core/windows/alert_options.h"

namespace kestro {

// showing the tab tells in its status label whether a timed alert is set.
void showAlertTab(AlertOptions& options);

}  // namespace kestro
