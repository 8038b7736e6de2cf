#pragma once
// What the directory chooser remembers between its openings: the history of the last ten
// folders (most recent first, no two equal without regard to letter case), the folder accepted
// last, and the width of its folder tree.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/settings/settings_access.h"

namespace kestro {

inline constexpr const char* kDirectoryMissingMessage = "Directory does not exist.";
inline constexpr const char* kNoFolderNameMessage = "Failing to get folder name.";
inline constexpr const char* kNoFolderNodeMessage = "There is no folder selected in the tree.";

class FolderHistory {
  public:
    static constexpr std::size_t kMaxEntries = 10;

    FolderHistory(Settings& settings, FileSystem& fs, Dialogs& dialogs)
        : settings_(settings), fs_(fs), dialogs_(dialogs) {}

    const std::vector<std::string>& entries() const { return entries_; }

    // Reads the stored history, skipping empty values.
    void load();
    // Puts the folder first unless it is there already; stores the history.
    void add(const std::string& folder);
    // A history item chosen (by index) or a folder typed and entered: the folder to show, or
    // nothing. A folder that no longer exists is reported and its item leaves the history.
    std::optional<std::string> choose(std::optional<std::size_t> selected,
                                      const std::string& typed);
    // OK with the path box's text: false (after the error box) unless it is an existing folder;
    // otherwise it joins the history and becomes the last directory.
    bool accept(const std::string& path);

    std::string lastDirectory() const;
    // The stored tree width when it is a number above 10 and below 350.
    std::optional<int> storedTreeWidth() const;
    void storeTreeWidth(int width);

  private:
    void store();
    void fail(const char* message);

    Settings& settings_;
    FileSystem& fs_;
    Dialogs& dialogs_;
    std::vector<std::string> entries_;
};

}  // namespace kestro
