#include "tools/audio_switcher/engine/audio_monitor.h"

#include "tools/audio_switcher/engine/audio_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct MonitorTest : ::testing::Test {
    testing::SimMachine m{Json{{"devices", {testing::speakers(), testing::microphone(),
                                            {{"uid", "hidden"}, {"name", "Hidden"}, {"outputChannels", 2}, {"hidden", true}}}},
                               {"defaults", {{"output", "spk"}, {"input", "mic"}, {"effects", "spk"}}}}};
    std::shared_ptr<ChangeSignal> changes = ChangeSignal::make(m.queue);
    std::shared_ptr<AudioMonitor> monitor = AudioMonitor::make(m.audio, changes, 0.04, m.queue);
    std::vector<AudioSnapshot> published;

    void SetUp() override {
        monitor->onSnapshot = [this](const AudioSnapshot& s) { published.push_back(s); };
    }
    void startAndSettle() {
        monitor->start();
        m.loop.runPending();
    }
};

TEST_F(MonitorTest, FirstSnapshotComesAtOnceWithoutHiddenDevices) {
    startAndSettle();
    ASSERT_EQ(published.size(), 1u);
    const AudioSnapshot& s = published.front();
    EXPECT_TRUE(s.isLoaded);
    EXPECT_EQ(s.generation, 1);
    ASSERT_EQ(s.devices.size(), 2u);
    EXPECT_EQ(s.defaults.at(AudioRoute::output), QStringLiteral("spk"));
    EXPECT_EQ(s.defaults.at(AudioRoute::input), QStringLiteral("mic"));
    EXPECT_FLOAT_EQ(*s.outputLevels.volume, 0.5f);
    EXPECT_FLOAT_EQ(*s.inputLevels.volume, 0.7f);
    EXPECT_EQ(monitor->watchedDevices().size(), 3u); // hidden devices are watched too
    EXPECT_EQ(monitor->registrations().size(), 5u + 3u * 9u);
}

TEST_F(MonitorTest, ABurstOfChangesGivesOneSnapshotAfterTheCoalesceDelay) {
    startAndSettle();
    for (int i = 0; i < 10; ++i) m.audio.setLevel(QStringLiteral("spk"), false, 0.1f * i, std::nullopt);
    m.loop.advance(0.039);
    EXPECT_EQ(published.size(), 1u);
    m.loop.advance(0.002);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published.back().generation, 2);
    EXPECT_FLOAT_EQ(*published.back().outputLevels.volume, 0.9f);
    m.loop.advance(1);
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(MonitorTest, StartStopAndRefreshAreIdempotentAndLateWorkIsDropped) {
    monitor->requestRefresh();
    m.loop.advance(1);
    EXPECT_TRUE(published.empty()); // stopped: nothing
    startAndSettle();
    monitor->start();
    m.loop.runPending();
    EXPECT_EQ(published.size(), 1u);
    m.audio.setLevel(QStringLiteral("spk"), false, 0.2f, std::nullopt); // schedules a refresh
    m.loop.runPending();
    monitor->stop();
    monitor->stop();
    EXPECT_TRUE(monitor->registrations().empty());
    m.loop.advance(1);
    EXPECT_EQ(published.size(), 1u); // the pending refresh came due and was dropped
}

TEST_F(MonitorTest, UnplugUnwatchesAndReplugWatchesAnew) {
    startAndSettle();
    const AudioObjectID old = *m.audio.objectID("mic");
    m.audio.unplug(QStringLiteral("mic"));
    m.loop.advance(0.05);
    EXPECT_EQ(monitor->watchedDevices().count(old), 0u);
    EXPECT_EQ(published.back().defaults.count(AudioRoute::input), 0u);
    EXPECT_EQ(published.back().inputLevels, LevelState::unread());
    m.audio.plug(testing::microphone());
    m.loop.advance(0.05);
    EXPECT_EQ(monitor->watchedDevices().count(*m.audio.objectID("mic")), 1u);
    EXPECT_EQ(published.back().devices.size(), 2u);
}

TEST_F(MonitorTest, AFailingDeviceListKeepsTheLastSnapshotAndTriesAgain) {
    startAndSettle();
    m.audio.setDeviceListFailure(-1);
    m.audio.setLevel(QStringLiteral("spk"), false, 0.3f, std::nullopt);
    m.loop.advance(0.5);
    EXPECT_EQ(published.size(), 1u); // no empty picture in between
    EXPECT_EQ(monitor->watchedDevices().size(), 3u);
    m.audio.setDeviceListFailure(0);
    m.loop.advance(0.05);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published.back().devices.size(), 2u);
}

TEST_F(MonitorTest, AServiceRestartRebuildsAndPublishesAtOnce) {
    startAndSettle();
    m.audio.setLevel(QStringLiteral("spk"), false, 0.3f, std::nullopt); // a refresh is pending
    m.audio.restartService();
    m.loop.runPending();
    EXPECT_EQ(published.size(), 2u);
    m.loop.advance(0.1);
    EXPECT_EQ(published.size(), 2u); // the old pending refresh was dropped
    EXPECT_EQ(monitor->registrations().size(), 5u + 3u * 9u);
    m.audio.setLevel(QStringLiteral("spk"), false, 0.4f, std::nullopt);
    m.loop.advance(0.05);
    EXPECT_EQ(published.size(), 3u);
}

TEST_F(MonitorTest, DefaultOnAHiddenDeviceLeavesTheRouteOut) {
    testing::SimMachine hidden(Json{{"devices", {{{"uid", "h"}, {"name", "H"}, {"outputChannels", 2}, {"hidden", true}}}},
                                    {"defaults", {{"output", "h"}}}});
    auto mon = AudioMonitor::make(hidden.audio, changes, 0.04, hidden.queue);
    std::optional<AudioSnapshot> got;
    mon->onSnapshot = [&](const AudioSnapshot& s) { got = s; };
    mon->start();
    hidden.loop.runPending();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->defaults.empty());
    EXPECT_EQ(got->outputLevels, LevelState::unread());
    mon->stop();
}

TEST(ChangeSignal, WakesEachWaiterOnce) {
    VirtualMainLoop loop;
    LoopQueue queue(loop);
    auto signal = ChangeSignal::make(queue);
    int a = 0, b = 0;
    signal->wait(1.0, [&] { ++a; });
    signal->wait(-5, [&] { ++b; });
    loop.runPending();
    loop.advance(0);
    EXPECT_EQ(b, 1); // a negative timeout is 0
    signal->signal();
    EXPECT_EQ(a, 1);
    loop.advance(2);
    EXPECT_EQ(a, 1); // the later expiry finds nothing
    EXPECT_EQ(signal->waiterCount(), 0u);
}

} // namespace
} // namespace vantrel
