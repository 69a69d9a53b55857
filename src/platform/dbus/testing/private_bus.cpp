#include "platform/dbus/testing/private_bus.h"

#include "kit/testing/test_environment.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

namespace vantrel::testing {

namespace {

// The system's Python: dbusmock is a Debian package, not in any other interpreter.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
constexpr int kStartMs = 10000;

QString busConfig(const QString& dir) {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(dir);
}

void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// One (ts, method, args) entry of a mock's call log.
struct LoggedCall {
    QString method;
    QVariantList arguments;
};

std::vector<LoggedCall> loggedCalls(DbusBus& bus, const QString& busName, const QString& path) {
    std::vector<LoggedCall> calls;
    const std::optional<QVariantList> reply = bus.call({busName, path, kMockInterface, QStringLiteral("GetCalls"), {}});
    if (!reply || reply->isEmpty()) return calls;
    const QDBusArgument list = reply->first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        LoggedCall call;
        qulonglong time = 0;
        list.beginStructure();
        list >> time >> call.method;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant value;
            list >> value;
            call.arguments << value.variant();
        }
        list.endArray();
        list.endStructure();
        calls.push_back(std::move(call));
    }
    list.endArray();
    return calls;
}

} // namespace

PrivateBus::PrivateBus() : m_dir(makeTempDir(QStringLiteral("bus"))) {
    const QString config = m_dir + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    // Sockets go in a short folder: a Unix socket path holds at most 107 bytes.
    file.write(busConfig(QStringLiteral("/tmp")).toUtf8());
    file.close();
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(kStartMs)) return;
    QDeadlineTimer deadline(kStartMs);
    while (!m_daemon->canReadLine() && !deadline.hasExpired() && m_daemon->state() == QProcess::Running)
        m_daemon->waitForReadyRead(int(deadline.remainingTime()));
    const QString address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (address.isEmpty()) return;
    m_bus = DbusBus::connect(address);
    if (m_bus) m_address = address;
}

PrivateBus::~PrivateBus() {
    m_bus.reset();
    for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) end(*it->second);
    if (m_daemon) end(*m_daemon);
}

bool PrivateBus::startService(const QStringList& arguments, const QString& busName) {
    if (m_address.isEmpty()) return false;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // dbusmock finds "the" system or session bus through these: both are ours.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.remove(QStringLiteral("PYTHONPATH"));
    environment.remove(QStringLiteral("PYTHONHOME"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(kPython, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    if (!process->waitForStarted(kStartMs)) return false;
    // The service is ready once it owns its name; poll the bus until then.
    QDeadlineTimer deadline(kStartMs);
    while (!m_bus->hasOwner(busName)) {
        if (deadline.hasExpired() || process->state() != QProcess::Running) {
            end(*process);
            return false;
        }
        QThread::msleep(10);
    }
    m_services.emplace_back(busName, std::move(process));
    return true;
}

bool PrivateBus::startTemplate(const QString& templateName, const QString& busName, const QJsonObject& parameters) {
    QStringList arguments{QStringLiteral("--template"), templateName};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters")
                  << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    return startService(arguments, busName);
}

bool PrivateBus::startMock(const QString& busName, const QString& path, const QString& interface) {
    return startService({busName, path, interface}, busName);
}

void PrivateBus::stop(const QString& busName) {
    for (auto it = m_services.begin(); it != m_services.end(); ++it) {
        if (it->first != busName) continue;
        end(*it->second);
        m_services.erase(it);
        // Wait until the bus has seen the name go, so the next read can't still find it.
        QDeadlineTimer deadline(kStartMs);
        while (m_bus->hasOwner(busName) && !deadline.hasExpired()) QThread::msleep(10);
        return;
    }
}

std::optional<QVariantList> PrivateBus::control(const QString& busName, const QString& path, const QString& method,
                                                const QVariantList& arguments) {
    if (!m_bus) return std::nullopt;
    return m_bus->call({busName, path, kMockInterface, method, arguments, 5000});
}

QStringList PrivateBus::calledMethods(const QString& busName, const QString& path) {
    QStringList names;
    if (!m_bus) return names;
    for (const LoggedCall& call : loggedCalls(*m_bus, busName, path)) names << call.method;
    return names;
}

std::vector<QVariantList> PrivateBus::callsOf(const QString& busName, const QString& path, const QString& method) {
    std::vector<QVariantList> calls;
    if (!m_bus) return calls;
    for (LoggedCall& call : loggedCalls(*m_bus, busName, path))
        if (call.method == method) calls.push_back(std::move(call.arguments));
    return calls;
}

} // namespace vantrel::testing
