#include "tools/color_picker/picking/pick_session.h"

#include "platform/devices/session_events.h"
#include "platform/displays/display_server.h"
#include "platform/input/cursor_control.h"
#include "platform/input/pointer_monitor.h"
#include "platform/permissions/system_permissions.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"
#include "tools/color_picker/picking/loupe_geometry.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QColorSpace>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

PickSession* g_current = nullptr;

namespace Key {
constexpr int equals = 24, keypadPlus = 69, minus = 27, keypadMinus = 78, ret = 36, enter = 76, tab = 48, escape = 53,
              left = 123, right = 124, down = 125, up = 126;
}

} // namespace

PickSession::PickSession(Platform& platform, MainLoop& loop, std::map<std::uint32_t, ColorCapture::Frame> frames,
                         Configuration configuration, std::unique_ptr<PickSurfaces> surfaces)
    : m_platform(platform), m_loop(loop), m_frames(std::move(frames)), m_configuration(std::move(configuration)),
      m_surfaces(std::move(surfaces)), m_cells(m_configuration.settings.loupeCells),
      m_alive(std::make_shared<PickSession*>(this)) {}

PickSession::~PickSession() {
    removeObservers();
    if (g_current == this)
        g_current = nullptr;
}

PickSession* PickSession::current() { return g_current; }

std::vector<Screen> PickSession::screens() const {
    return m_platform.displays ? m_platform.displays->screens() : std::vector<Screen>{};
}

const QImage* PickSession::frameImage(std::uint32_t displayID) const {
    const auto it = m_frames.find(displayID);
    if (it == m_frames.end())
        return nullptr;
    return it->second.wide ? &it->second.wide->image : &it->second.sRGB.image;
}

void PickSession::run(std::function<void(Outcome)> done, bool otherOverlay) {
    if (g_current || otherOverlay || !m_surfaces)
        return done(Outcome::cancelled());
    std::vector<CoveredScreen> covered;
    const auto all = screens();
    for (const Screen& s : all) {
        if (!s.number)
            continue;
        const QImage* image = frameImage(*s.number);
        if (!image)
            continue;
        covered.push_back({*s.number, s.frame, *image});
        m_overlays[*s.number] = s.frame;
    }
    if (covered.empty())
        return done(Outcome::cancelled());
    g_current = this;
    // The continuation is in place before anything can end the session.
    m_done = std::move(done);
    const QPointF pointer = m_platform.pointer ? m_platform.pointer->mouseLocation() : QPointF();
    std::optional<Screen> under;
    for (const Screen& s : all)
        if (s.frame.contains(pointer)) {
            under = s;
            break;
        }
    if (!under && m_platform.displays)
        under = m_platform.displays->mainScreen();
    if (!under && !all.empty())
        under = all.front();
    std::optional<std::uint32_t> key;
    if (under && under->number && m_overlays.count(*under->number))
        key = under->number;
    m_surfaces->bind(this);
    m_surfaces->showOverlays(covered, key);
    if (m_configuration.mode == PickMode::multiple && under) {
        std::weak_ptr<PickSession*> alive = m_alive;
        m_surfaces->showBar(
            *under,
            [alive] {
                if (auto s = alive.lock())
                    (*s)->undoLast();
            },
            [alive] {
                if (auto s = alive.lock())
                    (*s)->finish(Outcome::finished(true));
            });
        m_hasBar = true;
        m_surfaces->updateBar(0, m_configuration.paletteName);
    }
    moveTo(pointer);
    installObservers();
    if (!m_done)
        return; // an observer or the first move ended it already
    announce(m_configuration.mode == PickMode::multiple
                 ? QStringLiteral("Pick several colours. Move the pointer or use the arrow keys, then press Return to add "
                                  "each colour to ") +
                       m_configuration.paletteName +
                       QStringLiteral(". Command Z undoes the last one. D copies them all and finishes. Escape finishes "
                                      "without copying.")
                 : QStringLiteral("Color Picker. Move the pointer or use the arrow keys, hold Shift to move ten pixels. "
                                  "Return copies the colour. Tab changes the format. Escape cancels."),
             kAnnounceHigh, 0);
}

