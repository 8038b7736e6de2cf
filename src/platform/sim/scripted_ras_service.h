#pragma once
// A scripted dial-up service for the demo run and the tests: a phone book whose entries each
// follow a script (the line busy a number of times, no answer, an error, connected some
// seconds after the dial, dropped some seconds later), connections made by other programs,
// calls that fail with a chosen code, and a record of what the program asked for. Time moves
// only when the owner advances it (a one-second timer in the demo, the test's own steps).
// Notifications go to the dial's notifier on the caller's thread, or from another thread when
// asked, from dial(), hangUp() and advanceSeconds().

#include <cstdint>
#include <string>
#include <vector>

#include "core/ports/ras_service.h"

namespace kestro::sim {

struct DialScript {
    int busyTimes = 0;          // the first dials find the line busy
    bool noAnswer = false;      // after those, no dial is answered
    RasCode failWith = 0;       // after those, every dial ends with this error
    int connectAfter = 3;       // seconds from the dial to "Connected" (at least 2)
    int dropAfter = -1;         // seconds the connection then stays up; -1: until hung up
    bool refuseAtOnce = false;  // dial() itself answers failWith, with a handle to hang up
};

struct ScriptedEntry {
    std::string name;
    StoredDialParams stored;
    DialScript script;
};

// The code each call answers with; 0: it works.
struct RasFailures {
    RasCode enumEntries = 0;
    RasCode getParams = 0;
    RasCode setParams = 0;
    RasCode dial = 0;
    RasCode hangUp = 0;
    RasCode enumConnections = 0;
    RasCode status = 0;
    RasCode errorText = 0;

    void everyCall(RasCode code);
};

class ScriptedRasService final : public RasService {
  public:
    static constexpr RasCode InvalidHandle = 6;
    static constexpr RasCode NoText = 87;
    static constexpr RasCode EntryNotFound = 623;
    // A dial that ends without a connection (busy, no answer, an error) ends this many
    // seconds after it began: the device is reached after one second, the ending comes the
    // next.
    static constexpr int EndingAfterSeconds = 2;

    ScriptedRasService() = default;
    explicit ScriptedRasService(std::vector<ScriptedEntry> entries);

    std::vector<ScriptedEntry> phoneBook;
    RasFailures fail;
    bool notifyFromThread = false;  // notifications come from a thread of their own

    // What the program asked for.
    std::vector<RasDialParams> dials;
    struct SetCall {
        RasDialParams params;
        bool removePassword;
    };
    std::vector<SetCall> setCalls;
    std::vector<RasHandle> hangUps;
    int enumConnectionsCalls = 0;

    // A connection made by another program; it reports nothing to anyone.
    RasHandle addConnection(const std::string& entryName, RasState state = ras::Connected,
                            RasCode error = ras::Success);
    void setStatus(RasHandle handle, RasState state, RasCode error = ras::Success);
    void dropConnection(RasHandle handle);
    std::size_t connectionCount() const { return lines_.size(); }
    ScriptedEntry* entry(const std::string& name);

    // Moves time on: each second, every dial takes its next step.
    void advanceSeconds(int seconds);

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
        RasDialNotifier notifier;  // empty once the dial has ended, and for other programs'
        int age = 0;
        std::vector<Step> plan;
        int dropAt = -1;  // age at which the line goes away; -1: never
    };
    struct Notice {
        RasDialNotifier notifier;
        RasState state;
        RasCode error;
    };

    static std::vector<Step> planFor(DialScript& script, int& dropAt);
    static void step(Line& line, std::vector<Notice>& notices);
    void deliver(const Notice& notice) const;
    Line* find(RasHandle handle);

    std::vector<Line> lines_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace kestro::sim
