#include "core/tracking/tick_engine.h"

#include <cmath>
#include <cstdlib>

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

namespace {

// A status word after the blank that sets it off from its label. Built by appending: GCC 12 at
// -O3 gives a false overlap warning (-Wrestrict) for a literal put in front of a temporary.
std::string statusWord(const std::string& word) {
    std::string text(1, ' ');
    text += word;
    return text;
}

}  // namespace

TickEngine::TickEngine(FileSystem& fs, Clock& clock, Dialogs& dialogs, const LocaleFormat& locale,
                       const ProfileLocation& location, TickSources& sources,
                       TrackingObserver& observer)
    : clock_(clock),
      location_(location),
      locale_(locale),
      sources_(sources),
      observer_(observer),
      writer_(StoreContext{fs, clock, dialogs, *this, location}),
      backups_(StoreContext{fs, clock, dialogs, *this, location}),
      period_(StoreContext{fs, clock, dialogs, *this, location}, state_, writer_, backups_) {}

void TickEngine::setMinuteScale(int pointerHome, float scaleStep) {
    options_.pointerHome = pointerHome;
    options_.scaleStep = scaleStep;
    view_.minutePointerLeft = pointerHome;
}

bool TickEngine::replaceActiveFile(const ProfileRecord& header) {
    // Records that wait for the old file go into it, where they can, before it becomes a backup.
    if (state_.headerValid && !unsaved_.empty()) {
        saveRecords(false);
    }
    ++fileChanges_;
    return period_.replaceActiveFile(header);
}

void TickEngine::forgetActiveFile() {
    ++fileChanges_;
    state_.headerValid = false;
    state_.spanOpen = false;
    forgetUnsavedRecords();
}

void TickEngine::reloadActiveFile() {
    // A file the user chose is read afresh: nothing known of the old one stands in for it.
    state_.headerValid = false;
    ++fileChanges_;
    forgetUnsavedRecords();
    period_.allowRolloverAgain();
    reloadPeriod();
}

// The user chose another file: what waited for the old one is not written into the new one.
void TickEngine::forgetUnsavedRecords() {
    unsaved_.clear();
    writer_.forgetFailures();
}

void TickEngine::reloadPeriod() {
    period_.reload();
    // Records still waiting to be written come before the next span.
    if (state_.headerValid && !unsaved_.empty()) {
        state_.spanRecord = recordAfter(unsaved_.back().number);
    }
}

void TickEngine::refreshFileList(const std::string& folder) {
    observer_.fileListChanged(folder);
}

void TickEngine::setTray(int picture) {
    if (!options_.trayInUse) {
        return;
    }
    view_.trayPicture = picture;
    observer_.trayPictureChanged(picture);
}

std::string TickEngine::displayStamp(const std::string& stamp) const {
    return shortDateOf(copyText(stamp, 1, 10), locale_) + std::string(copyText(stamp, 11, 25));
}

// Without a valid file the status line says so, or why the file could not be read.
std::string TickEngine::noFileStatus() const {
    if (!writer_.failureStatus().empty()) {
        return writer_.failureStatus();
    }
    return location_.nameRefused ? texts::decode(texts::RefusedFileNameStatus)
                                 : texts::decode(texts::NoFileStatus);
}

std::int32_t TickEngine::recordAfter(std::int32_t recordNumber) {
    return recordNumber == kUnknownRecordNumber ? kUnknownRecordNumber : recordNumber + 1;
}

std::string TickEngine::spendingHours() const {
    return std::to_string(state_.spanMinutes / 60);
}

void TickEngine::writeUsedTimeDiagnostic() {
    view_.debugMinutesCounted = "Used Time , Previous Min : " + std::to_string(state_.spanMinutes) +
                                "," + std::to_string(state_.lastMinute);
}

bool TickEngine::isOnline() {
    return sources_.anySourceUp();
}

