#include "kit/services/batteries/device_battery_center.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/batteries/bluetooth_battery_reader.h"
#include "platform/devices/bluetooth_report.h"
#include "platform/devices/sim_hid_registry.h"
#include "platform/devices/sim_session_events.h"
#include "platform/process/process_runner.h"
#include "platform/sim/sim_mac.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <atomic>
#include <future>

using namespace vantrel;
using Kind = DeviceBattery::Kind;

namespace {

DeviceBattery device(const char* name, Kind kind, std::optional<int> percent = std::nullopt,
                     std::optional<int> vendor = std::nullopt, std::optional<int> product = std::nullopt) {
    DeviceBattery d;
    d.id = QStringLiteral("bt:") + QString::fromUtf8(name);
    d.name = QString::fromUtf8(name);
    d.kind = kind;
    d.percent = percent;
    d.vendorID = vendor;
    d.productID = product;
    return d;
}

// Readers that answer only when the test says so.
struct ManualReaders {
    std::vector<std::function<void(std::vector<DeviceBattery>)>> bluetooth;
    std::vector<std::function<void(LogitechBatteryReader::Result)>> logitech;

    DeviceBatteryCenter::Readers readers() {
        return {[this](auto done) { bluetooth.push_back(std::move(done)); },
                [this](auto done) { logitech.push_back(std::move(done)); }};
    }
    void finish(std::vector<DeviceBattery> bt = {}, LogitechBatteryReader::Result logi = {}) {
        ASSERT_FALSE(bluetooth.empty());
        ASSERT_FALSE(logitech.empty());
        auto b = std::move(bluetooth.front());
        auto l = std::move(logitech.front());
        bluetooth.erase(bluetooth.begin());
        logitech.erase(logitech.begin());
        b(std::move(bt));
        l(std::move(logi));
    }
};

struct CenterTest : ::testing::Test {
    VirtualMainLoop loop;
    SimSessionEvents events;
    ManualReaders manual;
    DeviceBatteryCenter center{loop, events, manual.readers()};

    void read(std::vector<DeviceBattery> bt = {}, LogitechBatteryReader::Result logi = {}) {
        center.refresh(0);
        manual.finish(std::move(bt), std::move(logi));
        loop.runPending();
    }
};

MobileBattery mobile(const char* id, const char* model, std::optional<int> percent, bool charging = false,
                     bool wifi = false) {
    return {QString::fromUtf8(id), QString::fromUtf8(id), QString::fromUtf8(model), percent, charging, wifi};
}

} // namespace

TEST_F(CenterTest, RefreshHonoursTheMaximumAge) {
    EXPECT_FALSE(center.updatedAt());
    center.refresh(30);
    EXPECT_TRUE(center.isReading());
    EXPECT_EQ(manual.bluetooth.size(), 1u);
    // Only one read at a time, whatever the age asked.
    center.refresh(0);
    EXPECT_EQ(manual.bluetooth.size(), 1u);
    manual.finish({device("Mouse", Kind::mouse, 50)});
    EXPECT_TRUE(center.isReading()) << "results are applied on the main thread";
    loop.runPending();
    EXPECT_FALSE(center.isReading());
    EXPECT_EQ(center.updatedAt(), loop.clock().now());
    ASSERT_EQ(center.accessories().size(), 1u);

    loop.advance(10);
    center.refresh(30);
    EXPECT_TRUE(manual.bluetooth.empty());
    loop.advance(30);
    center.refresh(30);
    EXPECT_EQ(manual.bluetooth.size(), 1u);
}

TEST_F(CenterTest, AWakeMakesTheNextRefreshRead) {
    read();
    loop.advance(60);
    events.post(SessionEvent::didWake);
    EXPECT_FALSE(center.updatedAt());
    EXPECT_TRUE(manual.bluetooth.empty()) << "the wake itself reads nothing";
    center.refresh(600);
    EXPECT_EQ(manual.bluetooth.size(), 1u);
}

TEST_F(CenterTest, ReadBuildsAccessoriesAnewAndReportsInputMonitoring) {
    LogitechBatteryReader::Result logi;
    logi.devices = {device("MX Master 3", Kind::mouse, 70)};
    logi.needsInputMonitoring = {QStringLiteral("MX Keys")};
    read({device("AirPods", Kind::earbuds, 90)}, logi);
    ASSERT_EQ(center.accessories().size(), 2u);
    EXPECT_EQ(center.needsInputMonitoring(), std::vector<QString>{QStringLiteral("MX Keys")});

    int changes = 0;
    QObject::connect(&center, &DeviceBatteryCenter::changed, [&] { ++changes; });
    loop.advance(1);
    read({device("AirPods", Kind::earbuds, 90)}, logi);
    // Only updatedAt moved (isReading went true and back): no list change.
    EXPECT_EQ(changes, 3);
    read();
    EXPECT_TRUE(center.accessories().empty()) << "a device that is gone drops out";
}

