#pragma once
// The Windows sides of the small ports: the local clock, the user's date and number forms, the
// shell that opens a document with its program, and the player of the alert sound.

#include <cstdint>

#include "core/ports/clock.h"
#include "core/ports/locale_format.h"
#include "core/ports/shell.h"
#include "core/ports/sound_player.h"

namespace kestro::win32 {

class LocalClock final : public Clock {
  public:
    LocalDateTime now() const override;
};

// The user's settings as the system gives them (with the user's own changes to the locale).
class UserLocaleFormat final : public LocaleFormat {
  public:
    std::string shortDate(int year, int month, int day) const override;
    std::string thousandsSeparator() const override;
    std::string decimalSeparator() const override;
};

// ShellExecuteW "open": 2 for a missing file, 31 for a document no program is associated with.
class ShellExecuteShell final : public Shell {
  public:
    ShellResult open(const std::string& document) override;
};

// The answer of ShellExecuteW (its HINSTANCE as a number) as the port's answer.
ShellResult shellResultOf(std::intptr_t code);

// PlaySoundW, asynchronous and without the system's default sound, after checking that there
// is a wave output and the file is a RIFF/WAVE file: asynchronous playing would report success
// without either.
class PlaySoundPlayer final : public SoundPlayer {
  public:
    bool playAsync(const std::string& path) override;
};

// True when the file starts like a RIFF/WAVE file with a format chunk.
bool looksLikeWave(const std::string& path);

// The folder of the running program's file, with its trailing separator: the program folder
// on Windows, where the personal files, the backups and the sound live.
std::string executableFolder();

}  // namespace kestro::win32
