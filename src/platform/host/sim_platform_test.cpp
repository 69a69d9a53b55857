#include "platform/host/sim_platform.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/property_list.h"
#include "platform/core/xdg_places.h"
#include "platform/process/process_runner.h"
#include "platform/sim/sim_mac.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(SimPlatform, FillsTheBundleAndSeedsTheSimulatedMacOnceTheLoopRuns) {
    const QString root = vantrel::testing::makeTempDir("simroot");
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(root));
    VirtualMainLoop loop;
    {
        SimPlatform sim(loop, "com.example.Vantrel");
        Platform& p = sim.platform();
        EXPECT_EQ(p.loop, &loop);
        EXPECT_EQ(p.defaults, &sim.defaults());
        EXPECT_EQ(p.places, &sim.places());
        EXPECT_EQ(p.simMac, &sim.mac());
        EXPECT_EQ(p.processes, &sim.processes());
        EXPECT_EQ(p.runningApplications, &sim.runningApplications());
        EXPECT_EQ(p.alerts, &sim.alerts());
        EXPECT_EQ(sim.mac().root(), root);
        EXPECT_EQ(sim.defaults().filePath(),
                  qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/com.example.Vantrel.plist");

        EXPECT_FALSE(QFileInfo::exists(root + "/Applications")) << "nothing is created during start-up";
        loop.runPending();
        EXPECT_TRUE(QFileInfo(root + "/Applications").isDir());

        auto scripted = std::make_unique<ScriptedAlerts>();
        ScriptedAlerts* alerts = scripted.get();
        sim.setAlerts(std::move(scripted));
        EXPECT_EQ(p.alerts, alerts);

        EXPECT_TRUE(sim.ensureSingleInstance());
        EXPECT_TRUE(alerts->shown().empty());
        PresenceServer* presence = sim.announcePresence([] {});
        ASSERT_NE(presence, nullptr);
        EXPECT_TRUE(QFileInfo::exists(presence->socketPath()));

        // Changes still queued on the loop when the platform goes are written.
        sim.defaults().setValue("last", QString("kept"));
    }
    const auto stored = plist::parse([] {
        QFile f(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/com.example.Vantrel.plist");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->toMap().value("last").toString(), "kept");
    loop.runPending(); // work posted by the gone platform does nothing
    qunsetenv("VANTREL_SIM_ROOT");
}