TEST_F(CenterTest, StopEmptiesListsButKeepsInputMonitoringAndDropsTheRunningRead) {
    LogitechBatteryReader::Result logi;
    logi.needsInputMonitoring = {QStringLiteral("K850")};
    read({device("Mouse", Kind::mouse, 50)}, logi);
    center.refresh(0);
    center.stop();
    EXPECT_FALSE(center.isReading());
    EXPECT_TRUE(center.accessories().empty());
    EXPECT_FALSE(center.updatedAt());
    EXPECT_EQ(center.needsInputMonitoring(), std::vector<QString>{QStringLiteral("K850")});

    // A read started after stop() is not disturbed by the late finish of the old one.
    center.refresh(0);
    EXPECT_TRUE(center.isReading());
    manual.finish({device("Old", Kind::mouse, 1)});
    loop.runPending();
    EXPECT_TRUE(center.isReading());
    EXPECT_TRUE(center.accessories().empty());
    manual.finish({device("New", Kind::mouse, 2)});
    loop.runPending();
    EXPECT_FALSE(center.isReading());
    ASSERT_EQ(center.accessories().size(), 1u);
    EXPECT_EQ(center.accessories()[0].name, QStringLiteral("New"));
}

TEST_F(CenterTest, AReadFinishingAfterTheCentreIsGoneIsDropped) {
    auto owned = std::make_unique<DeviceBatteryCenter>(loop, events, manual.readers());
    owned->refresh(0);
    owned.reset();
    EXPECT_EQ(events.observerCount(), 1u) << "only the fixture's centre still observes wakes";
    manual.finish({device("Mouse", Kind::mouse, 5)});
    loop.runPending();
    EXPECT_TRUE(center.accessories().empty());
}

TEST(DeviceBatteryCenterMerge, MatchesByIdentifiersOrByName) {
    auto travel = device("Travel Mouse ", Kind::mouse);
    auto hidTravel = device("travel mouse", Kind::mouse, 40);
    hidTravel.isCharging = true;
    auto merged = DeviceBatteryCenter::merge({hidTravel}, {travel});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].name, QStringLiteral("Travel Mouse "));
    EXPECT_EQ(merged[0].id, QStringLiteral("bt:Travel Mouse "));
    EXPECT_EQ(merged[0].percent, 40);
    EXPECT_EQ(merged[0].isCharging, true);

    // Both identifiers present: they decide, names are ignored.
    auto btMaster = device("MX Master 3", Kind::other, 80, 1133, 0xB023);
    auto logiMaster = device("Logitech MX Master", Kind::mouse, 20, 1133, 0xB023);
    logiMaster.isCharging = false;
    merged = DeviceBatteryCenter::merge({logiMaster}, {btMaster});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].percent, 80) << "its own level stays";
    EXPECT_EQ(merged[0].kind, Kind::mouse) << "kind other takes the incoming kind";
    EXPECT_EQ(merged[0].isCharging, false);

    auto otherProduct = device("MX Master 3", Kind::mouse, 20, 1133, 0x4082);
    EXPECT_EQ(DeviceBatteryCenter::merge({otherProduct}, {btMaster}).size(), 2u);
    auto noIDs = device("mx master 3", Kind::mouse, 20);
    EXPECT_EQ(DeviceBatteryCenter::merge({noIDs}, {btMaster}).size(), 1u);
}

TEST(DeviceBatteryCenterMerge, PartsKeepTheirLevelsAndIncomingDevicesComplete) {
    auto buds = device("Buds", Kind::earbuds);
    buds.parts = {{QStringLiteral("Left"), 50}};
    auto merged = DeviceBatteryCenter::merge({device("buds", Kind::headphones, 10)}, {buds});
    EXPECT_EQ(merged[0].percent, std::nullopt);
    EXPECT_EQ(merged[0].kind, Kind::earbuds);

    // Two incoming devices matching one known device both complete it; an
    // appended device can be matched by later ones.
    auto a = device("Pad", Kind::other);
    merged = DeviceBatteryCenter::merge({device("pad", Kind::keyboard, 30), device("PAD", Kind::mouse, 60),
                                         device("New", Kind::other), device("new", Kind::mouse, 9)},
                                        {a});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].percent, 30);
    EXPECT_EQ(merged[0].kind, Kind::keyboard);
    EXPECT_EQ(merged[1].name, QStringLiteral("New"));
    EXPECT_EQ(merged[1].percent, 9);
    EXPECT_EQ(merged[1].kind, Kind::mouse);
}

