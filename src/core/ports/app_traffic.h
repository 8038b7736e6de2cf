#pragma once
// The bytes an application moved on one day: all of them, and the part of them that stayed in
// the local network.

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace kestro {

struct AppTraffic {
    std::uint64_t downloaded = 0;
    std::uint64_t uploaded = 0;
    std::uint64_t localDownloaded = 0;  // included in downloaded
    std::uint64_t localUploaded = 0;    // included in uploaded

    void add(const AppTraffic& other) {
        downloaded += other.downloaded;
        uploaded += other.uploaded;
        localDownloaded += other.localDownloaded;
        localUploaded += other.localUploaded;
    }
    bool empty() const { return downloaded == 0 && uploaded == 0; }
    friend bool operator==(const AppTraffic&, const AppTraffic&) = default;
};

struct AppDay {
    std::int64_t day = 0;  // days since 1970/01/01 on the local clock
    std::string application;

    friend auto operator<=>(const AppDay&, const AppDay&) = default;
};

struct AppDayUsage {
    AppDay key;
    AppTraffic traffic;

    friend bool operator==(const AppDayUsage&, const AppDayUsage&) = default;
};

// A connection as far as its bytes were counted: its counters at that moment and the
// application they were counted under (empty when they went to Other traffic). Kept with the
// counted bytes, so that a start of the program counts only what the connection moves after.
struct CountedConnection {
    std::uint64_t cookie = 0;  // the socket's identity, never the same in another boot
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::string application;

    friend bool operator==(const CountedConnection&, const CountedConnection&) = default;
};

// The name under which the bytes of connections that closed before the program first saw them
// are counted: their owner could no longer be found.
inline constexpr const char* kClosedBeforeSeen = "(closed before seen)";
// The name of the row that holds what the adapters counted and no application accounts for.
inline constexpr const char* kOtherTraffic = "Other traffic";

}  // namespace kestro
