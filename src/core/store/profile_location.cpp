/*
 * Checks a stored personal file name and derives from it the account name and the backup folder
 * name, from which every path is built by appending to the program folder. An empty name chooses
 * no file, and a refused name sets nameRefused instead.
 */
#include "core/store/profile_location.h"

namespace kestro {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        // Both '/' and '\\' are refused whatever `separator` is, so a name written on one platform
        // cannot reach a subfolder on the other; every byte below 0x20 and DEL is refused too.
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F) {
            return false;
        }
    }
    return true;
}

// "..." gives true, ".a" gives false, and the empty name gives false because of the first test.
bool isDotsOnly(std::string_view name) {
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

namespace {

std::string accountNameOf(const std::string& personalFileName) {
    // Only the last dot ends the account name: "my.home.kst" gives "my.home", and a name without a
    // dot is its own account name.
    const auto dot = personalFileName.rfind('.');
    return dot == std::string::npos ? personalFileName : personalFileName.substr(0, dot);
}

}  // namespace

ProfileLocation ProfileLocation::forPersonalFile(std::string programFolder, char separator,
                                                 const std::string& personalFileName) {
    ProfileLocation l;
    l.programFolder = std::move(programFolder);
    l.separator = separator;
    // An empty name leaves all three names empty and nameRefused false: no file is chosen, but
    // nothing was refused.
    if (personalFileName.empty()) {
        return l;
    }
    const std::string accountName = accountNameOf(personalFileName);
    // ".kst" gives the account name "" and "...kst" gives "..", so both are refused here although
    // the whole name is plain.
    if (!isPlainFileName(personalFileName) || accountName.empty() || isDotsOnly(accountName)) {
        l.nameRefused = true;
        return l;
    }
    l.personalFileName = personalFileName;
    l.accountName = accountName;
    l.backupFolderName = l.accountName + separator;
    return l;
}

std::string ProfileLocation::backupFile(int number) const {
    // For account "home" and '/', backupFile(3) is programFolder + "home/3.kst".
    return backupFolder() + std::to_string(number) + ".kst";
}

std::string ProfileLocation::archiveFolder(int number) const {
    return backupFolder() + std::to_string(number) + separator;
}

}  // namespace kestro
