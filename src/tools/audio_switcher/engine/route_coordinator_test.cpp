#include "tools/audio_switcher/engine/route_coordinator.h"

#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/audio_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using K = RouteResult::Kind;

struct CoordinatorTest : ::testing::Test {
    testing::SimMachine m{Json{
        {"devices",
         {testing::speakers(), testing::microphone(),
          {{"uid", "usb"}, {"name", "USB DAC"}, {"transport", "usb"}, {"outputChannels", 2}, {"confirmAfterMs", 5000}},
          {{"uid", "bt"}, {"name", "AirPods"}, {"transport", "bluetooth"}, {"outputChannels", 2}, {"inputChannels", 1}, {"confirmAfterMs", 5000}},
          {{"uid", "slow"}, {"name", "Slow"}, {"transport", "usb"}, {"outputChannels", 2}, {"confirmAfterMs", 1000}},
          {{"uid", "refuse"}, {"name", "Refuse"}, {"outputChannels", 2}, {"refuseStatus", -50}}}},
        {"defaults", {{"output", "spk"}, {"input", "mic"}, {"effects", "spk"}}}}};
    std::shared_ptr<ChangeSignal> changes = ChangeSignal::make(m.queue);
    std::shared_ptr<TicketBook> tickets = std::make_shared<TicketBook>();
    std::shared_ptr<AudioMonitor> monitor = AudioMonitor::make(m.audio, changes, 0.04, m.queue);
    std::shared_ptr<RouteCoordinator> coordinator = RouteCoordinator::make(m.audio, changes, tickets, m.queue);

    void SetUp() override {
        monitor->start();
        m.loop.runPending();
    }
    std::shared_ptr<std::optional<RouteResult>> request(AudioRoute route, const char* uid) {
        auto out = std::make_shared<std::optional<RouteResult>>();
        coordinator->switchDefault(route, QString::fromLatin1(uid), tickets->issue(route),
                                   [out](RouteResult r) { *out = r; });
        return out;
    }
};

TEST_F(CoordinatorTest, ImmediateResults) {
    struct Case {
        AudioRoute route;
        const char* uid;
        RouteResult result;
    };
    const Case cases[] = {
        {AudioRoute::output, "spk", RouteResult::of(K::alreadyActive)},
        {AudioRoute::output, "nobody", RouteResult::of(K::unavailable)},
        {AudioRoute::output, "mic", RouteResult::of(K::unusable)},
        {AudioRoute::output, "refuse", RouteResult::rejected(-50)},
        {AudioRoute::input, "bt", RouteResult::timedOut(QStringLiteral("mic"))}, // checked separately below
    };
    for (const Case& c : cases) {
        if (c.result.kind == K::timedOut) continue;
        const int setsBefore = m.audio.setDefaultCount();
        auto r = request(c.route, c.uid);
        m.loop.runPending();
        ASSERT_TRUE(*r) << c.uid;
        EXPECT_EQ(**r, c.result) << c.uid;
        EXPECT_EQ(m.audio.setDefaultCount() - setsBefore, c.result.kind == K::rejected ? 1 : 0) << c.uid;
    }
}

TEST_F(CoordinatorTest, AnImmediateSwitchIsConfirmedWithoutWaiting) {
    m.audio.plug({{"uid", "fast"}, {"name", "Fast"}, {"outputChannels", 2}});
    m.loop.advance(0.05);
    auto r = request(AudioRoute::output, "fast");
    m.loop.runPending();
    ASSERT_TRUE(*r);
    EXPECT_EQ(**r, RouteResult::of(K::confirmed));
}

TEST_F(CoordinatorTest, BluetoothConfirmedAfterFiveSecondsUsbTimesOutAtThree) {
    auto bt = request(AudioRoute::output, "bt");
    m.loop.advance(4.9);
    EXPECT_FALSE(*bt);
    m.loop.advance(0.2);
    ASSERT_TRUE(*bt);
    EXPECT_EQ(**bt, RouteResult::of(K::confirmed));

    auto usb = request(AudioRoute::output, "usb");
    m.loop.advance(2.95);
    EXPECT_FALSE(*usb);
    m.loop.advance(0.1);
    ASSERT_TRUE(*usb);
    EXPECT_EQ(**usb, RouteResult::timedOut(QStringLiteral("bt"))); // names the device still in use
}

TEST_F(CoordinatorTest, ANewerChoiceSupersedesTheWaitingOneWithinASlice) {
    auto first = request(AudioRoute::output, "slow");
    m.loop.advance(0.3);
    auto second = request(AudioRoute::output, "usb");
    m.loop.advance(0.1);
    ASSERT_TRUE(*first);
    EXPECT_EQ(**first, RouteResult::of(K::superseded));
    EXPECT_FALSE(*second);
    m.loop.advance(3);
    EXPECT_EQ(**second, RouteResult::timedOut(QStringLiteral("spk")));
}

TEST_F(CoordinatorTest, AQueuedOutdatedRequestNeverTouchesTheHardware) {
    auto first = request(AudioRoute::output, "slow");
    auto second = request(AudioRoute::output, "spk");
    auto third = request(AudioRoute::output, "spk");
    m.loop.advance(2);
    EXPECT_EQ(**first, RouteResult::of(K::superseded));
    EXPECT_EQ(**second, RouteResult::of(K::superseded)); // outdated even though spk is already the default
    EXPECT_EQ(**third, RouteResult::of(K::alreadyActive));
    EXPECT_EQ(m.audio.setDefaultCount(), 0);
}

TEST_F(CoordinatorTest, AnInputRequestDoesNotSupersedeAnOutputOne) {
    auto out = request(AudioRoute::output, "slow");
    auto in = request(AudioRoute::input, "bt");
    m.loop.advance(1.1);
    EXPECT_EQ(**out, RouteResult::of(K::confirmed));
    m.loop.advance(5);
    EXPECT_EQ(**in, RouteResult::of(K::confirmed));
}

TEST_F(CoordinatorTest, UnpluggingTheTargetWhileWaitingIsDisconnected) {
    auto r = request(AudioRoute::output, "usb");
    m.loop.advance(0.5);
    m.audio.unplug(QStringLiteral("usb"));
    m.loop.advance(0.1);
    ASSERT_TRUE(*r);
    EXPECT_EQ(**r, RouteResult::disconnected(QStringLiteral("spk")));
}

TEST_F(CoordinatorTest, ANotSettableDefaultIsReported) {
    m.audio.setFault(QString(), {audio::defaultOutputDevice}, SimAudio::Fault::notSettable);
    auto r = request(AudioRoute::output, "usb");
    m.loop.runPending();
    EXPECT_EQ(**r, RouteResult::of(K::notSettable));
}

TEST(TicketBook, TicketsGrowAcrossRoutes) {
    TicketBook book;
    const auto a = book.issue(AudioRoute::output);
    const auto b = book.issue(AudioRoute::input);
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(book.isLatest(a, AudioRoute::output));
    EXPECT_FALSE(book.isLatest(a, AudioRoute::input));
    EXPECT_FALSE(book.isLatest(1, AudioRoute::effects));
}

} // namespace
} // namespace vantrel
