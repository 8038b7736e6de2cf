// The program: the backends of this machine (or the scripted ones of the demo run), the
// models, the main window and the event loop.

#include <QFile>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/command_line.h"
#include "app/program.h"
#include "app/program_folders.h"
#include "app/termination_signals.h"
#include "ui/kestro_application.h"
#include "ui/main_window.h"

namespace {

bool demoRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestro;
    // Answered before the application object exists: they need no display.
    if (const std::optional<int> status = app::answerInformationOptions(argc, argv, stdout)) {
        return *status;
    }
    const bool demo = demoRequested(argc, argv);
    const app::DemoFolders demoFolders = demo ? app::useTemporaryUserFolders() : app::DemoFolders{};
    if (demo && demoFolders.root.empty()) {
        std::fprintf(stderr, "zuraravid: no temporary folder for the demo run\n");
        return 1;
    }
    // The window sends the X server a few small updates a second. Through shared memory each
    // one costs a completion event and with it a second wakeup of the program; sent in the
    // request itself they cost neither. Read once, as the connection opens, and not handed on
    // to the programs this one starts. A user's own setting stands.
    const bool sharedMemoryOff = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (sharedMemoryOff) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    ui::KestroApplication application(argc, argv);
    if (sharedMemoryOff) {
        qunsetenv("QT_XCB_NO_MITSHM");
    }
    application.setApplicationName("Qor Kestro");
    // Desktops match the windows to the installed menu entry by this name.
    application.setDesktopFileName(KESTRO_APP_ID);
    application.setQuitOnLastWindowClosed(false);  // the program lives on in the tray

    app::Program program(
        application,
        {.demo = demo,
         .lockFolder = demoFolders.lock,
         .folder = app::programFolder(),
         .programFile = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()});
    if (demo) {
        std::printf("zuraravid: demo run, files in %s\n", demoFolders.root.c_str());
        std::fflush(stdout);
    }
    ui::MainWindow& window = program.window();
    QObject::connect(&window, &ui::MainWindow::programEnded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::onTerminationSignals(&window, [&window] { window.sessionEnding(true); });
    if (!program.start()) {
        return 0;  // another copy runs; its message has been shown
    }
    return application.exec();
}
