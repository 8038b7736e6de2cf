#include "qt_sound_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "wave_file.h"

namespace kestro {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

// Both checks answer at once. Without them the effect reports "playing" into no device, and
// keeps "loading" a file it cannot decode, so the failure would never be seen.
bool QtSoundPlayer::playAsync(const std::string& path) {
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || !isPlayableWave(path)) {
        return false;
    }
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
    }
    effect_->stop();
    effect_->setAudioDevice(output);
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (effect_->status() == QSoundEffect::Error) {
        return false;
    }
    effect_->play();
    return true;
}

}  // namespace kestro
