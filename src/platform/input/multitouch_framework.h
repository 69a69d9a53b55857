#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// The system's private multitouch framework as a table of functions, bound at
// run time: any entry may be missing. Device and actuator handles are opaque
// and stay valid for the life of the framework. Contact frames arrive on the
// framework's own thread as raw contact records, 96 bytes apart.
using MTDeviceRef = const void*;
using MTActuatorRef = void*;

// The device, the first contact record (or none), the number of records and
// the frame time in seconds; returns 0.
using MTContactFrameCallback = std::function<int(MTDeviceRef, const std::byte*, std::int32_t, double)>;

inline constexpr std::size_t kMTContactRecordSize = 96;

struct MultitouchFunctions {
    // "MTDeviceCreateList": the device handles (an entry may be null), or nothing.
    std::function<std::optional<std::vector<MTDeviceRef>>()> createList;
    // "MTRegisterContactFrameCallback" / "MTUnregisterContactFrameCallback".
    std::function<void(MTDeviceRef, MTContactFrameCallback)> registerCallback;
    std::function<void(MTDeviceRef)> unregisterCallback;
    // "MTDeviceStart" (device, 0) / "MTDeviceStop".
    std::function<void(MTDeviceRef, int)> start;
    std::function<void(MTDeviceRef)> stop;
    // "MTDeviceIsBuiltIn".
    std::function<bool(MTDeviceRef)> isBuiltIn;
    // "MTDeviceGetFamilyID": writes the family number.
    std::function<void(MTDeviceRef, std::int32_t*)> family;
    // "MTDeviceGetDeviceID": writes the identifier; returns 0 for success.
    std::function<int(MTDeviceRef, std::uint64_t*)> deviceID;
    // "MTDeviceGetSensorSurfaceDimensions": width and height in hundredths of a millimetre.
    std::function<void(MTDeviceRef, std::int32_t*, std::int32_t*)> surfaceSize;
    // "MTActuatorCreateFromDeviceID", "MTActuatorOpen", "MTActuatorActuate".
    std::function<MTActuatorRef(std::uint64_t)> actuatorCreate;
    std::function<int(MTActuatorRef)> actuatorOpen;
    std::function<int(MTActuatorRef, std::int32_t, std::uint32_t, float, float)> actuatorActuate;
};

// Where the table comes from, and the device-matching notices of the system
// (a multitouch device appeared or went).
class MultitouchFramework {
public:
    virtual ~MultitouchFramework() = default;
    // Binds the framework: every entry it could find.
    virtual MultitouchFunctions bind() = 0;
    // Calls `handler` on the main thread after devices were matched or
    // terminated. False when the system offers no such notices.
    virtual bool observeDeviceChanges(std::function<void()> handler) = 0;
};

} // namespace vantrel
