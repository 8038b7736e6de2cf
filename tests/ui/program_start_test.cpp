// The program composed as main() composes it, started on a fresh program folder in user folders
// of the test's own: what it puts in place before anything can alert.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "app/program_folders.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"
#include "ui/alert_window.h"
#include "ui/kestro_application.h"
#include "ui/warning_window.h"

namespace kestro::test {

namespace {

// First of the month with a two-digit month: ymd(2024, 3) gives "2024/03/01", ymd(2024, 11) gives
// "2024/11/01".
std::string ymd(int year, int month) {
    return std::to_string(year) + (month < 10 ? "/0" : "/") + std::to_string(month) + "/01";
}

// Collects the visible top-level widgets of type Window. Hidden ones are skipped, so a window made
// but never shown is not counted.
template <typename Window>
std::vector<Window*> shownWindows() {
    std::vector<Window*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            found.push_back(window);
        }
    }
    return found;
}

}  // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test gets its own config, data and runtime folders, owner-only, as XDG requires of the
    // runtime folder. The sound server points at a socket that does not exist, so playing a sound
    // fails instead of making noise.
    void init() {
        home_ = std::make_unique<TempFolder>();
        for (const char* folder : {"config", "data", "run"}) {
            std::filesystem::create_directories(home_->file(folder));
            std::filesystem::permissions(home_->file(folder), std::filesystem::perms::owner_all);
        }
        qputenv("XDG_CONFIG_HOME", home_->file("config").c_str());
        qputenv("XDG_DATA_HOME", home_->file("data").c_str());
        qputenv("XDG_RUNTIME_DIR", home_->file("run").c_str());
        qputenv("PULSE_SERVER", "unix:/nonexistent/kestro-no-sound-server");
    }
    // Closes every top-level window so that the next test's shownWindows starts from none.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            widget->close();
        }
        home_.reset();
    }

    // A personal file already over its total cap: the cap warning comes at start, and its sound
    // finds the bundled file in place (the player then fails, there being no sound server).
    void aCapWarningAtStartFindsTheBundledSound() {
        // The program is composed with the widgets built at once, as main() does, so start() can
        // show windows.
        const std::string folder = app::programFolder();
        writeSettingsAndAFileOverItsCap(folder);
        auto* application = static_cast<ui::KestroApplication*>(qApp);
        app::Program program(*application, {.folder = folder,
                                            .programFile = "/usr/bin/zuraravid",
                                            .widgets = ui::MainWindow::WidgetBuild::Now});

        // Exactly one alert window and no warning window must be showing, and the bundled sound
        // must be in the program folder.
        QVERIFY(program.start());

        QCOMPARE(shownWindows<ui::AlertWindow>().size(), std::size_t{1});
        for (ui::WarningWindow* warning : shownWindows<ui::WarningWindow>()) {
            QFAIL(("a warning at start: " + warning->model().text()).c_str());
        }
        QVERIFY(std::filesystem::exists(folder + "alertB.wav"));
    }

  private:
    // Writes the settings into the test's config folder: home.kst as the personal file and a 1 MB
    // total cap. The span records 2u << 20, that is 2 MiB, downloaded today, already over the cap.
    // QVERIFY here returns only from this helper.
    void writeSettingsAndAFileOverItsCap(const std::string& folder) {
        linux_backend::IniSettingsStore store(home_->file("config") + "/qor-kestro/settings.ini");
        Settings settings(store, SettingsKeys::decode());
        settings.write(Setting::PersonalAccount, "home.kst");
        settings.write(Setting::CapTotal, "1 MB");

        const QDate today = QDate::currentDate();
        const QDate next = today.addMonths(1);
        const std::string day = ymd(today.year(), today.month());
        const ProfileRecord records[] = {
            makeHeaderRecord(day, ymd(next.year(), next.month()), 1, 31),
            makeSpanRecord(2u << 20, 0, day + ", 08:00:00 am", day + ", 09:00:00 am", 60)};
        posix::PosixFileSystem fs;
        // Each record is written as its own number in the same file, the header first.
        for (std::uint64_t number = 0; number < std::size(records); ++number) {
            FsStatus status;
            auto file = fs.open(folder + "home.kst", OpenMode::CreateReadWrite, status);
            QVERIFY(file != nullptr);
            writeRecordDurably(*file, number, records[number]);  // closes the file
        }
    }

    std::unique_ptr<TempFolder> home_;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::ProgramStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_start_test.moc"
