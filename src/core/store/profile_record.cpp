/*
 * Turns a ProfileRecord into its fixed 104-byte form and back. Each text field is one length byte
 * followed by up to its width in characters, and each number is four bytes with the lowest byte
 * first, at the offsets below. decodeRecord copies the view that viewRecord makes, so the two
 * readings cannot differ. Header and span records share one layout; makeHeaderRecord and
 * makeSpanRecord choose which fields are filled.
 */
#include "core/store/profile_record.h"

#include <algorithm>
#include <utility>

namespace kestro {

namespace {

// Byte offsets of the fields, in file order.
constexpr std::size_t kTagAt = 0;
// A text field takes one length byte plus its width, so the creation date starts after the tag's 1
// + 17 bytes; number fields take 4 bytes with no length byte.
constexpr std::size_t kCreationDateAt = kTagAt + 1 + kTagWidth;               // 18
constexpr std::size_t kRolloverDateAt = kCreationDateAt + 1 + kDateWidth;     // 29
constexpr std::size_t kDayOrDownloadedAt = kRolloverDateAt + 1 + kDateWidth;  // 40
constexpr std::size_t kDayOrUploadedAt = kDayOrDownloadedAt + 4;              // 44
constexpr std::size_t kStartStampAt = kDayOrUploadedAt + 4;                   // 48
constexpr std::size_t kEndStampAt = kStartStampAt + 1 + kStampWidth;          // 74
constexpr std::size_t kMinutesAt = kEndStampAt + 1 + kStampWidth;             // 100
// 100 + 4 = 104, so a layout change that leaves a gap or runs past the record fails to compile.
static_assert(kMinutesAt + 4 == kRecordSize, "the fields fill the record exactly");

void putText(RecordBytes& out, std::size_t at, std::size_t width, const std::string& text) {
    // A longer text is cut to the width and the length byte holds the cut length, at most 25.
    // "[UserProfile]" stores 13 and then its 13 characters, and the rest of the field stays zero
    // from out{}.
    const std::size_t n = std::min(width, text.size());
    out[at] = static_cast<std::byte>(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[at + 1 + i] = static_cast<std::byte>(text[i]);
    }
}

void putU32(RecordBytes& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // 0x01020304 is written as 04 03 02 01 whatever the host's byte order.
        out[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
    }
}

std::string_view viewText(std::span<const std::byte, kRecordSize> in, std::size_t at,
                          std::size_t width) {
    // A length byte above the width, from damaged bytes, is clamped so the view never leaves its
    // field: 200 in the tag field reads 17 characters.
    const std::size_t n = std::min(width, std::to_integer<std::size_t>(in[at]));
    // The view points into `in` and is valid only while those bytes are.
    return {reinterpret_cast<const char*>(in.data() + at + 1), n};
}

std::uint32_t getU32(std::span<const std::byte, kRecordSize> in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::to_integer<std::uint32_t>(in[at + i]) << (8 * i);
    }
    return value;
}

}  // namespace

ProfileRecord makeHeaderRecord(std::string creationDate, std::string rolloverDate,
                               std::uint32_t startingDay, std::uint32_t endingDay) {
    ProfileRecord r;
    // Both kinds carry the tag; the header's two numbers are its starting and ending day.
    r.tag = kProfileTag;
    r.creationDate = std::move(creationDate);
    r.rolloverDate = std::move(rolloverDate);
    r.dayOrDownloaded = startingDay;
    r.dayOrUploaded = endingDay;
    return r;
}

ProfileRecord makeSpanRecord(std::uint32_t downloaded, std::uint32_t uploaded,
                             std::string startStamp, std::string endStamp, std::int32_t minutes) {
    ProfileRecord r;
    r.tag = kProfileTag;
    r.dayOrDownloaded = downloaded;
    r.dayOrUploaded = uploaded;
    r.startStamp = std::move(startStamp);
    r.endStamp = std::move(endStamp);
    r.minutes = minutes;
    return r;
}

RecordBytes encodeRecord(const ProfileRecord& record) {
    RecordBytes out{};
    putText(out, kTagAt, kTagWidth, record.tag);
    putText(out, kCreationDateAt, kDateWidth, record.creationDate);
    putText(out, kRolloverDateAt, kDateWidth, record.rolloverDate);
    putU32(out, kDayOrDownloadedAt, record.dayOrDownloaded);
    putU32(out, kDayOrUploadedAt, record.dayOrUploaded);
    putText(out, kStartStampAt, kStampWidth, record.startStamp);
    putText(out, kEndStampAt, kStampWidth, record.endStamp);
    // A negative count is stored as its bit pattern, and the cast back in viewRecord restores it:
    // -1 is stored as 0xFFFFFFFF and read back as -1.
    putU32(out, kMinutesAt, static_cast<std::uint32_t>(record.minutes));
    return out;
}

ProfileRecord decodeRecord(std::span<const std::byte, kRecordSize> bytes) {
    return convertRecord<std::string>(viewRecord(bytes));
}

ProfileRecordView viewRecord(std::span<const std::byte, kRecordSize> bytes) {
    ProfileRecordView r;
    r.tag = viewText(bytes, kTagAt, kTagWidth);
    r.creationDate = viewText(bytes, kCreationDateAt, kDateWidth);
    r.rolloverDate = viewText(bytes, kRolloverDateAt, kDateWidth);
    r.dayOrDownloaded = getU32(bytes, kDayOrDownloadedAt);
    r.dayOrUploaded = getU32(bytes, kDayOrUploadedAt);
    r.startStamp = viewText(bytes, kStartStampAt, kStampWidth);
    r.endStamp = viewText(bytes, kEndStampAt, kStampWidth);
    r.minutes = static_cast<std::int32_t>(getU32(bytes, kMinutesAt));
    return r;
}

}  // namespace kestro
