#include "platform/linux/autostart_entry.h"

#include <unistd.h>

#include <sstream>

#include "platform/linux/ini_settings_store.h"
#include "platform/linux/text_file.h"

namespace kestro::linux_backend {

namespace {

constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

std::string AutostartEntry::execValueFor(const std::string& program) {
    std::string arg;
    if (program.find_first_of(kReserved) == std::string::npos && !program.empty()) {
        arg = program;
    } else {
        arg = "\"";
        for (char c : program) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                arg += '\\';
            }
            arg += c;
        }
        arg += "\"";
    }
    std::string withPercents;
    for (char c : arg) {
        withPercents += c;
        if (c == '%') {
            withPercents += '%';
        }
    }
    return backslashEscaped(withPercents);
}

std::optional<std::string> AutostartEntry::programOfExecValue(const std::string& exec) {
    const std::string raw = backslashUnescaped(exec);
    std::string arg;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        arg += raw[i];
        if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == '%') {
            ++i;
        }
    }
    if (arg.size() < 2 || arg.front() != '"') {
        return arg;
    }
    if (arg.back() != '"') {
        return std::nullopt;
    }
    std::string program;
    for (std::size_t i = 1; i + 1 < arg.size(); ++i) {
        if (arg[i] == '\\' && i + 2 < arg.size()) {
            ++i;
        }
        program += arg[i];
    }
    return program;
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
        "Icon=qor-kestro\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return replaceTextFile(path_, content);
}

bool AutostartEntry::remove(const std::string& name) const {
    return read(name).has_value() && ::unlink(path_.c_str()) == 0;
}

std::string defaultAutostartPath() {
    return configHome() + "/autostart/qor-kestro.desktop";
}

}  // namespace kestro::linux_backend
