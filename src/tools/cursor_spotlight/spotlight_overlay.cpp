#include "tools/cursor_spotlight/spotlight_overlay.h"

#include "kit/services/windows/overlay_window_registry.h"
#include "tools/cursor_spotlight/spotlight_layers.h"

#include <QPainter>
#include <cmath>

namespace vantrel {

SpotlightPanel::SpotlightPanel(SpotlightLayers& layers)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_layers(layers) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("spotlightPanel"));
}

void SpotlightPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_layers.paint(painter);
}

QRect qtGeometry(const QRectF& frame, double primaryHeight) {
    return QRectF(frame.x(), primaryHeight - frame.y() - frame.height(), frame.width(), frame.height()).toAlignedRect();
}

SpotlightOverlay::SpotlightOverlay(Setup setup) : m_setup(std::move(setup)) {}

SpotlightOverlay::~SpotlightOverlay() { tearDown(); }

std::optional<std::size_t> SpotlightOverlay::indexAt(const std::vector<QRectF>& frames, QPointF p) {
    // Minimum edges belong to a frame, maximum edges don't.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QRectF& f = frames[i];
        if (p.x() >= f.x() && p.x() < f.x() + f.width() && p.y() >= f.y() && p.y() < f.y() + f.height()) return i;
    }
    if (frames.empty()) return std::nullopt;
    std::size_t best = 0;
    double bestDistance = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QRectF& f = frames[i];
        const double dx = std::max({f.x() - p.x(), p.x() - (f.x() + f.width()), 0.0});
        const double dy = std::max({f.y() - p.y(), p.y() - (f.y() + f.height()), 0.0});
        const double distance = dx * dx + dy * dy;
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

SpotlightOverlay::Surface* SpotlightOverlay::surfaceAt(QPointF point) {
    std::vector<QRectF> frames;
    for (const Surface& s : m_surfaces) frames.push_back(s.screen.frame);
    auto index = indexAt(frames, point);
    return index ? &m_surfaces[*index] : nullptr;
}

void SpotlightOverlay::rebuild() {
    const bool remembered = m_isPresent;
    tearDown();
    const auto screens = m_setup.screens ? m_setup.screens() : std::vector<Screen>();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    const bool showsPanels = !m_setup.showsPanels || m_setup.showsPanels();
    for (const Screen& screen : screens) {
        Surface surface{screen, std::make_unique<SpotlightLayers>(*m_setup.loop), nullptr};
        SpotlightLayers& layers = *surface.layers;
        layers.setBounds(QRectF(0, 0, screen.frame.width(), screen.frame.height()));
        layers.reduceMotion = reduceMotion;
        layers.apply(style, screen.backingScaleFactor);
        if (remembered != layers.isPresent()) layers.setPresent(remembered, false);
        if (showsPanels) {
            surface.panel = std::make_unique<SpotlightPanel>(layers);
            SpotlightPanel* panel = surface.panel.get();
            layers.onRedraw = [panel] { panel->update(); };
            panel->setGeometry(qtGeometry(screen.frame, primaryHeight));
            panel->show();
            OverlayWindowRegistry::shared().insert(panel->winId());
        }
        m_surfaces.push_back(std::move(surface));
    }
    m_isPresent = remembered;
    if (m_setup.mouseLocation) placePointer(m_setup.mouseLocation());
}

void SpotlightOverlay::tearDown() {
    for (Surface& surface : m_surfaces) {
        surface.layers->pointer.reset();
        surface.layers->layout();
        surface.layers->onRedraw = nullptr;
        if (surface.panel) {
            OverlayWindowRegistry::shared().remove(surface.panel->winId());
            surface.panel->hide();
            surface.panel->close();
        }
    }
    m_surfaces.clear();
}

void SpotlightOverlay::setPresent(bool present, bool animated) {
    m_isPresent = present;
    for (Surface& surface : m_surfaces) surface.layers->setPresent(present, animated);
}

void SpotlightOverlay::placePointer(QPointF location) {
    Surface* target = surfaceAt(location);
    for (Surface& surface : m_surfaces) {
        if (&surface == target)
            surface.layers->pointer = location - surface.screen.frame.topLeft();
        else
            surface.layers->pointer.reset();
        surface.layers->layout();
    }
}

} // namespace vantrel
