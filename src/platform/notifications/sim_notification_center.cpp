#include "platform/notifications/sim_notification_center.h"

#include <algorithm>

namespace vantrel {

namespace {
template <class List>
void eraseIds(List& list, const QStringList& identifiers) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const NotificationRequest& r) { return identifiers.contains(r.identifier); }),
               list.end());
}
} // namespace

void SimNotificationCenter::authorizationStatus(
    std::function<void(std::optional<NotificationAuthorization>, Error)> done) {
    if (m_failStatus) {
        done(std::nullopt, QStringLiteral("The notification settings could not be read."));
        return;
    }
    done(m_status, std::nullopt);
}

void SimNotificationCenter::requestAuthorization(std::function<void(bool, Error)> done) {
    ++m_requests;
    if (m_status != NotificationAuthorization::notDetermined) {
        done(m_status == NotificationAuthorization::authorized || m_status == NotificationAuthorization::provisional,
             std::nullopt);
        return;
    }
    switch (m_answer) {
    case Answer::grant:
        m_status = NotificationAuthorization::authorized;
        done(true, std::nullopt);
        return;
    case Answer::refuse:
        m_status = NotificationAuthorization::denied;
        done(false, std::nullopt);
        return;
    case Answer::fail:
        done(false, QStringLiteral("Notifications are not allowed for this application."));
        return;
    }
}

void SimNotificationCenter::add(const NotificationRequest& request, std::function<void(Error)> done) {
    if (m_failAdd) {
        done(QStringLiteral("The notification could not be added."));
        return;
    }
    // A request for a denied (or never answered) app is accepted and dropped.
    bool allowed = m_status == NotificationAuthorization::authorized ||
                   m_status == NotificationAuthorization::provisional;
    eraseIds(m_pending, {request.identifier});
    if (allowed) {
        if (m_hold)
            m_pending.push_back(request);
        else
            deliver(request);
    }
    done(std::nullopt);
}

void SimNotificationCenter::deliver(const NotificationRequest& request) {
    eraseIds(m_delivered, {request.identifier});
    m_delivered.push_back(request);
    if (m_appActive && m_delegate) m_presentations.push_back(m_delegate->willPresent(request));
}

void SimNotificationCenter::deliverPending() {
    auto held = std::move(m_pending);
    m_pending.clear();
    for (const auto& request : held) deliver(request);
}

void SimNotificationCenter::removePending(const QStringList& identifiers) { eraseIds(m_pending, identifiers); }

void SimNotificationCenter::removeDelivered(const QStringList& identifiers) { eraseIds(m_delivered, identifiers); }

std::optional<NotificationRequest> SimNotificationCenter::deliveredRequest(const QString& identifier) const {
    for (const auto& r : m_delivered)
        if (r.identifier == identifier) return r;
    return std::nullopt;
}

bool SimNotificationCenter::click(const QString& identifier, const QString& action) {
    auto request = deliveredRequest(identifier);
    if (!request) return false;
    return click(NotificationResponse{*request, action});
}

bool SimNotificationCenter::click(const NotificationResponse& response) {
    if (!m_delegate) return false;
    std::weak_ptr<int> counter = m_completed;
    m_delegate->didReceive(response, [counter] {
        if (auto c = counter.lock()) ++*c;
    });
    return true;
}

} // namespace vantrel
