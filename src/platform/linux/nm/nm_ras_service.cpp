/*
 * Implements the dial-up service on top of the network manager: profiles of dialling types stand
 * for phone-book entries, and a dial activates one of them. dial records a Dial under a new handle
 * and sends ActivateConnection. onActivated stores the active path, onActiveRead catches up on the
 * starting state, and the signal slots move the dial forward until connected or fail ends it.
 * activePaths_ maps every handle given out, by a dial or by enumConnections, to its active path;
 * the path is empty until the manager answers. Connection lists and states come from NmActiveWatch
 * when followsSignals() holds, and from blocking property reads otherwise.
 */
#include "nm_ras_service.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>
#include <array>
#include <optional>

#include "nm_state_table.h"

namespace kestro::nm {

namespace {

const QString kConnection = QStringLiteral("connection");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Profile types that dial: PPPoE, mobile broadband, Bluetooth dial-up, VPN, WireGuard.
constexpr std::array<const char*, 6> kDialTypes{"pppoe",     "gsm", "cdma",
                                                "bluetooth", "vpn", "wireguard"};

// An exact, case-sensitive match against the table; "wireguard" counts as dialling even though
// credentialsOf has no place for it.
bool isDialType(const QString& type) {
    return std::any_of(kDialTypes.begin(), kDialTypes.end(),
                       [&](const char* t) { return type == QLatin1String(t); });
}

// Where a profile keeps its user name; a VPN profile keeps its password's flags among its
// plug-in's data.
struct Credentials {
    // The name of the settings section that holds the user name; credentialsOf also matches it
    // against the profile type.
    QString setting;
    QString userKey;
    // True only for VPN: its password flags and plug-in user name live as text inside the "data"
    // map.
    bool flagsInData;
};

QString profileType(const NmSettings& settings) {
    return settings.value(kConnection).value(QStringLiteral("type")).toString();
}

// By the profile's type; a Bluetooth dial-up profile keeps its in its mobile setting.
std::optional<Credentials> credentialsOf(const NmSettings& settings) {
    static const std::array<Credentials, 4> kPlaces{{
        {"pppoe", "username", false},
        {"gsm", "username", false},
        {"cdma", "username", false},
        {"vpn", "user-name", true},
    }};
    // A Bluetooth profile with a "cdma" section is read as cdma and otherwise as gsm; for example,
    // Bluetooth with cdma present gives {cdma, username}.
    QString type = profileType(settings);
    if (type == QLatin1String("bluetooth")) {
        type = settings.contains(QStringLiteral("cdma")) ? "cdma" : "gsm";
    }
    for (const Credentials& place : kPlaces) {
        if (place.setting == type) {
            return place;
        }
    }
    // Types without an entry, such as wireguard, have no user name to store, and callers then skip
    // credentials.
    return std::nullopt;
}

// Written as password-flags; keepsDialParams compares against the same number, as text for VPN and
// as an integer otherwise.
constexpr uint kNotSaved = 2;

void markPasswordNotSaved(QVariantMap& setting, bool flagsInData) {
    // VPN flags go into the text map as a string, and its stored secrets are dropped; other types
    // get an integer flag, and their stored password is removed.
    if (flagsInData) {
        const QString data = QStringLiteral("data");
        NmStringMap values = stringMapOf(setting.value(data));
        values.insert(QStringLiteral("password-flags"), QString::number(kNotSaved));
        setting.insert(data, QVariant::fromValue(values));
        setting.remove(QStringLiteral("secrets"));
    } else {
        setting.insert(QStringLiteral("password-flags"), QVariant::fromValue(kNotSaved));
        setting.remove(QStringLiteral("password"));
    }
}

// The key of a VPN plug-in's data that holds the user name, by the VPN's service type; the
// plug-in reads it before the profile's own user name. Empty for plug-ins that keep none.
QString vpnDataUserKey(const QVariantMap& vpnSetting) {
    // For example, a service type ending in ".openvpn" gives "username", one ending in ".pptp" or
    // ".l2tp" gives "user", and any other gives an empty key.
    const QString service = vpnSetting.value(QStringLiteral("service-type")).toString();
    if (service.endsWith(QLatin1String(".openvpn"))) {
        return QStringLiteral("username");
    }
    if (service.endsWith(QLatin1String(".pptp")) || service.endsWith(QLatin1String(".l2tp"))) {
        return QStringLiteral("user");
    }
    return {};
}

// The user name a dial of the profile would use: a VPN plug-in's own, else the profile's.
QString userNameOf(const QVariantMap& setting, const Credentials& place) {
    // The plug-in's value wins only when it is not empty. For example, openvpn data holding "a"
    // and a user-name of "b" gives "a".
    if (place.flagsInData) {
        const QString key = vpnDataUserKey(setting);
        const QString inData = key.isEmpty()
                                   ? QString()
                                   : stringMapOf(setting.value(QStringLiteral("data"))).value(key);
        if (!inData.isEmpty()) {
            return inData;
        }
    }
    return setting.value(place.userKey).toString();
}

// The profile already keeps this user name, where the dial reads it, and its password as never
// saved.
bool keepsDialParams(const NmSettings& settings, const Credentials& place,
                     const QString& userName) {
    const QVariantMap setting = settings.value(place.setting);
    // Both the profile's own key and the place the dial reads from must match. A VPN whose data
    // holds a different name therefore still counts as needing an update.
    if (setting.value(place.userKey).toString() != userName ||
        userNameOf(setting, place) != userName) {
        return false;
    }
    if (place.flagsInData) {
        return stringMapOf(setting.value(QStringLiteral("data")))
                   .value(QStringLiteral("password-flags")) == QString::number(kNotSaved);
    }
    // A missing flag reads as 0, which is not kNotSaved, so a profile that never had flags is
    // always updated.
    return setting.value(QStringLiteral("password-flags")).toUInt() == kNotSaved;
}

// No timeout is passed, so these calls use the connection's default wait rather than NmBus's short
// one.
QDBusPendingCallWatcher* watch(QDBusConnection& bus, const QDBusMessage& message, QObject* parent) {
    return new QDBusPendingCallWatcher(bus.asyncCall(message), parent);
}

}  // namespace

NmRasService::NmRasService(QObject* parent) : QObject(parent), agent_(bus_.connection()) {
    // Without a connection, no watch is made and no signals are subscribed; watch_ then stays
    // null, and hangUp checks for that.
    if (!bus_.connected()) {
        return;
    }
    watch_ = new NmActiveWatch(bus_.connection(), this);
    connect(watch_, &NmActiveWatch::changed, this, &NmRasService::connectionsChanged);
    // The empty path subscribes to every object, so the slots get signals from all active
    // connections and devices and pick out their own by path.
    bus_.connection().connect(kService, QString(), kActiveIface, QStringLiteral("StateChanged"),
                              this, SLOT(onActiveStateChanged(uint, uint, QDBusMessage)));
    bus_.connection().connect(kService, QString(), kDeviceIface, QStringLiteral("StateChanged"),
                              this, SLOT(onDeviceStateChanged(uint, uint, uint, QDBusMessage)));
    bus_.connection().connect(kService, QString(), kVpnIface, QStringLiteral("VpnStateChanged"),
                              this, SLOT(onVpnStateChanged(uint, uint, QDBusMessage)));
    // A VPN plug-in runs under a bus name of its own: its failures are heard from any sender.
    bus_.connection().connect(QString(), QString(), kVpnPluginIface, QStringLiteral("Failure"),
                              this, SLOT(onVpnPluginFailure(uint)));
}

NmRasService::~NmRasService() = default;

RasResult<std::vector<NmRasService::Profile>> NmRasService::profiles() {
    // One blocking call to list, then one per profile, each bounded by CallTimeoutMs.
    const NmReply list = bus_.call(kSettingsPath, kSettingsIface, "ListConnections");
    if (!list.ok() || list.values.isEmpty()) {
        return {list.ok() ? DeviceError : list.error, {}};
    }
    std::vector<Profile> out;
    for (const QString& path : pathsOf(list.values[0])) {
        const NmReply got = bus_.call(path, kProfileIface, "GetSettings");
        // An absent manager fails the whole list; any other error on one profile only skips that
        // profile.
        if (got.error == ServiceUnavailable) {
            return {got.error, {}};
        }
        if (!got.ok() || got.values.isEmpty()) {
            continue;  // removed meanwhile
        }
        NmSettings settings = settingsOf(got.values[0]);
        if (isDialType(profileType(settings))) {
            const QString id = settings.value(kConnection).value(QStringLiteral("id")).toString();
            out.push_back({path, id, std::move(settings)});
        }
    }
    return {ras::Success, std::move(out)};
}

// The first profile whose id matches wins when ids repeat; errors from profiles() are passed on,
// and no match gives EntryNotFound.
RasResult<NmRasService::Profile> NmRasService::profile(const std::string& entryName) {
    RasResult<std::vector<Profile>> all = profiles();
    if (!all.ok()) {
        return {all.error, {}};
    }
    const QString name = QString::fromStdString(entryName);
    for (Profile& p : all.value) {
        if (p.id == name) {
            return {ras::Success, std::move(p)};
        }
    }
    return {EntryNotFound, {}};
}

RasResult<std::vector<std::string>> NmRasService::enumEntries() {
    RasResult<std::vector<Profile>> all = profiles();
    std::vector<std::string> names;
    // On error all.value is empty, so the error goes back with an empty list.
    for (const Profile& p : all.value) {
        names.push_back(p.id.toStdString());
    }
    return {all.error, std::move(names)};
}

RasResult<StoredDialParams> NmRasService::getEntryDialParams(const std::string& entryName) {
    RasResult<Profile> found = profile(entryName);
    if (!found.ok()) {
        return {found.error, {}};
    }
    StoredDialParams stored;
    // A profile type with no place returns Success with an empty user name.
    if (auto place = credentialsOf(found.value.settings)) {
        stored.userName =
            userNameOf(found.value.settings.value(place->setting), *place).toStdString();
    }
    return {ras::Success, stored};
}

// The profile keeps the user name only: its password is marked as never saved, so the
// manager asks this program's agent for it on each dial and forgets any stored earlier.
RasCode NmRasService::setEntryDialParams(const RasDialParams& params, bool) {
    // The bool argument is ignored; the password is never stored.
    RasResult<Profile> found = profile(params.entryName);
    if (!found.ok()) {
        return found.error;
    }
    return keepDialParams(found.value, params.userName);
}

// A profile changed while it is being activated makes the manager drop the activation's
// request for secrets ("modified since activation"), and the dial then fails for want of a
// password. So a dial stores the user name before it activates, and storing what the profile
// already keeps changes nothing.
RasCode NmRasService::keepDialParams(const Profile& profile, const std::string& userName) {
    // The settings are edited on a copy, so profile.settings still shows what the manager keeps.
    NmSettings settings = profile.settings;
    const auto place = credentialsOf(settings);
    const QString name = QString::fromStdString(userName);
    if (!place || keepsDialParams(settings, *place, name)) {
        return ras::Success;  // a profile type without a user name, or nothing to change
    }
    QVariantMap& setting = settings[place->setting];
    setting.insert(place->userKey, name);
    // For a VPN whose plug-in reads its own key, the name is written there as well; otherwise
    // userNameOf would keep returning the old data value.
    if (const QString key = place->flagsInData ? vpnDataUserKey(setting) : QString();
        !key.isEmpty()) {
        NmStringMap data = stringMapOf(setting.value(QStringLiteral("data")));
        data.insert(key, name);
        setting.insert(QStringLiteral("data"), QVariant::fromValue(data));
    }
    markPasswordNotSaved(setting, place->flagsInData);
    // A blocking call; only its error code is returned.
    return bus_.call(profile.path, kProfileIface, "Update", {QVariant::fromValue(settings)}).error;
}

RasResult<RasHandle> NmRasService::dial(const RasDialParams& params, RasDialNotifier notifier) {
    RasResult<Profile> found = profile(params.entryName);
    if (!found.ok()) {
        return {found.error, {}};
    }
    if (const RasCode kept = keepDialParams(found.value, params.userName); kept != ras::Success) {
        return {kept, {}};
    }
    // The password is handed to the agent for this profile before activation, so that it is ready
    // when the manager asks for secrets.
    agent_.registerWithManager();
    agent_.offer(found.value.path, QString::fromStdString(params.password));
    // Dial handles and those made by handleFor come from one counter, so they never collide.
    const std::uint64_t handle = nextHandle_++;
    Dial& dial = dials_[handle];
    dial.entry = found.value.id.toStdString();
    dial.notifier = std::move(notifier);
    // An empty path marks an activation still pending; hangUp then only drops the dial, and
    // onActivated deactivates later.
    activePaths_[handle] = QString();
    // "/" tells ActivateConnection that no device and no specific object are chosen.
    const QDBusObjectPath none(QStringLiteral("/"));
    auto* watcher = watch(bus_.connection(),
                          bus_.message(kManagerPath, kManagerIface, "ActivateConnection",
                                       {QVariant::fromValue(QDBusObjectPath(found.value.path)),
                                        QVariant::fromValue(none), QVariant::fromValue(none)}),
                          this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* w) { onActivated(handle, w); });
    // OpenPort is reported synchronously, before dial returns and before the manager has answered.
    if (dial.notifier) {
        dial.notifier(ras::OpenPort, ras::Success);
    }
    return {ras::Success, RasHandle{handle}};
}

