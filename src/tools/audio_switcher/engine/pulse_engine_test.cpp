// The engine against a private PulseAudio daemon: real threads, real server.

#include "platform/audio/pulse_audio_hardware.h"
#include "platform/audio/pulse_test_server.h"
#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/route_coordinator.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vantrel {
namespace {

struct PulseEngineTest : ::testing::Test {
    testing::PulseTestServer server{{QStringLiteral("module-null-sink sink_name=alpha sink_properties=device.description=Alpha"),
                                     QStringLiteral("module-null-sink sink_name=beta sink_properties=device.description=Beta")}};
    std::unique_ptr<PulseAudioHardware> hw;
    ThreadQueue monitorQueue{QStringLiteral("test.audio-switcher.hal")};
    ThreadQueue strand{QStringLiteral("test.audio-switcher.routes")};
    std::shared_ptr<ChangeSignal> changes = ChangeSignal::make(strand);
    std::shared_ptr<AudioMonitor> monitor;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<AudioSnapshot> snapshots;

    void SetUp() override {
        ASSERT_TRUE(server.ok());
        hw = PulseAudioHardware::connect(server.server(), 5);
        ASSERT_TRUE(hw);
        monitor = AudioMonitor::make(*hw, changes, 0.04, monitorQueue);
        monitor->onSnapshot = [this](const AudioSnapshot& s) {
            std::lock_guard lock(mutex);
            snapshots.push_back(s);
            arrived.notify_all();
        };
        monitor->start();
    }
    void TearDown() override {
        if (monitor) monitor->stop();
    }
    // Waits for a snapshot that satisfies `test` (the server answers in milliseconds).
    std::optional<AudioSnapshot> awaitSnapshot(const std::function<bool(const AudioSnapshot&)>& test) {
        std::unique_lock lock(mutex);
        std::optional<AudioSnapshot> found;
        arrived.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& s : snapshots)
                if (test(s)) found = s;
            return found.has_value();
        });
        return found;
    }
};

TEST_F(PulseEngineTest, SnapshotFollowsTheServerAndASwitchIsConfirmed) {
    auto first = awaitSnapshot([](const AudioSnapshot& s) { return s.devices.size() == 2; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->devices[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(first->defaults.at(AudioRoute::output), QStringLiteral("alpha"));

    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("alpha"), QStringLiteral("30%")});
    auto quieter = awaitSnapshot([](const AudioSnapshot& s) {
        return s.outputLevels.volume && std::abs(*s.outputLevels.volume - 0.3f) < 0.01f;
    });
    ASSERT_TRUE(quieter);
    EXPECT_EQ(quieter->outputLevels.volumeControl, VolumeControl::mainControl());

    auto tickets = std::make_shared<TicketBook>();
    auto coordinator = RouteCoordinator::make(*hw, changes, tickets, strand);
    std::mutex m;
    std::condition_variable done;
    std::optional<RouteResult> result;
    coordinator->switchDefault(AudioRoute::output, QStringLiteral("beta"), tickets->issue(AudioRoute::output),
                               [&](RouteResult r) {
                                   std::lock_guard lock(m);
                                   result = r;
                                   done.notify_all();
                               });
    {
        std::unique_lock lock(m);
        done.wait_for(lock, std::chrono::seconds(10), [&] { return result.has_value(); });
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, RouteResult::of(RouteResult::Kind::confirmed));
    EXPECT_EQ(server.pactl({QStringLiteral("get-default-sink")}).trimmed(), QByteArray("beta"));
    EXPECT_TRUE(awaitSnapshot([](const AudioSnapshot& s) { return s.defaults.count(AudioRoute::output) && s.defaults.at(AudioRoute::output) == QStringLiteral("beta"); }));
}

} // namespace
} // namespace vantrel
