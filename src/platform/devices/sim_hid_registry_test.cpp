#include "platform/devices/sim_hid_registry.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QByteArray request(int device, int featureIndex, int function, QByteArray params = {}) {
    QByteArray r;
    r.append(char(0x11)).append(char(device)).append(char(featureIndex)).append(char(function * 16 + 0x0C));
    r.append(params);
    r.append(QByteArray(20 - r.size(), '\0'));
    return r;
}

// Sends one request and collects everything the device sends back.
std::vector<QByteArray> exchange(SimHidRegistry& registry, HidDevice& device, const QByteArray& r) {
    std::vector<QByteArray> replies;
    device.setInputReportHandler([&](const QByteArray& report) { replies.push_back(report); });
    EXPECT_TRUE(device.sendOutputReport(0x11, r));
    for (int i = 0; i < 10; ++i) registry.runLoop(0.02);
    return replies;
}

const char* kScenario = R"({
  "services": [
    {"properties": {"VendorID": 1133, "Product": "Unifying Receiver",
                    "DeviceUsagePairs": [{"DeviceUsagePage": 65280, "DeviceUsage": 2}]},
     "peers": {"1": {"name": "M720", "type": 3, "batteryStatus": [40, 0, 0]},
               "2": {"emptySlot": true},
               "3": {"silent": true}}},
    {"properties": {"VendorID": 1}, "opens": false}
  ]
})";

} // namespace

TEST(SimHidRegistry, LoadsServicesFromTheScenarioAndAsksForInputMonitoring) {
    SimHidRegistry registry(nlohmann::json::parse(kScenario));
    EXPECT_FALSE(registry.listenAccessGranted()) << "not granted until known";
    bool granted = true;
    registry.setListenAccessCheck([&] { return granted; });
    EXPECT_TRUE(registry.listenAccessGranted());
    granted = false;
    EXPECT_FALSE(registry.listenAccessGranted());
    auto services = registry.services();
    ASSERT_TRUE(services);
    ASSERT_EQ(services->size(), 2u);
    EXPECT_EQ((*services)[0].properties.value("Product").toString(), QStringLiteral("Unifying Receiver"));
    EXPECT_EQ((*services)[0].properties.value("VendorID").toInt(), 1133);
    EXPECT_EQ(registry.open((*services)[1]), nullptr);
    registry.setListingFails(true);
    EXPECT_FALSE(registry.services());
}

TEST(SimHidRegistry, AnswersHidPlusPlusLikeADevice) {
    SimHidRegistry registry(nlohmann::json::parse(kScenario));
    auto device = registry.open(registry.services()->front());
    ASSERT_TRUE(device);

    // Root: index of the battery status feature, 0 for a feature it lacks.
    auto replies = exchange(registry, *device, request(1, 0, 0, QByteArray::fromHex("1000")));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].left(5), QByteArray::fromHex("1101000c06"));
    replies = exchange(registry, *device, request(1, 0, 0, QByteArray::fromHex("1004")));
    EXPECT_EQ(replies[0].left(5), QByteArray::fromHex("1101000c00"));

    replies = exchange(registry, *device, request(1, 6, 0));
    EXPECT_EQ(replies[0].left(7), QByteArray::fromHex("1101060c280000"));

    // A feature index the device lacks is refused with a HID++ 2.0 error.
    replies = exchange(registry, *device, request(1, 9, 1));
    EXPECT_EQ(replies[0].left(5), QByteArray::fromHex("1101ff091c"));

    // An empty slot refuses with a HID++ 1.0 error; a silent one says nothing
    // and the registry's clock moves while the reader waits.
    replies = exchange(registry, *device, request(2, 0, 0, QByteArray::fromHex("1004")));
    EXPECT_EQ(replies[0].left(4), QByteArray::fromHex("10028f00"));
    const double before = registry.now();
    replies = exchange(registry, *device, request(3, 0, 0, QByteArray::fromHex("1004")));
    EXPECT_TRUE(replies.empty());
    EXPECT_NEAR(registry.now() - before, 0.2, 1e-9);

    device->close();
    EXPECT_EQ(registry.openDeviceCount(), 0);
    EXPECT_FALSE(device->sendOutputReport(0x11, request(1, 0, 0)));
}
