// The engine against a private PulseAudio daemon: real threads, real server.

#include "platform/audio/pulse_audio_hardware.h"
#include "platform/audio/pulse_test_server.h"
#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/audio_apps.h"
#include "tools/audio_switcher/engine/route_coordinator.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <condition_variable>
#include <pulse/volume.h>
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
    std::optional<AudioSnapshot> awaitSnapshot(const std::function<bool(const AudioSnapshot&)>& test,
                                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        std::optional<AudioSnapshot> found;
        arrived.wait_for(lock, limit, [&] {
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

// A player on the private server: its stream is an app whose volume, mute and
// device the engine sets on the stream itself.
TEST_F(PulseEngineTest, AppSoundGoesThroughTheStreams) {
    QProcess player;
    player.setProcessEnvironment(server.environment());
    player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                           QStringLiteral("--property=application.id=com.example.player"),
                                           QStringLiteral("/dev/zero")});
    ASSERT_TRUE(player.waitForStarted(5000));
    struct StopPlayer {
        QProcess& p;
        ~StopPlayer() {
            p.kill(); // our own child, by its process id
            p.waitForFinished(5000);
        }
    } stopPlayer{player};

    // The stream shows up as a process object.
    std::optional<AudioProcessInfo> stream;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !stream && std::chrono::steady_clock::now() < deadline;) {
        for (const auto& info : AudioProcessInfo::list(*hw))
            if (info.bundleID == QStringLiteral("com.example.player") && info.isOutput) stream = info;
        if (!stream) awaitSnapshot([](const AudioSnapshot&) { return false; }, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->pid, std::int32_t(player.processId()));

    ThreadQueue appQueue{QStringLiteral("test.audio-switcher.apps")};
    AppAudioEngine engine(*hw, appQueue, 1);
    auto sinkInput = [&] {
        const auto doc = QJsonDocument::fromJson(server.pactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                                               QStringLiteral("sink-inputs")}));
        for (const auto& v : doc.array())
            if (v.toObject()[QStringLiteral("properties")].toObject()[QStringLiteral("application.id")].toString() ==
                QStringLiteral("com.example.player"))
                return v.toObject();
        return QJsonObject();
    };
    auto sinkName = [&](int index) {
        const auto doc = QJsonDocument::fromJson(server.pactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                                               QStringLiteral("sinks")}));
        for (const auto& v : doc.array())
            if (v.toObject()[QStringLiteral("index")].toInt() == index) return v.toObject()[QStringLiteral("name")].toString();
        return QString();
    };
    auto volumes = [](const QJsonObject& input) {
        std::vector<int> out;
        const auto vol = input[QStringLiteral("volume")].toObject();
        for (const char* side : {"front-left", "front-right"}) out.push_back(vol[QLatin1String(side)].toObject()[QStringLiteral("value")].toInt());
        return out;
    };

    AppAudioEngine::Wanted w;
    w.appID = QStringLiteral("com.example.player");
    w.processObjects = {stream->objectID};
    w.decision.mode = AppTapSession::Mode::process;
    w.decision.outputUID = QStringLiteral("beta");
    w.decision.parameters.gain = 0.5f;
    w.decision.parameters.balance = 0.5f;
    engine.apply({w});
    appQueue.sync([] {});
    auto input = sinkInput();
    EXPECT_EQ(sinkName(input[QStringLiteral("sink")].toInt()), QStringLiteral("beta"));
    EXPECT_EQ(volumes(input), (std::vector<int>{int(pa_sw_volume_from_linear(0.25)), int(pa_sw_volume_from_linear(0.5))}));
    EXPECT_FALSE(input[QStringLiteral("mute")].toBool());

    w.decision.mode = AppTapSession::Mode::mute;
    engine.apply({w});
    appQueue.sync([] {});
    EXPECT_TRUE(sinkInput()[QStringLiteral("mute")].toBool());

    engine.apply({});
    appQueue.sync([] {});
    input = sinkInput();
    EXPECT_FALSE(input[QStringLiteral("mute")].toBool());
    EXPECT_EQ(volumes(input), (std::vector<int>{65536, 65536}));
    EXPECT_EQ(sinkName(input[QStringLiteral("sink")].toInt()), QStringLiteral("alpha"));
}

TEST_F(PulseEngineTest, SpeakerGroupsAreCombinedSinks) {
    AudioAggregateDescription group;
    group.name = QStringLiteral("Both Rooms");
    group.uid = QStringLiteral("com.vantrel.Vantrel.group.1");
    group.mainSubDevice = QStringLiteral("alpha");
    group.subDevices = {QStringLiteral("alpha"), QStringLiteral("beta")};
    AudioObjectID device = 0;
    ASSERT_EQ(hw->createAggregateDevice(group, device), audio::noError);
    ASSERT_NE(device, 0u);
    QString name;
    EXPECT_EQ(hw->stringProperty(device, {audio::name, audio::scopeGlobal, audio::elementMain}, name), audio::noError);
    EXPECT_EQ(name, QStringLiteral("Both Rooms"));
    EXPECT_TRUE(server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains("com.vantrel.Vantrel.group.1"));
    EXPECT_EQ(hw->destroyAggregateDevice(device), audio::noError);
    EXPECT_FALSE(server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains("com.vantrel.Vantrel.group.1"));
    group.isPrivate = true;
    EXPECT_EQ(hw->createAggregateDevice(group, device), audio::unsupportedOperation);
}

} // namespace
} // namespace vantrel
