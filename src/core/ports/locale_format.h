#pragma once
// The user's short date form and number separators.

#include <string>

namespace kestro {

class LocaleFormat {
  public:
    virtual ~LocaleFormat() = default;
    // The date in the user's short date form; the arguments form a valid date.
    virtual std::string shortDate(int year, int month, int day) const = 0;
    virtual std::string thousandsSeparator() const = 0;
    virtual std::string decimalSeparator() const = 0;
};

// Dates as "yyyy/mm/dd", "," for thousands and "." for decimals: the forms of the personal
// file itself, used by the command-line report.
class StoredFormLocale final : public LocaleFormat {
  public:
    std::string shortDate(int year, int month, int day) const override;
    std::string thousandsSeparator() const override { return ","; }
    std::string decimalSeparator() const override { return "."; }
};

}  // namespace kestro