TEST(DeviceBatteryCenterMobile, OwnDevicesBecomeBatteries) {
    struct Case {
        MobileBattery mobile;
        Kind kind;
        std::optional<bool> charging;
        DeviceBattery::Connection connection;
    };
    const Case cases[] = {
        {mobile("A", "iPad13,1", 50, true), Kind::tablet, true, DeviceBattery::Connection::cable},
        {mobile("B", "Watch6,2", 20, false, true), Kind::watch, false, DeviceBattery::Connection::wifi},
        {mobile("C", "iPhone15,2", 70), Kind::phone, false, DeviceBattery::Connection::cable},
        {mobile("D", "", 70), Kind::phone, false, DeviceBattery::Connection::cable},
        {mobile("E", "iPhone15,2", std::nullopt, true), Kind::phone, std::nullopt, DeviceBattery::Connection::cable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile.id.toStdString());
        const DeviceBattery d = DeviceBatteryCenter::deviceBattery(c.mobile);
        EXPECT_EQ(d.id, QStringLiteral("mobile:") + c.mobile.id);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.isCharging, c.charging);
        EXPECT_EQ(d.connection, c.connection);
        EXPECT_EQ(d.percent, c.mobile.percent);
    }
}

TEST_F(CenterTest, OwnWatcherOrBatteryCareProvider) {
    int made = 0;
    std::function<void(std::vector<MobileBattery>)> deliver;
    std::weak_ptr<void> handle;
    MobileDeviceWatching watching{[] { return true; }, [&](auto onChange) {
                                      ++made;
                                      deliver = std::move(onChange);
                                      auto h = std::make_shared<int>(0);
                                      handle = h;
                                      return std::shared_ptr<void>(h);
                                  }};
    DeviceBatteryCenter watched(loop, events, manual.readers(), watching);
    watched.batteryCareDevices = [] { return std::vector<MobileBattery>{mobile("care", "iPhone", 40)}; };
    watched.startMobileWatcher();
    EXPECT_EQ(made, 0);
    ASSERT_EQ(watched.mobileBatteries().size(), 1u);
    EXPECT_EQ(watched.mobileBatteries()[0].id, QStringLiteral("mobile:care"));

    watched.batteryCareDevices = nullptr;
    watched.startMobileWatcher();
    watched.startMobileWatcher();
    EXPECT_EQ(made, 1);
    deliver({mobile("own", "iPad8,1", 10)});
    EXPECT_EQ(watched.ownMobileDevices().size(), 1u);
    watched.stop();
    EXPECT_TRUE(watched.ownMobileDevices().empty());
    EXPECT_TRUE(handle.expired()) << "stop() drops the watcher";

    MobileDeviceWatching unavailable{[] { return false; }, watching.makeWatcher};
    DeviceBatteryCenter without(loop, events, manual.readers(), unavailable);
    without.startMobileWatcher();
    EXPECT_FALSE(without.hasOwnMobileWatcher());
    EXPECT_EQ(made, 1);
}

// Earbuds with left, right and case from the Bluetooth report, a receiver
// with two devices over HID++ and an own iPhone, through the real readers on
// their own threads.
TEST(DeviceBatteryCenterScenario, ShowsEveryDeviceWithItsLevelText) {
    const auto scenario = nlohmann::json::parse(R"({
      "bluetooth": {"SPBluetoothDataType": [{"device_connected": [
        {"Jo's AirPods Pro": {"device_address": "11:22:33:44:55:66", "device_minorType": "Headphones",
          "device_batteryLevelLeft": "80%", "device_batteryLevelRight": "75%", "device_batteryLevelCase": "60%",
          "device_vendorID": "0x004C", "device_productID": "0x2014"}},
        {"MX Master 3": {"device_address": "AA:AA:AA:AA:AA:AA", "device_minorType": "Mouse",
          "device_vendorID": "0x046D", "device_productID": "0xB023"}}]}]},
      "hidDevices": {"services": [
        {"properties": {"VendorID": 1133, "ProductID": 45091, "Product": "MX Master 3", "SerialNumber": "M1",
                        "DeviceUsagePairs": [{"DeviceUsagePage": 65347, "DeviceUsage": 514}]},
         "peers": {"255": {"unifiedBattery": [45, 0, 2]}}},
        {"properties": {"VendorID": 1133, "Product": "Unifying Receiver", "SerialNumber": "R9",
                        "DeviceUsagePairs": [{"DeviceUsagePage": 65280, "DeviceUsage": 2}]},
         "peers": {"1": {"name": "M720 Triathlon", "type": 3, "batteryStatus": [30, 0, 0]},
                   "2": {"name": "K780", "type": 0, "unifiedBattery": [0, 8, 0]}}}]}
    })");
    VirtualMainLoop loop;
    SimSessionEvents events;
    ProcessRunner runner;
    installBluetoothProfilerStandIn(runner, scenario["bluetooth"]);
    ProfilerBluetoothReport report(runner);
    SimHidRegistry registry(scenario["hidDevices"]);
    registry.setListenAccessGranted(true);
    // The real readers, with a signal when both have delivered.
    auto readers = DeviceBatteryCenter::systemReaders(report, registry);
    std::promise<void> bluetoothDone, logitechDone;
    DeviceBatteryCenter::Readers watched{
        [&](auto done) { readers.bluetooth([&, done](auto list) { done(std::move(list)); bluetoothDone.set_value(); }); },
        [&](auto done) { readers.logitech([&, done](auto result) { done(std::move(result)); logitechDone.set_value(); }); }};
    DeviceBatteryCenter center(loop, events, watched);
    center.batteryCareDevices = [] { return std::vector<MobileBattery>{mobile("P1", "iPhone15,2", 64)}; };

    center.refresh(30);
    bluetoothDone.get_future().wait();
    logitechDone.get_future().wait();
    loop.runPending();
    ASSERT_FALSE(center.isReading());

    std::vector<std::tuple<QString, QString, QString>> shown;
    for (const DeviceBattery& d : center.mobileBatteries())
        shown.emplace_back(d.name, kindLabel(d.kind), d.percentText().value_or(QString()));
    const std::vector<std::tuple<QString, QString, QString>> expected = {
        {"M720 Triathlon", "Mouse", "30%"},
        {"MX Master 3", "Mouse", "45%"},
        {"K780", "Keyboard", "100%"},
        {"Jo's AirPods Pro", "Earbuds", "L 80% · R 75% · Case 60%"},
        {"P1", "iPhone", "64%"},
    };
    EXPECT_EQ(shown, expected);
    const auto all = center.mobileBatteries();
    EXPECT_EQ(all[1].id, QStringLiteral("bt:AA:AA:AA:AA:AA:AA")) << "the HID++ mouse merged into its Bluetooth entry";
    EXPECT_EQ(all[1].isCharging, true);
    EXPECT_EQ(all[0].id, QStringLiteral("logi:R9:1"));
}

