// The desktop's power against real services on a private bus: UPower,
// logind and the ScreenSaver as python3-dbusmock provides them.
#include "platform/power/desktop_power_sources.h"

#include "kit/testing/test_environment.h"
#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

const QString kUpower = QStringLiteral("org.freedesktop.UPower");
const QString kUpowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DesktopPowerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }

    std::unique_ptr<PowerSources> power() { return makeDesktopPowerSources({bus.address(), bus.address()}, sysRoot); }

    void writeSysBattery(int percent) {
        const QString folder = sysRoot + "/class/power_supply/BAT0";
        QDir().mkpath(folder);
        const std::pair<const char*, QByteArray> attributes[] = {
            {"type", "Battery"},
            {"status", "Discharging"},
            {"capacity", QByteArray::number(percent)},
            {"energy_now", QByteArray::number(percent * 500000)},
            {"energy_full", "50000000"}};
        for (const auto& [name, value] : attributes) {
            QFile file(folder + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(value + '\n');
        }
    }

    QString addBattery(const char* method, double percent, qlonglong seconds) {
        const auto reply = bus.control(kUpower, kUpowerPath, method, {"BAT0", "Laptop cell", percent, seconds});
        return reply && !reply->isEmpty() ? reply->first().toString() : QString();
    }

    // Sets properties of a mock device, adding those the template left out.
    void setDevice(const QString& path, const QVariantMap& properties) {
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            if (bus.control(kUpower, path, "AddProperty", {kDevice, it.key(), it.value()})) continue;
            ASSERT_TRUE(bus.bus().call({kUpower, path, "org.freedesktop.DBus.Properties", "Set",
                                        {kDevice, it.key(), QVariant::fromValue(QDBusVariant(it.value()))}}))
                << it.key().toStdString();
        }
    }

    // Which inhibitors logind holds now: "what/who/why" each.
    QStringList inhibitors() {
        QStringList held;
        const auto reply = bus.bus().call({kLogind, kLogindPath, "org.freedesktop.login1.Manager", "ListInhibitors", {}});
        if (!reply || reply->isEmpty()) return held;
        const QDBusArgument list = reply->first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            held << what + '/' + who + '/' + why;
        }
        list.endArray();
        return held;
    }

    // logind notices a closed lock when its loop next runs.
    bool waitUntilNoInhibitors() {
        QDeadlineTimer deadline(5000);
        while (!inhibitors().isEmpty())
            if (deadline.hasExpired()) return false;
            else QThread::msleep(10);
        return true;
    }

    vantrel::testing::PrivateBus bus;
    QString sysRoot = vantrel::testing::makeTempDir("sys");
};

TEST_F(DesktopPowerTest, ADischargingBatteryFromUpower) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    ASSERT_FALSE(addBattery("AddDischargingBattery", 42.0, 5400).isEmpty());
    writeSysBattery(77); // UPower wins over the kernel's files
    const auto s = power()->battery();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 42);
    EXPECT_FALSE(s->isCharging);
    EXPECT_FALSE(s->isPluggedIn);
    EXPECT_EQ(s->minutesRemaining, 90);
    EXPECT_EQ(s->healthPercent(), 100);
}

TEST_F(DesktopPowerTest, AChargingBatteryWithTheChargerOnlineAndUpowersSummary) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    const QString battery = addBattery("AddChargingBattery", 60.0, 1800);
    ASSERT_FALSE(battery.isEmpty());
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"}));
    // Wear and details only the battery device carries.
    setDevice(battery, {{"EnergyFull", 40.0}, {"EnergyFullDesign", 50.0}, {"Voltage", 12.0},
                        {"EnergyRate", 24.0}, {"ChargeCycles", 312}, {"Temperature", 30.5}});
    // The display device: 61.4 %, charging, 25 min to full.
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "SetupDisplayDevice",
                            {2u, 1u, 61.4, 24.0, 40.0, 24.0, qlonglong(0), qlonglong(1500), true, "battery", 1u}));
    const auto s = power()->battery();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 61);
    EXPECT_TRUE(s->isCharging);
    EXPECT_TRUE(s->isPluggedIn);
    EXPECT_EQ(s->minutesRemaining, 25);
    EXPECT_EQ(s->healthPercent(), 80);
    EXPECT_EQ(s->cycleCount, 312);
    EXPECT_EQ(s->temperature, 30.5);
    EXPECT_EQ(s->amperage, 2000);
    EXPECT_FALSE(s->charger); // UPower gives no rating and the machine's /sys has none
}

