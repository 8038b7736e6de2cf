/*
 * Builds the Calculation tab's file list: the active personal file first when it exists, then the
 * ".kst" files of the search folder in the order the file system lists them; chosen maps a clicked
 * name back to its file and folder.
 */
#include "core/reports/personal_file_list.h"

#include <algorithm>
#include <cctype>

namespace kestro {

bool hasPersonalFileExtension(const std::string& name) {
    // The extension runs from the last dot, so ".kst" alone counts and "a.kst.bak" does not.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".kst";
}

void PersonalFileList::rebuild(const std::string& folder) {
    items_.clear();
    const std::string& own = location_.personalFileName;
    if (!own.empty() && fs_.fileExists(location_.activeFile())) {
        items_.push_back(own);
    }
    if (folder.empty() || !fs_.folderExists(folder)) {
        return;
    }
    // The search folder is set before the folder is listed, so a failed listing still changes it
    // while the list keeps at most the active file.
    searchFolder_ = folder.back() == fs_.separator() ? folder : folder + fs_.separator();
    std::vector<FolderEntry> entries;
    if (!fs_.listFolder(searchFolder_, entries).ok()) {
        return;
    }
    for (const FolderEntry& entry : entries) {
        if (isListedFile(entry)) {
            items_.push_back(entry.name);
        }
    }
}

bool PersonalFileList::isListedFile(const FolderEntry& entry) const {
    // A file with the active personal file's name is left out, because chosen maps that name to
    // the program folder.
    return !entry.isFolder && !entry.hasSpecialAttributes && entry.name != "." &&
           entry.name != ".." && hasPersonalFileExtension(entry.name) &&
           entry.name != location_.personalFileName;
}

ChosenFile PersonalFileList::chosen(const std::string& item) const {
    const std::string& folder =
        item == location_.personalFileName ? location_.programFolder : searchFolder_;
    return {folder + item, folder};
}

}  // namespace kestro