void TickEngine::tick() {
    if (!state_.headerValid && period_.headerUnreadable() && isSaveSecond(clock_.now().second)) {
        reloadPeriod();
    }
    // A new period waits until every record of the old one is on disk.
    if (state_.headerValid && unsaved_.empty() && !writer_.saveFailing()) {
        period_.startNewPeriodIfDue();
    }
    // Records closed while saves failed are tried again at every save second, online or not.
    if (state_.headerValid && !state_.spanOpen && !unsaved_.empty() &&
        isSaveSecond(clock_.now().second)) {
        saveRecords(false);
    }
    view_.debugMinute = "Current minute : " + twoDigits(clock_.now().minute);
    lastReading_ = sources_.pollNetwork();
    state_.adapterOnline = lastReading_.adapterOnline;
    if (state_.spanOpen) {
        bytes_.update(lastReading_.counters);
        takeSpanBytes();
        ratePeak_.note(std::max(bytes_.received(), bytes_.sent()), serialSeconds(clock_.now()));
    }

    if (!isOnline()) {
        view_.onlineStatus = statusWord(texts::decode(texts::OfflineStatus));
        if (!state_.headerValid) {
            setStatusLine(noFileStatus());
        } else {
            if (!state_.inPeriod) {
                setStatusLine(texts::decode(texts::NotInPeriodStatus));
            }
            if (state_.spanOpen) {
                closeSpan();
            }
        }
        return;
    }
    animateOnlineStatus();
    if (!state_.headerValid) {
        setStatusLine(noFileStatus());
        return;
    }
    if (!sources_.spanIsRecorded()) {
        setStatusLine(texts::decode(texts::NotRecordedStatus));
        if (state_.spanOpen) {
            closeSpan();
        }
        return;
    }
    if (!state_.inPeriod) {
        setStatusLine(texts::decode(texts::NotInPeriodStatus));
        if (state_.spanOpen) {
            endSpan();
        }
        return;
    }
    if (state_.spanOpen) {
        showSpanFields();
    }
    sources_.checkHourlyAlert(state_, view_.downloaded, view_.uploaded);
    if (!state_.spanOpen) {
        openSpan();
        return;
    }
    countAndSave();
}

// The save seconds while anything is to be saved or read again; every second while the record
// may fill before the next save second, so that it goes on in the next record at the second
// it fills.
TickNeeds TickEngine::tickNeeds() const {
    const bool newPeriodDue = state_.headerValid && !state_.nextPeriodDate.empty() &&
                              formatDate(clock_.now()) >= state_.nextPeriodDate;
    TickNeeds needs;
    needs.saveSeconds = state_.spanOpen || !unsaved_.empty() || writer_.saveFailing() ||
                        newPeriodDue || (!state_.headerValid && period_.headerUnreadable());
    needs.nextSecond =
        state_.spanOpen && ratePeak_.mayPass(std::max(bytes_.received(), bytes_.sent()),
                                             SpanBytes::kFieldMax, kSecondsBetweenSaves);
    return needs;
}

void TickEngine::animateOnlineStatus() {
    const std::string text = statusWord(texts::decode(texts::OnlineStatus));
    static constexpr const char* kDots[] = {"", ".", "..", "..."};
    if (state_.statusDots >= 4) {
        state_.statusDots = 0;
    } else {
        view_.onlineStatus = text + kDots[state_.statusDots];
    }
    ++state_.statusDots;
}

void TickEngine::showSpanFields() {
    showElapsed(state_.spanStart);
    view_.adapter = lastReading_.adapterText;
    view_.downloaded = friendlyBytes(bytes_.spanReceived(), locale_);
    view_.uploaded = friendlyBytes(bytes_.spanSent(), locale_);
    view_.ipAddresses = lastReading_.ipText;
}

void TickEngine::takeSpanBytes() {
    state_.spanDownloaded =
        static_cast<std::uint32_t>(std::min(bytes_.received(), SpanBytes::kFieldMax));
    state_.spanUploaded = static_cast<std::uint32_t>(std::min(bytes_.sent(), SpanBytes::kFieldMax));
}

ProfileRecord TickEngine::currentRecord() const {
    return makeSpanRecord(state_.spanDownloaded, state_.spanUploaded, state_.spanStartStamp,
                          state_.spanEndStamp, state_.recordMinutes);
}

bool TickEngine::saveSpan() {
    return saveRecords(true);
}

