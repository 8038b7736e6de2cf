// The clock, the user's date and number forms, the shell and the sound player on the system's
// own calls (Wine's, where cross-built).

#include <windows.h>
// clang-format off
#include <mmsystem.h>
// clang-format on

#include <gtest/gtest.h>

#include <tuple>

#include "platform/win32/desktop_services.h"
#include "platform/win32/win32_text.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

// Tuples compare field by field from year down to second, which gives the order in time that the
// bounds check needs.
auto asTuple(const LocalDateTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The system's own local time, to whole seconds, as a reference for the clock under test.
LocalDateTime systemNow() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

TEST(LocalClock, TellsTheLocalTimeOfTheSystem) {
    // The clock's reading is bracketed by two system readings, so a change of second during the
    // test cannot fail it.
    const LocalDateTime before = systemNow();
    const LocalDateTime now = win32::LocalClock().now();
    const LocalDateTime after = systemNow();
    EXPECT_LE(asTuple(before), asTuple(now));
    EXPECT_LE(asTuple(now), asTuple(after));
}

// A value of the user's international settings, set for one test and put back after it.
class ScopedInternational {
  public:
    // Keeps the current value, read into a buffer of at most 128 wide characters, before
    // overwriting it. If the read fails, for example because the value is absent, hadOld_ stays
    // false and the destructor deletes the value instead of restoring it.
    ScopedInternational(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[128] = {};
        // RegGetValueW takes and returns the buffer size in bytes, not characters.
        DWORD bytes = sizeof(old);
        if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, old, &bytes) ==
            ERROR_SUCCESS) {
            old_ = old;
            hadOld_ = true;
        }
        set(value);
    }
    ~ScopedInternational() {
        if (hadOld_) {
            set(old_.c_str());
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name_);
        }
    }
    ScopedInternational(const ScopedInternational&) = delete;
    ScopedInternational& operator=(const ScopedInternational&) = delete;

  private:
    static constexpr const wchar_t* kKey = L"Control Panel\\International";
    // The size given counts the terminating null, in bytes: for "dd.MM.yyyy" that is (10+1)*2 =
    // 22.
    void set(const wchar_t* value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name_, REG_SZ, value,
                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        // Running programs learn of the change as they would from the control panel.
        ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                              reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 1000, nullptr);
    }
    const wchar_t* name_;
    std::wstring old_;
    bool hadOld_ = false;
};

// The system reads the user's settings once per process: one set of values for this program.
TEST(UserLocaleFormat, FollowsTheUsersOwnSettings) {
    // The day-first pattern with two-digit day and month turns 5 March 2024 into 05.03.2024.
    ScopedInternational date(L"sShortDate", L"dd.MM.yyyy");
    ScopedInternational thousands(L"sThousand", L"\u00a0");
    ScopedInternational decimal(L"sDecimal", L",");
    const win32::UserLocaleFormat locale;
    EXPECT_EQ(locale.shortDate(2024, 3, 5), "05.03.2024");
    EXPECT_EQ(locale.shortDate(1999, 12, 31), "31.12.1999");
    EXPECT_EQ(locale.thousandsSeparator(), "\xC2\xA0") << "a no-break space, in UTF-8";
    EXPECT_EQ(locale.decimalSeparator(), ",");
}

// The first file is named inside a new empty folder, so it cannot exist. The second exists but has
// an extension no program claims. Both failures carry an error text.
TEST(ShellExecuteShell, AMissingFileIsTwoAndAnUnassociatedOneIsThirtyOne) {
    TempFolder folder;
    win32::ShellExecuteShell shell;
    const ShellResult missing = shell.open(folder.file("Kestro.htm"));
    EXPECT_EQ(missing.answer, ShellAnswer::FileNotFound);
    EXPECT_FALSE(missing.error.empty());

    const std::string unknown = folder.file("notes.kestro-unknown");
    writeFile(unknown, "nobody opens this");
    const ShellResult unassociated = shell.open(unknown);
    EXPECT_EQ(unassociated.answer, ShellAnswer::NoAssociation);
    EXPECT_FALSE(unassociated.error.empty());
}

TEST(ShellExecuteShell, TheSystemsAnswersMapToThePorts) {
    // The rows fix how raw shell return codes map to answers. Values above 32 mean opened, 2 means
    // file not found and 31 means no association. Every other value, including 0, 3, 5 and 32
    // itself, is a failure. Only an opened result has an empty error text.
    const std::pair<std::intptr_t, ShellAnswer> rows[] = {
        {33, ShellAnswer::Opened},        {42, ShellAnswer::Opened}, {2, ShellAnswer::FileNotFound},
        {31, ShellAnswer::NoAssociation}, {0, ShellAnswer::Failed},  {3, ShellAnswer::Failed},
        {5, ShellAnswer::Failed},         {32, ShellAnswer::Failed},
    };
    for (const auto& [code, answer] : rows) {
        const ShellResult result = win32::shellResultOf(code);
        EXPECT_EQ(result.answer, answer) << code;
        EXPECT_EQ(result.error.empty(), answer == ShellAnswer::Opened) << code;
    }
}

// A short wave file of silence: 8-bit mono PCM.
void writeWave(const std::string& path) {
    // A RIFF header, a 16-byte format chunk and an 8-byte data chunk, with every number written
    // little-endian.
    std::string wave = "RIFF";
    const auto add32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wave += static_cast<char>(v >> (8 * i) & 0xff);
        }
    };
    const auto add16 = [&](std::uint16_t v) {
        wave += static_cast<char>(v & 0xff);
        wave += static_cast<char>(v >> 8);
    };
    // The RIFF size counts everything after this field: 4 for "WAVE", 8+16 for the format chunk
    // and 8+8 for the data chunk, 44 in all, written as 36 plus the 8 data bytes.
    add32(36 + 8);
    wave += "WAVEfmt ";
    add32(16);
    // Format tag 1 is PCM, with one channel, 8000 samples a second, and 8000 bytes a second
    // because each sample is one byte.
    add16(1);
    add16(1);
    add32(8000);
    add32(8000);
    // Block alignment of 1 byte and 8 bits per sample.
    add16(1);
    add16(8);
    wave += "data";
    add32(8);
    // 8-bit PCM samples are unsigned, so 0x80 is the midpoint and plays as silence.
    wave += std::string(8, '\x80');
    writeFile(path, wave);
}

TEST(PlaySoundPlayer, OnlyARiffWaveFileIsPlayedAndNothingElseCountsAsPlaying) {
    TempFolder folder;
    writeWave(folder.file("alertB.wav"));
    // The text begins with the RIFF tag itself, so the check must look past the first four bytes
    // to refuse it.
    writeFile(folder.file("text.wav"), "RIFF? no, a text that is long enough");
    EXPECT_TRUE(win32::looksLikeWave(folder.file("alertB.wav")));
    EXPECT_FALSE(win32::looksLikeWave(folder.file("text.wav")));
    EXPECT_FALSE(win32::looksLikeWave(folder.file("missing.wav")));

    win32::PlaySoundPlayer player;
    // A missing file and a file that is not a wave are refused before any attempt to play.
    EXPECT_FALSE(player.playAsync(folder.file("missing.wav")));
    EXPECT_FALSE(player.playAsync(folder.file("text.wav")));
    // Without a wave output nothing can be played, whatever the file.
    if (::waveOutGetNumDevs() == 0) {
        EXPECT_FALSE(player.playAsync(folder.file("alertB.wav")));
    }
}

}  // namespace
}  // namespace kestro::test
