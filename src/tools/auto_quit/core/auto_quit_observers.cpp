#include "tools/auto_quit/core/auto_quit_observers.h"

#include <QCollator>
#include <algorithm>
#include <set>

namespace vantrel {

AutoQuitObservers::AutoQuitObservers(Workspace* workspace, SessionEvents* session, QString ownBundleID)
    : m_workspace(workspace), m_session(session), m_own(std::move(ownBundleID)) {}

AutoQuitObservers::~AutoQuitObservers() { stop(); }

void AutoQuitObservers::start() {
    if (m_started) return;
    m_started = true;
    if (m_workspace) {
        m_appToken = m_workspace->observeApps([this](AppLifecycleEvent event, const WorkspaceApp& app) { onApp(event, app); });
    }
    if (!m_session) return;
    const std::pair<SessionEvent, SessionChange> table[] = {
        {SessionEvent::willSleep, SessionChange::willSleep},
        {SessionEvent::didWake, SessionChange::didWake},
        {SessionEvent::screensDidSleep, SessionChange::screensSlept},
        {SessionEvent::screensDidWake, SessionChange::screensWoke},
        {SessionEvent::sessionResigned, SessionChange::resigned},
        {SessionEvent::sessionBecameActive, SessionChange::became},
        {SessionEvent::screenLocked, SessionChange::locked},
        {SessionEvent::screenUnlocked, SessionChange::unlocked},
    };
    for (const auto& [event, change] : table) {
        m_sessionTokens.push_back(m_session->observe(event, [this, change = change] { onSession(change); }));
    }
}

void AutoQuitObservers::stop() {
    if (!m_started) return;
    m_started = false;
    if (m_workspace && m_appToken) m_workspace->removeAppObserver(m_appToken);
    m_appToken = 0;
    for (SessionObserverToken token : m_sessionTokens)
        if (m_session) m_session->removeObserver(token);
    m_sessionTokens.clear();
}

const std::vector<QString>& AutoQuitObservers::systemBundleIDs() {
    static const std::vector<QString> ids{
        QStringLiteral("com.apple.finder"),           QStringLiteral("com.apple.dock"),
        QStringLiteral("com.apple.loginwindow"),      QStringLiteral("com.apple.systemuiserver"),
        QStringLiteral("com.apple.controlcenter"),    QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.Spotlight"),        QStringLiteral("com.apple.WindowManager"),
        QStringLiteral("com.apple.SecurityAgent"),    QStringLiteral("com.apple.coreservices.uiagent"),
        QStringLiteral("com.apple.UserNotificationCenter"), QStringLiteral("com.apple.wallpaper.agent"),
        QStringLiteral("com.apple.screencaptureui"),  QStringLiteral("com.apple.ScreenContinuity"),
        QStringLiteral("com.apple.accessibility.universalAccessAuthWarn"),
    };
    return ids;
}

bool AutoQuitObservers::isSystemPath(const QString& path) {
    static const char* const exceptions[] = {"/System/Applications/", "/System/Volumes/Preboot/Cryptexes/App/System/Applications/",
                                             "/System/Cryptexes/App/System/Applications/"};
    static const char* const system[] = {"/System/", "/usr/", "/bin/", "/sbin/", "/Library/Apple/"};
    for (const char* prefix : exceptions)
        if (path.startsWith(QLatin1String(prefix))) return false;
    for (const char* prefix : system)
        if (path.startsWith(QLatin1String(prefix))) return true;
    return false;
}

namespace {

std::optional<QString> pathReason(const QString& path) {
    if (AutoQuitObservers::isSystemPath(path)) return QStringLiteral("it's part of macOS");
    const int inner = path.indexOf(QStringLiteral(".app/"));
    if (inner >= 0 && path.mid(inner + 5).contains(QStringLiteral(".app"))) return QStringLiteral("it's a helper of another app");
    return std::nullopt;
}

} // namespace

std::optional<QString> AutoQuitObservers::unmanagedReason(const WorkspaceApp& app) const {
    if (app.bundleIdentifier.isEmpty()) return QStringLiteral("it has no bundle ID");
    if (app.bundleIdentifier == m_own) return QStringLiteral("it's Vantrel");
    const auto& ids = systemBundleIDs();
    if (std::find(ids.begin(), ids.end(), app.bundleIdentifier) != ids.end()) return QStringLiteral("it's part of macOS");
    if (app.activationPolicy != ActivationPolicy::regular) return QStringLiteral("it runs in the background");
    if (app.bundlePath.isEmpty()) return std::nullopt;
    return pathReason(app.bundlePath);
}

std::optional<QString> AutoQuitObservers::unmanagedReason(const QString& bundleID, const std::optional<QString>& path) const {
    if (bundleID == m_own) return QStringLiteral("it's Vantrel");
    const auto& ids = systemBundleIDs();
    if (std::find(ids.begin(), ids.end(), bundleID) != ids.end()) return QStringLiteral("it's part of macOS");
    if (!path) return std::nullopt;
    return pathReason(*path);
}

std::vector<WorkspaceApp> AutoQuitObservers::manageableRunningApps() const {
    std::vector<WorkspaceApp> out;
    if (!m_workspace) return out;
    std::set<QString> seen;
    for (const WorkspaceApp& app : m_workspace->workspaceApps()) {
        if (unmanagedReason(app)) continue;
        if (!seen.insert(app.bundleIdentifier).second) continue;
        out.push_back(app);
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const WorkspaceApp& a, const WorkspaceApp& b) { return collator.compare(a.name, b.name) < 0; });
    return out;
}

} // namespace vantrel
