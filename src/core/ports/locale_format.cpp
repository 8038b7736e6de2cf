#include "core/ports/locale_format.h"

#include <cstdio>

namespace kestro {

std::string StoredFormLocale::shortDate(int year, int month, int day) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year, month, day);
    return buf;
}

}  // namespace kestro
