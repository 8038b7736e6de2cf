/*
 * Builds a disposable D-Bus setting for the network manager tests. `PrivateBus` starts a
 * `dbus-daemon`, points an environment variable at its address, and restores the old value when
 * destroyed. `NmMock` opens a uniquely named driver connection to that bus, launches
 * python-dbusmock with its networkmanager template, and waits until the service name is owned. The
 * other methods script the mock through the Mock interface (`AddMethod`, `AddProperty`,
 * `AddObject`, `EmitSignal`), often with Python bodies run inside the mock. They read results back
 * through `GetMethodCalls`, properties, or the mock's stdout log. `AddObject` calls with
 * structured arguments go through the `gdbus` command line, addressed via
 * `DBUS_SYSTEM_BUS_ADDRESS`.
 */
#include "ras_nm_mock.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <atomic>

namespace kestro::test {

namespace {

using namespace std::chrono_literals;

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMockIface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kMainObject = QStringLiteral("/org/freedesktop");
const QString kAgentManagerPath = QStringLiteral("/org/freedesktop/NetworkManager/AgentManager");

// A process that is not running is left alone. Otherwise it gets terminate and 3 s to end, then
// kill and another 3 s.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Qt shares named bus connections by name, so each `NmMock` needs a fresh one: the first is
// "kestro-test-driver-1", then "-2", and so on.
QString nextDriverName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kestro-test-driver-%1").arg(++counter);
}

// Wrapping the value as `uint` makes Qt marshal it as D-Bus `uint32` ("u") rather than `int32`.
QVariant u32(uint value) {
    return QVariant::fromValue(value);
}

}  // namespace

// Static locals keep the application alive until program exit. `argc` and `argv` are static too,
// because `QCoreApplication` keeps references to them. If an application already exists, nothing
// is made.
void ensureCoreApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_platform_ras";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// `done` is checked before each round, and each round processes events for up to 20 ms. Past
// `limit`, the function returns false without a final check. With a 5000 ms limit, that is at most
// about 250 rounds.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The first missing tool found is reported. An empty string means all three are present. The
// dbusmock template is looked for only at this fixed path.
std::string missingTools() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
        return "dbus-daemon is not installed";
    }
    if (QStandardPaths::findExecutable("gdbus").isEmpty()) {
        return "gdbus is not installed";
    }
    if (!QFile::exists("/usr/lib/python3/dist-packages/dbusmock/templates/networkmanager.py")) {
        return "python3-dbusmock is not installed";
    }
    return {};
}

PrivateBus::PrivateBus(QByteArray variable)
    : variable_(std::move(variable)), savedAddress_(qgetenv(variable_.constData())) {
    ensureCoreApplication();
    // `--print-address` makes the daemon write its bus address as the first line of stdout. If it
    // fails to start, the address stays empty and the environment is untouched.
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon_.waitForStarted(5000)) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // Waits up to 5 s for that first line, polling in 100 ms slices.
    while (!daemon_.canReadLine() && timer.elapsed() < 5000) {
        daemon_.waitForReadyRead(100);
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    qputenv(variable_.constData(), address_.toUtf8());
}

PrivateBus::~PrivateBus() {
    stop(daemon_);
    // A saved empty value counts as unset, so a variable that was set to empty comes back unset.
    if (savedAddress_.isEmpty()) {
        qunsetenv(variable_.constData());
    } else {
        qputenv(variable_.constData(), savedAddress_);
    }
}

NmMock::NmMock(const PrivateBus& bus)
    : connectionName_(nextDriverName()),
      driver_(QDBusConnection::connectToBus(bus.address(), connectionName_)) {
    // Registers the network manager types before any call marshals them. This happens even when
    // the constructor returns early below.
    nm::registerNmTypes();
    if (!bus.running() || !driver_.isConnected()) {
        return;
    }
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its call log on stdout
    mock_.start(kPython, {"-m", "dbusmock", "--template", "networkmanager"});
    // Ends as soon as the service name is owned or the python process has exited, whichever comes
    // first. The mock counts as running only when the name was owned and the process is still
    // alive.
    const bool owned = processEventsUntil([&] {
        return driver_.interface()->isServiceRegistered(nm::kService).value() ||
               mock_.state() == QProcess::NotRunning;
    });
    running_ = owned && mock_.state() == QProcess::Running;
    if (running_) {
        // Every running mock starts with one Ethernet device, added with these fixed arguments.
        mockCall(kMainObject, "AddEthernetDevice", {"modem0", "ppp0", 30});
    }
}

