/*
 * Simulates the dial-up service. Each phone book entry carries a dial script, and dial turns that
 * script into a plan of timed steps on a line. advanceSeconds plays the plans out one second at a
 * time and sends each state change to the dial's notifier. Every service call first checks its
 * slot in fail and returns that code when it is nonzero. Dials, hang-ups, parameter writes and
 * connection listings are recorded for inspection, and lines can also be added, changed or dropped
 * directly.
 */
#include "platform/sim/scripted_ras_service.h"

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

namespace kestro::sim {

namespace {

// Holds the texts of the codes that errorText describes by name; every other code up to the last
// described gets a numbered text.
constexpr std::array<std::pair<RasCode, const char*>, 6> kTexts{{
    {ScriptedRasService::InvalidHandle, "The connection is not known."},
    {ras::Pending, "An operation is pending."},
    {ScriptedRasService::EntryNotFound, "The phone book entry cannot be found."},
    {ras::UserDisconnection, "The port was disconnected by the user."},
    {ras::LineBusy, "The line is busy."},
    {ras::NoAnswer, "There is no answer."},
}};

}  // namespace

// Makes every service call fail with one code; passing 0 lets them all run normally again.
void RasFailures::everyCall(RasCode code) {
    enumEntries = getParams = setParams = dial = hangUp = enumConnections = status = errorText =
        code;
}

ScriptedRasService::ScriptedRasService(std::vector<ScriptedEntry> entries)
    : phoneBook(std::move(entries)) {}

ScriptedEntry* ScriptedRasService::entry(const std::string& name) {
    auto it = std::find_if(phoneBook.begin(), phoneBook.end(),
                           [&](const ScriptedEntry& e) { return e.name == name; });
    return it == phoneBook.end() ? nullptr : &*it;
}

ScriptedRasService::Line* ScriptedRasService::find(RasHandle handle) {
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const Line& l) { return l.handle == handle; });
    return it == lines_.end() ? nullptr : &*it;
}

// Handles count up from nextHandle_, which both this and dial advance.
RasHandle ScriptedRasService::addConnection(const std::string& entryName, RasState state,
                                            RasCode error) {
    Line& l = lines_.emplace_back();
    l.handle = RasHandle{nextHandle_++};
    l.entry = entryName;
    l.status = {state, error};
    return l.handle;
}

void ScriptedRasService::setStatus(RasHandle handle, RasState state, RasCode error) {
    if (Line* l = find(handle)) {
        l->status = {state, error};
    }
}

void ScriptedRasService::dropConnection(RasHandle handle) {
    std::erase_if(lines_, [&](const Line& l) { return l.handle == handle; });
}

// The dial's steps: the device is reached after a second; then a busy line, no answer or the
// scripted error ends it a second later, or it authenticates and connects.
std::vector<ScriptedRasService::Step> ScriptedRasService::planFor(DialScript& script, int& dropAt) {
    // For connectAfter 3 and dropAfter 90, the plan is: device at second 1, authenticate at 2,
    // connected at 3, and dropAt becomes 93. busyTimes is spent one dial at a time, so an entry
    // with busyTimes 1 is busy once and then connects on the next dial. A busy line takes
    // precedence over noAnswer, which takes precedence over failWith.
    std::vector<Step> plan{{1, ras::ConnectDevice, ras::Success}};
    dropAt = -1;
    RasCode ending = script.failWith;
    if (script.busyTimes > 0) {
        --script.busyTimes;
        ending = ras::LineBusy;
    } else if (script.noAnswer) {
        ending = ras::NoAnswer;
    }
    if (ending != ras::Success) {
        plan.push_back({EndingAfterSeconds, ras::ConnectDevice, ending});
        return plan;
    }
    // A connectAfter below 2 is raised to 2, so authentication keeps its own second after the
    // device step at second 1.
    const int up = std::max(2, script.connectAfter);
    plan.push_back({up - 1, ras::Authenticate, ras::Success});
    plan.push_back({up, ras::Connected, ras::Success});
    if (script.dropAfter >= 0) {
        dropAt = up + script.dropAfter;
    }
    return plan;
}

// Ages the line by one second and applies the step due at that age, collecting its notice instead
// of sending it. A failure or the connected state clears the plan and the notifier, so the line
// keeps its last status with nothing more to play.
void ScriptedRasService::step(Line& l, std::vector<Notice>& notices) {
    ++l.age;
    for (const Step& s : l.plan) {
        if (s.at != l.age) {
            continue;
        }
        l.status = {s.state, s.error};
        if (l.notifier) {
            notices.push_back({l.notifier, s.state, s.error});
        }
        if (s.error != ras::Success || s.state == ras::Connected) {
            l.notifier = nullptr;  // connected or failed: the dial reports nothing more
            l.plan.clear();
            break;
        }
    }
}

void ScriptedRasService::deliver(const Notice& n) const {
    if (notifyFromThread) {
        // The notifier runs on a separate thread that is joined at once, so the caller still waits
        // for it to finish.
        std::thread([&] { n.notifier(n.state, n.error); }).join();
    } else {
        n.notifier(n.state, n.error);
    }
}

