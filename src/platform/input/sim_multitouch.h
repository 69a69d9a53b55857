#pragma once

#include "platform/input/multitouch_framework.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class MainLoop;
class TapRunLoop;

// The simulated Mac's multitouch framework. Devices come from the scenario's
// "machine"."trackpads" ({"id", "family", "widthMM", "heightMM", "builtIn",
// "actuator"}); "multitouch": {"missing": [symbol names]} leaves entries out of
// the table. Frames pushed by tests or a touch script are encoded as raw
// 96-byte contact records and delivered on a framework thread of its own.
class SimMultitouch final : public MultitouchFramework {
public:
    struct DeviceSpec {
        std::uint64_t id = 0;
        std::int32_t family = 98;
        double widthMM = 130;
        double heightMM = 80;
        bool builtIn = true;
        bool actuator = true;
        // The device answers no identifier (the bridge then uses the handle).
        bool answersID = true;
    };
    // One contact: state 3 lands, 4 touches, anything else hovers or lifts.
    struct Contact {
        std::int32_t id = 0;
        std::int32_t state = 4;
        float x = 0;
        float y = 0;
        float size = 1;
    };
    struct Actuation {
        std::uint64_t deviceID = 0;
        std::int32_t actuation = 0;
    };
    // One step of a touch script: its time after replay() and its contacts.
    struct ScriptFrame {
        double at = 0;
        std::uint64_t deviceID = 1;
        std::vector<Contact> contacts;
    };

    SimMultitouch(MainLoop& loop, const nlohmann::json& machineSection, const nlohmann::json& multitouchSection);
    ~SimMultitouch() override;

    static std::vector<DeviceSpec> devicesOf(const nlohmann::json& machineSection);

    MultitouchFunctions bind() override;
    bool observeDeviceChanges(std::function<void()> handler) override;

    // Test controls. A pushed frame reaches the registered callback of a
    // started device on the framework thread; frames of other devices vanish.
    void pushFrame(std::uint64_t deviceID, double timestamp, const std::vector<Contact>& contacts);
    // Replays a script on the main loop, one frame after another in script
    // order, each carrying its script time as timestamp. A frame whose trackpad
    // nobody listens to yet waits for a listener (at most kReplayPatience
    // seconds, then it vanishes) and the frames after it move back by as much,
    // so a slow start or a busy machine delays the script but never reorders,
    // drops or squeezes it.
    void replay(std::vector<ScriptFrame> script);
    static constexpr double kReplayPatience = 30.0;
    // Waits until every frame pushed so far was delivered.
    void drain();
    // Connects or removes a device; the matching notice follows on the main loop.
    void plug(const DeviceSpec& device);
    void unplug(std::uint64_t deviceID);
    std::vector<Actuation> actuations() const;
    void setActuationSink(std::function<void(const Actuation&)> sink);
    bool isStarted(std::uint64_t deviceID) const;
    static std::vector<std::byte> encode(const std::vector<Contact>& contacts);

private:
    struct Device;
    struct Shared;
    struct Replay;
    void replayNext(const std::shared_ptr<Replay>& replay);
    Device* find(std::uint64_t id) const;

    MainLoop& m_loop;
    QStringList m_missing;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<TapRunLoop> m_thread;
    std::shared_ptr<Replay> m_replay;
};

} // namespace vantrel
