#include "tools/command_bar/bar/panel_geometry.h"

#include <algorithm>
#include <cmath>

namespace vantrel::CommandBarGeometry {

namespace {
constexpr double kMargin = 12;
constexpr double kMinimumHeight = 96;
bool contains(const QRectF& r, const QPointF& p) {
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}
} // namespace

// Qt's QRectF "top" is the smaller y, which in the Mac's coordinates is the bottom edge.
double top(const QRectF& visible) {
    const double maxY = visible.y() + visible.height();
    const double midY = visible.y() + visible.height() / 2;
    return std::round(std::min(maxY - kMargin, midY + 210 + 0.12 * visible.height()));
}

QRectF panelFrame(double contentHeight, double topEdge, const QRectF& visible) {
    const double w = visible.width() - 2 * kMargin;
    const double width = w <= 320 ? 320 : std::round(std::min(w, 680.0));
    const double room = topEdge - (visible.y() + kMargin);
    double height = kMinimumHeight;
    if (room > kMinimumHeight) height = std::min(std::max(kMinimumHeight, std::ceil(contentHeight)), std::floor(room));
    const double maxX = visible.x() + visible.width();
    const double midX = visible.x() + visible.width() / 2;
    const double x = std::round(std::min(maxX - kMargin - width, std::max(midX - width / 2, visible.x() + kMargin)));
    return QRectF(x, topEdge - height, width, height);
}

double estimatedHeight(int rows, bool hasFile, bool hasMessage) {
    double h = rows <= 0 ? 132 : 12 + 44.0 * rows + 2.0 * (rows - 1) + (hasFile ? 24 : 0) + 55;
    if (hasMessage) h += 33;
    return h;
}

int targetScreen(const std::vector<Screen>& screens, const std::optional<QRectF>& bounds,
                 const std::optional<QPointF>& pointer, int mainScreen) {
    if (screens.empty()) return -1;
    if (bounds) {
        const double firstMaxY = screens.front().frame.y() + screens.front().frame.height();
        const QPointF centre(bounds->center().x(), firstMaxY - bounds->center().y());
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (contains(screens[i].frame, centre)) return int(i);
    }
    if (pointer)
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (contains(screens[i].frame, *pointer)) return int(i);
    if (mainScreen >= 0 && mainScreen < int(screens.size())) return mainScreen;
    return 0;
}

KeyResult keyAction(std::uint16_t keyCode, std::uint64_t flags, const QString& characters) {
    constexpr std::uint64_t shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000;
    const std::uint64_t mods = flags & (shift | control | option | command);
    const bool none = mods == 0, commandOnly = mods == command;
    switch (keyCode) {
    case 126: return none ? KeyResult{KeyAction::up} : KeyResult{};
    case 125: return none ? KeyResult{KeyAction::down} : KeyResult{};
    case 53: return KeyResult{KeyAction::escape};
    case 36:
    case 76:
        if (none) return KeyResult{KeyAction::run};
        if (commandOnly) return KeyResult{KeyAction::reveal};
        return {};
    default: break;
    }
    if (commandOnly && characters.size() == 1) {
        const QChar c = characters.front();
        if (c >= u'1' && c <= u'9') return KeyResult{KeyAction::number, c.digitValue()};
        if (c == u',') return KeyResult{KeyAction::openPage};
    }
    return {};
}

} // namespace vantrel::CommandBarGeometry
