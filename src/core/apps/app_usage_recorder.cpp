#include "core/apps/app_usage_recorder.h"

#include <algorithm>

#include "core/apps/app_usage_file.h"
#include "core/reports/usage_history.h"

namespace kestro {

namespace {
constexpr std::int64_t kMinutesPerDay = 24 * 60;
}  // namespace

AppUsageRecorder::AppUsageRecorder(SocketUsageSource& source, const Clock& clock,
                                   StoreOpener openStore)
    : source_(source), clock_(clock), openStore_(std::move(openStore)) {}

std::int64_t AppUsageRecorder::minuteOf(const LocalDateTime& now) {
    const std::int64_t day = dayNumber(now.year, now.month, now.day).value_or(0);
    return day * kMinutesPerDay + now.hour * 60 + now.minute;
}

std::int64_t AppUsageRecorder::secondOf(const LocalDateTime& now) {
    return minuteOf(now) * 60 + now.second;
}

void AppUsageRecorder::lookWhenDue(const std::string& personalFile) {
    const std::int64_t second = secondOf(clock_.now());
    // A clock set back counts as due, so looks never stop.
    if (!lastLookSecond_ || second - *lastLookSecond_ >= kLookInterval ||
        second < *lastLookSecond_) {
        look(personalFile);
    }
}

std::int64_t AppUsageRecorder::secondsUntilLook() const {
    if (!lastLookSecond_) {
        return 0;
    }
    const std::int64_t since = secondOf(clock_.now()) - *lastLookSecond_;
    return since < 0 ? 0 : std::max<std::int64_t>(kLookInterval - since, 0);
}

void AppUsageRecorder::look(const std::string& personalFile) {
    const LocalDateTime now = clock_.now();
    lastLookSecond_ = secondOf(now);
    rememberCountedConnections(personalFile);
    if (!source_.sample(sample_)) {
        failure_ = "the connections cannot be read";
        return;
    }
    tally_.add(sample_, dayNumber(now.year, now.month, now.day).value_or(0));
    const std::int64_t minute = minuteOf(now);
    if (!lastWriteMinute_) {
        lastWriteMinute_ = minute;  // the first write comes a minute after the first look
    }
    if (minute != *lastWriteMinute_) {
        write(personalFile);
    }
}

// Once a run, before its first count: the connections an earlier run counted.
void AppUsageRecorder::rememberCountedConnections(const std::string& personalFile) {
    if (rememberedConnections_) {
        return;
    }
    rememberedConnections_ = true;
    if (useStoreOf(personalFile)) {
        tally_.remember(store_->countedConnections());
        connectionsKept_ = true;
    }
}

bool AppUsageRecorder::useStoreOf(const std::string& personalFile) {
    const std::string path = appUsageFileOf(personalFile);
    if (store_ && storePath_ == path) {
        return true;
    }
    if (store_) {
        writePending();  // what was counted belongs to the period of the store open
    }
    store_ = openStore_(path);
    storePath_ = store_ ? path : std::string();
    connectionsKept_ = false;
    if (!store_) {
        failure_ = "cannot open " + path;
    }
    return store_ != nullptr;
}

void AppUsageRecorder::write(const std::string& personalFile) {
    lastWriteMinute_ = minuteOf(clock_.now());
    if (tally_.hasPending() || !storeKeepsTheConnections()) {
        if (useStoreOf(personalFile)) {
            writePending();
        }
    }
}

// Without new bytes the connections' counters are as the store keeps them, unless the store is
// another one (a new period's) or none was written yet.
bool AppUsageRecorder::storeKeepsTheConnections() const {
    return tally_.knownConnections() == 0 || (store_ && connectionsKept_);
}

// What could not be written stays counted for the next write.
void AppUsageRecorder::writePending() {
    if (!tally_.hasPending() && connectionsKept_) {
        return;
    }
    if (store_->add(tally_.pending(), tally_.connections())) {
        tally_.forgetPending();
        connectionsKept_ = true;
        failure_.clear();
    } else {
        failure_ = store_->failure();
    }
}

bool AppUsageRecorder::release(const std::string& personalFile) {
    if (!store_ || storePath_ != appUsageFileOf(personalFile)) {
        return false;
    }
    writePending();
    store_.reset();
    storePath_.clear();
    return true;
}

bool AppUsageRecorder::forget(const std::string& personalFile) {
    tally_.forgetPending();
    if (!useStoreOf(personalFile)) {
        return false;
    }
    if (!store_->forget()) {
        failure_ = store_->failure();
        return false;
    }
    return true;
}

}  // namespace kestro
