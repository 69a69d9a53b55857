#include "platform/windows/ewmh_windows.h"

#include "kit/base/main_loop.h"
#include "platform/x11/x11_connection.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kWindowRole = QStringLiteral("AXWindow");
// The Mac's layers of the Dock and of the desktop picture.
constexpr int kDockLayer = 20;
constexpr int kDesktopLayer = -2147483623;

bool processExists(std::int32_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

QString commandName(std::int32_t pid) {
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool ownedByUs(std::int32_t pid) {
    struct stat info {};
    return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace

// Notifications of one app's windows, from the X server's events.
class EwmhAXObserver final : public AXObserver {
public:
    EwmhAXObserver(EwmhWindows& owner, std::int32_t pid, AXObserverCallback callback)
        : m_owner(owner), m_alive(owner.m_alive), m_pid(pid), m_callback(std::move(callback)) {}

    AXError addNotification(const AXUIElement& element, const QString& notification) override {
        if (!*m_alive) return AXError::invalidUIElement;
        if (element.kind() == AXUIElement::Kind::element) {
            const auto window = m_owner.window(std::uint32_t(element.node()));
            if (!window) return AXError::invalidUIElement;
            m_frames[window->id] = window->frame;
            m_owner.watch(window->id);
        }
        m_registered.insert({key(element), notification});
        return AXError::success;
    }
    AXError removeNotification(const AXUIElement& element, const QString& notification) override {
        return m_registered.erase({key(element), notification}) ? AXError::success : AXError::failure;
    }
    void schedule() override { m_scheduled = true; }
    void unschedule() override { m_scheduled = false; }

    std::int32_t pid() const { return m_pid; }
    bool wants(const AXUIElement& element, const QString& notification) const {
        return m_scheduled && m_registered.count({key(element), notification});
    }
    void post(const AXUIElement& element, const QString& notification) {
        if (!wants(element, notification)) return;
        auto callback = m_callback;
        m_owner.m_loop.post([alive = m_alive, callback, element, notification] {
            if (*alive) callback(element, notification);
        });
    }
    // The window's frame changed (or may have): tells of a move and a resize.
    void frameSeen(std::uint32_t window, const QRect& frame) {
        auto it = m_frames.find(window);
        const QRect before = it == m_frames.end() ? QRect() : it->second;
        m_frames[window] = frame;
        const AXUIElement element = AXUIElement::element(m_pid, window);
        if (before.topLeft() != frame.topLeft()) post(element, QStringLiteral("AXWindowMoved"));
        if (before.size() != frame.size()) post(element, QStringLiteral("AXWindowResized"));
    }

private:
    static std::pair<int, std::uint64_t> key(const AXUIElement& e) { return {int(e.kind()), e.node()}; }

    EwmhWindows& m_owner;
    std::shared_ptr<bool> m_alive;
    std::int32_t m_pid;
    AXObserverCallback m_callback;
    bool m_scheduled = false;
    std::set<std::pair<std::pair<int, std::uint64_t>, QString>> m_registered;
    std::map<std::uint32_t, QRect> m_frames;
};

EwmhWindows::EwmhWindows(X11Connection& connection, MainLoop& loop) : m_connection(connection), m_loop(loop) {
    connection.prefetchAtoms({"_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE", "_NET_FRAME_EXTENTS",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_CLIENT_LIST",
                              "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "WM_CHANGE_STATE"});
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
    connection.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_knownClients = stacking();
    if (const auto active = window(activeWindow())) m_frontPid = active->pid;
}

EwmhWindows::~EwmhWindows() {
    *m_alive = false;
    m_connection.removeEventHandler(m_handlerToken);
}

std::vector<std::uint32_t> EwmhWindows::stacking() const {
    xcb_connection_t* c = m_connection.xcb();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_connection.root(), m_connection.ewmh()->_NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 0, 65536),
        nullptr);
    std::vector<std::uint32_t> out;
    if (reply) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        // The property runs bottom to top; the list is front first.
        for (int i = count - 1; i >= 0; --i) out.push_back(ids[i]);
    }
    std::free(reply);
    return out;
}

std::vector<EwmhWindows::Window> EwmhWindows::read(const std::vector<std::uint32_t>& ids) const {
    xcb_connection_t* c = m_connection.xcb();
    const xcb_ewmh_connection_t* e = m_connection.ewmh();
    auto& conn = const_cast<X11Connection&>(m_connection);
    const xcb_atom_t hiddenAtom = e->_NET_WM_STATE_HIDDEN;
    const xcb_atom_t fullAtom = e->_NET_WM_STATE_FULLSCREEN;
    const xcb_atom_t dialogAtom = e->_NET_WM_WINDOW_TYPE_DIALOG;
    const xcb_atom_t dockAtom = e->_NET_WM_WINDOW_TYPE_DOCK;
    const xcb_atom_t desktopAtom = e->_NET_WM_WINDOW_TYPE_DESKTOP;
    struct Cookies {
        xcb_get_property_cookie_t pid, name, legacyName, windowClass, state, extents, type;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
    };
    // Every request first, then every reply: one round trip for the lot.
    std::vector<Cookies> cookies;
    cookies.reserve(ids.size());
    for (const auto id : ids) {
        cookies.push_back({xcb_get_property(c, 0, id, e->_NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, id, e->_NET_WM_NAME, e->UTF8_STRING, 0, 1024),
                           xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024),
                           xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                           xcb_get_property(c, 0, id, e->_NET_WM_STATE, XCB_ATOM_ATOM, 0, 32),
                           xcb_get_property(c, 0, id, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, id, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 8),
                           xcb_get_geometry(c, id),
                           xcb_translate_coordinates(c, id, m_connection.root(), 0, 0)});
    }
    const QPoint origin = conn.primaryOrigin();
    std::vector<Window> out;
    out.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Cookies& k = cookies[i];
        auto property = [c](xcb_get_property_cookie_t cookie) { return xcb_get_property_reply(c, cookie, nullptr); };
        xcb_get_property_reply_t* pid = property(k.pid);
        xcb_get_property_reply_t* name = property(k.name);
        xcb_get_property_reply_t* legacy = property(k.legacyName);
        xcb_get_property_reply_t* cls = property(k.windowClass);
        xcb_get_property_reply_t* state = property(k.state);
        xcb_get_property_reply_t* extents = property(k.extents);
        xcb_get_property_reply_t* type = property(k.type);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, k.geometry, nullptr);
        xcb_translate_coordinates_reply_t* position = xcb_translate_coordinates_reply(c, k.position, nullptr);
        if (geometry && position) {
            Window w;
            w.id = ids[i];
            if (pid && xcb_get_property_value_length(pid) >= 4) w.pid = std::int32_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid)));
            auto text = [](xcb_get_property_reply_t* r) {
                return r ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r)) : QString();
            };
            w.title = text(name);
            if (w.title.isEmpty()) w.title = text(legacy);
            if (cls) {
                // "instance\0class\0": the class names the app.
                const QList<QByteArray> parts = QByteArray(static_cast<const char*>(xcb_get_property_value(cls)),
                                                           xcb_get_property_value_length(cls)).split('\0');
                w.windowClass = QString::fromUtf8(parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : parts.value(0));
            }
            if (state) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state));
                for (int a = 0; a < xcb_get_property_value_length(state) / 4; ++a) {
                    if (atoms[a] == hiddenAtom) w.hidden = true;
                    if (atoms[a] == fullAtom) w.fullScreen = true;
                }
            }
            if (type && xcb_get_property_value_length(type) >= 4) {
                const xcb_atom_t first = static_cast<const xcb_atom_t*>(xcb_get_property_value(type))[0];
                w.dialog = first == dialogAtom;
                if (first == dockAtom) w.layer = kDockLayer;
                if (first == desktopAtom) w.layer = kDesktopLayer;
            }
            if (extents && xcb_get_property_value_length(extents) >= 16) {
                const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(extents));
                w.left = int(v[0]);
                w.right = int(v[1]);
                w.top = int(v[2]);
                w.bottom = int(v[3]);
            }
            w.frame = QRect(position->dst_x - w.left - origin.x(), position->dst_y - w.top - origin.y(),
                            geometry->width + w.left + w.right, geometry->height + w.top + w.bottom);
            out.push_back(std::move(w));
        }
        for (void* r : {static_cast<void*>(pid), static_cast<void*>(name), static_cast<void*>(legacy), static_cast<void*>(cls),
                        static_cast<void*>(state), static_cast<void*>(extents), static_cast<void*>(type),
                        static_cast<void*>(geometry), static_cast<void*>(position)})
            std::free(r);
    }
    return out;
}

