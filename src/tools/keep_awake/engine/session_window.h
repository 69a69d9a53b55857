#pragma once

#include "platform/windows/workspace.h"
#include "tools/keep_awake/keep_awake.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class AccessibilityTree;
class MainLoop;
class ProcessTable;
class SystemPermissions;
class WindowServer;

// One editor window as a Claude Code lock file ("<home>/.claude/ide/<port>.lock") describes it.
struct EditorWindowLock {
    std::uint16_t port = 0;
    std::int32_t editorPID = 0;
    QStringList workspaceFolders;
    std::optional<QString> ideName;
    bool operator==(const EditorWindowLock&) const = default;
};

namespace SessionWindow {
// Lock files are passed over at 65,536 bytes and more.
inline constexpr qint64 kLockLimit = 65535;
std::optional<EditorWindowLock> parseLock(const QString& fileName, const QByteArray& bytes);
// Regular files only, read without blocking; an unreadable folder counts as empty.
std::vector<EditorWindowLock> readLocks(const QString& home);
// Standardized, without a trailing "/" (unless it is "/").
QString standardizedFolder(const QString& folder);
// The title names the folder as a whole word: case-insensitive, and neither
// neighbour is a letter, digit, "-" or "_".
bool titleNamesFolder(const QString& title, const QString& folder);
// "<scheme>://anthropic.claude-code/open?session=<id>" from the editor's Info.plist; none without a scheme.
std::optional<QUrl> sessionLink(const QByteArray& infoPlist, const QString& sessionID);
} // namespace SessionWindow

// Brings forward the window an agent session runs in (or says why it can't,
// in a toast). Main thread; the waits run on the main loop.
class SessionWindowShower {
public:
    struct Services {
        MainLoop* loop = nullptr;
        const ProcessTable* processes = nullptr;
        Workspace* workspace = nullptr;
        // The on-screen window list, front to back (to see the editor's front window change).
        const WindowServer* windowServer = nullptr;
        AccessibilityTree* accessibility = nullptr;
        const SystemPermissions* permissions = nullptr;
        QString home;
        // Opens a URL (a folder, an app, a session link), with the app at
        // `appPath` when given; false when that failed.
        std::function<bool(const QUrl& url, const QString& appPath)> open;
        // Reads an app's Info.plist; empty when there is none.
        std::function<QByteArray(const QString& appPath)> infoPlist;
        std::function<void(const QString& message)> toast;
    };

    explicit SessionWindowShower(Services services);
    ~SessionWindowShower();

    void show(const AISession& session);
    // The running regular app that is the process or its nearest ancestor (at most 32 looked at).
    std::optional<WorkspaceApp> hostApp(std::int32_t pid) const;

private:
    std::optional<EditorWindowLock> lockOf(const AISession& session, const WorkspaceApp& host,
                                           const std::vector<EditorWindowLock>& locks) const;
    void openInEditor(const AISession& session, const WorkspaceApp& host, const EditorWindowLock& lock);
    void bringForward(const WorkspaceApp& app);
    void raiseWindow(std::int32_t pid, const QString& folderName);
    // The number of the app's frontmost ordinary window; none without one.
    std::optional<std::uint32_t> frontWindow(std::int32_t pid) const;
    void ended(const AISession& session, const std::vector<EditorWindowLock>& locks);
    void toast(const QString& message);

    Services m_services;
    std::shared_ptr<bool> m_alive;
};

} // namespace vantrel