void PickSession::installObservers() {
    std::weak_ptr<PickSession*> alive = m_alive;
    auto end = [alive] {
        if (auto s = alive.lock())
            (*s)->endEarly();
    };
    if (m_platform.displays) {
        DisplayServer* displays = m_platform.displays;
        const auto id = displays->addObserver([end](const DisplayEvent&) { end(); });
        m_observerRemovals.push_back([displays, id] { displays->removeObserver(id); });
    }
    if (m_platform.workspaceNotices) {
        WorkspaceNotices* notices = m_platform.workspaceNotices;
        const auto id = notices->observe(WorkspaceNotices::Notice::activeSpaceChanged, end);
        m_observerRemovals.push_back([notices, id] { notices->removeObserver(id); });
    }
    if (m_platform.sessionEvents) {
        SessionEvents* events = m_platform.sessionEvents;
        for (SessionEvent e : {SessionEvent::willSleep, SessionEvent::screensDidSleep, SessionEvent::sessionResigned}) {
            const auto id = events->observe(e, end);
            m_observerRemovals.push_back([events, id] { events->removeObserver(id); });
        }
    }
    if (m_platform.permissions) {
        SystemPermissions* permissions = m_platform.permissions;
        m_permissionTimer.every(m_loop, 1.0, [alive, permissions] {
            if (auto s = alive.lock(); s && !permissions->preflightScreenCapture())
                (*s)->endEarly();
        });
    }
}

void PickSession::removeObservers() {
    auto removals = std::move(m_observerRemovals);
    m_observerRemovals.clear();
    for (auto& remove : removals)
        remove();
}

void PickSession::finish(Outcome outcome) {
    if (!m_done)
        return;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (g_current == this)
        g_current = nullptr;
    m_permissionTimer.reset();
    removeObservers();
    m_announceWork.reset();
    m_surfaces->bind(nullptr);
    m_surfaces->close();
    m_hasBar = false;
    m_overlays.clear();
    m_loupeDisplay.reset();
    m_frames.clear();
    m_cache.reset();
    done(std::move(outcome));
}

void PickSession::endEarly() {
    finish(m_configuration.mode == PickMode::multiple ? Outcome::finished(false) : Outcome::cancelled());
}

void PickSession::moveTo(QPointF point) {
    const auto all = screens();
    if (all.empty())
        return;
    const Screen* screen = nullptr;
    for (const Screen& s : all)
        // The mouse-in-rectangle test of an unflipped view: the top edge belongs, the bottom does not.
        if (point.x() >= s.frame.left() && point.x() < s.frame.right() && point.y() > s.frame.top() &&
            point.y() <= s.frame.bottom()) {
            screen = &s;
            break;
        }
    if (!screen) {
        double best = 0;
        for (const Screen& s : all) {
            const double dx = std::max({s.frame.left() - point.x(), 0.0, point.x() - s.frame.right()});
            const double dy = std::max({s.frame.top() - point.y(), 0.0, point.y() - s.frame.bottom()});
            const double d = dx * dx + dy * dy;
            if (!screen || d < best) {
                screen = &s;
                best = d;
            }
        }
    }
    if (!screen->number)
        return;
    const QImage* image = frameImage(*screen->number);
    if (!image)
        return;
    const QRectF f = screen->frame;
    const double W = image->width(), H = image->height();
    std::int64_t px = 0, py = 0;
    if (f.width() > 0 && f.height() > 0 && W > 0 && H > 0) {
        px = std::clamp<std::int64_t>(std::int64_t(std::floor(W * (point.x() - f.left()) / f.width())), 0, std::int64_t(W) - 1);
        py = std::clamp<std::int64_t>(std::int64_t(std::floor(H * (f.bottom() - point.y()) / f.height())), 0,
                                      std::int64_t(H) - 1);
    }
    const PixelLocation l{*screen->number, px, py};
    if (!m_location || *m_location != l) {
        m_location = l;
        refresh();
    }
}

void PickSession::pointerMoved(QPointF delta) {
    if (m_isNudged && std::abs(delta.x()) + std::abs(delta.y()) < 0.01)
        return;
    m_isNudged = false;
    if (m_platform.pointer)
        moveTo(m_platform.pointer->mouseLocation());
}

std::optional<QPointF> PickSession::screenPoint(const PixelLocation& l) const {
    const auto overlay = m_overlays.find(l.displayID);
    const QImage* image = frameImage(l.displayID);
    if (overlay == m_overlays.end() || !image || image->width() == 0 || image->height() == 0)
        return std::nullopt;
    const QRectF& f = overlay->second;
    return QPointF(f.left() + f.width() * (double(l.x) + 0.5) / image->width(),
                   f.bottom() - f.height() * (double(l.y) + 0.5) / image->height());
}

