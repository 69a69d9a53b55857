#include "kit/services/windows/window_element.h"

#include "kit/services/windows/ax_attribute_readers.h"
#include "kit/services/windows/display_space.h"
#include "platform/windows/window_server.h"

#include <QUrl>
#include <cmath>

namespace vantrel {

namespace {

constexpr float kMessagingTimeout = 0.5f;
constexpr int kMaxParentSteps = 25;
const QString kPosition = QStringLiteral("AXPosition");
const QString kSize = QStringLiteral("AXSize");
const QString kRole = QStringLiteral("AXRole");
const QString kWindowRole = QStringLiteral("AXWindow");
const QString kEnhancedUserInterface = QStringLiteral("AXEnhancedUserInterface");

AXUIElement applicationElement(std::int32_t pid) {
    AXUIElement app = AXUIElement::application(pid);
    app.setMessagingTimeout(kMessagingTimeout);
    return app;
}

// Origin rounded down, far edges rounded up.
QRectF integral(const QRectF& r) {
    const double x0 = std::floor(r.left());
    const double y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right());
    const double y1 = std::ceil(r.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

std::optional<QRectF> WindowElement::frame(const Platform& platform, const WindowElement& window) {
    const AccessibilityTree& ax = *platform.accessibility;
    const auto position = AXAttributeReaders::value(ax, window.element, kPosition);
    if (!position) return std::nullopt;
    const auto origin = position->pointValue();
    if (!origin) return std::nullopt;
    const auto sizeBox = AXAttributeReaders::value(ax, window.element, kSize);
    if (!sizeBox) return std::nullopt;
    const auto size = sizeBox->sizeValue();
    if (!size) return std::nullopt;
    return QRectF(*origin, *size);
}

std::optional<WindowElement> WindowElement::frontmost(const Platform& platform) {
    const auto front = platform.windowServer->frontmostApplication();
    if (!front) return std::nullopt;
    const AXUIElement app = applicationElement(front->pid);
    const AccessibilityTree& ax = *platform.accessibility;
    auto window = AXAttributeReaders::element(ax, app, QStringLiteral("AXFocusedWindow"));
    if (!window) window = AXAttributeReaders::element(ax, app, QStringLiteral("AXMainWindow"));
    if (!window) return std::nullopt;
    return WindowElement{*window, front->pid};
}

std::vector<WindowElement> WindowElement::windows(const Platform& platform, std::int32_t pid) {
    const AXUIElement app = applicationElement(pid);
    std::vector<WindowElement> out;
    for (const auto& e : AXAttributeReaders::elements(*platform.accessibility, app, QStringLiteral("AXWindows"))) {
        out.push_back({e, pid});
    }
    return out;
}

std::optional<WindowElement> WindowElement::at(const Platform& platform, QPointF point) {
    const AccessibilityTree& ax = *platform.accessibility;
    AXUIElement systemWide = AXUIElement::systemWide();
    systemWide.setMessagingTimeout(kMessagingTimeout);
    auto hit = ax.copyElementAtPosition(systemWide, float(point.x()), float(point.y()));
    if (!hit) return std::nullopt;
    AXUIElement current = hit.value();
    for (int steps = 0; steps < kMaxParentSteps; ++steps) {
        if (AXAttributeReaders::string(ax, current, kRole) == kWindowRole) break;
        if (auto window = AXAttributeReaders::element(ax, current, kWindowRole)) {
            current = *window;
            break;
        }
        auto parent = AXAttributeReaders::element(ax, current, QStringLiteral("AXParent"));
        if (!parent) return std::nullopt;
        current = *parent;
    }
    if (AXAttributeReaders::string(ax, current, kRole) != kWindowRole) return std::nullopt;
    const auto pid = ax.processId(current);
    return WindowElement{current, pid ? pid.value() : 0};
}

std::optional<QRectF> WindowElement::setFrame(const Platform& platform, const WindowElement& window, QRectF frame, QRectF bounds) {
    AccessibilityTree& ax = *platform.accessibility;
    const DisplayServer& displays = *platform.displays;
    const AXUIElement app = applicationElement(window.pid);

    // Apps with the enhanced interface on (kept on by assistive tools)
    // animate and fight frame changes; switch it off only while moving.
    const bool restoreEnhanced = AXAttributeReaders::boolean(ax, app, kEnhancedUserInterface) == true;
    if (restoreEnhanced) ax.setAttributeValue(app, kEnhancedUserInterface, AXAttributeValue(false));

    const QRectF target = flippedRect(displays, integral(frame));
    // Size first so the move is not cut short by the old size, then the size
    // again in case the old position limited it.
    ax.setAttributeValue(window.element, kSize, AXValue::size(target.size()));
    ax.setAttributeValue(window.element, kPosition, AXValue::point(target.topLeft()));
    ax.setAttributeValue(window.element, kSize, AXValue::size(target.size()));

    std::optional<QRectF> result = WindowElement::frame(platform, window);
    if (result && (std::abs(result->width() - target.width()) > 2 || std::abs(result->height() - target.height()) > 2)) {
        // The window kept a size of its own: centre it on the target, inside the bounds.
        const QRectF area = flippedRect(displays, bounds);
        const QSizeF size = result->size();
        auto place = [](double centred, double min, double max, double length) {
            return std::min(std::max(max - length, min), std::max(centred, min));
        };
        const double x = place(target.center().x() - size.width() / 2, area.left(), area.right(), size.width());
        const double y = place(target.center().y() - size.height() / 2, area.top(), area.bottom(), size.height());
        ax.setAttributeValue(window.element, kPosition, AXValue::point(QPointF(std::round(x), std::round(y))));
        const auto again = WindowElement::frame(platform, window);
        result = again ? *again : QRectF(QPointF(x, y), size);
    }

    if (restoreEnhanced) ax.setAttributeValue(app, kEnhancedUserInterface, AXAttributeValue(true));
    return result;
}

void setAXFrame(AccessibilityTree& ax, const AXUIElement& element, QRectF frame) {
    ax.setAttributeValue(element, kSize, AXValue::size(frame.size()));
    ax.setAttributeValue(element, kPosition, AXValue::point(frame.topLeft()));
    ax.setAttributeValue(element, kSize, AXValue::size(frame.size()));
}

bool rectsMatch(const QRectF& a, const QRectF& b, double tolerance) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

void openAccessibilitySettings(WindowServer& workspace) {
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    if (!url.isValid()) return;
    workspace.openURL(url);
}

} // namespace vantrel
