#include "tools/cursor_spotlight/spotlight_layers.h"

#include "kit/base/clock.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

double clamp(double x, double a, double b) { return std::min(std::max(x, a), b); }

// Halves away from zero, as device pixels are snapped.
double snap(double value, double scale) { return std::round(value * scale) / scale; }

QColor rgb(const RGBA& c, double alpha) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(alpha)); }

QColor blackAt(double alpha) { return QColor::fromRgbF(0, 0, 0, float(clamp(alpha, 0, 1))); }

void strokeCircle(QPainter& p, QPointF centre, double radius, const QColor& color, double width,
                  const QVector<qreal>& dashInPoints = {}) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    if (!dashInPoints.isEmpty()) {
        QVector<qreal> pattern;
        for (qreal length : dashInPoints) pattern << length / width;
        pen.setDashPattern(pattern);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
}

QRectF flipped(const QRectF& r, double height) { return {r.x(), height - r.y() - r.height(), r.width(), r.height()}; }

constexpr double kTick = 1.0 / 60.0;

} // namespace

SpotlightLayers::SpotlightLayers(MainLoop& loop) : m_loop(loop) { apply(SpotlightStyle(), 2.0); }

SpotlightLayers::~SpotlightLayers() = default;

double SpotlightLayers::now() const { return m_loop.clock().uptime(); }

double SpotlightLayers::haloHalfSide(double r) { return clamp(0.11 * r, 2.5, 6) + r + 3; }

double SpotlightLayers::pulseSide(double r) { return 2 * (clamp(0.11 * r, 2.5, 5) + r + 3); }