std::optional<std::pair<ColorValue, ColorOrigin>> PickSession::readPixel(const PixelLocation& l) {
    if (m_cache && m_cache->location == l)
        return std::pair{m_cache->color, m_cache->origin};
    const auto it = m_frames.find(l.displayID);
    if (it == m_frames.end())
        return std::nullopt;
    std::optional<PixelColorSpace> assumed;
    if (const auto a = m_configuration.assumedSpaces.find(l.displayID); a != m_configuration.assumedSpaces.end())
        assumed = a->second;
    const auto sampled = PixelReader::sample(it->second.sRGB, l.x, l.y, assumed);
    if (!sampled)
        return std::nullopt;
    // Screen colours are always opaque.
    auto fitted = PixelReader::color(*sampled, ColorOrigin::Kind::screen, true);
    if (it->second.wide)
        if (const auto wide = PixelReader::sample(*it->second.wide, l.x, l.y, assumed)) {
            auto w = PixelReader::color(*wide, ColorOrigin::Kind::screen, true);
            if (w.color.space == RGBSpace::displayP3)
                fitted = w;
        }
    fitted.color.alpha = 1;
    m_cache = Cached{l, fitted.color, fitted.origin};
    return std::pair{fitted.color, fitted.origin};
}

FormatChoice PickSession::formatInForce() const { return m_chosenFormat ? *m_chosenFormat : m_configuration.format; }

void PickSession::refresh() {
    if (!m_location || !m_done)
        return;
    const PixelLocation l = *m_location;
    const QImage* image = frameImage(l.displayID);
    if (!image || !m_overlays.count(l.displayID))
        return;
    const auto read = readPixel(l);
    const auto point = screenPoint(l);
    if (!read || !point)
        return;
    const ColorPickerSettings& s = m_configuration.settings;
    const FormatChoice format = formatInForce();
    QString detail = s.displayName(format);
    if (!m_chosenFormat && m_configuration.format != s.resolved(s.format))
        detail += QStringLiteral(" (app rule)");
    if (s.isMapped(read->first, format))
        detail += QStringLiteral(" · mapped to sRGB");
    else if (read->first.space == RGBSpace::displayP3)
        detail += QStringLiteral(" · Display P3 colour");
    detail += QStringLiteral(" · ") + QString::number(l.x) + QStringLiteral(", ") + QString::number(l.y);
    QString hint;
    switch (m_configuration.mode) {
    case PickMode::copy:
        hint = m_optionHeld ? QStringLiteral("Click: copy and add to ") + m_configuration.paletteName
                            : QStringLiteral("Click: copy · ⇥ format · ⌥ palette · ⎋ cancel");
        break;
    case PickMode::toPalette:
        hint = QStringLiteral("Click: copy and add to ") + m_configuration.paletteName + QStringLiteral(" · ⇥ format");
        break;
    case PickMode::multiple: hint = QStringLiteral("Click: add · ⌘Z undo · D done · ⎋ finish"); break;
    }
    LoupeContent content{patch(*image, l.x, l.y, m_cells), m_cells, read->first, s.render(read->first, format), detail, hint};
    m_loupeDisplay = l.displayID;
    const QSizeF size = m_surfaces->applyLoupe(l.displayID, zoomSize(s.loupeSize), content);
    const QRectF& f = m_overlays[l.displayID];
    m_surfaces->placeLoupe(l.displayID,
                           LoupeGeometry::origin(*point - f.topLeft(), size, QRectF(0, 0, f.width(), f.height())));
}

QImage PickSession::patch(const QImage& image, std::int64_t x, std::int64_t y, int cells) {
    const QRect square(int(x - cells / 2), int(y - cells / 2), cells, cells);
    const QRect crop = square.intersected(image.rect());
    if (crop.isEmpty())
        return {};
    if (crop == square)
        return image.copy(crop);
    QImage padded(cells, cells, QImage::Format_ARGB32_Premultiplied);
    padded.setColorSpace(image.colorSpace());
    const int grey = int(std::lround(0.12 * 255));
    padded.fill(QColor(grey, grey, grey));
    QPainter p(&padded);
    p.drawImage(crop.topLeft() - square.topLeft(), image, crop);
    return padded;
}

void PickSession::zoom(bool in) {
    const auto& steps = ColorPickerSettings::loupeCellChoices;
    auto it = std::find(steps.begin(), steps.end(), m_cells);
    int position = it == steps.end() ? 1 : int(it - steps.begin());
    position = std::clamp(position + (in ? -1 : 1), 0, int(steps.size()) - 1);
    if (steps[std::size_t(position)] == m_cells)
        return;
    m_cells = steps[std::size_t(position)];
    if (onZoomChange)
        onZoomChange(m_cells);
    refresh();
}

void PickSession::handleScroll(double deltaY, bool precise) {
    m_scrollAccumulator += deltaY * (precise ? 0.1 : 1.0);
    if (m_scrollAccumulator > 1.5) {
        m_scrollAccumulator = 0;
        zoom(true);
    }
    if (m_scrollAccumulator < -1.5) {
        m_scrollAccumulator = 0;
        zoom(false);
    }
}

