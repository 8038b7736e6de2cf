/*
 * Turns connection states and error codes from the dial-up service into the texts the dial-up
 * window shows, and sorts error codes into those that end a call and those that are dialled again.
 * States are found by a linear search of a fixed table. Error texts come from the service for the
 * codes it covers, with a numbered form as the fallback.
 */
#include "core/dialup/ras_texts.h"

#include <array>
#include <utility>

#include "core/dialup/dial_texts.h"

namespace kestro {

namespace {

// Pairs of state number and text, searched in order; a state absent from the table gets an empty
// text.
constexpr std::array<std::pair<RasState, const char*>, 28> kStateTexts{{
    {0, "Opening port"},
    {1, "Port opened"},
    {2, "Connecting device"},
    {3, "Device connected"},
    {4, "All devices connected"},
    {5, "Authenticating"},
    {6, "Authentication: notify"},
    {7, "Authentication: retry"},
    {8, "Authentication: callback"},
    {9, "Authentication: change password"},
    {10, "Authentication: projecting"},
    {11, "Authentication: link speed"},
    {12, "Authentication acknowledged"},
    {13, " Reauthenticating"},
    {14, "Authenticated. Logging on network"},
    {15, "Preparing for callback"},
    {16, "Waiting for modem reset"},
    {17, "Waiting for callback"},
    {18, "Projected"},
    {19, "Authenticating"},
    {20, "Callback complete"},
    {21, "Logging on network"},
    {4096, "Interactive"},
    {4097, "Retry Authentication"},
    {4098, "Callback set by caller"},
    {4099, "Password expired"},
    {ras::Connected, "Connected"},
    {ras::Disconnected, "Disconnected"},
}};

// The fallback text is the prefix from the dial texts followed by the code in decimal.
std::string numberedError(RasCode code) {
    return std::string(dialtext::ErrorCodePrefix) + std::to_string(code);
}

}  // namespace

std::string rasStateText(RasState state) {
    for (const auto& [number, text] : kStateTexts) {
        if (number == state) {
            return text;
        }
    }
    return {};
}

// Codes above the service's last described code never reach the service. Below it, a failed or
// empty answer still falls back to the numbered form.
std::string rasErrorText(RasService& ras, RasCode code) {
    if (code <= ras::LastCodeWithText) {
        RasResult<std::string> text = ras.errorText(code);
        if (text.ok() && !text.value.empty()) {
            return text.value;
        }
        return numberedError(code);
    }
    if (code == ras::DeviceNotFound) {
        return std::string(dialtext::DeviceNotFound);
    }
    return numberedError(code);
}

bool errorHangsUp(RasCode code) {
    return code != ras::Pending && code != ras::UserDisconnection;
}

bool errorRedials(RasCode code) {
    return code == ras::LineBusy || code == ras::NoAnswer;
}

}  // namespace kestro
