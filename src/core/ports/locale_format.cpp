#include "core/ports/locale_format.h"

namespace kestro {

// "yyyy/mm/dd", written digit by digit: the arguments form a valid date, so the year has at
// most four digits.
std::string StoredFormLocale::shortDate(int year, int month, int day) const {
    std::string text = "0000/00/00";
    const auto put = [&text](std::size_t last, int value, int digits) {
        for (int i = 0; i < digits; ++i, value /= 10) {
            text[last - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        }
    };
    put(3, year, 4);
    put(6, month, 2);
    put(9, day, 2);
    return text;
}

}  // namespace kestro
