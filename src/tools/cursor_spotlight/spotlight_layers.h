#pragma once

#include "kit/base/main_loop.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace vantrel {

// The effect inside one host (an overlay surface or the preview): a halo, or
// a dimmed area with a clear hole, around the pointer, and a pulse per click.
// A small retained model: apply renders the pictures, layout places them,
// paint draws them. Geometry is in points with the origin at the bottom left.
// Animations (the presence fade, the pulses) run on the main loop. Main
// thread only, except the static picture operations, which touch nothing
// shared and may run anywhere.
class SpotlightLayers {
public:
    static constexpr std::size_t kMaxPulses = 12;

    explicit SpotlightLayers(MainLoop& loop);
    ~SpotlightLayers();
    SpotlightLayers(const SpotlightLayers&) = delete;
    SpotlightLayers& operator=(const SpotlightLayers&) = delete;

    // Called whenever something on screen changed; the host repaints.
    std::function<void()> onRedraw;

    std::optional<QPointF> pointer; // none: the pointer is not on this host
    bool reduceMotion = false;

    void setBounds(const QRectF& bounds) { m_bounds = bounds; }
    const QRectF& bounds() const { return m_bounds; }

    void apply(const SpotlightStyle& style, double scale);
    void setPresent(bool present, bool animated);
    void pulse(ClickButton button, QPointF point);
    void layout();
    // Draws the tree into a host of the bounds' height (y downward there).
    void paint(QPainter& painter) const;

    const SpotlightStyle& style() const { return m_style; }
    double scale() const { return m_scale; }
    bool isPresent() const { return m_isPresent; }
    bool hasDrawn() const { return m_hasDrawn; }
    // The presence opacity on screen now (mid-fade included).
    double presenceOpacity() const;
    bool isFading() const { return m_fade.has_value(); }
    bool haloShown() const { return m_haloShown; }
    bool openingShown() const { return m_openingShown; }
    const QRectF& haloFrame() const { return m_haloFrame; }
    const QRectF& openingFrame() const { return m_openingFrame; }
    const std::array<QRectF, 4>& shadeFrames() const { return m_shades; }
    std::size_t pulseCount() const { return m_pulses.size(); }
    std::size_t cachedPulsePictures() const { return m_pulseImages.size(); }
    // Pictures rendered so far (halo and opening count one each per redraw).
    int renderCount() const { return m_renders; }

    // Picture operations shared with the recording renderer.
    static std::optional<QImage> makeCanvas(double size, double scale);
    static std::optional<QImage> haloImage(const SpotlightStyle& style, double scale);
    static std::optional<QImage> openingImage(double radius, double dimOpacity, double scale);
    static std::optional<QImage> pulseImage(const SpotlightStyle& style, ClickButton button, double scale);
    // Left, right, bottom, top: with the hole they cover the bounds without overlap.
    static std::array<QRectF, 4> shadeRects(const QRectF& hole, const QRectF& bounds);
    struct Keyframes {
        std::vector<double> times, scales, opacities;
    };
    static Keyframes pulseKeyframes(bool reduceMotion, int steps);
    // Half the side of the halo and pulse pictures.
    static double haloHalfSide(double haloRadius);
    static double pulseSide(double clickRadius);

private:
    struct Fade {
        double from, to, start, duration;
        bool appearing;
    };
    struct Pulse {
        std::uint64_t id;
        QImage image;
        double side;
        QPointF position;
        double start, duration;
        Keyframes frames;
    };
    double now() const;
    void startTicking();
    void tick();

    MainLoop& m_loop;
    QRectF m_bounds;
    SpotlightStyle m_style;
    double m_scale = 2.0;
    bool m_isPresent = true;
    bool m_hasDrawn = false;
    double m_opacity = 1.0; // the model opacity
    std::optional<Fade> m_fade;
    std::optional<QImage> m_halo, m_opening;
    std::map<ClickButton, std::optional<QImage>> m_pulseImages;
    std::deque<Pulse> m_pulses;
    std::uint64_t m_nextPulse = 1;
    bool m_haloShown = false, m_openingShown = false;
    QRectF m_haloFrame, m_openingFrame;
    std::array<QRectF, 4> m_shades{};
    int m_renders = 0;
    ScopedTimer m_ticker;
};

} // namespace vantrel
