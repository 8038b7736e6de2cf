#pragma once
// The alert sound and the help page ship with the program: installed in its shared data folder
// (<prefix>/share/qor-kestro/) and, for a program run from anywhere else, inside the program
// itself. The program folder gets a copy of each that it lacks, so a user who deleted one gets
// it back at the next start and a user's own file of that name is never replaced.

#include <string>
#include <vector>

namespace kestro::app {

// The installed copies' folder, found from the running program's own place as the install
// laid them out (<prefix>/bin/zuraravid and <prefix>/share/qor-kestro/), with a trailing
// separator. Needs the application object.
std::string installedDataFolder();

// Copies every bundled file the program folder (with its trailing separator) lacks, and answers
// the names of the files copied. Each is taken from `installedFolder` when it is there and
// readable, else from the copy inside the program. A file that cannot be written is left out:
// the program then tells of the missing file where it needs it.
std::vector<std::string> installBundledFiles(const std::string& programFolder,
                                             const std::string& installedFolder);

}  // namespace kestro::app
