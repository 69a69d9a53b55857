#include "platform/x11/testing/x11_test_display.h"

#include "platform/input/key_codes.h"
#include "platform/x11/x11_key_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::testing {

namespace {

pid_t spawn(const QStringList& argv, const QString& display, int keepFd = -1) {
    std::vector<QByteArray> args;
    for (const auto& a : argv) args.push_back(a.toLocal8Bit());
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const QByteArray displayValue = display.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: its own process group, quiet, the private display.
        setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) ::close(fd);
        if (!displayValue.isEmpty()) setenv("DISPLAY", displayValue.constData(), 1);
        execvp(raw[0], raw.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        QThread::usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// X modifier keys held for Mac modifier flags.
std::vector<std::uint16_t> modifierKeys(std::uint64_t flags) {
    std::vector<std::uint16_t> keys;
    if (flags & modifier::kShift) keys.push_back(keycode::kShift);
    if (flags & modifier::kControl) keys.push_back(keycode::kControl);
    if (flags & modifier::kOption) keys.push_back(keycode::kOption);
    if (flags & modifier::kCommand) keys.push_back(keycode::kCommand);
    return keys;
}

std::uint16_t modifierMask(std::uint64_t flags) {
    std::uint16_t mask = 0;
    if (flags & modifier::kShift) mask |= XCB_MOD_MASK_SHIFT;
    if (flags & modifier::kControl) mask |= XCB_MOD_MASK_CONTROL;
    if (flags & modifier::kOption) mask |= XCB_MOD_MASK_1;
    if (flags & modifier::kCommand) mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

X11TestDisplay::X11TestDisplay() : X11TestDisplay(Options{}) {}

X11TestDisplay::X11TestDisplay(Options options) : m_options(options) {
    int fds[2];
    if (pipe(fds) != 0) {
        m_problem = QStringLiteral("no pipe");
        return;
    }
    m_server = spawn({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(fds[1]),
                      QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(options.width).arg(options.height),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                     QString(), fds[1]);
    ::close(fds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, int(deadline.remainingTime())) <= 0) break;
        char c = 0;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number.append(c);
    }
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_problem = QStringLiteral("Xvfb did not start");
        return;
    }
    m_displayName = QStringLiteral(":") + QString::fromLatin1(number);
    xcb_connection_t* client = xcb_connect(m_displayName.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(client)) {
        xcb_disconnect(client);
        m_problem = QStringLiteral("can't reach %1").arg(m_displayName);
        return;
    }
    m_client = client;
    if (options.windowManager) {
        m_windowManager = spawn({QStringLiteral("openbox"), QStringLiteral("--sm-disable")}, m_displayName);
        if (!waitForWindowManager()) {
            m_problem = QStringLiteral("openbox did not start");
            xcb_disconnect(m_client);
            m_client = nullptr;
        }
    }
}

X11TestDisplay::~X11TestDisplay() {
    if (m_client) xcb_disconnect(m_client);
    stop(m_windowManager);
    stop(m_server);
}

xcb_window_t X11TestDisplay::root() const {
    return xcb_setup_roots_iterator(xcb_get_setup(m_client)).data->root;
}

xcb_atom_t X11TestDisplay::atom(const char* name) const {
    auto* reply = xcb_intern_atom_reply(m_client, xcb_intern_atom(m_client, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

bool X11TestDisplay::waitForWindowManager() {
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t workArea = atom("_NET_WORKAREA");
    const bool announced = waitFor([&] {
        bool ok = true;
        for (xcb_atom_t a : {check, workArea}) {
            auto* reply = xcb_get_property_reply(m_client, xcb_get_property(m_client, 0, root(), a, XCB_ATOM_ANY, 0, 4), nullptr);
            ok = ok && reply && xcb_get_property_value_length(reply) > 0;
            std::free(reply);
        }
        if (!ok) QThread::usleep(5000);
        return ok;
    }, 10);
    if (!announced) return false;
    // Openbox announces itself before it takes windows: a probe window it
    // frames shows it is ready. A probe mapped too early is never taken, so
    // each try gets a fresh one.
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const xcb_window_t probe = xcb_generate_id(m_client);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
        xcb_create_window(m_client, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_map_window(m_client, probe);
        xcb_flush(m_client);
        const bool taken = waitFor([&] {
            auto* reply = xcb_get_property_reply(m_client, xcb_get_property(m_client, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            const bool framed = reply && xcb_get_property_value_length(reply) == 16;
            std::free(reply);
            if (!framed) QThread::usleep(2000);
            return framed;
        }, 0.2);
        xcb_destroy_window(m_client, probe);
        sync();
        if (taken) return true;
    }
    return false;
}

bool X11TestDisplay::waitFor(const std::function<bool()>& done, double seconds) {
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

xcb_window_t X11TestDisplay::createWindow(const WindowSpec& spec) {
    const xcb_window_t window = xcb_generate_id(m_client);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_client, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(spec.frame.x()),
                      std::int16_t(spec.frame.y()), std::uint16_t(spec.frame.width()), std::uint16_t(spec.frame.height()),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const QByteArray title = spec.title.toUtf8();
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        std::uint32_t(title.size()), title.constData());
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.constData());
    const QByteArray wmClass = spec.wmClass.toUtf8() + '\0' + spec.wmClass.toUtf8() + '\0';
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(wmClass.size()), wmClass.constData());
    if (spec.pid) {
        const std::uint32_t pid = std::uint32_t(spec.pid);
        xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    // Closing asks the client instead of killing its connection.
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_position(&hints, 1, spec.frame.x(), spec.frame.y());
    if (!spec.minSize.isEmpty()) xcb_icccm_size_hints_set_min_size(&hints, spec.minSize.width(), spec.minSize.height());
    xcb_icccm_set_wm_normal_hints(m_client, window, &hints);
    if (spec.dock) {
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    }
    xcb_map_window(m_client, window);
    xcb_flush(m_client);

    if (!m_options.windowManager || spec.dock) {
        sync();
        return window;
    }
    // Managed once the window manager lists it in stacking order and has framed it.
    const xcb_atom_t stacking = atom("_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const bool managed = waitFor([&] {
        auto* reply = xcb_get_property_reply(m_client, xcb_get_property(m_client, 0, root(), stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        auto* framed = xcb_get_property_reply(m_client, xcb_get_property(m_client, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        bool found = false;
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count && !found; ++i) found = ids[i] == window;
        }
        found = found && framed && xcb_get_property_value_length(framed) == 16;
        std::free(reply);
        std::free(framed);
        if (!found) QThread::usleep(1000);
        return found;
    });
    if (!managed) qWarning("X11TestDisplay: openbox did not take window %u in time", window);
    return window;
}

void X11TestDisplay::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(m_client, window);
    xcb_flush(m_client);
}

bool X11TestDisplay::closeRequested(xcb_window_t window) {
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_client)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->data.data32[0] == deleteWindow) m_closeRequests.insert(message->window);
        }
        std::free(event);
    }
    return m_closeRequests.count(window) > 0;
}

void X11TestDisplay::maximize(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 1; // add
    message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2;
    xcb_send_event(m_client, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_client);
}

void X11TestDisplay::moveByClient(xcb_window_t window, int x, int y) {
    const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y)};
    xcb_configure_window(m_client, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(m_client);
}

