#include "platform/system/x11_workspace_notices.h"

#include "kit/base/main_loop.h"
#include "platform/process/process_runner.h"
#include "platform/x11/x11_connection.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

namespace vantrel {

namespace {

const QStringList kSettingArguments{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")};

std::optional<std::uint32_t> currentDesktop(X11Connection& connection) {
    std::uint32_t desktop = 0;
    xcb_ewmh_connection_t* e = connection.ewmh();
    if (!xcb_ewmh_get_current_desktop_reply(e, xcb_ewmh_get_current_desktop(e, 0), &desktop, nullptr)) return std::nullopt;
    return desktop;
}

QString findProgram(const QString& name) {
    if (name.isEmpty()) return {};
    if (name.contains(u'/')) return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

} // namespace

X11WorkspaceNotices::X11WorkspaceNotices(X11Connection& connection, MainLoop& loop)
    : X11WorkspaceNotices(connection, loop, Options{}) {}

X11WorkspaceNotices::X11WorkspaceNotices(X11Connection& connection, MainLoop& loop, Options options)
    : m_connection(connection), m_loop(loop) {
    // The selection is per screen: the one of the screen this connection uses.
    int screenNumber = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection.xcb())); it.rem; xcb_screen_next(&it), ++screenNumber)
        if (it.data->root == connection.root()) break;
    m_compositorSelection = connection.atom(QStringLiteral("_NET_WM_CM_S%1").arg(screenNumber).toLatin1().constData());

    m_desktop = currentDesktop(connection);
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window != m_connection.root() || property.atom != m_connection.ewmh()->_NET_CURRENT_DESKTOP) return;
        // The window manager may write the same desktop again.
        const auto now = currentDesktop(m_connection);
        if (now == m_desktop) return;
        m_desktop = now;
        post(Notice::activeSpaceChanged);
    });
    connection.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    startSettingsReaders(findProgram(options.gsettings));
}

X11WorkspaceNotices::~X11WorkspaceNotices() {
    *m_alive = false;
    m_connection.removeEventHandler(m_handlerToken);
    for (auto* process : {m_reader.get(), m_monitor.get()}) {
        if (!process) continue;
        process->disconnect();
        if (process->state() == QProcess::NotRunning) continue;
        process->kill();
        process->waitForFinished(2000);
    }
}

QStringList X11WorkspaceNotices::settingsEnvironment() {
    QStringList environment = ProcessRunner::baseEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                             "GSETTINGS_BACKEND", "GSETTINGS_SCHEMA_DIR"}) {
        if (qEnvironmentVariableIsSet(name)) environment << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    }
    return environment;
}

void X11WorkspaceNotices::startSettingsReaders(const QString& program) {
    // No program: the setting reads as off, as on a desktop without it.
    if (program.isEmpty()) return;
    const QStringList environment = settingsEnvironment();
    // The watcher first, so a change while the first reading runs isn't lost.
    m_monitor = std::make_unique<QProcess>();
    m_monitor->setProgram(program);
    m_monitor->setArguments(QStringList{QStringLiteral("monitor")} + kSettingArguments);
    m_monitor->setEnvironment(environment);
    m_monitor->setStandardInputFile(QProcess::nullDevice());
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(m_monitor.get(), &QProcess::readyReadStandardOutput, m_monitor.get(), [this] {
        m_monitorBuffer += m_monitor->readAllStandardOutput();
        // Lines of "enable-animations: false"; a runaway line is dropped.
        for (qsizetype end; (end = m_monitorBuffer.indexOf('\n')) >= 0;) {
            const QByteArray line = m_monitorBuffer.left(end);
            m_monitorBuffer.remove(0, end + 1);
            const qsizetype colon = line.lastIndexOf(':');
            if (colon >= 0) onSettingText(line.mid(colon + 1));
        }
        if (m_monitorBuffer.size() > 4096) m_monitorBuffer.clear();
    });
    m_monitor->start();

    m_reader = std::make_unique<QProcess>();
    m_reader->setProgram(program);
    m_reader->setArguments(QStringList{QStringLiteral("get")} + kSettingArguments);
    m_reader->setEnvironment(environment);
    m_reader->setStandardInputFile(QProcess::nullDevice());
    m_reader->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(m_reader.get(), &QProcess::finished, m_reader.get(), [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) onSettingText(m_reader->readAllStandardOutput().left(64));
    });
    m_reader->start();
}

void X11WorkspaceNotices::onSettingText(const QByteArray& text) {
    const QByteArray value = text.trimmed();
    bool reduce = false;
    if (value == "false") reduce = true;
    else if (value != "true") return;
    if (reduce == m_reduceMotion) return;
    m_reduceMotion = reduce;
    post(Notice::displayOptionsChanged);
}

bool X11WorkspaceNotices::drawsTranslucentWindows() const {
    xcb_connection_t* c = m_connection.xcb();
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_compositorSelection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

WorkspaceObserverToken X11WorkspaceNotices::observe(Notice notice, std::function<void()> handler) {
    const WorkspaceObserverToken token = m_next++;
    m_observers.emplace(token, std::pair{notice, std::move(handler)});
    return token;
}

void X11WorkspaceNotices::removeObserver(WorkspaceObserverToken token) { m_observers.erase(token); }

void X11WorkspaceNotices::post(Notice notice) {
    for (const auto& [token, observer] : m_observers) {
        if (observer.first != notice) continue;
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), token = token] {
            if (alive.expired()) return;
            if (auto it = m_observers.find(token); it != m_observers.end()) it->second.second();
        });
    }
}

} // namespace vantrel
