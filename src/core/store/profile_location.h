#pragma once
// Where the active personal file and its backups lie: the program folder and the three names
// that are always set together (account name, personal file name, backup folder name).

#include <string>

namespace kestro {

struct ProfileLocation {
    std::string programFolder;  // with its trailing separator
    char separator = '/';
    std::string accountName;       // "home"
    std::string personalFileName;  // "home.kst"
    std::string backupFolderName;  // "home/"

    // The three names from the stored personal file name ("home.kst"); empty: no file chosen.
    static ProfileLocation forPersonalFile(std::string programFolder, char separator,
                                           const std::string& personalFileName);

    std::string activeFile() const { return programFolder + personalFileName; }
    std::string backupFolder() const { return programFolder + backupFolderName; }
    std::string backupFile(int number) const;
    std::string archiveFolder(int number) const;
    // The next period's file while it is being prepared; not a ".kst" file, so never listed.
    std::string pendingFile() const { return activeFile() + ".new"; }
};

}  // namespace kestro