// The notices of a second go out after its steps, so a receiver that dials or hangs up at
// once finds the lines in order.
void ScriptedRasService::advanceSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        std::vector<Notice> notices;
        for (Line& l : lines_) {
            step(l, notices);
        }
        // Lines whose age has reached dropAt disappear without a notice; with dropAt 93, the line
        // is gone after the 93rd second.
        std::erase_if(lines_, [](const Line& l) { return l.dropAt >= 0 && l.age >= l.dropAt; });
        for (const Notice& n : notices) {
            deliver(n);
        }
    }
}

RasResult<std::vector<std::string>> ScriptedRasService::enumEntries() {
    if (fail.enumEntries != 0) {
        return {fail.enumEntries, {}};
    }
    std::vector<std::string> names;
    for (const ScriptedEntry& e : phoneBook) {
        names.push_back(e.name);
    }
    return {ras::Success, names};
}

RasResult<StoredDialParams> ScriptedRasService::getEntryDialParams(const std::string& entryName) {
    if (fail.getParams != 0) {
        return {fail.getParams, {}};
    }
    const ScriptedEntry* e = entry(entryName);
    if (e == nullptr) {
        return {EntryNotFound, {}};
    }
    // A password that was not saved comes back blank.
    StoredDialParams out = e->stored;
    if (!out.passwordSaved) {
        out.password.clear();
    }
    return {ras::Success, out};
}

// The phone book keeps the user name, and the password unless asked to forget it.
RasCode ScriptedRasService::setEntryDialParams(const RasDialParams& params, bool removePassword) {
    // The call is recorded before the failure check, so failed calls are recorded too; dial and
    // hangUp do the same.
    setCalls.push_back({params, removePassword});
    if (fail.setParams != 0) {
        return fail.setParams;
    }
    ScriptedEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return EntryNotFound;
    }
    e->stored.userName = params.userName;
    e->stored.password = removePassword ? std::string() : params.password;
    e->stored.passwordSaved = !removePassword;
    return ras::Success;
}

RasResult<RasHandle> ScriptedRasService::dial(const RasDialParams& params,
                                              RasDialNotifier notifier) {
    dials.push_back(params);
    if (fail.dial != 0) {
        return {fail.dial, {}};
    }
    ScriptedEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return {EntryNotFound, {}};
    }
    Line& l = lines_.emplace_back();
    l.handle = RasHandle{nextHandle_++};
    l.entry = e->name;
    const RasHandle handle = l.handle;
    // A refused dial returns the handle together with the error, and its line stays listed with no
    // plan until it is hung up.
    if (e->script.refuseAtOnce) {
        // The service made a connection before refusing it; the caller must hang it up.
        l.status = {ras::OpenPort, e->script.failWith};
        return {e->script.failWith, handle};
    }
    l.notifier = notifier;
    // planFor spends a busy turn from the entry's own script, so each dial sees the script as the
    // earlier dials left it.
    l.plan = planFor(e->script, l.dropAt);
    l.status = {ras::OpenPort, ras::Success};
    if (notifier) {
        deliver({notifier, ras::OpenPort, ras::Success});  // l may move if the notifier dials
    }
    return {ras::Success, handle};
}

RasCode ScriptedRasService::hangUp(RasHandle handle) {
    hangUps.push_back(handle);
    if (fail.hangUp != 0) {
        return fail.hangUp;
    }
    Line* l = find(handle);
    if (l == nullptr) {
        return InvalidHandle;
    }
    // The notifier is taken out before the line is erased, because the pointer into the lines goes
    // with it. A dial that already connected or failed has no notifier left, so only a dial in
    // progress hears UserDisconnection, reported with its last state.
    RasDialNotifier notifier = std::move(l->notifier);
    const RasState state = l->status.state;
    dropConnection(handle);
    if (notifier) {
        deliver({notifier, state, ras::UserDisconnection});  // a dial still in progress
    }
    return ras::Success;
}

RasResult<std::vector<RasConnection>> ScriptedRasService::enumConnections() {
    ++enumConnectionsCalls;
    if (fail.enumConnections != 0) {
        return {fail.enumConnections, {}};
    }
    std::vector<RasConnection> out;
    for (const Line& l : lines_) {
        out.push_back({l.handle, l.entry});
    }
    return {ras::Success, out};
}

RasResult<RasConnectStatus> ScriptedRasService::getConnectStatus(RasHandle handle) {
    if (fail.status != 0) {
        return {fail.status, {}};
    }
    const Line* l = find(handle);
    if (l == nullptr) {
        return {InvalidHandle, {}};
    }
    return {ras::Success, l->status};
}

// Every code up to the last the service describes has a text; the common ones their own.
RasResult<std::string> ScriptedRasService::errorText(RasCode code) {
    if (fail.errorText != 0) {
        return {fail.errorText, {}};
    }
    // Codes above the last described one get NoText. Below it, listed codes get their own text and
    // every other code gets "Dial-up error N.".
    if (code > ras::LastCodeWithText) {
        return {NoText, {}};
    }
    for (const auto& [number, text] : kTexts) {
        if (number == code) {
            return {ras::Success, text};
        }
    }
    return {ras::Success, "Dial-up error " + std::to_string(code) + "."};
}

}  // namespace kestro::sim
