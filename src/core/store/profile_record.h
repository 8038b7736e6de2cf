#pragma once
// The personal file: fixed-size 104-byte records, record 0 the header of the billing period,
// records 1 and up one online span each. This file and profile_record.cpp are the only places
// that know the byte layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestro {

inline constexpr std::size_t kRecordSize = 104;
inline constexpr std::string_view kProfileTag = "[UserProfile]";

// Widths of the short-text fields, in characters (each takes one more byte for its length).
inline constexpr std::size_t kTagWidth = 17;
inline constexpr std::size_t kDateWidth = 10;
inline constexpr std::size_t kStampWidth = 25;

struct ProfileRecord {
    std::string tag;
    std::string creationDate;           // header: "yyyy/mm/dd"; span: empty
    std::string rolloverDate;           // header: "yyyy/mm/dd"; span: empty
    std::uint32_t dayOrDownloaded = 0;  // header: StartingDay; span: Downloaded
    std::uint32_t dayOrUploaded = 0;    // header: EndingDay; span: Uploaded
    std::string startStamp;             // span: "yyyy/mm/dd, hh:nn:ss am"
    std::string endStamp;
    std::int32_t minutes = 0;

    std::uint32_t startingDay() const { return dayOrDownloaded; }
    std::uint32_t endingDay() const { return dayOrUploaded; }
    std::uint32_t downloaded() const { return dayOrDownloaded; }
    std::uint32_t uploaded() const { return dayOrUploaded; }
    bool hasProfileTag() const { return tag == kProfileTag; }

    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;
};

ProfileRecord makeHeaderRecord(std::string creationDate, std::string rolloverDate,
                               std::uint32_t startingDay, std::uint32_t endingDay);
ProfileRecord makeSpanRecord(std::uint32_t downloaded, std::uint32_t uploaded,
                             std::string startStamp, std::string endStamp, std::int32_t minutes);

// A record read in place: its texts point into the record's bytes and stay valid as long as
// those bytes do. For readers of many records, which need no copies.
struct ProfileRecordView {
    std::string_view tag;
    std::string_view creationDate;
    std::string_view rolloverDate;
    std::uint32_t dayOrDownloaded = 0;
    std::uint32_t dayOrUploaded = 0;
    std::string_view startStamp;
    std::string_view endStamp;
    std::int32_t minutes = 0;

    std::uint32_t startingDay() const { return dayOrDownloaded; }
    std::uint32_t endingDay() const { return dayOrUploaded; }
    std::uint32_t downloaded() const { return dayOrDownloaded; }
    std::uint32_t uploaded() const { return dayOrUploaded; }
};

using RecordBytes = std::array<std::byte, kRecordSize>;

// Texts longer than their field keep their first characters; unused bytes are zero.
RecordBytes encodeRecord(const ProfileRecord& record);
// Any bytes decode; a length byte larger than its field is read as the field's width.
ProfileRecord decodeRecord(std::span<const std::byte, kRecordSize> bytes);
// The same reading as decodeRecord, without copying the texts.
ProfileRecordView viewRecord(std::span<const std::byte, kRecordSize> bytes);

// The number of whole records in a file of this size; a trailing partial record is not counted.
constexpr std::uint64_t recordCountOfSize(std::uint64_t bytes) {
    return bytes / kRecordSize;
}
constexpr std::uint64_t recordOffset(std::uint64_t recordNumber) {
    return recordNumber * kRecordSize;
}

}  // namespace kestro
