#include "kit/services/touch/trackpad_monitor.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/devices/sim_session_events.h"
#include "platform/input/sim_multitouch.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct MonitorTest : ::testing::Test {
    VirtualMainLoop loop;
    SimSessionEvents session;
    SimMultitouch sim{loop, Json{{"trackpads", Json::array({Json{{"id", 1}, {"builtIn", true}}})}}, Json()};
    MultitouchBridge bridge{&sim};
    TrackpadMonitor monitor{bridge, loop, &sim, &session};
    int handled = 0;
    int notified = 0;
    void SetUp() override {
        monitor.changeHandlers.push_back([this] { ++handled; });
        QObject::connect(&monitor, &TrackpadMonitor::devicesChanged, [this] { ++notified; });
    }
};

TEST_F(MonitorTest, ABurstOfDeviceNoticesLeadsToOneRefreshAfterTheLast) {
    ASSERT_EQ(monitor.devices().size(), 1u);
    sim.plug({.id = 2, .builtIn = false});
    loop.advance(0.5);
    sim.unplug(1);
    loop.advance(0.7);
    EXPECT_EQ(handled, 0);
    loop.advance(0.2);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(monitor.devices().size(), 1u);
    EXPECT_EQ(monitor.devices()[0].id, 2u);
    EXPECT_EQ(monitor.summary(), QStringLiteral("Magic Trackpad"));
}

TEST_F(MonitorTest, AWakeRefreshesAfterASecondAndAHalfWithoutNotifyingWhenNothingChanged) {
    session.post(SessionEvent::didWake);
    loop.advance(1.4);
    EXPECT_EQ(handled, 0);
    loop.advance(0.1);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(notified, 0);
}

TEST_F(MonitorTest, ADeviceNoticeSoonAfterAWakeLeadsToASingleRefresh) {
    session.post(SessionEvent::didWake);
    loop.advance(1.0);
    sim.plug({.id = 2, .builtIn = false});
    loop.advance(0.8);
    EXPECT_EQ(handled, 1);
    loop.advance(5);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(monitor.devices().size(), 2u);
    EXPECT_EQ(monitor.summary(), QLocale().createSeparatedList({QStringLiteral("Built-in Trackpad"), QStringLiteral("Magic Trackpad")}));
}

} // namespace
} // namespace vantrel
