#include "platform/common/system_clock.h"

#include <QDateTime>

namespace kestro::platform {

LocalDateTime SystemClock::now() const {
    const std::int64_t second = QDateTime::currentSecsSinceEpoch();
    const std::lock_guard lock(mutex_);
    if (second != convertedSecond_) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(second);
        const QDate d = t.date();
        const QTime h = t.time();
        converted_ = {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()};
        convertedSecond_ = second;
    }
    return converted_;
}

}  // namespace kestro::platform