void NmRasService::onActivated(std::uint64_t handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    auto it = dials_.find(handle);
    // hangUp may already have erased the dial; an error then has no one left to tell.
    if (reply.isError()) {
        if (it != dials_.end()) {
            fail(it->second, rasCodeOfBusError(reply.error().name().toStdString()));
        }
        return;
    }
    const QString path = reply.value().path();
    if (it == dials_.end()) {
        deactivateLater(path);  // hung up before the manager answered
        return;
    }
    // dialAt matches signals on dial.activePath, and hangUp and getConnectStatus read
    // activePaths_, so both must hold the path.
    it->second.activePath = path;
    activePaths_[handle] = path;
    // The manager has taken the dial up: from here on its signals tell the progress, the first
    // of which may come before the connection's properties are read.
    progress(it->second, ras::ConnectDevice);
    auto* read =
        watch(bus_.connection(), bus_.message(path, kProperties, "GetAll", {kActiveIface}), this);
    connect(read, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* w) { onActiveRead(handle, w); });
}

// The state the connection had reached when the manager answered, and its devices, whose
// progress is then followed. A plug-in VPN's device is the carrier underneath, which another
// connection keeps up: the VPN's own states tell its progress, and the carrier's tell nothing.
void NmRasService::onActiveRead(std::uint64_t handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    QDBusPendingReply<QVariantMap> reply = *watcher;
    auto it = dials_.find(handle);
    // Ended or removed dials ignore the read, since signals have already settled them.
    if (it == dials_.end() || it->second.ended || reply.isError()) {
        return;
    }
    Dial& dial = it->second;
    const QVariantMap props = reply.value();
    dial.vpn = props.value(QStringLiteral("Vpn")).toBool();
    // A VPN's device list stays empty, so onDeviceStateChanged never follows the carrier for it.
    if (!dial.vpn) {
        dial.devices = pathsOf(props.value(QStringLiteral("Devices")));
    }
    const auto state = static_cast<ActiveState>(props.value(QStringLiteral("State")).toUInt());
    // Any state in between is left to the signals that follow.
    if (state == ActiveState::Activated) {
        connected(dial);
    } else if (state == ActiveState::Deactivated) {
        fail(dial, ConnectionDropped);
    }
}

