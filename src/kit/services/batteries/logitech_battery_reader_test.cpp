#include "kit/services/batteries/logitech_battery_reader.h"

#include "platform/devices/sim_hid_registry.h"

#include <QVariantList>
#include <future>
#include <gtest/gtest.h>

using namespace vantrel;
using Kind = DeviceBattery::Kind;
using Reader = LogitechBatteryReader;

namespace {

QVariantMap pair(int page, int usage) {
    return {{QStringLiteral("DeviceUsagePage"), page}, {QStringLiteral("DeviceUsage"), usage}};
}

QVariantMap properties(const char* product, std::vector<QVariantMap> pairs, const char* serial = nullptr,
                       int vendor = 1133) {
    QVariantMap p;
    p.insert(QStringLiteral("VendorID"), vendor);
    if (product) p.insert(QStringLiteral("Product"), QString::fromUtf8(product));
    if (serial) p.insert(QStringLiteral("SerialNumber"), QString::fromUtf8(serial));
    QVariantList list;
    for (auto& m : pairs) list << m;
    p.insert(QStringLiteral("DeviceUsagePairs"), list);
    return p;
}

SimHidServiceScript directDevice(const char* product, bool keyboard, SimHidPeer peer, const char* serial = "SN1") {
    SimHidServiceScript s;
    std::vector<QVariantMap> pairs = {pair(0xFF43, 0x0202)};
    if (keyboard) pairs.push_back(pair(0x0001, 0x0006));
    else pairs.push_back(pair(0x0001, 0x0002));
    s.properties = properties(product, pairs, serial);
    s.properties.insert(QStringLiteral("ProductID"), 0xB023);
    s.peers[0xFF] = std::move(peer);
    return s;
}

SimHidServiceScript receiver(const char* product, const char* serial, std::map<int, SimHidPeer> slots) {
    SimHidServiceScript s;
    s.properties = properties(product, {pair(0xFF00, 0x0002), pair(0x0001, 0x0002)}, serial);
    s.peers = std::move(slots);
    return s;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

SimHidPeer unified(int charge, int flags, int status) {
    SimHidPeer p;
    p.unifiedBattery = bytes({charge, flags, status});
    return p;
}

SimHidPeer batteryStatus(int level, int status) {
    SimHidPeer p;
    p.batteryStatus = bytes({level, 0, status});
    return p;
}

Reader::Result scanWith(std::vector<SimHidServiceScript> scripts, bool listenAccess = true) {
    SimHidRegistry registry;
    registry.setListenAccessGranted(listenAccess);
    for (auto& s : scripts) registry.addService(std::move(s));
    auto result = Reader::scan(registry);
    EXPECT_EQ(registry.openDeviceCount(), 0) << "every channel is closed after the scan";
    return result;
}

int rootRequests(const SimHidRegistry& registry, int deviceIndex) {
    int n = 0;
    for (const QByteArray& r : registry.sentReports())
        if (std::uint8_t(r[1]) == deviceIndex && r[2] == 0) ++n;
    return n;
}

} // namespace

TEST(LogitechBatteryReader, KeyboardNeedsInputMonitoringBeforeItIsOpened) {
    SimHidPeer peer = unified(70, 0, 0);
    auto denied = scanWith({directDevice("MX Keys", true, peer)}, false);
    EXPECT_TRUE(denied.devices.empty());
    EXPECT_EQ(denied.needsInputMonitoring, std::vector<QString>{QStringLiteral("MX Keys")});

    auto granted = scanWith({directDevice("MX Keys", true, peer)}, true);
    EXPECT_TRUE(granted.needsInputMonitoring.empty());
    ASSERT_EQ(granted.devices.size(), 1u);
    const DeviceBattery& d = granted.devices[0];
    EXPECT_EQ(d.id, QStringLiteral("logi:SN1"));
    EXPECT_EQ(d.name, QStringLiteral("MX Keys"));
    EXPECT_EQ(d.kind, Kind::keyboard);
    EXPECT_EQ(d.percent, 70);
    EXPECT_EQ(d.isCharging, false);
    EXPECT_EQ(d.connection, DeviceBattery::Connection::bluetooth);
    EXPECT_EQ(d.vendorID, 1133);
    EXPECT_EQ(d.productID, 0xB023);
    EXPECT_TRUE(d.parts.empty());
}

TEST(LogitechBatteryReader, BatteryReadings) {
    struct Case {
        const char* what;
        SimHidPeer peer;
        bool listed;
        std::optional<int> level;
        bool charging;
    };
    SimHidPeer neither;
    neither.name = QByteArray("Silent");
    SimHidPeer both = unified(0, 0x08, 0);
    both.batteryStatus = bytes({20, 0, 0});
    const Case cases[] = {
        {"no battery feature", neither, false, std::nullopt, false},
        {"unified level from flags 0x04", unified(0, 0x04, 0), true, 60, false},
        {"unified level from flags 0x08", unified(0, 0x0C, 0), true, 100, false},
        {"unified level from flags 0x02", unified(0, 0x02, 0), true, 20, false},
        {"unified level from flags 0x01", unified(0, 0x01, 0), true, 5, false},
        {"unified byte 0 wins over flags", unified(42, 0x08, 1), true, 42, true},
        {"unified without level", unified(0, 0, 2), true, std::nullopt, true},
        {"unified charging status 3", unified(50, 0, 3), true, 50, true},
        {"unified charging status 4", unified(50, 0, 4), true, 50, false},
        {"unified over 100 uses flags", unified(101, 0, 0), true, std::nullopt, false},
        {"battery status charging 4", batteryStatus(30, 4), true, 30, true},
        {"battery status 5 is not charging", batteryStatus(30, 5), true, 30, false},
        {"battery status level 0", batteryStatus(0, 0), true, std::nullopt, false},
        {"battery status level over 100", batteryStatus(101, 1), true, std::nullopt, true},
        {"unified is asked first", both, true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = scanWith({directDevice("MX Master 3", false, c.peer)});
        ASSERT_EQ(result.devices.size(), c.listed ? 1u : 0u);
        if (!c.listed) continue;
        EXPECT_EQ(result.devices[0].kind, Kind::mouse);
        EXPECT_EQ(result.devices[0].percent, c.level);
        EXPECT_EQ(result.devices[0].isCharging, c.charging);
    }
}

TEST(LogitechBatteryReader, ReceiverSlots) {
    SimHidPeer named = unified(80, 0, 0);
    named.name = QByteArray("MX Anywhere 3");
    named.type = 3;
    SimHidPeer keyboard = batteryStatus(15, 1);
    keyboard.type = 0;
    keyboard.name = QByteArray("K380");
    SimHidPeer nameless = unified(55, 0, 0); // no name and type feature
    SimHidPeer empty;
    empty.emptySlot = true;
    auto result = scanWith({receiver("Unifying Receiver", "R123",
                                     {{1, named}, {2, empty}, {3, nameless}, {5, keyboard}})});
    ASSERT_EQ(result.devices.size(), 3u);
    EXPECT_EQ(result.devices[0].id, QStringLiteral("logi:R123:1"));
    EXPECT_EQ(result.devices[0].name, QStringLiteral("MX Anywhere 3"));
    EXPECT_EQ(result.devices[0].kind, Kind::mouse);
    EXPECT_EQ(result.devices[0].connection, DeviceBattery::Connection::receiver);
    EXPECT_EQ(result.devices[0].vendorID, std::nullopt);
    EXPECT_EQ(result.devices[0].productID, std::nullopt);
    EXPECT_EQ(result.devices[1].id, QStringLiteral("logi:R123:3"));
    EXPECT_EQ(result.devices[1].name, QStringLiteral("Logitech device 3"));
    EXPECT_EQ(result.devices[1].kind, Kind::other);
    EXPECT_EQ(result.devices[2].name, QStringLiteral("K380"));
    EXPECT_EQ(result.devices[2].kind, Kind::keyboard);
    EXPECT_EQ(result.devices[2].isCharging, true);

    // Without a serial number the ids are built from the product name, and
    // without a product name that is "Logitech device".
    auto noSerial = scanWith({receiver("Bolt Receiver", nullptr, {{2, unified(10, 0, 0)}})});
    ASSERT_EQ(noSerial.devices.size(), 1u);
    EXPECT_EQ(noSerial.devices[0].id, QStringLiteral("logi:Bolt Receiver:2"));
    auto noProduct = scanWith({receiver(nullptr, nullptr, {{4, unified(10, 0, 0)}})});
    ASSERT_EQ(noProduct.devices.size(), 1u);
    EXPECT_EQ(noProduct.devices[0].id, QStringLiteral("logi:Logitech device:4"));
}

TEST(LogitechBatteryReader, DeviceTypesGiveKinds) {
    const std::pair<int, Kind> table[] = {{0, Kind::keyboard}, {1, Kind::other}, {2, Kind::keyboard},
                                          {3, Kind::mouse},    {4, Kind::trackpad}, {5, Kind::mouse},
                                          {6, Kind::other},    {7, Kind::other},    {8, Kind::headphones},
                                          {9, Kind::other}};
    for (const auto& [type, kind] : table) {
        SimHidPeer peer = unified(50, 0, 0);
        peer.type = type;
        auto result = scanWith({receiver("R", "S", {{1, peer}})});
        ASSERT_EQ(result.devices.size(), 1u);
        EXPECT_EQ(result.devices[0].kind, kind) << "type " << type;
    }
}

TEST(LogitechBatteryReader, NamesAreReadInParts) {
    struct Case {
        const char* what;
        QByteArray name;
        std::optional<int> length;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"long name in two parts", QByteArray("Logitech MX Master 3S Mouse"), std::nullopt,
         QStringLiteral("Logitech MX Master 3S Mouse")},
        {"length 10 takes 10 bytes", QByteArray("Wireless Mouse M185"), 10, QStringLiteral("Wireless M")},
        {"all-zero part ends early", QByteArray("Short"), 40, QStringLiteral("Short")},
        {"invalid UTF-8 is replaced", QByteArray("M\xff" "5"), std::nullopt, QStringLiteral("M\uFFFD5")},
        {"empty name", QByteArray(), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHidRegistry registry;
        SimHidPeer peer;
        peer.name = c.name;
        peer.nameLength = c.length;
        SimHidServiceScript s = receiver("R", "S", {{1, peer}});
        registry.addService(s);
        auto channel = Reader::Channel::open(registry, registry.services()->front());
        ASSERT_TRUE(channel);
        EXPECT_EQ(channel->name(1), c.expected);
    }
}

TEST(LogitechBatteryReader, RequestsIgnoreOtherTrafficAndTimeOut) {
    SimHidRegistry registry;
    SimHidPeer chatty = unified(66, 0, 0);
    // A refusal for another feature index and an answer for another device
    // index arrive before every real answer.
    chatty.noise = {QByteArray::fromHex("1101ff3a0c02000000000000000000000000000000"),
                    QByteArray::fromHex("1102000c05000000000000000000000000000000"),
                    QByteArray::fromHex("2001000c08")};
    SimHidPeer silent;
    silent.silent = true;
    registry.addService(receiver("R", "S", {{1, chatty}, {2, silent}}));
    auto channel = Reader::Channel::open(registry, registry.services()->front());
    ASSERT_TRUE(channel);
    const auto reading = channel->battery(1);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->level, 66);

    const double before = registry.now();
    EXPECT_FALSE(channel->request(2, 0, 0, QByteArray::fromHex("1004")));
    EXPECT_NEAR(registry.now() - before, 0.6, 0.021);
}

TEST(LogitechBatteryReader, FeatureIndexesAreCachedPerSlot) {
    SimHidRegistry registry;
    SimHidPeer peer = unified(50, 0, 0);
    peer.name = QByteArray("Mouse");
    peer.type = 3;
    SimHidPeer empty;
    empty.emptySlot = true;
    registry.addService(receiver("R", "S", {{1, peer}, {2, empty}}));
    Reader::scan(registry);
    // Slot 1: unified battery and the name feature, each asked once; the
    // empty slot costs two root requests; absent slots refuse at once.
    EXPECT_EQ(rootRequests(registry, 1), 2);
    EXPECT_EQ(rootRequests(registry, 2), 2);
    EXPECT_EQ(rootRequests(registry, 6), 2);
    EXPECT_LT(registry.now(), 0.1) << "refusals end a request at once, without waiting for its deadline";
}

TEST(LogitechBatteryReader, SkipsWhatIsNotAHidPlusPlusInterface) {
    SimHidServiceScript otherVendor = directDevice("Other", false, unified(50, 0, 0));
    otherVendor.properties.insert(QStringLiteral("VendorID"), 0x05AC);
    SimHidServiceScript textVendor = directDevice("Text", false, unified(50, 0, 0));
    textVendor.properties.insert(QStringLiteral("VendorID"), QStringLiteral("1133"));
    SimHidServiceScript plain = directDevice("Plain", false, unified(50, 0, 0));
    plain.properties.insert(QStringLiteral("DeviceUsagePairs"),
                            QVariantList{pair(0x0001, 0x0002), QVariantMap{{QStringLiteral("DeviceUsagePage"), 0xFF43}}});
    SimHidServiceScript closed = directDevice("Closed", false, unified(50, 0, 0));
    closed.opens = false;
    SimHidServiceScript failing = directDevice("Failing", false, unified(50, 0, 0));
    failing.sendFails = true;
    SimHidServiceScript good = directDevice("Good", false, unified(50, 0, 0), nullptr);
    auto result = scanWith({otherVendor, textVendor, plain, closed, failing, good});
    ASSERT_EQ(result.devices.size(), 1u);
    EXPECT_EQ(result.devices[0].id, QStringLiteral("logi:Good"));

    SimHidRegistry broken;
    broken.addService(good);
    broken.setListingFails(true);
    EXPECT_EQ(Reader::scan(broken), Reader::Result{});
}

TEST(LogitechBatteryReader, ReadsOnItsOwnThread) {
    SimHidRegistry registry;
    registry.addService(directDevice("MX Master 3", false, unified(50, 0, 0)));
    std::promise<Reader::Result> promise;
    Reader::read(registry, [&](Reader::Result r) { promise.set_value(std::move(r)); });
    EXPECT_EQ(promise.get_future().get().devices.size(), 1u);
}
