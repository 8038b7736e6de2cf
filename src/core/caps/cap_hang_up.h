#pragma once
// The option "Hang up the dial-up connection at 100 %": while the program counts a dial-up
// connection (one it dials, or one of the phone book's that its connection watch follows), a
// cap whose use reaches 100 % hangs it up, with one alert saying why. Adapters the program only
// watches are never touched. Each connection is hung up once: one dialled again after it is
// hung up again once the tick sees the cap still reached.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/caps/cap_rules.h"
#include "core/ports/locale_format.h"
#include "core/ports/usage.h"
#include "core/settings/settings_access.h"

namespace kestro {

class CapHangUp {
  public:
    explicit CapHangUp(Settings& settings) : settings_(settings) {}

    void loadSettings();
    void setOption(bool on);
    bool optionOn() const { return on_; }

    // After a tick: `entry` the dial-up connection counted now (empty when none). Answers the
    // alert's text when that connection is to be hung up now.
    std::optional<std::string> check(
        const std::string& entry, const std::optional<Usage>& use,
        const std::array<std::optional<std::uint64_t>, kCapCount>& caps,
        const LocaleFormat& locale);

  private:
    Settings& settings_;
    bool on_ = false;
    std::string hungUp_;  // the connection hung up, until it is down
};

}  // namespace kestro
