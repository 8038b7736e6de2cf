// The module that carries the event-sound player; the program loads it at its first sound.

#include <QObject>

#include "canberra_sound_player.h"
#include "sound_module.h"

namespace kestro {

class CanberraSoundModule final : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTRO_SOUND_MODULE_IID)
    Q_INTERFACES(kestro::SoundModule)

  public:
    std::unique_ptr<SoundPlayer> makePlayer() override {
        return std::make_unique<CanberraSoundPlayer>();
    }
};

}  // namespace kestro

#include "canberra_sound_module.moc"
