#pragma once
// The texts of the dial-up window, its log and the tray's disconnect item, each in one place.

#include <string_view>

namespace kestro::dialtext {

// Window and fixed captions.
inline constexpr std::string_view WindowCaption = "Qor Kestro Dial-Up";
inline constexpr std::string_view AccountLabel = "Account :";
inline constexpr std::string_view UserNameLabel = "User Name :";
inline constexpr std::string_view PasswordLabel = "Password :";
inline constexpr std::string_view Connect = "Connect";
inline constexpr std::string_view ConnectHint = "Connect to the remote computer";
inline constexpr std::string_view HangUp = "Hang up";
inline constexpr std::string_view HangUpHint = "Hang up current connection";
inline constexpr std::string_view ExitAtStart = "E&xit";
inline constexpr std::string_view Exit = "Exit";
inline constexpr std::string_view Cancel = "Cancel";
inline constexpr std::string_view Refresh = "Refresh";

// Boxes at Connect.
inline constexpr std::string_view NoEntry = "No phone book entry";
inline constexpr std::string_view EnterPassword = "Please enter password";

// Log lines and status texts.
inline constexpr std::string_view CannotRetrieveEntries = "Error : Cannot retrieve entry names";
inline constexpr std::string_view ErrorPrefix = "Error : ";
inline constexpr std::string_view ErrorCodeSuffix = "  Error code = ";
inline constexpr std::string_view DeviceNotFound = "Modem or other connecting device not found";
inline constexpr std::string_view ErrorCodePrefix = "Error, code = ";
inline constexpr std::string_view LineStillBusy = "The line is still busy";
inline constexpr std::string_view RedialPrefix = "Redial ";
inline constexpr std::string_view TimesOfRedialing = "Times of redialing = ";
inline constexpr std::string_view CannotHangUp = "Error : Cannot hang up connection.";
inline constexpr std::string_view DisconnectionOccurred =
    "Disconnection occurred, please wait if no mouse-click response.";
inline constexpr std::string_view CancelReceived = "Received cancel command";
inline constexpr std::string_view CannotRetrieveConnections =
    "Error : Cannot retrieve connection details";
inline constexpr std::string_view NotConnected = "Not connected";

// The tray menu's item for the active connection: the prefix before the entry name, and the
// mark by which the item is recognised as the menu's last item.
inline constexpr std::string_view DisconnectPrefix = "Disconnect ";
inline constexpr std::string_view DisconnectMark = "Disconnect";

}  // namespace kestro::dialtext
