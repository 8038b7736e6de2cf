#pragma once
// The desktop's notification service over the session bus (org.freedesktop.Notifications):
// each notice is one Notify call made without waiting for its answer, with the program's name
// and the icon of its desktop entry.

#include <QDBusConnection>
#include <QObject>

#include "core/ports/desktop_notifier.h"

namespace kestro {

// The program's name and the icon name its installed desktop entry uses, as the notices
// carry them.
inline constexpr char kNoticeAppName[] = "Qor Kestro";
inline constexpr char kDesktopIconName[] = "qor-kestro";

class DBusDesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT

  public:
    // How long a call may go unanswered before it is given up.
    static constexpr int kAnswerLimitMs = 3000;
    // Notices that may wait for an answer at once; while that many wait (a service that has
    // stopped answering), further notices are dropped rather than piled up.
    static constexpr int kMaxWaiting = 8;

    explicit DBusDesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const std::string& summary, const std::string& body) override;

    // Notices sent whose answer has not come yet.
    int waiting() const { return waiting_; }
    // Notices the service took, and notices that failed (no service, an error, no answer).
    int delivered() const { return delivered_; }
    int failed() const { return failed_; }

  private:
    QDBusConnection bus_;
    int waiting_ = 0;
    int delivered_ = 0;
    int failed_ = 0;
};

}  // namespace kestro
