/*
 * Builds the program's models and drives them through start-up, the timer tick and shutdown saves.
 * The constructor hands each model the ports it needs, and hands it this object through its
 * private peer interfaces. Start takes the single-instance lock, then loads every model's settings
 * and runs a first update. Each tick copies the window options into the engine, advances tracking,
 * and then updates the caps, application usage, export and household figures in that order. A cap
 * warning raised during an update is parked in capWarning_ and shown afterwards in one alert,
 * together with any hang-up reason.
 */
#include "core/program/program_model.h"

#include <utility>

#include "core/text/stored_texts.h"
#include "core/windows/main_menus.h"

namespace kestro {

namespace {

// Copies each kTrayMenu caption in table order, so the tray menu starts with those items before
// the dial-up model is given it.
std::vector<std::string> trayMenuCaptions() {
    std::vector<std::string> captions;
    for (const MenuItem& item : kTrayMenu) {
        captions.emplace_back(item.caption);
    }
    return captions;
}

}  // namespace

// Members are built in header declaration order, which this list follows, so each one gets only
// members already constructed; reordering fields in the header would break that. Models given
// *this receive a partly built object and can store it, but must not call back while constructing.
ProgramModel::ProgramModel(ProgramPorts ports, ProgramSetup setup)
    : ports_(ports),
      setup_(std::move(setup)),
      keys_(SettingsKeys::decode()),
      settings_(ports_.settings, keys_),
      runAtLogon_(ports_.settings, ports_.fs, ports_.dialogs),
      selection_(ports_.net, settings_, setup_.legacyWindows),
      trayMenu_(trayMenuCaptions()),
      main_(settings_, runAtLogon_, ports_.dialogs, *this,
            MainWindowSetup{setup_.programFolder, setup_.separator, setup_.designedTop,
                            setup_.designedLeft, setup_.programFile, setup_.noticesByDefault}),
      dial_(ports_.ras, ports_.dialogs, *this, trayMenu_),
      dialupSource_(ports_.net, dial_),
      tickedSource_(ports_.net, selection_.checkedAdapters(), &dial_.controls().entries.items),
      sources_(selection_.alwaysRecordBox()),
      alertHost_(ports_.alertWindows, main_.alerts(), ports_.notifier),
      alertSound_(ports_.fs, ports_.sound, setup_.programFolder, alertHost_, *this),
      alertWindows_(ports_.clock, alertSound_),
      hourlyAlert_(main_.alerts(), alertSound_, alertWindows_, alertHost_),
      engine_(ports_.fs, ports_.clock, ports_.dialogs, ports_.locale, main_.profile(), *this,
              *this),
      capAlert_(main_.alerts(), alertSound_, alertWindows_, alertHost_),
      caps_(settings_, ports_.fs, ports_.clock, ports_.locale,
            [this](const std::string& message) { capWarning_ = message; }),
      export_(settings_, {ports_.fs, ports_.clock, ports_.timeZone, ports_.readAppUsage},
              setup_.machineName),
      household_(settings_, ports_.fs, ports_.clock, ports_.locale, setup_.machineName,
                 [this](const std::string& message) { capAlert_.raise(message); }),
      metered_(settings_, ports_.metered),
      capHangUp_(settings_),
      folderHistory_(settings_, ports_.fs, ports_.dialogs),
      summaryTab_(ports_.fs, ports_.locale, ports_.dialogs, main_.profile()),
      history_(ports_.fs, ports_.locale),
      appHistory_(ports_.fs, ports_.locale, ports_.readAppUsage),
      profileDialog_(ProfileContext{ports_.fs, ports_.clock, ports_.dialogs, settings_,
                                    main_.profile(), engine_}),
      appUsage_(settings_, ports_.appUsage, main_.profile(), ports_.dialogs) {
    // Runs after every member exists, because the predicates it registers capture selection_. Play
    // failures of the alert sound then go to the engine's status line.
    registerOnlineSources();
    alertSound_.whenPlayFails([this](const std::string& text) { engine_.setStatusLine(text); });
}

// Each kind of online, with the choice that switches it on.
void ProgramModel::registerOnlineSources() {
    // Each source is paired with a predicate that is asked later, so changing the watch mode takes
    // effect without registering again.
    sources_.add(dialupSource_, [this] { return selection_.watches(WatchMode::Dialup); });
    sources_.add(tickedSource_, [this] { return selection_.watches(WatchMode::FromList); });
    for (const PlatformSource& added : ports_.addedSources) {
        // The option is captured by value, so the lambda keeps its own copy.
        sources_.add(*added.source,
                     [this, option = added.option] { return selection_.countsSource(option); });
    }
}

bool ProgramModel::start() {
    // On failure nothing has been loaded or started.
    if (!takeInstanceLock()) {
        return false;
    }
    startTracking();
    return true;
}

bool ProgramModel::takeInstanceLock() {
    // Only HeldByAnother stops start-up; any other result lets it go on.
    if (ports_.instanceLock.acquire(texts::decode(texts::MutexName)) ==
        InstanceLockResult::HeldByAnother) {
        ports_.dialogs.beep();
        ports_.dialogs.showInformation("Qor Kestro v3.2 " +
                                       texts::decode(texts::AlreadyRunningMessage));
        // Lets the front end tell this exit apart from a normal one.
        anotherCopyRuns_ = true;
        return false;
    }
    return true;
}

void ProgramModel::startTracking() {
    engine_.setMinuteScale(setup_.pointerHome, setup_.scaleStep);
    sources_.poll();  // before the dial-up window exists: no phone-book names yet
    // Every setting is loaded before syncTrackingOptions and engine_.reload, so the engine starts
    // with the current options. The caps update only after reload, and export and household only
    // after the caps, because each reads the one before it.
    main_.loadSettings();
    caps_.loadSettings();
    export_.loadSettings();
    household_.loadSettings();
    metered_.loadSettings();
    capHangUp_.loadSettings();
    appUsage_.loadSettings();
    selection_.loadAlwaysRecordSetting();
    selection_.loadWatchModeSetting();
    selection_.loadTunnelSetting();
    syncTrackingOptions();
    engine_.reload();
    updateCaps();
    export_.update(engine_, caps_, main_.profile());
    household_.update(caps_, main_.profile());
    main_.enableTick();

    // The phone book is attached only after dial_.start, and the adapter list is rebuilt last, so
    // the selection sees the entries' names.
    dial_.start();
    selection_.attachPhoneBook(&dial_.controls().entries.items);
    selection_.rebuildAdapterList();
}

void ProgramModel::syncTrackingOptions() {
    TrackingOptions o = engine_.options();
    // The engine keeps its own copy of the options, so the tray and Disabled flags are copied from
    // the main window before each step that uses them.
    o.trayInUse = main_.trayInUse();
    o.disabled = main_.disabled();
    engine_.setOptions(o);
}

void ProgramModel::tick() {
    syncTrackingOptions();
    // The caps read the state this tick leaves, and export and household read the updated caps.
    engine_.tick();
    updateCaps();
    appUsage_.tick();
    export_.update(engine_, caps_, main_.profile());
    household_.update(caps_, main_.profile());
}

// An hourly alert falls due at the tick after the minute that completes the hour.
int ProgramModel::secondsUntilNextTick() const {
    TickNeeds needs = engine_.tickNeeds();
    const TrackerState& s = engine_.state();
    // Asks for a tick next second when an hourly alert is due in an open span, on top of anything
    // the engine itself needs.
    needs.nextSecond = needs.nextSecond || (s.spanOpen && main_.alerts().alertEveryHour() &&
                                            hourlyAlertDue(s.spanMinutes, s.nextAlertHour));
    needs.lookIn = appUsage_.secondsUntilLook();
    return kestro::secondsUntilNextTick(needs, ports_.clock.now());
}

// The caps follow the tick; the metered state follows the first adapter counted while online.
void ProgramModel::updateCaps() {
    caps_.update(engine_, main_.profile());
    const NetworkReading& reading = sources_.reading();
    // Takes the text up to the first comma; for example "eth0, wlan0" gives "eth0". With no comma,
    // find returns npos and substr takes the whole text. The result is empty while offline.
    const std::string counted = reading.adapterOnline
                                    ? reading.adapterText.substr(0, reading.adapterText.find(','))
                                    : std::string();
    metered_.update(counted, caps_.use(), caps_.caps());
    // Only a dial-up connection that is counted: never an adapter the program only watches.
    const bool countsDialup = selection_.dialupMode() && dial_.isConnected();
    // Takes the warning out and leaves capWarning_ empty, so each warning is raised once.
    std::string alert = std::exchange(capWarning_, {});
    if (const std::optional<std::string> why =
            capHangUp_.check(countsDialup ? dial_.connectedEntry() : std::string(), caps_.use(),
                             caps_.caps(), ports_.locale)) {
        dial_.disconnectFromTray();
        // The blank line is added only when a warning is already there: warning "A" and reason "B"
        // give "A\r\n\r\nB".
        alert += (alert.empty() ? "" : "\r\n\r\n") + *why;
    }
    // A warning and the hang-up of the same moment share one alert.
    if (!alert.empty()) {
        capAlert_.raise(alert);
    }
}

void ProgramModel::resetSpan() {
    // Syncs first so the reset uses the current tray and Disabled options.
    syncTrackingOptions();
    engine_.resetSpan();
}

void ProgramModel::saveBeforeEnd() {
    // The running span is saved only when the end settings ask for it; the application usage is
    // written either way.
    if (main_.end().saveRunningSpanFirst) {
        engine_.saveRunningSpan();
    }
    appUsage_.writeNow();
}

void ProgramModel::saveRunningSpanNow() {
    if (main_.tickEnabled()) {
        engine_.saveRunningSpan();
    }
}

void ProgramModel::checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                    const std::string& uploadedText) {
    hourlyAlert_.checkHourlyAlert(state, downloadedText, uploadedText);
}

