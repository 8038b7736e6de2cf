#include "canberra_sound_player.h"

#include <canberra.h>

#include <QLoggingCategory>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "wave_file.h"

Q_LOGGING_CATEGORY(lcSoundModule, "kestro.sound")

namespace kestro {

namespace {

// Every sound of the program under one id, so that the next one can stop the last.
constexpr std::uint32_t kAlertSoundId = 1;
// How long an alert waits for the library's answer: a sound server that answers does so in a
// few milliseconds.
constexpr std::chrono::milliseconds kAnswerWithin{500};

}  // namespace

// What the caller and the library's thread share. The context is touched by the thread only
// while it is busy, and by the player's end only while it is not.
struct CanberraSoundPlayer::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> request;  // the sound file asked for
    bool busy = false;
    bool ended = false;  // the player is gone
    int answer = CA_SUCCESS;
    ca_context* context = nullptr;

    // A server that could not be reached is tried again at the next sound: it may have started
    // since.
    int open() {
        if (context != nullptr) {
            return CA_SUCCESS;
        }
        int result = ca_context_create(&context);
        if (result == CA_SUCCESS) {
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Qor Kestro",
                                    CA_PROP_APPLICATION_ID, KESTRO_APP_ID, nullptr);
            result = ca_context_open(context);
        }
        if (result != CA_SUCCESS) {
            close();
        }
        return result;
    }

    int play(const std::string& path) {
        if (const int opened = open(); opened != CA_SUCCESS) {
            return opened;
        }
        ca_context_cancel(context, kAlertSoundId);
        return ca_context_play(context, kAlertSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                               CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    }

    void close() {
        if (context != nullptr) {
            ca_context_destroy(context);
            context = nullptr;
        }
    }

    // The thread: one sound at a time, until the player is gone.
    static void run(const std::shared_ptr<Worker>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->changed.wait(lock, [&] { return self->request || self->ended; });
            if (!self->request) {
                return;
            }
            const std::string path = std::move(*self->request);
            self->request.reset();
            lock.unlock();
            const int answer = self->play(path);
            lock.lock();
            self->answer = answer;
            self->busy = false;
            self->changed.notify_all();
            if (self->ended) {
                self->close();
                return;
            }
        }
    }
};

CanberraSoundPlayer::CanberraSoundPlayer() : worker_(std::make_shared<Worker>()) {
    std::thread(Worker::run, worker_).detach();
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    std::lock_guard lock(worker_->mutex);
    worker_->ended = true;
    if (!worker_->busy) {
        worker_->close();
    }
    worker_->changed.notify_all();
}

// The wave check answers at once; the library then opens the file and the sound server, and
// its answer tells a missing device or a file it cannot read.
bool CanberraSoundPlayer::playAsync(const std::string& path) {
    if (!isPlayableWave(path)) {
        return false;
    }
    std::unique_lock lock(worker_->mutex);
    if (worker_->busy) {
        return fail("the sound server does not answer");
    }
    worker_->request = path;
    worker_->busy = true;
    worker_->changed.notify_all();
    if (!worker_->changed.wait_for(lock, kAnswerWithin, [&] { return !worker_->busy; })) {
        return fail("the sound server does not answer");
    }
    return worker_->answer == CA_SUCCESS || fail(ca_strerror(worker_->answer));
}

// One word in the log per run, however often the sound fails.
bool CanberraSoundPlayer::fail(const std::string& why) {
    if (!failureLogged_) {
        failureLogged_ = true;
        qCWarning(lcSoundModule).noquote().nospace() << "no sound plays: " << why.c_str();
    }
    return false;
}

}  // namespace kestro
