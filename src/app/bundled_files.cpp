#include "app/bundled_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/alerts/alert_texts.h"
#include "core/text/stored_texts.h"

namespace kestro::app {

namespace {

struct Bundled {
    QString resource;  // inside the program, see bundled.qrc in CMakeLists.txt
    std::string name;  // in the program folder
};

std::vector<Bundled> bundledFiles() {
    return {{QStringLiteral(":/bundled/alertB.wav"),
             std::string(alerts::kAlertSoundName) + std::string(alerts::kWaveExtension)},
            {QStringLiteral(":/bundled/help/Kestro.htm"), texts::decode(texts::HelpFileName)}};
}

bool copyInto(const QString& resource, const QString& target) {
    QFile source(resource);
    QSaveFile copy(target);  // written aside and renamed: never a half file under the name
    return source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
           copy.write(source.readAll()) == source.size() && copy.commit();
}

}  // namespace

std::vector<std::string> installBundledFiles(const std::string& programFolder) {
    std::vector<std::string> copied;
    for (const Bundled& file : bundledFiles()) {
        const QString target = QString::fromStdString(programFolder + file.name);
        if (!QFileInfo::exists(target) && copyInto(file.resource, target)) {
            copied.push_back(file.name);
        }
    }
    return copied;
}

}  // namespace kestro::app
