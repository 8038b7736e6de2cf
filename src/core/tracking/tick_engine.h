#pragma once
// The once-a-second tick: it starts a new billing period when one is due, polls the network,
// decides online or offline, and keeps the online span: opens it, counts the changes of the
// clock's minute, saves its record at the seconds 0, 15, 30 and 45, and closes it. Also the
// reset of the running span and the hidden test controls of the main tab.

#include <functional>
#include <string>

#include "core/ports/locale_format.h"
#include "core/settings/tray_pictures.h"
#include "core/store/billing_period.h"
#include "core/tracking/span_bytes.h"
#include "core/tracking/tick_sources.h"

namespace kestro {

// What the main tab shows of the tracking, as the tick, the span end and the reset leave it.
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
    bool dialupMode = true;
    bool listMode = false;
    bool trayInUse = true;
    bool alwaysRecord = true;  // "Always record data for all"
    bool disabled = false;     // the Stop button is down
    int pointerHome = 0;       // left edge of the minute pointer at minute 0
    float scaleStep = 1.0f;    // pixels per minute on the scale
};

class TickEngine final : private StoreView {
  public:
    TickEngine(FileSystem& fs, Clock& clock, Dialogs& dialogs, const LocaleFormat& locale,
               const ProfileLocation& location, TickSources& sources);

    void tick();
    void closeSpan();
    // The program ends: the open span's record is saved with this moment as its end.
    void saveRunningSpan();
    void resetSpan();
    void advanceMinutePointer();
    void showElapsed(const LocalDateTime& startTime);

    // Hidden test controls.
    void toggleTestOnline();
    void advanceLastMinute();
    void toggleAutoMinute() { autoMinuteEnabled = !autoMinuteEnabled; }
    void autoMinuteTick() { advanceLastMinute(); }
    bool autoMinuteEnabled = false;
    bool testOnline = false;

    TrackerState state;
    TrackingView display;
    TrackingOptions options;
    RecordWriter writer;
    Backups backups;
    BillingPeriod period;

    // Called when the summary tab's file list must be built again for a folder.
    std::function<void(const std::string& folder)> onRefreshFileList;
    // Called when the tray icon's picture changes.
    std::function<void(int picture)> onTrayPicture;

  private:
    void setStatusLine(const std::string& text) override { display.statusLine = text; }
    void setPeriodLine(const std::string& text) override { display.periodLine = text; }
    void setFilePointerText(const std::string& text) override { display.debugNextRecord = text; }
    void refreshFileList(const std::string& folder) override;

    bool isOnline();
    void animateOnlineStatus();
    void showSpanFields();
    void openSpan();
    void countAndSave();
    void endSpan();
    void continueSpanInNextRecord();
    void startSpanAt(const LocalDateTime& now);
    void saveSpan();
    void takeSpanBytes();
    void setTray(int picture);
    std::string displayStamp(const std::string& stamp) const;
    std::string spendingHours() const;
    void writeUsedTimeDiagnostic();

    Clock& clock_;
    const LocaleFormat& locale_;
    TickSources& sources_;
    NetworkReading lastReading_;
    SpanBytes bytes_;
};

}  // namespace kestro
