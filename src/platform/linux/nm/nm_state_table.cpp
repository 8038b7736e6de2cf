#include "nm_state_table.h"

#include <array>
#include <string_view>
#include <utility>

namespace kestro::nm {

namespace {

template <class K, class V, std::size_t N>
std::optional<V> lookUp(const std::array<std::pair<K, V>, N>& table, K key) {
    for (const auto& [k, v] : table) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

// Device states while a connection comes up: preparing, configuring, asking for secrets,
// configuring addresses, checking them, waiting for secondary connections.
constexpr std::array<std::pair<std::uint32_t, RasState>, 6> kDeviceStates{{
    {40, ras::ConnectDevice},
    {50, 3},  // device connected
    {60, ras::Authenticate},
    {70, 14},  // authenticated, logging on
    {80, 21},  // logging on network
    {90, 21},
}};

// A VPN's states while it comes up: its plug-in prepares, asks for the secrets, connects to
// the server and logs on, then takes its addresses. The manager goes straight to asking for
// secrets, without preparing.
constexpr std::array<std::pair<std::uint32_t, RasState>, 4> kVpnStates{{
    {1, ras::ConnectDevice},
    {2, ras::Authenticate},
    {3, 14},  // authenticated, logging on
    {4, 21},  // logging on network
}};

// Device state-change reasons that end a dial, and the error each one reads as.
constexpr std::array<std::pair<std::uint32_t, RasCode>, 28> kDeviceReasons{{
    {1, DeviceError},           // unknown
    {4, DeviceError},           // configuration failed
    {5, ProtocolFailed},        // no address
    {6, ProtocolFailed},        // address expired
    {7, AuthenticationFailed},  // no secrets
    {12, LinkFailed},           // link service failed to start
    {13, LinkFailed},           // link service disconnected
    {14, LinkFailed},           // link service failed
    {15, ProtocolFailed},       // address service failures
    {16, ProtocolFailed},
    {17, ProtocolFailed},
    {23, ras::LineBusy},           // modem busy
    {24, NoDialTone},              // no dial tone
    {25, NoCarrier},               // no carrier
    {26, ras::NoAnswer},           // dial timeout
    {27, DeviceError},             // dial failed
    {28, DeviceError},             // modem init failed
    {29, DeviceError},             // access point name refused
    {31, AuthenticationFailed},    // registration denied
    {32, ras::NoAnswer},           // registration timeout
    {33, DeviceError},             // registration failed
    {34, AuthenticationFailed},    // PIN check failed
    {35, ras::DeviceNotFound},     // firmware missing
    {36, ras::DeviceNotFound},     // device removed
    {39, ras::UserDisconnection},  // user requested
    {43, ras::DeviceNotFound},     // modem not found
    {44, DeviceError},             // Bluetooth failed
    {45, ras::DeviceNotFound},     // SIM not inserted
}};

// Active connection state-change reasons that end a dial.
constexpr std::array<std::pair<std::uint32_t, RasCode>, 13> kActiveReasons{{
    {0, ConnectionDropped},       // unknown
    {2, ras::UserDisconnection},  // user disconnected
    {3, ConnectionDropped},       // device disconnected
    {4, DeviceError},             // service stopped
    {5, ProtocolFailed},          // address configuration invalid
    {6, ras::NoAnswer},           // connect timeout
    {7, ras::NoAnswer},           // service start timeout
    {8, DeviceError},             // service start failed
    {9, AuthenticationFailed},    // no secrets
    {10, AuthenticationFailed},   // login failed
    {11, EntryNotFound},          // profile removed
    {12, DeviceError},            // dependency failed
    {13, ras::DeviceNotFound},    // device could not be made
}};

constexpr std::array<std::pair<std::string_view, RasCode>, 9> kBusErrors{{
    {"org.freedesktop.DBus.Error.ServiceUnknown", ServiceUnavailable},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", ServiceUnavailable},
    {"org.freedesktop.DBus.Error.NoReply", ServiceUnavailable},
    {"org.freedesktop.DBus.Error.Timeout", ServiceUnavailable},
    {"org.freedesktop.DBus.Error.Disconnected", ServiceUnavailable},
    {"org.freedesktop.DBus.Error.UnknownObject", EntryNotFound},
    {"org.freedesktop.NetworkManager.UnknownConnection", EntryNotFound},
    {"org.freedesktop.NetworkManager.UnknownDevice", ras::DeviceNotFound},
    {"org.freedesktop.NetworkManager.ConnectionNotActive", InvalidHandle},
}};

constexpr std::array<std::pair<RasCode, std::string_view>, 15> kTexts{{
    {InvalidHandle, "The connection is not known."},
    {NoText, "The error code is not known."},
    {ras::Pending, "An operation is pending."},
    {EntryNotFound, "The phone book entry cannot be found."},
    {ConnectionDropped, "The connection was closed."},
    {ras::UserDisconnection, "The connection was ended by the user."},
    {DeviceError, "The modem or other connecting device reported an error."},
    {ras::LineBusy, "The line is busy."},
    {ras::NoAnswer, "There is no answer."},
    {NoCarrier, "No carrier was detected."},
    {NoDialTone, "There is no dial tone."},
    {AuthenticationFailed,
     "Access was denied because the user name or password is not valid for the domain."},
    {ServiceUnavailable, "The network connection service is not running."},
    {ProtocolFailed, "No network address could be configured for the connection."},
    {LinkFailed, "The link to the remote computer was terminated."},
}};

}  // namespace

RasState rasStateOfActive(std::uint32_t activeState) {
    switch (static_cast<ActiveState>(activeState)) {
        case ActiveState::Activated:
            return ras::Connected;
        case ActiveState::Deactivating:
        case ActiveState::Deactivated:
            return ras::Disconnected;
        case ActiveState::Activating:
            return ras::ConnectDevice;
        case ActiveState::Unknown:
            break;
    }
    return ras::OpenPort;
}

std::optional<RasState> rasStateOfDevice(std::uint32_t deviceState) {
    return lookUp(kDeviceStates, deviceState);
}

std::optional<RasState> rasStateOfVpn(std::uint32_t vpnState) {
    return lookUp(kVpnStates, vpnState);
}

std::optional<RasCode> rasCodeOfDeviceReason(std::uint32_t reason) {
    return lookUp(kDeviceReasons, reason);
}

std::optional<RasCode> rasCodeOfActiveReason(std::uint32_t reason) {
    return lookUp(kActiveReasons, reason);
}

RasCode rasCodeOfBusError(const std::string& errorName) {
    for (const auto& [name, code] : kBusErrors) {
        if (name == errorName) {
            return code;
        }
    }
    return DeviceError;
}

std::optional<std::string> rasCodeText(RasCode code) {
    if (auto text = lookUp(kTexts, code)) {
        return std::string(*text);
    }
    return std::nullopt;
}

}  // namespace kestro::nm
