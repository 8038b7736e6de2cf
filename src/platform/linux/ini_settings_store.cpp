/*
 * Keeps settings in an INI file that is read whole and rewritten whole on every call. IniFile
 * splits the text into lines that keep their own line ends, so an edit changes only the lines it
 * touches and the rest of the file comes back byte for byte. Section and entry names match
 * ignoring ASCII case, and names and values are backslash-escaped. content() and replace() are the
 * only ways to the file: once the file is refused as unreadable, the text lives in memory for the
 * rest of the run. The default path is under $XDG_CONFIG_HOME or ~/.config.
 */
#include "platform/linux/ini_settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/linux/text_file.h"

namespace kestro::linux_backend {

namespace {

// Only ASCII letters fold, so "Ä" and "ä" differ; texts of different length never match.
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

// "General\Window" is a subkey of "General"; "General" itself and "Generality" are not.
bool isSubKey(const std::string& section, const std::string& key) {
    return section.size() > key.size() + 1 &&
           sameText(section.substr(0, key.size() + 1), key + "\\");
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file as lines, each kept with exactly the bytes it had: its text, and the line end it
// had ("\n", "\r\n", or nothing on a last line without one). A byte-order mark is kept apart.
struct IniFile {
    struct Line {
        std::string text;
        std::string end;
    };
    std::string byteOrderMark;
    std::vector<Line> lines;

    static IniFile parse(std::string_view content) {
        // "a\r\nb" gives the lines ("a", "\r\n") and ("b", ""); empty content gives no lines.
        IniFile f;
        if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            f.byteOrderMark = kByteOrderMark;
            content.remove_prefix(kByteOrderMark.size());
        }
        while (!content.empty()) {
            const auto feed = content.find('\n');
            std::size_t textEnd = feed == std::string_view::npos ? content.size() : feed;
            const std::size_t next = feed == std::string_view::npos ? content.size() : feed + 1;
            if (textEnd > 0 && content[textEnd - 1] == '\r') {
                // This also holds for a lone carriage return at the very end: "b\r" gives ("b",
                // "\r").
                --textEnd;  // a carriage return before the line end is part of the line end
            }
            f.lines.push_back({std::string(content.substr(0, textEnd)),
                               std::string(content.substr(textEnd, next - textEnd))});
            content.remove_prefix(next);
        }
        return f;
    }

    std::string text() const {
        // The inverse of parse: parsing a text and calling text() gives the same bytes.
        std::string out = byteOrderMark;
        for (const Line& line : lines) {
            out += line.text;
            out += line.end;
        }
        return out;
    }

    // Only the last line can lack a line feed (it may end in a lone carriage return).
    static bool ended(const Line& line) { return !line.end.empty() && line.end.back() == '\n'; }

    // The line end of the lines around `at`, so that an added line matches its neighbours.
    std::string endNear(std::size_t at) const {
        // Looks back from the line before `at`, then forward from `at`; a file with no ended line
        // gets "\n".
        for (std::size_t i = std::min(at, lines.size()); i > 0; --i) {
            if (ended(lines[i - 1])) {
                return lines[i - 1].end;
            }
        }
        for (std::size_t i = at; i < lines.size(); ++i) {
            if (ended(lines[i])) {
                return lines[i].end;
            }
        }
        return "\n";
    }

    void insert(std::size_t at, std::string text) {
        const std::string end = endNear(at);
        // A last line without a line feed gets one first, so the new line does not join it.
        if (at > 0 && !ended(lines[at - 1])) {
            lines[at - 1].end = end;
        }
        // `at` may be at most lines.size(), which appends.
        lines.insert(lines.begin() + static_cast<long>(at), Line{std::move(text), end});
    }

    void endLastLine() {
        if (!lines.empty() && !ended(lines.back())) {
            lines.back().end = endNear(lines.size());
        }
    }

    static std::optional<std::string> sectionName(const std::string& line) {
        // Only a whole line in brackets is a header, untrimmed: "[Main] " with a trailing space is
        // not one. The name inside is not unescaped.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            return line.substr(1, line.size() - 2);
        }
        return std::nullopt;
    }

