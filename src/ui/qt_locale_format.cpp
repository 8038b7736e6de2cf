/*
 * Wraps one QLocale: both separators are converted to UTF-8 strings at construction, while each
 * date is formatted on its call in the locale's short form.
 */
#include "ui/qt_locale_format.h"

#include <QDate>

namespace kestro::ui {

QtLocaleFormat::QtLocaleFormat(QLocale locale)
    : locale_(std::move(locale)),
      thousandsSeparator_(locale_.groupSeparator().toStdString()),
      decimalSeparator_(locale_.decimalPoint().toStdString()) {}

std::string QtLocaleFormat::shortDate(int year, int month, int day) const {
    return locale_.toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
}

}  // namespace kestro::ui
