/*
 * Checks the fixed byte layout of a profile record: where header and span fields lie, that
 * integers are little-endian, that texts sit behind a length byte and are cut to their field
 * width, and how a file size turns into a count of whole records.
 */
#include "core/store/profile_record.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

// Returns its offset unchanged, so b[at(n)] reads byte n.
std::size_t at(std::size_t offset) {
    return offset;
}

TEST(ProfileRecord, HeaderBytesLieAtTheirFixedOffsets) {
    // The tag length is at 0 with its text from 1. The creation date length is at 18 with its text
    // from 19. The rollover date length is at 29 with its text from 30. The starting day is at 40
    // and the ending day at 44. A header leaves both stamp lengths, at 48 and 74, and bytes 100 to
    // 103 at zero.
    const RecordBytes b = encodeRecord(makeHeaderRecord("2024/03/05", "2024/04/15", 15, 14));
    EXPECT_EQ(std::to_integer<int>(b[at(0)]), 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1]), 13), "[UserProfile]");
    EXPECT_EQ(std::to_integer<int>(b[at(18)]), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[19]), 10), "2024/03/05");
    EXPECT_EQ(std::to_integer<int>(b[at(29)]), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30]), 10), "2024/04/15");
    EXPECT_EQ(std::to_integer<int>(b[at(40)]), 15);
    EXPECT_EQ(std::to_integer<int>(b[at(44)]), 14);
    EXPECT_EQ(std::to_integer<int>(b[at(48)]), 0);
    EXPECT_EQ(std::to_integer<int>(b[at(74)]), 0);
    for (std::size_t i = 100; i < 104; ++i) {
        EXPECT_EQ(std::to_integer<int>(b[i]), 0);
    }
}

TEST(ProfileRecord, SpanIntegersAreLittleEndian) {
    const RecordBytes b =
        encodeRecord(makeSpanRecord(0x01020304u, 0xA0B0C0D0u, "2024/03/05, 09:07:03 pm",
                                    "2024/03/05, 09:08:00 pm", 0x11223344));
    // The first integer lies at 40 to 43, lowest byte first, so 0x04 is at 40 and 0x01 at 43. The
    // second lies at 44 to 47 and the last at 100 to 103, in the same order.
    EXPECT_EQ(std::to_integer<int>(b[40]), 0x04);
    EXPECT_EQ(std::to_integer<int>(b[43]), 0x01);
    EXPECT_EQ(std::to_integer<int>(b[44]), 0xD0);
    EXPECT_EQ(std::to_integer<int>(b[47]), 0xA0);
    EXPECT_EQ(std::to_integer<int>(b[48]), 23);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[49]), 23), "2024/03/05, 09:07:03 pm");
    EXPECT_EQ(std::to_integer<int>(b[74]), 23);
    EXPECT_EQ(std::to_integer<int>(b[100]), 0x44);
    EXPECT_EQ(std::to_integer<int>(b[103]), 0x11);
}

TEST(ProfileRecord, RoundTripsAndCutsLongTexts) {
    ProfileRecord r = makeSpanRecord(7, 9, std::string(40, 's'), "e", -5);
    r.tag = "[UserProfile]-and-more-text";
    const ProfileRecord back = decodeRecord(encodeRecord(r));
    // The tag field holds 17 bytes, "[UserProfile]" plus "-and", and the start stamp field holds
    // 25, so 40 s become 25. With the length bytes this matches the offsets: 1 + 17 = 18 and 49 +
    // 25 = 74.
    EXPECT_EQ(back.tag, "[UserProfile]-and");
    EXPECT_EQ(back.startStamp, std::string(25, 's'));
    EXPECT_EQ(back.endStamp, "e");
    // Minutes keep their sign through the round trip.
    EXPECT_EQ(back.minutes, -5);
    EXPECT_EQ(back.downloaded(), 7u);
}

// A record and its view in place hold the same fields: either converts into the other.
TEST(ProfileRecord, ARecordAndItsViewConvertIntoEachOther) {
    const ProfileRecord records[] = {
        makeHeaderRecord("2024/03/01", "2024/04/01", 1, 31),
        makeSpanRecord(4'000'000'000u, 9, "2024/03/05, 10:00:50 am", "2024/03/05, 10:03:20 am", 3),
    };
    for (const ProfileRecord& record : records) {
        SCOPED_TRACE(record.creationDate.empty() ? "span" : "header");
        const RecordBytes bytes = encodeRecord(record);
        const ProfileRecordView view = viewRecord(bytes);
        EXPECT_EQ(convertRecord<std::string_view>(record), view);
        EXPECT_EQ(convertRecord<std::string>(view), record);
    }
}

TEST(ProfileRecord, LengthBytesBeyondTheFieldAreClampedAndMinusOneReadsUnsigned) {
    RecordBytes b{};
    b[0] = std::byte{255};
    for (std::size_t i = 40; i < 44; ++i) {
        b[i] = std::byte{0xFF};
    }
    const ProfileRecord r = decodeRecord(b);
    // A length byte of 255 is cut to the tag field's width.
    EXPECT_EQ(r.tag.size(), kTagWidth);
    // Four 0xFF bytes read as 4294967295, not -1.
    EXPECT_EQ(r.startingDay(), 4294967295u);
    EXPECT_FALSE(r.hasProfileTag());
}

TEST(ProfileRecord, TagMustMatchExactly) {
    ProfileRecord r;
    for (const char* tag : {"[userprofile]", "[UserProfile] ", "UserProfile", ""}) {
        r.tag = tag;
        EXPECT_FALSE(r.hasProfileTag()) << tag;
    }
    r.tag = "[UserProfile]";
    EXPECT_TRUE(r.hasProfileTag());
}

TEST(ProfileRecord, PartialTrailingRecordIsNotCounted) {
    EXPECT_EQ(recordCountOfSize(0), 0u);
    // A record is 104 bytes: 103 bytes hold none, and 230 = 2 × 104 + 22 holds two.
    EXPECT_EQ(recordCountOfSize(103), 0u);
    EXPECT_EQ(recordCountOfSize(104), 1u);
    EXPECT_EQ(recordCountOfSize(230), 2u);
    // Record 2 starts at 2 × 104 = 208.
    EXPECT_EQ(recordOffset(2), 208u);
}

}  // namespace
}  // namespace kestro
