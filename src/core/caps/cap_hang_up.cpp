/*
 * Returns the message to show when a dial-up entry reaches 100 % of a cap, once per entry. It
 * remembers the entry last hung up; a different entry, or an empty one, clears that memory, so a
 * new connection can be reported again.
 */
#include "core/caps/cap_hang_up.h"

#include "core/caps/cap_warnings.h"
#include "core/caps/period_use.h"

namespace kestro {

void CapHangUp::loadSettings() {
    on_ = settings_.flag(Setting::CheckCapHangUp);
}

void CapHangUp::setOption(bool on) {
    on_ = on;
    settings_.writeFlag(Setting::CheckCapHangUp, on);
}

std::optional<std::string> CapHangUp::check(
    const std::string& entry, const std::optional<Usage>& use,
    const std::array<std::optional<std::uint64_t>, kCapCount>& caps, const LocaleFormat& locale) {
    if (entry != hungUp_) {
        hungUp_.clear();  // that connection is down
    }
    if (!on_ || entry.empty() || !use || entry == hungUp_) {
        return std::nullopt;
    }
    // Caps are checked in kCapKinds order, and the first one at 100 % decides the message.
    for (const CapKind kind : kCapKinds) {
        const std::optional<std::uint64_t> cap = caps[capIndex(kind)];
        const std::uint64_t used = capFigure(*use, kind);
        if (cap && thresholdReached(used, *cap, 100)) {
            hungUp_ = entry;
            return "Cap reached\r\n\r\n" + std::string(capName(kind)) + ": " +
                   std::to_string(capPercent(used, *cap)) + "% of " +
                   capAmountText(kind, *cap, locale) + "\r\n\r\nThe dial-up connection " + entry +
                   " was hung up, as the caps' settings ask at 100 %.";
        }
    }
    return std::nullopt;
}

}  // namespace kestro
