#pragma once

#include "kit/base/main_loop.h"
#include "tools/color_picker/model/color_capture.h"
#include "tools/color_picker/picking/color_picker_settings.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

struct Platform;
class PickSession;
struct Screen;
enum class PickMode;

// Announcement priorities of the platform.
inline constexpr int kAnnounceLow = 10;
inline constexpr int kAnnounceMedium = 50;
inline constexpr int kAnnounceHigh = 90;

// What the loupe shows; the session decides every text.
struct LoupeContent {
    QImage patch; // null: the black square
    int cells = 15;
    ColorValue color;
    QString value;
    QString detail;
    QString hint;
};

// One covered display of a pick.
struct CoveredScreen {
    std::uint32_t displayID = 0;
    QRectF frame; // screen coordinates, y up
    QImage image; // the frozen capture shown over it
};

// The windows of one pick: an overlay per covered screen, the loupe inside one of them and,
// for a multi-pick, the bar. Made by the app's panels; the session drives them.
class PickSurfaces {
public:
    virtual ~PickSurfaces() = default;
    // The session whose events the windows report; none once it has ended.
    virtual void bind(PickSession* session) { (void)session; }
    // `key` is the display of the pointer's screen: its overlay takes the keys.
    virtual void showOverlays(const std::vector<CoveredScreen>& screens, std::optional<std::uint32_t> key) = 0;
    // Shows the content in the loupe over that display; answers the loupe's size after it.
    virtual QSizeF applyLoupe(std::uint32_t displayID, double zoomSize, const LoupeContent& content) = 0;
    // The loupe's origin in the overlay's coordinates (y up from its bottom-left corner).
    virtual void placeLoupe(std::uint32_t displayID, QPointF origin) = 0;
    virtual void showBar(const Screen& screen, std::function<void()> onUndo, std::function<void()> onDone) = 0;
    virtual void updateBar(int count, const QString& paletteName) = 0;
    virtual void announce(const QString& text, int priority) = 0;
    virtual void beep() = 0;
    // Orders everything out, the bar included.
    virtual void close() = 0;
};

// A key press as the session reads it.
struct PickKey {
    int keyCode = 0;         // the Mac virtual key code
    QString characters;      // ignoring modifiers
    bool shift = false;
    bool option = false;
    bool command = false;
};

struct PickSessionPick {
    ColorValue color;
    ColorOrigin origin;
    FormatChoice format;
    bool formatWasChosen = false;
    bool addsToPalette = false;
    QPointF point; // the pixel's centre, screen coordinates
    PixelLocation location;
};

struct PickSessionOutcome {
    enum class Kind { picked, finished, cancelled } kind = Kind::cancelled;
    std::optional<PickSessionPick> pick;
    bool copyAll = false;
    static PickSessionOutcome cancelled() { return {}; }
    static PickSessionOutcome finished(bool all) { return {Kind::finished, std::nullopt, all}; }
    static PickSessionOutcome picked(PickSessionPick p) { return {Kind::picked, std::move(p), false}; }
};

// One loupe pick across every captured display: follows the pointer and the arrow keys,
// zooms, cycles the format with Tab, and ends with one outcome. Reads pixels only from the
// frames it was given; never copies, records or touches palettes itself. Main thread only.
class PickSession {
public:
    struct Configuration {
        PickMode mode;
        ColorPickerSettings settings;
        FormatChoice format;
        QString paletteName;
        std::map<std::uint32_t, PixelColorSpace> assumedSpaces;
    };

    using Pick = PickSessionPick;
    using Outcome = PickSessionOutcome;

    PickSession(Platform& platform, MainLoop& loop, std::map<std::uint32_t, ColorCapture::Frame> frames,
                Configuration configuration, std::unique_ptr<PickSurfaces> surfaces);
    ~PickSession();
    PickSession(const PickSession&) = delete;
    PickSession& operator=(const PickSession&) = delete;

    // The running session, if any.
    static PickSession* current();

    std::function<void(const Pick&)> onPick;
    std::function<void()> onUndo;
    std::function<void(int)> onZoomChange;

    // Shows the session; `done` gets the outcome once. Refused at once (cancelled) while
    // another session runs, while `otherOverlay` says another overlay is up, or with no frame.
    void run(std::function<void(Outcome)> done, bool otherOverlay = false);
    void finish(Outcome outcome);
    void refresh();

    // Events of the covered screens.
    void moveTo(QPointF screenPoint);
    // A real pointer move with the event's deltas; ignored right after a nudge while tiny.
    void pointerMoved(QPointF delta);
    void pick(bool optionDown);
    void handleKey(const PickKey& key);
    void handleScroll(double deltaY, bool precise);
    void endEarly();
    void setOptionHeld(bool held);

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    void updateBar(int count);
    const Configuration& configuration() const { return m_configuration; }
    const std::optional<PixelLocation>& location() const { return m_location; }
    int cells() const { return m_cells; }
    bool isNudged() const { return m_isNudged; }
    bool isRunning() const { return static_cast<bool>(m_done); }
    const std::optional<FormatChoice>& chosenFormat() const { return m_chosenFormat; }
    double scrollAccumulator() const { return m_scrollAccumulator; }

    // The cells × cells pixels around (x, y), padded with grey 0.12 beyond the image's edges.
    static QImage patch(const QImage& image, std::int64_t x, std::int64_t y, int cells);

private:
    const QImage* frameImage(std::uint32_t displayID) const;
    std::optional<QPointF> screenPoint(const PixelLocation& l) const;
    std::optional<std::pair<ColorValue, ColorOrigin>> readPixel(const PixelLocation& l);
    FormatChoice formatInForce() const;
    void zoom(bool in);
    void nudge(int dx, int dy);
    void cycleFormat(bool forwards);
    void undoLast();
    void announce(const QString& text, int priority, double delay);
    void installObservers();
    void removeObservers();
    std::vector<Screen> screens() const;

    Platform& m_platform;
    MainLoop& m_loop;
    std::map<std::uint32_t, ColorCapture::Frame> m_frames;
    Configuration m_configuration;
    std::unique_ptr<PickSurfaces> m_surfaces;
    std::map<std::uint32_t, QRectF> m_overlays; // covered displays and their screen frames
    bool m_hasBar = false;
    std::optional<std::uint32_t> m_loupeDisplay;
    std::optional<PixelLocation> m_location;
    bool m_isNudged = false;
    std::optional<FormatChoice> m_chosenFormat;
    int m_cells = 15;
    int m_count = 0;
    bool m_optionHeld = false;
    double m_scrollAccumulator = 0;
    struct Cached {
        PixelLocation location;
        ColorValue color;
        ColorOrigin origin;
    };
    std::optional<Cached> m_cache;
    std::function<void(Outcome)> m_done;
    std::vector<std::function<void()>> m_observerRemovals;
    ScopedTimer m_permissionTimer;
    ScopedTimer m_announceWork;
    std::shared_ptr<PickSession*> m_alive;
};

} // namespace vantrel
