#pragma once

#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace vantrel {

class IdleClock;
class MainLoop;
class SpotlightLayers;

// A framed sample desktop on which the effect follows the pointer and
// clicks pulse, drawn by the overlay's own layers and idle logic. While the
// tool is on (live) the real overlay covers it: its own effect is hidden.
class SpotlightPreview final : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightPreview(MainLoop& loop, QWidget* parent = nullptr);
    ~SpotlightPreview() override;

    void update(const SpotlightStyle& style, bool reduceMotion, bool isLive);
    // Where the effect rests while the pointer is outside: 42 % across, half way up.
    QPointF restPoint() const;
    SpotlightLayers& layers() { return *m_layers; }
    IdleClock& idle() { return *m_idle; }
    bool isLive() const { return m_isLive; }
    const std::optional<QPointF>& pointer() const { return m_pointer; }

    // Pointer input in widget coordinates (y downward).
    void pointerMoved(QPointF position);
    void pointerPressed(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointF toLayers(QPointF widgetPoint) const;
    void placeEffect();
    void paintSampleDesktop(QPainter& painter) const;

    std::unique_ptr<SpotlightLayers> m_layers;
    std::unique_ptr<IdleClock> m_idle;
    SpotlightStyle m_style;
    bool m_isLive = false;
    std::optional<QPointF> m_pointer; // bottom-left based
};

} // namespace vantrel