TEST_F(DesktopPowerTest, TheOnlineChargersRatingAndWhatItDeliversComeFromItsKernelFiles) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    ASSERT_FALSE(addBattery("AddChargingBattery", 60.0, 1800).isEmpty());
    const auto ac = bus.control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"});
    ASSERT_TRUE(ac && !ac->isEmpty());
    // The mock's AC device as UPower lists a USB-C supply: line power (type 1), online.
    setDevice(ac->first().toString(), {{"NativePath", "ucsi-source-psy-USBC000:001"}, {"Online", true}, {"Type", 1u}});
    const QString folder = sysRoot + "/class/power_supply/ucsi-source-psy-USBC000:001";
    QDir().mkpath(folder);
    for (const auto& [name, value] : {std::pair<const char*, QByteArray>{"type", "USB"}, {"online", "1"},
                                      {"voltage_max", "20000000"}, {"current_max", "3250000"}, {"power_now", "31500000"}}) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value + '\n');
    }
    const auto s = power()->battery();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPluggedIn);
    ASSERT_TRUE(s->charger);
    EXPECT_EQ(s->charger->watts, 65);
    EXPECT_EQ(s->chargerInWatts, 31.5);
}

TEST_F(DesktopPowerTest, UpowerWithoutABatteryIsNoBatteryEvenWithBatteryFilesAround) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"}));
    writeSysBattery(50);
    EXPECT_FALSE(power()->battery());
}

TEST_F(DesktopPowerTest, APeripheralsBatteryIsNotTheMachines) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    const QString mouse = addBattery("AddDischargingBattery", 30.0, 0);
    setDevice(mouse, {{"PowerSupply", false}});
    EXPECT_FALSE(power()->battery());
}

TEST_F(DesktopPowerTest, WithoutUpowerTheKernelsFilesAnswerAndWithoutThoseThereIsNoBattery) {
    std::unique_ptr<PowerSources> sources = power();
    EXPECT_FALSE(sources->battery());
    writeSysBattery(63);
    const auto s = sources->battery();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 63);
    // No bus at all: the same.
    const auto offBus = makeDesktopPowerSources({"unix:path=/nonexistent/bus", QString()}, sysRoot)->battery();
    ASSERT_TRUE(offBus);
    EXPECT_EQ(offBus->percent, 63);
}

TEST_F(DesktopPowerTest, AnAssertionIsAnIdleLockOfLogindUntilReleased) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    std::unique_ptr<PowerSources> sources = power();
    const auto id = sources->createAssertion("PreventUserIdleSystemSleep", 255, "Vantrel: long build");
    ASSERT_TRUE(id);
    const auto calls = bus.callsOf(kLogind, kLogindPath, "Inhibit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QVariantList{"idle", "Vantrel", "Vantrel: long build", "block"}));
    EXPECT_EQ(inhibitors(), QStringList{"idle/Vantrel/Vantrel: long build"});

    EXPECT_TRUE(sources->releaseAssertion(*id));
    EXPECT_FALSE(sources->releaseAssertion(*id));
    EXPECT_TRUE(waitUntilNoInhibitors());
}

TEST_F(DesktopPowerTest, LocksStillHeldEndWithTheFacility) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    std::unique_ptr<PowerSources> sources = power();
    ASSERT_TRUE(sources->createAssertion("PreventUserIdleSystemSleep", 255, "Vantrel: a script"));
    ASSERT_EQ(inhibitors().size(), 1);
    sources.reset();
    EXPECT_TRUE(waitUntilNoInhibitors());
}

TEST_F(DesktopPowerTest, AKilledHoldersLockEndsWithIt) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    QProcess holder;
    // Built beside this test program.
    holder.start(QCoreApplication::applicationDirPath() + "/vantrel_power_assertion_holder", {bus.address()});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(holder.readAll(), "held\n");
    EXPECT_EQ(inhibitors(), QStringList{"idle/Vantrel/Vantrel: held"});
    holder.kill(); // SIGKILL: no clean-up of its own
    holder.waitForFinished(5000);
    EXPECT_TRUE(waitUntilNoInhibitors());
}

