/*
 * Tests the decoder that turns stored byte arrays back into strings. Each decode function takes a
 * pointer to the bytes, the index of the last byte and an output string that it replaces. Each
 * variant has its own constants, and the tests check that text built for one variant reads back
 * only with it.
 */
#include "core/text/decoder.h"

#include <gtest/gtest.h>

#include "core/text/stored_texts.h"

namespace kestro::text {
namespace {

KESTRO_STORED_TEXT(OneChar, Enc2, 1, "Q");
KESTRO_STORED_TEXT(Sample2, Enc2, 11, "Hello, tray");
KESTRO_STORED_TEXT(Sample3, Enc3, 11, "Hello, tray");
KESTRO_STORED_TEXT(Sample4, Enc4, 11, "Hello, tray");
KESTRO_STORED_TEXT(Starts, Enc4, 3, "Abc");

TEST(Decoder, OneByteArrayGivesOneCharacter) {
    // out starts non-empty to show the decoder replaces the string rather than appending; a last
    // index of 0 means one byte.
    std::string out = "old";
    decodeEnc2(OneChar.bytes.data(), 0, out);
    EXPECT_EQ(out, "Q");
}

TEST(Decoder, NegativeHighGivesEmptyText) {
    std::string out = "old";
    // A last index of -1 means no bytes, giving an empty string.
    decodeEnc3(Sample3.bytes.data(), -1, out);
    EXPECT_EQ(out, "");
}

TEST(Decoder, EachVariantDecodesItsOwnTextAndGarblesTheOthers) {
    EXPECT_EQ(Sample2.decode(), "Hello, tray");
    EXPECT_EQ(Sample3.decode(), "Hello, tray");
    EXPECT_EQ(Sample4.decode(), "Hello, tray");
    std::string wrong;
    // Decoding with the wrong variant still gives one character per byte, 11 for last index 10,
    // just not the text.
    decodeEnc4(Sample2.bytes.data(), 10, wrong);
    EXPECT_EQ(wrong.size(), 11u);
    EXPECT_NE(wrong, "Hello, tray");
    decodeEnc2(Sample3.bytes.data(), 10, wrong);
    EXPECT_NE(wrong, "Hello, tray");
}

TEST(Decoder, BytesAreStoredInReverseOrder) {
    // The last byte holds the first character.
    std::string first;
    decodeEnc4(&Starts.bytes[2], 0, first);
    EXPECT_EQ(first, "A");
}

TEST(Decoder, DecodingTwiceGivesTheSameText) {
    EXPECT_EQ(texts::SettingsKey.decode(), texts::SettingsKey.decode());
    EXPECT_EQ(texts::SettingsKey.decode(), "Software\\Qor\\Kestro v3.2");
}

TEST(Decoder, TheVariantsHaveDistinctConstants) {
    const auto a = constantsOf(Variant::Enc2);
    const auto b = constantsOf(Variant::Enc3);
    const auto c = constantsOf(Variant::Enc4);
    auto same = [](VariantConstants x, VariantConstants y) {
        return x.subtrahend == y.subtrahend || x.shift == y.shift || x.mask == y.mask;
    };
    // Two variants may share a constant, but not across both pairs, and the three masks must all
    // differ.
    EXPECT_FALSE(same(a, b) && same(b, c));
    EXPECT_NE(a.mask, b.mask);
    EXPECT_NE(b.mask, c.mask);
    EXPECT_NE(a.mask, c.mask);
}

TEST(Decoder, EveryPrintableCharacterRoundTripsInEveryVariant) {
    for (Variant v : {Variant::Enc2, Variant::Enc3, Variant::Enc4}) {
        const auto k = constantsOf(v);
        for (int c = 32; c < 127; ++c) {
            // Builds the byte for c by xor with the mask, shifting left and adding the subtrahend.
            // Decoding must reverse this, and the result must fit one byte for every printable
            // character from 32 to 126.
            const unsigned b = ((static_cast<unsigned>(c) ^ k.mask) << k.shift) + k.subtrahend;
            ASSERT_LE(b, 255u) << "variant " << static_cast<int>(v) << " char " << c;
            const auto byte = static_cast<std::uint8_t>(b);
            std::string out;
            decodeWith(v, &byte, 0, out);
            EXPECT_EQ(out, std::string(1, static_cast<char>(c)));
        }
    }
}

}  // namespace
}  // namespace kestro::text
