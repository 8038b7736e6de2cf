// The full power-cut sweep: a long scripted run of the tick engine and the billing period, cut
// at every write, flush, rename, removal and creation, under every loss model. Prints its
// figures and exits non-zero on any failure. The test suite runs a sample of the same sweep.
//
// Then every 15-second save of a day that crosses noon, midnight and a new year, at each record
// position that lies across a sector boundary, cut at each of its calls with every pattern of
// kept sectors, and started again (which finishes a save the journal tells of). A save whose end
// stamp lies across the boundary and changes on both sides of it has no order of parts that
// leaves a sound span and goes through the journal; the count of saves that a cut can leave with
// an end stamp outside the two saves is printed, and any is a failure.

#include <cstdio>

#include "power_cut_sweep.h"

namespace {

using namespace kestro;
using namespace kestro::test;

struct TornFigures {
    int saves = 0;
    int cuts = 0;
    int outside = 0;   // saves that a cut can leave with an end stamp not between the two
    int invented = 0;  // of those, saves that a cut can leave ending after the later save
};

long long endSecondsAt(const PowerCutFileSystem& disk, std::uint64_t record) {
    const auto files = disk.files();
    const auto& bytes = files.begin()->second;
    if (bytes.size() < recordOffset(record + 1)) {
        return -1;
    }
    const auto r = wholeRecords(bytes)[record];
    const auto end = parseStamp(r.endStamp);
    return end ? serialSeconds(*end) : -2;
}

TornFigures tornSavesOverADay() {
    TornFigures figures;
    const LocalDateTime start{2024, 12, 31, 6, 0, 0};
    for (std::uint64_t record = 1; record <= 64; ++record) {
        if (sectorParts(recordOffset(record), kRecordSize).size() < 2) {
            continue;
        }
        PowerCutFileSystem disk;
        FsStatus status;
        auto file = disk.open("/home.kst", OpenMode::CreateReadWrite, status);
        RecordJournal journal(disk, "/home.kst", "/");
        LocalDateTime end{2024, 12, 31, 11, 59, 0};
        auto save = [&](const LocalDateTime& at) {
            const auto seconds = serialSeconds(at) - serialSeconds(start);
            const ProfileRecord r = makeSpanRecord(
                static_cast<std::uint32_t>(seconds * 1000), static_cast<std::uint32_t>(seconds),
                formatStamp(start), formatStamp(at), static_cast<std::int32_t>(seconds / 60));
            std::uint64_t size = 0;
            file->size(size);
            writeRecordBySectors(*file, record, r, size, &journal);
        };
        file->writeAt(0, std::vector<std::byte>(recordOffset(record), std::byte{0}));
        save(end);
        while (formatStamp(end) != "2025/01/01, 12:00:30 pm") {
            const long long before = serialSeconds(end);
            FakeClock next(end);
            next.advanceSeconds(15);
            const long long after = serialSeconds(next.now());
            disk.flushEverything();
            bool leftOutside = false;
            bool leftLater = false;
            disk.onCall = [&](int, DiskCall, const PowerCutFileSystem& atCut) {
                for (int pattern = 0; pattern <= atCut.tornVariants(); ++pattern) {
                    const auto loss = pattern == 0 ? PowerLoss::Unflushed : PowerLoss::TornWrite;
                    PowerCutFileSystem back =
                        atCut.cameBack(loss, static_cast<std::uint64_t>(pattern));
                    RecordJournal(back, "/home.kst", "/").settle();
                    const long long found = endSecondsAt(back, record);
                    ++figures.cuts;
                    leftOutside = leftOutside || found < before || found > after;
                    leftLater = leftLater || found > after;
                }
            };
            save(next.now());
            disk.onCall = nullptr;
            ++figures.saves;
            figures.outside += leftOutside;
            figures.invented += leftLater;
            end = next.now();
        }
    }
    return figures;
}

}  // namespace

int main() {
    const SweepFigures figures = PowerCutSweep().run(1);
    std::printf("cut points: %d (all cut)\n", figures.cutPointsTried);
    std::printf("loss models: 3 (%s; %s; %s, every pattern of kept sectors)\n",
                lossName(PowerLoss::Unflushed), lossName(PowerLoss::RandomPart),
                lossName(PowerLoss::TornWrite));
    std::printf("disks that came back and were checked: %d\n", figures.disksChecked);
    std::printf("failures: %d\n", figures.failures);
    for (const auto& failure : figures.firstFailures) {
        std::printf("  %s\n", failure.c_str());
    }
    const TornFigures torn = tornSavesOverADay();
    std::printf(
        "records across a sector boundary: %d saves over a day, %d cuts, each started again; "
        "%d saves can be left with an end stamp outside the two saves, %d of them ending later "
        "than the later save\n",
        torn.saves, torn.cuts, torn.outside, torn.invented);
    return figures.failures == 0 && torn.outside == 0 ? 0 : 1;
}
