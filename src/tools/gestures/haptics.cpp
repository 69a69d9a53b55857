#include "tools/gestures/haptics.h"

#include "kit/base/main_loop.h"
#include "platform/input/tap_run_loop.h"

#include <future>

namespace vantrel {

QString rawValue(HapticStrength s) {
    switch (s) {
    case HapticStrength::off: return QStringLiteral("off");
    case HapticStrength::light: return QStringLiteral("light");
    case HapticStrength::medium: return QStringLiteral("medium");
    case HapticStrength::strong: return QStringLiteral("strong");
    }
    return {};
}

std::optional<HapticStrength> hapticStrengthFromRaw(const QString& raw) {
    for (HapticStrength s : kAllHapticStrengths)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::optional<std::int32_t> actuation(HapticStrength s) {
    switch (s) {
    case HapticStrength::off: return std::nullopt;
    case HapticStrength::light: return 3;
    case HapticStrength::medium: return 4;
    case HapticStrength::strong: return 6;
    }
    return std::nullopt;
}

struct Haptics::Shared {
    System system;
    TapRunLoop queue{QStringLiteral("Vantrel Haptics")};
    void perform(std::int32_t actuation, std::uint64_t device) {
        if (system.actuate && system.actuate(device, actuation)) return;
        if (system.loop && system.alignmentFeedback) system.loop->post(system.alignmentFeedback);
    }
};

Haptics::Haptics(System system) : m_shared(std::make_shared<Shared>()) {
    m_shared->system = std::move(system);
    m_shared->queue.start();
}

Haptics::~Haptics() { m_shared->queue.stop(); }

void Haptics::play(std::int32_t actuation, std::uint64_t device) {
    std::weak_ptr<Shared> weak = m_shared;
    m_shared->queue.post([weak, actuation, device] {
        if (auto shared = weak.lock()) shared->perform(actuation, device);
    });
}

void Haptics::bump(HapticStrength strength, std::uint64_t device) {
    if (strength == HapticStrength::off) return;
    play(kBumpActuation, device);
    // The second one is timed on the main loop (virtual in tests), then queued.
    MainLoop* loop = m_shared->system.loop;
    if (!loop) return;
    std::weak_ptr<Shared> weak = m_shared;
    loop->post([weak, loop, device] {
        loop->after(kBumpGap, [weak, device] {
            auto shared = weak.lock();
            if (!shared) return;
            shared->queue.post([weak, device] {
                if (auto s = weak.lock()) s->perform(kBumpActuation, device);
            });
        });
    });
}

void Haptics::waitIdle() {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!m_shared->queue.post([done] { done->set_value(); })) return;
    future.wait();
}

} // namespace vantrel