std::vector<EwmhWindows::Window> EwmhWindows::windows() const { return read(stacking()); }

std::optional<EwmhWindows::Window> EwmhWindows::window(std::uint32_t id) const {
    if (!id) return std::nullopt;
    const auto list = stacking();
    if (std::find(list.begin(), list.end(), id) == list.end()) return std::nullopt;
    auto found = read({id});
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::uint32_t EwmhWindows::activeWindow() const {
    xcb_window_t active = XCB_NONE;
    xcb_ewmh_connection_t* e = m_connection.ewmh();
    if (!xcb_ewmh_get_active_window_reply(e, xcb_ewmh_get_active_window(e, 0), &active, nullptr)) return 0;
    return active;
}

std::vector<EwmhWindows::Window> EwmhWindows::windowsOf(std::int32_t pid) const {
    std::vector<Window> out;
    for (auto& w : windows())
        if (w.pid == pid) out.push_back(std::move(w));
    return out;
}

int EwmhWindows::addWindowListObserver(std::function<void()> observer) {
    const int token = m_nextListObserver++;
    m_listObservers.emplace(token, std::move(observer));
    return token;
}

void EwmhWindows::removeWindowListObserver(int token) { m_listObservers.erase(token); }

int EwmhWindows::addWindowStateObserver(std::function<void()> observer) {
    // A client's state lives on the client window: its changes need its events.
    if (m_stateObservers.empty())
        for (auto id : m_knownClients) watch(id);
    const int token = m_nextStateObserver++;
    m_stateObservers.emplace(token, std::move(observer));
    return token;
}

void EwmhWindows::removeWindowStateObserver(int token) { m_stateObservers.erase(token); }

void EwmhWindows::tellStateObservers() {
    for (const auto& [token, observer] : m_stateObservers) {
        m_loop.post([alive = m_alive, this, token = token] {
            if (!*alive) return;
            if (auto it = m_stateObservers.find(token); it != m_stateObservers.end()) it->second();
        });
    }
}

void EwmhWindows::activate(std::uint32_t window) {
    xcb_ewmh_request_change_active_window(m_connection.ewmh(), 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_NONE);
    m_connection.flush();
}

void EwmhWindows::minimize(std::uint32_t window) {
    // The ICCCM request to iconify, which every window manager honours.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_connection.atom("WM_CHANGE_STATE");
    message.data.data32[0] = 3; // IconicState
    xcb_send_event(m_connection.xcb(), 0, m_connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    m_connection.flush();
}

void EwmhWindows::close(std::uint32_t window) {
    xcb_ewmh_request_close_window(m_connection.ewmh(), 0, window, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    m_connection.flush();
}

void EwmhWindows::setFullScreen(std::uint32_t window, bool on) {
    xcb_ewmh_request_change_wm_state(m_connection.ewmh(), 0, window, on ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     m_connection.ewmh()->_NET_WM_STATE_FULLSCREEN, XCB_NONE,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    m_connection.flush();
}

void EwmhWindows::watch(std::uint32_t window) {
    if (!m_watched.insert(window).second) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection.xcb(), window, XCB_CW_EVENT_MASK, &mask);
    // In effect before anyone else's next change to the window.
    m_connection.sync();
}

bool EwmhWindows::moveResize(std::uint32_t id, std::optional<QPoint> position, std::optional<QSize> size) {
    const auto before = window(id);
    if (!before) return false;
    QRect target = before->frame;
    if (position) target.moveTopLeft(*position);
    if (size) target.setSize(*size);
    if (target == before->frame) return true;
    watch(id);

    // North-west gravity: the position is the frame's top-left corner.
    const QPoint origin = m_connection.primaryOrigin();
    std::uint32_t flags = 0;
    if (position) flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
    if (size) flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    const int clientWidth = std::max(1, target.width() - before->left - before->right);
    const int clientHeight = std::max(1, target.height() - before->top - before->bottom);
    // Events from before the request must not pass for its answer.
    m_connection.dispatchPending();
    xcb_ewmh_request_moveresize_window(m_connection.ewmh(), 0, id, XCB_GRAVITY_NORTH_WEST, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                       xcb_ewmh_moveresize_window_opt_flags_t(flags), std::uint32_t(target.x() + origin.x()),
                                       std::uint32_t(target.y() + origin.y()), std::uint32_t(clientWidth),
                                       std::uint32_t(clientHeight));
    // The window manager answers with a configure event; a window that
    // refuses the change never ends where asked. A busy window manager can
    // be slow to answer, and may send an unrelated configure first (its own
    // placement), so an answer that doesn't match gets a short grace for a
    // further one before the request counts as refused.
    const QDeadlineTimer deadline(kConfigureWaitMs);
    std::optional<QDeadlineTimer> grace;
    while (true) {
        const QDeadlineTimer& until = grace ? *grace : deadline;
        const bool seen = m_connection.waitForEvent(
            [id](const xcb_generic_event_t& event) {
                return (event.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                       reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == id;
            },
            int(std::max<qint64>(0, until.remainingTime())));
        const auto now = window(id);
        if (!now) return false;
        if (now->frame == target) return true;
        if (deadline.hasExpired() || (grace && !seen)) return false;
        if (seen) grace = QDeadlineTimer(kConfigureGraceMs);
    }
}

RunningApplication EwmhWindows::appOf(std::int32_t pid, const std::vector<Window>& all) const {
    QString windowClass;
    bool anyShown = false;
    bool any = false;
    for (const auto& w : all) {
        if (w.pid != pid) continue;
        any = true;
        if (windowClass.isEmpty()) windowClass = w.windowClass;
        if (!w.hidden) anyShown = true;
    }
    RunningApplication app;
    if (m_namer) {
        app = m_namer(pid, windowClass);
    } else {
        app.name = windowClass.isEmpty() ? commandName(pid) : windowClass;
        app.bundleIdentifier = windowClass.toLower();
    }
    app.pid = pid;
    app.hidden = any && !anyShown;
    return app;
}

std::vector<RunningApplication> EwmhWindows::runningApplications() const {
    const auto all = windows();
    std::vector<RunningApplication> out;
    std::set<std::int32_t> seen;
    for (const auto& w : all) {
        if (w.pid <= 0 || !seen.insert(w.pid).second) continue;
        out.push_back(appOf(w.pid, all));
    }
    return out;
}

std::optional<RunningApplication> EwmhWindows::frontmostApplication() const {
    const auto active = window(activeWindow());
    if (!active || active->pid <= 0) return std::nullopt;
    return appOf(active->pid, windows());
}

std::int32_t EwmhWindows::currentProcessId() const { return std::int32_t(::getpid()); }

std::vector<WindowInfo> EwmhWindows::windowList() const {
    std::vector<WindowInfo> out;
    for (const auto& w : windows()) {
        WindowInfo info;
        info.number = w.id;
        info.ownerPid = w.pid;
        info.ownerName = w.windowClass.isEmpty() ? commandName(w.pid) : w.windowClass;
        info.title = w.title;
        info.bounds = w.frame;
        info.onScreen = !w.hidden;
        info.layer = w.layer;
        out.push_back(std::move(info));
    }
    return out;
}

unsigned EwmhWindows::pressedMouseButtons() const {
    auto* reply = xcb_query_pointer_reply(m_connection.xcb(), xcb_query_pointer(m_connection.xcb(), m_connection.root()), nullptr);
    unsigned out = 0;
    if (reply) {
        if (reply->mask & XCB_BUTTON_MASK_1) out |= 1;
        if (reply->mask & XCB_BUTTON_MASK_3) out |= 2;
        if (reply->mask & XCB_BUTTON_MASK_2) out |= 4;
    }
    std::free(reply);
    return out;
}

WindowServerObserverId EwmhWindows::addActivationObserver(std::function<void(const RunningApplication&)> observer) {
    const auto id = m_nextObserver++;
    m_activationObservers.emplace(id, std::move(observer));
    return id;
}

void EwmhWindows::removeActivationObserver(WindowServerObserverId id) { m_activationObservers.erase(id); }

// The desktop has no Mac version; it offers everything the newest one does.
int EwmhWindows::operatingSystemMajorVersion() const { return 15; }

// The window manager keeps no preferences domain the tools could read.
QVariant EwmhWindows::windowManagerPreference(const QString&) { return {}; }

bool EwmhWindows::openURL(const QUrl& url) {
    // Settings panes of the Mac have no counterpart here.
    if (!url.isValid() || url.scheme().startsWith(QStringLiteral("x-apple"))) return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    return QProcess::startDetached(opener, {url.toString()});
}

bool EwmhWindows::terminate(std::int32_t pid) {
    const auto own = windowsOf(pid);
    if (!own.empty()) {
        // Asked window by window, as a person closing them would: the app may ask to save.
        for (const auto& w : own) close(w.id);
        return true;
    }
    // A process without windows gets the ordinary request to end.
    if (pid > 0 && pid != std::int32_t(::getpid()) && processExists(pid) && ownedByUs(pid)) return ::kill(pid, SIGTERM) == 0;
    return false;
}

Result<AXAttributeValue, AXError> EwmhWindows::copyAttributeValue(const AXUIElement& element, const QString& attribute) const {
    using R = Result<AXAttributeValue, AXError>;
    switch (element.kind()) {
    case AXUIElement::Kind::systemWide: {
        if (attribute != QStringLiteral("AXFocusedApplication")) return fail(AXError::attributeUnsupported);
        const auto front = frontmostApplication();
        if (!front) return fail(AXError::noValue);
        return R(AXAttributeValue(AXUIElement::application(front->pid)));
    }
    case AXUIElement::Kind::application: {
        const std::int32_t pid = element.processId();
        const auto all = windows();
        std::vector<const Window*> own;
        for (const auto& w : all)
            if (w.pid == pid) own.push_back(&w);
        if (own.empty() && !processExists(pid)) return fail(AXError::invalidUIElement);
        if (attribute == QStringLiteral("AXRole")) return R(AXAttributeValue(QStringLiteral("AXApplication")));
        if (attribute == QStringLiteral("AXTitle")) return R(AXAttributeValue(appOf(pid, all).name));
        if (attribute == QStringLiteral("AXWindows")) {
            AXAttributeValue::Array list;
            for (const auto* w : own) list.emplace_back(AXUIElement::element(pid, w->id));
            return R(AXAttributeValue(std::move(list)));
        }
        if (attribute == QStringLiteral("AXFocusedWindow")) {
            const auto active = activeWindow();
            for (const auto* w : own)
                if (w->id == active) return R(AXAttributeValue(AXUIElement::element(pid, w->id)));
            return fail(AXError::noValue);
        }
        if (attribute == QStringLiteral("AXMainWindow")) {
            for (const auto* w : own)
                if (!w->hidden) return R(AXAttributeValue(AXUIElement::element(pid, w->id)));
            return fail(AXError::noValue);
        }
        if (attribute == QStringLiteral("AXFrontmost")) {
            const auto front = window(activeWindow());
            return R(AXAttributeValue(front && front->pid == pid));
        }
        if (attribute == QStringLiteral("AXHidden")) return R(AXAttributeValue(appOf(pid, all).hidden));
        return fail(AXError::attributeUnsupported);
    }
    case AXUIElement::Kind::element:
        break;
    }
    const auto w = window(std::uint32_t(element.node()));
    if (!w) return fail(AXError::invalidUIElement);
    if (attribute == QStringLiteral("AXRole")) return R(AXAttributeValue(kWindowRole));
    if (attribute == QStringLiteral("AXSubrole"))
        return R(AXAttributeValue(w->dialog ? QStringLiteral("AXDialog") : QStringLiteral("AXStandardWindow")));
    if (attribute == QStringLiteral("AXTitle")) return R(AXAttributeValue(w->title));
    if (attribute == QStringLiteral("AXPosition")) return R(AXAttributeValue(AXValue::point(QPointF(w->frame.topLeft()))));
    if (attribute == QStringLiteral("AXSize")) return R(AXAttributeValue(AXValue::size(QSizeF(w->frame.size()))));
    if (attribute == QStringLiteral("AXMinimized")) return R(AXAttributeValue(w->hidden));
    if (attribute == QStringLiteral("AXFullScreen")) return R(AXAttributeValue(w->fullScreen));
    if (attribute == QStringLiteral("AXFocused") || attribute == QStringLiteral("AXMain"))
        return R(AXAttributeValue(activeWindow() == w->id));
    if (attribute == QStringLiteral("AXParent")) return R(AXAttributeValue(AXUIElement::application(w->pid)));
    return fail(AXError::attributeUnsupported);
}

AXError EwmhWindows::setAttributeValue(const AXUIElement& element, const QString& attribute, const AXAttributeValue& value) {
    const bool* flag = value.get<bool>();
    if (element.kind() == AXUIElement::Kind::application) {
        const auto own = windowsOf(element.processId());
        if (own.empty()) return processExists(element.processId()) ? AXError::cannotComplete : AXError::invalidUIElement;
        if (attribute == QStringLiteral("AXFrontmost") && flag) {
            if (*flag) activate(own.front().id);
            return AXError::success;
        }
        if (attribute == QStringLiteral("AXHidden") && flag) {
            // Hidden: every window minimised; shown again: restored, the newest last so it ends in front.
            if (*flag) {
                for (const auto& w : own) minimize(w.id);
            } else {
                for (auto it = own.rbegin(); it != own.rend(); ++it)
                    if (it->hidden) activate(it->id);
            }
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    if (element.kind() != AXUIElement::Kind::element) return AXError::illegalArgument;
    const auto id = std::uint32_t(element.node());
    if (!window(id)) return AXError::invalidUIElement;
    const AXValue* box = value.get<AXValue>();
    if (attribute == QStringLiteral("AXPosition")) {
        const auto p = box ? box->pointValue() : std::nullopt;
        if (!p) return AXError::illegalArgument;
        return moveResize(id, p->toPoint(), std::nullopt) ? AXError::success : AXError::cannotComplete;
    }
    if (attribute == QStringLiteral("AXSize")) {
        const auto s = box ? box->sizeValue() : std::nullopt;
        if (!s) return AXError::illegalArgument;
        return moveResize(id, std::nullopt, s->toSize()) ? AXError::success : AXError::cannotComplete;
    }
    if (!flag) return AXError::illegalArgument;
    if (attribute == QStringLiteral("AXMinimized")) {
        if (*flag) minimize(id);
        else activate(id);
        return AXError::success;
    }
    if (attribute == QStringLiteral("AXMain") || attribute == QStringLiteral("AXFocused")) {
        if (*flag) activate(id);
        return AXError::success;
    }
    if (attribute == QStringLiteral("AXFullScreen")) {
        setFullScreen(id, *flag);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError EwmhWindows::performAction(const AXUIElement& element, const QString& action) {
    if (element.kind() != AXUIElement::Kind::element) return AXError::illegalArgument;
    const auto id = std::uint32_t(element.node());
    if (!window(id)) return AXError::invalidUIElement;
    if (action != QStringLiteral("AXRaise")) return AXError::attributeUnsupported;
    // The window manager raises and focuses a window asked for through _NET_ACTIVE_WINDOW.
    activate(id);
    return AXError::success;
}

Result<AXUIElement, AXError> EwmhWindows::copyElementAtPosition(const AXUIElement& root, float x, float y) const {
    using R = Result<AXUIElement, AXError>;
    const QPoint point{int(x), int(y)};
    for (const auto& w : windows()) {
        if (w.hidden || !w.frame.contains(point)) continue;
        if (root.kind() == AXUIElement::Kind::application && root.processId() != w.pid) continue;
        return R(AXUIElement::element(w.pid, w.id));
    }
    return fail(AXError::noValue);
}

Result<std::int32_t, AXError> EwmhWindows::processId(const AXUIElement& element) const {
    using R = Result<std::int32_t, AXError>;
    if (element.kind() == AXUIElement::Kind::systemWide) return fail(AXError::illegalArgument);
    return R(element.processId());
}

AccessibilityTree::GetWindowFunction EwmhWindows::lookUpGetWindow() const {
    return [](const AXUIElement& element, std::uint32_t* number) {
        if (element.kind() != AXUIElement::Kind::element || !number) return AXError::illegalArgument;
        *number = std::uint32_t(element.node());
        return AXError::success;
    };
}

Result<std::shared_ptr<AXObserver>, AXError> EwmhWindows::createObserver(std::int32_t pid, AXObserverCallback callback) {
    using R = Result<std::shared_ptr<AXObserver>, AXError>;
    if (!callback || pid <= 0) return fail(AXError::illegalArgument);
    auto observer = std::make_shared<EwmhAXObserver>(*this, pid, std::move(callback));
    m_observers.push_back(observer);
    return R(std::shared_ptr<AXObserver>(observer));
}

void EwmhWindows::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = event.response_type & 0x7f;
    std::erase_if(m_observers, [](const auto& o) { return o.expired(); });
    if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (!m_watched.count(configure.window) || m_observers.empty()) return;
        const auto w = window(configure.window);
        if (!w) return;
        for (const auto& weak : m_observers)
            if (auto o = weak.lock(); o && o->pid() == w->pid) o->frameSeen(w->id, w->frame);
        return;
    }
    if (type == XCB_DESTROY_NOTIFY) {
        m_watched.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        return;
    }
    if (type != XCB_PROPERTY_NOTIFY) return;
    const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const xcb_ewmh_connection_t* e = m_connection.ewmh();
    if (property.window != m_connection.root()) {
        if (property.atom == e->_NET_WM_STATE && m_watched.count(property.window)) tellStateObservers();
        return;
    }
    if (property.atom == e->_NET_ACTIVE_WINDOW) {
        tellStateObservers();
        const auto active = window(activeWindow());
        const std::int32_t pid = active ? active->pid : 0;
        if (active)
            for (const auto& weak : m_observers)
                if (auto o = weak.lock(); o && o->pid() == pid) {
                    o->post(AXUIElement::application(pid), QStringLiteral("AXFocusedWindowChanged"));
                    o->post(AXUIElement::application(pid), QStringLiteral("AXMainWindowChanged"));
                }
        if (pid == m_frontPid || pid <= 0) return;
        m_frontPid = pid;
        const RunningApplication app = appOf(pid, windows());
        for (const auto& [id, observer] : m_activationObservers) {
            m_loop.post([alive = m_alive, this, id = id, app] {
                if (!*alive) return;
                if (auto it = m_activationObservers.find(id); it != m_activationObservers.end()) it->second(app);
            });
        }
    } else if (property.atom == e->_NET_CLIENT_LIST_STACKING || property.atom == e->_NET_CLIENT_LIST) {
        const auto now = stacking();
        std::vector<std::uint32_t> added, removed;
        for (auto id : now)
            if (std::find(m_knownClients.begin(), m_knownClients.end(), id) == m_knownClients.end()) added.push_back(id);
        for (auto id : m_knownClients)
            if (std::find(now.begin(), now.end(), id) == now.end()) removed.push_back(id);
        m_knownClients = now;
        if (!m_stateObservers.empty())
            for (auto id : added) watch(id);
        if (!added.empty() || !removed.empty()) {
            for (const auto& [token, observer] : m_listObservers) {
                m_loop.post([alive = m_alive, this, token = token] {
                    if (!*alive) return;
                    if (auto it = m_listObservers.find(token); it != m_listObservers.end()) it->second();
                });
            }
        }
        if (m_observers.empty()) return;
        for (const auto& w : read(added)) {
            for (const auto& weak : m_observers)
                if (auto o = weak.lock(); o && o->pid() == w.pid)
                    o->post(AXUIElement::element(w.pid, w.id), QStringLiteral("AXWindowCreated"));
        }
        for (auto id : removed)
            for (const auto& weak : m_observers)
                if (auto o = weak.lock()) o->post(AXUIElement::element(o->pid(), id), QStringLiteral("AXUIElementDestroyed"));
    }
}

} // namespace vantrel
