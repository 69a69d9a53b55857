#pragma once

#include "platform/system/workspace_notices.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>

class QProcess;

namespace vantrel {

class MainLoop;
class X11Connection;

// The workspace notices of an X11 desktop. Translucent windows are
// composited while a compositing manager owns the screen's _NET_WM_CM_S<n>
// selection. X has no Reduce Motion: the desktop's "enable animations"
// setting stands in where GSettings has it (read with the `gsettings`
// program, watched with `gsettings monitor`); without the program or the
// setting it is off. A Space is a virtual desktop: a change of
// _NET_CURRENT_DESKTOP is a Space change. Main thread only.
class X11WorkspaceNotices final : public WorkspaceNotices {
public:
    struct Options {
        // A bare name is looked up in PATH; empty: no desktop setting is read.
        QString gsettings = QStringLiteral("gsettings");
    };

    X11WorkspaceNotices(X11Connection& connection, MainLoop& loop, Options options);
    X11WorkspaceNotices(X11Connection& connection, MainLoop& loop);
    ~X11WorkspaceNotices() override;
    X11WorkspaceNotices(const X11WorkspaceNotices&) = delete;
    X11WorkspaceNotices& operator=(const X11WorkspaceNotices&) = delete;

    bool reduceMotion() const override { return m_reduceMotion; }
    bool drawsTranslucentWindows() const override;
    WorkspaceObserverToken observe(Notice notice, std::function<void()> handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    // The environment the `gsettings` children get: the base one and the
    // variables that say where the settings live, nothing else.
    static QStringList settingsEnvironment();

private:
    void startSettingsReaders(const QString& program);
    void onSettingText(const QByteArray& text);
    void post(Notice notice);

    X11Connection& m_connection;
    MainLoop& m_loop;
    std::uint32_t m_compositorSelection = 0;
    std::optional<std::uint32_t> m_desktop;
    int m_handlerToken = 0;
    bool m_reduceMotion = false;
    std::unique_ptr<QProcess> m_reader;
    std::unique_ptr<QProcess> m_monitor;
    QByteArray m_monitorBuffer;
    WorkspaceObserverToken m_next = 1;
    std::map<WorkspaceObserverToken, std::pair<Notice, std::function<void()>>> m_observers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