// Closed records that wait go first, oldest first, so that no record leaves a gap; the open
// span's record follows. The first failure stops the round: everything stays for the next save.
bool TickEngine::saveRecords(bool withOpenRecord) {
    FsStatus status;
    while (status.ok() && !unsaved_.empty()) {
        status = writeNumbered(unsaved_.front().number, unsaved_.front().record);
        if (status.ok()) {
            unsaved_.erase(unsaved_.begin());
        }
    }
    if (status.ok() && withOpenRecord) {
        status = writeNumbered(state_.spanRecord, currentRecord());
    }
    // The last step: a box lets ticks run under it, and they find the state complete.
    if (status.ok()) {
        writer_.reportSaveWorked();
    } else {
        writer_.reportSaveFailure(status);
    }
    return status.ok();
}

// A record whose number is unknown goes to the end of the file as it is now, and those after
// it follow; an existing record is never written over.
FsStatus TickEngine::writeNumbered(const std::int32_t& recordNumber, const ProfileRecord& record) {
    if (recordNumber == kUnknownRecordNumber) {
        std::int32_t end = 0;
        if (FsStatus counted = writer_.countRecords(end); !counted.ok()) {
            return counted;
        }
        for (UnsavedRecord& waiting : unsaved_) {
            if (waiting.number == kUnknownRecordNumber) {
                waiting.number = end++;
            }
        }
        if (state_.spanRecord == kUnknownRecordNumber) {
            state_.spanRecord = end;
        }
    }
    return writer_.writeSpan(record, recordNumber);
}

// The current record is complete: it waits to be written, and the span's next record (or the
// next span) gets the number after it.
void TickEngine::closeRecord() {
    unsaved_.push_back({state_.spanRecord, currentRecord()});
    observer_.recordClosed(unsaved_.back().record);
    state_.spanRecord = recordAfter(state_.spanRecord);
}

void TickEngine::startSpanAt(const LocalDateTime& now) {
    state_.lastMinute = static_cast<std::uint8_t>(now.minute);
    view_.endTime.clear();
    state_.spanStart = now;
    state_.spanStartStamp = formatStamp(now);
    state_.spanEndStamp = state_.spanStartStamp;
    state_.recordMinutes = 0;
    view_.startTime = displayStamp(state_.spanStartStamp);
    view_.spentHours = spendingHours();
    saveSpan();
}

// The span opens in memory at its real start, whatever its first save does: a save that fails
// is tried again at the next save second.
void TickEngine::openSpan() {
    setTray(TrayPicture::Offline);
    setStatusLine("");
    view_.spentHoursVisible = view_.minutePointerVisible = view_.minuteScaleVisible = true;
    view_.minutePointerLeft = options_.pointerHome;
    bytes_.restart(lastReading_.counters);
    takeSpanBytes();
    state_.spanOpen = true;
    startSpanAt(clock_.now());
    setTray(TrayPicture::FirstClock);
}

void TickEngine::countMinuteChange(const LocalDateTime& now) {
    if (now.minute != state_.lastMinute) {
        ++state_.spanMinutes;
        ++state_.recordMinutes;
        state_.lastMinute = static_cast<std::uint8_t>(now.minute);
        advanceMinutePointer();
        view_.spentHours = spendingHours();
        writeUsedTimeDiagnostic();
    }
}

void TickEngine::countAndSave() {
    const LocalDateTime now = clock_.now();
    countMinuteChange(now);
    if (bytes_.overflowsRecord()) {
        continueSpanInNextRecord();
        return;
    }
    if (isSaveSecond(now.second)) {
        state_.spanEndStamp = formatStamp(now);
        saveSpan();
    }
}

// A record's byte fields hold 4 GiB at the most: the record is closed with what fits and the
// span goes on in the next record, so no byte is lost from the totals. For the user it is the
// same span: its start, time, bytes, hours and alerts go on from its first start.
void TickEngine::continueSpanInNextRecord() {
    const std::string now = formatStamp(clock_.now());
    state_.spanEndStamp = now;
    closeRecord();
    bytes_.carryOverflow();
    takeSpanBytes();
    state_.recordMinutes = 0;
    state_.spanStartStamp = now;
    state_.spanEndStamp = now;
    saveSpan();
}

