/*
 * Builds the running program in the order its members are declared. The backends come first, then
 * the usage recorder and file carrier that need them, then the model over all the ports, then the
 * demo seeding, and only then the windows, so the windows read the seeded settings. Nothing runs
 * until start(). start() takes the single-instance lock before it copies files or starts timers,
 * so a second copy stops without touching either.
 */
#include "app/program.h"

#include <QSysInfo>
#include <QSystemTrayIcon>

#include "app/bundled_files.h"
#include "app/demo.h"

namespace kestro::app {

namespace {

// The designed setup, with the name this machine's exported figures carry.
ProgramSetup setupOnThisMachine(const Program::Options& options) {
    // Only the machine name is set here; the rest of the setup is as designedSetup() gives it.
    ProgramSetup setup = ui::designedSetup(options.folder, options.programFile);
    setup.machineName = QSysInfo::machineHostName().toStdString();
    return setup;
}

}  // namespace

// Members are initialised in the declaration order of program.h, not the order of this list.
// backends_ must stay above appUsage_, files_ and model_, and demoSeeded_ must stay above window_.
Program::Program(ui::KestroApplication& application, const Options& options)
    : application_(application),
      options_(options),
      backends_(platform::makeBackends({.demo = options.demo, .lockFolder = options.lockFolder})),
      appUsage_(makeAppUsageRecorder()),
      files_(backends_->fileSystem(), appUsage_.get()),
      model_(
          {files_, backends_->clock(), dialogs_, locale_, backends_->settings(),
           backends_->network(), backends_->dialup(), backends_->sound(), backends_->instanceLock(),
           alertHost_, backends_->notifier(), appUsage_.get(), backends_->onlineSources(),
           [this](const std::string& path) { return backends_->openAppUsageStoreToRead(path); },
           &timeZone_, backends_->meteredConnections()},
          setupOnThisMachine(options)),
      demoSeeded_(seedDemo()),
      window_(model_, QSystemTrayIcon::isSystemTrayAvailable(), options.widgets),
      dial_(model_.dialup()) {
    // This is undone in the destructor, because in main() the application outlives the Program.
    application_.setDialogs(&dialogs_);
    window_.openOnTrayActivation(backends_->trayActivationOpensWindow());
    ui::attachDialWindow(window_, dial_);
    QObject::connect(&serviceClock_, &QTimer::timeout, &window_,
                     [this] { backends_->everySecond(); });
}

Program::~Program() {
    application_.setDialogs(nullptr);
}

// Returns null when the backends have no socket usage source; files_ and the model then get a null
// recorder.
std::unique_ptr<AppUsageRecorder> Program::makeAppUsageRecorder() {
    SocketUsageSource* sockets = backends_->socketUsage();
    if (sockets == nullptr) {
        return nullptr;
    }
    return std::make_unique<AppUsageRecorder>(
        *sockets, backends_->clock(),
        [this](const std::string& path) { return backends_->openAppUsageStore(path); });
}

bool Program::seedDemo() {
    if (options_.demo) {
        app::seedDemo(model_.settings(), backends_->fileSystem(), options_.folder,
                      backends_->clock().now());
    }
    return options_.demo;
}

bool Program::start() {
    if (!model_.takeInstanceLock()) {
        return false;
    }
    // In place before anything can alert: a cap warning at start plays the sound.
    installBundledFiles(options_.folder, installedDataFolder());
    model_.startTracking();
    application_.setWindowIcon(window_.windowIcon());
    helpCommands_ = std::make_unique<HelpCommands>(backends_->fileSystem(), backends_->shell(),
                                                   dialogs_, options_.folder);
    helpMenu_ = std::make_unique<ui::HelpMenu>(*helpCommands_, window_.windowIcon());
    ui::attachHelpMenu(window_, *helpMenu_);
    // Only the demo's scripted backends need the once-a-second call, so on a real machine this
    // timer never starts.
    if (demoSeeded_) {
        serviceClock_.start(1000);
    }
    // When the backends can report network changes, each change refreshes the dial-up side before
    // the window. The yes-or-no answer is then passed to both.
    const bool told = backends_->tellNetworkChanges([this] {
        dial_.networkChanged();
        window_.networkChanged();
    });
    dial_.watchOnNotices(told);
    window_.tickOnNotices(told);
    window_.start();
    dial_.start();
    return true;
}

}  // namespace kestro::app
