#include "tools/battery_care/store/battery_care_settings.h"

#include "platform/core/user_defaults.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vantrel {
namespace {

BatteryCareSettings decoded(const char* text) {
    auto s = BatteryCareSettings::decode(QByteArray(text));
    EXPECT_TRUE(s.has_value()) << text;
    return s.value_or(BatteryCareSettings{});
}

TEST(BatteryCareSettings, DefaultsAreThoseOfTheRecord) {
    MemoryUserDefaults defaults;
    const BatteryCareSettings s = BatteryCareSettings::load(defaults);
    EXPECT_EQ(s, BatteryCareSettings{});
    EXPECT_EQ(s.tripWords, "flight, trip, travel, airport, train");
    EXPECT_EQ(s.lowBatteryGuard, BatteryCareSettings::LowBatteryGuard::tell);
    EXPECT_FALSE(s.charge.isOn);
    EXPECT_EQ(s.charge.limit, 80);
    EXPECT_EQ(s.alertHotTemperature, 40.0);
}

TEST(BatteryCareSettings, DecodesFieldByField) {
    struct Row {
        const char* json;
        std::function<bool(const BatteryCareSettings&)> check;
    };
    BatteryCareSettings d;
    const std::vector<Row> rows = {
        {R"({"alertLowPercent":10})", [](auto& s) { auto e = BatteryCareSettings{}; e.alertLowPercent = 10; return s == e; }},
        {R"({"menuBarShows":"percentAndState"})", [](auto& s) { return s.menuBarShows == MenuBarShows::percentAndState; }},
        {R"({"menuBarShows":"both","alertLow":false})",
         [](auto& s) { return s.menuBarShows == MenuBarShows::nothing && !s.alertLow; }},
        {R"({"alertLowPercent":"10"})", [](auto& s) { return s.alertLowPercent == 20; }},
        {R"({"alertLowPercent":null})", [](auto& s) { return s.alertLowPercent == 20; }},
        {R"({"alertLowPercent":12.5})", [](auto& s) { return s.alertLowPercent == 20; }},
        {R"({"alertHotTemperature":45})", [](auto& s) { return s.alertHotTemperature == 45.0; }},
        {R"({"lowBatteryGuard":"pause"})", [](auto& s) { return s.lowBatteryGuard == BatteryCareSettings::LowBatteryGuard::pause; }},
        {R"({"lowBatteryGuard":"Pause"})", [](auto& s) { return s.lowBatteryGuard == BatteryCareSettings::LowBatteryGuard::tell; }},
        {R"({"agentPermissions":["keep_awake","keep_awake"]})",
         [](auto& s) { return s.agentPermissions == std::set<QString>{"keep_awake"}; }},
        {R"({"agentPermissions":["keep_awake",3]})", [](auto& s) { return s.agentPermissions.empty(); }},
        {R"({"favourites":["Xcode","Docker"]})", [](auto& s) { return s.favourites == QStringList{"Xcode", "Docker"}; }},
        // One key missing inside the charge object puts back the whole default charge.
        {R"({"charge":{"isOn":true,"limit":70,"sailing":0,"heatProtection":true,"heatLimit":35,"pauseWhenBusyAndHot":true,
             "topUp":false,"discharge":false,"autoDischarge":false,"stopWhileAsleep":false,"keepWhenAppClosed":true,
             "calibrationRequest":0},"alertHot":false})",
         [](auto& s) { return s.charge == ChargeConfig{} && !s.alertHot; }},
        {R"({"charge":{"isOn":true,"limit":70,"sailing":0,"heatProtection":true,"heatLimit":35,"pauseWhenBusyAndHot":true,
             "topUp":false,"discharge":false,"autoDischarge":false,"stopWhileAsleep":false,"keepWhenAppClosed":true,
             "magSafeLight":true,"calibrationRequest":0}})",
         [](auto& s) { return s.charge.isOn && s.charge.limit == 70; }},
        {R"({"unknown":1,"smartTopUp":true})", [](auto& s) { return s.smartTopUp; }},
    };
    for (const Row& row : rows) EXPECT_TRUE(row.check(decoded(row.json))) << row.json;
}

TEST(BatteryCareSettings, NotAnObjectLoadsTheDefaults) {
    for (const char* text : {"not json", "[1,2]", "\"text\"", ""}) {
        EXPECT_FALSE(BatteryCareSettings::decode(QByteArray(text)).has_value()) << text;
        MemoryUserDefaults defaults;
        defaults.setValue(BatteryCareSettings::kDefaultsKey, QByteArray(text));
        EXPECT_EQ(BatteryCareSettings::load(defaults), BatteryCareSettings{});
    }
}

