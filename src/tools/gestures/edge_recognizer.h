#pragma once

#include "kit/services/touch/multitouch_bridge.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace vantrel {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
enum class ActiveArea { whole, bottomThreeQuarters, bottomHalf, bottomQuarter };
enum class Adjustable { volume, brightness, keyboardBacklight, appVolume };

inline constexpr Corner kAllCorners[] = {Corner::topLeft, Corner::topRight, Corner::bottomLeft, Corner::bottomRight};
inline constexpr ActiveArea kAllActiveAreas[] = {ActiveArea::whole, ActiveArea::bottomThreeQuarters,
                                                 ActiveArea::bottomHalf, ActiveArea::bottomQuarter};

QString rawValue(Corner corner);
QString rawValue(ActiveArea area);
QString rawValue(Adjustable adjustable);
std::optional<Corner> cornerFromRaw(const QString& raw);
std::optional<ActiveArea> activeAreaFromRaw(const QString& raw);
// How far up the side edges slides may start (fraction of the height).
double activeFraction(ActiveArea area);

struct EdgeConfig {
    double edgeWidth = 0.05;
    ActiveArea activeArea = ActiveArea::whole;
    std::optional<Adjustable> left = Adjustable::brightness;
    std::optional<Adjustable> right = Adjustable::volume;
    bool topBacklight = false;
    bool mediaStrip = true;
    bool reverseMedia = false;
    bool tapToPlay = false;
    bool mediaStripSwitchesOutput = false;
    std::set<Corner> armedCorners;
    double stepMM = 4.5;
    bool precise = false;
    std::uint64_t requiredFlags = 0;
    bool operator==(const EdgeConfig&) const = default;
};

// A corner, or the media strip (none: no tap zone).
struct TapZone {
    std::optional<Corner> corner; // none: the media strip
    static TapZone mediaStrip() { return {}; }
    static TapZone at(Corner c) { return {c}; }
    bool operator==(const TapZone&) const = default;
};

struct EdgeEvent {
    enum class Kind { step, doubleTap, releaseClicks, maySlide, slideBegan, slideEnded, nextTrack, previousTrack,
                      playPause, guardClicks };
    Kind kind = Kind::maySlide;
    Adjustable target = Adjustable::volume; // step
    bool up = false;                        // step
    bool fine = false;                      // step
    Corner corner = Corner::topLeft;        // doubleTap
    bool grace = false;                     // releaseClicks
    bool operator==(const EdgeEvent&) const = default;

    static EdgeEvent of(Kind k) { return EdgeEvent{k}; }
    static EdgeEvent step(Adjustable t, bool up, bool fine) { return {Kind::step, t, up, fine}; }
    static EdgeEvent doubleTap(Corner c) {
        EdgeEvent e{Kind::doubleTap};
        e.corner = c;
        return e;
    }
    static EdgeEvent releaseClicks(bool grace) {
        EdgeEvent e{Kind::releaseClicks};
        e.grace = grace;
        return e;
    }
};

// Turns one trackpad's frames into edge slides, media swipes, corner and
// strip double taps and the pointer guard's cues. A plain value: time comes
// with each frame, nothing is posted.
class EdgeRecognizer {
public:
    struct Candidate {
        std::int32_t id = 0;
        double x = 0, y = 0, time = 0;
        std::optional<Adjustable> side;
        bool media = false;
        bool backlight = false;
        std::optional<TapZone> tap;
    };
    struct Slide {
        std::int32_t id = 0;
        Adjustable target = Adjustable::volume;
        bool vertical = true;
        double last = 0;
        double travel = 0;
    };
    struct Swipe {
        std::int32_t id = 0;
        double startX = 0;
        bool isDone = false;
    };
    struct Idle {};
    struct Ignoring {};
    using Phase = std::variant<Idle, Candidate, Slide, Swipe, Ignoring>;

    EdgeRecognizer(TrackpadDevice device, EdgeConfig config) : device(device), config(std::move(config)) {}

    std::vector<EdgeEvent> process(const std::vector<Touch>& touches, std::uint64_t flags, double time);
    static std::optional<Corner> cornerZone(double x, double y, double edgeWidth, double aspect);
    double aspect() const { return device.heightMM > 0 ? device.widthMM / device.heightMM : 1.6; }

    TrackpadDevice device;
    EdgeConfig config;
    Phase phase = Idle{};
    std::optional<std::pair<TapZone, double>> lastTap;

    static constexpr double kSlop = 1.5;
    static constexpr double kTapTime = 0.3;
    static constexpr double kDoubleTapGap = 0.45;
    static constexpr double kSwipeMM = 12;
    static constexpr double kPalmSize = 2.5;

private:
    void idleStep(const std::vector<Touch>& down, std::uint64_t flags, double time, std::vector<EdgeEvent>& out);
    void candidateStep(Candidate c, const std::vector<Touch>& down, double time, std::vector<EdgeEvent>& out);
    void slideStep(Slide s, const std::vector<Touch>& down, std::uint64_t flags, std::vector<EdgeEvent>& out);
    void swipeStep(Swipe s, const std::vector<Touch>& down, std::vector<EdgeEvent>& out);
    void tapped(TapZone zone, double time, std::vector<EdgeEvent>& out);
};

} // namespace vantrel