void PickSession::nudge(int dx, int dy) {
    if (!m_location)
        return;
    const QImage* image = frameImage(m_location->displayID);
    if (!image)
        return;
    PixelLocation l = *m_location;
    l.x = std::clamp<std::int64_t>(l.x + dx, 0, std::max(0, image->width() - 1));
    l.y = std::clamp<std::int64_t>(l.y + dy, 0, std::max(0, image->height() - 1));
    m_location = l;
    m_isNudged = true;
    if (const auto point = screenPoint(l); point && m_platform.cursor) {
        const auto all = screens();
        const double primaryHeight = all.empty() ? 0 : all.front().frame.height();
        m_platform.cursor->warp(QPointF(point->x(), primaryHeight - point->y()));
        m_platform.cursor->associateMouse();
    }
    refresh();
    const auto read = readPixel(l);
    if (!read)
        return;
    announce(QString::number(l.x) + QStringLiteral(", ") + QString::number(l.y) + QStringLiteral(": ") +
                 descriptiveName(read->first) + QStringLiteral(", ") +
                 m_configuration.settings.render(read->first, formatInForce()),
             kAnnounceLow, 0.35);
}

void PickSession::cycleFormat(bool forwards) {
    const ColorPickerSettings& s = m_configuration.settings;
    std::vector<FormatChoice> list;
    for (const FormatChoice& f : s.favourites)
        list.push_back(s.resolved(f));
    if (list.empty())
        list.push_back(m_configuration.format);
    const FormatChoice current = formatInForce();
    const auto it = std::find(list.begin(), list.end(), current);
    std::size_t position = 0;
    if (it != list.end()) {
        const std::size_t p = std::size_t(it - list.begin()), n = list.size();
        position = forwards ? (p + 1) % n : (p + n - 1) % n;
    }
    m_chosenFormat = list[position];
    refresh();
    announce(QStringLiteral("Copy as ") + s.displayName(*m_chosenFormat), kAnnounceMedium, 0);
}

void PickSession::pick(bool optionDown) {
    if (!m_location)
        return;
    const auto read = readPixel(*m_location);
    const auto point = screenPoint(*m_location);
    if (!read || !point)
        return;
    Pick p{read->first,   read->second, formatInForce(), m_chosenFormat.has_value(),
           optionDown || m_configuration.mode == PickMode::toPalette, *point, *m_location};
    if (m_configuration.mode != PickMode::multiple)
        return finish(Outcome::picked(std::move(p)));
    if (onPick)
        onPick(p);
    if (!m_done)
        return;
    announce(QStringLiteral("Added ") + descriptiveName(p.color) + QStringLiteral(", ") +
                 m_configuration.settings.render(p.color, p.format) + QStringLiteral("."),
             kAnnounceMedium, 0);
}

void PickSession::undoLast() {
    if (!m_done)
        return; // ended: the bar's buttons do nothing lasting
    if (m_configuration.mode == PickMode::multiple && m_count > 0) {
        if (onUndo)
            onUndo();
    } else if (m_surfaces) {
        m_surfaces->beep();
    }
}

void PickSession::updateBar(int count) {
    m_count = count;
    if (m_hasBar)
        m_surfaces->updateBar(count, m_configuration.paletteName);
    refresh();
}

void PickSession::setOptionHeld(bool held) {
    if (held == m_optionHeld)
        return;
    m_optionHeld = held;
    refresh();
}

void PickSession::handleKey(const PickKey& key) {
    if (!m_done)
        return;
    const int step = key.shift ? 10 : 1;
    switch (key.keyCode) {
    case Key::equals:
    case Key::keypadPlus: return zoom(true);
    case Key::minus:
    case Key::keypadMinus: return zoom(false);
    case Key::ret:
    case Key::enter: return pick(key.option);
    case Key::tab: return cycleFormat(!key.shift);
    case Key::escape: return endEarly();
    case Key::left: return nudge(-step, 0);
    case Key::right: return nudge(step, 0);
    case Key::down: return nudge(0, step);
    case Key::up: return nudge(0, -step);
    default: break;
    }
    const QString c = key.characters.toLower();
    if (c == QLatin1String("z") && key.command)
        return undoLast();
    if (c == QLatin1String("d") && m_configuration.mode == PickMode::multiple)
        return finish(Outcome::finished(true));
    m_surfaces->beep();
}

void PickSession::announce(const QString& text, int priority, double delay) {
    // Only the newest of quickly repeated announcements is spoken.
    PickSurfaces* surfaces = m_surfaces.get();
    m_announceWork.after(m_loop, delay, [surfaces, text, priority] { surfaces->announce(text, priority); });
}

} // namespace vantrel