// Fire-and-forget: the watcher deletes itself when the answer comes, and errors are ignored.
void NmRasService::deactivateLater(const QString& activePath) {
    auto* watcher = watch(bus_.connection(),
                          bus_.message(kManagerPath, kManagerIface, "DeactivateConnection",
                                       {QVariant::fromValue(QDBusObjectPath(activePath))}),
                          this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            &QDBusPendingCallWatcher::deleteLater);
}

NmRasService::Dial* NmRasService::dialAt(const QString& activePath) {
    for (auto& [handle, dial] : dials_) {
        // Ended dials are skipped, so late signals for a finished dial change nothing; an empty
        // path never matches.
        if (!dial.ended && !activePath.isEmpty() && dial.activePath == activePath) {
            return &dial;
        }
    }
    return nullptr;
}

void NmRasService::onActiveStateChanged(uint state, uint reason, const QDBusMessage& message) {
    Dial* dial = dialAt(message.path());
    if (dial == nullptr) {
        return;
    }
    // States in between are ignored here; device and VPN signals carry the finer progress.
    switch (static_cast<ActiveState>(state)) {
        case ActiveState::Activated:
            connected(*dial);
            break;
        case ActiveState::Deactivated:
            fail(*dial, endingCode(*dial, reason));
            break;
        default:
            break;
    }
}

