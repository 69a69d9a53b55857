// End-to-end: `vantrel battery` and `vantrel power keep-awake` on the
// desktop's power, with UPower and logind mocks on a private bus that the
// command reaches through the standard bus variables.
#include "e2e_support.h"

#include "kit/testing/test_environment.h"
#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"

#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

const QString kUpower = QStringLiteral("org.freedesktop.UPower");
const QString kUpowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

class DesktopPowerCommandsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }

    // The desktop backends: no simulated Mac named, both buses the private one.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("VANTREL_SIM");
        env.remove("VANTREL_SIM_ROOT");
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // The desktop choice: the command reads power over D-Bus and never
        // connects to the display, so no X server is needed behind the name.
        env.insert("DISPLAY", ":vantrel-unused");
        return env;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(commandPath(), arguments);
        process->waitForStarted(10000);
        return process;
    }

    int heldLocks() {
        const auto reply = bus.bus().call({kLogind, kLogindPath, "org.freedesktop.login1.Manager", "ListInhibitors", {}});
        if (!reply || reply->isEmpty()) return -1;
        int count = 0;
        const QDBusArgument list = reply->first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            ++count;
        }
        list.endArray();
        return count;
    }

    bool waitForLocks(int count, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (heldLocks() != count)
            if (deadline.hasExpired()) return false;
            else QThread::msleep(20);
        return true;
    }

    vantrel::testing::PrivateBus bus;
};

TEST_F(DesktopPowerCommandsEndToEnd, BatteryStatusJsonFromUpower) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "AddDischargingBattery", {"BAT0", "Laptop cell", 42.0, qlonglong(3600)}));
    auto process = start({"battery", "status", "--json"});
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    const QJsonObject state = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
    EXPECT_EQ(state["percent"].toInt(), 42);
    EXPECT_FALSE(state["isCharging"].toBool(true));
    EXPECT_FALSE(state["isPluggedIn"].toBool(true));
}

TEST_F(DesktopPowerCommandsEndToEnd, NoBatteryDeviceMeansNoBattery) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    auto process = start({"battery", "status"});
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_EQ(process->readAllStandardError(), "This Mac has no battery.\n");
}

TEST_F(DesktopPowerCommandsEndToEnd, KeepAwakeTakesAnIdleLockAndAKillLetsItGo) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    auto process = start({"power", "keep-awake", "--for", "1"});
    ASSERT_TRUE(waitForLocks(1));
    const auto calls = bus.callsOf(kLogind, kLogindPath, "Inhibit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QVariantList{"idle", "Vantrel", "Vantrel: a script", "block"}));
    process->kill(); // SIGKILL: the command can't clean up; the descriptor goes with it
    process->waitForFinished(5000);
    EXPECT_TRUE(waitForLocks(0));
}

TEST_F(DesktopPowerCommandsEndToEnd, KeepAwakeLetsGoWhenItsProcessEnds) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    auto process = start({"power", "keep-awake", "--while-pid", QString::number(sleeper.processId())});
    ASSERT_TRUE(waitForLocks(1));
    sleeper.kill();
    sleeper.waitForFinished();
    ASSERT_TRUE(process->waitForFinished(10000)); // it looks every 2 s
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_TRUE(waitForLocks(0));
}

} // namespace
