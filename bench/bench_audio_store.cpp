// Audio Control store figures on the simulated Mac in virtual time: one step
// of an app-volume drag with 200 stored apps and 40 setups; 1,000 output
// volume requests over one second against a device layer that takes 5 ms a
// write (how many writes reach it, and that the last value is the one kept);
// the intake of one snapshot of 32 devices with a microphone-mute record, 40
// setups with triggers and both priority lists.
#include "kit/base/virtual_main_loop.h"
#include "platform/audio/sim_audio.h"
#include "platform/core/user_defaults.h"
#include "platform/permissions/sim_system_permissions.h"
#include "tools/audio_switcher/engine/serial_queue.h"
#include "tools/audio_switcher/store/audio_control_store.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace vantrel;

nlohmann::json devices(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string uid = "dev" + std::to_string(i);
        nlohmann::json d = {{"uid", uid}, {"name", "Device " + std::to_string(i)}, {"transport", i % 3 ? "usb" : "bluetooth"}};
        if (i % 2 == 0) d["outputChannels"] = 2, d["output"] = {{"volume", 0.5}, {"volumeControl", "virtualMain"}};
        else d["inputChannels"] = 1, d["input"] = {{"volume", 0.5}, {"volumeControl", "main"}};
        list.push_back(d);
    }
    return {{"devices", list}, {"defaults", {{"output", "dev0"}, {"input", "dev1"}, {"effects", "dev0"}}},
            {"processes", {{{"pid", 10}, {"bundleId", "com.apple.Music"}, {"output", true}}}}};
}

AudioSwitcherSettings busySettings() {
    AudioSwitcherSettings s;
    for (int i = 0; i < 200; ++i) {
        AppAudioSettings app;
        app.name = QStringLiteral("App %1").arg(i);
        app.volume = 0.5f + float(i % 10) / 10.0f;
        app.adjustments = i;
        s.apps[QStringLiteral("com.example.app%1").arg(i)] = app;
    }
    for (int i = 0; i < 40; ++i) {
        AudioPreset p;
        p.name = QStringLiteral("Setup %1").arg(i);
        p.output = SavedDevice{QStringLiteral("dev%1").arg(i % 16 * 2), QStringLiteral("Device"), AudioTransport::usb, std::nullopt};
        p.input = SavedDevice{QStringLiteral("dev%1").arg(i % 16 * 2 + 1), QStringLiteral("Device"), AudioTransport::usb, std::nullopt};
        p.appliesWhenConnected = SavedDevice{QStringLiteral("away%1").arg(i), QStringLiteral("Away"), AudioTransport::usb, std::nullopt};
        p.appliesWhenAppOpens = QStringLiteral("com.example.trigger%1").arg(i);
        p.shortcut = KeyCombo{std::uint32_t(18 + i % 10), 0x100000ull | (i >= 10 ? 0x20000ull : 0), QStringLiteral("%1").arg(i)};
        s.presets.push_back(p);
    }
    for (int i = 0; i < 8; ++i) {
        s.devices.outputPriority.push_back({QStringLiteral("dev%1").arg(i * 2), QStringLiteral("Device"), AudioTransport::usb, std::nullopt});
        s.devices.inputPriority.push_back({QStringLiteral("dev%1").arg(i * 2 + 1), QStringLiteral("Device"), AudioTransport::usb, std::nullopt});
    }
    MicMuteRecord record;
    for (int i = 0; i < 8; ++i) record.changes.push_back({QStringLiteral("dev%1").arg(i * 2 + 1), QStringLiteral("Device"), 0.5f, std::nullopt});
    s.micMute = record;
    return s;
}

// A device layer that takes `seconds` of virtual time per write: its queue
// runs each piece of work that long after the previous one ended.
class SlowQueue final : public SerialQueue {
public:
    SlowQueue(VirtualMainLoop& loop, double seconds) : m_loop(loop), m_seconds(seconds) {}
    void async(std::function<void()> work) override {
        const double start = std::max(now(), m_freeAt);
        m_freeAt = start + m_seconds;
        m_loop.after(m_freeAt - now(), std::move(work));
    }
    void after(double seconds, std::function<void()> work) override { m_loop.after(seconds, std::move(work)); }
    void sync(const std::function<void()>& work) override { work(); }
    double now() const override { return m_loop.clock().uptime(); }

private:
    VirtualMainLoop& m_loop;
    double m_seconds;
    double m_freeAt = 0;
};

struct Rig {
    explicit Rig(int deviceCount, AudioSwitcherSettings settings, double writeSeconds = 0)
        : audio(&loop, devices(deviceCount)), queue(loop), slow(loop, writeSeconds),
          defaults(QVariantMap{{AudioSwitcherSettings::defaultsKey, settings.encode()}}) {
        audio.setNotifyInline(true);
        permissions.setSystemAudio(SystemAudioAccess::granted);
        AudioControlStore::Environment env;
        env.hardware = &audio;
        env.loop = &loop;
        env.defaults = &defaults;
        env.monitorQueue = &queue;
        env.engineQueue = &queue;
        env.routeQueue = writeSeconds > 0 ? static_cast<SerialQueue*>(&slow) : &queue;
        env.micQueue = &queue;
        env.permissions = &permissions;
        store = std::make_unique<AudioControlStore>(std::move(env));
        loop.advance(1.0);
    }
    VirtualMainLoop loop;
    SimAudio audio;
    LoopQueue queue;
    SlowQueue slow;
    MemoryUserDefaults defaults;
    SimSystemPermissions permissions;
    std::unique_ptr<AudioControlStore> store;
};

void AppVolumeDragStep(benchmark::State& state) {
    Rig rig(8, busySettings());
    const QString app = QStringLiteral("com.apple.Music");
    int step = 0;
    for (auto _ : state) {
        rig.store->setVolume(float(step++ % 200) / 100.0f, app);
        state.PauseTiming();
        rig.loop.runPending();
        state.ResumeTiming();
    }
}
BENCHMARK(AppVolumeDragStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void VolumeRequestsAgainstASlowDevice(benchmark::State& state) {
    double writes = 0, lastValue = 0;
    for (auto _ : state) {
        Rig rig(2, AudioSwitcherSettings{}, 0.005);
        for (int i = 1; i <= 1000; ++i) {
            rig.store->setVolume(float(i) / 1000.0f, AudioDirection::output);
            rig.loop.advance(0.001);
        }
        rig.loop.advance(1.0);
        writes = double(rig.store->levelWrites());
        lastValue = double(rig.store->snapshot().outputLevels.volume.value_or(-1));
    }
    state.counters["writes"] = writes;
    state.counters["last_value"] = lastValue;
}
BENCHMARK(VolumeRequestsAgainstASlowDevice)->Unit(benchmark::kMillisecond)->Iterations(3);

void SnapshotIntake(benchmark::State& state) {
    Rig rig(32, busySettings());
    AudioSnapshot snapshot = rig.store->snapshot();
    for (auto _ : state) {
        ++snapshot.generation;
        snapshot.outputLevels.volume = float(snapshot.generation % 100) / 100.0f;
        rig.store->handleSnapshot(snapshot);
        state.PauseTiming();
        rig.loop.runPending();
        state.ResumeTiming();
    }
}
BENCHMARK(SnapshotIntake)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
