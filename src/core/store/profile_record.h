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

// One record with its texts owned (std::string) or read in place (std::string_view). The view
// points into the record's bytes and stays valid as long as those bytes do: readers of many
// records need no copies.
template <class Text>
struct BasicProfileRecord {
    Text tag;
    Text creationDate;                  // header: "yyyy/mm/dd"; span: empty
    Text rolloverDate;                  // header: "yyyy/mm/dd"; span: empty
    std::uint32_t dayOrDownloaded = 0;  // header: StartingDay; span: Downloaded
    std::uint32_t dayOrUploaded = 0;    // header: EndingDay; span: Uploaded
    Text startStamp;                    // span: "yyyy/mm/dd, hh:nn:ss am"
    Text endStamp;
    std::int32_t minutes = 0;

    std::uint32_t startingDay() const { return dayOrDownloaded; }
    std::uint32_t endingDay() const { return dayOrUploaded; }
    std::uint32_t downloaded() const { return dayOrDownloaded; }
    std::uint32_t uploaded() const { return dayOrUploaded; }
    bool hasProfileTag() const { return tag == kProfileTag; }

    friend bool operator==(const BasicProfileRecord&, const BasicProfileRecord&) = default;
};

using ProfileRecord = BasicProfileRecord<std::string>;
using ProfileRecordView = BasicProfileRecord<std::string_view>;

// The same record with texts of the other kind: a record's view, or a view's copy.
template <class To, class From>
BasicProfileRecord<To> convertRecord(const BasicProfileRecord<From>& r) {
    return {To(r.tag),       To(r.creationDate), To(r.rolloverDate), r.dayOrDownloaded,
            r.dayOrUploaded, To(r.startStamp),   To(r.endStamp),     r.minutes};
}

ProfileRecord makeHeaderRecord(std::string creationDate, std::string rolloverDate,
                               std::uint32_t startingDay, std::uint32_t endingDay);
ProfileRecord makeSpanRecord(std::uint32_t downloaded, std::uint32_t uploaded,
                             std::string startStamp, std::string endStamp, std::int32_t minutes);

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
