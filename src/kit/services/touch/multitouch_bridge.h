#pragma once

#include "platform/input/multitouch_framework.h"

#include <QUuid>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel {

// One connected trackpad.
struct TrackpadDevice {
    std::uint64_t id = 0;
    bool isBuiltIn = false;
    double widthMM = 130;
    double heightMM = 80;
    bool operator==(const TrackpadDevice&) const = default;
};

// One contact of a frame. `y` grows from the near edge to the far edge.
struct Touch {
    std::int32_t id = 0;
    double x = 0;
    double y = 0;
    double size = 0;
    bool isDown = false;    // the finger touches the surface
    bool isLanding = false; // its first touching frame
    bool operator==(const Touch&) const = default;
};

struct TouchFrame {
    std::uint64_t deviceID = 0;
    double timestamp = 0;
    std::vector<Touch> touches;
};

// Turns the framework's raw contact records into touches.
std::vector<Touch> parseContacts(const std::byte* records, std::int32_t count);

// The app's one source of trackpad touch frames: binds the multitouch
// framework, lists the trackpads, runs their streams while someone listens
// and plays haptic actuations. Listeners run on the framework's thread,
// never under the bridge's lock, and may get one frame after removal: they
// hold shared or weak owners only.
class MultitouchBridge {
public:
    using Listener = std::function<void(const TouchFrame&)>;

    // `framework` may be null (no touch interface on this system).
    explicit MultitouchBridge(MultitouchFramework* framework);
    ~MultitouchBridge();
    MultitouchBridge(const MultitouchBridge&) = delete;
    MultitouchBridge& operator=(const MultitouchBridge&) = delete;

    // The framework and every required function could be bound (settled once).
    bool hasTouchInterface() const { return bool(m_api.createList); }

    QUuid addListener(Listener listener);
    void removeListener(const QUuid& token);
    std::vector<TrackpadDevice> refreshDevices();
    bool actuate(std::uint64_t deviceID, std::int32_t actuation);

    // Which framework devices count as trackpads; none for the others.
    static std::optional<TrackpadDevice> deviceInfo(const MultitouchFunctions& api, MTDeviceRef device);
    // The nine required functions in order, then the three optional ones;
    // all are dropped when a required one is missing.
    static MultitouchFunctions load(MultitouchFramework* framework);

private:
    struct Device {
        MTDeviceRef ref = nullptr;
        TrackpadDevice info;
    };
    void deliver(MTDeviceRef device, const std::byte* records, std::int32_t count, double timestamp);
    void startAll();
    void stopAll();

    MultitouchFunctions m_api;
    MTContactFrameCallback m_callback;
    std::mutex m_mutex;
    std::vector<Device> m_devices;
    std::map<QUuid, std::shared_ptr<const Listener>> m_listeners;
    bool m_isRunning = false;
    std::map<std::uint64_t, MTActuatorRef> m_actuators;
    // Frames in flight hold this, so a frame never outlives the bridge's state.
    std::shared_ptr<MultitouchBridge*> m_self;
};

} // namespace vantrel
