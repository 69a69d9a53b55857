#include "kit/services/input/keystroke_style.h"

#include "kit/base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace vantrel {
namespace {

using Json = nlohmann::json;

KeystrokeStyle decode(const char* text) { return Json::parse(text).get<KeystrokeStyle>(); }

TEST(KeystrokeStyle, EmptyObjectGivesTheDefaults) {
    EXPECT_EQ(decode("{}"), KeystrokeStyle{});
    const KeystrokeStyle d = decode("{}");
    EXPECT_FALSE(d.isOn);
    EXPECT_EQ(d.filter, KeystrokeStyle::Filter::shortcuts);
    EXPECT_EQ(d.position, KeystrokeStyle::Position::bottomCenter);
    EXPECT_EQ(d.size, 1.0);
    EXPECT_EQ(d.seconds, 1.6);
}

TEST(KeystrokeStyle, EachKeyIsReadOnItsOwn) {
    struct Case {
        const char* json;
        KeystrokeStyle expected;
    };
    using F = KeystrokeStyle::Filter;
    using P = KeystrokeStyle::Position;
    const Case cases[] = {
        {R"({"size": 5})", {false, F::shortcuts, P::bottomCenter, 1.6, 1.6}},
        {R"({"size": 0.1})", {false, F::shortcuts, P::bottomCenter, 0.7, 1.6}},
        {R"({"seconds": 0})", {false, F::shortcuts, P::bottomCenter, 1.0, 0.8}},
        {R"({"seconds": 60})", {false, F::shortcuts, P::bottomCenter, 1.0, 4.0}},
        {R"({"size": true, "seconds": "2"})", {}},
        {R"({"isOn": "true", "filter": "all"})", {false, F::all, P::bottomCenter, 1.0, 1.6}},
        {R"({"isOn": 1})", {}},
        {R"({"isOn": true, "filter": "everything", "position": "topCenter", "size": 1.2, "seconds": 3})",
         {true, F::shortcuts, P::topCenter, 1.2, 3.0}},
        {R"({"filter": null, "position": 3})", {}},
        {R"({"position": "bottomRight", "filter": "all"})", {false, F::all, P::bottomRight, 1.0, 1.6}},
        {R"({"position": "bottomLeft", "extra": [1]})", {false, F::shortcuts, P::bottomLeft, 1.0, 1.6}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.json), c.expected) << c.json;
}

TEST(KeystrokeStyle, OnlyANonObjectFails) {
    for (const char* text : {"[]", "3", "\"style\"", "null"})
        EXPECT_THROW(Json::parse(text).get<KeystrokeStyle>(), Json::exception) << text;
}

TEST(KeystrokeStyle, RoundTripWritesAllFiveKeys) {
    const KeystrokeStyle style{true, KeystrokeStyle::Filter::all, KeystrokeStyle::Position::bottomLeft, 1.25, 2.5};
    const Json encoded = style;
    EXPECT_EQ(encoded, Json::parse(R"({"isOn":true,"filter":"all","position":"bottomLeft","size":1.25,"seconds":2.5})"));
    EXPECT_EQ(encoded.get<KeystrokeStyle>(), style);
    std::unordered_set<std::size_t> hashes{qHash(style), qHash(KeystrokeStyle{})};
    EXPECT_EQ(hashes.size(), 2u);
}

TEST(KeystrokeStyle, RawValuesListEveryCaseInOrder) {
    QStringList filters, positions;
    for (auto f : KeystrokeStyle::allFilters) filters << rawValue(f);
    for (auto p : KeystrokeStyle::allPositions) positions << rawValue(p);
    EXPECT_EQ(filters, QStringList({"shortcuts", "all"}));
    EXPECT_EQ(positions, QStringList({"bottomCenter", "bottomLeft", "bottomRight", "topCenter"}));
    EXPECT_FALSE(filterFromRawValue("Shortcuts"));
}

TEST(KeystrokeTrack, JsonIsStrict) {
    const KeystrokeTrack track{{{2.5, QStringLiteral("⌘ S")}}};
    const Json encoded = track;
    EXPECT_EQ(encoded, Json::parse(R"({"events": [{"t": 2.5, "label": "⌘ S"}]})"));
    EXPECT_EQ(encoded.get<KeystrokeTrack>(), track);
    const char* bad[] = {
        R"({"events": [{"t": 1, "label": "A"}, {"t": 2}]})",
        R"({"events": [{"label": "A"}]})",
        R"({"events": [{"t": "1", "label": "A"}]})",
        R"({"events": {}})",
        R"({})",
        R"([])",
    };
    for (const char* text : bad) EXPECT_THROW(Json::parse(text).get<KeystrokeTrack>(), Json::exception) << text;
}

TEST(KeystrokeTrack, EventsWithANaNTimeAreNeverEqual) {
    const KeystrokeEvent a{std::nan(""), "A"};
    EXPECT_FALSE(a == a);
    EXPECT_EQ((KeystrokeEvent{1, "A"}), (KeystrokeEvent{1, "A"}));
}

TEST(KeystrokeTrack, RecentEvents) {
    KeystrokeTrack track;
    for (double t : {1.0, 2.0, 3.0, 3.5, 4.0}) track.events.push_back({t, QString::number(t)});
    using R = KeystrokeTrack::Recent;
    EXPECT_EQ(track.recentEvents(4, 4.0, 1.6), (std::vector<R>{{3.0, "3", 1.0}, {3.5, "3.5", 0.5}, {4.0, "4", 0.0}}));
    // The future is left out.
    const auto before = track.recentEvents(4, 3.9, 1.6);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].label, "3");
    EXPECT_NEAR(before[0].age, 0.9, 1e-9);
    EXPECT_EQ(before[1].label, "3.5");
    // The end of the window is excluded: at 4.5 the 3.0 keystroke is exactly 1.5 old.
    EXPECT_EQ(track.recentEvents(4, 4.5, 1.5).front().t, 3.5);

    KeystrokeTrack busy;
    for (int i = 0; i < 6; ++i) busy.events.push_back({1.0 + 0.1 * i, QString::number(i)});
    const auto recent = busy.recentEvents(4, 1.5, 1.6);
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent.front().label, "2");
    EXPECT_EQ(recent.back().label, "5");
    EXPECT_TRUE(KeystrokeTrack{}.recentEvents(4, 1, 1).empty());
}

} // namespace
} // namespace vantrel
