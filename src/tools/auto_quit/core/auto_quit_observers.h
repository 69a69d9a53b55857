#pragma once

// The workspace's app events and the session's break events, handed to the
// store; and the fixed rules of which apps are never managed.

#include "platform/devices/session_events.h"
#include "platform/windows/workspace.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class SessionEvents;
class Workspace;

class AutoQuitObservers {
public:
    using AppEvent = AppLifecycleEvent;
    enum class SessionChange { willSleep, didWake, screensSlept, screensWoke, locked, unlocked, resigned, became };

    // `ownBundleID`: this app's identifier, never managed.
    AutoQuitObservers(Workspace* workspace, SessionEvents* session, QString ownBundleID);
    ~AutoQuitObservers();

    std::function<void(AppEvent, const WorkspaceApp&)> onApp = [](AppEvent, const WorkspaceApp&) {};
    std::function<void(SessionChange)> onSession = [](SessionChange) {};

    // Adds every observer once; stop removes them all.
    void start();
    void stop();
    bool isStarted() const { return m_started; }
    std::size_t observerCount() const { return m_sessionTokens.size() + (m_appToken ? 1 : 0); }

    static const std::vector<QString>& systemBundleIDs();
    static bool isSystemPath(const QString& path);
    std::optional<QString> unmanagedReason(const WorkspaceApp& app) const;
    std::optional<QString> unmanagedReason(const QString& bundleID, const std::optional<QString>& path) const;
    // Running apps that may be given a rule: one per bundle id, by name.
    std::vector<WorkspaceApp> manageableRunningApps() const;

    const QString& ownBundleID() const { return m_own; }

private:
    Workspace* m_workspace;
    SessionEvents* m_session;
    QString m_own;
    bool m_started = false;
    WorkspaceObserverId m_appToken = 0;
    std::vector<SessionObserverToken> m_sessionTokens;
};

} // namespace vantrel
