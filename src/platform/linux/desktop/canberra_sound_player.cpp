#include "canberra_sound_player.h"

#include <canberra.h>

#include <QLoggingCategory>
#include <cstdint>

#include "wave_file.h"

Q_LOGGING_CATEGORY(lcSoundModule, "kestro.sound")

namespace kestro {

namespace {

// Every sound of the program under one id, so that the next one can stop the last.
constexpr std::uint32_t kAlertSoundId = 1;

}  // namespace

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
    }
}

// The wave check answers at once; the library then opens the file and the sound server, and
// its answer tells a missing device or a file it cannot read.
bool CanberraSoundPlayer::playAsync(const std::string& path) {
    if (!isPlayableWave(path)) {
        return false;
    }
    if (const int opened = open(); opened != CA_SUCCESS) {
        return fail(opened);
    }
    ca_context_cancel(context_, kAlertSoundId);
    const int played =
        ca_context_play(context_, kAlertSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                        CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    if (played != CA_SUCCESS) {
        return fail(played);
    }
    return true;
}

// A server that could not be reached is tried again at the next sound: it may have started
// since.
int CanberraSoundPlayer::open() {
    if (context_ != nullptr) {
        return CA_SUCCESS;
    }
    int result = ca_context_create(&context_);
    if (result == CA_SUCCESS) {
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Qor Kestro",
                                CA_PROP_APPLICATION_ID, KESTRO_APP_ID, nullptr);
        result = ca_context_open(context_);
    }
    if (result != CA_SUCCESS && context_ != nullptr) {
        ca_context_destroy(context_);
        context_ = nullptr;
    }
    return result;
}

// One word in the log per run, however often the sound fails.
bool CanberraSoundPlayer::fail(int error) {
    if (!failureLogged_) {
        failureLogged_ = true;
        qCWarning(lcSoundModule).noquote().nospace() << "no sound plays: " << ca_strerror(error);
    }
    return false;
}

}  // namespace kestro
