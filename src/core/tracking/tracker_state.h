#pragma once
// The tracker state: what the tick engine, the store, the probe and the alerts share about the
// current period and the running span. Read and written on the user-interface thread only.

#include <cstdint>
#include <string>

#include "core/ports/clock.h"

namespace kestro {

struct TrackerState {
    bool HeaderValid = false;  // the personal file has a readable header with valid days
    bool InPeriod = false;     // today is a recording day of the period
    std::uint8_t PeriodStartDay = 0;
    std::uint8_t PeriodEndDay = 0;
    std::string NextPeriodDate;       // the header's rollover date, "yyyy/mm/dd", or empty
    std::uint8_t CreatedMonth = 255;  // 255: not read yet
    std::uint8_t CreatedDay = 255;
    std::int32_t FilePointer = 0;  // record number of the current or next span record

    bool SpanOpen = false;
    LocalDateTime SpanStartTime;  // when the current span opened
    std::uint8_t LastMinute = 0;  // the clock minute at which the last minute was counted
    std::string SpanStartStamp;
    std::string SpanEndStamp;
    std::int32_t SpanMinutes = 0;
    std::uint8_t StatusDots = 0;
    std::uint8_t PointerStep = 0;
    bool AdapterOnline = false;       // a watched adapter has a usable address
    std::uint32_t BytesReceived = 0;  // bytes the current span moved, as its record holds them
    std::uint32_t BytesSent = 0;
    std::int32_t NextAlertHour = 1;
};

}  // namespace kestro
