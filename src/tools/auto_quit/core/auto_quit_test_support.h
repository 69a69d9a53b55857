#pragma once

// A simulated Mac for Auto Quit's tests: apps, helpers, power, session,
// permissions and an in-memory defaults domain on virtual time.

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/power/power_sources.h"
#include "platform/process/sim_processes.h"
#include "platform/windows/sim_windows.h"
#include "tools/auto_quit/core/auto_quit_store.h"

#include <nlohmann/json.hpp>

namespace vantrel::testing {

// Assertions as the power manager lists them; none while unreadable.
class FakePowerSources final : public PowerSources {
public:
    std::optional<std::vector<PowerAssertionRecord>> records = std::vector<PowerAssertionRecord>{};
    std::optional<BatteryState> battery() const override { return std::nullopt; }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return std::nullopt; }
    bool releaseAssertion(std::uint32_t) override { return false; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return records; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }
};

inline const QString kOwnBundleID = QStringLiteral("com.vantrel.Vantrel");

struct AutoQuitMac {
    explicit AutoQuitMac(const nlohmann::json& scenario = nlohmann::json::object())
        : windows(loop, nullptr, scenario), processes(scenario), folder(makeTempDir(QStringLiteral("autoquit"))) {
        permissions.setAllowed(SimSystemPermissions::Kind::accessibility, true);
    }

    ActivitySignals::Sources sources() {
        return {&processes, &power, &processes, &windows, &permissions};
    }

    AutoQuitStore::Dependencies dependencies() {
        AutoQuitStore::Dependencies d;
        d.loop = &loop;
        d.defaults = &defaults;
        d.workspace = &windows;
        d.session = &session;
        d.permissions = &permissions;
        d.sources = sources();
        d.applicationSupport = folder;
        d.ownBundleID = kOwnBundleID;
        // Checks run on the loop, as a later turn of it, like a worker's answer.
        d.runChecks = [this](auto job, auto done) { loop.post([job, done] { done(job()); }); };
        return d;
    }

    std::unique_ptr<AutoQuitStore> makeStore() { return std::make_unique<AutoQuitStore>(dependencies()); }

    VirtualMainLoop loop;
    SimWindows windows;
    SimProcesses processes;
    FakePowerSources power;
    SimSessionEvents session;
    SimSystemPermissions permissions;
    MemoryUserDefaults defaults;
    QString folder;
};

inline AutoQuitRule ruleFor(const QString& bundleID, const QString& name, RuleAction action, std::int64_t minutes) {
    AutoQuitRule rule = AutoQuitRule::forApp({bundleID, name, std::nullopt});
    rule.action = action;
    rule.idleMinutes = minutes;
    return rule;
}

} // namespace vantrel::testing
