#pragma once
// Hands the password the user typed to the network manager for one dial. The agent answers
// the manager's request for the secrets of the profile being dialled once, with that password,
// and then forgets it; nobody but the manager is answered; the password is never stored in the
// profile, written or logged.

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>

#include "nm_bus.h"

namespace kestro::nm {

class NmSecretAgent : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.SecretAgent")

  public:
    static inline const QString ObjectPath =
        QStringLiteral("/org/freedesktop/NetworkManager/SecretAgent");
    static inline const QString Identifier = QStringLiteral("org.qor.kestro.dialup");

    explicit NmSecretAgent(QDBusConnection bus);
    ~NmSecretAgent() override;

    // Makes the agent known on the bus and to the manager (once); false when it cannot be.
    bool registerWithManager();
    // The password for the next request of the profile's secrets.
    void offer(const QString& profilePath, const QString& password);
    void forget();
    bool holdsPassword() const { return !password_.isEmpty(); }

  public slots:
    NmSettings GetSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath,
                          const QString& settingName, const QStringList& hints, uint flags);
    void CancelGetSecrets(const QDBusObjectPath& connectionPath, const QString& settingName);
    void SaveSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath);
    void DeleteSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath);

  private:
    bool askedByTheManager() const;

    QDBusConnection bus_;
    bool exported_ = false;
    bool registered_ = false;
    QString profilePath_;
    QString password_;
};

}  // namespace kestro::nm
