#pragma once
// The tick engine and the billing period through a long scripted run over a disk whose power
// goes at a cut point: spans saved every 15 seconds, a span that fills a record's 4 GiB, a
// Reset, a rollover that archives a full set of 24 backups, and a switch to another personal
// file. At every cut point the disk comes back under each loss model, a fresh engine starts on
// it, and the sweep checks what a user would find:
// - every whole record of every file is one save of that record, and decodes (a header, or a
//   span whose end is not before its start);
// - the online time on disk is no less than the engine had saved before the cut and no more
//   than it had counted at the cut;
// - the personal file loads; each period of the account is once in its files (the active file,
//   the backups, the archives), none lost, none twice; the active file holds the old period or,
//   once the rollover date has come, the new one; no file of an unfinished rollover remains.

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tracking_rig.h"

namespace kestro::test {

using PowerCutRig = TrackingRigOn<PowerCutRoot>;

struct SweepFigures {
    int cutPoints = 0;       // cut points the run passed
    int cutPointsTried = 0;  // of those, the ones cut
    int disksChecked = 0;    // disks that came back, over all loss models and variants
    int failures = 0;
    std::vector<std::string> firstFailures;                       // the first few, to read
    std::map<std::string, std::vector<std::byte>> filesAtTheEnd;  // of the run without a cut
};

inline const char* lossName(PowerLoss loss) {
    switch (loss) {
        case PowerLoss::Unflushed:
            return "unflushed data lost";
        case PowerLoss::RandomPart:
            return "random part kept";
        case PowerLoss::TornWrite:
            return "last write torn";
    }
    return "";
}

inline std::optional<long long> stampSeconds(std::string_view stamp) {
    const auto t = parseStamp(stamp);
    return t ? std::optional<long long>(serialSeconds(*t)) : std::nullopt;
}

inline std::vector<ProfileRecord> wholeRecords(const std::vector<std::byte>& bytes) {
    std::vector<ProfileRecord> out;
    for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        out.push_back(
            decodeRecord(std::span<const std::byte, kRecordSize>(&bytes[at], kRecordSize)));
    }
    return out;
}

// Online seconds of a span record, from its stamps.
inline long long spanSeconds(const ProfileRecord& r) {
    const auto start = stampSeconds(r.startStamp);
    const auto end = stampSeconds(r.endStamp);
    return start && end && *end >= *start ? *end - *start : 0;
}

// Online seconds recorded in all files of the disk.
inline long long onlineSeconds(const std::map<std::string, std::vector<std::byte>>& files) {
    long long total = 0;
    for (const auto& [path, bytes] : files) {
        const auto records = wholeRecords(bytes);
        for (std::size_t r = 1; r < records.size(); ++r) {
            total += spanSeconds(records[r]);
        }
    }
    return total;
}

class PowerCutSweep {
  public:
    // Tries every `stride`-th cut point of the run under every loss model.
    SweepFigures run(int stride) {
        PowerCutRig rig("2024/12/14 21:00:00");
        prepareDisk(rig);
        auto& fs = rig.store().disk.fs;
        settled_ = onlineSeconds(fs.files());
        settledCalls_ = fs.calls();
        fs.onCall = [&](int call, DiskCall, const PowerCutFileSystem& atCut) {
            ++figures_.cutPoints;
            if (call % stride == 0) {
                ++figures_.cutPointsTried;
                tryCutsAt(call, rig, atCut);
            }
        };
        rig.afterTick = [&] {
            countBytes(rig);
            settle(fs);
        };
        playStory(rig);
        figures_.filesAtTheEnd = fs.files();
        return figures_;
    }

  private:
    static constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
    static constexpr std::uint64_t kRandomParts = 4;  // seeds of the random part at each cut