void NmRasService::onDeviceStateChanged(uint newState, uint, uint reason,
                                        const QDBusMessage& message) {
    // Every dial that lists the device is updated, because one device can appear in several dials.
    for (auto& [handle, dial] : dials_) {
        if (dial.ended || !dial.devices.contains(message.path())) {
            continue;
        }
        // A failure reason with no mapping becomes DeviceError; device states with no mapping are
        // ignored.
        if (newState == DeviceFailed) {
            fail(dial, rasCodeOfDeviceReason(reason).value_or(DeviceError));
        } else if (auto state = rasStateOfDevice(newState)) {
            progress(dial, *state);
        }
    }
}

void NmRasService::onVpnStateChanged(uint state, uint reason, const QDBusMessage& message) {
    Dial* dial = dialAt(message.path());
    if (dial == nullptr) {
        return;
    }
    // Marking it VPN here, before onActiveRead may have run, lets a plug-in failure heard next be
    // applied to this dial.
    dial->vpn = true;
    switch (static_cast<VpnState>(state)) {
        case VpnState::Activated:
            connected(*dial);
            break;
        case VpnState::Failed:
        case VpnState::Disconnected:
            fail(*dial, endingCode(*dial, reason));
            break;
        default:
            if (auto progressed = rasStateOfVpn(state)) {
                progress(*dial, *progressed);
            }
            break;
    }
}

