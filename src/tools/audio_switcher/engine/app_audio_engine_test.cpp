#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/audio_apps.h"

#include "tools/audio_switcher/engine/audio_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::SimMachine;
using Mode = AppTapSession::Mode;

// ---- Owners and apps ----

struct FakeSystem {
    std::map<std::int32_t, std::int32_t> responsible;
    std::map<std::int32_t, WorkspaceApp> apps;
    std::map<std::int32_t, QString> paths;
    int lookups = 0;
    AudioOwnerSources sources() {
        AudioOwnerSources s;
        s.responsiblePID = [this](std::int32_t pid) -> std::optional<std::int32_t> {
            auto it = responsible.find(pid);
            return it == responsible.end() ? std::nullopt : std::optional(it->second);
        };
        s.runningApp = [this](std::int32_t pid) -> std::optional<WorkspaceApp> {
            ++lookups;
            auto it = apps.find(pid);
            return it == apps.end() ? std::nullopt : std::optional(it->second);
        };
        s.executablePath = [this](std::int32_t pid) -> std::optional<QString> {
            auto it = paths.find(pid);
            return it == paths.end() ? std::nullopt : std::optional(it->second);
        };
        return s;
    }
};

WorkspaceApp app(std::int32_t pid, const char* bundle, const char* name, ActivationPolicy policy = ActivationPolicy::regular) {
    WorkspaceApp a;
    a.pid = pid;
    a.bundleIdentifier = QString::fromLatin1(bundle);
    a.name = QString::fromLatin1(name);
    a.bundlePath = QStringLiteral("/Applications/") + a.name + QStringLiteral(".app");
    a.activationPolicy = policy;
    return a;
}

TEST(AudioOwners, ResolveTable) {
    FakeSystem sys;
    sys.apps[100] = app(100, "com.browser", "Browser");
    sys.responsible[101] = 100; // a renderer
    sys.apps[200] = app(200, "com.agent", "", ActivationPolicy::prohibited);
    sys.apps[300] = app(300, "com.bg", "BG", ActivationPolicy::prohibited);
    sys.responsible[301] = 300;
    sys.paths[400] = QStringLiteral("/usr/bin/afplay");
    struct Case {
        std::int32_t pid;
        std::optional<QString> reported;
        std::optional<AudioProcessOwner> owner;
    };
    const Case cases[] = {
        {101, std::nullopt, AudioProcessOwner{"com.browser", "Browser", QStringLiteral("com.browser"), QStringLiteral("/Applications/Browser.app")}},
        {200, std::nullopt, AudioProcessOwner{"com.agent", "com.agent", QStringLiteral("com.agent"), QStringLiteral("/Applications/.app")}},
        {301, QStringLiteral("com.vendor.helper"), AudioProcessOwner{"com.vendor.helper", "helper", QStringLiteral("com.vendor.helper"), std::nullopt}},
        {500, QStringLiteral("..."), AudioProcessOwner{"...", "...", QStringLiteral("..."), std::nullopt}},
        {400, std::nullopt, AudioProcessOwner{"/usr/bin/afplay", "afplay", std::nullopt, QStringLiteral("/usr/bin/afplay")}},
        {401, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioProcessOwner::resolve(c.pid, c.reported, sys.sources()), c.owner) << c.pid;
}

TEST(AudioOwners, AppsGroupProcessesAndSkipOurOwn) {
    FakeSystem sys;
    sys.apps[100] = app(100, "com.browser", "Browser");
    sys.responsible[101] = 100;
    sys.responsible[102] = 100;
    AudioOwnerResolver resolver(sys.sources());
    const std::vector<AudioProcessInfo> list = {
        {50, 101, QStringLiteral("com.browser.renderer"), false, false},
        {51, 102, QStringLiteral("com.browser.gpu"), true, false},
        {52, 103, QStringLiteral("com.tool"), false, true},
        {53, 999, QStringLiteral("com.vantrel.Vantrel"), true, false},
        {54, 104, std::nullopt, true, false}, // no owner at all
        {55, 101, QStringLiteral("com.browser.renderer"), false, false},
    };
    auto apps = resolver.apps(list, 999);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].id, QStringLiteral("com.browser"));
    EXPECT_EQ(apps[0].processObjects, (std::vector<AudioObjectID>{50, 51, 55}));
    EXPECT_EQ(apps[0].pids, (std::vector<std::int32_t>{101, 102, 101}));
    EXPECT_EQ(apps[0].bundleIDs, (std::vector<QString>{"com.browser.renderer", "com.browser.gpu"}));
    EXPECT_TRUE(apps[0].isPlaying);
    EXPECT_FALSE(apps[0].isUsingMicrophone);
    EXPECT_EQ(apps[1].name, QStringLiteral("tool"));
    EXPECT_TRUE(apps[1].isUsingMicrophone);
    // Found owners are kept; a process without one is asked again.
    EXPECT_EQ(resolver.cachedOwners(), 3u);
    sys.apps[100].name = QStringLiteral("Renamed");
    sys.paths[104] = QStringLiteral("/bin/late");
    apps = resolver.apps(list, 999);
    EXPECT_EQ(apps[0].name, QStringLiteral("Browser"));
    EXPECT_EQ(apps.size(), 3u);
}

