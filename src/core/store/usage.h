#pragma once
// One figure of use: the time online and the bytes moved in and out. The records, the period's
// use that the caps measure, and the history's days, hours and totals all speak in it.

#include <cstdint>

namespace kestro {

struct Usage {
    std::int64_t seconds = 0;  // online time
    std::uint64_t downloaded = 0;
    std::uint64_t uploaded = 0;

    std::uint64_t bytes() const { return downloaded + uploaded; }
    void add(const Usage& other) {
        seconds += other.seconds;
        downloaded += other.downloaded;
        uploaded += other.uploaded;
    }
    friend bool operator==(const Usage&, const Usage&) = default;
};

}  // namespace kestro