void ProgramModel::fileListChanged(const std::string& folder) {
    // Does nothing until setFileListRefresher has been called.
    if (fileListRefresher_) {
        fileListRefresher_(folder);
    }
}

void ProgramModel::recordClosed(const ProfileRecord& record) {
    // The caps see the closed record, application usage is flushed, and the export learns that the
    // span ended.
    caps_.recordClosed(record);
    appUsage_.writeNow();
    export_.spanEnded();
}

void ProgramModel::addDisconnectItem() {
    trayMenu_.addDisconnectItem(disconnectCaption(dial_.connectedEntry()));
}

std::vector<PhoneBookCheck> ProgramModel::phoneBookChecks() const {
    std::vector<PhoneBookCheck> checks;
    for (const CheckListItem& item : selection_.phoneBookItems()) {
        checks.push_back({item.text, item.checked});
    }
    return checks;
}

int ProgramModel::minuteClockPicture() const {
    // Minutes within the hour are grouped in fives and added to FirstClock. For example, 137
    // minutes gives 137 % 60 = 17, then 17 / 5 = 3, so FirstClock + 3; offsets run from 0 to 11.
    return (engine_.state().spanMinutes % 60) / 5 + TrayPicture::FirstClock;
}

int ProgramModel::trackingPicture() const {
    // Needs both a connected dial-up entry and a valid header; if either is missing, the tray
    // shows Offline.
    return dial_.isConnected() && engine_.state().headerValid ? minuteClockPicture()
                                                              : TrayPicture::Offline;
}

}  // namespace kestro
