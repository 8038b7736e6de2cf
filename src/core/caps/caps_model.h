#pragma once
// The caps of the active personal file's period as the windows show them: the settings (the
// typed caps and the two warning thresholds), each cap's use with its percent and its pace, the
// days left in the period, the tray hint's line, and the warnings, each given once per period.
//
// The period's use is summed once when a file is loaded (at start, when the user chooses or
// creates a file, at a rollover) and then kept from the tick engine: each record it closes is
// added, and the open record counts as the engine holds it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/caps/cap_figures.h"
#include "core/caps/cap_rules.h"
#include "core/caps/cap_warnings.h"
#include "core/caps/period_use.h"
#include "core/ports/clock.h"
#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"
#include "core/tracking/tick_engine.h"

namespace kestro {

// The value each cap is stored under, in the order of kCapKinds.
inline constexpr std::array<Setting, kCapCount> kCapSettings{
    Setting::CapDownloaded, Setting::CapUploaded, Setting::CapTotal, Setting::CapOnlineHours};

// One cap's line of the main window.
struct CapRow {
    bool shown = false;   // the cap is set
    std::string name;     // "Downloaded"
    std::string figures;  // "12.00 GB / 50.00 GB / 24%", or "- / 50.00 GB" while the use is unknown
    std::string pace;     // "at this pace: 41.20 GB by 2024/03/31", or empty
    // "left today: 1.32 GB (data left ÷ days left, today counted)" for a byte cap while days
    // of the period are left, or empty
    std::string allowance;
    int percent = 0;  // for the progress bar, 0..100
};

struct CapsView {
    bool visible = false;  // at least one cap is set
    std::array<CapRow, kCapCount> rows;
    std::string daysLeft;  // "12 days left in the period (last day 2024/03/31)"
    // The most-used cap: "Total cap: 82%, left today: 1.32 GB" ("Online time cap: 40%"), or empty
    std::string trayLine;
};

// The tray hint's longest text: the platform with the shortest limit holds 127 characters.
inline constexpr std::size_t kLongestTrayHint = 127;
// The hint with the caps' line after it, cut to the longest hint; the hint itself comes first.
std::string trayHintWithCaps(const std::string& hint, const std::string& capsLine);

class CapsModel {
  public:
    // `warn` shows a warning's text to the user (the alert window, and a desktop notification
    // where the program has one).
    CapsModel(Settings& settings, FileSystem& files, const Clock& clock, const LocaleFormat& locale,
              std::function<void(const std::string&)> warn);
    CapsModel(const CapsModel&) = delete;
    CapsModel& operator=(const CapsModel&) = delete;

    // ---- settings ----
    // Reads the stored caps and thresholds. Caps are stored in one form for every locale
    // ("1.5 GB"); a text stored in the user's own form by an earlier version ("1,5 GB") is read
    // too and stored again in that form. A stored cap that cannot be read counts as none, and
    // settingsStatus() says so.
    void loadSettings();
    // The user typed a cap in their own form: a cap or an empty text is stored and taken;
    // anything else is refused, the stored cap stays, and settingsStatus() says why. A changed
    // cap gives again the warnings of the thresholds its use is now below.
    void setCap(CapKind kind, const std::string& typed);
    // A warning threshold (0 or 1) in percent, 0 to 999; 0 turns it off.
    void setThreshold(std::size_t which, int percent);
    // The stored cap as the user writes it ("1,5 GB" where "," is the decimal separator); a
    // stored text that cannot be read as it is stored.
    std::string typedCap(CapKind kind) const;
    std::optional<std::uint64_t> cap(CapKind kind) const { return caps_[capIndex(kind)]; }
    const std::array<std::optional<std::uint64_t>, kCapCount>& caps() const { return caps_; }
    int threshold(std::size_t which) const { return thresholds_.at(which); }
    // The cap's text, typed or stored, was not taken: the box keeps it to be mended.
    bool capRefused(CapKind kind) const { return !problems_[capIndex(kind)].empty(); }
    // What is wrong with the caps typed or stored, a line per cap; empty when nothing is.
    std::string settingsStatus() const;

    // ---- tracking ----
    // A record of the active file was closed by the tick engine.
    void recordClosed(const ProfileRecord& record) { counter_.addClosedRecord(record); }
    // Follows the tick engine: loads a file that is new to it, works out the use with the
    // running span, the view and the warnings. Called at start and after every tick.
    void update(const TickEngine& engine, const ProfileLocation& location);

    const CapsView& view() const { return view_; }
    // The tray hint with the most-used cap's percent after it.
    std::string trayHint(const std::string& hint) const {
        return trayHintWithCaps(hint, view_.trayLine);
    }
    // The period's use as last worked out; nothing while no file's use is known.
    std::optional<Usage> use() const;
    // The loaded file's creation and rollover dates, "yyyy/mm/dd" as stored; empty while none.
    const std::string& periodCreated() const { return counter_.created(); }
    const std::string& periodRollover() const { return counter_.rollover(); }

  private:
    // What makes the loaded file the one the engine tracks.
    struct FileIdentity {
        std::uint64_t fileChanges = 0;
        std::string path;
        std::string nextPeriodDate;
        int startingDay = 0;
        int endingDay = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    void loadFile(const TickEngine& engine, const ProfileLocation& location);
    void buildView(const Usage* use);
    void giveWarnings(const Usage& use);
    std::string daysLeftText() const;
    CapNumberForm usersForm() const;
    void rearmWarnings(CapKind kind);
    void storeGivenWarnings();

    Settings& settings_;
    const Clock& clock_;
    const LocaleFormat& locale_;
    std::function<void(const std::string&)> warn_;

    std::array<std::string, kCapCount> stored_;  // each cap's stored text
    std::array<std::optional<std::uint64_t>, kCapCount> caps_;
    std::array<std::string, kCapCount> problems_;  // why a typed or stored cap is not taken
    std::array<int, 2> thresholds_ = kDesignedCapThresholds;

    PeriodUseCounter counter_;
    std::optional<FileIdentity> loaded_;
    std::string fileName_;
    GivenCapWarnings given_;
    std::optional<Usage> use_;
    std::optional<PeriodDays> days_;
    CapsView view_;
};

}  // namespace kestro
