// The battery and power commands on the desktop's power facility, against
// UPower and logind mocks on a private bus.
#include "automation/commands/battery_command.h"
#include "automation/commands/command_test_support.h"
#include "automation/commands/power_command.h"
#include "kit/testing/test_environment.h"
#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"
#include "platform/power/desktop_power_sources.h"

#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

const QString kUpower = QStringLiteral("org.freedesktop.UPower");
const QString kUpowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

class DesktopPowerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        power = makeDesktopPowerSources({bus.address(), bus.address()}, makeTempDir("sys"));
    }
    CommandContext context() {
        CommandContext c = world.context();
        c.power = power.get();
        return c;
    }
    int heldLocks() {
        const auto reply =
            bus.bus().call({kLogind, kLogindPath, "org.freedesktop.login1.Manager", "ListInhibitors", {}});
        if (!reply || reply->isEmpty()) return -1;
        int count = 0;
        const QDBusArgument list = reply->first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            list.beginStructure();
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            ++count;
        }
        list.endArray();
        return count;
    }

    PrivateBus bus;
    CommandWorld world;
    std::unique_ptr<PowerSources> power;
};

TEST_F(DesktopPowerCommands, BatteryStatusJsonReportsUpowersBattery) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "AddDischargingBattery", {"BAT0", "Laptop cell", 42.0, qlonglong(3600)}));
    EXPECT_EQ(runBatteryCommand({"status", "--json"}, context()), 0);
    const json::Json printed = json::Json::parse(world.out.toStdString());
    EXPECT_EQ(printed["percent"], 42);
    EXPECT_EQ(printed["isCharging"], false);
    EXPECT_EQ(printed["isPluggedIn"], false);
    EXPECT_EQ(printed["minutesRemaining"], 60);
    EXPECT_TRUE(world.err.isEmpty());
}

TEST_F(DesktopPowerCommands, WithoutABatteryDeviceTheMachineHasNoBattery) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    EXPECT_EQ(runBatteryCommand({"status", "--json"}, context()), 1);
    EXPECT_EQ(world.err, "This Mac has no battery.\n");
    EXPECT_TRUE(world.out.isEmpty());
}

TEST_F(DesktopPowerCommands, KeepAwakeHoldsAnIdleLockForItsMinuteAndLetsItGo) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    std::vector<int> seen;
    world.onSleep = [&] { seen.push_back(heldLocks()); };
    EXPECT_EQ(runPowerCommand({"keep-awake", "--for", "1", "--reason", "long build"}, context()), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1));
    EXPECT_GE(world.clock.continuousTime(), 60.0);
    const auto calls = bus.callsOf(kLogind, kLogindPath, "Inhibit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QVariantList{"idle", "Vantrel", "Vantrel: long build", "block"}));
    QDeadlineTimer deadline(5000);
    while (heldLocks() != 0 && !deadline.hasExpired()) QThread::msleep(10);
    EXPECT_EQ(heldLocks(), 0);
}

TEST_F(DesktopPowerCommands, KeepAwakeWithoutLogindFailsQuietly) {
    EXPECT_EQ(runPowerCommand({"keep-awake", "--for", "1"}, context()), 1);
    EXPECT_TRUE(world.out.isEmpty());
    EXPECT_TRUE(world.err.isEmpty());
}

} // namespace
} // namespace vantrel::testing
