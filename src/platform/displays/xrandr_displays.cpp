#include "platform/displays/xrandr_displays.h"

#include "kit/base/main_loop.h"
#include "platform/x11/x11_connection.h"

#include <QByteArrayList>
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>

namespace vantrel {

namespace {

// Names a monitor the same way each time it comes back, so settings keyed
// by its UUID survive re-plugging.
const QUuid kNamespace(QStringLiteral("{6f3c1d52-8a0e-4b57-9c1d-3e2a7b5d9f41}"));

} // namespace

XRandrDisplays::XRandrDisplays(X11Connection& connection, MainLoop& loop) : m_connection(connection), m_loop(loop) {
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
    connection.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_last = read();
    m_lastOrigin = connection.primaryOrigin();
}

XRandrDisplays::~XRandrDisplays() {
    *m_alive = false;
    m_connection.removeEventHandler(m_handlerToken);
}

std::vector<DisplayInfo> XRandrDisplays::read() const {
    xcb_connection_t* c = m_connection.xcb();
    const xcb_window_t root = m_connection.root();
    struct Monitor {
        QRect rect;
        bool primary;
        QString name;
        std::uint32_t id;
    };
    std::vector<Monitor> monitors;
    xcb_ewmh_connection_t* e = m_connection.ewmh();
    auto workAreaCookie = xcb_ewmh_get_workarea(e, 0);
    auto resourcesCookie = xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    auto currentCookie = xcb_ewmh_get_current_desktop(e, 0);
    if (m_connection.randrFirstEvent()) {
        auto* reply = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr);
        if (reply) {
            std::vector<std::pair<xcb_get_atom_name_cookie_t, std::size_t>> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
                const auto* m = it.data;
                const int outputs = xcb_randr_monitor_info_outputs_length(m);
                const std::uint32_t id = outputs > 0 ? xcb_randr_monitor_info_outputs(m)[0] : std::uint32_t(m->name);
                names.push_back({xcb_get_atom_name(c, m->name), monitors.size()});
                monitors.push_back({QRect(m->x, m->y, m->width, m->height), bool(m->primary), QString(), id});
            }
            for (auto& [cookie, index] : names) {
                if (auto* name = xcb_get_atom_name_reply(c, cookie, nullptr)) {
                    monitors[index].name = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                    std::free(name);
                }
            }
        }
        std::free(reply);
    }
    if (monitors.empty()) {
        const xcb_screen_t* s = m_connection.screen();
        monitors.push_back({QRect(0, 0, s->width_in_pixels, s->height_in_pixels), true, QStringLiteral("screen"), 1});
    }
    // The primary monitor first, the rest in the server's order.
    std::stable_partition(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });

    QRect workArea;
    xcb_ewmh_get_workarea_reply_t areas{};
    std::uint32_t current = 0;
    xcb_ewmh_get_current_desktop_reply(e, currentCookie, &current, nullptr);
    if (xcb_ewmh_get_workarea_reply(e, workAreaCookie, &areas, nullptr)) {
        if (areas.workarea_len > 0) {
            const auto& a = areas.workarea[std::min<std::uint32_t>(current, areas.workarea_len - 1)];
            workArea = QRect(int(a.x), int(a.y), int(a.width), int(a.height));
        }
        xcb_ewmh_get_workarea_reply_wipe(&areas);
    }

    // The desktop's scale: its font resolution against the usual 96 dots an
    // inch, as whole steps the way the Mac's backing scale goes.
    double scale = 1;
    if (auto* resources = xcb_get_property_reply(c, resourcesCookie, nullptr)) {
        const QByteArray text(static_cast<const char*>(xcb_get_property_value(resources)), xcb_get_property_value_length(resources));
        for (const QByteArray& line : text.split('\n')) {
            if (!line.startsWith("Xft.dpi:")) continue;
            const double dpi = line.mid(8).trimmed().toDouble();
            if (dpi > 0) scale = std::max(1.0, double(qRound(dpi / 96)));
        }
        std::free(resources);
    }

    const QPoint origin = monitors.front().rect.topLeft();
    std::vector<DisplayInfo> out;
    for (const auto& m : monitors) {
        DisplayInfo info;
        info.id = m.id;
        info.uuid = QUuid::createUuidV5(kNamespace, m.name);
        info.bounds = QRectF(m.rect.translated(-origin));
        // The work area spans every monitor; each keeps its own part of it.
        const QRect visible = workArea.isEmpty() ? m.rect : m.rect.intersected(workArea);
        info.visibleBounds = QRectF(visible.translated(-origin));
        info.scale = scale;
        out.push_back(info);
    }
    return out;
}

// Kept from the last change the server reported: callers convert
// coordinates often, and the screens change rarely.
std::vector<DisplayInfo> XRandrDisplays::displays() const { return m_last; }

std::vector<Screen> XRandrDisplays::screens() const {
    const auto& list = m_last;
    std::vector<Screen> out;
    if (list.empty()) return out;
    // Screen coordinates grow upward from the primary screen's bottom edge.
    const double h = list.front().bounds.height();
    auto flip = [h](const QRectF& r) { return QRectF(r.x(), h - r.bottom(), r.width(), r.height()); };
    for (const auto& d : list) {
        Screen s;
        s.number = d.id;
        s.frame = flip(d.bounds);
        s.visibleFrame = flip(d.visibleBounds);
        s.backingScaleFactor = d.scale;
        out.push_back(s);
    }
    return out;
}

