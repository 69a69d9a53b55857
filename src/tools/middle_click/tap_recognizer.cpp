#include "tools/middle_click/tap_recognizer.h"

#include <cmath>

namespace vantrel {

QString rawValue(TapSensitivity s) {
    switch (s) {
    case TapSensitivity::strict: return QStringLiteral("strict");
    case TapSensitivity::standard: return QStringLiteral("standard");
    case TapSensitivity::relaxed: return QStringLiteral("relaxed");
    }
    return {};
}

std::optional<TapSensitivity> tapSensitivityFrom(const QString& raw) {
    for (TapSensitivity s : kTapSensitivities)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

TapThresholds thresholds(TapSensitivity s) {
    switch (s) {
    case TapSensitivity::strict: return {0.07, 0.25, 1.5, 0.25, std::nullopt};
    case TapSensitivity::standard: return {0.12, 0.35, 2.5, 0.25, std::nullopt};
    case TapSensitivity::relaxed: return {0.2, 0.5, 4.0, 0.25, std::nullopt};
    }
    return {};
}

QString summary(TapSensitivity s) {
    const TapThresholds t = thresholds(s);
    return QStringLiteral("Fingers land within %1 ms, lift within %2 s, and move less than %3 mm.")
        .arg(qRound(t.landingWindow * 1000))
        .arg(QString::asprintf("%.2g", t.maxDuration))
        .arg(QString::asprintf("%.1f", t.maxMovementMM));
}

QString rawValue(TapCancel c) {
    static const char* const names[] = {"fourthFinger", "moved",   "tooSlow", "landedApart",
                                        "fingerReturned", "pressed", "dataGap"};
    return QString::fromLatin1(names[int(c)]);
}

TapRecognizer::TapRecognizer(TapThresholds t, double width, double height)
    : thresholds(t), widthMM(width > 0 ? width : 130), heightMM(height > 0 ? height : 80) {}

void TapRecognizer::reset() {
    phase = Phase::idle;
    armed = false;
    lastTime.reset();
    lateThird.reset();
}

TapStats TapRecognizer::stats(double time) const {
    return {thirdLanding.value_or(time) - startTime, time - startTime, maxMovement};
}

std::optional<TapResult> TapRecognizer::end(TapCancel reason, bool anyDown, double time) {
    if (anyDown) {
        phase = Phase::waitingForLift;
    } else {
        phase = Phase::idle;
        armed = true;
    }
    if (origins.size() >= 3) return TapResult::cancelled(reason, stats(time));
    return std::nullopt;
}

std::optional<TapResult> TapRecognizer::cancelPressed(double time) {
    if (!isInGesture()) return std::nullopt;
    phase = Phase::waitingForLift;
    if (origins.size() >= 3) return TapResult::cancelled(TapCancel::pressed, stats(time));
    return std::nullopt;
}

std::optional<TapResult> TapRecognizer::feed(const std::vector<Touch>& touches, double time) {
    std::vector<const Touch*> down;
    for (const Touch& t : touches)
        if (t.isDown) down.push_back(&t);
    std::optional<TapResult> result;
    const bool gap = lastTime && time - *lastTime > thresholds.maxFrameGap;
    switch (phase) {
    case Phase::idle: {
        if (down.empty()) {
            armed = true;
            break;
        }
        bool allLanding = true;
        for (const Touch* t : down) allLanding = allLanding && t->isLanding;
        if (!armed && !allLanding) {
            phase = Phase::waitingForLift;
            break;
        }
        phase = Phase::gathering;
        startTime = time;
        thirdLanding.reset();
        lateThird.reset();
        origins.clear();
        lifted.clear();
        peak = 0;
        maxMovement = 0;
        result = step(down, time);
        break;
    }
    case Phase::gathering:
    case Phase::releasing:
        if (gap) {
            phase = down.empty() ? Phase::idle : Phase::waitingForLift;
            if (origins.size() >= 3)
                result = TapResult::cancelled(TapCancel::dataGap, {thirdLanding.value_or(*lastTime) - startTime,
                                                                   *lastTime - startTime, maxMovement});
        } else {
            result = step(down, time);
        }
        break;
    case Phase::waitingForLift:
        if (gap) {
            phase = down.empty() ? Phase::idle : Phase::waitingForLift;
        } else if (down.empty()) {
            phase = Phase::idle;
            armed = true;
            lateThird.reset();
        } else if (lateThird && down.size() == 3 && time - *lateThird <= thresholds.maxDuration) {
            const double d = time - *lateThird;
            lateThird.reset();
            result = TapResult::cancelled(TapCancel::landedApart, {d, d, 0});
        }
        break;
    }
    lastTime = time;
    return result;
}

std::optional<TapResult> TapRecognizer::step(const std::vector<const Touch*>& down, double time) {
    const bool anyDown = !down.empty();
    std::set<std::int32_t> ids;
    for (const Touch* t : down) ids.insert(t->id);
    // Landings.
    for (const Touch* t : down) {
        if (origins.contains(t->id) && !lifted.contains(t->id)) continue;
        if (phase == Phase::releasing || lifted.contains(t->id)) return end(TapCancel::fingerReturned, anyDown, time);
        origins[t->id] = {t->x, t->y};
        if (origins.size() >= 4) return end(TapCancel::fourthFinger, anyDown, time);
        if (origins.size() == 3) {
            thirdLanding = time;
            if (time - startTime > thresholds.landingWindow) return end(TapCancel::landedApart, anyDown, time);
        }
    }
    peak = std::max(peak, int(down.size()));
    // Movement.
    for (const Touch* t : down) {
        auto it = origins.find(t->id);
        if (it == origins.end()) continue;
        const double dx = widthMM * (t->x - it->second.first), dy = heightMM * (t->y - it->second.second);
        maxMovement = std::max(maxMovement, std::sqrt(dx * dx + dy * dy));
    }
    double limit = thresholds.maxMovementMM;
    if (thresholds.yieldAtWidthFraction) limit = std::min(limit, widthMM * *thresholds.yieldAtWidthFraction);
    if (maxMovement > limit) return end(TapCancel::moved, anyDown, time);
    // Lifts.
    for (const auto& [id, origin] : origins) {
        if (ids.contains(id) || lifted.contains(id)) continue;
        lifted.insert(id);
        if (phase == Phase::gathering) {
            if (origins.size() == 3 && peak == 3) {
                phase = Phase::releasing;
            } else {
                if (anyDown) {
                    phase = Phase::waitingForLift;
                } else {
                    phase = Phase::idle;
                    armed = true;
                }
                return std::nullopt;
            }
        }
    }
    // Time.
    const double elapsed = time - startTime;
    if (elapsed > thresholds.maxDuration) return end(TapCancel::tooSlow, anyDown, time);
    if (!anyDown) {
        phase = Phase::idle;
        armed = true;
        if (origins.size() == 3 && peak == 3) return TapResult::tap({thirdLanding.value_or(time) - startTime, elapsed, maxMovement});
        return std::nullopt;
    }
    if (phase == Phase::gathering && origins.size() <= 2 && elapsed > thresholds.landingWindow) {
        lateThird = startTime;
        phase = Phase::waitingForLift;
    }
    return std::nullopt;
}

} // namespace vantrel