// The manager ends a VPN whose server refused the login with no reason of its own (0): only
// the plug-in tells, by its failure signal, which comes first. It is taken for the VPN dials in
// progress, of which there is one at a time.
void NmRasService::onVpnPluginFailure(uint failure) {
    constexpr uint kLoginFailed = 0;
    if (failure != kLoginFailed) {
        return;
    }
    // Every unfinished VPN dial is marked, not only one.
    for (auto& [handle, dial] : dials_) {
        if (!dial.ended && dial.vpn) {
            dial.loginRefused = true;
        }
    }
}

RasCode NmRasService::endingCode(const Dial& dial, std::uint32_t reason) const {
    // A refused login reported by the plug-in outranks the manager's reason; a reason with no
    // mapping becomes ConnectionDropped.
    if (dial.loginRefused) {
        return AuthenticationFailed;
    }
    return rasCodeOfActiveReason(reason).value_or(ConnectionDropped);
}

void NmRasService::progress(Dial& dial, RasState state) {
    // Repeated states are not reported twice, and nothing is reported after the dial has ended.
    if (dial.ended || dial.status.state == state) {
        return;
    }
    dial.status = {state, ras::Success};
    if (dial.notifier) {
        dial.notifier(state, ras::Success);
    }
}

// ended is not checked here; callers reach this only for dials that have not ended, and moving the
// notifier out means any later call notifies no one.
void NmRasService::connected(Dial& dial) {
    dial.status = {ras::Connected, ras::Success};
    dial.ended = true;
    agent_.forget();
    RasDialNotifier notifier = std::move(dial.notifier);
    if (notifier) {
        notifier(ras::Connected, ras::Success);
    }
    // The Dial stays in dials_ with ended set, so getConnectStatus can still answer until hangUp
    // erases it.
    emit connectionsChanged();  // the watch takes the dial's end up at its next run
}

void NmRasService::fail(Dial& dial, RasCode code) {
    if (dial.ended) {
        return;
    }
    // state keeps the last step reached, so the notifier gets, for example, (ConnectDevice,
    // AuthenticationFailed).
    dial.status.error = code;
    dial.ended = true;
    agent_.forget();
    RasDialNotifier notifier = std::move(dial.notifier);
    if (notifier) {
        notifier(dial.status.state, code);
    }
    // The manager's own change of the connection may have been told before this ending: the
    // watch takes the ending up at its next run, which this asks for.
    emit connectionsChanged();
}

