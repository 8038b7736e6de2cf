/*
 * Checks typed account names and switches the active personal file. askAccountName() keeps
 * prompting until accountNameProblem() finds nothing, then use() rebuilds the location for the new
 * file, stores its file name in the settings and drops the active file.
 */
#include "core/profile/personal_file_names.h"

#include <algorithm>

#include "core/profile/profile_texts.h"
#include "core/settings/program_title.h"
#include "core/store/store_context.h"

namespace kestro {

namespace {

// Control characters below 32 are refused too, though the error message lists only
// ForbiddenCharacters.
bool isForbidden(char c) {
    return profiletext::ForbiddenCharacters.find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) < 32;
}

// The forbidden characters separated by single blanks, for the second line of the message.
std::string forbiddenList() {
    std::string list;
    for (const char c : profiletext::ForbiddenCharacters) {
        list += list.empty() ? "" : " ";
        list += c;
    }
    return list;
}

std::string namePrompt() {
    return std::string(profiletext::NamePrompt) + kCrLf + kCrLf +
           std::string(profiletext::NamePromptLast);
}

}  // namespace

std::optional<std::string> accountNameProblem(std::string_view name) {
    // Forbidden characters are checked first, so a name that has them reports the character list
    // even when it is also dots only.
    if (std::any_of(name.begin(), name.end(), isForbidden)) {
        return std::string(profiletext::BadCharacters) + kCrLf + forbiddenList();
    }
    if (name.empty()) {
        return std::string(profiletext::EmptyName);
    }
    if (isDotsOnly(name)) {
        return std::string(profiletext::DotsOnlyName);
    }
    return std::nullopt;
}

std::string PersonalFileNames::askAccountName(ProfilePrompts& prompts) {
    std::string text;
    for (;;) {
        // The last rejected text is offered again as the prompt's default, so the user edits it
        // instead of retyping it.
        const auto answer = prompts.askText(std::string(kProgramCaption), namePrompt(), text);
        if (!answer) {
            return "";
        }
        text = *answer;
        if (const auto problem = accountNameProblem(text)) {
            ctx_.dialogs.beep();
            ctx_.dialogs.showError(*problem);
            continue;
        }
        use(text + std::string(profiletext::Extension));
        return text;
    }
}

void PersonalFileNames::use(const std::string& personalFileName) {
    ProfileLocation& l = ctx_.location;
    // Rebuilt from the same program folder and separator, so only the personal file's names
    // change.
    l = ProfileLocation::forPersonalFile(l.programFolder, l.separator, personalFileName);
    ctx_.settings.write(Setting::PersonalAccount, personalFileName);
    ctx_.activeFile.forgetActiveFile();
}

}  // namespace kestro
