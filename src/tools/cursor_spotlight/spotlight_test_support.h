#pragma once

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/system/sim_workspace_notices.h"
#include "tools/cursor_spotlight/cursor_spotlight_store.h"

#include <QVariantMap>
#include <memory>
#include <nlohmann/json.hpp>

namespace vantrel::testing {

class MemoryDefaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        m_values[key] = value;
        ++writes;
    }
    void remove(const QString& key) override { m_values.remove(key); }
    std::optional<QVariantMap> persistentDomain() const override { return m_values; }
    void setPersistentDomain(const QVariantMap& domain) override { m_values = domain; }
    void removePersistentDomain() override { m_values.clear(); }
    void synchronize() override {}
    int writes = 0;

private:
    QVariantMap m_values;
};

// A simulated Mac with two screens side by side and everything the store reads.
struct SpotlightRig {
    explicit SpotlightRig(bool inputMonitoring = true, const QByteArray& stored = {}) {
        displays = std::make_unique<SimDisplays>(loop, nlohmann::json::parse(R"({"displays": [
            {"id": 1, "bounds": [0, 0, 1000, 800], "visible": [0, 30, 1000, 770], "scale": 2, "main": true},
            {"id": 2, "bounds": [1000, 0, 800, 600], "visible": [1000, 0, 800, 600], "scale": 1}]})"));
        permissions = SimSystemPermissions::fromScenario(nlohmann::json{
            {"inputMonitoring", inputMonitoring ? "allowed" : "denied"}});
        SimInputState state;
        input = std::make_unique<SimInput>(loop, state, permissions.get(),
                                           [this] { return displays->displays().front().bounds; });
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.displays = displays.get();
        platform.permissions = permissions.get();
        platform.sessionEvents = &session;
        platform.workspaceNotices = &workspace;
        input->fill(platform);
        if (!stored.isEmpty()) defaults.setValue(QString::fromLatin1(CursorSpotlightSettings::kDefaultsKey), stored);
        hotKeys = std::make_unique<HotKeyRegistry>(input->hotKeys(), loop);
        owners = std::make_unique<ShortcutRegistry>(input->hotKeys());
        store = std::make_unique<CursorSpotlightStore>(platform, loop, *hotKeys, owners.get());
    }
    // Global coordinates (origin top-left), like the scenario's displays.
    void move(double x, double y) {
        input->eventTaps().inject(PlatformEvent::mouseMoved(x, y));
        loop.runPending();
    }
    void click(std::int64_t button, double x, double y) {
        input->eventTaps().inject(PlatformEvent::mouseDown(button, x, y));
        loop.runPending();
    }

    VirtualMainLoop loop;
    MemoryDefaults defaults;
    std::unique_ptr<SimDisplays> displays;
    std::unique_ptr<SimSystemPermissions> permissions;
    std::unique_ptr<SimInput> input;
    SimSessionEvents session;
    SimWorkspaceNotices workspace;
    Platform platform;
    std::unique_ptr<HotKeyRegistry> hotKeys;
    std::unique_ptr<ShortcutRegistry> owners;
    std::unique_ptr<CursorSpotlightStore> store;
};

} // namespace vantrel::testing
