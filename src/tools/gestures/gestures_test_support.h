#pragma once

#include "kit/base/virtual_main_loop.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "platform/core/user_defaults.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/input/sim_multitouch.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/process/process_runner.h"
#include "platform/windows/sim_windows.h"
#include "tools/gestures/gestures_store.h"
#include "tools/gestures/trackpad_engine.h"

#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace vantrel::testing {

class GesturesDefaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values[key] = value; }
    void remove(const QString& key) override { m_values.remove(key); }
    std::optional<QVariantMap> persistentDomain() const override { return m_values; }
    void setPersistentDomain(const QVariantMap& domain) override { m_values = domain; }
    void removePersistentDomain() override { m_values.clear(); }
    void synchronize() override {}

private:
    QVariantMap m_values;
};

// A simulated Mac with trackpads, Safari in front and the Shortcuts command.
struct GesturesRig {
    explicit GesturesRig(nlohmann::json trackpads = nlohmann::json::array({nlohmann::json{{"id", 1}, {"builtIn", true}}}),
                         bool accessibility = true, const QByteArray& stored = R"({"isOn": true})",
                         TrackpadGesturesStore::AudioHooks audio = {}) {
        displays = std::make_unique<SimDisplays>(loop, nlohmann::json::parse(R"({"displays": [
            {"id": 1, "bounds": [0, 0, 1000, 800], "visible": [0, 30, 1000, 770], "scale": 2, "main": true}]})"));
        permissions = SimSystemPermissions::fromScenario(
            nlohmann::json{{"accessibility", accessibility ? "allowed" : "denied"}});
        SimInputState state;
        state.pointer = QPointF(200, 200);
        input = std::make_unique<SimInput>(loop, state, permissions.get(),
                                           [this] { return displays->displays().front().bounds; });
        windows = std::make_unique<SimWindows>(loop, displays.get(), nlohmann::json::parse(R"({"apps": [
            {"pid": 501, "name": "Safari", "bundleId": "com.apple.Safari",
             "windows": [{"title": "Start", "frame": [0, 0, 600, 600]}]},
            {"pid": 502, "name": "Game", "bundleId": "com.example.game",
             "windows": [{"title": "Play", "frame": [0, 0, 600, 600]}]}]})"));
        touch = std::make_unique<SimMultitouch>(loop, nlohmann::json{{"trackpads", trackpads}}, nlohmann::json());
        processes = std::make_unique<ProcessRunner>(&loop);
        processes->setStandIn(QStringLiteral("/usr/bin/shortcuts"), [this](const QStringList& args, const QStringList&, const QByteArray&) {
            programCalls.push_back(args);
            ProcessResult r;
            r.exitStatus = 0;
            if (args.value(0) == QLatin1String("list")) r.standardOutput = shortcutsOutput;
            return r;
        });
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.displays = displays.get();
        platform.permissions = permissions.get();
        platform.windowServer = windows.get();
        platform.multitouch = touch.get();
        platform.processes = processes.get();
        input->fill(platform);
        if (!stored.isEmpty()) defaults.setValue(QStringLiteral("trackpadGesturesSettings"), stored);
        bridge = std::make_unique<MultitouchBridge>(touch.get());
        monitor = std::make_unique<TrackpadMonitor>(*bridge, loop, touch.get(), nullptr);
        store = std::make_unique<TrackpadGesturesStore>(platform, loop, *monitor, std::move(audio));
    }
    ~GesturesRig() { store.reset(); }

    void frame(double t, std::vector<SimMultitouch::Contact> contacts, std::uint64_t device = 1) {
        touch->pushFrame(device, t, contacts);
    }
    void settle() {
        touch->drain();
        loop.runPending();
        store->engine().waitIdle();
        loop.runPending();
    }
    std::vector<PlatformEvent> posted() { return input->eventTaps().postedEvents(); }

    VirtualMainLoop loop;
    GesturesDefaults defaults;
    std::unique_ptr<SimDisplays> displays;
    std::unique_ptr<SimSystemPermissions> permissions;
    std::unique_ptr<SimInput> input;
    std::unique_ptr<SimWindows> windows;
    std::unique_ptr<SimMultitouch> touch;
    std::unique_ptr<ProcessRunner> processes;
    QByteArray shortcutsOutput;
    std::vector<QStringList> programCalls;
    Platform platform;
    std::unique_ptr<MultitouchBridge> bridge;
    std::unique_ptr<TrackpadMonitor> monitor;
    std::unique_ptr<TrackpadGesturesStore> store;
};

} // namespace vantrel::testing