TEST(AudioOwners, ProcessListReadsTheHardware) {
    SimMachine m({{"devices", {testing::speakers()}},
                  {"processes",
                   {{{"pid", 10}, {"bundleId", "com.a"}, {"output", true}},
                    {{"pid", 0}, {"bundleId", "com.zero"}},
                    {{"pid", 11}, {"bundleId", ""}, {"input", true}}}}});
    auto list = AudioProcessInfo::list(m.audio);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (AudioProcessInfo{*m.audio.processObject(10), 10, QStringLiteral("com.a"), true, false}));
    EXPECT_EQ(list[1], (AudioProcessInfo{*m.audio.processObject(11), 11, std::nullopt, false, true}));
    m.audio.setSystemVersion(QStringLiteral("14.2")); // process objects come with 14.4
    EXPECT_TRUE(AudioProcessInfo::list(m.audio).empty());
}

// ---- Planning ----

TEST(AppTapPlan, DecisionTable) {
    using Inputs = AppTapPlan::Inputs;
    auto base = [] {
        Inputs in;
        in.defaultOutput = QStringLiteral("spk");
        in.connectedOutputs = {QStringLiteral("spk"), QStringLiteral("tv")};
        in.isPlaying = true;
        return in;
    };
    auto settings = [](auto change) {
        AppAudioSettings s;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        Inputs in;
        std::optional<Mode> mode;
        float gain = 1;
        double ramp = 0.01;
        const char* output = "spk";
    };
    std::vector<Case> cases;
    {
        Inputs in = base();
        in.defaultOutput.reset();
        in.settings = settings([](auto& s) { s.isMuted = true; });
        cases.push_back({"no default output", in, std::nullopt});
    }
    {
        Inputs in = base();
        in.options.allMuted = true;
        in.isPlaying = false;
        cases.push_back({"all muted, not playing", in, Mode::mute, 0});
    }
    cases.push_back({"untouched, meters hidden", base(), std::nullopt});
    {
        Inputs in = base();
        in.metersVisible = true;
        cases.push_back({"meters shown", in, Mode::meter});
        in.options.showsMeters = false;
        cases.push_back({"meters off", in, std::nullopt});
    }
    {
        Inputs in = base();
        in.settings = settings([](auto& s) { s.volume = 1.0f; });
        cases.push_back({"volume exactly 1", in, std::nullopt});
        in.settings = settings([](auto& s) { s.volume = 0.999f; });
        cases.push_back({"volume 0.999", in, Mode::process, 0.999f});
        in.settings = settings([](auto& s) { s.eq.isOn = true, s.eq.gains = std::vector<float>(10, 0.04f); });
        cases.push_back({"flat equaliser", in, std::nullopt});
        in.settings = settings([](auto& s) { s.outputUID = QStringLiteral("gone"); });
        cases.push_back({"output not connected", in, std::nullopt});
        in.settings = settings([](auto& s) { s.outputUID = QStringLiteral("tv"); });
        cases.push_back({"other output", in, Mode::process, 1, 0.01, "tv"});
        in.settings = settings([](auto& s) { s.isMuted = true; });
        in.isPlaying = false;
        cases.push_back({"muted app not playing", in, Mode::mute, 0});
    }
    {
        Inputs in = base();
        in.isDucked = true;
        in.options.duckLevel = 0.3f;
        cases.push_back({"ducked without settings", in, Mode::process, 0.3f, 0.3});
        in.settings = settings([](auto& s) { s.volume = 0.5f; });
        cases.push_back({"ducked with settings", in, Mode::process, 0.15f, 0.3});
    }
    {
        Inputs in = base();
        in.options.ducksDuringCalls = true;
        in.keepsTap = true;
        cases.push_back({"keeps tap", in, Mode::process, 1, 0.3});
    }
    for (const Case& c : cases) {
        const auto d = AppTapPlan::decide(c.in);
        ASSERT_EQ(d.has_value(), c.mode.has_value()) << c.what;
        if (!d) continue;
        EXPECT_EQ(d->mode, *c.mode) << c.what;
        EXPECT_FLOAT_EQ(d->parameters.gain, c.gain) << c.what;
        EXPECT_DOUBLE_EQ(d->parameters.rampSeconds, c.ramp) << c.what;
        EXPECT_EQ(d->outputUID, QString::fromLatin1(c.output)) << c.what;
        EXPECT_FALSE(d->parameters.correction) << c.what;
    }
}

