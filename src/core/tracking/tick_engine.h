#pragma once
// The once-a-second tick: it starts a new billing period when one is due, polls the network,
// decides online or offline, and keeps the online span: opens it, counts the changes of the
// clock's minute, saves its record at the seconds 0, 15, 30 and 45, and closes it. Also the
// reset of the running span and the hidden test controls of the main tab.
//
// A save that fails never stops recording. The span opens in memory at its real start whatever
// its first save does; a save that fails is tried again at the next save second, and a record
// closed while saves fail (the span's end, a record filled to 4 GiB) waits in memory and is
// written first, in order, when saving works again, so the file gets every span whole from its
// first start, at its own record number. The status line tells the failure and one box tells
// each episode (see RecordWriter). A new billing period waits until nothing waits to be written.

#include <string>
#include <utility>
#include <vector>

#include "core/ports/locale_format.h"
#include "core/store/billing_period.h"
#include "core/tracking/active_file_control.h"
#include "core/tracking/next_tick.h"
#include "core/tracking/span_bytes.h"
#include "core/tracking/tick_sources.h"
#include "core/tracking/tracking_observer.h"
#include "core/windows/tray_pictures.h"

namespace kestro {

// What the main tab shows of the tracking, as the tick, the span end and the reset leave it: the
// whole online span, also when it goes on in a second record.
struct TrackingView {
    std::string onlineStatus = "Status :";
    std::string statusLine;
    std::string periodLine;
    std::string startTime, endTime, elapsed, adapter, downloaded, uploaded, ipAddresses;
    std::string spentHours = "0";
    bool spentHoursVisible = false;
    bool minutePointerVisible = false;
    bool minuteScaleVisible = false;
    int minutePointerLeft = 0;
    int trayPicture = TrayPicture::Offline;  // the last picture the tick gave the tray icon
    std::string debugMinute, debugMinutesCounted, debugNextRecord;
};

// Options and states of other parts of the main window that the tick reads.
struct TrackingOptions {
    bool trayInUse = true;
    bool disabled = false;   // the Stop button is down
    int pointerHome = 0;     // left edge of the minute pointer at minute 0
    float scaleStep = 1.0f;  // pixels per minute on the scale
};

class TickEngine final : private StoreView, public ActiveFileControl {
  public:
    TickEngine(FileSystem& fs, Clock& clock, Dialogs& dialogs, const LocaleFormat& locale,
               const ProfileLocation& location, TickSources& sources, TrackingObserver& observer);

    // The once-a-second tick.
    void tick();
    // What the next tick is needed for, as the state is now (an hourly alert aside).
    TickNeeds tickNeeds() const;
    // The machine went offline while a span was open: its record gets this moment as its end.
    void closeSpan();
    // The program ends: the open span's record is saved with this moment as its end.
    void saveRunningSpan();
    // "&Reset" of the " Current Status " group: the fields clear, and a span that is still
    // online starts again in its own record.
    void resetSpan();
    void advanceMinutePointer();
    void showElapsed(const LocalDateTime& startTime);
    // Reads the active file's header and starts the tracker state afresh.
    void reload() { reloadPeriod(); }

    // The options of the main window that the tick reads, as they are now.
    void setOptions(const TrackingOptions& options) { options_ = options; }
    const TrackingOptions& options() const { return options_; }
    // Where the minute pointer starts and how far it moves per minute.
    void setMinuteScale(int pointerHome, float scaleStep);

    const TrackingView& view() const { return view_; }
    const TrackerState& state() const { return state_; }
    const BillingPeriod& period() const { return period_; }

    // ActiveFileControl, for the personal file dialog.
    bool replaceActiveFile(const ProfileRecord& header) override;
    void forgetActiveFile() override;
    void reloadActiveFile() override;
    void setStatusLine(const std::string& text) override { view_.statusLine = text; }
    void setPeriodLine(const std::string& text) override { view_.periodLine = text; }

    // Hidden test controls of the main tab.
    void toggleTestOnline();
    void advanceLastMinute();
    void toggleAutoMinute() { autoMinuteEnabled_ = !autoMinuteEnabled_; }
    void autoMinuteTick() { advanceLastMinute(); }
    bool autoMinuteEnabled() const { return autoMinuteEnabled_; }
    bool testOnline() const { return testOnline_; }

    // Counts the times the user chose, created or let go of the active file: what was known of
    // the file before may no longer hold.
    std::uint64_t fileChanges() const { return fileChanges_; }

  private:
    friend class TickEngineTestPeer;  // tests put the engine into states a tick rarely reaches

    void setFilePointerText(const std::string& text) override { view_.debugNextRecord = text; }
    void refreshFileList(const std::string& folder) override;

    bool isOnline();
    void animateOnlineStatus();
    void showSpanFields();
    void openSpan();
    void countMinuteChange(const LocalDateTime& now);
    void countAndSave();
    void endSpan();
    void continueSpanInNextRecord();
    void startSpanAt(const LocalDateTime& now);
    ProfileRecord currentRecord() const;
    bool saveSpan();
    bool saveRecords(bool withOpenRecord);
    FsStatus writeNumbered(const std::int32_t& recordNumber, const ProfileRecord& record);
    void closeRecord();
    void reloadPeriod();
    void forgetUnsavedRecords();
    static std::int32_t recordAfter(std::int32_t recordNumber);
    std::string noFileStatus() const;
    void takeSpanBytes();
    void setTray(int picture);
    std::string displayStamp(const std::string& stamp) const;
    std::string spendingHours() const;
    void writeUsedTimeDiagnostic();

    Clock& clock_;
    const ProfileLocation& location_;
    const LocaleFormat& locale_;
    TickSources& sources_;
    TrackingObserver& observer_;
    TrackerState state_;
    TrackingView view_;
    TrackingOptions options_;
    RecordWriter writer_;
    Backups backups_;
    BillingPeriod period_;
    NetworkReading lastReading_;
    SpanBytes bytes_;
    ByteRatePeak ratePeak_;  // how soon the record can fill
    // Closed records whose save failed, oldest first, with their record numbers.
    struct UnsavedRecord {
        std::int32_t number;
        ProfileRecord record;
    };
    std::vector<UnsavedRecord> unsaved_;
    bool autoMinuteEnabled_ = false;
    bool testOnline_ = false;
    std::uint64_t fileChanges_ = 0;
};

}  // namespace kestro
