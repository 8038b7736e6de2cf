/*
 * Runs the scripted dial-up service: dial() turns an entry's script into a plan of timed steps on
 * a new line, and advanceSeconds() ages every line one second at a time, applying the steps due
 * and dropping lines whose plan says so. Every status change made by a step or by dial goes
 * through reach(), which stores it and then calls the line's notifier, directly or from a joined
 * thread. Each call answers the failure code set for it first; dial, setEntryDialParams, hangUp
 * and enumConnections record their call before that check.
 */
#include "fake_ras_service.h"

#include <algorithm>
#include <map>
#include <thread>

namespace kestro::test {

void RasFailures::everyCall(RasCode code) {
    enumEntries = getParams = setParams = dial = hangUp = enumConnections = status = errorText =
        code;
}

// The pointer points into phoneBook and goes stale if that vector reallocates; an unknown name
// gives nullptr.
FakeEntry* FakeRasService::entry(const std::string& name) {
    auto it = std::find_if(phoneBook.begin(), phoneBook.end(),
                           [&](const FakeEntry& e) { return e.name == name; });
    return it == phoneBook.end() ? nullptr : &*it;
}

FakeRasService::Line* FakeRasService::find(RasHandle handle) {
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const Line& l) { return l.handle == handle; });
    return it == lines_.end() ? nullptr : &*it;
}

RasHandle FakeRasService::addConnection(const std::string& entryName, RasState state,
                                        RasCode error) {
    // Handles count up from 1 and are never reused; with no notifier and an empty plan,
    // advanceSeconds never changes this line.
    Line line{RasHandle{nextHandle_++}, entryName, {state, error}, {}, 0, {}};
    lines_.push_back(line);
    return line.handle;
}

void FakeRasService::setStatus(RasHandle handle, RasState state, RasCode error) {
    // An unknown handle is ignored.
    if (Line* line = find(handle)) {
        line->status = {state, error};
    }
}

void FakeRasService::dropConnection(RasHandle handle) {
    std::erase_if(lines_, [&](const Line& l) { return l.handle == handle; });
}

void FakeRasService::notify(const Line& line, RasState state, RasCode error) {
    if (!line.notifier) {
        return;
    }
    // The thread is joined at once, so the references it captures stay valid and the notice has
    // finished before notify returns.
    if (notifyFromThread) {
        std::thread([&] { line.notifier(state, error); }).join();
    } else {
        line.notifier(state, error);
    }
}

void FakeRasService::reach(Line& line, RasState state, RasCode error) {
    line.status = {state, error};
    notify(line, state, error);
}

void FakeRasService::advanceSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        // Drops are collected and applied after the pass, since erasing from lines_ inside the
        // range loop would invalidate it.
        std::vector<RasHandle> dropped;
        for (Line& line : lines_) {
            ++line.age;
            for (const Step& step : line.plan) {
                // Steps match the exact age, so all steps of one second fire in plan order.
                if (step.at != line.age) {
                    continue;
                }
                if (step.drop) {
                    dropped.push_back(line.handle);
                } else {
                    reach(line, step.state, step.error);
                }
            }
        }
        for (RasHandle handle : dropped) {
            dropConnection(handle);
        }
    }
}

std::vector<FakeRasService::Step> FakeRasService::planFor(FakeEntry& e) {
    DialScript& script = e.script;
    std::vector<Step> plan{{1, ras::ConnectDevice, ras::Success, false}};
    RasCode ending = ras::Success;
    if (script.busyTimes > 0) {
        // Each dial uses up one busy answer: with busyTimes 2 the first two dials end busy and the
        // third follows the rest of the script.
        --script.busyTimes;
        ending = ras::LineBusy;
    } else if (script.noAnswer) {
        ending = ras::NoAnswer;
    } else {
        ending = script.failWith;
    }
    if (ending != ras::Success) {
        // The failure is reported at second 2 under ConnectDevice; the line stays listed until it
        // is hung up.
        plan.push_back({2, ras::ConnectDevice, ending, false});
        return plan;
    }
    // With connectAfter 3 and dropAfter 5 the steps are ConnectDevice at 1, Authenticate at 2,
    // Connected at 3 and Disconnected with a drop at 8; connectAfter 1 is raised to 2.
    const int up = std::max(2, script.connectAfter);
    plan.push_back({up - 1, ras::Authenticate, ras::Success, false});
    plan.push_back({up, ras::Connected, ras::Success, false});
    if (script.dropAfter >= 0) {
        plan.push_back({up + script.dropAfter, ras::Disconnected, ras::Success, true});
    }
    return plan;
}

