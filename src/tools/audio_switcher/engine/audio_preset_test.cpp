#include "tools/audio_switcher/engine/audio_preset.h"
#include "tools/audio_switcher/engine/audio_switcher_settings.h"

#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

SavedDevice saved(const char* uid, const char* name = nullptr) {
    return {QString::fromLatin1(uid), QString::fromLatin1(name ? name : uid), AudioTransport::usb, std::nullopt};
}
AudioDeviceInfo live(const char* uid, int outs, int ins, std::optional<bool> system = std::nullopt) {
    AudioDeviceInfo d;
    d.uid = QString::fromLatin1(uid);
    d.name = d.uid;
    d.transport = AudioTransport::usb;
    d.outputStreams = outs;
    d.inputStreams = ins;
    d.canBeSystemOutput = system;
    return d;
}
QString plainName(const SavedDevice& d) { return d.name; }
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

TEST(AudioPreset, EmptyObjectAndBadChoices) {
    auto a = audioPresetFromJson(nlohmann::json::object());
    auto b = audioPresetFromJson(nlohmann::json::object());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, QStringLiteral("Setup"));
    EXPECT_NE(a->id, b->id);
    EXPECT_TRUE(a->routes().empty());
    EXPECT_EQ(a->summary(plainName), QStringLiteral("Changes nothing yet"));
    EXPECT_FALSE(audioPresetFromJson(nlohmann::json::array()));

    const char* unchangedOutputs[] = {
        R"({"output": {"unchanged": {}, "device": {"_0": {"uid": "a"}}}})",
        R"({"output": {"speaker": {}}})",
        R"({"output": {"device": {}}})",
        R"({"output": {"unchanged": 3}})",
        R"({"output": "device"})",
    };
    for (const char* text : unchangedOutputs) {
        auto p = audioPresetFromJson(nlohmann::json::parse(text));
        ASSERT_TRUE(p) << text;
        EXPECT_FALSE(p->output) << text;
    }
    ChoiceError error;
    EXPECT_FALSE(routeChoiceFromJson(nlohmann::json::parse(R"({"unchanged": {}, "device": {}})"), &error));
    EXPECT_EQ(error.description, QStringLiteral("Invalid number of keys found, expected one."));
    auto extra = routeChoiceFromJson(nlohmann::json::parse(R"({"device": {"_0": {"uid": "a"}}, "note": 1})"));
    ASSERT_TRUE(extra && *extra);
    EXPECT_EQ((*extra)->uid, QStringLiteral("a"));
}

TEST(AudioPreset, RoutesAndSummaryTable) {
    auto named = [](const SavedDevice& d) -> QString { return d.name + QStringLiteral("*"); };
    struct Case {
        AudioPreset preset;
        std::vector<AudioRoute> routes;
        const char* summary;
    };
    auto make = [](RouteChoice o, RouteChoice i, EffectsChoice e, std::optional<std::map<QString, AppAudioSettings>> apps) {
        AudioPreset p;
        p.output = std::move(o), p.input = std::move(i), p.effects = std::move(e), p.apps = std::move(apps);
        return p;
    };
    std::map<QString, AppAudioSettings> two{{QStringLiteral("a"), AppAudioSettings{}}, {QStringLiteral("b"), AppAudioSettings{}}};
    const Case cases[] = {
        {make({}, {}, EffectsChoice::following(), std::nullopt), {}, "Changes nothing yet"},
        {make({}, {}, {}, std::map<QString, AppAudioSettings>{}), {}, "Every app at 100%"},
        {make(saved("o", "Desk"), {}, EffectsChoice::following(), std::nullopt),
         {AudioRoute::output, AudioRoute::effects}, "Output: Desk* \u00B7 Sound effects follow the output"},
        {make(saved("o", "Desk"), saved("m", "Mic"), EffectsChoice::on(saved("e", "TV")), two),
         {AudioRoute::output, AudioRoute::input, AudioRoute::effects},
         "Output: Desk* \u00B7 Microphone: Mic* \u00B7 Sound Effects: TV* \u00B7 2 apps' sound"},
        {make({}, saved("m", "Mic"), {}, std::map<QString, AppAudioSettings>{{QStringLiteral("a"), AppAudioSettings{}}}), {AudioRoute::input},
         "Microphone: Mic* \u00B7 1 app's sound"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.preset.routes(), c.routes) << c.summary;
        EXPECT_EQ(c.preset.summary(named), QString::fromUtf8(c.summary));
    }
}