RasCode NmRasService::hangUp(RasHandle handle) {
    auto known = activePaths_.find(handle.value);
    if (known == activePaths_.end()) {
        return InvalidHandle;
    }
    const QString path = known->second;
    auto it = dials_.find(handle.value);
    bool failedDial = false;
    if (it != dials_.end()) {
        // Read before fail() below, because fail would replace the error with UserDisconnection;
        // for a dial that has ended, fail changes nothing.
        failedDial = it->second.status.error != ras::Success;
        fail(it->second, ras::UserDisconnection);  // a dial still in progress
        dials_.erase(it);
    }
    activePaths_.erase(known);
    // With no active path yet, onActivated finds the dial gone and deactivates the connection
    // itself.
    if (path.isEmpty()) {
        return ras::Success;  // the activation is undone when the manager answers it
    }
    // A blocking DeactivateConnection; on success the watch drops the path at once instead of
    // waiting for a signal.
    const RasCode code = bus_.call(kManagerPath, kManagerIface, "DeactivateConnection",
                                   {QVariant::fromValue(QDBusObjectPath(path))})
                             .error;
    if (code == ras::Success && watch_ != nullptr) {
        watch_->forget(path);
    }
    // A dial that failed has usually been taken down already: nothing is left to end.
    return failedDial ? ras::Success : code;
}

// A path that is already known keeps its handle, so repeated enumerations return the same handle
// for the same connection.
RasHandle NmRasService::handleFor(const QString& activePath) {
    for (const auto& [handle, path] : activePaths_) {
        if (path == activePath) {
            return RasHandle{handle};
        }
    }
    const std::uint64_t handle = nextHandle_++;
    activePaths_[handle] = activePath;
    return RasHandle{handle};
}

RasResult<std::vector<RasConnection>> NmRasService::enumConnections() {
    // Both maps are rebuilt by each enumeration, so connections that have ended disappear from
    // connectionCarriedBy only after the next call here.
    carriedInterfaces_.clear();
    carriedAddresses_.clear();
    return followsSignals() ? watchedConnections() : askedConnections();
}

// Dials whose activation the manager has not answered yet.
std::vector<RasConnection> NmRasService::dialsNotYetActive() const {
    // These have only a handle and an entry name; their path is still empty in activePaths_.
    std::vector<RasConnection> out;
    for (const auto& [handle, dial] : dials_) {
        if (!dial.ended && dial.activePath.isEmpty()) {
            out.push_back({RasHandle{handle}, dial.entry});
        }
    }
    return out;
}

RasResult<std::vector<RasConnection>> NmRasService::watchedConnections() {
    // Pending dials are listed before the manager's connections, and the watch's record of the
    // manager's presence decides ServiceUnavailable.
    if (!watch_->managerPresent()) {
        return {ServiceUnavailable, {}};
    }
    std::vector<RasConnection> out = dialsNotYetActive();
    for (const QString& path : watch_->paths()) {
        const NmActiveWatch::Active* active = watch_->connection(path);
        if (active == nullptr || !isDialType(active->type)) {
            continue;
        }
        const std::string entry = active->id.toStdString();
        out.push_back({handleFor(path), entry});
        for (const QString& address : active->ipv4Addresses) {
            carriedAddresses_[address.toStdString()] = entry;
        }
        for (const QString& name : active->interfaces) {
            if (!name.isEmpty()) {
                carriedInterfaces_[name.toStdString()] = entry;
            }
        }
    }
    return {ras::Success, std::move(out)};
}

RasResult<std::vector<RasConnection>> NmRasService::askedConnections() {
    const NmReply active = bus_.property(kManagerPath, kManagerIface, "ActiveConnections");
    if (!active.ok() || active.values.isEmpty()) {
        return {active.ok() ? DeviceError : active.error, {}};
    }
    std::vector<RasConnection> out = dialsNotYetActive();
    // One blocking GetAll per active connection; an absent manager fails the whole list, and other
    // errors skip the connection.
    for (const QString& path : pathsOf(active.values[0])) {
        RasResult<QVariantMap> props = bus_.properties(path, kActiveIface);
        if (props.error == ServiceUnavailable) {
            return {props.error, {}};
        }
        if (props.ok() && isDialType(props.value.value(QStringLiteral("Type")).toString())) {
            const std::string entry =
                props.value.value(QStringLiteral("Id")).toString().toStdString();
            out.push_back({handleFor(path), entry});
            noteCarriedInterfaces(props.value, entry);
        }
    }
    return {ras::Success, std::move(out)};
}

