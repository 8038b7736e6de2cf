// The module that carries the Qt Multimedia player; the program loads it at its first sound.

#include <QObject>

#include "qt_sound_player.h"
#include "sound_module.h"

namespace kestro {

class QtSoundModule final : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTRO_SOUND_MODULE_IID)
    Q_INTERFACES(kestro::SoundModule)

  public:
    std::unique_ptr<SoundPlayer> makePlayer() override { return std::make_unique<QtSoundPlayer>(); }
};

}  // namespace kestro

#include "qt_sound_module.moc"
