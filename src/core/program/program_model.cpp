#include "core/program/program_model.h"

#include "core/text/stored_texts.h"
#include "core/windows/main_menus.h"

namespace kestro {

namespace {

std::vector<std::string> trayMenuCaptions() {
    std::vector<std::string> captions;
    for (const MenuItem& item : kTrayMenu) {
        captions.emplace_back(item.caption);
    }
    return captions;
}

}  // namespace

ProgramModel::ProgramModel(ProgramPorts ports, ProgramSetup setup)
    : ports_(ports),
      setup_(std::move(setup)),
      keys_(SettingsKeys::decode()),
      settings_(ports_.settings, keys_),
      runAtLogon_(ports_.settings, ports_.fs, ports_.dialogs),
      selection_(ports_.net, settings_, setup_.legacyWindows),
      poll_(ports_.net, selection_.watchMode()),
      trayMenu_(trayMenuCaptions()),
      main_(settings_, runAtLogon_, ports_.dialogs, *this,
            MainWindowSetup{setup_.programFolder, setup_.separator, setup_.designedTop,
                            setup_.designedLeft, setup_.programFile}),
      dial_(ports_.ras, ports_.dialogs, *this, trayMenu_),
      alertHost_(ports_.alertWindows, main_.alerts(), ports_.notifier),
      alertSound_(ports_.fs, ports_.sound, setup_.programFolder, alertHost_, *this),
      alertWindows_(ports_.clock, alertSound_),
      hourlyAlert_(main_.alerts(), alertSound_, alertWindows_, alertHost_),
      engine_(ports_.fs, ports_.clock, ports_.dialogs, ports_.locale, main_.profile(), *this),
      capAlert_(main_.alerts(), alertSound_, alertWindows_, alertHost_),
      caps_(settings_, ports_.fs, ports_.clock, ports_.locale,
            [this](const std::string& message) { capAlert_.raise(message); }),
      folderHistory_(settings_, ports_.fs, ports_.dialogs),
      profileDialog_(ProfileContext{ports_.fs, ports_.clock, ports_.dialogs, settings_,
                                    main_.profile(), engine_}),
      appUsage_(settings_, ports_.appUsage, main_.profile()) {
    engine_.whenTrayPictureChanges([this](int picture) { main_.setTrayPicture(picture); });
    engine_.whenRecordCloses([this](const ProfileRecord& record) {
        caps_.recordClosed(record);
        appUsage_.writeNow();
    });
    alertSound_.whenPlayFails([this](const std::string& text) { engine_.setStatusLine(text); });
}

bool ProgramModel::start() {
    if (!takeInstanceLock()) {
        return false;
    }
    startTracking();
    return true;
}

bool ProgramModel::takeInstanceLock() {
    if (ports_.instanceLock.acquire(texts::decode(texts::MutexName)) ==
        InstanceLockResult::HeldByAnother) {
        ports_.dialogs.beep();
        ports_.dialogs.showInformation("Qor Kestro v3.2 " +
                                       texts::decode(texts::AlreadyRunningMessage));
        anotherCopyRuns_ = true;
        return false;
    }
    return true;
}

void ProgramModel::startTracking() {
    engine_.setMinuteScale(setup_.pointerHome, setup_.scaleStep);
    poll_.poll();  // before the dial-up window exists: no phone-book names yet
    main_.loadSettings();
    caps_.loadSettings();
    appUsage_.loadSettings();
    selection_.loadAlwaysRecordSetting();
    selection_.loadWatchModeSetting();
    syncTrackingOptions();
    engine_.reload();
    caps_.update(engine_, main_.profile());
    main_.enableTick();

    dial_.start();
    const auto* phoneBook = &dial_.controls().entries.items;
    poll_.attachPhoneBook(phoneBook);
    selection_.attachPhoneBook(phoneBook);
    selection_.rebuildAdapterList();
}

void ProgramModel::syncTrackingOptions() {
    TrackingOptions o = engine_.options();
    o.dialupMode = selection_.dialupMode();
    o.listMode = selection_.listMode();
    o.trayInUse = main_.trayInUse();
    o.alwaysRecord = selection_.alwaysRecord();
    o.disabled = main_.disabled();
    engine_.setOptions(o);
}

void ProgramModel::tick() {
    syncTrackingOptions();
    engine_.tick();
    caps_.update(engine_, main_.profile());
    appUsage_.tick();
}

void ProgramModel::resetSpan() {
    syncTrackingOptions();
    engine_.resetSpan();
}

void ProgramModel::saveBeforeEnd() {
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
    return (engine_.state().spanMinutes % 60) / 5 + TrayPicture::FirstClock;
}

int ProgramModel::trackingPicture() const {
    return dial_.isConnected() && engine_.state().headerValid ? minuteClockPicture()
                                                              : TrayPicture::Offline;
}

}  // namespace kestro
