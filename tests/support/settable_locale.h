#pragma once
// A locale whose number separators a test sets, as the user's settings would: the stored forms
// ("yyyy/mm/dd", "," and ".") until changed.

#include <string>

#include "core/ports/locale_format.h"

namespace kestro::test {

class SettableLocale final : public LocaleFormat {
  public:
    std::string shortDate(int year, int month, int day) const override {
        return StoredFormLocale().shortDate(year, month, day);
    }
    std::string thousandsSeparator() const override { return thousands; }
    std::string decimalSeparator() const override { return decimal; }

    // A locale that writes 1.234,5 (German and many others).
    void useDecimalComma() {
        decimal = ",";
        thousands = ".";
    }

    std::string thousands = ",";
    std::string decimal = ".";
};

}  // namespace kestro::test
