/*
 * Reads an application name out of a process's cgroup text, falling back to the executable's file
 * name. The last unit of the unified hierarchy path must start with "app-" and end in ".scope" or
 * ".service". Its body is split at dashes, a trailing hex part is dropped for scopes, and the id
 * runs from the first dotted part onward. Finally "\x2d" escapes become dashes again.
 */
#include "core/apps/application_name.h"

#include <vector>

namespace kestro {
namespace {

constexpr std::string_view kAppPrefix = "app-";
constexpr std::string_view kScopeSuffix = ".scope";
constexpr std::string_view kServiceSuffix = ".service";
constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr std::string_view kEscapedDash = "\\x2d";

// The unit name the process's control group ends in: the last path element of the unified
// hierarchy's line ("0::/user.slice/.../app-gnome-org.example.App-4242.scope").
std::string_view lastUnitOf(std::string_view cgroupText) {
    std::string_view path;
    while (!cgroupText.empty()) {
        const std::size_t end = cgroupText.find('\n');
        const std::string_view line = cgroupText.substr(0, end);
        // Only the unified hierarchy's line counts; if several match, the last one wins, and with
        // none the unit is empty and no id is found.
        if (line.starts_with("0::")) {
            path = line.substr(3);
        }
        cgroupText =
            end == std::string_view::npos ? std::string_view() : cgroupText.substr(end + 1);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string_view> dashParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t dash; (dash = text.find('-')) != std::string_view::npos;) {
        parts.push_back(text.substr(0, dash));
        text.remove_prefix(dash + 1);
    }
    parts.push_back(text);
    return parts;
}

bool isRandomPart(std::string_view part) {
    // Only lowercase hex digits count as the random suffix: "4242" and "beef" qualify, "App" does
    // not.
    return !part.empty() && part.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string unescaped(std::string_view id) {
    std::string out;
    for (std::size_t at; (at = id.find(kEscapedDash)) != std::string_view::npos;) {
        out.append(id.substr(0, at)).push_back('-');
        id.remove_prefix(at + kEscapedDash.size());
    }
    return out.append(id);
}

// "LAUNCHER-ID-RANDOM" or "ID-RANDOM" (a scope) or "LAUNCHER-ID" (a service, its "@RANDOM"
// gone): the id is the first part with a dot (ids are reverse domain names); without one, the
// part after the launcher.
std::string idOfUnitBody(std::string_view body, bool randomAtEnd) {
    // Example: body "gnome-org.example.App-4242" splits into three parts; "4242" is dropped, and
    // the dotted part gives "org.example.App".
    std::vector<std::string_view> parts = dashParts(body);
    if (randomAtEnd && parts.size() > 1 && isRandomPart(parts.back())) {
        parts.pop_back();
    }
    // With no dotted part the id starts after the launcher: "gnome-Terminal-99" gives "Terminal".
    // A single part is kept whole.
    std::size_t first = parts.size() > 1 ? 1 : 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].find('.') != std::string_view::npos) {
            first = i;
            break;
        }
    }
    std::string id;
    for (std::size_t i = first; i < parts.size(); ++i) {
        // Parts are rejoined with dashes, so an id that contains dashes itself comes back whole.
        id.append(i == first ? "" : "-").append(parts[i]);
    }
    // Unescaping comes after the split, so an escaped dash never splits the id.
    return unescaped(id);
}

}  // namespace

std::string applicationIdOfCgroup(std::string_view cgroupText) {
    std::string_view unit = lastUnitOf(cgroupText);
    if (!unit.starts_with(kAppPrefix)) {
        return {};
    }
    unit.remove_prefix(kAppPrefix.size());
    if (unit.ends_with(kScopeSuffix)) {
        unit.remove_suffix(kScopeSuffix.size());
        return idOfUnitBody(unit, true);
    }
    if (unit.ends_with(kServiceSuffix)) {
        unit.remove_suffix(kServiceSuffix.size());
        // For a service, everything from "@" on is cut before the split, and no random part is
        // looked for; without "@" the whole body stays.
        return idOfUnitBody(unit.substr(0, unit.find('@')), false);
    }
    return {};
}

std::string executableName(std::string_view exePath) {
    // The suffix goes before the last slash is sought, so "/usr/bin/foo (deleted)" gives "foo".
    if (exePath.ends_with(kDeletedSuffix)) {
        exePath.remove_suffix(kDeletedSuffix.size());
    }
    const std::size_t slash = exePath.rfind('/');
    return std::string(slash == std::string_view::npos ? exePath : exePath.substr(slash + 1));
}

std::string applicationName(std::string_view cgroupText, std::string_view exePath) {
    std::string id = applicationIdOfCgroup(cgroupText);
    return id.empty() ? executableName(exePath) : id;
}

}  // namespace kestro