TEST_F(DesktopPowerTest, KeepingTheDisplayOnAlsoInhibitsTheScreenSaverAndUninhibitsWithItsCookie) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    ASSERT_TRUE(bus.startMock(kScreenSaver, kScreenSaverPath, kScreenSaver));
    ASSERT_TRUE(bus.control(kScreenSaver, kScreenSaverPath, "AddMethod", {kScreenSaver, "Inhibit", "ss", "u", "ret = 7"}));
    ASSERT_TRUE(bus.control(kScreenSaver, kScreenSaverPath, "AddMethod", {kScreenSaver, "UnInhibit", "u", "", ""}));
    std::unique_ptr<PowerSources> sources = power();
    const auto id = sources->createAssertion("PreventUserIdleDisplaySleep", 255, "Vantrel: presenting");
    ASSERT_TRUE(id);
    EXPECT_EQ(bus.callsOf(kScreenSaver, kScreenSaverPath, "Inhibit"),
              (std::vector<QVariantList>{{"Vantrel", "Vantrel: presenting"}}));
    EXPECT_EQ(inhibitors(), QStringList{"idle/Vantrel/Vantrel: presenting"});
    ASSERT_TRUE(sources->releaseAssertion(*id));
    const auto uninhibits = bus.callsOf(kScreenSaver, kScreenSaverPath, "UnInhibit");
    ASSERT_EQ(uninhibits.size(), 1u);
    EXPECT_EQ(uninhibits[0].value(0).toUInt(), 7u);
}

TEST_F(DesktopPowerTest, WithNobodyToTakeTheLockTheAssertionIsRefused) {
    EXPECT_FALSE(power()->createAssertion("PreventUserIdleSystemSleep", 255, "Vantrel: a script"));
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    EXPECT_FALSE(power()->createAssertion("", 255, "Vantrel: no type"));
}

TEST_F(DesktopPowerTest, OtherHoldersComeFromLogindsListAndOnlyIdleAndSleepLocksCount) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    std::vector<QDBusUnixFileDescriptor> held; // kept open: closing one ends that lock
    for (const auto& [what, why] : {std::pair{"sleep", "Updating the system"}, std::pair{"idle", "Playing a film"},
                                    std::pair{"handle-lid-switch", "Docked"}}) {
        const auto reply = bus.bus().call({kLogind, kLogindPath, "org.freedesktop.login1.Manager", "Inhibit",
                                           {what, "Player", why, "block"}});
        ASSERT_TRUE(reply);
        held.push_back(reply->first().value<QDBusUnixFileDescriptor>());
    }
    const auto records = power()->assertionsByProcess();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].type, "PreventSystemSleep");
    EXPECT_EQ((*records)[0].name, "Updating the system");
    EXPECT_EQ((*records)[1].type, "PreventUserIdleSystemSleep");
    EXPECT_EQ((*records)[1].name, "Playing a film");
    EXPECT_GT((*records)[1].pid, 0);
    EXPECT_FALSE((*records)[1].id);
}

TEST_F(DesktopPowerTest, WithoutLogindTheHoldersCantBeRead) { EXPECT_FALSE(power()->assertionsByProcess()); }

TEST_F(DesktopPowerTest, LowPowerModeIsThePowerSaverProfile) {
    EXPECT_FALSE(power()->lowPowerMode());
    ASSERT_TRUE(bus.startTemplate("power_profiles_daemon", "net.hadess.PowerProfiles", {{"ActiveProfile", "power-saver"}}));
    EXPECT_TRUE(power()->lowPowerMode());
}

TEST_F(DesktopPowerTest, NoPerProcessEnergyOnThisSystem) { EXPECT_FALSE(power()->processEnergyJoules(::getpid())); }

} // namespace

TEST_F(DesktopPowerTest, ChangesOfUpowersDisplayDeviceAreToldOnTheMainThread) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    const QString battery = addBattery("AddDischargingBattery", 50.0, 3600);
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "SetupDisplayDevice",
                            {2u, 2u, 50.0, 20.0, 40.0, 10.0, qlonglong(3600), qlonglong(0), true, "battery", 1u}));
    const QString display = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    std::unique_ptr<PowerSources> sources = power();
    int told = 0;
    std::optional<BatteryState> seen;
    const PowerObserverId id = sources->observePowerSource([&] {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++told;
        seen = sources->battery();
    });
    ASSERT_NE(id, 0u);
    // Lets the bus deliver whatever comes within `ms`.
    auto pump = [](int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    };
    auto setState = [&](const QString& path, uint state) {
        ASSERT_TRUE(bus.bus().call({kUpower, path, "org.freedesktop.DBus.Properties", "Set",
                                    {kDevice, "State", QVariant::fromValue(QDBusVariant(state))}}));
    };
    struct Case {
        const char* what;
        QString path;
        uint state;
        bool told;
    };
    const std::vector<Case> cases = {
        {"the adapter is plugged in: the display device charges", display, 1u, true},
        {"a single battery's own change is not the summary's", battery, 2u, false},
        {"unplugged again", display, 2u, true},
    };
    for (const Case& c : cases) {
        told = 0;
        setState(c.path, c.state);
        pump(c.told ? 0 : 400);
        if (c.told) {
            QDeadlineTimer deadline(5000);
            while (told == 0 && !deadline.hasExpired()) pump(20);
        }
        EXPECT_EQ(told > 0, c.told) << c.what;
        if (c.told) {
            ASSERT_TRUE(seen) << c.what;
            EXPECT_EQ(seen->isCharging, c.state == 1u) << c.what;
        }
    }
    // A burst of property changes (UPower sets them one by one) is told at most a few times, never per property.
    told = 0;
    ASSERT_TRUE(bus.control(kUpower, kUpowerPath, "SetupDisplayDevice",
                            {2u, 1u, 55.0, 22.0, 40.0, 10.0, qlonglong(0), qlonglong(1200), true, "battery", 1u}));
    pump(500);
    EXPECT_GE(told, 1);
    EXPECT_LT(told, 11);
    // Removed: nothing more.
    sources->removePowerObserver(id);
    told = 0;
    setState(display, 2u);
    pump(400);
    EXPECT_EQ(told, 0);
}

