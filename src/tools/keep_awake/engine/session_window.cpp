#include "tools/keep_awake/engine/session_window.h"

#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "platform/core/property_list.h"
#include "platform/permissions/system_permissions.h"
#include "platform/process/process_table.h"
#include "platform/windows/accessibility_tree.h"
#include "platform/windows/window_server.h"

#include <QDir>
#include <set>

namespace vantrel {

using json::Json;

namespace SessionWindow {

QString standardizedFolder(const QString& folder) {
    QString out = QDir::cleanPath(folder);
    while (out.size() >= 2 && out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

std::optional<EditorWindowLock> parseLock(const QString& fileName, const QByteArray& bytes) {
    if (!fileName.endsWith(QLatin1String(".lock")) || bytes.size() > kLockLimit) return std::nullopt;
    bool ok = false;
    const QString number = fileName.chopped(5);
    const int port = number.toInt(&ok);
    if (!ok || port < 1 || port > 65535 || number.startsWith(QLatin1Char('+'))) return std::nullopt;
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& o = *parsed;
    auto pid = o.find("pid");
    if (pid == o.end() || !pid->is_number() || pid->get<double>() < 2) return std::nullopt;
    auto folders = o.find("workspaceFolders");
    if (folders == o.end() || !folders->is_array()) return std::nullopt;
    EditorWindowLock lock;
    lock.port = std::uint16_t(port);
    lock.editorPID = std::int32_t(pid->get<double>());
    for (const Json& f : *folders) {
        if (!f.is_string()) return std::nullopt;
        const QString folder = QString::fromStdString(f.get<std::string>());
        if (folder.startsWith(QLatin1Char('/'))) lock.workspaceFolders << standardizedFolder(folder);
    }
    QString name;
    if (json::read(o, "ideName", name)) lock.ideName = name;
    return lock;
}

std::vector<EditorWindowLock> readLocks(const QString& home) {
    std::vector<EditorWindowLock> out;
    const QDir dir(home + QStringLiteral("/.claude/ide"));
    for (const QString& name : dir.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        auto bytes = readOutsideFile(dir.filePath(name), kLockLimit);
        if (!bytes) continue;
        if (auto lock = parseLock(name, bytes.value())) out.push_back(*lock);
    }
    return out;
}

bool titleNamesFolder(const QString& title, const QString& folder) {
    if (folder.isEmpty()) return false;
    auto boundary = [](QChar c) { return !(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')); };
    for (qsizetype at = title.indexOf(folder, 0, Qt::CaseInsensitive); at >= 0;
         at = title.indexOf(folder, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + folder.size();
        if ((at == 0 || boundary(title[at - 1])) && (end == title.size() || boundary(title[end]))) return true;
    }
    return false;
}

std::optional<QUrl> sessionLink(const QByteArray& infoPlist, const QString& sessionID) {
    const auto parsed = plist::parse(infoPlist);
    if (!parsed) return std::nullopt;
    for (const QVariant& type : parsed->toMap().value(QStringLiteral("CFBundleURLTypes")).toList()) {
        for (const QVariant& scheme : type.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList()) {
            const QString s = scheme.toString();
            if (s.isEmpty()) continue;
            QUrl url;
            url.setScheme(s);
            url.setHost(QStringLiteral("anthropic.claude-code"));
            url.setPath(QStringLiteral("/open"));
            url.setQuery(QStringLiteral("session=") + sessionID);
            return url;
        }
    }
    return std::nullopt;
}

} // namespace SessionWindow

SessionWindowShower::SessionWindowShower(Services services)
    : m_services(std::move(services)), m_alive(std::make_shared<bool>(true)) {}

SessionWindowShower::~SessionWindowShower() = default;

void SessionWindowShower::toast(const QString& message) {
    if (m_services.toast) m_services.toast(message);
}

std::optional<WorkspaceApp> SessionWindowShower::hostApp(std::int32_t pid) const {
    if (pid < 2 || !m_services.workspace) return std::nullopt;
    std::set<std::int32_t> seen;
    for (int step = 0; step < 32 && pid >= 2 && seen.insert(pid).second; ++step) {
        if (auto app = m_services.workspace->workspaceApp(pid); app && app->activationPolicy == ActivationPolicy::regular)
            return app;
        auto parent = m_services.processes ? m_services.processes->parentProcessId(pid) : std::nullopt;
        if (!parent) return std::nullopt;
        pid = *parent;
    }
    return std::nullopt;
}

std::optional<EditorWindowLock> SessionWindowShower::lockOf(const AISession& session, const WorkspaceApp& host,
                                                            const std::vector<EditorWindowLock>& locks) const {
    if (locks.empty() || session.pid < 2 || session.pid == host.pid || !m_services.processes) return std::nullopt;
    std::set<std::int32_t> seen;
    std::int32_t pid = session.pid;
    for (int step = 0; step < 32 && pid >= 2 && pid != host.pid && seen.insert(pid).second; ++step) {
        const auto ports = m_services.processes->listeningPorts(pid);
        std::vector<EditorWindowLock> candidates;
        for (const auto& lock : locks)
            if (lock.editorPID == host.pid &&
                std::any_of(ports.begin(), ports.end(), [&](const ListeningPort& p) { return p.port == lock.port; }))
                candidates.push_back(lock);
        if (candidates.size() == 1) return candidates.front();
        auto parent = m_services.processes->parentProcessId(pid);
        if (!parent) break;
        pid = *parent;
    }
    return std::nullopt;
}

void SessionWindowShower::bringForward(const WorkspaceApp& app) {
    if (app.hidden && m_services.workspace) m_services.workspace->unhideApp(app.pid);
    if (!app.bundlePath.isEmpty() && m_services.open) m_services.open(QUrl::fromLocalFile(app.bundlePath), app.bundlePath);
}

void SessionWindowShower::show(const AISession& session) {
    const QString title = session.title();
    const std::vector<EditorWindowLock> locks =
        session.tool == AITool::claudeCode ? SessionWindow::readLocks(m_services.home) : std::vector<EditorWindowLock>{};
    const std::optional<WorkspaceApp> host = hostApp(session.pid);
    if (!host) {
        ended(session, locks);
        return;
    }
    if (auto lock = lockOf(session, *host, locks)) {
        openInEditor(session, *host, *lock);
        return;
    }
    if (session.folder) {
        const QString folder = SessionWindow::standardizedFolder(*session.folder);
        std::vector<EditorWindowLock> candidates;
        for (const auto& lock : locks)
            if (lock.editorPID == host->pid && lock.workspaceFolders.contains(folder)) candidates.push_back(lock);
        if (candidates.size() == 1) {
            openInEditor(session, *host, candidates.front());
            return;
        }
    }
    bringForward(*host);
    if (session.claudeEntrypoint == QLatin1String("claude-vscode") && session.claudeSessionID) {
        toast(QStringLiteral("Couldn't tell which ") + (host->name.isEmpty() ? QStringLiteral("editor") : host->name) +
              QStringLiteral(" window has ") + title +
              QStringLiteral(", so it wasn't opened. Switch to that window and choose the session in Claude Code's "
                             "session list."));
        return;
    }
    const auto folderName = session.folderName();
    if (folderName && !folderName->isEmpty() && m_services.permissions && m_services.permissions->isAccessibilityTrusted() &&
        m_services.loop) {
        std::weak_ptr<bool> alive = m_alive;
        const std::int32_t pid = host->pid;
        const QString name = *folderName;
        m_services.loop->after(0.25, [this, alive, pid, name] {
            if (!alive.expired()) raiseWindow(pid, name);
        });
    }
}

void SessionWindowShower::raiseWindow(std::int32_t pid, const QString& folderName) {
    AccessibilityTree* ax = m_services.accessibility;
    if (!ax) return;
    AXUIElement app = AXUIElement::application(pid);
    app.setMessagingTimeout(0.5f);
    auto windows = ax->copyAttributeValue(app, QStringLiteral("AXWindows"));
    if (!windows) return;
    const auto* list = std::get_if<AXAttributeValue::Array>(&windows.value().data);
    if (!list) return;
    for (const AXAttributeValue& entry : *list) {
        const auto* window = std::get_if<AXUIElement>(&entry.data);
        if (!window) continue;
        QString title;
        if (auto t = ax->copyAttributeValue(*window, QStringLiteral("AXTitle")))
            if (const auto* s = std::get_if<QString>(&t.value().data)) title = *s;
        if (!SessionWindow::titleNamesFolder(title, folderName)) continue;
        if (auto minimized = ax->copyAttributeValue(*window, QStringLiteral("AXMinimized")))
            if (const auto* b = std::get_if<bool>(&minimized.value().data); b && *b)
                ax->setAttributeValue(*window, QStringLiteral("AXMinimized"), AXAttributeValue(false));
        ax->setAttributeValue(*window, QStringLiteral("AXMain"), AXAttributeValue(true));
        ax->performAction(*window, QStringLiteral("AXRaise"));
        return;
    }
}

std::optional<std::uint32_t> SessionWindowShower::frontWindow(std::int32_t pid) const {
    if (!m_services.windowServer) return std::nullopt;
    for (const WindowInfo& w : m_services.windowServer->windowList())
        if (w.ownerPid == pid && w.layer == 0 && w.onScreen) return w.number ? std::optional(w.number) : std::nullopt;
    return std::nullopt;
}

void SessionWindowShower::openInEditor(const AISession& session, const WorkspaceApp& host, const EditorWindowLock& lock) {
    const QString title = session.title();
    const QString name = !host.name.isEmpty() ? host.name : lock.ideName.value_or(QStringLiteral("the editor"));
    if (host.bundlePath.isEmpty()) {
        toast(QStringLiteral("Couldn't open ") + title + QStringLiteral(": ") + name + QStringLiteral(" didn't say where it is."));
        return;
    }
    if (lock.workspaceFolders.size() != 1) {
        bringForward(host);
        toast(title + QStringLiteral(" is in a ") + name +
              QStringLiteral(" window with several folders, which Vantrel can't bring forward by itself. Switch to that "
                             "window and choose the session in Claude Code's session list."));
        return;
    }
    std::optional<QUrl> link;
    if (session.claudeEntrypoint == QLatin1String("claude-vscode") && session.claudeSessionID && m_services.infoPlist)
        link = SessionWindow::sessionLink(m_services.infoPlist(host.bundlePath), *session.claudeSessionID);
    if (host.hidden && m_services.workspace) m_services.workspace->unhideApp(host.pid);
    const std::optional<std::uint32_t> before = frontWindow(host.pid);
    const bool opened = m_services.open && m_services.open(QUrl::fromLocalFile(lock.workspaceFolders.front()), host.bundlePath);
    if (!opened) {
        toast(QStringLiteral("Couldn't bring forward the ") + name + QStringLiteral(" window for ") + title + '.');
        return;
    }
    if (!link || !m_services.loop) return;
    // Wait for the editor to come to the front with the folder's window (at
    // most 15 checks 0.1 s apart), then open the session in it.
    std::weak_ptr<bool> alive = m_alive;
    auto openLink = [this, alive, link = *link, host, name, title] {
        if (alive.expired()) return;
        if (!m_services.open || !m_services.open(link, host.bundlePath))
            toast(name + QStringLiteral(" didn't open ") + title + QStringLiteral(". Choose it in Claude Code's session list."));
    };
    auto check = std::make_shared<std::function<void(int)>>();
    *check = [this, alive, check, openLink, pid = host.pid, before](int n) {
        if (alive.expired()) return;
        // The editor is in front and its front window is another than before
        // (one appearing where there was none, or going, counts too).
        const bool changed = m_services.workspace && m_services.workspace->frontmostProcessId() == pid &&
                             frontWindow(pid) != before;
        if (changed) {
            m_services.loop->after(0.35, openLink);
            return;
        }
        if (n >= 14) {
            m_services.loop->after(0.1, openLink);
            return;
        }
        m_services.loop->after(0.1, [check, n] { (*check)(n + 1); });
    };
    (*check)(0);
}

void SessionWindowShower::ended(const AISession& session, const std::vector<EditorWindowLock>& locks) {
    const QString title = session.title();
    // A live process without an app among its ancestors: a terminal or editor
    // this desktop doesn't list as an app.
    const bool alive = m_services.processes && m_services.processes->executablePath(session.pid).has_value();
    if (alive) {
        toast(QStringLiteral("Couldn't tell which app ") + title + QStringLiteral(" runs in."));
        return;
    }
    if (session.claudeEntrypoint == QLatin1String("claude-vscode") && session.claudeSessionID && session.folder &&
        m_services.workspace && m_services.processes) {
        const QString folder = SessionWindow::standardizedFolder(*session.folder);
        std::vector<std::pair<EditorWindowLock, WorkspaceApp>> live;
        const auto table = m_services.processes->processes().value_or(std::vector<ProcessEntry>{});
        for (const auto& lock : locks) {
            auto editor = m_services.workspace->workspaceApp(lock.editorPID);
            if (!editor) continue;
            const bool listening = std::any_of(table.begin(), table.end(), [&](const ProcessEntry& e) {
                if (e.ppid != lock.editorPID) return false;
                const auto ports = m_services.processes->listeningPorts(e.pid);
                return std::any_of(ports.begin(), ports.end(), [&](const ListeningPort& p) { return p.port == lock.port; });
            });
            if (listening && lock.workspaceFolders.contains(folder)) live.push_back({lock, *editor});
        }
        if (live.size() == 1) {
            openInEditor(session, live.front().second, live.front().first);
            return;
        }
    }
    toast(title + QStringLiteral(" has ended, and the window it ran in isn't open."));
}

} // namespace vantrel
