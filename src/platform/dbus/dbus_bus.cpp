#include "platform/dbus/dbus_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace

DbusAddresses DbusAddresses::fromEnvironment() {
    DbusAddresses addresses;
    addresses.system = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (addresses.system.isEmpty()) addresses.system = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");
    addresses.session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    return addresses;
}

DbusBus::DbusBus(QString name, QString address) : m_name(std::move(name)), m_address(std::move(address)) {}

DbusBus::~DbusBus() { QDBusConnection::disconnectFromBus(m_name); }

std::shared_ptr<DbusBus> DbusBus::connect(const QString& address, int timeoutMs) {
    if (address.isEmpty()) return nullptr;
    // A name of our own per connection: Qt shares connections by name, and
    // two facilities must not close each other's.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("vantrel-bus-%1").arg(counter.fetch_add(1));
    // Qt's connect has no time-out of its own: it runs on a thread of its own
    // that we stop waiting for; one that finishes late closes what it opened.
    struct Attempt {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool connected = false;
        bool abandoned = false;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, address, name] {
        const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
        std::lock_guard lock(attempt->mutex);
        attempt->done = true;
        attempt->connected = connected;
        if (!connected || attempt->abandoned) QDBusConnection::disconnectFromBus(name);
        attempt->finished.notify_all();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (!attempt->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return attempt->done; })) {
        attempt->abandoned = true;
        return nullptr;
    }
    if (!attempt->connected) return nullptr;
    return std::shared_ptr<DbusBus>(new DbusBus(name, address));
}

QDBusConnection DbusBus::connection() const { return QDBusConnection(m_name); }

std::optional<QVariantList> DbusBus::call(const Call& call, QString* error) const {
    QDBusMessage message = QDBusMessage::createMethodCall(call.service, call.path, call.interface, call.method);
    message.setArguments(call.arguments);
    const QDBusMessage reply = connection().call(message, QDBus::Block, call.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error) *error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments();
}

std::optional<QVariantMap> DbusBus::properties(const QString& service, const QString& path, const QString& interface,
                                               int timeoutMs) const {
    const std::optional<QVariantList> reply = call({service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("GetAll"), {interface}, timeoutMs});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return std::nullopt;
    return qdbus_cast<QVariantMap>(reply->first().value<QDBusArgument>());
}

bool DbusBus::hasOwner(const QString& service) const {
    const std::optional<QVariantList> reply =
        call({kBusService, kBusPath, kBusService, QStringLiteral("NameHasOwner"), {service}});
    return reply && !reply->isEmpty() && reply->first().toBool();
}

} // namespace vantrel
