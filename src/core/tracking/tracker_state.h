#pragma once
// The tracker state: what the tick engine, the store, the probe and the alerts share about the
// current period and the running span. Read and written on the user-interface thread only.

#include <cstdint>
#include <string>

#include "core/ports/clock.h"

namespace kestro {

struct TrackerState {
    bool headerValid = false;  // the personal file has a readable header with valid days
    bool inPeriod = false;     // today is a recording day of the period
    std::uint8_t startingDay = 0;
    std::uint8_t endingDay = 0;
    std::string nextPeriodDate;       // the header's rollover date, "yyyy/mm/dd", or empty
    std::uint8_t createdMonth = 255;  // 255: not read yet
    std::uint8_t createdDay = 255;
    std::int32_t spanRecord = 0;  // record number of the current or next span record

    bool spanOpen = false;
    LocalDateTime spanStart;      // when the current span opened
    std::uint8_t lastMinute = 0;  // the clock minute at which the last minute was counted
    std::string spanStartStamp;
    std::string spanEndStamp;
    std::int32_t spanMinutes = 0;
    std::uint8_t statusDots = 0;
    std::uint8_t pointerStep = 0;
    bool adapterOnline = false;        // a watched adapter has a usable address
    std::uint32_t spanDownloaded = 0;  // bytes the current span moved, as its record holds them
    std::uint32_t spanUploaded = 0;
    std::int32_t nextAlertHour = 1;
};

}  // namespace kestro
