#pragma once

// The corner volume dial: shown once the pointer has rested in the chosen
// screen corner, kept while the pointer stays near it, hidden 0.7 s after it
// leaves; scrolling over it changes the output volume (rim) or an app's (rings).
// Coordinates are the screen's, origin at the bottom left and y upwards.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "kit/base/main_loop.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct DialScreen {
    QRectF frame;        // the whole screen
    QRectF visibleFrame; // without menu bar and Dock
};

// One scroll-wheel event as the dial's monitor sees it.
struct DialScroll {
    double deltaY = 0;
    bool precise = false;       // a trackpad's point deltas, else wheel lines
    bool overPanel = false;     // the event belongs to the dial's panel
    QPointF location;           // in the panel, origin at its bottom left
};

// What the platform gives the controller: listen-only event monitors, the
// pointer, the screens, Reduce Motion and the dial's panel.
class VolumeDialHost {
public:
    using Token = int;
    virtual ~VolumeDialHost() = default;
    // A pointer-moved monitor over other apps (global) or this app's windows; none when not installed.
    virtual std::optional<Token> addPointerMonitor(bool global, std::function<void()> moved) = 0;
    // A scroll monitor; the handler answers whether it took the event.
    virtual std::optional<Token> addScrollMonitor(std::function<bool(const DialScroll&)> handler) = 0;
    virtual void removeMonitor(Token token) = 0;
    virtual QPointF pointerLocation() const = 0;
    virtual std::vector<DialScreen> screens() const = 0;
    virtual bool reduceMotion() const = 0;
    // The panel ("Vantrel Volume Dial", made on first use and kept): shown at `frame`, fading in over `fade` seconds.
    virtual void showPanel(const QRectF& frame, DialCorner corner, double fade) = 0;
    virtual void hidePanel() = 0;
    virtual bool isPanelVisible() const = 0;
    virtual QRectF panelFrame() const = 0;
};

// The corner point of a screen's full frame.
QPointF dialCornerPoint(const QRectF& frame, DialCorner corner);
// The panel's 220-point frame, 8 points in from the corner of the visible frame.
QRectF dialPanelFrame(const QRectF& visibleFrame, DialCorner corner);
// The ring of the app at `distance` from the dial's centre among `count` apps, or none.
std::optional<int> dialAppAtDistance(double distance, int count);
// The volume step of one scroll event.
double dialScrollStep(const DialScroll& scroll);
// The apps on the dial's rings: the first three running apps of the mixer.
std::vector<MixerApp> dialApps(const AudioSwitcherStore& store);

class VolumeDialController {
public:
    VolumeDialController(VolumeDialHost& host, MainLoop& loop);
    ~VolumeDialController();

    // Follows the store's dial setting: a corner to watch, or none (off). Removes monitors and hides first.
    void update(AudioSwitcherStore* store, std::optional<DialCorner> corner);
    void stopTracking();
    void hide();

    // Exposed for the monitors (and tests).
    void pointerMoved(DialCorner corner);
    bool handleScroll(const DialScroll& scroll);

    bool isTracking() const { return !m_monitors.empty(); }
    bool isHidePending() const { return m_hideTask != 0; }
    std::optional<double> cornerSince() const { return m_cornerSince; }

private:
    void scheduleHide();
    void show(DialCorner corner, const DialScreen& screen);

    VolumeDialHost& m_host;
    MainLoop& m_loop;
    QPointer<AudioSwitcherStore> m_store;
    std::vector<VolumeDialHost::Token> m_monitors;
    std::optional<double> m_cornerSince;
    TimerId m_hideTask = 0;
    std::optional<VolumeDialHost::Token> m_scrollMonitor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
