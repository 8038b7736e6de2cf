#pragma once
// A scripted dial-up service: a phone book whose entries each follow a script (busy a few
// times, no answer, an error, connected after some seconds, dropped after some more),
// connections made by other programs, calls that fail with a chosen code, and time that moves
// only when a test advances it. Notifications go to the dial's notifier, optionally from
// another thread.

#include <string>
#include <vector>

#include "core/ports/ras_service.h"

namespace kestro::test {

struct DialScript {
    int busyTimes = 0;          // the first dials find the line busy
    bool noAnswer = false;      // after those, no dial is answered
    RasCode failWith = 0;       // after those, every dial ends with this error
    int connectAfter = 3;       // seconds from dial to "Connected" (at least 2)
    int dropAfter = -1;         // seconds the connection then stays up; -1: until hung up
    bool refuseAtOnce = false;  // dial() itself answers failWith
};

struct FakeEntry {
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

class FakeRasService final : public RasService {
  public:
    static constexpr RasCode InvalidHandle = 6;
    static constexpr RasCode NoText = 87;

    std::vector<FakeEntry> phoneBook;
    RasFailures fail;
    bool notifyFromThread = false;

    // What the program asked for.
    std::vector<RasDialParams> dials;
    struct SetCall {
        RasDialParams params;
        bool removePassword;
    };
    std::vector<SetCall> setCalls;
    std::vector<RasHandle> hangUps;
    int enumConnectionsCalls = 0;

    // A connection made by another program.
    RasHandle addConnection(const std::string& entry, RasState state = ras::Connected,
                            RasCode error = ras::Success);
    void setStatus(RasHandle handle, RasState state, RasCode error = ras::Success);
    void dropConnection(RasHandle handle);
    std::size_t connectionCount() const { return lines_.size(); }
    FakeEntry* entry(const std::string& name);

    // Moves time on: each second, the scripted dials take their next steps.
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
        bool drop;
    };
    struct Line {
        RasHandle handle;
        std::string entry;
        RasConnectStatus status;
        RasDialNotifier notifier;  // empty for connections made elsewhere
        int age = 0;
        std::vector<Step> plan;
    };

    std::vector<Step> planFor(FakeEntry& e);
    void reach(Line& line, RasState state, RasCode error);
    void notify(const Line& line, RasState state, RasCode error);
    Line* find(RasHandle handle);

    std::vector<Line> lines_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace kestro::test
