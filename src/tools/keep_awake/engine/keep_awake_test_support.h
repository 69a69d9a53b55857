#pragma once

// A simulated Mac for Keep Awake's tests: power with assertions in a shared
// state file, apps, processes, session events and an in-memory defaults
// domain, all on virtual time.

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/power/sim_power_sources.h"
#include "platform/process/sim_processes.h"
#include "platform/sim/sim_shared_state.h"
#include "platform/windows/sim_windows.h"
#include "tools/keep_awake/engine/keep_awake_store.h"
#include "tools/keep_awake/engine/lid_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace vantrel::testing {

inline BatteryState batteryAt(int percent, bool pluggedIn) {
    BatteryState b;
    b.percent = percent;
    b.hardwarePercent = percent;
    b.isPluggedIn = pluggedIn;
    b.maxCapacity = 5000;
    b.designCapacity = 5000;
    b.voltage = 12;
    return b;
}

// A charge helper that answers as the test scripts it.
class ScriptedLidHelper final : public LidHelper {
public:
    struct Call {
        bool on;
        ChargeOrigin origin;
        bool mayAsk;
    };
    std::vector<Call> calls;
    std::vector<std::function<void(bool)>> waiting; // requests not answered yet
    bool answersAtOnce = true;
    bool ok = true;
    bool neededAdministrator = false;
    std::optional<QString> problem;
    BatteryHelperInstallState state = BatteryHelperInstallState::installed;
    int drops = 0;

    void setLidAwake(bool on, ChargeOrigin origin, bool mayAsk, std::function<void(bool)> done) override {
        calls.push_back({on, origin, mayAsk});
        if (answersAtOnce) done(on ? ok : true);
        else waiting.push_back(std::move(done));
    }
    void answer(bool answer) {
        auto done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(answer);
    }
    bool lastNeededAdministrator() const override { return neededAdministrator; }
    std::optional<QString> lastProblem() const override { return problem; }
    void dropConnection() override { ++drops; }
    BatteryHelperInstallState installState() const override { return state; }
    std::optional<QString> install() override { return std::nullopt; }
};

struct KeepAwakeMac {
    explicit KeepAwakeMac(const nlohmann::json& scenario = nlohmann::json::object())
        : folder(makeTempDir(QStringLiteral("keepawake"))), state(folder + QStringLiteral("/state.json")),
          power(state, scenario.value("power", nlohmann::json::object())), windows(loop, nullptr, scenario),
          processes(scenario), home(folder + QStringLiteral("/home")) {
        QDir().mkpath(home);
    }

    KeepAwakeStore::Dependencies dependencies() {
        KeepAwakeStore::Dependencies d;
        d.loop = &loop;
        d.defaults = &defaults;
        d.power = &power;
        d.workspace = &windows;
        d.session = &session;
        d.processes = &processes;
        d.lidHelper = &lid;
        d.home = home;
        d.ownPid = 4242;
        return d;
    }
    std::unique_ptr<KeepAwakeStore> makeStore() {
        auto store = std::make_unique<KeepAwakeStore>(dependencies());
        loop.runPending();
        return store;
    }

    // The assertions this process holds in the shared state, by type.
    std::vector<PowerAssertionRecord> ownAssertions() const {
        std::vector<PowerAssertionRecord> out;
        for (const auto& r : power.assertionsByProcess().value_or(std::vector<PowerAssertionRecord>{}))
            if (r.name == QLatin1String(KeepAwakeStore::kAssertionName)) out.push_back(r);
        return out;
    }

    void writeHomeFile(const QString& relative, const QByteArray& bytes) {
        const QString path = home + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    QString folder;
    VirtualMainLoop loop;
    SimSharedState state;
    SimPowerSources power;
    SimWindows windows;
    SimProcesses processes;
    SimSessionEvents session;
    MemoryUserDefaults defaults;
    ScriptedLidHelper lid;
    QString home;
};

} // namespace vantrel::testing
