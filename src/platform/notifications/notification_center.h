#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// Whether the user lets the app show notifications.
enum class NotificationAuthorization { notDetermined, denied, authorized, provisional };

// How a notification that arrives while the app is in front is presented.
enum NotificationPresentation : unsigned {
    presentNone = 0,
    presentBanner = 1u << 0,
    presentList = 1u << 1,
    presentSound = 1u << 2,
};

struct NotificationContent {
    QString title;
    QString body;
    bool playsSound = true;
    QMap<QString, QString> userInfo;
};

// A request delivered at once (no trigger). Posting again with the same
// identifier replaces the earlier one.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
};

// The user's answer to a notification: a click on it or on one of its actions.
struct NotificationResponse {
    NotificationRequest request;
    QString actionIdentifier; // "default" for a click on the notification itself
};

inline const QString kDefaultNotificationAction = QStringLiteral("default");

class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;
    // A notification is about to be shown while the app is in front.
    virtual unsigned willPresent(const NotificationRequest& request) = 0;
    // The user clicked a notification; `completion` must be called once handled.
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

// The desktop's notification centre as the app's code sees it. Completion
// callbacks may run later; they always run on the main thread. An error is
// a short description, absent on success.
class NotificationCenter {
public:
    using Error = std::optional<QString>;

    virtual ~NotificationCenter() = default;

    virtual void setDelegate(NotificationCenterDelegate* delegate) = 0;
    virtual NotificationCenterDelegate* delegate() const = 0;

    virtual void authorizationStatus(std::function<void(std::optional<NotificationAuthorization> status, Error error)> done) = 0;
    // Asks the user (at most once; the answer is remembered) for alerts and sound.
    virtual void requestAuthorization(std::function<void(bool granted, Error error)> done) = 0;
    virtual void add(const NotificationRequest& request, std::function<void(Error error)> done) = 0;

    virtual void removePending(const QStringList& identifiers) = 0;
    virtual void removeDelivered(const QStringList& identifiers) = 0;
};

} // namespace vantrel
