#include "app/bundled_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/alerts/alert_texts.h"
#include "core/text/stored_texts.h"

namespace kestro::app {

namespace {

struct Bundled {
    QString resource;  // inside the program, see bundled.qrc in CMakeLists.txt
    std::string name;  // in the program folder and in the installed data folder
};

std::vector<Bundled> bundledFiles() {
    return {{QStringLiteral(":/bundled/alertB.wav"),
             std::string(alerts::kAlertSoundName) + std::string(alerts::kWaveExtension)},
            {QStringLiteral(":/bundled/help/Kestro.htm"), texts::decode(texts::HelpFileName)}};
}

// The program's own files are readable by all and written by the user alone, whatever the
// umask or the mode of the copy they come from.
constexpr QFileDevice::Permissions kOwnFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;

bool copyInto(const QString& resource, const QString& target) {
    QFile source(resource);
    QSaveFile copy(target);  // written aside and renamed: never a half file under the name
    return source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
           copy.setPermissions(kOwnFileMode) && copy.write(source.readAll()) == source.size() &&
           copy.commit();
}

}  // namespace

std::string installedDataFolder() {
    const QString folder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/" KESTRO_DATA_FROM_BIN);
    return QFile::encodeName(folder).toStdString() + "/";
}

std::vector<std::string> installBundledFiles(const std::string& programFolder,
                                             const std::string& installedFolder) {
    std::vector<std::string> copied;
    for (const Bundled& file : bundledFiles()) {
        const QString target = QString::fromStdString(programFolder + file.name);
        const QFileInfo installed(QString::fromStdString(installedFolder + file.name));
        const QString source =
            installed.isFile() && installed.isReadable() ? installed.filePath() : file.resource;
        if (!QFileInfo::exists(target) && copyInto(source, target)) {
            copied.push_back(file.name);
        }
    }
    return copied;
}

}  // namespace kestro::app