NmMock::~NmMock() {
    stop(mock_);
    // The named connection must be dropped explicitly; otherwise Qt keeps it registered under
    // `connectionName_`.
    QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage NmMock::call(const QString& objectPath, const QString& iface, const QString& method,
                          const QVariantList& args) {
    // Every call targets the network manager service name, blocks, and times out after 5 s.
    // Callers read error replies as empty arguments.
    QDBusMessage msg = QDBusMessage::createMethodCall(nm::kService, objectPath, iface, method);
    msg.setArguments(args);
    return driver_.call(msg, QDBus::Block, 5000);
}

QDBusMessage NmMock::mockCall(const QString& objectPath, const QString& method,
                              const QVariantList& args) {
    return call(objectPath, kMockIface, method, args);
}

QString NmMock::addProfile(const QString& id, const QString& type, const nm::NmSettings& extra) {
    nm::NmSettings settings = extra;
    // The id and type set here override any that `extra` carried in its "connection" group.
    settings["connection"].insert("id", id);
    settings["connection"].insert("type", type);
    const QDBusMessage reply = call(nm::kSettingsPath, nm::kSettingsIface, "AddConnection",
                                    {QVariant::fromValue(settings)});
    // Returns the new profile's object path, or an empty string if the reply holds no path.
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

nm::NmSettings NmMock::profileSettings(const QString& profilePath) {
    const QDBusMessage reply = call(profilePath, nm::kProfileIface, "GetSettings");
    return nm::settingsOf(reply.arguments().value(0));
}

// The active connection is bound to `ModemDevice`, with "/" as its specific object. The returned
// value is its object path as a string.
QString NmMock::addActiveConnection(const QString& profilePath, const QString& name, uint state) {
    const QDBusMessage reply =
        mockCall(kMainObject, "AddActiveConnection",
                 {QStringList{ModemDevice}, profilePath, QStringLiteral("/"), name, u32(state)});
    return reply.arguments().value(0).toString();
}

void NmMock::removeActiveConnection(const QString& activePath) {
    mockCall(kMainObject, "RemoveActiveConnection", {ModemDevice, activePath});
}

// The mock writes a line for every call it takes, "<time> Get <path> <property>" for a read.
int NmMock::propertyReads() {
    // Drains stdout until 50 ms pass with no output, then takes one last read. Because `log_`
    // accumulates, the count covers every read since the mock started.
    while (mock_.waitForReadyRead(50)) {
        log_ += mock_.readAllStandardOutput();
    }
    log_ += mock_.readAllStandardOutput();
    int reads = 0;
    for (const QByteArray& line : log_.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // A log line such as "12.3 Get /path Prop" splits into at least three words with "Get"
        // second, so it counts. "GetAll" lines count too.
        if (words.size() > 2 && (words[1] == "Get" || words[1] == "GetAll")) {
            ++reads;
        }
    }
    return reads;
}

// Reads the manager's `ActiveConnections`, then the `Id` of each one, and returns the first path
// whose id matches. It returns an empty string when none matches.
QString NmMock::activePathOf(const QString& id) {
    const QDBusMessage active = call(nm::kManagerPath, "org.freedesktop.DBus.Properties", "Get",
                                     {nm::kManagerIface, "ActiveConnections"});
    const QVariant value = active.arguments().value(0).value<QDBusVariant>().variant();
    for (const QString& p : nm::pathsOf(value)) {
        const QDBusMessage got =
            call(p, "org.freedesktop.DBus.Properties", "Get", {nm::kActiveIface, "Id"});
        if (got.arguments().value(0).value<QDBusVariant>().variant().toString() == id) {
            return p;
        }
    }
    return {};
}

void NmMock::activateStaysActivating() {
    // Replaces `ActivateConnection` so it creates an active connection on `ModemDevice` with a
    // name unique per call, from the monotonic clock. Nothing here moves that connection's state
    // on afterwards.
    mockCall(nm::kManagerPath, "AddMethod",
             {nm::kManagerIface, "ActivateConnection", "ooo", "o",
              "ret = self.AddActiveConnection(['" + ModemDevice +
                  "'], args[0], '/', 'dial' + str(time.monotonic_ns()), 1)"});
}

void NmMock::activateFails(const QString& errorName) {
    // Every later activation raises a D-Bus error with the given name, so the service sees a
    // failed call.
    mockCall(nm::kManagerPath, "AddMethod",
             {nm::kManagerIface, "ActivateConnection", "ooo", "o",
              "raise dbus.exceptions.DBusException('refused', name='" + errorName + "')"});
}

namespace {

// Python, run inside the mock: the agent's answer to the manager's request for secrets.
QString agentCall(const QString& agentBusName, const QString& profile, const QString& setting) {
    // `profile` and `setting` are pasted in as Python expressions, such as "args[0]" or "'pppoe'".
    // The agent is called on its fixed object path with a 5 s timeout, and the answer lands in
    // `secrets`.
    return "agent = self.connection.get_object('" + agentBusName +
           "', '/org/freedesktop/NetworkManager/SecretAgent')\n"
           "secrets = agent.GetSecrets(dbus.Dictionary({}, signature='sa{sv}'), " +
           profile + ", " + setting +
           ", dbus.Array([], signature='s'), dbus.UInt32(1), "
           "dbus_interface='org.freedesktop.NetworkManager.SecretAgent', "
           "signature='a{sa{sv}}osasu', timeout=5)\n";
}

}  // namespace

QDBusMessage NmMock::askAgent(const QString& agentBusName, const QString& profilePath,
                              const QString& setting) {
    const QString testIface = QStringLiteral("org.qor.kestro.Test");
    // Adds a test-only method on the main object that relays the agent's secrets back as its
    // reply.
    mockCall(kMainObject, "AddMethod",
             {testIface, "AskAgent", "os", "a{sa{sv}}",
              agentCall(agentBusName, "args[0]", "args[1]") + "ret = secrets"});
    QDBusMessage msg =
        QDBusMessage::createMethodCall(nm::kService, kMainObject, testIface, "AskAgent");
    msg.setArguments({QVariant::fromValue(QDBusObjectPath(profilePath)), setting});
    // The agent answers on this thread: the call must not block its events.
    QDBusPendingCall pending = driver_.asyncCall(msg, 10000);
    // The wait has its own limit and the pending reply is returned whether or not it finished.
    processEventsUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

void NmMock::activateAsksAgent(const QString& agentBusName) {
    // An activation first asks the agent for the 'pppoe' secrets, then stores the password in a
    // mock property for `receivedPassword`, then creates the active connection.
    mockCall(nm::kManagerPath, "AddMethod",
             {nm::kManagerIface, "ActivateConnection", "ooo", "o",
              agentCall(agentBusName, "args[0]", "'pppoe'") + "self.AddProperty('" + kMockIface +
                  "', 'KestroReceivedPassword', "
                  "secrets['pppoe']['password'])\n"
                  "ret = self.AddActiveConnection(['" +
                  ModemDevice + "'], args[0], '/', 'dial' + str(time.monotonic_ns()), 2)"});
}

QString NmMock::receivedPassword() {
    const QDBusMessage got = call(nm::kManagerPath, "org.freedesktop.DBus.Properties", "Get",
                                  {kMockIface, "KestroReceivedPassword"});
    // If the property was never set, the reply has no arguments and this yields an empty string.
    return got.arguments().value(0).value<QDBusVariant>().variant().toString();
}

// The mock interface's AddObject takes a list of structures, which gdbus writes plainly.
void NmMock::addAgentManager() {
    QProcess gdbus;
    // Adds an `AgentManager` object whose `Register` and `Unregister` methods have empty bodies,
    // so calls succeed and are only logged for `agentRegistrations`.
    gdbus.start("gdbus", {"call", "--address", qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"),
                          "--dest", nm::kService, "--object-path", kMainObject, "--method",
                          "org.freedesktop.DBus.Mock.AddObject", kAgentManagerPath,
                          "org.freedesktop.NetworkManager.AgentManager", "{}",
                          "[('Register', 's', '', ''), ('Unregister', '', '', '')]"});
    gdbus.waitForFinished(5000);
}

void NmMock::attachIp4Config(const QString& activePath, const QString& configPath,
                             const QString& address) {
    QProcess gdbus;
    // Creates an IPv4 config object with one address at prefix 24 and no methods; "@a(ssss) []"
    // types the empty method list.
    gdbus.start("gdbus",
                {"call", "--address", qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), "--dest",
                 nm::kService, "--object-path", kMainObject, "--method",
                 "org.freedesktop.DBus.Mock.AddObject", configPath, nm::kIp4ConfigIface,
                 "{'AddressData': <[{'address': <'" + address + "'>, 'prefix': <uint32 24>}]>}",
                 "@a(ssss) []"});
    gdbus.waitForFinished(5000);
    // Points the active connection's `Ip4Config` property at the new object, wrapped as a variant
    // holding an object path.
    mockCall(activePath, "AddProperty",
             {nm::kActiveIface, "Ip4Config",
              QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(configPath))))});
}

