#pragma once
// The listing marks a span whose stored end lies before its stored start (the clock was set
// back while it ran). Dates are compared as stored ("yyyy/mm/dd"), times on the 24-hour clock,
// so a span across midnight is not marked.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// "09:07:03 pm" as "21:07:03". A time without "am"/"pm" is read on the 24-hour clock. False,
// and `time` unchanged, when the text is not such a time.
bool toTwentyFourHour(std::string& time);
// The same reading without changing a text: "21:07:03", or nothing when `time` is not a time.
std::optional<std::array<char, 8>> twentyFourHourOf(std::string_view time);

// Keeps the date and time parts of the last start and end stamps seen in one summary: a record
// whose stamp is empty reuses the previous record's parts for that side.
class EndBeforeStartMark {
  public:
    // The mark of the next record, from its stamps as stored in the file.
    bool next(std::string_view storedStart, std::string_view storedEnd);

  private:
    // A date or time part, kept in place: a listing of many records copies no text.
    class Part {
      public:
        void assign(std::string_view text);
        std::string_view view() const { return {chars_.data(), size_}; }
        bool empty() const { return size_ == 0; }

      private:
        std::array<char, 11> chars_{};
        std::size_t size_ = 0;
    };

    static void takeParts(std::string_view stamp, Part& date, Part& time);

    Part startDate_;
    Part startTime_;
    Part endDate_;
    Part endTime_;
};

}  // namespace kestro