void X11TestDisplay::fakeKey(std::uint8_t keyCode, bool press) {
    xcb_test_fake_input(m_client, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_client);
}

void X11TestDisplay::tapKey(std::uint16_t macKeyCode, std::uint64_t modifierFlags) {
    const auto mods = modifierKeys(modifierFlags);
    for (auto m : mods) fakeKey(*x11keys::fromMac(m), true);
    if (auto key = x11keys::fromMac(macKeyCode)) {
        fakeKey(*key, true);
        fakeKey(*key, false);
    }
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) fakeKey(*x11keys::fromMac(*it), false);
    xcb_flush(m_client);
}

void X11TestDisplay::toggleLock(std::uint16_t macKeyCode) {
    const auto key = *x11keys::fromMac(macKeyCode);
    fakeKey(key, true);
    fakeKey(key, false);
    sync();
}

bool X11TestDisplay::grabKey(std::uint16_t macKeyCode, std::uint64_t modifierFlags) {
    const auto key = x11keys::fromMac(macKeyCode);
    if (!key) return false;
    auto* error = xcb_request_check(m_client, xcb_grab_key_checked(m_client, 1, root(), modifierMask(modifierFlags), *key,
                                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = !error;
    std::free(error);
    return ok;
}

void X11TestDisplay::setCardinalProperty(xcb_window_t window, const char* name, const std::vector<std::uint32_t>& values) {
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32,
                        std::uint32_t(values.size()), values.data());
    xcb_flush(m_client);
}

QRect X11TestDisplay::xwininfoFrame(xcb_window_t window) const {
    // The window manager's frame is the top-level ancestor of the client.
    xcb_window_t frame = window;
    while (true) {
        auto* tree = xcb_query_tree_reply(m_client, xcb_query_tree(m_client, frame), nullptr);
        const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
        std::free(tree);
        if (parent == XCB_NONE || parent == root()) break;
        frame = parent;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_displayName);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(frame)});
    if (!p.waitForFinished(5000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    auto field = [&out](const char* label) {
        const auto m = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QRect X11TestDisplay::clientGeometry(xcb_window_t window) const {
    auto* geometry = xcb_get_geometry_reply(m_client, xcb_get_geometry(m_client, window), nullptr);
    auto* translated = xcb_translate_coordinates_reply(m_client, xcb_translate_coordinates(m_client, window, root(), 0, 0), nullptr);
    QRect out;
    if (geometry && translated) out = QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(translated);
    return out;
}

void X11TestDisplay::sync() const {
    std::free(xcb_get_input_focus_reply(m_client, xcb_get_input_focus(m_client), nullptr));
}

} // namespace vantrel::testing
