#include "loaded_sound_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QStringList>
#include <algorithm>

#include "sound_module.h"

Q_LOGGING_CATEGORY(lcSound, "kestro.sound")

namespace kestro {

namespace {

const QString kModuleName = QStringLiteral(KESTRO_SOUND_MODULE_NAME);

}  // namespace

std::vector<std::string> soundModuleFolders() {
    const QString bin = QCoreApplication::applicationDirPath();
    std::vector<std::string> folders;
    if (bin.isEmpty()) {
        return folders;  // no application object, so no program's place to start from
    }
    for (const char* relative :
         {KESTRO_SOUND_MODULE_FROM_BIN, KESTRO_SOUND_MODULE_FROM_BUILD_BIN}) {
        const std::string folder =
            QFile::encodeName(QDir::cleanPath(bin + QLatin1Char('/') + QLatin1String(relative)))
                .toStdString();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

LoadedSoundPlayer::LoadedSoundPlayer() : besideProgram_(true) {}

LoadedSoundPlayer::LoadedSoundPlayer(std::vector<std::string> folders)
    : besideProgram_(false), folders_(std::move(folders)) {}

// The player made by the module is deleted here, while the module is still mapped: it is never
// unloaded.
LoadedSoundPlayer::~LoadedSoundPlayer() = default;

bool LoadedSoundPlayer::playAsync(const std::string& path) {
    SoundPlayer* player = loaded();
    return player != nullptr && player->playAsync(path);
}

SoundPlayer* LoadedSoundPlayer::loaded() {
    if (player_ || failed_) {
        return player_.get();
    }
    failed_ = true;  // until a player is made: one attempt and one word in the log
    if (besideProgram_) {
        folders_ = soundModuleFolders();
    }
    QString file;
    QStringList looked;
    for (const std::string& folder : folders_) {
        const QString place = QFile::decodeName(folder.c_str());
        if (!QDir::isAbsolutePath(place)) {
            // Never a place that depends on the folder the program was started from.
            looked << place + QStringLiteral(" (not a fixed place: skipped)");
            continue;
        }
        const QFileInfo candidate(QDir(place), kModuleName);
        looked << candidate.filePath();
        if (candidate.isFile()) {
            file = candidate.absoluteFilePath();
            break;
        }
    }
    if (file.isEmpty()) {
        qCWarning(lcSound).noquote().nospace()
            << "no sound plays: the sound module " << kModuleName << " is missing (looked in "
            << (looked.isEmpty() ? QStringLiteral("no place") : looked.join(QStringLiteral(", ")))
            << ")";
        return nullptr;
    }
    QPluginLoader loader(file);
    // Qt Multimedia and the sound server's client keep threads and handlers of their own;
    // unloading them under a running process is not safe.
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject* instance = loader.instance();
    auto* module = qobject_cast<SoundModule*>(instance);
    if (module == nullptr) {
        qCWarning(lcSound).noquote().nospace()
            << "no sound plays: the sound module " << file << " could not be loaded ("
            << (instance == nullptr ? loader.errorString()
                                    : QStringLiteral("it is no sound module of this program"))
            << ")";
        return nullptr;
    }
    player_ = module->makePlayer();
    failed_ = player_ == nullptr;
    return player_.get();
}

}  // namespace kestro