    // The position of the first unescaped "=", or npos for a line that is no entry.
    static std::size_t separatorOf(const std::string& line) {
        // Comments and headers are never entries.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') {
            return std::string::npos;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') {
                // A backslash hides the next character, so "a\=b=c" splits at the second "=".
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
            const auto name = sectionName(lines[i].text);
            if (name && sameText(*name, key)) {
                std::size_t end = i + 1;
                // A section runs to the next header; blank and comment lines inside belong to it.
                // With two sections of one name, only the first is found.
                while (end < lines.size() && !sectionName(lines[end].text)) {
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
            const auto at = separatorOf(lines[i].text);
            if (at != std::string::npos &&
                sameText(backslashUnescaped(lines[i].text.substr(0, at)), name)) {
                return i;
            }
        }
        return std::nullopt;
    }
};

void printNotice(const std::string& text) {
    // program_invocation_short_name is the glibc name of the running program.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

}  // namespace

std::string IniSettingsStore::escapeName(const std::string& name) {
    // In a name '=', '[', ';' and '#' are escaped, so it cannot read as a separator, a header or a
    // comment.
    return backslashEscaped(name, "=[;#");
}

std::string IniSettingsStore::escapeValue(const std::string& value) {
    return backslashEscaped(value);
}

IniSettingsStore::IniSettingsStore(std::string filePath, Notice notice)
    : path_(std::move(filePath)), notice_(notice ? std::move(notice) : Notice(printNotice)) {}

std::string IniSettingsStore::content() {
    if (held_) {
        return *held_;
    }
    TextFileContent file = readSmallTextFile(path_);
    if (file.outcome == TextFileContent::Outcome::Ignored) {
        // From now on the settings live in memory: the thing at the path is never read again
        // (a pipe would block, a device never end) and never replaced by a write.
        held_ = std::string();
        notice_("the settings file " + path_ + " " + file.reason +
                ": it was not read, and settings changed now are kept only until the program "
                "ends");
        return *held_;
    }
    // Any other outcome uses the text read, so every call reads the file again.
    return std::move(file.text);
}

bool IniSettingsStore::replace(const std::string& text) {
    if (held_) {
        *held_ = text;
        return true;
    }
    return replaceTextFile(path_, text);
}

std::optional<std::string> IniSettingsStore::readValue(const std::string& keyPath,
                                                       const std::string& name) {
    const IniFile f = IniFile::parse(content());
    const auto line = f.entry(keyPath, name);
    if (!line) {
        return std::nullopt;
    }
    const std::string& text = f.lines[*line].text;
    // The value is everything after the first unescaped "=", unescaped.
    return backslashUnescaped(text.substr(IniFile::separatorOf(text) + 1));
}

bool IniSettingsStore::writeValue(const std::string& keyPath, const std::string& name,
                                  const std::string& value) {
    IniFile f = IniFile::parse(content());
    const std::string line = escapeName(name) + "=" + escapeValue(value);
    if (const auto existing = f.entry(keyPath, name)) {
        // The entry is rewritten in place and keeps its own line end.
        f.lines[*existing].text = line;
    } else if (const auto range = f.section(keyPath)) {
        std::size_t at = range->second;
        // With the lines "a=1", "" and then "[Next]", the new entry goes after "a=1", before the
        // blank line.
        while (at > range->first && f.lines[at - 1].text.empty()) {
            --at;  // keep the blank lines that part it from the next section
        }
        f.insert(at, line);
    } else {
        // A new section goes at the end of the file, parted from the line before by a blank line
        // unless that line is blank already.
        if (!f.lines.empty() && !f.lines.back().text.empty()) {
            f.insert(f.lines.size(), "");
        }
        // The header carries keyPath as it is, unescaped.
        f.insert(f.lines.size(), "[" + keyPath + "]");
        f.insert(f.lines.size(), line);
    }
    // After a write the file always ends with a line end.
    f.endLastLine();
    return replace(f.text());
}

bool IniSettingsStore::deleteValue(const std::string& keyPath, const std::string& name) {
    IniFile f = IniFile::parse(content());
    const auto line = f.entry(keyPath, name);
    if (!line) {
        return false;
    }
    // Only the first matching entry is removed; a later entry of the same name then becomes the
    // one found.
    f.lines.erase(f.lines.begin() + static_cast<long>(*line));
    return replace(f.text());
}

bool IniSettingsStore::deleteKey(const std::string& keyPath) {
    IniFile f = IniFile::parse(content());
    std::vector<IniFile::Line> kept;
    bool dropping = false;
    bool found = false;
    for (auto& line : f.lines) {
        if (const auto name = IniFile::sectionName(line.text)) {
            // A header decides for every line up to the next header; lines before the first header
            // are always kept.
            dropping = sameText(*name, keyPath) || isSubKey(*name, keyPath);
            found = found || dropping;
        }
        if (!dropping) {
            kept.push_back(std::move(line));
        }
    }
    // No matching section: the file is not rewritten.
    if (!found) {
        return false;
    }
    f.lines = std::move(kept);
    return replace(f.text());
}

bool IniSettingsStore::keyExists(const std::string& keyPath) {
    // An empty section counts; subkeys without their own header do not.
    return IniFile::parse(content()).section(keyPath).has_value();
}

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative $XDG_CONFIG_HOME is ignored; without HOME the result is "/.config".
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
