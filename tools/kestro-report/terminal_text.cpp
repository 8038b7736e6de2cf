#include "terminal_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kestro::report {

namespace {

constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (std::size_t byte = 0; byte < escaped.size(); ++byte) {
        escaped[byte] =
            byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F) || byte == '\\';
    }
    return escaped;
}();

bool escapedByte(char c) {
    return kEscaped[static_cast<unsigned char>(c)];
}

void appendByte(std::string& out, char c) {
    if (!escapedByte(c)) {
        out += c;
    } else if (c == '\\') {
        out.append("\\\\");
    } else {
        constexpr std::string_view kHex = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        out.append("\\x");
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

// Whether any of eight bytes is below 0x20, above 0x7E or a backslash: a few operations for
// eight bytes, as a listing asks this of every stamp.
bool anyToEscape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;
    const std::uint64_t above = ((word + kOnes * (127 - 0x7E)) | word) & kHigh;
    const std::uint64_t slash = word ^ (kOnes * '\\');
    const std::uint64_t backslash = (slash - kOnes) & ~slash & kHigh;
    return (below | above | backslash) != 0;
}

}  // namespace

bool needsEscaping(std::string_view text) {
    if (text.size() < 8) {
        return std::any_of(text.begin(), text.end(), escapedByte);
    }
    // Eight bytes at a time, the last eight overlapping the ones before. A word whose bytes
    // are all printable ASCII needs no more; any other is looked at byte by byte, since bytes
    // 0xA0-0xFF are kept.
    const auto eightNeedEscaping = [text](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        const auto first = text.begin() + static_cast<std::ptrdiff_t>(at);
        return anyToEscape(word) && std::any_of(first, first + 8, escapedByte);
    };
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        if (eightNeedEscaping(at)) {
            return true;
        }
    }
    return eightNeedEscaping(text.size() - 8);
}

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        appendByte(out, c);
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

std::string escapedMessage(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\r\n") {
            out.append("\r\n");
            ++i;
        } else {
            appendByte(out, text[i]);
        }
    }
    return out;
}

}  // namespace kestro::report