TEST(AudioPreset, WritesOnlyPresentOptionalsAndRoundTrips) {
    AudioPreset plain;
    auto j = toJson(plain);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"effects", "id", "input", "name", "output"}));
    EXPECT_EQ(j["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(j["output"], nlohmann::json::parse(R"({"unchanged": {}})"));

    AudioPreset full;
    full.name = QStringLiteral("Desk");
    full.output = saved("o");
    full.effects = EffectsChoice::following();
    full.shortcut = KeyCombo{2, 0x100000, QStringLiteral("D")};
    full.apps = std::map<QString, AppAudioSettings>{{"com.x", AppAudioSettings{.name = "X", .volume = 0.5f}}};
    full.appliesWhenConnected = saved("h");
    full.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
    full.appliesWhenAppOpensName = QStringLiteral("zoom");
    EXPECT_EQ(audioPresetFromJson(toJson(full)), full);
    EXPECT_EQ(toJson(full)["output"]["device"]["_0"]["uid"], "o");
}

TEST(PresetPlan, PlansAgainstTheSnapshot) {
    AudioSnapshot snap;
    snap.devices = {live("desk", 2, 0), live("mic", 0, 1), live("tv", 2, 0, false)};
    struct Case {
        AudioPreset preset;
        std::vector<PresetPlan::Step> steps;
        std::vector<std::pair<AudioRoute, const char*>> problems;
        const char* problemText;
        const char* routesText;
    };
    auto preset = [](RouteChoice o, RouteChoice i, EffectsChoice e) {
        AudioPreset p;
        p.output = std::move(o), p.input = std::move(i), p.effects = std::move(e);
        return p;
    };
    const Case cases[] = {
        {preset({}, {}, {}), {}, {}, "", ""},
        {preset(saved("gone", "Desk Speakers"), {}, EffectsChoice::following()), {},
         {{AudioRoute::output, "isn't connected"}, {AudioRoute::effects, "isn't connected"}}, "Desk Speakers isn't connected.", ""},
        {preset(saved("tv"), {}, EffectsChoice::following()), {{AudioRoute::output, saved("tv")}}, {}, "", "Output Only"},
        {preset({}, saved("h1", "Headset"), EffectsChoice::on(saved("tv", "Living Room TV"))), {},
         {{AudioRoute::input, "isn't connected"}, {AudioRoute::effects, "can't be used as the sound effects device"}},
         "Headset isn't connected. Living Room TV can't be used as the sound effects device.", ""},
        {preset(saved("desk"), saved("desk", "Desk"), EffectsChoice::on(saved("desk"))),
         {{AudioRoute::output, saved("desk")}, {AudioRoute::effects, saved("desk")}},
         {{AudioRoute::input, "can't be used as a microphone"}}, "Desk can't be used as a microphone.", "Output and sound effects"},
        {preset({}, {}, EffectsChoice::on(saved("desk"))), {{AudioRoute::effects, saved("desk")}}, {}, "", "Sound effects Only"},
        {preset(saved("desk"), saved("mic"), EffectsChoice::following()),
         {{AudioRoute::output, saved("desk")}, {AudioRoute::input, saved("mic")}, {AudioRoute::effects, saved("desk")}}, {}, "",
         "Output, microphone, and sound effects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problemText);
        const auto plan = c.preset.plan(snap);
        EXPECT_EQ(plan.steps, c.steps);
        ASSERT_EQ(plan.problems.size(), c.problems.size());
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(plan.problems[i].route, c.problems[i].first);
            EXPECT_EQ(plan.problems[i].reason, QString::fromLatin1(c.problems[i].second));
        }
        EXPECT_EQ(plan.problemText(), QString::fromLatin1(c.problemText));
        EXPECT_EQ(plan.routesText(), QString::fromLatin1(c.routesText));
    }
}

TEST(PresetPlan, MissingNamesAreListedOnce) {
    PresetPlan plan;
    for (const char* name : {"A", "B", "A", "C"}) plan.problems.push_back({AudioRoute::output, saved("x", name), "isn't connected"});
    EXPECT_EQ(plan.problemText(), QStringLiteral("A, B, and C aren't connected."));
    plan.problems.resize(2);
    EXPECT_EQ(plan.problemText(), QStringLiteral("A and B aren't connected."));
}

TEST(AudioPreset, BestMatch) {
    AudioSnapshot snap;
    snap.devices = {live("desk", 2, 0), live("mic", 0, 1), live("tv", 2, 0, false)};
    snap.defaults = {{AudioRoute::output, "desk"}, {AudioRoute::input, "mic"}, {AudioRoute::effects, "desk"}};
    auto preset = [](const char* name, RouteChoice o, RouteChoice i, EffectsChoice e) {
        AudioPreset p;
        p.name = QString::fromLatin1(name), p.output = std::move(o), p.input = std::move(i), p.effects = std::move(e);
        return p;
    };
    const auto outOnly1 = preset("first", saved("desk"), {}, {});
    const auto outOnly2 = preset("second", saved("desk"), {}, {});
    const auto both = preset("both", saved("desk"), saved("mic"), {});
    const auto none = preset("none", {}, {}, {});
    EXPECT_EQ(AudioPreset::bestMatch({none, outOnly1, outOnly2}, snap)->name, QStringLiteral("first"));
    EXPECT_EQ(AudioPreset::bestMatch({outOnly1, both}, snap)->name, QStringLiteral("both"));
    EXPECT_FALSE(AudioPreset::bestMatch({none}, snap));

    // Effects following an output that can't play alerts match whatever the effects device is.
    auto tvSnap = snap;
    tvSnap.defaults = {{AudioRoute::output, "tv"}, {AudioRoute::effects, "desk"}};
    EXPECT_TRUE(AudioPreset::bestMatch({preset("tv", saved("tv"), {}, EffectsChoice::following())}, tvSnap));
    EXPECT_FALSE(AudioPreset::bestMatch({preset("desk", saved("desk"), {}, EffectsChoice::following())}, tvSnap));
    tvSnap.defaults.clear();
    EXPECT_FALSE(AudioPreset::bestMatch({outOnly1}, tvSnap));
}

TEST(PresetReport, CompletenessAndMessage) {
    PresetReport report{QUuid::createUuid(), QStringLiteral("Desk"), {}, {}};
    EXPECT_TRUE(report.isComplete());
    report.entries = {{AudioRoute::output, "Desk Speakers", RouteResult::of(RouteResult::Kind::alreadyActive)}};
    EXPECT_EQ(report.message(), QStringLiteral("Desk is set."));
    report.skipped = {{AudioRoute::input, saved("h", "Headset"), "isn't connected"}};
    EXPECT_EQ(report.message(), QStringLiteral("Desk was only partly applied. Output switched to Desk Speakers. "
                                               "Microphone not changed (Headset isn't connected)."));
    report.skipped.clear();
    report.entries.push_back({AudioRoute::input, "Mic", RouteResult::of(RouteResult::Kind::superseded)});
    report.entries.push_back({AudioRoute::effects, "TV", RouteResult::timedOut(std::nullopt)});
    EXPECT_FALSE(report.isComplete());
    EXPECT_EQ(report.message(), QStringLiteral("Desk was only partly applied. Output switched to Desk Speakers. "
                                               "Microphone kept the device you chose meanwhile. "
                                               "Sound Effects not changed (macOS didn't confirm TV in time)."));
}

TEST(AudioSwitcherSettings, LoadFallsBackToDefaultsAndLeavesTheBytes) {
    const AudioSwitcherSettings defaults;
    EXPECT_TRUE(defaults.isOn && defaults.showsMenuBarItem && defaults.mutesNewMicrophones && defaults.showsShortcutNotes);
    EXPECT_EQ(defaults.openShortcut, (KeyCombo{0, 1835008, QStringLiteral("A")}));
    EXPECT_EQ(defaults.muteAllShortcut, (KeyCombo{46, 917504, QStringLiteral("M")}));
    const QVariant stored[] = {QVariant(), QVariant(QByteArray("not json")), QVariant(QByteArray("[1]")),
                               QVariant(QStringLiteral("{\"isOn\": false}"))};
    for (const QVariant& value : stored) {
        MemoryUserDefaults store;
        if (value.isValid()) store.setValue(AudioSwitcherSettings::defaultsKey, value);
        const int writes = store.writeCount();
        EXPECT_EQ(AudioSwitcherSettings::load(store, kNow), defaults) << value.toString().toStdString();
        EXPECT_EQ(store.writeCount(), writes);
        EXPECT_EQ(store.value(AudioSwitcherSettings::defaultsKey), value);
    }
}

TEST(AudioSwitcherSettings, ReadsEachKeyOnItsOwn) {
    struct Case {
        const char* json;
        void (*check)(const AudioSwitcherSettings&);
    };
    const Case cases[] = {
        {R"({"isOn": false})", [](const AudioSwitcherSettings& s) {
             AudioSwitcherSettings expected;
             expected.isOn = false;
             EXPECT_EQ(s, expected);
         }},
        {R"({"isOn": "yes", "menuBarShowsName": true})", [](const AudioSwitcherSettings& s) {
             EXPECT_TRUE(s.isOn);
             EXPECT_TRUE(s.menuBarShowsName);
         }},
        {R"({"openShortcutCleared": true})", [](const AudioSwitcherSettings& s) { EXPECT_FALSE(s.openShortcut); }},
        {R"({"openShortcut": {"keyCode": 3, "modifiers": 0}})", [](const AudioSwitcherSettings& s) {
             EXPECT_EQ(s.openShortcut, AudioSwitcherSettings::defaultOpenShortcut());
         }},
        {R"({"muteAllShortcutCleared": true, "muteAllShortcut": null})", [](const AudioSwitcherSettings& s) {
             EXPECT_FALSE(s.muteAllShortcut);
             EXPECT_EQ(s.openShortcut, AudioSwitcherSettings::defaultOpenShortcut());
         }},
        {R"({"favorites": [{"device": {"uid": "a"}, "route": "input"}, {"route": "output"}, {"device": {"uid": "c"}, "route": "speaker"}]})",
         [](const AudioSwitcherSettings& s) {
             ASSERT_EQ(s.favorites.size(), 2u);
             EXPECT_EQ(s.favorites[0].id(), QStringLiteral("input:a"));
             EXPECT_EQ(s.favorites[1].id(), QStringLiteral("output:c"));
         }},
        {R"({"favorites": {"a": 1}, "showsShortcutNotes": false})", [](const AudioSwitcherSettings& s) {
             EXPECT_TRUE(s.favorites.empty());
             EXPECT_FALSE(s.showsShortcutNotes);
         }},
        {R"({"micRestoresWaiting": [{"uid": "m", "name": "M", "previousVolume": 0.5}, {"name": "no uid"}]})",
         [](const AudioSwitcherSettings& s) { EXPECT_TRUE(s.micRestoresWaiting.empty()); }},
        {R"({"micRestoresWaiting": [{"uid": "m", "name": "M", "previousVolume": 0.5}]})",
         [](const AudioSwitcherSettings& s) { EXPECT_EQ(s.micRestoresWaiting.size(), 1u); }},
        {R"({"apps": {"good": {"volume": 0.5}, "bad": 3}, "effectsMode": "auto"})", [](const AudioSwitcherSettings& s) {
             ASSERT_EQ(s.apps.size(), 1u);
             EXPECT_FLOAT_EQ(s.apps.at("good").volume, 0.5f);
             EXPECT_EQ(s.effectsMode, EffectsMode::followOutput);
         }},
        {R"({"presets": [{"name": "A"}, 3, {"name": "B"}], "effectsMode": "manual", "devices": 4, "appOptions": []})",
         [](const AudioSwitcherSettings& s) {
             ASSERT_EQ(s.presets.size(), 2u);
             EXPECT_EQ(s.presets[1].name, QStringLiteral("B"));
             EXPECT_EQ(s.effectsMode, EffectsMode::manual);
             EXPECT_EQ(s.devices, DeviceOptions{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto s = AudioSwitcherSettings::decode(QByteArray(c.json), kNow);
        ASSERT_TRUE(s);
        c.check(*s);
    }
}

TEST(AudioSwitcherSettings, WritesAndReadsBack) {
    AudioSwitcherSettings plain;
    const auto j = nlohmann::json::parse(plain.encode().toStdString());
    for (const char* key : {"previousOutputShortcut", "previousOutput", "micMute"}) EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_TRUE(j.contains("openShortcut") && j.contains("muteAllShortcut"));
    EXPECT_EQ(AudioSwitcherSettings::decode(plain.encode(), kNow), plain);

    plain.openShortcut.reset(); // not cleared: the default comes back
    EXPECT_EQ(AudioSwitcherSettings::decode(plain.encode(), kNow)->openShortcut, AudioSwitcherSettings::defaultOpenShortcut());

    AudioSwitcherSettings full;
    full.menuBarShowsName = true;
    full.effectsMode = EffectsMode::manual;
    full.favorites = {{saved("a"), AudioRoute::effects, KeyCombo{1, 0x100000, "S"}}};
    full.presets = {AudioPreset{}};
    full.openShortcut.reset();
    full.openShortcutCleared = true;
    full.previousOutput = saved("p");
    full.micMute = MicMuteRecord{{{"m", "Mic", 0.4f, std::nullopt}}, kNow, {}};
    full.micRestoresWaiting = {{"m", "Mic", std::nullopt, std::nullopt}};
    full.apps = {{"com.x", AppAudioSettings{.name = "X", .isMuted = true}}};
    full.appOptions.nightMode = true;
    full.devices.remembersVolumes = true;
    EXPECT_EQ(AudioSwitcherSettings::decode(full.encode(), kNow), full);
}

TEST(AudioSwitcherSettings, FavoriteLookups) {
    AudioSwitcherSettings s;
    s.favorites = {{saved("a"), AudioRoute::output, {}}, {saved("b"), AudioRoute::input, {}}, {saved("c"), AudioRoute::output, {}}};
    auto outs = s.favoritesFor(AudioRoute::output);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[1].device.uid, QStringLiteral("c"));
    EXPECT_TRUE(s.isFavorite("a", AudioRoute::output));
    EXPECT_FALSE(s.isFavorite("A", AudioRoute::output));
    EXPECT_FALSE(s.isFavorite("a", AudioRoute::input));
}

} // namespace
} // namespace vantrel
