#include "platform/notifications/desktop_notification_center.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace vantrel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

bool DesktopNotificationCenter::isAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

DesktopNotificationCenter::DesktopNotificationCenter(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    m_service = new QDBusInterface(kService, kPath, kService, bus, this);
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

void DesktopNotificationCenter::authorizationStatus(
    std::function<void(std::optional<NotificationAuthorization>, Error)> done) {
    done(isAvailable() ? NotificationAuthorization::authorized : NotificationAuthorization::denied, std::nullopt);
}

void DesktopNotificationCenter::requestAuthorization(std::function<void(bool, Error)> done) {
    done(isAvailable(), std::nullopt);
}

void DesktopNotificationCenter::add(const NotificationRequest& request, std::function<void(Error)> done) {
    if (!m_service || !isAvailable()) {
        done(QStringLiteral("The desktop has no notification service."));
        return;
    }
    QVariantMap hints;
    if (request.content.playsSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // The same identifier replaces the earlier notification.
    uint replaces = m_ids.value(request.identifier, 0);
    QDBusReply<uint> reply = m_service->call(
        QStringLiteral("Notify"), QStringLiteral("Vantrel"), replaces, QString(), request.content.title,
        request.content.body, QStringList{kDefaultNotificationAction, QStringLiteral("Open")}, hints, -1);
    if (!reply.isValid()) {
        done(reply.error().message());
        return;
    }
    m_delivered.remove(replaces);
    m_ids.insert(request.identifier, reply.value());
    m_delivered.insert(reply.value(), request);
    done(std::nullopt);
}

void DesktopNotificationCenter::removePending(const QStringList&) {
    // Requests are delivered at once; nothing is ever pending here.
}

void DesktopNotificationCenter::removeDelivered(const QStringList& identifiers) {
    for (const QString& identifier : identifiers) {
        auto it = m_ids.find(identifier);
        if (it == m_ids.end()) continue;
        if (m_service) m_service->call(QStringLiteral("CloseNotification"), it.value());
        m_delivered.remove(it.value());
        m_ids.erase(it);
    }
}

void DesktopNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    auto it = m_delivered.constFind(id);
    if (it == m_delivered.constEnd() || !m_delegate) return;
    m_delegate->didReceive(NotificationResponse{it.value(), actionKey}, [] {});
}

void DesktopNotificationCenter::onClosed(uint id, uint) {
    auto it = m_delivered.find(id);
    if (it == m_delivered.end()) return;
    m_ids.remove(it.value().identifier);
    m_delivered.erase(it);
}

} // namespace vantrel
