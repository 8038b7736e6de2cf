#pragma once
// The tracker state: what the tick engine, the store, the probe and the alerts share about the
// current period and the running span. Read and written on the user-interface thread only.
//
// The online span is what the user sees: from its first start, all its minutes and bytes. Its
// records are a storage detail: a span that moves more than a record's byte fields hold goes on
// in the next record, and each record holds only its own part.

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
    // Record number of the current or next span record; kUnknownRecordNumber while the file
    // could not be read (the span waits in memory and goes to the end of the file once it can).
    std::int32_t spanRecord = 0;

    bool spanOpen = false;
    LocalDateTime spanStart;      // when the online span first opened
    std::uint8_t lastMinute = 0;  // the clock minute at which the last minute was counted
    std::string spanStartStamp;   // the current record's start and end
    std::string spanEndStamp;
    std::int32_t spanMinutes = 0;    // minutes of the whole online span
    std::int32_t recordMinutes = 0;  // minutes of the current record
    std::uint8_t statusDots = 0;
    std::uint8_t pointerStep = 0;
    bool adapterOnline = false;        // a watched adapter has a usable address
    std::uint32_t spanDownloaded = 0;  // bytes of the current record, as it holds them
    std::uint32_t spanUploaded = 0;
    std::int32_t nextAlertHour = 1;  // full hour of the whole span that the next alert waits for
};

}  // namespace kestro
