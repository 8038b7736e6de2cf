#pragma once
// What the dial-up window shows for a connection state or an error code.

#include <string>

#include "core/ports/ras_service.h"

namespace kestro {

// The state's text; empty for a state without one.
std::string rasStateText(RasState state);

// The text for an error code: the service's own text up to the last code it describes (or,
// when it has none, the numbered form), a fixed text for a missing device, and the numbered
// form "Error, code = N" for any other code.
std::string rasErrorText(RasService& ras, RasCode code);

// Pending and a disconnection by the user end nothing; every other error hangs up.
bool errorHangsUp(RasCode code);

// A busy line or no answer is dialled again.
bool errorRedials(RasCode code);

}  // namespace kestro
