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

bool ProgramModel::FormCreate() {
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
    engine.display.imgPointerLeft = setup.pointerHome;
    poll.PollNetworkStatus();  // before the dial-up window exists: no phone-book names yet
    main.LoadSettings();
    selection.LoadAlwaysRecordSetting();
    selection.LoadWatchModeSetting();
    syncTrackingOptions();
    engine.period.UserProfileInitial(0);
    main.MainTimerEnabled = true;

    dial.FormCreate();
    const auto* phoneBook = &dial.controls().lstentries.items;
    poll.attachPhoneBook(phoneBook);
    selection.attachPhoneBook(phoneBook);
    selection.Get_Adapters_To_List();
    return true;
}

void ProgramModel::syncTrackingOptions() {
    TrackingOptions& o = engine.options;
    o.RasMode = selection.RasMode();
    o.ListMode = selection.ListMode();
    o.TrayInUse = main.TrayInUse;
    o.AlwaysRecord = selection.chkAlwaysRecord.checked();
    o.StopDown = main.btnDisabledDown;
}

void ProgramModel::MainTimerTimer() {
    syncTrackingOptions();
    engine.MainTimerTimer();
}

void ProgramModel::btnResetDataClick() {
    syncTrackingOptions();
    engine.btnResetDataClick();
}

void ProgramModel::SaveBeforeEnd() {
    if (main.end.saveRunningSpanFirst) {
        engine.SaveRunningSpan();
    }
}

NetworkReading ProgramModel::PollNetworkStatus() {
    poll.PollNetworkStatus();
    const NetworkStatus& s = poll.status();
    return {s.AdapterOnline, s.ReceivedOctets, s.SentOctets, s.AdapterText, s.IpText};
}

void ProgramModel::CheckHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                    const std::string& uploadedText) {
    hourlyAlert.CheckHourlyAlert(state, downloadedText, uploadedText);
}

void ProgramModel::Create_Dynamical_DisconnectMenu() {
    trayMenu.Create_Dynamical_DisconnectMenu(DisconnectCaption(dial.Get_CurEntryName()));
}

std::vector<PhoneBookCheck> ProgramModel::PhoneBookChecks() const {
    std::vector<PhoneBookCheck> checks;
    for (const CheckListItem& item : selection.lstPhoneBook) {
        checks.push_back({item.text, item.checked});
    }
    return checks;
}

int ProgramModel::minuteClockPicture() const {
    return (engine.state.SpanMinutes % 60) / 5 + TrayPicture::FirstClock;
}

int ProgramModel::trackingPicture() const {
    return dial.IsConnected() && engine.state.HeaderValid ? minuteClockPicture()
                                                          : TrayPicture::Offline;
}

}  // namespace kestro
