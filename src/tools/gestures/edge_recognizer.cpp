#include "tools/gestures/edge_recognizer.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr std::uint64_t kShift = 0x20000;
constexpr std::uint64_t kOption = 0x80000;
} // namespace

QString rawValue(Corner c) {
    switch (c) {
    case Corner::topLeft: return QStringLiteral("topLeft");
    case Corner::topRight: return QStringLiteral("topRight");
    case Corner::bottomLeft: return QStringLiteral("bottomLeft");
    case Corner::bottomRight: return QStringLiteral("bottomRight");
    }
    return {};
}

QString rawValue(ActiveArea a) {
    switch (a) {
    case ActiveArea::whole: return QStringLiteral("whole");
    case ActiveArea::bottomThreeQuarters: return QStringLiteral("bottomThreeQuarters");
    case ActiveArea::bottomHalf: return QStringLiteral("bottomHalf");
    case ActiveArea::bottomQuarter: return QStringLiteral("bottomQuarter");
    }
    return {};
}

QString rawValue(Adjustable a) {
    switch (a) {
    case Adjustable::volume: return QStringLiteral("volume");
    case Adjustable::brightness: return QStringLiteral("brightness");
    case Adjustable::keyboardBacklight: return QStringLiteral("keyboardBacklight");
    case Adjustable::appVolume: return QStringLiteral("appVolume");
    }
    return {};
}

