#pragma once

#include "platform/notifications/notification_center.h"

#include <QHash>
#include <QObject>

class QDBusInterface;

namespace vantrel {

// The desktop's notification service (org.freedesktop.Notifications on the
// session bus). The desktop asks no permission: notifications are allowed
// exactly while the service is there.
class DesktopNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    explicit DesktopNotificationCenter(QObject* parent = nullptr);
    ~DesktopNotificationCenter() override;

    // Whether the session bus offers the notification service.
    static bool isAvailable();

    void setDelegate(NotificationCenterDelegate* delegate) override { m_delegate = delegate; }
    NotificationCenterDelegate* delegate() const override { return m_delegate; }
    void authorizationStatus(std::function<void(std::optional<NotificationAuthorization>, Error)> done) override;
    void requestAuthorization(std::function<void(bool, Error)> done) override;
    void add(const NotificationRequest& request, std::function<void(Error)> done) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    NotificationCenterDelegate* m_delegate = nullptr;
    QDBusInterface* m_service = nullptr;
    QHash<QString, uint> m_ids;                   // identifier -> desktop id
    QHash<uint, NotificationRequest> m_delivered; // desktop id -> request
};

} // namespace vantrel