std::optional<QImage> SpotlightLayers::makeCanvas(double size, double scale) {
    const int pixels = std::max(1, int(std::ceil(size * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

std::optional<QImage> SpotlightLayers::haloImage(const SpotlightStyle& style, double scale) {
    const double r = style.haloRadius;
    const double w = clamp(0.11 * r, 2.5, 6);
    const double h = w + r + 3;
    auto canvas = makeCanvas(2 * h, scale);
    if (!canvas) return std::nullopt;
    QPainter p(&*canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(h, h);
    if (style.haloStyle == HaloStyle::ring) {
        strokeCircle(p, centre, r, blackAt(0.28), w + 2);
        strokeCircle(p, centre, r, rgb(style.haloColor, clamp(style.haloOpacity, 0, 1)), w);
    } else {
        QRadialGradient gradient(centre, r);
        const double inner = clamp(0.42 * style.haloOpacity, 0, 1);
        gradient.setColorAt(0, rgb(style.haloColor, inner));
        gradient.setColorAt(0.72, rgb(style.haloColor, inner));
        gradient.setColorAt(1, rgb(style.haloColor, 0));
        // Not extended past its end: only the disc is painted.
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(centre, r, r);
        strokeCircle(p, centre, 0.94 * r, rgb(style.haloColor, clamp(0.5 * style.haloOpacity, 0, 1)), 1.2);
    }
    p.end();
    return canvas;
}

std::optional<QImage> SpotlightLayers::openingImage(double rho, double dim, double scale) {
    auto canvas = makeCanvas(2 * rho, scale);
    if (!canvas) return std::nullopt;
    QPainter p(&*canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    QRadialGradient gradient(QPointF(rho, rho), rho);
    const double k = rho > 0 ? std::max(0.0, (rho - std::min(0.12 * rho, 14.0)) / rho) : 0;
    gradient.setColorAt(0, blackAt(0));
    gradient.setColorAt(k, blackAt(0));
    gradient.setColorAt(1, blackAt(dim));
    gradient.setSpread(QGradient::PadSpread); // the corners take the full dim
    p.fillRect(QRectF(0, 0, 2 * rho, 2 * rho), gradient);
    p.end();
    return canvas;
}

std::optional<QImage> SpotlightLayers::pulseImage(const SpotlightStyle& style, ClickButton button, double scale) {
    const double r = style.clickRadius;
    const double w = clamp(0.11 * r, 2.5, 5);
    const double h = w + r + 3;
    auto canvas = makeCanvas(2 * h, scale);
    if (!canvas) return std::nullopt;
    const RGBA& color = style.indicator(button).color;
    QPainter p(&*canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(h, h);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(color, 0.2));
    p.drawEllipse(centre, r, r);
    switch (button) {
    case ClickButton::primary:
        strokeCircle(p, centre, r, blackAt(0.28), w + 2);
        strokeCircle(p, centre, r, rgb(color, 1), w);
        break;
    case ClickButton::secondary: {
        const double L = 2 * std::numbers::pi * r / 20;
        const QVector<qreal> dash{1.25 * L, 0.75 * L};
        strokeCircle(p, centre, r, blackAt(0.28), w + 2, dash);
        strokeCircle(p, centre, r, rgb(color, 1), w, dash);
        break;
    }
    case ClickButton::middle: {
        const double thin = 0.75 * w;
        for (double radius : {r, 0.6 * r}) {
            strokeCircle(p, centre, radius, blackAt(0.28), thin + 2);
            strokeCircle(p, centre, radius, rgb(color, 1), thin);
        }
        break;
    }
    }
    p.end();
    return canvas;
}

std::array<QRectF, 4> SpotlightLayers::shadeRects(const QRectF& H, const QRectF& B) {
    const double bMinX = B.x(), bMaxX = B.x() + B.width(), bMinY = B.y(), bMaxY = B.y() + B.height();
    const double L = std::min(bMaxX, std::max(H.x(), bMinX));
    const double R = std::max(bMinX, std::min(bMaxX, H.x() + H.width()));
    const double Lo = std::min(bMaxY, std::max(H.y(), bMinY));
    const double Hi = std::max(bMinY, std::min(bMaxY, H.y() + H.height()));
    const double W = std::max(0.0, R - L);
    return {QRectF(bMinX, bMinY, L - bMinX, B.height()), QRectF(R, bMinY, bMaxX - R, B.height()),
            QRectF(L, bMinY, W, Lo - bMinY), QRectF(L, Hi, W, bMaxY - Hi)};
}

SpotlightLayers::Keyframes SpotlightLayers::pulseKeyframes(bool reduceMotion, int steps) {
    steps = std::max(1, steps);
    const double D = reduceMotion ? 0.5 : 0.45;
    Keyframes out;
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        const double t = std::min(D - 0.0001, D * u);
        double scale = 1, opacity = 0;
        if (reduceMotion) {
            if (t >= 0 && t < 0.5) {
                scale = 0.8;
                opacity = 2 * t < 0.5 ? 1 : 1 - (2 * t - 0.5) * 2;
            }
        } else if (t >= 0 && t < 0.45) {
            const double p = t / 0.45;
            scale = 0.35 + 0.65 * (1 - std::pow(1 - p, 3));
            opacity = p < 0.2 ? 1 : std::max(0.0, 1 - (p - 0.2) / 0.8);
        }
        if (i == steps) opacity = 0;
        out.times.push_back(u);
        out.scales.push_back(scale);
        out.opacities.push_back(opacity);
    }
    return out;
}

void SpotlightLayers::apply(const SpotlightStyle& style, double scale) {
    const bool needsDraw = !(style == m_style && scale == m_scale && m_hasDrawn);
    const bool rebuildPulses = !(m_hasDrawn && scale == m_scale && style.clickRadius == m_style.clickRadius &&
                                 style.primary.color == m_style.primary.color &&
                                 style.secondary.color == m_style.secondary.color &&
                                 style.middle.color == m_style.middle.color);
    m_style = style;
    m_scale = scale;
    if (!needsDraw) return;
    m_hasDrawn = true;
    m_halo = haloImage(style, scale);
    m_opening = openingImage(style.spotlightRadius, style.dimOpacity, scale);
    m_renders += 2;
    if (rebuildPulses) m_pulseImages.clear();
    layout();
}

void SpotlightLayers::layout() {
    const bool has = pointer.has_value();
    m_haloShown = has && m_style.mode == SpotlightMode::halo;
    m_openingShown = has && m_style.mode == SpotlightMode::spotlight;
    if (has) {
        const QPointF p = *pointer;
        if (m_haloShown) {
            const double h = haloHalfSide(m_style.haloRadius);
            const double side = std::ceil(2 * h * m_scale) / m_scale;
            m_haloFrame = QRectF(snap(p.x() - h, m_scale), snap(p.y() - h, m_scale), side, side);
        }
        if (m_openingShown) {
            const double r = m_style.spotlightRadius;
            const double side = std::ceil(2 * r * m_scale) / m_scale;
            m_openingFrame = QRectF(snap(p.x() - r, m_scale), snap(p.y() - r, m_scale), side, side);
            m_shades = shadeRects(m_openingFrame, m_bounds);
        }
    }
    if (onRedraw) onRedraw();
}

double SpotlightLayers::presenceOpacity() const {
    if (!m_fade) return m_opacity;
    const double progress = clamp((now() - m_fade->start) / m_fade->duration, 0, 1);
    // Ease out when appearing, ease in and out when disappearing.
    const double eased = m_fade->appearing ? 1 - (1 - progress) * (1 - progress)
                                           : progress * progress * (3 - 2 * progress);
    return float(m_fade->from + (m_fade->to - m_fade->from) * eased);
}

void SpotlightLayers::setPresent(bool present, bool animated) {
    if (m_isPresent == present) return;
    m_isPresent = present;
    const double start = presenceOpacity();
    m_fade.reset();
    m_opacity = present ? 1.0 : 0.0;
    if (animated) {
        m_fade = Fade{start, m_opacity, now(), present ? 0.12 : 0.35, present};
        startTicking();
    }
    if (onRedraw) onRedraw();
}

void SpotlightLayers::pulse(ClickButton button, QPointF point) {
    if (!(m_style.mode == SpotlightMode::clicksOnly || m_style.showsClicks)) return;
    if (!m_style.indicator(button).isOn) return;
    auto cached = m_pulseImages.find(button);
    if (cached == m_pulseImages.end())
        cached = m_pulseImages.emplace(button, pulseImage(m_style, button, m_scale)).first;
    if (!cached->second) return;
    while (m_pulses.size() + 1 > kMaxPulses) m_pulses.pop_front();
    m_pulses.push_back(Pulse{m_nextPulse++, *cached->second, pulseSide(m_style.clickRadius), point, now(),
                             reduceMotion ? 0.5 : 0.45, pulseKeyframes(reduceMotion, 12)});
    startTicking();
    if (onRedraw) onRedraw();
}

void SpotlightLayers::startTicking() {
    if (m_ticker.isActive()) return;
    m_ticker.every(m_loop, kTick, [this] { tick(); });
}

void SpotlightLayers::tick() {
    const double t = now();
    if (m_fade && t >= m_fade->start + m_fade->duration) m_fade.reset();
    std::erase_if(m_pulses, [t](const Pulse& pulse) { return t >= pulse.start + pulse.duration; });
    if (!m_fade && m_pulses.empty()) m_ticker.reset();
    if (onRedraw) onRedraw();
}

void SpotlightLayers::paint(QPainter& painter) const {
    const double height = m_bounds.height();
    painter.save();
    painter.setClipRect(QRectF(0, 0, m_bounds.width(), height));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double presence = presenceOpacity();
    if (presence > 0) {
        painter.setOpacity(presence);
        if (m_openingShown) {
            for (const QRectF& shade : m_shades)
                if (shade.width() > 0 && shade.height() > 0) painter.fillRect(flipped(shade, height), blackAt(m_style.dimOpacity));
            if (m_opening) painter.drawImage(flipped(m_openingFrame, height), *m_opening);
        }
        if (m_haloShown && m_halo) painter.drawImage(flipped(m_haloFrame, height), *m_halo);
    }
    const double t = now();
    for (const Pulse& pulse : m_pulses) {
        const double u = clamp((t - pulse.start) / pulse.duration, 0, 1);
        const auto& f = pulse.frames;
        std::size_t i = 0;
        while (i + 1 < f.times.size() && f.times[i + 1] < u) ++i;
        const std::size_t j = std::min(i + 1, f.times.size() - 1);
        const double span = f.times[j] - f.times[i];
        const double mix = span > 0 ? clamp((u - f.times[i]) / span, 0, 1) : 0;
        const double scale = f.scales[i] + (f.scales[j] - f.scales[i]) * mix;
        const double opacity = f.opacities[i] + (f.opacities[j] - f.opacities[i]) * mix;
        const double side = pulse.side * scale;
        painter.setOpacity(opacity);
        const QRectF frame(pulse.position.x() - side / 2, pulse.position.y() - side / 2, side, side);
        painter.drawImage(flipped(frame, height), pulse.image);
    }
    painter.restore();
}

} // namespace vantrel
