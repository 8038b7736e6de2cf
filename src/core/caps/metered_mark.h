#pragma once
// The counted connection's metered state beside the caps, and the option "Mark the connection
// metered at [80] %": once a byte cap's use reaches that share, the active connection of the
// counted adapter is marked metered in the network manager's memory (its stored profile stays
// as it is), so the desktop's programs back off; once per connection, and said in the Caps
// group. A connection the manager guesses metered (GuessYes) is treated as metered, as the
// manager's own library advises.

#include <memory>
#include <string>

#include <array>
#include <optional>

#include "core/caps/cap_rules.h"
#include "core/ports/metered_connections.h"
#include "core/ports/usage.h"
#include "core/settings/settings_access.h"

namespace kestro {

// "metered connection", "metered connection (guessed)", "not metered", "not metered
// (guessed)"; empty when unknown.
std::string meteredText(Metered metered);
bool countsAsMetered(Metered metered);

class MeteredMark {
  public:
    // Without a network manager (`connections` null) nothing is asked or marked.
    MeteredMark(Settings& settings, MeteredConnections* connections);
    MeteredMark(const MeteredMark&) = delete;
    MeteredMark& operator=(const MeteredMark&) = delete;

    void loadSettings();
    void setOption(bool on);
    void setPercent(int percent);
    bool optionOn() const { return on_; }
    int percent() const { return percent_; }

    // Follows the counted adapter (empty while nothing is counted) and the caps' use: asks the
    // state of a newly counted connection, and marks it once a byte cap reaches the share.
    void update(const std::string& interfaceName, const std::optional<Usage>& use,
                const std::array<std::optional<std::uint64_t>, kCapCount>& caps);

    // "eth0: metered connection (guessed)", or empty while nothing is known.
    std::string stateLine() const;
    // What marking did: "Marked metered: the connection on eth0 ..." or why it could not be.
    const std::string& markNote() const { return note_; }

  private:
    void ask(const std::string& interfaceName);
    void mark(const std::string& interfaceName, CapKind kind);
    // The first byte cap whose use has reached the share, if any.
    std::optional<CapKind> capAtShare(
        const std::optional<Usage>& use,
        const std::array<std::optional<std::uint64_t>, kCapCount>& caps) const;

    Settings& settings_;
    MeteredConnections* connections_;
    bool on_ = false;
    int percent_ = 80;
    std::string interface_;  // the counted adapter
    Metered metered_ = Metered::Unknown;
    bool answered_ = false;   // the manager told the counted connection's state
    bool markTried_ = false;  // for the counted connection
    std::string note_;
    // The answers come later: they reach this model only while it lives.
    std::shared_ptr<MeteredMark*> self_ = std::make_shared<MeteredMark*>(this);
};

}  // namespace kestro
