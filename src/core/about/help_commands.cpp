/*
 * Carries out the Help menu and About box commands over three ports. The file system checks for
 * the help file, the shell opens documents and addresses, and the dialogs beep and report. Texts
 * come from texts::decode or the about constants. Each command ends in open() or inform(), and
 * both of those beep before showing a box.
 */
#include "core/about/help_commands.h"

#include "core/text/stored_texts.h"

namespace kestro {

HelpCommands::HelpCommands(FileSystem& fs, Shell& shell, Dialogs& dialogs,
                           std::string programFolder)
    : fs_(fs), shell_(shell), dialogs_(dialogs), programFolder_(std::move(programFolder)) {}

std::string HelpCommands::helpFilePath() const {
    return programFolder_ + texts::decode(texts::HelpFileName);
}

void HelpCommands::openHelp() {
    const std::string path = helpFilePath();
    // The file is checked first, so a missing help file gets its own message and the shell is
    // never asked.
    if (!fs_.fileExists(path)) {
        inform(texts::decode(texts::HelpFileMissing));
        return;
    }
    open(path, texts::decode(texts::HelpOpenFailed));
}

void HelpCommands::openHomePage() {
    const std::string address = texts::decode(texts::HomePageAddress);
    // An empty decoded address is reported as information instead of being handed to the shell.
    if (address.empty()) {
        inform(texts::decode(texts::HomePageEmpty));
        return;
    }
    open(address, texts::decode(texts::BrowserOpenFailed));
}

AboutBoxTexts HelpCommands::aboutBoxTexts() {
    // This beeps each time the texts are asked for, which is each time an About box is created.
    dialogs_.beep();
    const std::string nameVersion = texts::decode(texts::ProgramNameVersion);
    return {nameVersion + std::string(about::kCaptionSuffix),
            nameVersion,
            texts::decode(texts::WareText),
            texts::decode(texts::RightsHolderLine),
            texts::decode(texts::AboutNotice),
            texts::decode(texts::MakerEmail),
            texts::decode(texts::HomePageAddress)};
}

void HelpCommands::mailTo(const std::string& address) {
    if (address.empty()) {
        inform(std::string(about::kInvalidEmail));
        return;
    }
    open(std::string(about::kMailScheme) + address, std::string(about::kMailFailed));
}

void HelpCommands::browseTo(const std::string& address) {
    if (address.empty()) {
        inform(std::string(about::kInvalidUrl));
        return;
    }
    open(address, std::string(about::kBrowserFailed));
}

void HelpCommands::open(const std::string& document, const std::string& failure) {
    if (shell_.open(document).answer == ShellAnswer::NoAssociation) {
        dialogs_.beep();
        dialogs_.showError(failure);
    }
}

void HelpCommands::inform(const std::string& text) {
    dialogs_.beep();
    dialogs_.showInformation(text);
}

}  // namespace kestro