RasResult<std::vector<std::string>> FakeRasService::enumEntries() {
    if (fail.enumEntries != 0) {
        return {fail.enumEntries, {}};
    }
    std::vector<std::string> names;
    for (const FakeEntry& e : phoneBook) {
        names.push_back(e.name);
    }
    return {ras::Success, names};
}

RasResult<StoredDialParams> FakeRasService::getEntryDialParams(const std::string& entryName) {
    if (fail.getParams != 0) {
        return {fail.getParams, {}};
    }
    const FakeEntry* e = entry(entryName);
    if (e == nullptr) {
        // An unknown entry answers 623.
        return {623, {}};
    }
    StoredDialParams out = e->stored;
    // An unsaved password is never handed out.
    if (!out.passwordSaved) {
        out.password.clear();
    }
    return {ras::Success, out};
}

RasCode FakeRasService::setEntryDialParams(const RasDialParams& params, bool removePassword) {
    setCalls.push_back({params, removePassword});
    if (fail.setParams != 0) {
        return fail.setParams;
    }
    FakeEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return 623;
    }
    e->stored.userName = params.userName;
    if (removePassword) {
        e->stored.password.clear();
        e->stored.passwordSaved = false;
    } else {
        e->stored.password = params.password;
        e->stored.passwordSaved = true;
    }
    return ras::Success;
}

RasResult<RasHandle> FakeRasService::dial(const RasDialParams& params, RasDialNotifier notifier) {
    dials.push_back(params);
    if (fail.dial != 0) {
        return {fail.dial, {}};
    }
    FakeEntry* e = entry(params.entryName);
    if (e == nullptr) {
        return {623, {}};
    }
    Line line{RasHandle{nextHandle_++}, e->name, {}, std::move(notifier), 0, planFor(*e)};
    // A refused dial still keeps its line and returns its handle along with failWith, so hangUp
    // can find it; no OpenPort notice is sent.
    if (e->script.refuseAtOnce) {
        lines_.push_back(line);
        return {e->script.failWith, line.handle};
    }
    lines_.push_back(line);
    // reach works on the stored element so the status lands in lines_; OpenPort is told before
    // dial returns.
    reach(lines_.back(), ras::OpenPort, ras::Success);
    return {ras::Success, line.handle};
}

RasCode FakeRasService::hangUp(RasHandle handle) {
    hangUps.push_back(handle);
    if (fail.hangUp != 0) {
        return fail.hangUp;
    }
    Line* line = find(handle);
    if (line == nullptr) {
        return InvalidHandle;
    }
    // Only a line still dialling, with no error and not yet connected, gets a UserDisconnection
    // notice.
    const bool dialling =
        line->status.error == ras::Success && line->status.state != ras::Connected;
    // A copy is kept because dropConnection destroys the line whose notifier is still needed.
    Line gone = *line;
    dropConnection(handle);
    if (dialling) {
        notify(gone, gone.status.state, ras::UserDisconnection);
    }
    return ras::Success;
}

RasResult<std::vector<RasConnection>> FakeRasService::enumConnections() {
    ++enumConnectionsCalls;
    if (fail.enumConnections != 0) {
        return {fail.enumConnections, {}};
    }
    std::vector<RasConnection> out;
    for (const Line& line : lines_) {
        out.push_back({line.handle, line.entry});
    }
    return {ras::Success, out};
}

RasResult<RasConnectStatus> FakeRasService::getConnectStatus(RasHandle handle) {
    if (fail.status != 0) {
        return {fail.status, {}};
    }
    const Line* line = find(handle);
    if (line == nullptr) {
        return {InvalidHandle, {}};
    }
    return {ras::Success, line->status};
}

RasResult<std::string> FakeRasService::errorText(RasCode code) {
    static const std::map<RasCode, std::string> texts{
        {ras::Pending, "An operation is pending."},
        {623, "The phone book entry cannot be found."},
        {ras::UserDisconnection, "The port was disconnected by the user."},
        {ras::LineBusy, "The line is busy."},
        {ras::NoAnswer, "There is no answer."},
    };
    if (fail.errorText != 0) {
        return {fail.errorText, {}};
    }
    // Codes above ras::LastCodeWithText answer NoText; a lower code missing from the table gets
    // the text "Dial-up error N."
    if (code > ras::LastCodeWithText) {
        return {NoText, {}};
    }
    auto it = texts.find(code);
    return {ras::Success,
            it != texts.end() ? it->second : "Dial-up error " + std::to_string(code) + "."};
}

}  // namespace kestro::test
