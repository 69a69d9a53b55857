#pragma once

#include "platform/input/event_taps.h"
#include "tools/middle_click/middle_click_settings.h"

#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace vantrel {

class PreferenceDomains;
class TapRunLoop;

// What the engine and the remapper need of the machine; every entry safe on
// any thread.
struct MiddleClickSystem {
    std::function<double()> uptime;
    std::function<unsigned()> pressedMouseButtons;
    std::function<std::uint64_t()> modifierFlags;
    std::function<bool()> isTrusted;
    // The pointer, global; none when no event can be made to read it.
    std::function<std::optional<QPointF>()> pointer;
    // The bundle identifier of the app whose window is under the point:
    // none when no window qualifies, an empty text for an app without one.
    std::function<std::optional<QString>(QPointF)> appUnder;
    // Posts the events back to back, or none of them when any can't be made.
    std::function<bool(const std::vector<PlatformEvent>&)> post;
    std::function<void(std::function<void()>)> toMain;
    EventTaps* taps = nullptr;
};

// The window-server rule: the first window under the point that is not nearly
// transparent, not the window server's own and names its owner.
std::optional<std::int32_t> windowOwnerUnder(const std::vector<struct WindowInfo>& windows, QPointF point);

// Turns a left press made with three fingers into a centre press, its drags
// and its release, through an active tap on a thread of its own.
class PressRemapper {
public:
    explicit PressRemapper(MiddleClickSystem system);
    ~PressRemapper();
    bool start(std::function<bool(QPointF)> decide, std::function<void()> report);
    void stop();
    bool isRunning() const;

private:
    std::optional<PlatformEvent> callback(EventType type, const PlatformEvent& event);
    void postCentreUp();

    MiddleClickSystem m_system;
    mutable std::mutex m_mutex;
    std::optional<TapId> m_tap;
    std::function<bool(QPointF)> m_decide;
    std::function<void()> m_report;
    bool m_remapping = false;
    std::unique_ptr<TapRunLoop> m_thread;
};

struct NativeGestures {
    bool lookUpByTap = false;
    bool threeFingerDrag = false;
    bool operator==(const NativeGestures&) const = default;
    static NativeGestures read(PreferenceDomains* domains);
};

enum class MiddleClickDropKind { excluded, uncertainTarget, late, noAccess, pressed };
struct MiddleClickDrop {
    MiddleClickDropKind kind = MiddleClickDropKind::late;
    QString bundleID; // for `excluded`
    bool operator==(const MiddleClickDrop&) const = default;
};

struct MiddleClickEvent {
    enum class Kind { deviceSeen, fingers, attempt, sent, dropped };
    Kind kind = Kind::fingers;
    std::uint64_t device = 0;
    int fingers = 0;
    TapResult attempt;
    MiddleClickGesture gesture = MiddleClickGesture::tap;
    std::optional<QString> bundleID;
    MiddleClickDrop drop;
};

// Middle Click off the main thread: frames in, clicks out. Its lock and the
// remapper's are never held together; nothing is posted or looked up under it.
class MiddleClickEngine {
public:
    struct Config {
        MiddleClickGesture gesture = MiddleClickGesture::tap;
        TapThresholds thresholds = vantrel::thresholds(TapSensitivity::standard);
        std::set<QString> excluded;
        bool operator==(const Config&) const = default;
    };

    explicit MiddleClickEngine(MiddleClickSystem system);
    ~MiddleClickEngine();

    void setConfig(const Config& config);
    void setDevices(const std::vector<TrackpadDevice>& devices);
    void setActive(bool active);
    void setLive(bool live);
    void resetTouches();
    void handle(const TouchFrame& frame, double uptime);
    bool setPressRemapping(bool on);
    void setOnEvent(std::function<void(const MiddleClickEvent&)> handler);
    // Waits until the clicks handed to delivery so far are done (tests, benchmarks).
    void waitForDelivery();
    // Queues work on the delivery queue behind the clicks handed to it (tests).
    void runOnDelivery(std::function<void()> work);

    bool isActive() const;
    std::size_t recognizerCount() const;
    static constexpr double kDeliveryDeadline = 0.25;
    static constexpr double kPressFreshness = 0.5;

private:
    struct State;
    void deliver(int generation, Config config, double frameUptime);
    bool shouldRemap(QPointF location);
    void remappedReleased();

    MiddleClickSystem m_system;
    std::shared_ptr<State> m_state;
    std::unique_ptr<PressRemapper> m_remapper;
    std::unique_ptr<TapRunLoop> m_delivery;
};

} // namespace vantrel
