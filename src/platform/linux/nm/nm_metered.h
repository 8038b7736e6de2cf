#pragma once
// The metered state of a connection over the network manager's D-Bus interface, asked and set
// without waiting: the device of the interface tells its "Metered"; marking sets
// connection.metered=yes on the settings of the device's active connection through Update2
// with the in-memory flag, so the manager applies it at once and the profile's file is never
// written. The answers are delivered on the thread this object lives on, as its events are
// processed. Without a bus or a manager every question is answered Unknown, every mark refused.

#include <QObject>
#include <functional>

#include "core/ports/metered_connections.h"
#include "nm_bus.h"

namespace kestro::nm {

class NmMeteredConnections final : public QObject, public MeteredConnections {
    Q_OBJECT

  public:
    explicit NmMeteredConnections(QObject* parent = nullptr);

    void askMetered(const std::string& interfaceName, std::function<void(Metered)> answer) override;
    void markMetered(const std::string& interfaceName,
                     std::function<void(const std::string& why)> done) override;

  private:
    using Then = std::function<void(const QDBusMessage& reply)>;
    // Sends the call and hands its reply, or its error, to `then` once it comes.
    void callThen(const QString& path, const QString& iface, const QString& method,
                  const QVariantList& args, Then then);
    void propertyThen(const QString& path, const QString& iface, const QString& name, Then then);
    void deviceThen(const std::string& interfaceName, Then then);

    NmBus bus_;
};

}  // namespace kestro::nm
