#include "tools/battery_care/services/process_control.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/power/power_sources.h"
#include "platform/windows/workspace.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

class FakeWorkspace final : public Workspace {
public:
    std::vector<WorkspaceApp> apps;
    std::vector<std::int32_t> quitRequests;
    std::vector<WorkspaceApp> workspaceApps() const override { return apps; }
    std::optional<WorkspaceApp> workspaceApp(std::int32_t pid) const override {
        for (const auto& a : apps)
            if (a.pid == pid) return a;
        return std::nullopt;
    }
    std::optional<std::int32_t> frontmostProcessId() const override { return std::nullopt; }
    bool hideApp(std::int32_t) override { return false; }
    bool unhideApp(std::int32_t) override { return false; }
    bool requestQuit(std::int32_t pid) override {
        quitRequests.push_back(pid);
        return true;
    }
    WorkspaceObserverId observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)>) override { return 0; }
    void removeAppObserver(WorkspaceObserverId) override {}
};

class FakePower final : public PowerSources {
public:
    std::map<std::uint32_t, QString> held;
    std::uint32_t next = 0;
    std::optional<BatteryState> battery() const override { return std::nullopt; }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString& name) override {
        held[++next] = name;
        return next;
    }
    bool releaseAssertion(std::uint32_t id) override { return held.erase(id) > 0; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }
};

TEST(EnergyGroupQuitter, AsksAppsToQuitSignalsOnlyForeignRootsAndNeverItself) {
    struct Row {
        const char* name;
        EnergyGroup::Kind kind;
        std::vector<std::int32_t> roots;
        std::vector<std::int32_t> quitRequests;
        std::vector<std::int32_t> signalled;
    };
    const Row rows[] = {
        {"system", EnergyGroup::Kind::system, {300}, {}, {}},
        {"app", EnergyGroup::Kind::app, {300, 301}, {300}, {}},
        {"agent on the command line", EnergyGroup::Kind::agent, {400}, {}, {400}},
        {"no roots", EnergyGroup::Kind::agent, {}, {}, {}},
        {"init, pid 0 and ourselves", EnergyGroup::Kind::agent, {1, 0, -5, 77, 401}, {}, {401}},
    };
    for (const auto& row : rows) {
        FakeWorkspace ws;
        ws.apps = {WorkspaceApp{300, "Editor", "com.example.editor"}};
        std::vector<std::int32_t> signalled;
        EnergyGroupQuitter quitter{&ws, nullptr, 77, [&](std::int32_t pid) { signalled.push_back(pid); }};
        EnergyGroup g;
        g.kind = row.kind;
        g.rootPIDs = row.roots;
        g.pids = {999};
        quitter.quit(g);
        EXPECT_EQ(ws.quitRequests, row.quitRequests) << row.name;
        EXPECT_EQ(signalled, row.signalled) << row.name;
    }
}

TEST(AwakeHolds, OneAssertionPerKeyWithARestartableLimit) {
    VirtualMainLoop loop;
    FakePower power;
    {
        AwakeHolds holds(power, loop);
        holds.hold("link", "Asked by a link", 30);
        holds.hold("link", "Again", std::nullopt);
        EXPECT_EQ(power.held.size(), 1u);
        EXPECT_EQ(power.held.begin()->second, "Asked by a link");
        EXPECT_FALSE(holds.hasTimer("link"));
        holds.hold("charging", "Charging to the limit", 1);
        loop.advance(60);
        EXPECT_FALSE(holds.isHeld("charging"));
        EXPECT_EQ(power.held.size(), 1u);
        holds.hold("late", "Ends after us", 5);
    }
    loop.advance(600); // the object is gone: its timer does nothing
    EXPECT_TRUE(power.held.empty());
}

TEST(BatteryNotifier, FiresOncePerLatch) {
    std::vector<QString> posted;
    BatteryNotifier notifier([&](const QString& key, const QString&, const QString&) { posted.push_back(key); });
    notifier.fire("low", "Battery low", "10% left");
    notifier.fire("low", "Battery low", "9% left");
    EXPECT_EQ(posted.size(), 1u);
    notifier.clear("low");
    notifier.fire("low", "Battery low", "8% left");
    EXPECT_EQ(posted.size(), 2u);
}

} // namespace
} // namespace vantrel