TEST(BatteryCareSettings, SavesAndLoadsEqual) {
    BatteryCareSettings s;
    s.charge.isOn = true;
    s.charge.limit = 77;
    s.charge.heatLimit = 33.5;
    s.alertHotTemperature = 41.25;
    s.agentPermissions = {"keep_awake"};
    s.favourites = {"b", "a"};
    s.menuBarShows = MenuBarShows::percent;
    BatterySchedule one;
    one.action = BatterySchedule::Action::setLimit;
    one.days = {1, 7};
    one.time = 1439;
    one.limit = 90;
    one.lastRun = QDateTime(QDate(2026, 12, 1), QTime(7, 0), Qt::UTC);
    s.schedules = {one, BatterySchedule{}};
    MemoryUserDefaults defaults;
    s.save(defaults);
    EXPECT_EQ(BatteryCareSettings::load(defaults), s);
    const QByteArray stored = defaults.value(BatteryCareSettings::kDefaultsKey).toByteArray();
    EXPECT_FALSE(stored.contains('\n'));
    EXPECT_FALSE(stored.contains("\\/"));
}

TEST(BatteryCareSettings, ANonFiniteNumberWritesNothing) {
    MemoryUserDefaults defaults;
    BatteryCareSettings first;
    first.alertLowPercent = 11;
    first.save(defaults);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        BatteryCareSettings s;
        s.alertHotTemperature = bad;
        EXPECT_FALSE(s.encode().has_value());
        s.save(defaults);
        EXPECT_EQ(BatteryCareSettings::load(defaults), first);
        if (std::isnan(bad)) {
            EXPECT_FALSE(s == s) << "a NaN is never equal";
        }
    }
}

TEST(BatterySchedule, DecodingIsStrictAndFailsTheWholeList) {
    const char* good = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"calibrate","days":[6,2,2],"time":0,"limit":80})";
    auto s = decoded((std::string(R"({"schedules":[)") + good + "]}").c_str());
    ASSERT_EQ(s.schedules.size(), 1u);
    EXPECT_EQ(s.schedules[0].days, (std::set<int>{2, 6}));
    EXPECT_EQ(s.schedules[0].action, BatterySchedule::Action::calibrate);
    EXPECT_FALSE(s.schedules[0].lastRun.has_value());

    const std::vector<std::string> bad = {
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"explode","days":[2],"time":0,"limit":80})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"topUp","time":0,"limit":80})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"topUp","days":[2],"limit":80})",
        R"({"id":"not a uuid","action":"topUp","days":[2],"time":0,"limit":80})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"topUp","days":[2],"time":0,"limit":80,"lastRun":"x"})",
    };
    for (const std::string& b : bad) {
        auto r = decoded((std::string(R"({"alertLow":false,"schedules":[)") + good + "," + b + "]}").c_str());
        EXPECT_TRUE(r.schedules.empty()) << b;
        EXPECT_FALSE(r.alertLow) << b;
    }
    auto nulled = decoded(R"({"schedules":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","action":"topUp","days":[2],"time":5,"limit":80,"lastRun":null}]})");
    ASSERT_EQ(nulled.schedules.size(), 1u);
    EXPECT_FALSE(nulled.schedules[0].lastRun);
    EXPECT_FALSE(nulled.encode()->contains("lastRun"));
}

TEST(BatterySchedule, ANewOneAndItsEquality) {
    BatterySchedule a;
    EXPECT_EQ(a.action, BatterySchedule::Action::topUp);
    EXPECT_EQ(a.time, 420);
    EXPECT_EQ(a.days, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(a.limit, 80);
    EXPECT_FALSE(a.lastRun);
    EXPECT_NE(a.id, BatterySchedule{}.id);
    BatterySchedule b = a;
    b.lastRun = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_FALSE(a == b);
}

TEST(BatterySchedule, DueInItsMinuteOnItsDaysOncePerDay) {
    const QTimeZone zone("Europe/Berlin");
    BatterySchedule s; // 07:00 Monday to Friday
    auto at = [&](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), zone).toUTC(); };
    struct Row {
        QDateTime when;
        bool due;
    };
    const std::vector<Row> rows = {
        {at(2026, 12, 14, 7, 0), true},   // Monday
        {at(2026, 12, 14, 7, 1), false},
        {at(2026, 12, 14, 6, 59), false},
        {at(2026, 12, 19, 7, 0), false},  // Saturday
        {at(2026, 12, 18, 7, 0), true},   // Friday
    };
    for (const Row& r : rows) EXPECT_EQ(s.isDue(r.when, zone), r.due) << r.when.toString().toStdString();
    s.lastRun = at(2026, 12, 14, 7, 0);
    EXPECT_FALSE(s.isDue(at(2026, 12, 14, 7, 0), zone));
    EXPECT_TRUE(s.isDue(at(2026, 12, 15, 7, 0), zone));
    BatterySchedule midnight;
    midnight.time = 0;
    midnight.days = {1};
    EXPECT_TRUE(midnight.isDue(at(2026, 12, 13, 0, 0), zone)); // Sunday
    midnight.time = 1439;
    EXPECT_TRUE(midnight.isDue(at(2026, 12, 13, 23, 59), zone));
}

} // namespace
} // namespace vantrel
