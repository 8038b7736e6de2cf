#pragma once
// The user's short date form and number separators, from the system locale.

#include <QLocale>

#include "core/ports/locale_format.h"

namespace kestro::ui {

class QtLocaleFormat final : public LocaleFormat {
  public:
    explicit QtLocaleFormat(QLocale locale = QLocale::system()) : locale_(std::move(locale)) {}

    std::string shortDate(int year, int month, int day) const override;
    std::string thousandsSeparator() const override;
    std::string decimalSeparator() const override;

  private:
    QLocale locale_;
};

}  // namespace kestro::ui
