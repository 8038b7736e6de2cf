/*
 * Windows implementations of small desktop services: the local clock, date and number forms from
 * the user's locale, opening documents through the shell, playing a wave file, and finding the
 * running program's folder. System text arrives as UTF-16 and is turned into UTF-8 through the
 * shared text helpers.
 */
#include "platform/win32/desktop_services.h"

#include <windows.h>
// clang-format off
#include <mmsystem.h>
#include <shellapi.h>
// clang-format on

#include <array>
#include <fstream>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

namespace {

std::string localeText(LCTYPE type) {
    std::array<wchar_t, 88> text{};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text.data(),
                                         static_cast<int>(text.size()));
    // GetLocaleInfoEx counts the terminating null in its result and answers 0 on failure, so any
    // result up to 1 means no text and gives an empty string.
    return length > 1 ? toUtf8(std::wstring(text.data(), static_cast<std::size_t>(length - 1)))
                      : std::string();
}

}  // namespace

LocalDateTime LocalClock::now() const {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string UserLocaleFormat::shortDate(int year, int month, int day) const {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    std::array<wchar_t, 128> text{};
    const int length = ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr,
                                         text.data(), static_cast<int>(text.size()), nullptr);
    // The length again includes the terminating null, so 1 or less means no usable date.
    if (length > 1) {
        return toUtf8(std::wstring(text.data(), static_cast<std::size_t>(length - 1)));
    }
    // No form from the system: the personal file's own.
    return StoredFormLocale().shortDate(year, month, day);
}

std::string UserLocaleFormat::thousandsSeparator() const {
    return localeText(LOCALE_STHOUSAND);
}

std::string UserLocaleFormat::decimalSeparator() const {
    const std::string text = localeText(LOCALE_SDECIMAL);
    // An empty thousands separator is passed on as it is, but a missing decimal separator falls
    // back to a point.
    return text.empty() ? "." : text;
}

ShellResult shellResultOf(std::intptr_t code) {
    // ShellExecute answers a value above 32 on success and an error code of 32 or less otherwise.
    if (code > 32) {
        return {ShellAnswer::Opened, ""};
    }
    switch (code) {
        // The shell's own file-not-found and no-association codes are turned into the matching
        // system error numbers so the message text comes from the system. Other codes are passed
        // on unchanged.
        case SE_ERR_FNF:
            return {ShellAnswer::FileNotFound, systemMessage(ERROR_FILE_NOT_FOUND)};
        case SE_ERR_NOASSOC:
            return {ShellAnswer::NoAssociation, systemMessage(ERROR_NO_ASSOCIATION)};
        default:
            return {ShellAnswer::Failed, systemMessage(static_cast<unsigned long>(code))};
    }
}

ShellResult ShellExecuteShell::open(const std::string& document) {
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", toWide(document).c_str(), nullptr,
                                             nullptr, SW_SHOWNORMAL);
    return shellResultOf(reinterpret_cast<std::intptr_t>(result));
}

bool looksLikeWave(const std::string& path) {
    std::ifstream in(std::wstring(toWide(path)).c_str(), std::ios::binary);
    std::array<char, 16> head{};
    // A file that cannot be opened, or is shorter than 16 bytes, is not taken as wave audio.
    if (!in.read(head.data(), head.size())) {
        return false;
    }
    const std::string text(head.data(), head.size());
    // Bytes 4 to 7 hold the RIFF chunk size and are not checked.
    return text.compare(0, 4, "RIFF") == 0 && text.compare(8, 8, "WAVEfmt ") == 0;
}

bool PlaySoundPlayer::playAsync(const std::string& path) {
    // Playback is not tried without an output device or a wave header. SND_NODEFAULT keeps the
    // system's default sound from playing in place of a file that cannot be played, and SND_ASYNC
    // returns before the sound ends.
    if (::waveOutGetNumDevs() == 0 || !looksLikeWave(path)) {
        return false;
    }
    return ::PlaySoundW(toWide(path).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) !=
           FALSE;
}

std::string executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call is made again.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // a long path: ask again with room for it
    }
    // The trailing separator is kept: C:\Tools\app.exe gives C:\Tools\. With no separator at all,
    // npos plus one is 0, so the result is empty.
    return toUtf8(path.substr(0, path.find_last_of(L"\\/") + 1));
}

}  // namespace kestro::win32
