#include "platform/power/upower_changes.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusConnection>
#include <QMetaObject>
#include <vector>

namespace vantrel {

namespace {
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kUpowerInterface = QStringLiteral("org.freedesktop.UPower");
} // namespace

UpowerChanges::UpowerChanges(std::shared_ptr<DbusBus> bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus) return;
    m_subscribed = wire(true);
}

UpowerChanges::~UpowerChanges() {
    if (m_subscribed) wire(false);
}

// Every match is made by the service's name, so a UPower that starts later is heard too.
bool UpowerChanges::wire(bool on) {
    QDBusConnection c = m_bus->connection();
    const QString service = QString::fromLatin1(kService);
    const QString root = QStringLiteral("/org/freedesktop/UPower");
    const QString changedSignal = QStringLiteral("PropertiesChanged");
    const QString signature = QStringLiteral("sa{sv}as");
    struct Match {
        QString path, interface, name;
        QStringList arguments;
        QString signature;
        const char* slot;
    };
    const Match matches[] = {
        {QString::fromLatin1(kDisplayDevice), kProperties, changedSignal, {kDeviceInterface}, signature,
         SLOT(propertiesChanged(QString, QVariantMap, QStringList))},
        {root, kProperties, changedSignal, {kUpowerInterface}, signature, SLOT(sourceChanged(QString, QVariantMap, QStringList))},
        // Any device: only a line power's "Online" counts (see deviceChanged).
        {QString(), kProperties, changedSignal, {kDeviceInterface}, signature, SLOT(deviceChanged(QString, QVariantMap, QStringList))},
        {root, kUpowerInterface, QStringLiteral("DeviceAdded"), {}, QStringLiteral("o"), SLOT(deviceAddedOrRemoved())},
        {root, kUpowerInterface, QStringLiteral("DeviceRemoved"), {}, QStringLiteral("o"), SLOT(deviceAddedOrRemoved())},
    };
    bool all = true;
    for (const Match& m : matches) {
        const bool done = on ? c.connect(service, m.path, m.interface, m.name, m.arguments, m.signature, this, m.slot)
                             : c.disconnect(service, m.path, m.interface, m.name, m.arguments, m.signature, this, m.slot);
        // The display device's match is the one that must hold; the others add to it.
        if (&m == &matches[0]) all = done;
    }
    return all;
}

std::uint64_t UpowerChanges::add(std::function<void()> handler) {
    const std::uint64_t id = m_next++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void UpowerChanges::remove(std::uint64_t id) { m_handlers.erase(id); }

void UpowerChanges::propertiesChanged(const QString& interface, const QVariantMap&, const QStringList&) {
    if (interface == kDeviceInterface) schedule();
}

void UpowerChanges::sourceChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
    if (interface == kUpowerInterface && (changed.contains(QStringLiteral("OnBattery")) || invalidated.contains(QStringLiteral("OnBattery"))))
        schedule();
}

void UpowerChanges::deviceChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
    // Only line power has "Online": the adapter plugged in or pulled.
    if (interface == kDeviceInterface && (changed.contains(QStringLiteral("Online")) || invalidated.contains(QStringLiteral("Online"))))
        schedule();
}

void UpowerChanges::deviceAddedOrRemoved() { schedule(); }

void UpowerChanges::schedule() {
    if (m_pending) return;
    // UPower sets a device's properties one by one: one notice per burst.
    m_pending = true;
    QMetaObject::invokeMethod(this, &UpowerChanges::tell, Qt::QueuedConnection);
}

void UpowerChanges::tell() {
    m_pending = false;
    // A handler may remove itself or others.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : m_handlers) ids.push_back(id);
    for (std::uint64_t id : ids)
        if (auto it = m_handlers.find(id); it != m_handlers.end()) {
            auto handler = it->second;
            handler();
        }
}

} // namespace vantrel