// The last save of the span, then the header read again: the next span goes to the next record.
// A last save that fails keeps the record waiting; the next save writes it first.
// A span that ends, or is saved, in a minute the tick has not counted yet counts that minute
// change first: its minutes are always the changes between its own stamps.
void TickEngine::endSpan() {
    const LocalDateTime now = clock_.now();
    countMinuteChange(now);
    state_.spanEndStamp = formatStamp(now);
    view_.endTime = displayStamp(state_.spanEndStamp);
    view_.spentHours = spendingHours();
    state_.spanOpen = false;
    closeRecord();
    saveRecords(false);
    reloadPeriod();
}

void TickEngine::closeSpan() {
    showElapsed(state_.spanStart);
    endSpan();
    if (!options_.disabled) {
        setTray(TrayPicture::Offline);
    }
}

void TickEngine::saveRunningSpan() {
    if (state_.spanOpen) {
        const LocalDateTime now = clock_.now();
        countMinuteChange(now);
        state_.spanEndStamp = formatStamp(now);
        saveSpan();
    } else if (!unsaved_.empty()) {
        saveRecords(false);
    }
}

void TickEngine::resetSpan() {
    view_.onlineStatus = "Status :";
    for (std::string* field :
         {&view_.startTime, &view_.adapter, &view_.endTime, &view_.ipAddresses, &view_.elapsed,
          &view_.downloaded, &view_.uploaded, &view_.statusLine}) {
        field->clear();
    }
    view_.spentHoursVisible = view_.minutePointerVisible = view_.minuteScaleVisible = false;
    view_.spentHours.assign(1, '0');  // not from a literal: the same false -Wrestrict
    view_.minutePointerLeft = options_.pointerHome;
    state_.spanMinutes = 0;
    state_.recordMinutes = 0;
    state_.pointerStep = 1;
    state_.nextAlertHour = 1;
    bytes_.restart(lastReading_.counters);
    takeSpanBytes();

    // The span restarts in its own record whenever the machine counts as online, so that a
    // stored span is never longer than its minutes tell.
    if (state_.spanOpen && isOnline()) {
        setTray(TrayPicture::Offline);
        view_.spentHoursVisible = view_.minutePointerVisible = view_.minuteScaleVisible = true;
        startSpanAt(clock_.now());
        setTray(TrayPicture::FirstClock);
    }
    view_.debugNextRecord = "Next file pointer : " + std::to_string(state_.spanRecord);
    writeUsedTimeDiagnostic();
    view_.debugMinute = "Current minute : " + twoDigits(clock_.now().minute);
}

void TickEngine::advanceMinutePointer() {
    if (state_.pointerStep >= 60) {
        state_.pointerStep = 0;
    }
    view_.minutePointerLeft =
        options_.pointerHome +
        static_cast<int>(static_cast<float>(state_.pointerStep) * options_.scaleStep);
    if (state_.pointerStep % 5 == 0) {
        setTray(state_.pointerStep / 5 + 1);
    }
    ++state_.pointerStep;
}

void TickEngine::showElapsed(const LocalDateTime& startTime) {
    const LocalDateTime now = clock_.now();
    const long long between = std::llabs(serialSeconds(now) - serialSeconds(startTime));
    const long long hours = between / 3600;
    const long long minutes = (between / 60) % 60;
    const int a = startTime.second;
    const int b = now.second;
    const int seconds = a < b ? b - a : (a == b ? 0 : b - a + 60);
    view_.elapsed =
        std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

void TickEngine::toggleTestOnline() {
    testOnline_ = !testOnline_;
    if (!state_.spanOpen) {
        view_.debugMinutesCounted = "Used Time , Previous Min : ";
    }
}

void TickEngine::advanceLastMinute() {
    state_.lastMinute = static_cast<std::uint8_t>(state_.lastMinute + 1);
    if (state_.lastMinute > 60) {
        state_.lastMinute = 0;
    }
}

}  // namespace kestro
