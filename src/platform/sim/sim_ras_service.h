#pragma once
// A scripted dial-up service for the demo run: a phone book whose entries each behave as
// their script says (the line busy a number of times, no answer, connected some seconds after
// the dial, dropped some seconds later), and connections made elsewhere. Time moves only when
// the owner advances it (a one-second timer in the demo); notifications are made on the
// caller's thread, from dial() and from advanceSeconds().

#include <cstdint>
#include <string>
#include <vector>

#include "core/ports/ras_service.h"

namespace kestro::sim {

struct SimScript {
    int busyTimes = 0;      // the first dials find the line busy
    bool noAnswer = false;  // after those, no dial is answered
    int connectAfter = 3;   // seconds from the dial to "Connected" (at least 2)
    int dropAfter = -1;     // seconds the connection then stays up; -1: until hung up
};

struct SimEntry {
    std::string name;
    std::string userName;
    SimScript script;
};

class SimRasService final : public RasService {
  public:
    static constexpr RasCode InvalidHandle = 6;
    static constexpr RasCode NoText = 87;
    static constexpr RasCode EntryNotFound = 623;
    static constexpr int AnswerWaitSeconds = 4;  // an unanswered dial gives up after this

    explicit SimRasService(std::vector<SimEntry> phoneBook);

    // Moves time on: each second, every dial takes its next step.
    void advanceSeconds(int seconds);
    // A connection made by another program, up at once.
    RasHandle connectElsewhere(const std::string& entryName);

    RasResult<std::vector<std::string>> enumEntries() override;
    RasResult<StoredDialParams> getEntryDialParams(const std::string& entryName) override;
    RasCode setEntryDialParams(const RasDialParams& params, bool removePassword) override;
    RasResult<RasHandle> dial(const RasDialParams& params, RasDialNotifier notifier) override;
    RasCode hangUp(RasHandle handle) override;
    RasResult<std::vector<RasConnection>> enumConnections() override;
    RasResult<RasConnectStatus> getConnectStatus(RasHandle handle) override;
    RasResult<std::string> errorText(RasCode code) override;

  private:
    struct Step {
        int at;  // seconds after the dial
        RasState state;
        RasCode error;
    };
    struct Line {
        RasHandle handle;
        std::string entry;
        RasConnectStatus status;
        RasDialNotifier notifier;
        bool ended = false;  // connected or failed: the dial reports nothing more
        int age = 0;
        std::vector<Step> plan;
        int dropAt = -1;  // age at which the line goes away; -1: never
    };

    struct Notice {
        RasDialNotifier notifier;
        RasState state;
        RasCode error;
    };

    std::vector<Step> planFor(SimEntry& entry, int& dropAt);
    void step(Line& line, std::vector<Notice>& notices);
    SimEntry* entry(const std::string& name);
    Line* line(RasHandle handle);

    std::vector<SimEntry> phoneBook_;
    std::vector<Line> lines_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace kestro::sim
