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
    if (!options.TrayInUse) {
        return;
    }
    display.trayPicture = picture;
    if (onTrayPicture) {
        onTrayPicture(picture);
    }
}

std::string TickEngine::displayStamp(const std::string& stamp) const {
    return YMD_To_ShortDate(copyText(stamp, 1, 10), locale_) + std::string(copyText(stamp, 11, 25));
}

std::string TickEngine::spendingHours() const {
    return std::to_string(state.SpanMinutes / 60);
}

void TickEngine::writeUsedTimeDiagnostic() {
    display.lblTest_UsedTimeNPrevMin =
        "Used Time , Previous Min : " + std::to_string(state.SpanMinutes) + "," +
        std::to_string(state.LastMinute);
}

bool TickEngine::isOnline() {
    return (options.RasMode && sources_.IsConnected()) ||
           (options.ListMode && lastReading_.adapterOnline);
}

void TickEngine::MainTimerTimer() {
    if (state.HeaderValid) {
        period.StartNewPeriodIfDue();
    }
    display.lblTest_CurMin = "Current minute : " + twoDigits(clock_.now().minute);
    lastReading_ = sources_.PollNetworkStatus();
    state.AdapterOnline = lastReading_.adapterOnline;
    if (state.SpanOpen) {
        bytes_.update(lastReading_.receivedCounter, lastReading_.sentCounter);
        takeSpanBytes();
    }

    if (!isOnline()) {
        display.lblOnlineStatus = " " + texts::decode(texts::OfflineStatus);
        if (!state.HeaderValid) {
            setStatusLine(texts::decode(texts::NoFileStatus));
        } else {
            if (!state.InPeriod) {
                setStatusLine(texts::decode(texts::NotInPeriodStatus));
            }
            if (state.SpanOpen) {
                CloseOnlineSpan();
            }
        }
        return;
    }
    animateOnlineStatus();
    if (!state.HeaderValid) {
        setStatusLine(texts::decode(texts::NoFileStatus));
        return;
    }
    if (!sources_.Checked_PhoneBook_IsOn() && !options.AlwaysRecord) {
        setStatusLine(texts::decode(texts::NotRecordedStatus));
        if (state.SpanOpen) {
            CloseOnlineSpan();
        }
        return;
    }
    if (!state.InPeriod) {
        setStatusLine(texts::decode(texts::NotInPeriodStatus));
        if (state.SpanOpen) {
            endSpan();
        }
        return;
    }
    if (state.SpanOpen) {
        showSpanFields();
    }
    sources_.CheckHourlyAlert(state, display.edReceived, display.edSent);
    if (!state.SpanOpen) {
        openSpan();
        return;
    }
    countAndSave();
}

void TickEngine::animateOnlineStatus() {
    const std::string text = " " + texts::decode(texts::OnlineStatus);
    static constexpr const char* kDots[] = {"", ".", "..", "..."};
    if (state.StatusDots >= 4) {
        state.StatusDots = 0;
    } else {
        display.lblOnlineStatus = text + kDots[state.StatusDots];
    }
    ++state.StatusDots;
}

void TickEngine::showSpanFields() {
    ShowElapsed(state.SpanStartTime);
    display.edAdapter = lastReading_.adapterText;
    display.edReceived = BytesToFriendlyString(state.BytesReceived, locale_);
    display.edSent = BytesToFriendlyString(state.BytesSent, locale_);
    display.edIP = lastReading_.ipText;
}

void TickEngine::takeSpanBytes() {
    state.BytesReceived =
        static_cast<std::uint32_t>(std::min(bytes_.received(), SpanBytes::kFieldMax));
    state.BytesSent = static_cast<std::uint32_t>(std::min(bytes_.sent(), SpanBytes::kFieldMax));
}

void TickEngine::saveSpan() {
    writer.SaveProfileInfo(
        makeSpanRecord(state.BytesReceived, state.BytesSent, state.SpanStartStamp,
                       state.SpanEndStamp, state.SpanMinutes),
        false, state.FilePointer);
}

void TickEngine::startSpanAt(const LocalDateTime& now) {
    state.LastMinute = static_cast<std::uint8_t>(now.minute);
    display.edEndTime.clear();
    state.SpanStartTime = now;
    state.SpanStartStamp = formatStamp(now);
    state.SpanEndStamp = state.SpanStartStamp;
    saveSpan();
    display.edStartTime = displayStamp(state.SpanStartStamp);
    display.lblSpendingHour = spendingHours();
}

void TickEngine::openSpan() {
    setTray(TrayPicture::Offline);
    setStatusLine("");
    display.lblSpendingHourVisible = display.imgPointerVisible = display.imgScaleVisible = true;
    display.imgPointerLeft = options.pointerHome;
    bytes_.restart(lastReading_.receivedCounter, lastReading_.sentCounter);
    takeSpanBytes();
    startSpanAt(clock_.now());
    setTray(TrayPicture::FirstClock);
    state.SpanOpen = true;
}

