#include "tools/battery_care/services/mobile_device_watcher.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct Rig {
    explicit Rig(const Json& section) : devices(section) {}
    std::unique_ptr<MobileDeviceWatcher> watch() {
        return std::make_unique<MobileDeviceWatcher>(devices, loop, [this](std::vector<MobileBattery> l) { lists.push_back(l); },
                                                     [](std::function<void()> work) { work(); });
    }
    SimMobileDevices devices;
    VirtualMainLoop loop;
    std::vector<std::vector<MobileBattery>> lists;
};

TEST(MobileDeviceWatcher, ReadsBatteriesHealthAndCyclesAndPublishesSortedByName) {
    Rig rig(Json{{"devices",
                  {{{"id", "b"}, {"name", "Zed's iPad"}, {"model", "iPad13,1"}, {"percent", 40}, {"designCapacity", 1000},
                    {"maxCapacity", 1100}, {"cycleCount", 12}},
                   {{"id", "a"}, {"refuses", true}, {"overWiFi", true}}}}});
    auto watcher = rig.watch();
    EXPECT_TRUE(rig.lists.empty()); // nothing on subscription
    rig.loop.advance(0);
    ASSERT_FALSE(rig.lists.empty());
    const auto& list = rig.lists.back();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Zed's iPad");
    EXPECT_EQ(list[0].health, 1.0); // capped
    EXPECT_EQ(list[0].cycles, 12);
    EXPECT_EQ(list[1].name, "iPhone"); // refused: published without a level
    EXPECT_TRUE(list[1].overWiFi);
    EXPECT_FALSE(list[1].percent);

    rig.devices.connect(Json{{"id", "c"}, {"name", "Amy's iPhone"}, {"percent", 90}, {"nominalCapacity", 800}, {"designCapacity", 1000}});
    rig.loop.advance(0);
    EXPECT_EQ(rig.lists.back().front().name, "Amy's iPhone");
    EXPECT_EQ(rig.lists.back().front().health, 0.8);
    rig.devices.disconnect("never-there");
    EXPECT_EQ(rig.lists.back().size(), 3u); // still published, unchanged

    // The subscription ends with the watcher.
    EXPECT_EQ(rig.devices.subscriberCount(), 1u);
    watcher.reset();
    EXPECT_EQ(rig.devices.subscriberCount(), 0u);
    const auto published = rig.lists.size();
    rig.devices.connect(Json{{"id", "d"}});
    rig.loop.advance(MobileDeviceWatcher::kRefreshPeriod);
    EXPECT_EQ(rig.lists.size(), published);
}

TEST(MobileDeviceWatcher, WithoutTheFrameworkStaysSilent) {
    Rig rig(Json{{"available", false}, {"devices", {{{"id", "a"}}}}});
    auto watcher = rig.watch();
    rig.loop.advance(MobileDeviceWatcher::kRefreshPeriod * 2);
    EXPECT_TRUE(rig.lists.empty());
    EXPECT_EQ(rig.devices.subscriberCount(), 0u);
}

} // namespace
} // namespace vantrel
