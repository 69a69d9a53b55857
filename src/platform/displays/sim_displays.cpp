#include "platform/displays/sim_displays.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"

#include <algorithm>

namespace vantrel {

namespace {

std::optional<QRectF> rectFrom(const json::Json& object, const char* key) {
    std::vector<double> v;
    if (!json::read(object, key, v) || v.size() != 4) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace

DisplayInfo SimDisplays::makeDisplay(std::uint32_t id, QRectF bounds, std::optional<QUuid> uuid) {
    DisplayInfo d;
    d.id = id;
    d.uuid = uuid;
    d.bounds = bounds;
    d.visibleBounds = bounds.adjusted(0, 25, 0, 0);
    return d;
}

SimDisplays::SimDisplays(MainLoop& loop) : m_loop(loop) {}

SimDisplays::SimDisplays(MainLoop& loop, const nlohmann::json& scenario) : m_loop(loop) {
    const auto it = scenario.is_object() ? scenario.find("displays") : scenario.end();
    if (it == scenario.end() || !it->is_array()) return;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        const auto bounds = rectFrom(entry, "bounds");
        if (!bounds || bounds->width() <= 0 || bounds->height() <= 0) continue;
        std::uint32_t id = std::uint32_t(m_displays.size() + 1);
        json::read(entry, "id", id);
        std::optional<QUuid> uuid;
        json::read(entry, "uuid", uuid);
        DisplayInfo d = makeDisplay(id, *bounds, uuid);
        if (const auto visible = rectFrom(entry, "visible")) d.visibleBounds = *visible;
        json::read(entry, "scale", d.scale);
        d.notch = rectFrom(entry, "notch");
        bool noNumber = false;
        json::read(entry, "noScreenNumber", noNumber);
        d.hasScreenNumber = !noNumber;
        bool main = false;
        if (json::read(entry, "main", main) && main) m_keyDisplay = id;
        m_displays.push_back(d);
    }
}

Screen SimDisplays::toScreen(const DisplayInfo& d, double primaryHeight) const {
    // Screen coordinates are the global ones flipped against the primary display.
    auto flip = [primaryHeight](const QRectF& r) {
        return QRectF(r.x(), primaryHeight - (r.y() + r.height()), r.width(), r.height());
    };
    Screen s;
    if (d.hasScreenNumber) s.number = d.id;
    s.frame = flip(d.bounds);
    s.visibleFrame = flip(d.visibleBounds);
    s.backingScaleFactor = d.scale;
    if (d.notch) s.notch = flip(*d.notch);
    return s;
}

std::vector<Screen> SimDisplays::screens() const {
    std::vector<Screen> out;
    if (m_displays.empty()) return out;
    const double h = m_displays.front().bounds.height();
    for (const auto& d : m_displays) out.push_back(toScreen(d, h));
    return out;
}

std::optional<Screen> SimDisplays::mainScreen() const {
    if (m_displays.empty()) return std::nullopt;
    const std::uint32_t key = m_keyDisplay.value_or(m_displays.front().id);
    const double h = m_displays.front().bounds.height();
    for (const auto& d : m_displays) {
        if (d.id == key) return toScreen(d, h);
    }
    return std::nullopt;
}

std::optional<QUuid> SimDisplays::displayUUID(std::uint32_t displayId) const {
    for (const auto& d : m_displays) {
        if (d.id == displayId) return d.uuid;
    }
    return std::nullopt;
}

DisplayObserverId SimDisplays::addObserver(std::function<void(const DisplayEvent&)> observer) {
    const DisplayObserverId id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void SimDisplays::removeObserver(DisplayObserverId id) { m_observers.erase(id); }

void SimDisplays::announce(const DisplayEvent& event) {
    for (const auto& [id, observer] : m_observers) {
        (void)observer;
        // Looked up again at delivery: an observer removed meanwhile hears nothing.
        m_loop.post([this, alive = std::weak_ptr<int>(m_alive), id = id, event] {
            if (alive.expired()) return;
            if (auto it = m_observers.find(id); it != m_observers.end()) it->second(event);
        });
    }
}

void SimDisplays::connect(DisplayInfo display) {
    m_displays.push_back(display);
    announce({DisplayEvent::Kind::connected, display.id, {}, {}});
}

void SimDisplays::disconnect(std::uint32_t displayId) {
    auto it = std::find_if(m_displays.begin(), m_displays.end(), [&](const DisplayInfo& d) { return d.id == displayId; });
    if (it == m_displays.end()) return;
    const bool wasPrimary = it == m_displays.begin();
    const QRectF previous = it->bounds;
    m_displays.erase(it);
    QPointF shift;
    if (wasPrimary && !m_displays.empty()) {
        // The next display becomes primary and the global origin moves to it.
        shift = -m_displays.front().bounds.topLeft();
        for (auto& d : m_displays) {
            d.bounds.translate(shift);
            d.visibleBounds.translate(shift);
            if (d.notch) d.notch->translate(shift);
        }
    }
    if (m_keyDisplay == displayId) m_keyDisplay.reset();
    announce({DisplayEvent::Kind::disconnected, displayId, previous, shift});
}

void SimDisplays::reconfigure(DisplayInfo display) {
    for (auto& d : m_displays) {
        if (d.id != display.id) continue;
        const QRectF previous = d.bounds;
        d = display;
        announce({DisplayEvent::Kind::reconfigured, display.id, previous, {}});
        return;
    }
}

} // namespace vantrel