void TickEngine::countAndSave() {
    const LocalDateTime now = clock_.now();
    if (now.minute != state.LastMinute) {
        ++state.SpanMinutes;
        state.LastMinute = static_cast<std::uint8_t>(now.minute);
        MoveimgPointer();
        display.lblSpendingHour = spendingHours();
        writeUsedTimeDiagnostic();
    }
    if (bytes_.overflowsRecord()) {
        continueSpanInNextRecord();
        return;
    }
    if (now.second % 15 == 0) {
        state.SpanEndStamp = formatStamp(now);
        saveSpan();
    }
}

// A record's byte fields hold 4 GiB at the most: the span's record is closed with what fits
// and the span goes on in the next record, so no byte is lost from the totals.
void TickEngine::continueSpanInNextRecord() {
    const LocalDateTime now = clock_.now();
    state.SpanEndStamp = formatStamp(now);
    saveSpan();
    bytes_.carryOverflow();
    takeSpanBytes();
    ++state.FilePointer;
    state.SpanMinutes = 0;
    startSpanAt(now);
}

// The last save of the span, then the header read again: the next span goes to the next record.
void TickEngine::endSpan() {
    state.SpanEndStamp = formatStamp(clock_.now());
    saveSpan();
    display.edEndTime = displayStamp(state.SpanEndStamp);
    display.lblSpendingHour = spendingHours();
    state.SpanOpen = false;
    period.UserProfileInitial(0);
}

void TickEngine::CloseOnlineSpan() {
    ShowElapsed(state.SpanStartTime);
    endSpan();
    if (!options.StopDown) {
        setTray(TrayPicture::Offline);
    }
}

void TickEngine::SaveRunningSpan() {
    if (state.SpanOpen) {
        state.SpanEndStamp = formatStamp(clock_.now());
        saveSpan();
    }
}

void TickEngine::btnResetDataClick() {
    display.lblOnlineStatus = "Status :";
    for (std::string* field :
         {&display.edStartTime, &display.edAdapter, &display.edEndTime, &display.edIP,
          &display.edElapsed, &display.edReceived, &display.edSent, &display.lblStatusBar}) {
        field->clear();
    }
    display.lblSpendingHourVisible = display.imgPointerVisible = display.imgScaleVisible = false;
    display.lblSpendingHour = "0";
    display.imgPointerLeft = options.pointerHome;
    state.SpanMinutes = 0;
    state.PointerStep = 1;
    state.NextAlertHour = 1;
    bytes_.restart(lastReading_.receivedCounter, lastReading_.sentCounter);
    takeSpanBytes();

    // The span restarts in its own record whenever the machine counts as online, so that a
    // stored span is never longer than its minutes tell.
    if (state.SpanOpen && isOnline()) {
        setTray(TrayPicture::Offline);
        display.lblSpendingHourVisible = display.imgPointerVisible = display.imgScaleVisible = true;
        startSpanAt(clock_.now());
        setTray(TrayPicture::FirstClock);
    }
    display.lblTest_FilePointer = "Next file pointer : " + std::to_string(state.FilePointer);
    writeUsedTimeDiagnostic();
    display.lblTest_CurMin = "Current minute : " + twoDigits(clock_.now().minute);
}

void TickEngine::MoveimgPointer() {
    if (state.PointerStep >= 60) {
        state.PointerStep = 0;
    }
    display.imgPointerLeft =
        options.pointerHome +
        static_cast<int>(static_cast<float>(state.PointerStep) * options.scaleStep);
    if (state.PointerStep % 5 == 0) {
        setTray(state.PointerStep / 5 + 1);
    }
    ++state.PointerStep;
}

void TickEngine::ShowElapsed(const LocalDateTime& startTime) {
    const LocalDateTime now = clock_.now();
    const long long between = std::llabs(serialSeconds(now) - serialSeconds(startTime));
    const long long hours = between / 3600;
    const long long minutes = (between / 60) % 60;
    const int a = startTime.second;
    const int b = now.second;
    const int seconds = a < b ? b - a : (a == b ? 0 : b - a + 60);
    display.edElapsed =
        std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

void TickEngine::Button1Click() {
    testOnline = !testOnline;
    if (!state.SpanOpen) {
        display.lblTest_UsedTimeNPrevMin = "Used Time , Previous Min : ";
    }
}

void TickEngine::Button2Click() {
    state.LastMinute = static_cast<std::uint8_t>(state.LastMinute + 1);
    if (state.LastMinute > 60) {
        state.LastMinute = 0;
    }
}

}  // namespace kestro
