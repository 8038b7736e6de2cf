/*
 * Simulates dial-up connections for the demo. dial() adds a line with a plan of timed steps drawn
 * from its entry's script. advanceSeconds() ages every line one second at a time, applies the
 * steps that fall due, and sends the notifications it collected afterwards. A dial ends at its
 * first error or at Connected and reports nothing after that; it leaves the line list only through
 * hangUp() or by reaching its drop age. Lines made by connectElsewhere() sit connected with no
 * plan.
 */
#include "sim_ras_service.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestro::sim {

namespace {

// errorText searches this table in order; any code not listed answers NoText with empty text.
constexpr std::array<std::pair<RasCode, const char*>, 6> kTexts{{
    {SimRasService::InvalidHandle, "The connection is not known."},
    {ras::Pending, "An operation is pending."},
    {SimRasService::EntryNotFound, "The phone book entry cannot be found."},
    {ras::UserDisconnection, "The connection was ended by the user."},
    {ras::LineBusy, "The line is busy."},
    {ras::NoAnswer, "There is no answer."},
}};

}  // namespace

SimRasService::SimRasService(std::vector<SimEntry> phoneBook) : phoneBook_(std::move(phoneBook)) {}

SimEntry* SimRasService::entry(const std::string& name) {
    auto it = std::find_if(phoneBook_.begin(), phoneBook_.end(),
                           [&](const SimEntry& e) { return e.name == name; });
    return it == phoneBook_.end() ? nullptr : &*it;
}

SimRasService::Line* SimRasService::line(RasHandle handle) {
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const Line& l) { return l.handle == handle; });
    return it == lines_.end() ? nullptr : &*it;
}

RasHandle SimRasService::connectElsewhere(const std::string& entryName) {
    // The line starts ended, with an empty plan and no drop age, so advanceSeconds never changes
    // it and only hangUp removes it.
    Line& l = lines_.emplace_back();
    l.handle = RasHandle{nextHandle_++};
    l.entry = entryName;
    l.status = {ras::Connected, ras::Success};
    l.ended = true;
    return l.handle;
}

// The dial's steps: the device is reached after a second; then a busy line or no answer
// ends it, or it authenticates and connects.
std::vector<SimRasService::Step> SimRasService::planFor(SimEntry& e, int& dropAt) {
    std::vector<Step> plan{{1, ras::ConnectDevice, ras::Success}};
    dropAt = -1;
    // Each busy dial uses up one busy time. With busyTimes 2, the first two dials end busy at
    // second 2 and the third follows the rest of the script.
    if (e.script.busyTimes > 0) {
        --e.script.busyTimes;
        plan.push_back({2, ras::ConnectDevice, ras::LineBusy});
        return plan;
    }
    if (e.script.noAnswer) {
        plan.push_back({AnswerWaitSeconds, ras::ConnectDevice, ras::NoAnswer});
        return plan;
    }
    // connectAfter 3 gives the device at 1, Authenticate at 2 and Connected at 3, and dropAfter 5
    // then makes dropAt 8. connectAfter 1 is raised to 2, which puts Authenticate at the same
    // second as the device step; both apply in plan order.
    const int up = std::max(2, e.script.connectAfter);
    plan.push_back({up - 1, ras::Authenticate, ras::Success});
    plan.push_back({up, ras::Connected, ras::Success});
    if (e.script.dropAfter >= 0) {
        dropAt = up + e.script.dropAfter;
    }
    return plan;
}

void SimRasService::step(Line& l, std::vector<Notice>& notices) {
    ++l.age;
    for (const Step& s : l.plan) {
        // Several steps can fall due at one age and all of them apply in plan order; once one ends
        // the dial, the later ones are skipped.
        if (s.at != l.age || l.ended) {
            continue;
        }
        l.status = {s.state, s.error};
        if (l.notifier) {
            notices.push_back({l.notifier, s.state, s.error});
        }
        // Only an error or Connected ends the dial. Clearing the notifier means a later hangUp
        // removes the finished line without reporting a disconnection.
        if (s.error != ras::Success || s.state == ras::Connected) {
            l.ended = true;
            l.notifier = nullptr;
        }
    }
}

