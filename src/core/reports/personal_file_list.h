#pragma once
// The file list of the Calculation tab: the active personal file first, then the personal
// files lying directly in the search folder, and which file and folder an item stands for.

#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_system.h"
#include "core/store/profile_location.h"

namespace kestro {

// The file a list item stands for and the folder shown for it.
struct ChosenFile {
    std::string path;
    std::string folder;
};

class PersonalFileList {
  public:
    PersonalFileList(FileSystem& fs, const ProfileLocation& location)
        : fs_(fs), location_(location) {}

    // Rebuilds the list for `folder`. A folder that does not exist leaves the search folder
    // as it was and lists at most the active personal file.
    void rebuild(const std::string& folder);

    const std::vector<std::string>& items() const { return items_; }
    // With its trailing separator; empty until a list was built from an existing folder.
    const std::string& searchFolder() const { return searchFolder_; }

    // The file behind a clicked item: the active personal file lies in the program folder,
    // every other item in the search folder.
    ChosenFile chosen(const std::string& item) const;

  private:
    bool isListedFile(const FolderEntry& entry) const;

    FileSystem& fs_;
    const ProfileLocation& location_;
    std::vector<std::string> items_;
    std::string searchFolder_;
};

// Whether a file name ends in ".kst" in any letter case.
bool hasPersonalFileExtension(const std::string& name);

}  // namespace kestro
