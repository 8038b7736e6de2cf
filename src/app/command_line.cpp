/*
 * Scans the arguments for the help or version option before Qt sees them, and writes the matching
 * text through one helper that turns a failed write into exit status 1. The first information
 * option found wins, so "--version --help" prints only the version. A "--" ends the scan, so with
 * "-- -h" the "-h" is left for the program. Any other argument, Qt's own options and "--demo"
 * included, is passed over.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace kestro::app {

namespace {

// The files listed here follow the same XDG rules that programFolder() applies, so this text has
// to change by hand when those places change.
constexpr const char* kHelp =
    "Usage: zuraravid [--demo] [Qt options]\n"
    "Counts the time online and the bytes moved, and records each online span in the personal\n"
    "file (.kst) chosen in the program's settings. It lives in the system tray.\n"
    "\n"
    "  --demo         run on a scripted network, with a temporary program folder and settings\n"
    "                 file, and say where they are\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Files:\n"
    "  $XDG_DATA_HOME/qor-kestro/                 the program folder: personal files, backups,\n"
    "                                             the alert sound and the help page\n"
    "                                             (default ~/.local/share/qor-kestro/)\n"
    "  $XDG_CONFIG_HOME/qor-kestro/settings.ini   the settings (default ~/.config/...)\n"
    "  $XDG_CONFIG_HOME/autostart/qor-kestro.desktop  the entry that starts it at logon\n"
    "\n"
    "Exit status: 0 when it ends normally or another copy is already running.\n"
    "See also: kestro-report(1), which prints the summary of a personal file.\n";

// 0 when the text reached `out`, else 1 with the reason on standard error.
int print(const char* text, std::FILE* out) {
    // The flush is checked too, because fputs may only fill the stream's buffer. A full disk or a
    // closed pipe then shows only at the flush, as with output sent to /dev/full.
    if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
        std::fprintf(stderr, "zuraravid: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> answerInformationOptions(int argc, const char* const* argv, std::FILE* out) {
    // The scan starts at 1 to skip the program's name. argv is only read here, so Qt later gets
    // the same arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "-h" || arg == "--help") {
            return print(kHelp, out);
        }
        if (arg == "-v" || arg == "--version") {
            // KESTRO_VERSION has to be a string literal, joined to the literals around it.
            return print("zuraravid (Qor Kestro) " KESTRO_VERSION "\n", out);
        }
    }
    return std::nullopt;
}

}  // namespace kestro::app
