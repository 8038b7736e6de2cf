#include "core/store/profile_location.h"

namespace kestro {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F) {
            return false;
        }
    }
    return true;
}

ProfileLocation ProfileLocation::forPersonalFile(std::string programFolder, char separator,
                                                 const std::string& personalFileName) {
    ProfileLocation l;
    l.programFolder = std::move(programFolder);
    l.separator = separator;
    if (personalFileName.empty()) {
        return l;
    }
    if (!isPlainFileName(personalFileName)) {
        l.nameRefused = true;
        return l;
    }
    l.personalFileName = personalFileName;
    const auto dot = personalFileName.rfind('.');
    l.accountName = dot == std::string::npos ? personalFileName : personalFileName.substr(0, dot);
    l.backupFolderName = l.accountName + separator;
    return l;
}

std::string ProfileLocation::backupFile(int number) const {
    return backupFolder() + std::to_string(number) + ".kst";
}

std::string ProfileLocation::archiveFolder(int number) const {
    return backupFolder() + std::to_string(number) + separator;
}

}  // namespace kestro