    void prepareDisk(PowerCutRig& rig) {
        for (int k = 1; k <= kBackupSetSize; ++k) {
            const std::string created = "20" + std::to_string(22 + (k - 1) / 12) + "/" +
                                        twoDigits((k - 1) % 12 + 1) + "/15";
            rig.store().putFile("home/" + std::to_string(k) + ".kst",
                                {header(created.c_str(), "2099/01/15", 15, 14)});
            periods_.insert(created);
        }
        rig.store().putFile("home.kst",
                            {header("2024/11/15", "2024/12/15", 15, 14),
                             span("2024/11/20, 08:00:00 am", "2024/11/20, 09:00:00 am", 60)});
        periods_.insert("2024/11/15");
        rig.store().disk.fs.flushEverything();
        rig.engine.reload();
    }

    // Hours of spans on the 14th, a record filled to 4 GiB, a Reset; the rollover at midnight
    // with a span open; then a switch to another personal file and a span in it.
    void playStory(PowerCutRig& rig) {
        auto bytesJump = [&] { counter_ += 5 * kGiB; };
        auto reset = [&] {
            rig.engine.resetSpan();
            settle(rig.store().disk.fs);
        };
        rig.play({{"2024/12/14 21:00:10", rig.online()},
                  {"2024/12/14 21:40:20", bytesJump},
                  {"2024/12/14 22:10:07", reset},
                  {"2024/12/14 22:30:30", rig.offline()},
                  {"2024/12/14 22:31:05", rig.online()},
                  {"2024/12/15 00:30:10", rig.offline()}},
                 "2024/12/15 00:31:00");
        switchFile(rig);
        rig.play({{"2024/12/15 00:32:05", rig.online()}, {"2024/12/15 01:10:00", rig.offline()}},
                 "2024/12/15 01:10:30");
    }

    // As the personal file dialog creates a file: the old one is let go, the new one made.
    void switchFile(PowerCutRig& rig) {
        auto& location = rig.store().location;
        switching_ = true;
        rig.engine.forgetActiveFile();
        location = ProfileLocation::forPersonalFile(location.programFolder, '/', "work.kst");
        rig.engine.replaceActiveFile(header("2024/12/15", "2025/01/15", 15, 14));
        rig.engine.reloadActiveFile();
        switching_ = false;
        settle(rig.store().disk.fs);
    }

    void countBytes(PowerCutRig& rig) {
        counter_ += 150'000;
        rig.sources.reading.counters.downloaded = counter_;
        rig.sources.reading.counters.uploaded = counter_ / 4;
    }

    // The engine call returned: what it saved is what a cut must not lose.
    void settle(const PowerCutFileSystem& fs) {
        if (fs.calls() != settledCalls_) {
            settled_ = onlineSeconds(fs.files());
            settledCalls_ = fs.calls();
        }
    }

    void tryCutsAt(int call, PowerCutRig& rig, const PowerCutFileSystem& atCut) {
        const long long counted = onlineSeconds(atCut.filesAfterCall());
        const std::string at =
            "cut " + std::to_string(call) + " at " + formatStamp(rig.clock().now()) + ", ";
        check(at + lossName(PowerLoss::Unflushed), rig, atCut.cameBack(PowerLoss::Unflushed, 0),
              counted);
        for (std::uint64_t seed = 0; seed < kRandomParts; ++seed) {
            check(at + lossName(PowerLoss::RandomPart) + " " + std::to_string(seed), rig,
                  atCut.cameBack(PowerLoss::RandomPart,
                                 static_cast<std::uint64_t>(call) * 7919 + seed),
                  counted);
        }
        for (int pattern = 1; pattern <= atCut.tornVariants(); ++pattern) {
            check(at + lossName(PowerLoss::TornWrite) + " " + std::to_string(pattern), rig,
                  atCut.cameBack(PowerLoss::TornWrite, static_cast<std::uint64_t>(pattern)),
                  counted);
        }
    }

    void fail(const std::string& what) {
        if (++figures_.failures <= 20) {
            figures_.firstFailures.push_back(what);
        }
    }

