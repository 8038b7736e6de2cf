#pragma once
// The listing marks a span whose stored end lies before its stored start (the clock was set
// back while it ran). Dates are compared as stored ("yyyy/mm/dd"), times on the 24-hour clock,
// so a span across midnight is not marked.

#include <string>
#include <string_view>

namespace kestro {

// "09:07:03 pm" as "21:07:03". A time without "am"/"pm" is read on the 24-hour clock. False,
// and `time` unchanged, when the text is not such a time.
bool toTwentyFourHour(std::string& time);

// Keeps the date and time parts of the last start and end stamps seen in one summary: a record
// whose stamp is empty reuses the previous record's parts for that side.
class EndBeforeStartMark {
  public:
    // The mark of the next record, from its stamps as stored in the file.
    bool next(std::string_view storedStart, std::string_view storedEnd);

  private:
    std::string startDate_;
    std::string startTime_;
    std::string endDate_;
    std::string endTime_;
};

}  // namespace kestro
