#pragma once
// Where the active personal file and its backups lie: the program folder and the three names
// that are always set together (account name, personal file name, backup folder name).

#include <string>
#include <string_view>

namespace kestro {

// A file name that stays inside its folder and holds no control character.
bool isPlainFileName(std::string_view name);
// A name made of dots only (".", "..", "..."): as an account name it would name no folder of
// its own, or the folder above, for the backups.
bool isDotsOnly(std::string_view name);

struct ProfileLocation {
    std::string programFolder;  // with its trailing separator
    char separator = '/';
    std::string accountName;       // "home"
    std::string personalFileName;  // "home.kst"
    std::string backupFolderName;  // "home/"
    // A stored name that was refused because it is no plain file name of the program folder:
    // then no file is chosen.
    bool nameRefused = false;

    // The three names from the stored personal file name ("home.kst"); empty: no file chosen.
    // A name that could reach outside the program folder (a path separator of any platform,
    // "." or ".."), holds control characters (DEL included) or whose account name is empty or
    // dots only (".kst", "...kst") chooses no file either, as a typed account name would.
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
