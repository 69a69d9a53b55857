#include "kit/services/windows/display_space.h"

#include "kit/base/json.h"

#include <algorithm>

namespace vantrel {

QString rawValue(DisplayMode mode) {
    switch (mode) {
    case DisplayMode::off: return QStringLiteral("off");
    case DisplayMode::snapping: return QStringLiteral("snapping");
    case DisplayMode::strip: return QStringLiteral("strip");
    }
    return {};
}

std::optional<DisplayMode> displayModeFromRawValue(const QString& raw) {
    for (DisplayMode mode : allDisplayModes) {
        if (rawValue(mode) == raw) return mode;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& j, const DisplayMode& mode) { j = rawValue(mode).toStdString(); }

void from_json(const nlohmann::json& j, DisplayMode& mode) {
    if (!j.is_string()) throw nlohmann::json::type_error::create(302, "display mode must be a string", &j);
    const auto parsed = displayModeFromRawValue(QString::fromStdString(j.get<std::string>()));
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown display mode", &j);
    mode = *parsed;
}

DisplayMode displayModeFor(const std::map<QString, DisplayMode>& modes, const std::optional<QString>& displayUUID) {
    if (!displayUUID) return DisplayMode::snapping;
    const auto it = modes.find(*displayUUID);
    return it == modes.end() ? DisplayMode::snapping : it->second;
}

namespace screens {

std::optional<QString> displayUUID(const DisplayServer& displays, const Screen& screen) {
    if (!screen.number) return std::nullopt;
    const auto uuid = displays.displayUUID(*screen.number);
    if (!uuid || uuid->isNull()) return std::nullopt;
    return uuid->toString(QUuid::WithoutBraces).toUpper();
}

std::optional<Screen> withDisplayUUID(const DisplayServer& displays, const QString& uuid) {
    for (const auto& screen : displays.screens()) {
        if (displayUUID(displays, screen) == uuid) return screen;
    }
    return std::nullopt;
}

std::optional<Screen> containing(const DisplayServer& displays, QPointF point) {
    for (const auto& screen : displays.screens()) {
        const QRectF& f = screen.frame;
        if (f.left() <= point.x() && point.x() <= f.right() && f.top() <= point.y() && point.y() <= f.bottom()) return screen;
    }
    return std::nullopt;
}

namespace {

double intersectionArea(const QRectF& a, const QRectF& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

std::optional<Screen> best(const DisplayServer& displays, const QRectF& rect) {
    const auto list = displays.screens();
    if (!list.empty()) {
        std::size_t bestIndex = 0;
        double bestArea = intersectionArea(list[0].frame, rect);
        for (std::size_t i = 1; i < list.size(); ++i) {
            const double area = intersectionArea(list[i].frame, rect);
            if (area > bestArea) {
                bestIndex = i;
                bestArea = area;
            }
        }
        if (bestArea > 0) return list[bestIndex];
    }
    if (auto screen = containing(displays, rect.center())) return screen;
    return displays.mainScreen();
}

QStringList displayUUIDs(const DisplayServer& displays) {
    QStringList out;
    for (const auto& screen : displays.screens()) {
        if (auto uuid = displayUUID(displays, screen)) out << *uuid;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace screens

QRectF flippedRect(const DisplayServer& displays, const QRectF& rect) {
    const auto list = displays.screens();
    const double height = list.empty() ? 0 : list.front().frame.height();
    return QRectF(rect.x(), height - (rect.y() + rect.height()), rect.width(), rect.height());
}

QString stableScreenID(const DisplayServer& displays, const Screen& screen) {
    if (auto uuid = screens::displayUUID(displays, screen)) return *uuid;
    return QStringLiteral("screen-%1").arg(screen.number.value_or(0));
}

ConnectedDisplays::ConnectedDisplays(DisplayServer& displays, QObject* parent)
    : QObject(parent), m_displays(displays), m_count(int(displays.screens().size())) {
    m_observer = m_displays.addObserver([this](const DisplayEvent&) {
        const int count = int(m_displays.screens().size());
        if (count == m_count) return;
        m_count = count;
        Q_EMIT countChanged(count);
    });
}

ConnectedDisplays::~ConnectedDisplays() { m_displays.removeObserver(m_observer); }

} // namespace vantrel
