/*
 * Drives the personal file dialog: start() fills the day lists and shows the active file's period
 * when its header carries the profile tag, and enterDays() takes the typed days. create() checks
 * the days, asks for an account name and writes a new period header over the active file; load()
 * makes a chosen existing personal file from the program folder active. Both set closed_ once
 * done, and every refusal beeps before its error.
 */
#include "core/profile/profile_dialog_model.h"

#include <utility>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/profile/profile_texts.h"
#include "core/store/billing_period.h"
#include "core/store/record_writer.h"
#include "core/store/stamp.h"
#include "core/store/store_context.h"

namespace kestro {

namespace {

// Day choices as texts "1" through `last`; an empty list when last is 0.
std::vector<std::string> dayItems(std::uint32_t last) {
    std::vector<std::string> items;
    for (std::uint32_t day = 1; day <= last; ++day) {
        items.push_back(std::to_string(day));
    }
    return items;
}

std::string informationText() {
    std::string text;
    for (const std::string_view line : profiletext::InformationLines) {
        text += text.empty() ? "" : kCrLf;
        text += line;
    }
    return text;
}

// The day typed or chosen, when it is a whole number in 1..last.
std::optional<std::uint32_t> dayOf(const std::string& text, std::uint32_t last) {
    std::uint32_t day = 0;
    const char* end = text.data() + text.size();
    // from_chars would accept a number followed by other text, and the leading-digit check refuses
    // signs and blanks: "07" gives 7, while "+7", " 7" and "7x" give nothing.
    const auto [stop, error] = std::from_chars(text.data(), end, day);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) ||
        error != std::errc{} || stop != end || day < 1 || day > last) {
        return std::nullopt;
    }
    return day;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

ProfileDialogModel::ProfileDialogModel(ProfileContext context) : ctx_(context), names_(context) {}

void ProfileDialogModel::start() {
    closed_ = false;
    information_ = informationText();
    activeFileLine_ = std::string(profiletext::ActiveUserNone);
    // Defaults before any header is read: starting day "1" and ending day at its last value; a
    // readable tagged header overrides them below.
    startingDay_ = {dayItems(kLastStartingDay), "1"};
    endingDay_ = {dayItems(kLastEndingDay), std::to_string(kLastEndingDay)};
    ProfileRecord header;
    if (readActiveHeader(header) && header.hasProfileTag()) {
        showActiveFile(header);
    }
}

bool ProfileDialogModel::readActiveHeader(ProfileRecord& header) {
    if (ctx_.location.personalFileName.empty()) {
        return false;
    }
    FsStatus status;
    // ReadWrite never creates a missing file; the header is the record at offset 0, and the close
    // result is not checked.
    auto file = ctx_.fs.open(ctx_.location.activeFile(), OpenMode::ReadWrite, status);
    if (!file) {
        return false;
    }
    const bool read = readRecord(*file, 0, header);
    file->close();
    return read;
}

void ProfileDialogModel::showActiveFile(const ProfileRecord& header) {
    activeFileLine_.clear();
    // Each day is checked on its own: an out-of-range stored day beeps, shows the corruption
    // message and leaves that list at its default.
    if (isStartingDay(header.startingDay())) {
        startingDay_.text = std::to_string(header.startingDay());
        activeFileLine_ = std::string(profiletext::ActiveUserPrefix) + startingDay_.text;
    } else {
        showWrongDay(profiletext::WrongStartingDay);
    }
    if (isEndingDay(header.endingDay())) {
        endingDay_.text = std::to_string(header.endingDay());
        activeFileLine_ += " to " + endingDay_.text + " - " + ctx_.location.accountName + " -";
    } else {
        showWrongDay(profiletext::WrongEndingDay);
    }
}

void ProfileDialogModel::showWrongDay(std::string_view firstPiece) {
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(
        std::string(firstPiece) + "\"" + std::string(profiletext::Caption) + "\"" +
        std::string(profiletext::WrongDayScreen) + ctx_.location.personalFileName +
        std::string(profiletext::WrongDayCorrupted) + std::string(profiletext::WrongDayAdvice));
    activeFileLine_ = std::string(profiletext::ActiveUserCorrupted);
}

void ProfileDialogModel::refuse(const std::string& message) {
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(message);
}

// Both days must be whole numbers in their ranges, and different as numbers: "7" and "07" is
// the same day, a period that would never record.
bool ProfileDialogModel::checkDays(Days& days) {
    // An empty day gets its own message before any range check.
    if (startingDay_.text.empty() || endingDay_.text.empty()) {
        refuse(std::string(profiletext::DayEmpty));
        return false;
    }
    const auto starting = dayOf(startingDay_.text, kLastStartingDay);
    const auto ending = dayOf(endingDay_.text, kLastEndingDay);
    if (!starting || !ending) {
        refuse(std::string(!starting ? profiletext::StartingDayOutOfRange
                                     : profiletext::EndingDayOutOfRange));
        return false;
    }
    if (*starting == *ending) {
        refuse(std::string(profiletext::DaysSame));
        return false;
    }
    days = {*starting, *ending};
    return true;
}

void ProfileDialogModel::create(ProfilePrompts& prompts) {
    Days days;
    // Days are checked before the name prompt, so a bad day never asks for a name; a cancelled
    // prompt leaves everything as it was.
    if (!checkDays(days) || names_.askAccountName(prompts).empty()) {
        return;
    }
    const LocalDateTime now = ctx_.clock.now();
    const bool written =
        ctx_.activeFile.replaceActiveFile(newPeriodHeader(now, days.starting, days.ending));
    // Reloaded whether or not the header was written, and the dialog closes either way; only the
    // status and period lines tell the difference.
    ctx_.activeFile.reloadActiveFile();
    showCreated(days, written);
    closed_ = true;
}

// The main window's lines after a creation. A file that was not written leaves the period line
// as the header's reading left it, so it never names a period that is not recorded.
void ProfileDialogModel::showCreated(const Days& days, bool written) {
    ActiveFileControl& file = ctx_.activeFile;
    file.setStatusLine(std::string(written ? profiletext::Created : profiletext::CreateFailed));
    if (written) {
        file.setPeriodLine(std::string(profiletext::MainPeriodPrefix) +
                           twoDigits(static_cast<int>(days.starting)) + " to " +
                           twoDigits(static_cast<int>(days.ending)) + " - " +
                           ctx_.location.accountName + " - ");
    }
}

void ProfileDialogModel::load(ProfilePrompts& prompts) {
    const ProfileLocation& l = ctx_.location;
    const std::string stored = ctx_.settings.stored(Setting::PersonalAccount);
    // A file counts as in use when one is active and the stored setting names a file that exists
    // in the program folder; the chooser is then never shown.
    if (!l.personalFileName.empty() && !stored.empty() &&
        ctx_.fs.fileExists(l.programFolder + stored)) {
        refuse(std::string(profiletext::FileInUse));
        return;
    }
    const auto path = prompts.chooseFile(l.programFolder, std::string(profiletext::OpenFilter));
    if (!path || !loadable(*path)) {
        return;
    }
    // Takes the name after the last separator, in the case the chooser returned it, and makes it
    // the active file.
    names_.use(path->substr(path->rfind(l.separator) + 1));
    ctx_.activeFile.reloadActiveFile();
    ctx_.activeFile.setStatusLine(std::string(profiletext::UsedPrevious));
    ctx_.dialogs.showInformation(std::string(profiletext::Loaded));
    closed_ = true;
}

// The chosen file lies in the program folder, is a personal file by its extension, has a
// usable account name and opens.
bool ProfileDialogModel::loadable(const std::string& path) {
    const ProfileLocation& l = ctx_.location;
    const std::size_t cut = path.rfind(l.separator);
    // Example: with program folder "C:\Prog\" and separator '\', "c:\PROG\home.kst" gives folder
    // "c:\PROG\" and name "home.kst", and the folders match once lowercased; a path without a
    // separator gives folder "".
    const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    const std::string name = path.substr(folder.size());
    if (lowerCase(folder) != lowerCase(l.programFolder)) {
        refuse(std::string(profiletext::InvalidPath));
        return false;
    }
    const std::size_t dot = name.rfind('.');
    // Only the text after the last dot counts as the extension, compared lowercased; a name
    // without a dot is refused.
    if (dot == std::string::npos || lowerCase(name.substr(dot)) != profiletext::Extension) {
        refuse(std::string(profiletext::InvalidType));
        return false;
    }
    if (const auto problem = accountNameProblem(name.substr(0, dot))) {
        refuse(*problem);
        return false;
    }
    // The file that will be used is the one in the program folder under this name.
    return opens(l.programFolder + name);
}

bool ProfileDialogModel::opens(const std::string& path) {
    FsStatus status;
    // Opened and closed at once only to prove it can be; a failed close replaces the open's
    // success, and a failed open's status is what the message shows.
    auto file = ctx_.fs.open(path, OpenMode::ReadWrite, status);
    if (file) {
        status = file->close();
    }
    if (status.ok()) {
        return true;
    }
    refuse(openFailureMessage(path, status));
    return false;
}

void ProfileDialogModel::enterDays(std::string starting, std::string ending) {
    // Typed texts are stored unchecked; checkDays() validates them only when create() runs.
    startingDay_.text = std::move(starting);
    endingDay_.text = std::move(ending);
}

}  // namespace kestro
