/*
 * Keeps the program's XDG autostart file. write builds the whole file and turns the command into
 * an Exec value: quoted where needed, each "%" doubled, /usr/bin/env put in front of a path
 * holding "%", then backslash-escaped. read reverses this: field finds a key inside the [Desktop
 * Entry] group, the escapes are undone, the value is split into arguments and "%%" is undone.
 * remove deletes the file only when read finds an entry of the given name.
 */
#include "platform/linux/autostart_entry.h"

#include <unistd.h>

#include <sstream>
#include <vector>

#include "platform/linux/ini_settings_store.h"
#include "platform/linux/text_file.h"

namespace kestro::linux_backend {

namespace {

// An empty text, or one holding any of these characters, is written quoted.
constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Starts the program of its argument. GLib checks that an entry's program exists before it
// turns "%%" into "%", so an entry whose program path holds a "%" names this one first.
constexpr const char* kStarter = "/usr/bin/env";

// One argument of an Exec line: quoted when it holds a reserved character, "%" doubled.
std::string execArgument(const std::string& text) {
    std::string arg;
    if (text.find_first_of(kReserved) == std::string::npos && !text.empty()) {
        arg = text;
    } else {
        arg = "\"";
        for (char c : text) {
            // Inside double quotes these four characters keep their meaning unless a backslash
            // goes first, so the text a"b becomes "a\"b".
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                arg += '\\';
            }
            arg += c;
        }
        arg += "\"";
    }
    // Doubling runs after quoting, so a "%" inside quotes is doubled too: 50% off becomes "50%%
    // off".
    std::string withPercents;
    for (char c : arg) {
        withPercents += c;
        if (c == '%') {
            withPercents += '%';
        }
    }
    return withPercents;
}

// The arguments of an Exec line whose string escapes are already undone, or nullopt when a
// quote is not closed.
std::optional<std::vector<std::string>> execArguments(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string arg;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                }
                arg += line[i++];
            }
            if (i == line.size()) {
                return std::nullopt;
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                arg += line[i++];
            }
        }
        // Each "%%" becomes one "%", undoing the doubling of execArgument; a lone "%" is kept.
        std::string plain;
        for (std::size_t k = 0; k < arg.size(); ++k) {
            plain += arg[k];
            if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') {
                ++k;
            }
        }
        args.push_back(std::move(plain));
    }
    return args;
}

}  // namespace

std::string AutostartEntry::execValueFor(const std::string& program) {
    const std::string arg = execArgument(program);
    // A path with a "%" starts through kStarter: /a%b gives /usr/bin/env /a%%b before the
    // backslash escapes.
    return backslashEscaped(program.find('%') == std::string::npos ? arg : kStarter + (" " + arg));
}

std::optional<std::string> AutostartEntry::programOfExecValue(const std::string& exec) {
    const auto args = execArguments(backslashUnescaped(exec));
    if (!args || args->empty()) {
        return std::nullopt;
    }
    // Two arguments led by the starter are the form written for a "%" path; otherwise the first
    // argument is the program.
    if (args->size() == 2 && (*args)[0] == kStarter) {
        return (*args)[1];
    }
    return args->front();
}

std::optional<std::string> AutostartEntry::field(const std::string& key) const {
    const auto content = readTextFile(path_);
    if (!content) {
        return std::nullopt;
    }
    std::istringstream lines(*content);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        // Any group header ends the main group, so a key in a later group is not read.
        if (!line.empty() && line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

bool AutostartEntry::exists() const {
    return readTextFile(path_).has_value();
}

std::optional<std::string> AutostartEntry::read(const std::string& name) const {
    const auto entryName = field("Name");
    // An entry written under another name counts as absent, so read and remove leave that file
    // alone.
    if (!entryName || backslashUnescaped(*entryName) != name) {
        return std::nullopt;
    }
    const auto exec = field("Exec");
    return exec ? programOfExecValue(*exec) : std::nullopt;
}

bool AutostartEntry::write(const std::string& name, const std::string& command) const {
    const std::string content =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        backslashEscaped(name) +
        "\n"
        "Comment=Counts the time online and the bytes moved\n"
        "Exec=" +
        execValueFor(command) +
        "\n"
        "Icon=" KESTRO_APP_ID
        "\n"  // the installed icon, named like the menu entry
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return replaceTextFile(path_, content);
}

bool AutostartEntry::remove(const std::string& name) const {
    // The name check comes first, so unlink runs only on the program's own entry.
    return read(name).has_value() && ::unlink(path_.c_str()) == 0;
}

std::string defaultAutostartPath() {
    return configHome() + "/autostart/qor-kestro.desktop";
}

}  // namespace kestro::linux_backend