TEST_F(DesktopPowerTest, WithoutABusThereIsNoChangeNotice) {
    auto sources = makeDesktopPowerSources({"unix:path=/nonexistent/bus", QString()}, sysRoot);
    EXPECT_EQ(sources->observePowerSource([] {}), 0u);
}

namespace {
// Lets the bus deliver whatever comes until `done` or 5 s.
template <class Done>
bool pumpUntil(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
} // namespace

TEST_F(DesktopPowerTest, UpowersOnBatteryAndTheAdaptersOnlineAreToldAsPowerSourceChanges) {
    ASSERT_TRUE(bus.startTemplate("upower", kUpower));
    const QString ac = [&] {
        const auto reply = bus.control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"});
        return reply && !reply->isEmpty() ? reply->first().toString() : QString();
    }();
    ASSERT_FALSE(ac.isEmpty());
    std::unique_ptr<PowerSources> sources = power();
    int told = 0;
    const PowerObserverId id = sources->observePowerSource([&] { ++told; });
    ASSERT_NE(id, 0u);
    struct Case {
        const char* what;
        QString path, interface, property;
        QVariant value;
    };
    const std::vector<Case> cases = {
        {"UPower goes on battery", kUpowerPath, kUpower, "OnBattery", true},
        {"and back on line power", kUpowerPath, kUpower, "OnBattery", false},
        {"the adapter goes offline", ac, kDevice, "Online", false},
        {"and online", ac, kDevice, "Online", true},
    };
    for (const Case& c : cases) {
        told = 0;
        ASSERT_TRUE(bus.bus().call({kUpower, c.path, "org.freedesktop.DBus.Properties", "Set",
                                    {c.interface, c.property, QVariant::fromValue(QDBusVariant(c.value))}}))
            << c.what;
        EXPECT_TRUE(pumpUntil([&] { return told > 0; })) << c.what;
    }
    sources->removePowerObserver(id);
}

// logind's PrepareForSleep, sent by the mock as logind sends it around a suspend.
TEST_F(DesktopPowerTest, SleepAndWakeAreToldWithADelayLockHeldUntilTheHandlerRan) {
    ASSERT_TRUE(bus.startTemplate("logind", kLogind));
    std::unique_ptr<PowerSources> sources = power();
    const QString lock = QStringLiteral("sleep/Vantrel/Setting charging for sleep");
    std::vector<SystemPowerEvent> events;
    std::vector<bool> lockHeldDuring;
    const PowerObserverId id = sources->observeSystemPower([&](SystemPowerEvent e) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        events.push_back(e);
        lockHeldDuring.push_back(inhibitors().contains(lock));
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(inhibitors().contains(lock)); // listening holds the delay lock
    auto prepare = [&](bool start) {
        return bus.control(kLogind, kLogindPath, "EmitSignal",
                           {"org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                            QVariantList{QVariant::fromValue(QDBusVariant(start))}});
    };
    ASSERT_TRUE(prepare(true));
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0], SystemPowerEvent::willSleep);
    EXPECT_TRUE(lockHeldDuring[0]); // the machine waited for the handler
    EXPECT_TRUE(waitUntilNoInhibitors()); // then let go
    ASSERT_TRUE(prepare(false));
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1], SystemPowerEvent::hasPoweredOn);
    EXPECT_TRUE(inhibitors().contains(lock)); // taken again for the next sleep
    // The last listener gone: sleep waits for nobody.
    sources->removeSystemPowerObserver(id);
    EXPECT_TRUE(waitUntilNoInhibitors());
}

TEST_F(DesktopPowerTest, WithoutABusThereIsNoSleepNotice) {
    auto sources = makeDesktopPowerSources({"unix:path=/nonexistent/bus", QString()}, sysRoot);
    EXPECT_EQ(sources->observeSystemPower([](SystemPowerEvent) {}), 0u);
}