std::optional<Screen> XRandrDisplays::mainScreen() const {
    const auto list = screens();
    if (list.empty()) return std::nullopt;
    return list.front();
}

std::optional<QUuid> XRandrDisplays::displayUUID(std::uint32_t displayId) const {
    for (const auto& d : m_last)
        if (d.id == displayId) return d.uuid;
    return std::nullopt;
}

DisplayObserverId XRandrDisplays::addObserver(std::function<void(const DisplayEvent&)> observer) {
    const auto id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void XRandrDisplays::removeObserver(DisplayObserverId id) { m_observers.erase(id); }

void XRandrDisplays::reserve(std::uint32_t panelWindow, Edge edge, int thickness) {
    xcb_connection_t* c = m_connection.xcb();
    const xcb_ewmh_connection_t* e = m_connection.ewmh();
    if (thickness <= 0) {
        xcb_delete_property(c, panelWindow, e->_NET_WM_STRUT_PARTIAL);
        xcb_delete_property(c, panelWindow, e->_NET_WM_STRUT);
        m_connection.flush();
        return;
    }
    // Struts are measured from the root window's edges, along the monitor
    // the panel sits on.
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, panelWindow), nullptr);
    auto* position = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, panelWindow, m_connection.root(), 0, 0), nullptr);
    QPoint centre;
    if (geometry && position) centre = QPoint(position->dst_x + geometry->width / 2, position->dst_y + geometry->height / 2);
    std::free(geometry);
    std::free(position);
    const QPoint origin = m_connection.primaryOrigin();
    QRect monitor(0, 0, m_connection.screen()->width_in_pixels, m_connection.screen()->height_in_pixels);
    for (const auto& d : m_last) {
        const QRect r = d.bounds.toRect().translated(origin);
        if (r.contains(centre)) {
            monitor = r;
            break;
        }
    }
    const int rootWidth = m_connection.screen()->width_in_pixels;
    const int rootHeight = m_connection.screen()->height_in_pixels;
    std::uint32_t strut[12] = {};
    switch (edge) {
    case Edge::left:
        strut[0] = std::uint32_t(monitor.left() + thickness);
        strut[4] = std::uint32_t(monitor.top());
        strut[5] = std::uint32_t(monitor.bottom());
        break;
    case Edge::right:
        strut[1] = std::uint32_t(rootWidth - 1 - monitor.right() + thickness);
        strut[6] = std::uint32_t(monitor.top());
        strut[7] = std::uint32_t(monitor.bottom());
        break;
    case Edge::top:
        strut[2] = std::uint32_t(monitor.top() + thickness);
        strut[8] = std::uint32_t(monitor.left());
        strut[9] = std::uint32_t(monitor.right());
        break;
    case Edge::bottom:
        strut[3] = std::uint32_t(rootHeight - 1 - monitor.bottom() + thickness);
        strut[10] = std::uint32_t(monitor.left());
        strut[11] = std::uint32_t(monitor.right());
        break;
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panelWindow, e->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 32, 12, strut);
    // Older window managers read only the plain strut.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panelWindow, e->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 32, 4, strut);
    m_connection.flush();
}

void XRandrDisplays::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = event.response_type & 0x7f;
    const auto randr = m_connection.randrFirstEvent();
    if (randr && (type == *randr + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == *randr + XCB_RANDR_NOTIFY)) {
        refresh();
        return;
    }
    if (type != XCB_PROPERTY_NOTIFY) return;
    const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (property.window != m_connection.root()) return;
    const xcb_ewmh_connection_t* e = m_connection.ewmh();
    // The work area (panels came or went), the desktop shown, the scale.
    if (property.atom == e->_NET_WORKAREA || property.atom == e->_NET_CURRENT_DESKTOP ||
        property.atom == XCB_ATOM_RESOURCE_MANAGER)
        refresh();
}

void XRandrDisplays::refresh() {
    const auto now = read();

    const auto before = m_last;
    m_last = now;
    std::vector<DisplayEvent> events;
    // Global coordinates start at the primary monitor: when it moves, everything shifts.
    const QPoint origin = m_connection.primaryOrigin();
    const QPointF shift(m_lastOrigin - origin);
    m_lastOrigin = origin;
    auto find = [](const std::vector<DisplayInfo>& list, std::uint32_t id) -> const DisplayInfo* {
        for (const auto& d : list)
            if (d.id == id) return &d;
        return nullptr;
    };
    for (const auto& d : now) {
        const DisplayInfo* old = find(before, d.id);
        if (!old) events.push_back({DisplayEvent::Kind::connected, d.id, QRectF(), shift});
        else if (old->bounds != d.bounds || old->visibleBounds != d.visibleBounds || old->scale != d.scale)
            events.push_back({DisplayEvent::Kind::reconfigured, d.id, old->bounds, shift});
    }
    for (const auto& d : before)
        if (!find(now, d.id)) events.push_back({DisplayEvent::Kind::disconnected, d.id, d.bounds, shift});
    for (const auto& e : events) {
        for (const auto& [id, observer] : m_observers) {
            m_loop.post([alive = m_alive, this, id = id, e] {
                if (!*alive) return;
                if (auto it = m_observers.find(id); it != m_observers.end()) it->second(e);
            });
        }
    }
}

} // namespace vantrel
