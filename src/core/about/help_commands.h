#pragma once
// The Help menu's commands and the About box's links: the help file in the program folder, the
// maker's home page and mail address, each handed to the shell. An empty address or a missing
// help file is told in an information box, a document that no program is set up to open in an
// error box, each after a beep; the shell's other failures pass in silence.

#include <string>
#include <string_view>

#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/ports/shell.h"

namespace kestro {

namespace about {
inline constexpr std::string_view kCaptionSuffix = " - About";
inline constexpr std::string_view kOkButton = "&OK";
inline constexpr std::string_view kMailScheme = "mailto:";
inline constexpr std::string_view kInvalidEmail = "Invalid e-mail address.";
inline constexpr std::string_view kMailFailed = "Failing to open e-mail client application.";
inline constexpr std::string_view kInvalidUrl = "Invalid URL.";
inline constexpr std::string_view kBrowserFailed =
    "Failing to open browser and connect to internet.";
}  // namespace about

// What the About box shows from its creation on.
struct AboutBoxTexts {
    std::string caption;
    std::string programNameVersion;
    std::string licence;
    std::string copyright;
    std::string notice;
    std::string email;
    std::string homePage;
};

class HelpCommands {
  public:
    HelpCommands(FileSystem& fs, Shell& shell, Dialogs& dialogs, std::string programFolder);

    // The main window's "Kestro Help" and "Qor's Home Page" (and the tray's "Help").
    void openHelp();
    void openHomePage();

    // The About box: creating it beeps and gives its texts; then its two links, with the
    // addresses as the box shows them.
    AboutBoxTexts aboutBoxTexts();
    void mailTo(const std::string& address);
    void browseTo(const std::string& address);

    // The program folder + the help file's name.
    std::string helpFilePath() const;

  private:
    // Hands the document to the shell; only "no program for it" is told, as `failure`.
    void open(const std::string& document, const std::string& failure);
    void inform(const std::string& text);

    FileSystem& fs_;
    Shell& shell_;
    Dialogs& dialogs_;
    std::string programFolder_;
};

}  // namespace kestro
