#include "tools/audio_switcher/engine/device_options.h"
#include "tools/audio_switcher/engine/app_audio_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Kind = CorrectionFilter::Kind;

std::optional<HeadphoneCorrection> parse(const char* text) {
    return HeadphoneCorrection::fromParametricText(QString::fromUtf8(text), QStringLiteral("HD 600"));
}

TEST(HeadphoneCorrection, ReadsTheWorkedExample) {
    auto c = parse("Preamp: -6.2 dB\n"
                   "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70\n"
                   "Filter 2: ON PK Fc 2400 Hz Gain -3.1 dB Q 1.41\n"
                   "Filter 3: OFF PK Fc 9000 Hz Gain 2 dB Q 2\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, QStringLiteral("HD 600"));
    EXPECT_FLOAT_EQ(c->preamp, -6.2f);
    EXPECT_TRUE(c->isOn);
    ASSERT_EQ(c->filters.size(), 2u);
    EXPECT_EQ(c->filters[0], (CorrectionFilter{Kind::lowShelf, 105, 5.5f, 0.70f}));
    EXPECT_EQ(c->filters[1], (CorrectionFilter{Kind::peak, 2400, -3.1f, 1.41f}));
}

TEST(HeadphoneCorrection, FilterLinesTable) {
    struct Case {
        const char* line;
        std::optional<CorrectionFilter> filter;
    };
    const Case cases[] = {
        {"Filter: ON PK Fc 100 Gain 2", CorrectionFilter{Kind::peak, 100, 2, 1.0f}},
        {"Filter: on HS Fc 100 Gain 2", CorrectionFilter{Kind::highShelf, 100, 2, 0.71f}},
        {"Filter: ON LS Fc 100 Gain 2 Q 0.05", CorrectionFilter{Kind::lowShelf, 100, 2, 0.1f}},
        {"Filter: ON PEQ fc 100 GAIN 1,5 q 2", CorrectionFilter{Kind::peak, 100, 1.5f, 2}},
        {"Filter: On PK Fc 100 Gain 2", std::nullopt},
        {"Filter: OFF PK Fc 100 Gain 2", std::nullopt},
        {"Filter: ON pk Fc 100 Gain 2", std::nullopt},
        {"Filter: ON PK Fc 0 Gain 2", std::nullopt},
        {"Filter: ON PK Fc 100", std::nullopt},
        {"Filter: ON PK Fc 100 Gain 2dB", std::nullopt},
        {"Filter:\tON\tPK\tFc\t100\tGain\t2", std::nullopt},
        // Non-finite numbers never reach the filters.
        {"Filter: ON PK Fc inf Gain 2", std::nullopt},
        {"Filter: ON PK Fc 100 Gain nan", std::nullopt},
        {"Filter: ON PK Fc 100 Gain 2 Q inf", std::nullopt},
        {"Filter: ON PK Fc 100 Gain 2 Q nan", std::nullopt},
        {"Filter: ON PK Fc 1e39 Gain 2", std::nullopt},
    };
    for (const Case& c : cases) {
        auto result = parse(c.line);
        if (!c.filter) {
            EXPECT_FALSE(result) << c.line;
            continue;
        }
        ASSERT_TRUE(result) << c.line;
        ASSERT_EQ(result->filters.size(), 1u);
        EXPECT_EQ(result->filters[0], *c.filter) << c.line;
    }
}

TEST(HeadphoneCorrection, PreampIsClampedAndOnlyAPreampGivesNothing) {
    const char* filter = "\nFilter: ON PK Fc 100 Gain 2";
    struct Case {
        std::string preamp;
        float expected;
    };
    const Case cases[] = {{"Preamp: -40 dB", -30}, {"Preamp: 12 dB", 6}, {"", 0}, {"preamp 3", 3},
                          {"Preamp: inf dB", 0}, {"Preamp: nan dB", 0}, {"Preamp: x dB", 0}};
    for (const Case& c : cases) {
        auto result = parse((c.preamp + filter).c_str());
        ASSERT_TRUE(result) << c.preamp;
        EXPECT_FLOAT_EQ(result->preamp, c.expected) << c.preamp;
    }
    EXPECT_FALSE(parse("Preamp: -3 dB"));
    EXPECT_FALSE(parse(""));
}

TEST(HeadphoneCorrection, StopsAtThirtyOneFiltersAndIgnoresLineEnds) {
    QString text = QStringLiteral("Preamp: -1 dB\r\n\r\n");
    for (int i = 1; i <= 40; ++i) text += QStringLiteral("Filter %1: ON PK Fc %1 Gain 1 Q 1\r\n\r\n").arg(i);
    text += QStringLiteral("Preamp: -9 dB\u2028");
    auto c = HeadphoneCorrection::fromParametricText(text, QStringLiteral("x"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->filters.size(), 31u);
    EXPECT_FLOAT_EQ(c->filters.back().frequency, 31);
    EXPECT_FLOAT_EQ(c->preamp, -1);
}

TEST(DeviceOptions, RoundTripsAndReadsKeyByKey) {
    DeviceOptions o;
    o.switchesByPriority = true;
    o.outputPriority = {SavedDevice{"a", "A", AudioTransport::usb, QStringLiteral("m")}};
    o.remembersVolumes = true;
    o.volumes = {{"a", 0.25f}};
    o.groups = {SpeakerGroup{QUuid::createUuid(), "Room", {SavedDevice{"a", "A", AudioTransport::usb, std::nullopt}}}};
    o.corrections = {{"a", HeadphoneCorrection{"HD", -2, {CorrectionFilter{Kind::highShelf, 8000, 2, 0.7f}}, false}}};
    const auto j = toJson(o);
    for (const char* key : {"switchesByPriority", "outputPriority", "inputPriority", "remembersVolumes", "volumes", "groups", "corrections"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(deviceOptionsFromJson(j), o);

    auto only = deviceOptionsFromJson(nlohmann::json{{"remembersVolumes", true}});
    ASSERT_TRUE(only);
    DeviceOptions expected;
    expected.remembersVolumes = true;
    EXPECT_EQ(*only, expected);

    // One bad entry drops its whole key, the others keep their values.
    auto bad = j;
    bad["corrections"]["b"] = {{"name", "x"}, {"preamp", 0}, {"filters", nlohmann::json::array()}};
    bad["outputPriority"].push_back({{"name", "no uid"}});
    bad["groups"][0]["id"] = "not a uuid";
    auto read = deviceOptionsFromJson(bad);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->corrections.empty());
    EXPECT_TRUE(read->outputPriority.empty());
    EXPECT_TRUE(read->groups.empty());
    EXPECT_EQ(read->volumes, o.volumes);
    EXPECT_TRUE(read->switchesByPriority);
    EXPECT_FALSE(deviceOptionsFromJson(nlohmann::json::array()));

    // A stored correction with a number no filter can take is unreadable as a whole.
    auto huge = j;
    huge["corrections"]["a"]["filters"][0]["gain"] = 1e39;
    EXPECT_TRUE(deviceOptionsFromJson(huge)->corrections.empty());
}

TEST(AppAudioSettings, ReadingTable) {
    struct Case {
        const char* json;
        void (*check)(const AppAudioSettings&);
    };
    const Case cases[] = {
        {"{}", [](const AppAudioSettings& s) {
             EXPECT_EQ(s, AppAudioSettings{});
             EXPECT_TRUE(s.isUnchanged());
         }},
        {R"({"volume": 3.5, "balance": -4})", [](const AppAudioSettings& s) {
             EXPECT_FLOAT_EQ(s.volume, 2.0f);
             EXPECT_FLOAT_EQ(s.balance, -1.0f);
         }},
        {R"({"volume": -1, "isMuted": "yes", "name": 4})", [](const AppAudioSettings& s) {
             EXPECT_FLOAT_EQ(s.volume, 0.0f);
             EXPECT_FALSE(s.isMuted);
             EXPECT_TRUE(s.name.isEmpty());
         }},
        {R"({"volume": true, "adjustments": 1.5})", [](const AppAudioSettings& s) {
             EXPECT_FLOAT_EQ(s.volume, 1.0f);
             EXPECT_EQ(s.adjustments, 0);
         }},
        {R"({"eq": {"isOn": true, "gains": [20, -20, 3]}})", [](const AppAudioSettings& s) {
             EXPECT_TRUE(s.eq.isOn);
             EXPECT_EQ(s.eq.preset, EQPreset::flat);
             EXPECT_EQ(s.eq.gains, (std::vector<float>{12, -12, 3, 0, 0, 0, 0, 0, 0, 0}));
         }},
        {R"({"eq": {"preset": "jazz", "gains": [1,2,3,4,5,6,7,8,9,10,11]}})", [](const AppAudioSettings& s) {
             EXPECT_EQ(s.eq.preset, EQPreset::flat);
             EXPECT_EQ(s.eq.gains.size(), 10u);
             EXPECT_FLOAT_EQ(s.eq.gains[9], 10);
         }},
        {R"({"channels": "quad", "outputUID": "x", "adjustments": 7})", [](const AppAudioSettings& s) {
             EXPECT_EQ(s.channels, ChannelMode::stereo);
             EXPECT_EQ(s.outputUID, QStringLiteral("x"));
             EXPECT_EQ(s.adjustments, 7);
         }},
    };
    for (const Case& c : cases) {
        auto s = appAudioSettingsFromJson(nlohmann::json::parse(c.json));
        ASSERT_TRUE(s) << c.json;
        SCOPED_TRACE(c.json);
        c.check(*s);
    }
    EXPECT_FALSE(appAudioSettingsFromJson(nlohmann::json(3)));
}

TEST(AppAudioSettings, IsUnchangedTable) {
    struct Case {
        void (*change)(AppAudioSettings&);
        bool unchanged;
    };
    const Case cases[] = {
        {[](AppAudioSettings& s) { s.volume = 1.006f; }, false},
        {[](AppAudioSettings& s) { s.volume = 0.996f; }, true},
        {[](AppAudioSettings& s) { s.eq.isOn = true, s.eq.gains[3] = 0.06f; }, false},
        {[](AppAudioSettings& s) { s.eq.isOn = true, s.eq.gains[3] = 0.05f; }, true},
        {[](AppAudioSettings& s) { s.eq.gains = std::vector<float>(10, 9.0f); }, true},
        {[](AppAudioSettings& s) { s.isPinned = true, s.outputName = QStringLiteral("x"), s.adjustments = 4; }, true},
        {[](AppAudioSettings& s) { s.outputUID = QStringLiteral("x"); }, false},
        {[](AppAudioSettings& s) { s.balance = 0.01f; }, false},
        {[](AppAudioSettings& s) { s.channels = ChannelMode::mono; }, false},
        {[](AppAudioSettings& s) { s.isMuted = true; }, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AppAudioSettings s;
        cases[i].change(s);
        EXPECT_EQ(s.isUnchanged(), cases[i].unchanged) << i;
    }
}

TEST(AppAudioOptions, ReadingAndWriting) {
    auto o = appAudioOptionsFromJson(nlohmann::json::parse(
        R"({"duckLevel": 1.5, "dialCorner": "middle", "midiBindings": {"a": {"channel": 1, "controller": 7}}})"));
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->duckLevel, 0.9f);
    EXPECT_FALSE(o->dialCorner);
    EXPECT_TRUE(o->showsMeters);
    EXPECT_EQ(o->midiBindings.at("a"), (MIDIBinding{1, 7}));
    EXPECT_FLOAT_EQ(appAudioOptionsFromJson(nlohmann::json{{"duckLevel", -0.2}})->duckLevel, 0.0f);
    auto bad = appAudioOptionsFromJson(nlohmann::json::parse(
        R"({"midiBindings": {"a": {"channel": 1, "controller": 7}, "b": {"channel": 1}}})"));
    EXPECT_TRUE(bad->midiBindings.empty());

    const auto plain = toJson(AppAudioOptions{});
    for (const char* key : {"muteAllAppsShortcut", "nightModeShortcut", "dialCorner"}) EXPECT_FALSE(plain.contains(key)) << key;
    const auto settings = toJson(AppAudioSettings{});
    EXPECT_FALSE(settings.contains("outputUID"));
    EXPECT_FALSE(settings.contains("outputName"));

    AppAudioOptions full;
    full.dialCorner = DialCorner::bottomLeft;
    full.nightModeShortcut = KeyCombo{1, 0x100000, QStringLiteral("S")};
    full.midiBindings[QStringLiteral("com.x")] = {15, 74};
    EXPECT_EQ(appAudioOptionsFromJson(toJson(full)), full);
}

TEST(AppAudioSettings, NamesLabelsAndPresets) {
    EXPECT_EQ((MIDIBinding{15, 74}).description(), QStringLiteral("CC 74, channel 16"));
    EXPECT_EQ(EQSettings::bandLabel(5), QStringLiteral("1k"));
    EXPECT_EQ(EQSettings::bandLabel(9), QStringLiteral("16k"));
    EXPECT_EQ(EQSettings::bandLabel(2), QStringLiteral("125"));
    EXPECT_EQ(eqPresetTitle(EQPreset::lateNight), QStringLiteral("Late Night"));
    EXPECT_EQ(eqPresetGains(EQPreset::vocal), (std::vector<float>{-3, -2, -1, 1, 3, 4, 3, 1, 0, -1}));
    EXPECT_EQ(eqPresetGains(EQPreset::custom), std::vector<float>(10, 0.0f));
    for (EQPreset p : kAllEQPresets) EXPECT_EQ(eqPresetFromName(eqPresetName(p)), p);
}

} // namespace
} // namespace vantrel
