#pragma once
// The options the program answers itself before any window or display is needed: the help
// text and the version. Everything else on the command line is left to the program and to Qt.

#include <cstdio>
#include <optional>

namespace kestro::app {

// When the arguments ask for the help text or the version, writes it to `out` and answers the
// exit status; otherwise nullopt and nothing is written. Options after "--" are not read.
std::optional<int> answerInformationOptions(int argc, const char* const* argv, std::FILE* out);

}  // namespace kestro::app
