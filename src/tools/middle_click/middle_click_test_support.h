#pragma once

#include "kit/base/virtual_main_loop.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "platform/core/sim_preference_domains.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/input/sim_multitouch.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/system/sim_workspace_notices.h"
#include "platform/windows/sim_windows.h"
#include "tools/middle_click/middle_click_store.h"

#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace vantrel::testing {

class MemoryDefaults final : public UserDefaults {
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

// A simulated Mac with trackpads, one app window and everything the store reads.
struct MiddleClickRig {
    explicit MiddleClickRig(nlohmann::json trackpads = nlohmann::json::array({nlohmann::json{{"id", 1}, {"builtIn", true}}}),
                            bool accessibility = true, const QByteArray& stored = R"({"isOn": true})") {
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
             "windows": [{"title": "Start", "frame": [0, 0, 600, 600]}]}]})"));
        touch = std::make_unique<SimMultitouch>(loop, nlohmann::json{{"trackpads", trackpads}}, nlohmann::json());
        preferences = std::make_unique<SimPreferenceDomains>(nlohmann::json::object());
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.displays = displays.get();
        platform.permissions = permissions.get();
        platform.sessionEvents = &session;
        platform.workspaceNotices = &workspace;
        platform.windowServer = windows.get();
        platform.multitouch = touch.get();
        platform.preferenceDomains = preferences.get();
        input->fill(platform);
        if (!stored.isEmpty()) defaults.setValue(QStringLiteral("middleClickSettings"), stored);
        bridge = std::make_unique<MultitouchBridge>(touch.get());
        monitor = std::make_unique<TrackpadMonitor>(*bridge, loop, touch.get(), &session);
        store = std::make_unique<MiddleClickStore>(platform, loop, *monitor);
    }
    ~MiddleClickRig() { store.reset(); }

    // A three-finger tap on device 1 starting at `t`; waits for its delivery.
    void tap(double t = 10.0, std::uint64_t device = 1) {
        touch->pushFrame(device, t, {{1, 3, 0.5f, 0.5f, 1}, {2, 3, 0.55f, 0.5f, 1}, {3, 3, 0.6f, 0.5f, 1}});
        touch->pushFrame(device, t + 0.1, {});
        settle();
    }
    void settle() {
        touch->drain();
        store->engine().waitForDelivery();
        loop.runPending();
    }
    std::vector<PlatformEvent> posted() { return input->eventTaps().postedEvents(); }

    VirtualMainLoop loop;
    MemoryDefaults defaults;
    SimSessionEvents session;
    SimWorkspaceNotices workspace;
    std::unique_ptr<SimDisplays> displays;
    std::unique_ptr<SimSystemPermissions> permissions;
    std::unique_ptr<SimInput> input;
    std::unique_ptr<SimWindows> windows;
    std::unique_ptr<SimMultitouch> touch;
    std::unique_ptr<SimPreferenceDomains> preferences;
    Platform platform;
    std::unique_ptr<MultitouchBridge> bridge;
    std::unique_ptr<TrackpadMonitor> monitor;
    std::unique_ptr<MiddleClickStore> store;
};

} // namespace vantrel::testing
