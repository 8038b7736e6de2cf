#pragma once
// The fixed texts of the alert and warning windows and of the hourly alert message.

#include <string_view>

namespace kestro::alerts {

// Every alert window's caption after its first timer tick starts with this, then its number.
inline constexpr std::string_view kAlertCaptionPrefix = "Qor Kestro v3.2 Alert ";
inline constexpr std::string_view kAlertFirstCaption = "Message";
inline constexpr std::string_view kRemindMeLabel = "Remind me";
inline constexpr std::string_view kMinutesLabel = "Min(s)";
inline constexpr std::string_view kOkButton = "&OK";
inline constexpr std::string_view kWarningOkButton = "OK";

// The hourly alert message.
inline constexpr std::string_view kOneHour = " hour";
inline constexpr std::string_view kHours = " hours";
inline constexpr std::string_view kParagraphBreak = "\r\n\r\n";
inline constexpr std::string_view kDownloadedBytes = "Downloaded Bytes: ";
inline constexpr std::string_view kUploadedBytes = "Uploaded Bytes: ";

// The alert sound and what is said when it cannot be played.
inline constexpr std::string_view kAlertSoundName = "alertB";
inline constexpr std::string_view kWaveExtension = ".wav";
inline constexpr std::string_view kSoundNotFound = " not found. Play no sound.";
inline constexpr std::string_view kSoundFailed = "Failing to play sound.";

}  // namespace kestro::alerts
