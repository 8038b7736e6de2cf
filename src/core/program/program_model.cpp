#include "core/program/program_model.h"

#include "core/settings/main_menus.h"
#include "core/text/stored_texts.h"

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

ProgramModel::ProgramModel(ProgramPorts ports_, ProgramSetup setup_)
    : ports(ports_),
      setup(std::move(setup_)),
      keys(SettingsKeys::decode()),
      settings(ports.settings, keys),
      runAtLogon(ports.settings, ports.fs, ports.dialogs),
      selection(ports.net, settings, setup.legacyWindows),
      poll(ports.net, selection.watchMode(), ports.locale),
      trayMenu(trayMenuCaptions()),
      main(settings, runAtLogon, ports.dialogs, *this,
           MainWindowSetup{setup.programFolder, setup.separator, setup.designedTop,
                           setup.designedLeft}),
      dial(ports.ras, ports.dialogs, *this, trayMenu),
      alertSound(ports.fs, ports.sound, setup.programFolder, ports.alertWindows, *this),
      alertWindows(ports.clock, alertSound),
      hourlyAlert(main.alerts, alertSound, alertWindows, ports.alertWindows),
      engine(ports.fs, ports.clock, ports.dialogs, ports.locale, main.profile, *this),
      folderHistory(settings, ports.fs, ports.dialogs),
      profileDialog(
          ProfileContext{ports.fs, ports.clock, ports.dialogs, settings, main.profile, engine}) {
    engine.onTrayPicture = [this](int picture) { main.setTrayPicture(picture); };
}

bool ProgramModel::start() {
    if (ports.instanceLock.acquire(texts::decode(texts::MutexName)) ==
        InstanceLockResult::HeldByAnother) {
        ports.dialogs.beep();
        ports.dialogs.showInformation("Qor Kestro v3.2 " +
                                      texts::decode(texts::AlreadyRunningMessage));
        anotherCopyRuns = true;
        return false;
    }
    engine.options.pointerHome = setup.pointerHome;
    engine.options.scaleStep = setup.scaleStep;
    engine.display.minutePointerLeft = setup.pointerHome;
    poll.pollNetwork();  // before the dial-up window exists: no phone-book names yet
    main.loadSettings();
    selection.loadAlwaysRecordSetting();
    selection.loadWatchModeSetting();
    syncTrackingOptions();
    engine.period.reload();
    main.tickEnabled = true;

    dial.start();
    const auto* phoneBook = &dial.controls().entries.items;
    poll.attachPhoneBook(phoneBook);
    selection.attachPhoneBook(phoneBook);
    selection.rebuildAdapterList();
    return true;
}

void ProgramModel::syncTrackingOptions() {
    TrackingOptions& o = engine.options;
    o.dialupMode = selection.dialupMode();
    o.listMode = selection.listMode();
    o.trayInUse = main.trayInUse;
    o.alwaysRecord = selection.alwaysRecord.checked();
    o.disabled = main.disabled;
}

void ProgramModel::tick() {
    syncTrackingOptions();
    engine.tick();
}

void ProgramModel::resetSpan() {
    syncTrackingOptions();
    engine.resetSpan();
}

void ProgramModel::saveBeforeEnd() {
    if (main.end.saveRunningSpanFirst) {
        engine.saveRunningSpan();
    }
}

NetworkReading ProgramModel::pollNetwork() {
    poll.pollNetwork();
    const NetworkStatus& s = poll.status();
    return {s.adapterOnline, s.ReceivedOctets, s.SentOctets, s.AdapterText, s.IpText};
}

void ProgramModel::checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                    const std::string& uploadedText) {
    hourlyAlert.checkHourlyAlert(state, downloadedText, uploadedText);
}

void ProgramModel::addDisconnectItem() {
    trayMenu.addDisconnectItem(disconnectCaption(dial.connectedEntry()));
}

std::vector<PhoneBookCheck> ProgramModel::phoneBookChecks() const {
    std::vector<PhoneBookCheck> checks;
    for (const CheckListItem& item : selection.phoneBookItems) {
        checks.push_back({item.text, item.checked});
    }
    return checks;
}

int ProgramModel::minuteClockPicture() const {
    return (engine.state.spanMinutes % 60) / 5 + TrayPicture::FirstClock;
}

int ProgramModel::trackingPicture() const {
    return dial.isConnected() && engine.state.headerValid ? minuteClockPicture()
                                                          : TrayPicture::Offline;
}

}  // namespace kestro
