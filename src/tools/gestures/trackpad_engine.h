#pragma once

#include "tools/gestures/edge_recognizer.h"
#include "tools/gestures/haptics.h"
#include "tools/gestures/pointer_guard.h"

#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vantrel {

class TapRunLoop;

// The system-defined keys the gestures post, by their key type.
enum class TrackpadKey : int {
    volumeUp = 0,
    volumeDown = 1,
    brightnessUp = 2,
    brightnessDown = 3,
    mute = 7,
    playPause = 16,
    next = 19,
    previous = 20,
    backlightUp = 21,
    backlightDown = 22,
};

// The two events of a key press: down with 0xa00, up with 0xb00.
std::vector<PlatformEvent> trackpadKeyEvents(TrackpadKey key, bool fine);

// Posts keys in order on a queue of its own, so the frame thread never waits.
class TrackpadKeys {
public:
    explicit TrackpadKeys(EventTaps* taps);
    ~TrackpadKeys();
    void post(TrackpadKey key, bool fine);
    // Control-Command-Q, down and up.
    void postLockScreenShortcut();
    void waitIdle();

private:
    EventTaps* m_taps;
    std::unique_ptr<TapRunLoop> m_queue;
};

// What the engine needs of the machine and of the other tools.
struct TrackpadSystem {
    EventTaps* taps = nullptr;
    CursorControl* cursor = nullptr;
    MainLoop* loop = nullptr;
    std::function<double()> uptime;
    std::function<std::optional<QPointF>()> pointer;
    // The default output's main volume, 0…1; none when unreadable. Any thread.
    std::function<std::optional<float>()> outputVolume;
    std::function<bool(std::uint64_t, std::int32_t)> actuate;
    std::function<void()> alignmentFeedback;
    // Main thread: the audio tool changes the front app's volume; false when it did not.
    std::function<bool(double by)> nudgeAppVolume;
    // Main thread: the audio tool switches output by ±1.
    std::function<void(int by)> cycleOutput;
};

// Trackpad Gestures off the main thread: one edge recogniser per trackpad,
// and what their events do. Its lock and the pointer guard's never nest.
class TrackpadEngine {
public:
    explicit TrackpadEngine(TrackpadSystem system);
    ~TrackpadEngine();

    void setHandlers(std::function<void(Corner)> onCorner, std::function<void(std::vector<Touch>)> onPreview);
    void configure(const EdgeConfig& config, HapticStrength haptics, bool freezesCursor);
    // Keeps the recognisers of unchanged trackpads; dropping one that was
    // busy lets the pointer go and ends the click shield.
    void setDevices(const std::vector<TrackpadDevice>& devices);
    void setActive(bool active);
    void setWantsPreview(bool wants);
    void handle(const TouchFrame& frame);

    bool isActive() const;
    std::size_t recognizerCount() const;
    PointerGuard& pointerGuard() { return *m_guard; }
    Haptics& haptics() { return *m_haptics; }
    TrackpadKeys& keys() { return *m_keys; }
    // Waits until queued keys and haptics are done (tests, benchmarks).
    void waitIdle();

    static constexpr double kPreviewInterval = 1.0 / 45;
    static constexpr double kShieldGrace = 0.4;

private:
    void perform(const EdgeEvent& event, std::uint64_t device, HapticStrength strength, bool freezes,
                 bool switchesOutput, const std::function<void(Corner)>& onCorner);
    void tick(HapticStrength strength, std::uint64_t device);
    void toMain(std::function<void()> work);

    TrackpadSystem m_system;
    std::unique_ptr<PointerGuard> m_guard;
    std::unique_ptr<Haptics> m_haptics;
    std::unique_ptr<TrackpadKeys> m_keys;

    mutable std::mutex m_lock;
    EdgeConfig m_config;
    HapticStrength m_strength = HapticStrength::light;
    bool m_freezes = true;
    std::map<std::uint64_t, TrackpadDevice> m_devices;
    std::map<std::uint64_t, EdgeRecognizer> m_recognizers;
    bool m_active = false;
    bool m_wantsPreview = false;
    double m_lastPreview = 0;
    bool m_previewHadTouches = false;
    std::function<void(Corner)> m_onCorner;
    std::function<void(std::vector<Touch>)> m_onPreview;
    // Main-loop work queued by frames checks this before touching the engine.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
