// The export for Prometheus as the user meets it on the "Settings" tab: ticking the option asks
// for the folder and stores it, the next tick writes the file there, a folder that went away
// is said under the option, and unticking it stops the writes.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "main_window_rig.h"
#include "ui/export_group.h"
#include "ui/kestro_application.h"

namespace kestro::test {

// Each test runs a main window through the rig, with a personal file and an empty folder named
// textfile as the export target.
class ExportSettingsTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        rig = std::make_unique<MainWindowRig>();
        rig->personalFile();
        folder = QString::fromStdString(rig->temp.file("textfile"));
        std::filesystem::create_directory(folder.toStdString());
    }
    void cleanup() { rig.reset(); }

    // The folder dialog is replaced by a lambda that records the folder it starts from and answers
    // with the prepared folder.
    void tickingTheOptionAsksForTheFolderAndTheTickWritesThere() {
        QVERIFY(rig->start());
        showSettings();
        auto* option = child<QCheckBox>(*rig->window, "chkPrometheusExport");
        QCOMPARE(option->text(), QString("Export figures for Prometheus to folder"));
        QVERIFY(!option->isChecked());

        QStringList asked;
        group()->askFoldersWith([&](const QString& start) {
            asked << start;
            return folder;
        });
        option->click();
        // One question is asked, starting from an empty folder since none is stored yet.
        QCOMPARE(asked, QStringList{QString()});
        QVERIFY(option->isChecked());
        QCOMPARE(child<QLineEdit>(*rig->window, "edPrometheusFolder")->text(), folder);
        QCOMPARE(QString::fromStdString(rig->stored("Prometheus Folder")), folder);

        // The next tick writes qor_kestro.prom into the chosen folder.
        rig->program->tick();
        QVERIFY(QFile::exists(exportFile()));
    }

    void aChoiceCancelledLeavesTheOptionOff() {
        QVERIFY(rig->start());
        showSettings();
        // An empty answer acts as a cancelled choice: the option stays off and nothing is stored.
        group()->askFoldersWith([](const QString&) { return QString(); });
        auto* option = child<QCheckBox>(*rig->window, "chkPrometheusExport");
        option->click();
        QVERIFY(!option->isChecked());
        QCOMPARE(QString::fromStdString(rig->stored("Prometheus Folder")), QString());
    }

    void aMissingFolderIsSaidAndUntickingStopsTheWrites() {
        // Stored before start, the folder does not exist, and the status label must name it.
        rig->setting("Prometheus Folder", folder.toStdString() + "/gone");
        QVERIFY(rig->start());
        showSettings();
        auto* status = child<QLabel>(*rig->window, "lblPrometheusStatus");
        QVERIFY2(status->text().contains("gone"), qPrintable(status->text()));

        // The lambda answers only when asked starting from the missing folder, so the button must
        // start from the stored path.
        group()->askFoldersWith(
            [&](const QString& start) { return start.endsWith("/gone") ? folder : QString(); });
        child<QPushButton>(*rig->window, "btnPrometheusFolder")->click();
        rig->program->tick();
        QVERIFY(QFile::exists(exportFile()));
        // A successful write clears the status text.
        QCOMPARE(status->text(), QString());

        // The file is removed, so any file found later must come from a new write.
        QFile::remove(exportFile());
        child<QCheckBox>(*rig->window, "chkPrometheusExport")->click();
        QCOMPARE(QString::fromStdString(rig->stored("Prometheus Folder")), QString());
        // The clock moves two minutes before the next tick, and still no file may appear.
        rig->clock.advanceSeconds(120);
        rig->program->tick();
        QVERIFY(!QFile::exists(exportFile()));
    }

  private:
    void showSettings() { rig->showPage("tabSettings"); }
    ui::ExportGroup* group() { return child<ui::ExportGroup>(*rig->window, "gbExport"); }
    QString exportFile() const { return folder + "/qor_kestro.prom"; }

    std::unique_ptr<MainWindowRig> rig;
    QString folder;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::ExportSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "export_settings_test.moc"
