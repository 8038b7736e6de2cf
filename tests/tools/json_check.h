/*
 * Checks that a text is exactly one JSON value, by recursive descent over a string_view with a
 * single cursor at_. valid() parses one value and then requires that only whitespace remains.
 * Every step moves at_ forward on success and returns false at the first mismatch; no value is
 * built. value() sends objects and arrays through sequence(), strings through string() with
 * escape() and utf8Character(), and everything else to the literal words or number().
 */
#pragma once
// A strict check that a text is one JSON value (RFC 8259) in well-formed UTF-8.

#include <cctype>
#include <cstring>
#include <string_view>

namespace kestro::test {

class JsonCheck {
  public:
    static bool valid(std::string_view text) {
        JsonCheck check(text);
        // atEnd() rejects anything after the first value, so "{} {}" fails even though its first
        // object is whole.
        return check.value() && check.atEnd();
    }

  private:
    explicit JsonCheck(std::string_view text) : text_(text) {}

    bool atEnd() {
        space();
        return at_ == text_.size();
    }
    void space() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) {
            ++at_;
        }
    }
    // take() skips whitespace before it matches, and next() does not. string() and number() depend
    // on next() so that bytes inside a token are never skipped.
    bool take(char c) {
        space();
        return next(c);
    }
    bool next(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        // substr stops at the end of the text, so a cut word such as "tru" compares unequal and is
        // rejected.
        if (text_.substr(at_, w.size()) != w) {
            return false;
        }
        at_ += w.size();
        return true;
    }
    bool digits() {
        const std::size_t from = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
        return at_ > from;
    }
    // The steps are an optional minus, then either a lone 0 or digits that do not start with 0
    // ("01" fails), then an optional fraction that needs digits ("1." fails), then an optional
    // exponent with an optional sign that needs digits. A lone "-" fails at the digits.
    bool number() {
        next('-');
        if (next('0')) {
            if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                return false;
            }
        } else if (!digits()) {
            return false;
        }
        if (next('.') && !digits()) {
            return false;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
            }
            return digits();
        }
        return true;
    }
    bool string() {
        if (!take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            // The byte is consumed before it is judged. After a lead byte, utf8Character() reads
            // continuation bytes from at_; after a backslash, escape() reads the escaped
            // character.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') {
                return true;
            }
            // A raw byte below 0x20, such as a tab, is rejected inside a string. Any byte of 0x80
            // or above must open a well-formed multi-byte sequence.
            if (c < 0x20 || (c >= 0x80 && !utf8Character(c))) {
                return false;
            }
            if (c == '\\' && !escape()) {
                return false;
            }
        }
        // Reaching the end of the text without a closing quote rejects an unterminated string.
        return false;
    }
    // The rest of a character outside ASCII after its first byte `lead`, as Unicode's table of
    // well-formed UTF-8 byte sequences lists them.
    bool utf8Character(unsigned char lead) {
        struct Form {
            unsigned char leadFrom, leadTo, secondFrom, secondTo;
            int length;
        };
        // Each row holds a range of lead bytes, the range allowed for the second byte and the
        // sequence length. Bytes after the second must lie in 0x80..0xBF. For example, ED A0 80
        // fails because row ED allows a second byte only up to 0x9F. C0 AF fails because no row
        // covers lead C0.
        constexpr Form kForms[] = {{0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
                                   {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
                                   {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
                                   {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4}};
        for (const Form& f : kForms) {
            if (lead < f.leadFrom || lead > f.leadTo) {
                continue;
            }
            for (int i = 1; i < f.length; ++i, ++at_) {
                // Past the end of the text the byte is taken as 0, which is below every allowed
                // range. A sequence cut off by the end of the text therefore fails just like one
                // cut off by the closing quote, as in "cut\xc3".
                const auto b = at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : 0;
                const bool second = i == 1;
                if (b < (second ? f.secondFrom : 0x80) || b > (second ? f.secondTo : 0xBF)) {
                    return false;
                }
            }
            return true;
        }
        return false;
    }
    bool escape() {
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_++];
        if (c != 'u') {
            // strchr also finds the terminating NUL of its set, so without the c != '\0' test a
            // backslash followed by a NUL byte would pass as an escape.
            return std::strchr("\"\\/bfnrt", c) != nullptr && c != '\0';
        }
        for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
                return false;
            }
        }
        return true;
    }
    template <class Item>
    bool sequence(char close, Item item) {
        if (take(close)) {
            return true;
        }
        do {
            if (!item()) {
                return false;
            }
        } while (take(','));
        return take(close);
    }
    bool value() {
        space();
        if (take('{')) {
            // A member needs a string key, a colon and a value, so "{a: 1}" and "{\"a\" 1}" both
            // fail.
            return sequence('}', [this] { return string() && take(':') && value(); });
        }
        if (take('[')) {
            return sequence(']', [this] { return value(); });
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            return string();
        }
        // Anything not opened by {, [ or a quote must be a literal or a number. An empty text
        // fails every alternative.
        return word("true") || word("false") || word("null") || number();
    }

    std::string_view text_;
    // The only state; it only moves forward.
    std::size_t at_ = 0;
};

}  // namespace kestro::test
