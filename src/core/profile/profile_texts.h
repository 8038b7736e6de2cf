/*
 * Each text is an inline constexpr string_view, so every translation unit shares one object with
 * no copy made at start-up. The pieces that begin or end with a space, such as the wrong-day and
 * prefix texts, are fragments that callers join with other words between them. Whole-line texts
 * such as ActiveUserNone and ActiveUserCorrupted are shown as they stand.
 */
#pragma once
// The texts of the dialog that creates or loads a personal file, each in one place.

#include <array>
#include <string_view>

namespace kestro::profiletext {

// Window and controls.
inline constexpr std::string_view caption = "Create Personal File";
// The 5 in the array type must match the number of lines. A sixth initializer would not compile,
// and a missing one would leave an empty view. The last entry is two adjacent literals that the
// compiler joins into one line.
inline constexpr std::array<std::string_view, 5> InformationLines{
    "Kestro is a program to calculate time you spend on the internet with monthly record.",
    "e.g : 01 - 31 (current month)",
    "15 - 14 (to next month).",
    "10 - 20 (only from 10th to 20th in current month).",
    "Recording whole month starts from 01, you need to input 31 on Ending day even if number of "
    "days of the month is 28.",
};
inline constexpr std::string_view StartingDayLabel = "Starting day :";
inline constexpr std::string_view EndingDayLabel = "Ending day :";
inline constexpr std::string_view Load = "&Load";
inline constexpr std::string_view OK = "&OK";
inline constexpr std::string_view Cancel = "&Cancel";

// The active file's line.
inline constexpr std::string_view ActiveUserNone = "Active User : none";
// Ends in a space so the active file's name can follow it directly.
inline constexpr std::string_view ActiveUserPrefix = "Active User : ";
inline constexpr std::string_view ActiveUserCorrupted = "Active User : corrupted file found";

// The header of the active file holds a day out of range.
inline constexpr std::string_view WrongStartingDay =
    "Unexpected error, wrong Starting day was loaded. Please try to close the ";
inline constexpr std::string_view WrongEndingDay =
    "Unexpected error, wrong Ending day was loaded. Please try to close the ";
// Goes between a WrongStartingDay or WrongEndingDay piece and more text, which is why it starts
// with a space.
inline constexpr std::string_view WrongDayScreen =
    " screen and open it again. If the problem is still exist, ";
inline constexpr std::string_view WrongDayCorrupted = " is corrupted. You have to ";
inline constexpr std::string_view WrongDayAdvice = "create a new one.";

// The name prompt.
inline constexpr std::string_view NamePrompt =
    "This will create a new personal file or update an existed personal file when found. ";
inline constexpr std::string_view NamePromptLast =
    "Please input a filename without file extension :";
// After the escapes, this holds nine characters: backslash, slash, colon, asterisk, question mark,
// double quote, less-than, greater-than and bar. A name containing any of them is refused.
inline constexpr std::string_view ForbiddenCharacters = "\\/:*?\"<>|";
inline constexpr std::string_view BadCharacters = "Filename may not include below characters.";
inline constexpr std::string_view EmptyName = "Empty string found.";
// A name of dots only would put the backups outside the program folder or into it.
inline constexpr std::string_view DotsOnlyName = "Filename may not be made of dots only.";

// Creating.
inline constexpr std::string_view DayEmpty = "Starting day or Ending day is empty";
// The starting day stops at 28, while the ending day below may go to 31, as the information lines
// describe.
inline constexpr std::string_view StartingDayOutOfRange =
    "Starting day must be a whole number from 1 to 28.";
inline constexpr std::string_view EndingDayOutOfRange =
    "Ending day must be a whole number from 1 to 31.";
inline constexpr std::string_view DaysSame = "Starting day and Ending day cannot be the same";
// A separate constant from ActiveUserPrefix, differing in the case of "user", so one can change
// without the other.
inline constexpr std::string_view MainPeriodPrefix = "Active user : ";
inline constexpr std::string_view Created = "Created a new personal file.";
inline constexpr std::string_view CreateFailed = "Failing to create a new personal file.";

// Loading.
inline constexpr std::string_view FileInUse =
    "Personal file is using. Changing name is not allowed.";
// The description and the pattern joined by "|", the form that ProfilePrompts::chooseFile takes.
// Extension below matches the pattern.
inline constexpr std::string_view OpenFilter = "Personal File(*.kst)|*.kst";
inline constexpr std::string_view Extension = ".kst";
inline constexpr std::string_view InvalidPath =
    "Invalid path found. Only accept file in application directory.";
inline constexpr std::string_view InvalidType = "Invalid file type found.";
inline constexpr std::string_view UsedPrevious = "Used previous personal file.";
inline constexpr std::string_view Loaded = "Completed to load previous personal file.";

}  // namespace kestro::profiletext