int NmMock::agentRegistrations() {
    // Returns -1 when the mock cannot answer, for example before `addAgentManager` created the
    // object.
    return methodCalls(kAgentManagerPath, "Register");
}

QString NmMock::addEthernetDevice(const QString& name, const QString& interface, uint state) {
    const QDBusMessage reply =
        mockCall(kMainObject, "AddEthernetDevice", {name, interface, u32(state)});
    return reply.arguments().value(0).toString();
}

void NmMock::activateVpnOnCarrier(const QString& carrierDevice) {
    // Records the profile's vpn user name, or '' when it has none, at the moment of activation.
    // This shows what the service had saved before it activated.
    mockCall(nm::kManagerPath, "AddMethod",
             {nm::kManagerIface, "ActivateConnection", "ooo", "o",
              "settings = get_object(args[0]).settings\n"
              "self.props.setdefault('" +
                  kMockIface +
                  "', {})['KestroUserAtActivation'] = "
                  "dbus.String(settings.get('vpn', {}).get('user-name', ''))\n"
                  "ret = self.AddActiveConnection(['" +
                  carrierDevice + "'], args[0], '/', 'vpn' + str(time.monotonic_ns()), 1)"});
}

QString NmMock::userNameAtActivation() {
    const QDBusMessage got = call(nm::kManagerPath, "org.freedesktop.DBus.Properties", "Get",
                                  {kMockIface, "KestroUserAtActivation"});
    return got.arguments().value(0).value<QDBusVariant>().variant().toString();
}

