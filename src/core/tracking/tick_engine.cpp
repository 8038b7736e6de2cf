#include "core/tracking/tick_engine.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

namespace {

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

long long serialSeconds(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    return day.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

}  // namespace

TickEngine::TickEngine(FileSystem& fs, Clock& clock, Dialogs& dialogs, const LocaleFormat& locale,
                       const ProfileLocation& location, TickSources& sources)
    : writer(StoreContext{fs, clock, dialogs, *this, location}),
      backups(StoreContext{fs, clock, dialogs, *this, location}),
      period(StoreContext{fs, clock, dialogs, *this, location}, state, writer, backups),
      clock_(clock),
      locale_(locale),
      sources_(sources) {}

void TickEngine::refreshFileList(const std::string& folder) {
    if (onRefreshFileList) {
        onRefreshFileList(folder);
    }
}

void TickEngine::setTray(int picture) {
    if (!options.trayInUse) {
        return;
    }
    display.trayPicture = picture;
    if (onTrayPicture) {
        onTrayPicture(picture);
    }
}

std::string TickEngine::displayStamp(const std::string& stamp) const {
    return shortDateOf(copyText(stamp, 1, 10), locale_) + std::string(copyText(stamp, 11, 25));
}

std::string TickEngine::spendingHours() const {
    return std::to_string(state.spanMinutes / 60);
}

void TickEngine::writeUsedTimeDiagnostic() {
    display.debugMinutesCounted =
        "Used Time , Previous Min : " + std::to_string(state.spanMinutes) + "," +
        std::to_string(state.lastMinute);
}

bool TickEngine::isOnline() {
    return (options.dialupMode && sources_.isConnected()) ||
           (options.listMode && lastReading_.adapterOnline);
}

void TickEngine::tick() {
    if (state.headerValid) {
        period.startNewPeriodIfDue();
    }
    display.debugMinute = "Current minute : " + twoDigits(clock_.now().minute);
    lastReading_ = sources_.pollNetwork();
    state.adapterOnline = lastReading_.adapterOnline;
    if (state.spanOpen) {
        bytes_.update(lastReading_.downloadedCounter, lastReading_.uploadedCounter);
        takeSpanBytes();
    }

    if (!isOnline()) {
        display.onlineStatus = " " + texts::decode(texts::OfflineStatus);
        if (!state.headerValid) {
            setStatusLine(texts::decode(texts::NoFileStatus));
        } else {
            if (!state.inPeriod) {
                setStatusLine(texts::decode(texts::NotInPeriodStatus));
            }
            if (state.spanOpen) {
                closeSpan();
            }
        }
        return;
    }
    animateOnlineStatus();
    if (!state.headerValid) {
        setStatusLine(texts::decode(texts::NoFileStatus));
        return;
    }
    if (!sources_.connectedEntryIsRecorded() && !options.alwaysRecord) {
        setStatusLine(texts::decode(texts::NotRecordedStatus));
        if (state.spanOpen) {
            closeSpan();
        }
        return;
    }
    if (!state.inPeriod) {
        setStatusLine(texts::decode(texts::NotInPeriodStatus));
        if (state.spanOpen) {
            endSpan();
        }
        return;
    }
    if (state.spanOpen) {
        showSpanFields();
    }
    sources_.checkHourlyAlert(state, display.downloaded, display.uploaded);
    if (!state.spanOpen) {
        openSpan();
        return;
    }
    countAndSave();
}

void TickEngine::animateOnlineStatus() {
    const std::string text = " " + texts::decode(texts::OnlineStatus);
    static constexpr const char* kDots[] = {"", ".", "..", "..."};
    if (state.statusDots >= 4) {
        state.statusDots = 0;
    } else {
        display.onlineStatus = text + kDots[state.statusDots];
    }
    ++state.statusDots;
}

void TickEngine::showSpanFields() {
    showElapsed(state.spanStart);
    display.adapter = lastReading_.adapterText;
    display.downloaded = friendlyBytes(state.spanDownloaded, locale_);
    display.uploaded = friendlyBytes(state.spanUploaded, locale_);
    display.ipAddresses = lastReading_.ipText;
}

void TickEngine::takeSpanBytes() {
    state.spanDownloaded =
        static_cast<std::uint32_t>(std::min(bytes_.received(), SpanBytes::kFieldMax));
    state.spanUploaded = static_cast<std::uint32_t>(std::min(bytes_.sent(), SpanBytes::kFieldMax));
}

void TickEngine::saveSpan() {
    writer.saveRecord(makeSpanRecord(state.spanDownloaded, state.spanUploaded, state.spanStartStamp,
                                     state.spanEndStamp, state.spanMinutes),
                      false, state.spanRecord);
}

void TickEngine::startSpanAt(const LocalDateTime& now) {
    state.lastMinute = static_cast<std::uint8_t>(now.minute);
    display.endTime.clear();
    state.spanStart = now;
    state.spanStartStamp = formatStamp(now);
    state.spanEndStamp = state.spanStartStamp;
    saveSpan();
    display.startTime = displayStamp(state.spanStartStamp);
    display.spentHours = spendingHours();
}

void TickEngine::openSpan() {
    setTray(TrayPicture::Offline);
    setStatusLine("");
    display.spentHoursVisible = display.minutePointerVisible = display.minuteScaleVisible = true;
    display.minutePointerLeft = options.pointerHome;
    bytes_.restart(lastReading_.downloadedCounter, lastReading_.uploadedCounter);
    takeSpanBytes();
    startSpanAt(clock_.now());
    setTray(TrayPicture::FirstClock);
    state.spanOpen = true;
}

void TickEngine::countAndSave() {
    const LocalDateTime now = clock_.now();
    if (now.minute != state.lastMinute) {
        ++state.spanMinutes;
        state.lastMinute = static_cast<std::uint8_t>(now.minute);
        advanceMinutePointer();
        display.spentHours = spendingHours();
        writeUsedTimeDiagnostic();
    }
    if (bytes_.overflowsRecord()) {
        continueSpanInNextRecord();
        return;
    }
    if (now.second % 15 == 0) {
        state.spanEndStamp = formatStamp(now);
        saveSpan();
    }
}

// A record's byte fields hold 4 GiB at the most: the span's record is closed with what fits
// and the span goes on in the next record, so no byte is lost from the totals.
void TickEngine::continueSpanInNextRecord() {
    const LocalDateTime now = clock_.now();
    state.spanEndStamp = formatStamp(now);
    saveSpan();
    bytes_.carryOverflow();
    takeSpanBytes();
    ++state.spanRecord;
    state.spanMinutes = 0;
    startSpanAt(now);
}

// The last save of the span, then the header read again: the next span goes to the next record.
void TickEngine::endSpan() {
    state.spanEndStamp = formatStamp(clock_.now());
    saveSpan();
    display.endTime = displayStamp(state.spanEndStamp);
    display.spentHours = spendingHours();
    state.spanOpen = false;
    period.reload();
}

void TickEngine::closeSpan() {
    showElapsed(state.spanStart);
    endSpan();
    if (!options.disabled) {
        setTray(TrayPicture::Offline);
    }
}

void TickEngine::saveRunningSpan() {
    if (state.spanOpen) {
        state.spanEndStamp = formatStamp(clock_.now());
        saveSpan();
    }
}

void TickEngine::resetSpan() {
    display.onlineStatus = "Status :";
    for (std::string* field :
         {&display.startTime, &display.adapter, &display.endTime, &display.ipAddresses,
          &display.elapsed, &display.downloaded, &display.uploaded, &display.statusLine}) {
        field->clear();
    }
    display.spentHoursVisible = display.minutePointerVisible = display.minuteScaleVisible = false;
    display.spentHours = "0";
    display.minutePointerLeft = options.pointerHome;
    state.spanMinutes = 0;
    state.pointerStep = 1;
    state.nextAlertHour = 1;
    bytes_.restart(lastReading_.downloadedCounter, lastReading_.uploadedCounter);
    takeSpanBytes();

    // The span restarts in its own record whenever the machine counts as online, so that a
    // stored span is never longer than its minutes tell.
    if (state.spanOpen && isOnline()) {
        setTray(TrayPicture::Offline);
        display.spentHoursVisible = display.minutePointerVisible = display.minuteScaleVisible =
            true;
        startSpanAt(clock_.now());
        setTray(TrayPicture::FirstClock);
    }
    display.debugNextRecord = "Next file pointer : " + std::to_string(state.spanRecord);
    writeUsedTimeDiagnostic();
    display.debugMinute = "Current minute : " + twoDigits(clock_.now().minute);
}

void TickEngine::advanceMinutePointer() {
    if (state.pointerStep >= 60) {
        state.pointerStep = 0;
    }
    display.minutePointerLeft =
        options.pointerHome +
        static_cast<int>(static_cast<float>(state.pointerStep) * options.scaleStep);
    if (state.pointerStep % 5 == 0) {
        setTray(state.pointerStep / 5 + 1);
    }
    ++state.pointerStep;
}

void TickEngine::showElapsed(const LocalDateTime& startTime) {
    const LocalDateTime now = clock_.now();
    const long long between = std::llabs(serialSeconds(now) - serialSeconds(startTime));
    const long long hours = between / 3600;
    const long long minutes = (between / 60) % 60;
    const int a = startTime.second;
    const int b = now.second;
    const int seconds = a < b ? b - a : (a == b ? 0 : b - a + 60);
    display.elapsed =
        std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

void TickEngine::toggleTestOnline() {
    testOnline = !testOnline;
    if (!state.spanOpen) {
        display.debugMinutesCounted = "Used Time , Previous Min : ";
    }
}

void TickEngine::advanceLastMinute() {
    state.lastMinute = static_cast<std::uint8_t>(state.lastMinute + 1);
    if (state.lastMinute > 60) {
        state.lastMinute = 0;
    }
}

}  // namespace kestro
