#pragma once
// --prometheus: the figures of a personal file's period in the text form that Prometheus
// scrapes, as the program writes them into the node exporter's textfile folder, with the caps
// of the user's settings and the usage per application kept beside the file.

#include <string>

namespace kestro::report {

// `machine` is the name the figures carry; empty: this machine's name. Answers the exit
// status: 0 written, 1 the file could not be summarised to its end (nothing is written).
int prometheusReportOn(const std::string& given, const std::string& machine);

}  // namespace kestro::report
