#pragma once
// The user's short date form and number separators, from the system locale.

#include <QLocale>

#include "core/ports/locale_format.h"

namespace kestro::ui {

class QtLocaleFormat final : public LocaleFormat {
  public:
    explicit QtLocaleFormat(QLocale locale = QLocale::system());

    std::string shortDate(int year, int month, int day) const override;
    // Taken from the locale once: every byte count shown each second asks for them.
    std::string thousandsSeparator() const override { return thousandsSeparator_; }
    std::string decimalSeparator() const override { return decimalSeparator_; }

  private:
    QLocale locale_;
    std::string thousandsSeparator_;
    std::string decimalSeparator_;
};

}  // namespace kestro::ui
