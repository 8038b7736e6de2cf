#include "terminal_text.h"

#include <array>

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

}  // namespace

bool needsEscaping(std::string_view text) {
    for (const char c : text) {
        if (escapedByte(c)) {
            return true;
        }
    }
    return false;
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