// ---- Engine ----

struct EngineTest : ::testing::Test {
    SimMachine m{{{"devices", {testing::speakers(), testing::device("tv", "hdmi", 2, 0)}},
                  {"defaults", {{"output", "spk"}}},
                  {"processes",
                   {{{"pid", 10}, {"bundleId", "com.a"}, {"output", true}},
                    {{"pid", 20}, {"bundleId", "com.b"}, {"output", true}},
                    {{"pid", 4242}, {"bundleId", "com.vantrel.Vantrel"}, {"output", true}}}}}};
    AppAudioEngine engine{m.audio, m.queue, 4242};
    std::vector<std::pair<QString, AppTapSession::Failure>> problems;
    void SetUp() override {
        engine.onProblem = [this](const QString& id, const AppTapSession::Failure& f) { problems.emplace_back(id, f); };
    }
    AppAudioEngine::Wanted wanted(const char* id, std::int32_t pid, Mode mode, float gain = 0.5f, const char* output = "spk") {
        AppAudioEngine::Wanted w;
        w.appID = QString::fromLatin1(id);
        w.processObjects = {*m.audio.processObject(pid)};
        w.decision.mode = mode;
        w.decision.outputUID = QString::fromLatin1(output);
        w.decision.parameters.gain = gain;
        return w;
    }
    void apply(std::vector<AppAudioEngine::Wanted> list) {
        engine.apply(std::move(list));
        m.loop.runPending();
    }
};

TEST_F(EngineTest, SameListKeepsSessionsChangedOutputReplacesThem) {
    apply({wanted("a", 10, Mode::process), wanted("b", 20, Mode::mute)});
    EXPECT_EQ(m.audio.counts(), (SimAudio::Counts{2, 1, 1, 1}));
    const QString first = m.audio.aggregates().at(0).uid;
    apply({wanted("a", 10, Mode::process, 0.8f), wanted("b", 20, Mode::mute)});
    ASSERT_EQ(m.audio.aggregates().size(), 1u);
    EXPECT_EQ(m.audio.aggregates().at(0).uid, first); // only the parameters changed
    EXPECT_TRUE(engine.meterLevel("a").has_value());
    EXPECT_FALSE(engine.meterLevel("b").has_value()); // a mute session has no meter
    apply({wanted("a", 10, Mode::process, 0.8f, "tv")});
    EXPECT_NE(m.audio.aggregates().at(0).uid, first);
    EXPECT_EQ(m.audio.aggregates().at(0).mainSubDevice, QStringLiteral("tv"));
    EXPECT_EQ(m.audio.counts(), (SimAudio::Counts{1, 1, 1, 1}));
    apply({});
    EXPECT_EQ(m.audio.counts(), SimAudio::Counts{});
}

TEST_F(EngineTest, GlobalEntryComesLastAndLeavesOurOwnSoundOut) {
    auto global = wanted("__correction", 20, Mode::process, 1.0f);
    global.isGlobal = true;
    global.processObjects = {*m.audio.processObject(20), *m.audio.processObject(10), *m.audio.processObject(4242)};
    apply({global, wanted("a", 10, Mode::mute)});
    const auto taps = m.audio.taps();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_FALSE(taps[0].isGlobal);
    EXPECT_TRUE(taps[1].isGlobal);
    std::vector<AudioObjectID> expected = {*m.audio.processObject(10), *m.audio.processObject(20), *m.audio.processObject(4242)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taps[1].processes, expected);
    EXPECT_TRUE(taps[1].bundleIDs.empty());
}

TEST_F(EngineTest, FailuresReportOnceAndStopAllEmptiesEverything) {
    m.audio.failNext(SimAudio::Step::aggregate, 7);
    apply({wanted("a", 10, Mode::process), wanted("b", 20, Mode::process)});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, QStringLiteral("a"));
    EXPECT_EQ(problems[0].second, (AppTapSession::Failure{AppTapSession::Failure::Kind::aggregate, 7}));
    EXPECT_FALSE(engine.meterLevel("a"));
    EXPECT_TRUE(engine.meterLevel("b"));
    apply({wanted("a", 10, Mode::process), wanted("b", 20, Mode::process)}); // tried again
    EXPECT_TRUE(engine.meterLevel("a"));
    engine.stopAll();
    EXPECT_EQ(engine.sessionCount(), 0u);
    EXPECT_FALSE(engine.meterLevel("b"));
    EXPECT_EQ(m.audio.counts(), SimAudio::Counts{});

    m.audio.setSystemVersion(QStringLiteral("14.1"));
    apply({wanted("a", 10, Mode::mute)});
    EXPECT_EQ(problems.back().second.kind, AppTapSession::Failure::Kind::unsupported);
}

} // namespace
} // namespace vantrel
