#pragma once
// The pictures of the tray icon's image list, by meaning. One place for the indexes.

namespace kestro {

struct TrayPicture {
    static constexpr int Offline = 0;      // not online
    static constexpr int FirstClock = 1;   // online, the first five minutes of the hour
    static constexpr int LastClock = 12;   // online, the last five minutes of the hour
    static constexpr int Disabled = 13;    // tracking is stopped
    static constexpr int Connecting = 14;  // the dial-up window is connecting the device
    static constexpr int Count = 15;
};

}  // namespace kestro
