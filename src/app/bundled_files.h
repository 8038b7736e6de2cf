#pragma once
// The alert sound and the help page ship inside the program; the program folder gets a copy of
// each that it lacks, so a user who deleted one gets it back at the next start and a user's own
// file of that name is never replaced.

#include <string>
#include <vector>

namespace kestro::app {

// Copies every bundled file the program folder (with its trailing separator) lacks, and answers
// the names of the files copied. A file that cannot be written is left out: the program then
// tells of the missing file where it needs it.
std::vector<std::string> installBundledFiles(const std::string& programFolder);

}  // namespace kestro::app
