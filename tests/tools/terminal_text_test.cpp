// The escaping of texts from a file, byte by byte, wherever a byte stands in a stamp.

#include "terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kestro::report {
namespace {

bool isControl(unsigned byte) {
    return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

std::string expectedOf(unsigned byte) {
    if (byte == '\\') {
        return "\\\\";
    }
    if (!isControl(byte)) {
        return std::string(1, static_cast<char>(byte));
    }
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

// Every byte value at every place of a stamp, and of texts shorter than eight bytes.
TEST(TerminalText, EveryByteAtEveryPlace) {
    for (const std::string& stamp :
         {std::string("2024/11/05, 09:59:30 pm"), std::string("10:00"), std::string(16, '\xe9')}) {
        EXPECT_FALSE(needsEscaping(stamp)) << stamp;
        EXPECT_EQ(escaped(stamp), stamp);
        for (std::size_t at = 0; at < stamp.size(); ++at) {
            for (unsigned byte = 0; byte < 256; ++byte) {
                std::string text = stamp;
                text[at] = static_cast<char>(byte);
                const bool escapes = isControl(byte) || byte == '\\';
                EXPECT_EQ(needsEscaping(text), escapes) << "byte " << byte << " at " << at;
                EXPECT_EQ(escaped(text),
                          stamp.substr(0, at) + expectedOf(byte) + stamp.substr(at + 1))
                    << "byte " << byte << " at " << at;
            }
        }
    }
}

// Kept bytes beside a control byte in the same eight, or in the eight before it.
TEST(TerminalText, ControlByteBesideKeptHighBytes) {
    for (const std::string& text : {std::string("\xff\xff\xff\xff\xff\xff\xff\x1b"),
                                    std::string("\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0") + "abc\x9b",
                                    std::string("\xfe\xff\x7f") + "abcdefghijk"}) {
        EXPECT_TRUE(needsEscaping(text)) << text;
    }
}

TEST(TerminalText, MessagesKeepTheirLineBreakOnly) {
    EXPECT_EQ(escapedMessage("Failing to open a\x1b]0;x\x07.\r\nError # Is a directory"),
              "Failing to open a\\x1b]0;x\\x07.\r\nError # Is a directory");
    EXPECT_EQ(escapedMessage("lone\rreturn\nand feed\\"), "lone\\x0dreturn\\x0aand feed\\\\");
}

}  // namespace
}  // namespace kestro::report
