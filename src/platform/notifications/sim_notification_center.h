#pragma once

#include "platform/notifications/notification_center.h"

#include <QStringList>
#include <memory>

namespace vantrel {

// The simulated notification centre: keeps the authorisation answer, the
// pending and delivered lists, and lets tests click a notification.
class SimNotificationCenter final : public NotificationCenter {
public:
    // What the user answers when asked for permission.
    enum class Answer { grant, refuse, fail };

    void setDelegate(NotificationCenterDelegate* delegate) override { m_delegate = delegate; }
    NotificationCenterDelegate* delegate() const override { return m_delegate; }

    void authorizationStatus(std::function<void(std::optional<NotificationAuthorization>, Error)> done) override;
    void requestAuthorization(std::function<void(bool, Error)> done) override;
    void add(const NotificationRequest& request, std::function<void(Error)> done) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;

    // --- scripting for tests and the simulated Mac ---
    void setAuthorization(NotificationAuthorization status) { m_status = status; }
    NotificationAuthorization authorization() const { return m_status; }
    void setAnswer(Answer answer) { m_answer = answer; }
    void setFailsStatusRead(bool fails) { m_failStatus = fails; }
    void setFailsAdd(bool fails) { m_failAdd = fails; }
    // Whether the app is in front: then the delegate is asked how to present.
    void setAppIsActive(bool active) { m_appActive = active; }
    // Holds new requests as pending instead of delivering them at once.
    void setHoldsRequests(bool holds) { m_hold = holds; }
    // Delivers every held request.
    void deliverPending();

    int authorizationRequests() const { return m_requests; }
    const std::vector<NotificationRequest>& pending() const { return m_pending; }
    const std::vector<NotificationRequest>& delivered() const { return m_delivered; }
    std::optional<NotificationRequest> deliveredRequest(const QString& identifier) const;
    // Presentation options the delegate gave for each foreground delivery, in order.
    const std::vector<unsigned>& presentations() const { return m_presentations; }

    // Clicks a delivered notification. Returns false when none has that
    // identifier or there is no delegate.
    bool click(const QString& identifier, const QString& action = kDefaultNotificationAction);
    // Clicks a response built by the test (for instance one left from an earlier run).
    bool click(const NotificationResponse& response);
    // How many clicks the delegate has finished (called its completion handler).
    int completedResponses() const { return *m_completed; }

private:
    void deliver(const NotificationRequest& request);

    NotificationCenterDelegate* m_delegate = nullptr;
    NotificationAuthorization m_status = NotificationAuthorization::notDetermined;
    Answer m_answer = Answer::grant;
    bool m_failStatus = false;
    bool m_failAdd = false;
    bool m_appActive = false;
    bool m_hold = false;
    int m_requests = 0;
    std::vector<NotificationRequest> m_pending;
    std::vector<NotificationRequest> m_delivered;
    std::vector<unsigned> m_presentations;
    std::shared_ptr<int> m_completed = std::make_shared<int>(0);
};

} // namespace vantrel
