#pragma once
// The two questions the personal file dialog asks besides its message boxes: the text input
// box for a name and the file-open dialog for an earlier file. The window answers them.

#include <optional>
#include <string>

namespace kestro {

class ProfilePrompts {
  public:
    virtual ~ProfilePrompts() = default;
    // Shows `text` for editing; nullopt when the user cancelled.
    virtual std::optional<std::string> askText(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& text) = 0;
    // The full path of the chosen file; nullopt when the user cancelled. `filter` is the
    // description and the pattern joined by "|".
    virtual std::optional<std::string> chooseFile(const std::string& folder,
                                                  const std::string& filter) = 0;
};

}  // namespace kestro