int NmMock::profileUpdates(const QString& profilePath) {
    return methodCalls(profilePath, "Update");
}

// Returns -1 on any non-reply message. Otherwise it counts the array's entries; each is a
// structure of a timestamp and the call's arguments, and both must be read so the argument
// advances.
int NmMock::methodCalls(const QString& objectPath, const QString& method) {
    const QDBusMessage reply = mockCall(objectPath, "GetMethodCalls", {method});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return -1;
    }
    const QDBusArgument calls = reply.arguments().value(0).value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        calls.beginStructure();
        qulonglong stamp = 0;
        QVariantList args;
        calls >> stamp >> args;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

void NmMock::emitVpnState(const QString& activePath, uint state, uint reason) {
    // State and reason go out as `uint32` values to match the "uu" signature.
    mockCall(activePath, "EmitSignal",
             {nm::kVpnIface, "VpnStateChanged", "uu", QVariantList{u32(state), u32(reason)}});
}

void NmMock::emitVpnPluginFailure(uint failure) {
    // The plugin failure is emitted from the main object on the VPN plugin interface with a single
    // `uint32`.
    mockCall(kMainObject, "EmitSignal",
             {nm::kVpnPluginIface, "Failure", "u", QVariantList{u32(failure)}});
}

void NmMock::emitActiveState(const QString& activePath, uint state, uint reason) {
    mockCall(activePath, "EmitSignal",
             {nm::kActiveIface, "StateChanged", "uu", QVariantList{u32(state), u32(reason)}});
}

void NmMock::emitDeviceState(const QString& devicePath, uint newState, uint oldState, uint reason) {
    // Three `uint32` values, in the order new state, old state, reason, match the "uuu" signature.
    mockCall(devicePath, "EmitSignal",
             {nm::kDeviceIface, "StateChanged", "uuu",
              QVariantList{u32(newState), u32(oldState), u32(reason)}});
}

}  // namespace kestro::test
