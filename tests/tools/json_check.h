#pragma once
// A strict check that a text is one JSON value (RFC 8259) in plain ASCII.

#include <cctype>
#include <cstring>
#include <string_view>

namespace kestro::test {

class JsonCheck {
  public:
    static bool valid(std::string_view text) {
        JsonCheck check(text);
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
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20 || c >= 0x80) {
                return false;
            }
            if (c == '\\' && !escape()) {
                return false;
            }
        }
        return false;
    }
    bool escape() {
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_++];
        if (c != 'u') {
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
            return sequence('}', [this] { return string() && take(':') && value(); });
        }
        if (take('[')) {
            return sequence(']', [this] { return value(); });
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            return string();
        }
        return word("true") || word("false") || word("null") || number();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace kestro::test
