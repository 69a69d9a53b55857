#include "platform/power/upower_changes.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusConnection>
#include <QMetaObject>
#include <vector>

namespace vantrel {

namespace {
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
} // namespace

UpowerChanges::UpowerChanges(std::shared_ptr<DbusBus> bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus) return;
    // Matched by the service's name, so a UPower that starts later is heard too.
    m_subscribed = m_bus->connection().connect(
        QString::fromLatin1(kService), QString::fromLatin1(kDisplayDevice), kProperties, QStringLiteral("PropertiesChanged"),
        QStringList{kDeviceInterface}, QStringLiteral("sa{sv}as"), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

UpowerChanges::~UpowerChanges() {
    if (m_subscribed)
        m_bus->connection().disconnect(QString::fromLatin1(kService), QString::fromLatin1(kDisplayDevice), kProperties,
                                       QStringLiteral("PropertiesChanged"), QStringList{kDeviceInterface},
                                       QStringLiteral("sa{sv}as"), this,
                                       SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

std::uint64_t UpowerChanges::add(std::function<void()> handler) {
    const std::uint64_t id = m_next++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void UpowerChanges::remove(std::uint64_t id) { m_handlers.erase(id); }

void UpowerChanges::propertiesChanged(const QString& interface, const QVariantMap&, const QStringList&) {
    if (interface != kDeviceInterface || m_pending) return;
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
