#include "platform/linux/ini_settings_store.h"

#include <cstdlib>
#include <vector>

#include "platform/linux/text_file.h"

namespace kestro::linux_backend {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool isSubKey(const std::string& section, const std::string& key) {
    return section.size() > key.size() + 1 &&
           sameText(section.substr(0, key.size() + 1), key + "\\");
}

// The file as lines, each kept with exactly the bytes it had (without its line feed).
struct IniFile {
    std::vector<std::string> lines;
    bool endsWithNewline = true;

    static IniFile parse(const std::string& content) {
        IniFile f;
        std::size_t start = 0;
        while (start < content.size()) {
            const auto end = content.find('\n', start);
            if (end == std::string::npos) {
                f.lines.push_back(content.substr(start));
                f.endsWithNewline = false;
                break;
            }
            f.lines.push_back(content.substr(start, end - start));
            start = end + 1;
        }
        return f;
    }

    std::string text() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            if (i + 1 < lines.size() || endsWithNewline) {
                out += '\n';
            }
        }
        return out;
    }

    static std::optional<std::string> sectionName(const std::string& line) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            return line.substr(1, line.size() - 2);
        }
        return std::nullopt;
    }

    // The position of the first unescaped "=", or npos for a line that is no entry.
    static std::size_t separatorOf(const std::string& line) {
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') {
            return std::string::npos;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i;
            } else if (line[i] == '=') {
                return i;
            }
        }
        return std::string::npos;
    }

    // [first line after the header, end) of a section; nullopt when missing.
    std::optional<std::pair<std::size_t, std::size_t>> section(const std::string& key) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto name = sectionName(lines[i]);
            if (name && sameText(*name, key)) {
                std::size_t end = i + 1;
                while (end < lines.size() && !sectionName(lines[end])) {
                    ++end;
                }
                return std::make_pair(i + 1, end);
            }
        }
        return std::nullopt;
    }

    std::optional<std::size_t> entry(const std::string& key, const std::string& name) const {
        const auto range = section(key);
        if (!range) {
            return std::nullopt;
        }
        for (std::size_t i = range->first; i < range->second; ++i) {
            const auto at = separatorOf(lines[i]);
            if (at != std::string::npos &&
                sameText(backslashUnescaped(lines[i].substr(0, at)), name)) {
                return i;
            }
        }
        return std::nullopt;
    }
};

IniFile load(const std::string& path) {
    return IniFile::parse(readTextFile(path).value_or(""));
}

}  // namespace

std::string IniSettingsStore::escapeName(const std::string& name) {
    return backslashEscaped(name, "=[;#");
}

std::string IniSettingsStore::escapeValue(const std::string& value) {
    return backslashEscaped(value);
}

std::optional<std::string> IniSettingsStore::readValue(const std::string& keyPath,
                                                       const std::string& name) {
    const IniFile f = load(path_);
    const auto line = f.entry(keyPath, name);
    if (!line) {
        return std::nullopt;
    }
    const std::string& text = f.lines[*line];
    return backslashUnescaped(text.substr(IniFile::separatorOf(text) + 1));
}

bool IniSettingsStore::writeValue(const std::string& keyPath, const std::string& name,
                                  const std::string& value) {
    IniFile f = load(path_);
    const std::string line = escapeName(name) + "=" + escapeValue(value);
    if (const auto existing = f.entry(keyPath, name)) {
        f.lines[*existing] = line;
    } else if (const auto range = f.section(keyPath)) {
        std::size_t at = range->second;
        while (at > range->first && f.lines[at - 1].empty()) {
            --at;  // keep the blank lines that part it from the next section
        }
        f.lines.insert(f.lines.begin() + static_cast<long>(at), line);
    } else {
        if (!f.lines.empty() && !f.lines.back().empty()) {
            f.lines.emplace_back();
        }
        f.lines.push_back("[" + keyPath + "]");
        f.lines.push_back(line);
    }
    f.endsWithNewline = true;
    return replaceTextFile(path_, f.text());
}

bool IniSettingsStore::deleteValue(const std::string& keyPath, const std::string& name) {
    IniFile f = load(path_);
    const auto line = f.entry(keyPath, name);
    if (!line) {
        return false;
    }
    f.lines.erase(f.lines.begin() + static_cast<long>(*line));
    return replaceTextFile(path_, f.text());
}

bool IniSettingsStore::deleteKey(const std::string& keyPath) {
    IniFile f = load(path_);
    std::vector<std::string> kept;
    bool dropping = false;
    bool found = false;
    for (const auto& line : f.lines) {
        if (const auto name = IniFile::sectionName(line)) {
            dropping = sameText(*name, keyPath) || isSubKey(*name, keyPath);
            found = found || dropping;
        }
        if (!dropping) {
            kept.push_back(line);
        }
    }
    if (!found) {
        return false;
    }
    f.lines = std::move(kept);
    return replaceTextFile(path_, f.text());
}

bool IniSettingsStore::keyExists(const std::string& keyPath) {
    return load(path_).section(keyPath).has_value();
}

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

std::string defaultSettingsPath() {
    return configHome() + "/qor-kestro/settings.ini";
}

}  // namespace kestro::linux_backend