void NmRasService::noteCarriedInterfaces(const QVariantMap& activeProperties,
                                         const std::string& entry) {
    // A VPN is matched by its own IPv4 addresses, because its device is the carrier. A config of
    // "/" or an empty one leaves data without values, which gives no addresses.
    if (activeProperties.value(QStringLiteral("Vpn")).toBool()) {
        const QString config =
            activeProperties.value(QStringLiteral("Ip4Config")).value<QDBusObjectPath>().path();
        const NmReply data = config.isEmpty() || config == QLatin1String("/")
                                 ? NmReply{}
                                 : bus_.property(config, kIp4ConfigIface, "AddressData");
        for (const QString& address : ipv4AddressesOf(data.values.value(0))) {
            carriedAddresses_[address.toStdString()] = entry;
        }
        return;
    }
    for (const QString& device : pathsOf(activeProperties.value(QStringLiteral("Devices")))) {
        RasResult<QVariantMap> props = bus_.properties(device, kDeviceIface);
        if (!props.ok()) {
            continue;
        }
        // IpInterface is preferred, and Interface is the fallback when it is empty.
        QString name = props.value.value(QStringLiteral("IpInterface")).toString();
        if (name.isEmpty()) {
            name = props.value.value(QStringLiteral("Interface")).toString();
        }
        if (!name.isEmpty()) {
            carriedInterfaces_[name.toStdString()] = entry;
        }
    }
}

QString NmRasService::agentBusName() const {
    // The unique name the bus gave this object's private connection, under which its agent is
    // reached.
    return bus_.connection().baseService();
}

// The adapter's name is checked first, then each address in order; the first match wins.
std::optional<std::string> NmRasService::connectionCarriedBy(const AdapterInfo& adapter) const {
    if (const auto found = carriedInterfaces_.find(adapter.name);
        found != carriedInterfaces_.end()) {
        return found->second;
    }
    for (const NetAddress& address : adapter.addresses) {
        if (const auto found = carriedAddresses_.find(address.address);
            found != carriedAddresses_.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

RasResult<RasConnectStatus> NmRasService::getConnectStatus(RasHandle handle) {
    auto known = activePaths_.find(handle.value);
    if (known == activePaths_.end()) {
        return {InvalidHandle, {}};
    }
    auto dial = dials_.find(handle.value);
    // A connected dial falls through to the live state, so a later drop of the connection shows
    // up.
    const bool dialling = dial != dials_.end() && dial->second.status.state != ras::Connected;
    // A dial that ended without connecting, or whose activation is unanswered, reports the status
    // it stored.
    if (dialling && (dial->second.ended || known->second.isEmpty())) {
        return {ras::Success, dial->second.status};
    }
    const RasResult<std::uint32_t> state = activeState(known->second);
    if (!state.ok()) {
        return {state.error, {}};
    }
    RasConnectStatus status{rasStateOfActive(state.value), ras::Success};
    // When the live state maps to ConnectDevice, the dial's own device progress is the finer
    // answer.
    if (dialling && status.state == ras::ConnectDevice) {
        status = dial->second.status;  // the device's finer progress
    }
    return {ras::Success, status};
}

RasResult<std::uint32_t> NmRasService::activeState(const QString& activePath) {
    if (followsSignals()) {
        if (!watch_->managerPresent()) {
            return {ServiceUnavailable, 0};
        }
        const NmActiveWatch::Active* active = watch_->connection(activePath);
        // A path the watch no longer holds means the connection is gone, reported as
        // InvalidHandle.
        return active == nullptr ? RasResult<std::uint32_t>{InvalidHandle, 0}
                                 : RasResult<std::uint32_t>{ras::Success, active->state};
    }
    const NmReply state = bus_.property(activePath, kActiveIface, "State");
    if (!state.ok() || state.values.isEmpty()) {
        // EntryNotFound for a vanished connection object becomes InvalidHandle; other errors pass
        // through.
        return {state.error == EntryNotFound ? InvalidHandle : state.error, 0};
    }
    return {ras::Success, state.values[0].toUInt()};
}

RasResult<std::string> NmRasService::errorText(RasCode code) {
    // Codes with no text give NoText.
    if (auto text = rasCodeText(code)) {
        return {ras::Success, *text};
    }
    return {NoText, {}};
}

}  // namespace kestro::nm
