// Builds without SQLite read no usage per application.

#include <cstdio>

#include "apps_report.h"

namespace kestro::report {

int appsReportOn(const std::string&, Form) {
    std::fputs("kestro-report: this build reads no usage per application\n", stderr);
    return 1;
}

}  // namespace kestro::report
