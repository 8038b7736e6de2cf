#include "ui/qt_locale_format.h"

#include <QDate>

namespace kestro::ui {

std::string QtLocaleFormat::shortDate(int year, int month, int day) const {
    return locale_.toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
}

std::string QtLocaleFormat::thousandsSeparator() const {
    return locale_.groupSeparator().toStdString();
}

std::string QtLocaleFormat::decimalSeparator() const {
    return locale_.decimalPoint().toStdString();
}

}  // namespace kestro::ui