    // A new program starts on the disk at the moment of the cut; what its start leaves (a save
    // that the journal finishes) is checked, then it runs its first tick.
    void check(const std::string& cut, PowerCutRig& rig, PowerCutFileSystem disk,
               long long counted) {
        ++figures_.disksChecked;
        auto restarted = std::make_unique<PowerCutRig>();
        restarted->clock().set(rig.clock().now());
        restarted->store().disk.fs = std::move(disk);
        restarted->store().location = rig.store().location;
        restarted->engine.reload();
        const PowerCutFileSystem& started = restarted->store().disk.fs;
        checkRecords(cut, started);
        const long long found = onlineSeconds(started.files());
        if (found < std::min(settled_, counted) || found > std::max(settled_, counted)) {
            fail(cut + ": " + std::to_string(found) + " s online on disk, saved " +
                 std::to_string(settled_) + " s, counted " + std::to_string(counted) + " s");
        }
        checkRestart(cut, *restarted);
    }

    void checkRecords(const std::string& cut, const PowerCutFileSystem& disk) {
        for (const auto& [path, bytes] : disk.files()) {
            const auto records = wholeRecords(bytes);
            for (std::size_t r = 0; r < records.size(); ++r) {
                const auto* versions = disk.versionsOf(path, r);
                const RecordBytes held = encodeRecord(records[r]);
                if (versions == nullptr || versions->count(held) == 0) {
                    fail(cut + ": record " + std::to_string(r) + " of " + path +
                         " is no save of it");
                } else if (!records[r].hasProfileTag() ||
                           (r > 0 && (!stampSeconds(records[r].startStamp) ||
                                      !stampSeconds(records[r].endStamp)))) {
                    fail(cut + ": record " + std::to_string(r) + " of " + path +
                         " does not decode");
                }
            }
        }
    }

    // The program started on the disk at the moment of the cut runs its first tick.
    void checkRestart(const std::string& cut, PowerCutRig& restarted) {
        restarted.clock().advanceSeconds(1);
        restarted.engine.tick();
        auto& fs = restarted.store().disk.fs;
        // A file being created at the cut may not be there yet; if it is there, it loads.
        const bool mayBeMissing =
            switching_ && !fs.fileExists(restarted.store().location.activeFile());
        if (!restarted.state().headerValid && !mayBeMissing) {
            fail(cut + ": the personal file does not load after the restart");
        }
        for (const auto& [path, _] : fs.files()) {
            if (path.ends_with(".new") || path.ends_with(".journal")) {
                fail(cut + ": " + path + " is left after the restart");
            }
        }
        if (!restarted.dialogs().boxes.empty()) {
            fail(cut + ": the restart shows \"" + restarted.dialogs().boxes[0].text + "\"");
        }
        checkPeriods(cut, restarted);
    }

    void checkPeriods(const std::string& cut, PowerCutRig& restarted) {
        const std::string root = restarted.store().disk.root;
        std::multiset<std::string> found;
        for (const auto& [path, bytes] : restarted.store().disk.fs.files()) {
            const bool ofAccount = path == root + "home.kst" || path.starts_with(root + "home/");
            if (ofAccount && bytes.size() >= kRecordSize) {
                found.insert(wholeRecords(bytes)[0].creationDate);
            }
        }
        std::set<std::string> expected = periods_;
        const bool due = formatDate(restarted.clock().now()) >= "2024/12/15";
        if (due) {
            expected.insert("2024/12/15");
        }
        if (std::set<std::string>(found.begin(), found.end()) != expected ||
            found.size() != expected.size()) {
            fail(cut + ": the account holds " + std::to_string(found.size()) + " periods (" +
                 std::to_string(std::set<std::string>(found.begin(), found.end()).size()) +
                 " different), not " + std::to_string(expected.size()));
        }
        const auto active = restarted.store().recordsOf("home.kst");
        const std::string activePeriod = active.empty() ? "" : active[0].creationDate;
        if (activePeriod != (due ? "2024/12/15" : "2024/11/15")) {
            fail(cut + ": the active file holds the period of \"" + activePeriod + "\"");
        }
    }

    SweepFigures figures_;
    std::set<std::string> periods_;  // the periods the account must hold
    long long settled_ = 0;          // online seconds saved when the last engine call returned
    int settledCalls_ = -1;
    bool switching_ = false;  // the user is switching to another personal file
    std::uint64_t counter_ = 0;
};

}  // namespace kestro::test
