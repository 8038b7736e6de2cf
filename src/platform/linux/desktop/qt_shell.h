#pragma once
// Opens documents with the desktop's associated programs through the freedesktop.org tools:
// `xdg-mime` tells whether a program is associated, `xdg-open` starts it.

#include <QString>

#include "core/ports/shell.h"

namespace kestro {

// The platform's own desktop services start the same `xdg-open` on Linux but answer "started"
// even when it then finds no program, so the association is asked for first; calling the
// tools directly also works without a display connection.
class QtShell final : public Shell {
  public:
    ShellResult open(const std::string& document) override;

  private:
    struct Target {
        QString document;  // an absolute file path or a URL
        QString type;      // its MIME type, or x-scheme-handler/<scheme> for a URL
    };
    static ShellResult launch(const Target& target);
};

}  // namespace kestro
