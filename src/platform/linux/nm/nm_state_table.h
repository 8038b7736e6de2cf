#pragma once
// How the network manager's connection states and failure reasons read as the dial-up
// service's state numbers and error codes, and the texts of the codes this backend answers.

#include <cstdint>
#include <optional>
#include <string>

#include "core/ports/ras_service.h"

namespace kestro::nm {

// Codes this backend answers with besides those the dial reports.
inline constexpr RasCode InvalidHandle = 6;        // no such connection
inline constexpr RasCode NoText = 87;              // a code without a text
inline constexpr RasCode EntryNotFound = 623;      // no profile of that name
inline constexpr RasCode ConnectionDropped = 628;  // ended without a finer reason
inline constexpr RasCode DeviceError = 651;        // the device failed for another reason
inline constexpr RasCode AuthenticationFailed = 691;
inline constexpr RasCode ServiceUnavailable = 711;  // no bus, or no network manager on it
inline constexpr RasCode NoCarrier = 679;
inline constexpr RasCode NoDialTone = 680;
inline constexpr RasCode ProtocolFailed = 720;  // addresses could not be configured
inline constexpr RasCode LinkFailed = 734;      // the point-to-point link broke off

// Active connection states of the network manager.
enum class ActiveState : std::uint32_t {
    Unknown = 0,
    Activating = 1,
    Activated = 2,
    Deactivating = 3,
    Deactivated = 4,
};

inline constexpr std::uint32_t DeviceFailed = 120;  // the device state that ends a dial

// States of a plug-in VPN's connection, which the VPN reports besides its active connection's.
enum class VpnState : std::uint32_t {
    Unknown = 0,
    Prepare = 1,
    NeedAuth = 2,
    Connect = 3,
    IpConfigGet = 4,
    Activated = 5,
    Failed = 6,
    Disconnected = 7,
};

// The dial-up state an active connection's state reads as.
RasState rasStateOfActive(std::uint32_t activeState);

// The in-progress state a device's state reads as; nothing for states that say no progress.
std::optional<RasState> rasStateOfDevice(std::uint32_t deviceState);

// The in-progress state a VPN's state reads as; nothing for the states that end the dial.
std::optional<RasState> rasStateOfVpn(std::uint32_t vpnState);

// The error a device's state-change reason means; nothing when the reason is no failure.
std::optional<RasCode> rasCodeOfDeviceReason(std::uint32_t reason);

// The error an active connection's state-change reason means when it ends; nothing when
// the reason is no failure. A VPN's own reasons are numbered alike and read the same.
std::optional<RasCode> rasCodeOfActiveReason(std::uint32_t reason);

// The error a failed call to the network manager means, by the error's D-Bus name.
RasCode rasCodeOfBusError(const std::string& errorName);

// This backend's text for a code; nothing for codes it does not describe.
std::optional<std::string> rasCodeText(RasCode code);

}  // namespace kestro::nm
