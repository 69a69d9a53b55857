#include "platform/dbus/dbus_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <atomic>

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

std::shared_ptr<DbusBus> DbusBus::connect(const QString& address) {
    if (address.isEmpty()) return nullptr;
    // A name of our own per connection: Qt shares connections by name, and
    // two facilities must not close each other's.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("vantrel-bus-%1").arg(counter.fetch_add(1));
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return nullptr;
    }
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