// The notices of a second go out after its steps, so a receiver that dials or hangs up at
// once finds the lines in order.
void SimRasService::advanceSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        std::vector<Notice> notices;
        for (Line& l : lines_) {
            step(l, notices);
        }
        // With dropAfter 0 the line connects and goes in the same second. Its Connected notice
        // still goes out, because each notice holds its own copy of the notifier.
        std::erase_if(lines_, [](const Line& l) { return l.dropAt >= 0 && l.age >= l.dropAt; });
        for (const Notice& n : notices) {
            n.notifier(n.state, n.error);
        }
    }
}

RasResult<std::vector<std::string>> SimRasService::enumEntries() {
    std::vector<std::string> names;
    for (const SimEntry& e : phoneBook_) {
        names.push_back(e.name);
    }
    return {ras::Success, names};
}

RasResult<StoredDialParams> SimRasService::getEntryDialParams(const std::string& entryName) {
    const SimEntry* e = entry(entryName);
    if (e == nullptr) {
        return {EntryNotFound, {}};
    }
    // Only the user name comes from the entry; the password text is always empty and the last
    // field false.
    return {ras::Success, {e->userName, "", false}};
}

// The phone book remembers user names only; a password is never kept.
RasCode SimRasService::setEntryDialParams(const RasDialParams& params, bool) {
    // The second argument is unnamed and has no effect.
    SimEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return EntryNotFound;
    }
    e->userName = params.userName;
    return ras::Success;
}

RasResult<RasHandle> SimRasService::dial(const RasDialParams& params, RasDialNotifier notifier) {
    SimEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return {EntryNotFound, {}};
    }
    // A dial to a known entry always succeeds here; any scripted failure arrives later, as a
    // notice from advanceSeconds.
    Line& l = lines_.emplace_back();
    l.handle = RasHandle{nextHandle_++};
    l.entry = e->name;
    l.notifier = notifier;
    // planFor uses up a busy time on the entry, so the phone book itself changes with each dial.
    l.plan = planFor(*e, l.dropAt);
    const RasHandle handle = l.handle;
    if (notifier) {
        notifier(ras::OpenPort, ras::Success);  // l may move if the notifier dials again
    }
    return {ras::Success, handle};
}

RasCode SimRasService::hangUp(RasHandle handle) {
    Line* l = line(handle);
    if (l == nullptr) {
        return InvalidHandle;
    }
    // The notifier is moved out before the line is erased so it can still be called afterwards. It
    // is non-empty only while the dial is in progress, so a connected or failed line is removed
    // silently.
    RasDialNotifier notifier = std::move(l->notifier);
    const RasState state = l->status.state;
    std::erase_if(lines_, [&](const Line& other) { return other.handle == handle; });
    if (notifier) {
        notifier(state, ras::UserDisconnection);  // a dial still in progress
    }
    return ras::Success;
}

RasResult<std::vector<RasConnection>> SimRasService::enumConnections() {
    std::vector<RasConnection> out;
    // Every line is listed, including dials still in progress and dials that failed but were never
    // hung up.
    for (const Line& l : lines_) {
        out.push_back({l.handle, l.entry});
    }
    return {ras::Success, out};
}

RasResult<RasConnectStatus> SimRasService::getConnectStatus(RasHandle handle) {
    const Line* l = line(handle);
    if (l == nullptr) {
        return {InvalidHandle, {}};
    }
    return {ras::Success, l->status};
}

RasResult<std::string> SimRasService::errorText(RasCode code) {
    for (const auto& [number, text] : kTexts) {
        if (number == code) {
            return {ras::Success, text};
        }
    }
    return {NoText, {}};
}

}  // namespace kestro::sim