std::optional<Corner> cornerFromRaw(const QString& raw) {
    for (Corner c : kAllCorners)
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

std::optional<ActiveArea> activeAreaFromRaw(const QString& raw) {
    for (ActiveArea a : kAllActiveAreas)
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

double activeFraction(ActiveArea area) {
    switch (area) {
    case ActiveArea::whole: return 1.0;
    case ActiveArea::bottomThreeQuarters: return 0.75;
    case ActiveArea::bottomHalf: return 0.5;
    case ActiveArea::bottomQuarter: return 0.25;
    }
    return 1.0;
}

std::optional<Corner> EdgeRecognizer::cornerZone(double x, double y, double edgeWidth, double aspect) {
    const double w = std::max(2 * edgeWidth, 0.12);
    const double h = std::min(aspect * w, 0.4);
    const bool left = x <= w;
    const bool right = !left && x >= 1 - w;
    if (y >= 1 - h) {
        if (left) return Corner::topLeft;
        if (right) return Corner::topRight;
        return std::nullopt;
    }
    if (y <= h) {
        if (left) return Corner::bottomLeft;
        if (right) return Corner::bottomRight;
    }
    return std::nullopt;
}

std::vector<EdgeEvent> EdgeRecognizer::process(const std::vector<Touch>& touches, std::uint64_t flags, double time) {
    std::vector<Touch> down;
    for (const Touch& t : touches)
        if (t.isDown) down.push_back(t);
    std::vector<EdgeEvent> out;
    if (std::holds_alternative<Idle>(phase)) idleStep(down, flags, time, out);
    else if (auto* c = std::get_if<Candidate>(&phase)) candidateStep(*c, down, time, out);
    else if (auto* s = std::get_if<Slide>(&phase)) slideStep(*s, down, flags, out);
    else if (auto* w = std::get_if<Swipe>(&phase)) swipeStep(*w, down, out);
    else if (down.empty()) phase = Idle{};
    return out;
}

void EdgeRecognizer::idleStep(const std::vector<Touch>& down, std::uint64_t flags, double time,
                              std::vector<EdgeEvent>& out) {
    if (down.empty()) return;
    if (down.size() > 1 || down.front().size >= kPalmSize) {
        phase = Ignoring{};
        return;
    }
    const Touch& t = down.front();
    const double e = config.edgeWidth;
    const double b = std::min(e * aspect(), 0.3);
    const bool inMedia = config.mediaStrip && t.y <= b;
    Candidate c{t.id, t.x, t.y, time};
    const bool held = config.requiredFlags == 0 || (flags & config.requiredFlags) == config.requiredFlags;
    if (held) {
        const bool inArea = t.y <= activeFraction(config.activeArea);
        if (t.x <= e && inArea) c.side = config.left;
        else if (t.x >= 1 - e && inArea) c.side = config.right;
        c.media = inMedia;
        c.backlight = config.topBacklight && t.y >= 1 - b;
    }
    if (auto corner = cornerZone(t.x, t.y, e, aspect()); corner && config.armedCorners.contains(*corner))
        c.tap = TapZone::at(*corner);
    else if (inMedia && config.tapToPlay)
        c.tap = TapZone::mediaStrip();
    if (!c.side && !c.media && !c.backlight && !c.tap) {
        phase = Ignoring{};
        return;
    }
    phase = c;
    if (c.side || c.media || c.backlight) out.push_back(EdgeEvent::of(EdgeEvent::Kind::maySlide));
    if (c.tap) out.push_back(EdgeEvent::of(EdgeEvent::Kind::guardClicks));
}

void EdgeRecognizer::candidateStep(Candidate c, const std::vector<Touch>& down, double time,
                                   std::vector<EdgeEvent>& out) {
    if (down.empty()) {
        phase = Idle{};
        if (!c.tap) return;
        if (time - c.time <= kTapTime) tapped(*c.tap, time, out);
        out.push_back(EdgeEvent::releaseClicks(true));
        return;
    }
    if (down.size() > 1 || down.front().id != c.id) {
        phase = Ignoring{};
        if (c.tap) out.push_back(EdgeEvent::releaseClicks(false));
        return;
    }
    const Touch& t = down.front();
    const double dx = (t.x - c.x) * device.widthMM;
    const double dy = (t.y - c.y) * device.heightMM;
    if (std::hypot(dx, dy) < kSlop) return;
    if (c.tap) out.push_back(EdgeEvent::releaseClicks(false));
    if (c.side && std::abs(dy) > 1.6 * std::abs(dx))
        phase = Slide{t.id, *c.side, true, t.y, dy};
    else if (c.media && std::abs(dx) > 1.6 * std::abs(dy))
        phase = Swipe{t.id, c.x, false};
    else if (c.backlight && std::abs(dx) > 1.6 * std::abs(dy))
        phase = Slide{t.id, Adjustable::keyboardBacklight, false, t.x, dx};
    else {
        phase = Ignoring{};
        return;
    }
    out.push_back(EdgeEvent::of(EdgeEvent::Kind::slideBegan));
}

void EdgeRecognizer::slideStep(Slide s, const std::vector<Touch>& down, std::uint64_t flags,
                               std::vector<EdgeEvent>& out) {
    if (down.size() != 1 || down.front().id != s.id) {
        phase = down.empty() ? Phase(Idle{}) : Phase(Ignoring{});
        out.push_back(EdgeEvent::of(EdgeEvent::Kind::slideEnded));
        return;
    }
    const double v = s.vertical ? down.front().y : down.front().x;
    s.travel += (v - s.last) * (s.vertical ? device.heightMM : device.widthMM);
    const bool fine = ((flags & kShift) && (flags & kOption)) || config.precise;
    const double step = fine ? config.stepMM / 2 : config.stepMM;
    if (step > 0) {
        while (s.travel >= step) {
            out.push_back(EdgeEvent::step(s.target, true, fine));
            s.travel -= step;
        }
        while (s.travel <= -step) {
            out.push_back(EdgeEvent::step(s.target, false, fine));
            s.travel += step;
        }
    }
    s.last = v;
    phase = s;
}

void EdgeRecognizer::swipeStep(Swipe s, const std::vector<Touch>& down, std::vector<EdgeEvent>& out) {
    if (down.size() != 1 || down.front().id != s.id) {
        phase = down.empty() ? Phase(Idle{}) : Phase(Ignoring{});
        out.push_back(EdgeEvent::of(EdgeEvent::Kind::slideEnded));
        return;
    }
    if (!s.isDone) {
        const double d = (down.front().x - s.startX) * device.widthMM;
        if (std::abs(d) >= kSwipeMM) {
            out.push_back(EdgeEvent::of((d > 0) != config.reverseMedia ? EdgeEvent::Kind::nextTrack
                                                                        : EdgeEvent::Kind::previousTrack));
            s.isDone = true;
        }
    }
    phase = s;
}

void EdgeRecognizer::tapped(TapZone zone, double time, std::vector<EdgeEvent>& out) {
    if (lastTap && lastTap->first == zone && time - lastTap->second <= kDoubleTapGap) {
        lastTap.reset();
        if (zone.corner) out.push_back(EdgeEvent::doubleTap(*zone.corner));
        else out.push_back(EdgeEvent::of(EdgeEvent::Kind::playPause));
        return;
    }
    lastTap = std::make_pair(zone, time);
}

} // namespace vantrel
