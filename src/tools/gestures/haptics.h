#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class MainLoop;
class TapRunLoop;

enum class HapticStrength { off, light, medium, strong };
inline constexpr HapticStrength kAllHapticStrengths[] = {HapticStrength::off, HapticStrength::light,
                                                         HapticStrength::medium, HapticStrength::strong};
QString rawValue(HapticStrength strength);
std::optional<HapticStrength> hapticStrengthFromRaw(const QString& raw);
// The actuation a strength plays; none for `off`.
std::optional<std::int32_t> actuation(HapticStrength strength);

// The gestures' feel: actuations of the trackpad's own actuator, in order on
// a queue of their own, with the system's alignment feedback as fallback.
class Haptics {
public:
    struct System {
        // Plays the actuation on that trackpad; false when it can't.
        std::function<bool(std::uint64_t device, std::int32_t actuation)> actuate;
        // The system's alignment feedback (main thread).
        std::function<void()> alignmentFeedback;
        MainLoop* loop = nullptr;
    };
    explicit Haptics(System system);
    ~Haptics();

    void play(std::int32_t actuation, std::uint64_t device);
    // The feel of a limit: actuation 6 twice, 60 ms apart, unless `off`.
    void bump(HapticStrength strength, std::uint64_t device);
    // Waits until what was queued so far has played (tests, benchmarks).
    void waitIdle();

    static constexpr std::int32_t kBumpActuation = 6;
    static constexpr double kBumpGap = 0.06;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vantrel