// The app's built-in simulated Mac: earbuds with three levels, a keyboard and
// a receiver with two devices.
TEST(DeviceBatteryCenterScenario, TheBuiltInScenarioShowsItsDevices) {
    const nlohmann::json scenario = SimMac::builtInScenario();
    ProcessRunner runner;
    installBluetoothProfilerStandIn(runner, scenario["bluetooth"]);
    ProfilerBluetoothReport report(runner);
    SimHidRegistry registry(scenario["hidDevices"]);
    LogitechBatteryReader::Result logitech = LogitechBatteryReader::scan(registry);
    std::vector<DeviceBattery> shown = DeviceBatteryCenter::merge(logitech.devices, BluetoothBatteryReader::readNow(report));
    sortForDisplay(shown);

    std::vector<std::pair<QString, QString>> texts;
    for (const DeviceBattery& d : shown) texts.emplace_back(d.name, d.percentText().value_or(QString()));
    const std::vector<std::pair<QString, QString>> expected = {
        {"MX Master 3", "45%"},
        {"MX Keys", "60%"},
        {"Magic Keyboard", "92%"},
        {"AirPods Pro", "L 80% · R 75% · Case 60%"},
    };
    EXPECT_EQ(texts, expected);
}

namespace {

// A profiler run that lasts until the test lets it end.
struct HeldReport : BluetoothReport {
    std::promise<void> started;
    std::shared_future<void> release;
    std::atomic<bool> finished{false};
    QByteArray read(double) override {
        started.set_value();
        release.wait();
        finished = true;
        return {};
    }
};

// Session events that let the held read go as soon as the centre starts going away.
struct ReleasingEvents : SessionEvents {
    std::function<void()> onRemove;
    SessionObserverToken observe(SessionEvent, std::function<void()>) override { return 1; }
    void removeObserver(SessionObserverToken) override {
        if (onRemove) onRemove();
    }
    double secondsSinceLastInput() const override { return 0; }
};

} // namespace

// At quit the centre goes before the platform: a read still under way must
// be over by then, or it reads a report that is gone.
TEST(DeviceBatteryCenterShutdown, AReadUnderWayEndsBeforeTheCentreIsGone) {
    VirtualMainLoop loop;
    auto report = std::make_unique<HeldReport>();
    auto registry = std::make_unique<SimHidRegistry>();
    std::promise<void> release;
    report->release = release.get_future().share();
    ReleasingEvents events;
    events.onRemove = [&] { release.set_value(); };

    auto center = std::make_unique<DeviceBatteryCenter>(loop, events,
                                                        DeviceBatteryCenter::systemReaders(*report, *registry));
    center->refresh(0);
    report->started.get_future().wait();
    center.reset();
    EXPECT_TRUE(report->finished);
    report.reset();
    registry.reset();
    loop.runPending(); // the late result finds no centre and is dropped
}
