#pragma once

#include "platform/displays/display_server.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;
class SpotlightLayers;

// A frameless, click-through, always-on-top window covering one screen that
// never takes the focus; it paints its layers.
class SpotlightPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightPanel(SpotlightLayers& layers);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpotlightLayers& m_layers;
};

// Screen frames are bottom-left based; Qt's windows are top-left based.
QRect qtGeometry(const QRectF& frame, double primaryHeight);

// One panel and one layer tree per screen. Main thread only.
class SpotlightOverlay {
public:
    struct Surface {
        Screen screen;
        std::unique_ptr<SpotlightLayers> layers;
        std::unique_ptr<SpotlightPanel> panel; // none where panels can't be shown
    };
    struct Setup {
        MainLoop* loop = nullptr;
        std::function<std::vector<Screen>()> screens;
        std::function<QPointF()> mouseLocation;
        // False where translucent windows would paint the screen black (no compositing).
        std::function<bool()> showsPanels;
    };

    explicit SpotlightOverlay(Setup setup);
    ~SpotlightOverlay();

    SpotlightStyle style;
    bool reduceMotion = false;

    void rebuild();
    void tearDown();
    Surface* surfaceAt(QPointF point);
    void setPresent(bool present, bool animated);
    bool isPresent() const { return m_isPresent; }
    // Places the pointer on the surface it belongs to and off every other.
    void placePointer(QPointF location);

    std::vector<Surface>& surfaces() { return m_surfaces; }

    // The choice of surfaceAt over bare frames: the index, or none.
    static std::optional<std::size_t> indexAt(const std::vector<QRectF>& frames, QPointF point);

private:
    Setup m_setup;
    std::vector<Surface> m_surfaces;
    bool m_isPresent = true;
};

} // namespace vantrel
