#pragma once

#include "kit/services/touch/multitouch_bridge.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <variant>

namespace vantrel {

struct TapThresholds {
    double landingWindow = 0.12;
    double maxDuration = 0.35;
    double maxMovementMM = 2.5;
    double maxFrameGap = 0.25;
    std::optional<double> yieldAtWidthFraction;
    bool operator==(const TapThresholds&) const = default;
};

enum class TapSensitivity { strict, standard, relaxed };
inline constexpr TapSensitivity kTapSensitivities[] = {TapSensitivity::strict, TapSensitivity::standard,
                                                       TapSensitivity::relaxed};
QString rawValue(TapSensitivity s);
std::optional<TapSensitivity> tapSensitivityFrom(const QString& raw);
TapThresholds thresholds(TapSensitivity s);
// "Fingers land within 120 ms, lift within 0.35 s, and move less than 2.5 mm."
QString summary(TapSensitivity s);

struct TapStats {
    double landingSpread = 0;
    double duration = 0;
    double movementMM = 0;
    bool operator==(const TapStats&) const = default;
};

enum class TapCancel { fourthFinger, moved, tooSlow, landedApart, fingerReturned, pressed, dataGap };
QString rawValue(TapCancel c);

struct TapResult {
    // No reason: a tap.
    std::optional<TapCancel> cancel;
    TapStats stats;
    bool isTap() const { return !cancel; }
    static TapResult tap(TapStats s) { return {std::nullopt, s}; }
    static TapResult cancelled(TapCancel c, TapStats s) { return {c, s}; }
    bool operator==(const TapResult&) const = default;
};

// Decides, frame by frame, whether one trackpad saw a quick three-finger tap.
// A plain value: no clock, no lock; its owner serialises access.
class TapRecognizer {
public:
    enum class Phase { idle, gathering, releasing, waitingForLift };

    TapRecognizer(TapThresholds thresholds, double widthMM, double heightMM);

    std::optional<TapResult> feed(const std::vector<Touch>& touches, double time);
    std::optional<TapResult> cancelPressed(double time);
    bool isInGesture() const { return phase == Phase::gathering || phase == Phase::releasing; }
    void reset();

    TapThresholds thresholds;
    double widthMM;
    double heightMM;
    Phase phase = Phase::idle;
    double startTime = 0;
    std::optional<double> lastTime;
    std::optional<double> thirdLanding;
    std::map<std::int32_t, std::pair<double, double>> origins;
    std::set<std::int32_t> lifted;
    int peak = 0;
    double maxMovement = 0;
    bool armed = false;
    std::optional<double> lateThird;

private:
    TapStats stats(double time) const;
    std::optional<TapResult> end(TapCancel reason, bool anyDown, double time);
    std::optional<TapResult> step(const std::vector<const Touch*>& down, double time);
};

} // namespace vantrel
