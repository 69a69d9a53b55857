#include "tools/battery_care/store/battery_history.h"

#include "kit/base/clock.h"
#include "kit/testing/test_environment.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int day, int hour, int minute = 0, int month = 12) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

BatteryState reading(double voltage = 12.0, int amperage = -2000, std::optional<double> temperature = 30.0,
                     bool pluggedIn = false) {
    BatteryState s = aBattery(60, pluggedIn);
    s.voltage = voltage;
    s.amperage = amperage;
    s.temperature = temperature;
    return s;
}

// Days with a straight health line: `count` days from `fromHealth` to `toHealth`.
BatteryHistory line(int count, double fromHealth, double toHealth) {
    BatteryHistory h;
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        BatteryDay d;
        d.date = start.addDays(i);
        d.health = count == 1 ? fromHealth : fromHealth + (toHealth - fromHealth) * double(i) / double(count - 1);
        h.days.push_back(d);
    }
    return h;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(BatteryHistory, TheFirstReadingOfADayStartsItAtLocalMidnight) {
    BatteryHistory h;
    h.record(reading(), berlin(16, 23, 59), kBerlin);
    BatteryState later = reading();
    later.maxCapacity = 4400;
    later.cycleCount = 313;
    h.record(later, berlin(17, 0, 1), kBerlin);
    ASSERT_EQ(h.days.size(), 2u);
    EXPECT_EQ(h.days[1].date, berlin(17, 0));
    EXPECT_EQ(h.days[1].date.toUTC(), QDateTime(QDate(2026, 12, 16), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(h.days[1].maxCapacity, 4400);
    EXPECT_EQ(h.days[1].cycles, 313);
    EXPECT_DOUBLE_EQ(h.days[1].health, 0.88);
    EXPECT_EQ(h.days[1].temperatureSamples, 1);

    // The clock set back a day: another entry after the later one.
    h.record(reading(), berlin(16, 12), kBerlin);
    ASSERT_EQ(h.days.size(), 3u);
    EXPECT_EQ(h.days[2].date, berlin(16, 0));
}

TEST(BatteryHistory, FoldsTemperatureVoltageWattsAndMinutes) {
    BatteryHistory h;
    const QDateTime morning = berlin(17, 9);
    for (int i = 0; i < 60; ++i) h.record(reading(12.0, -2000, 30.0 + i % 3), morning.addSecs(60 * i), kBerlin);
    h.record(reading(12.6, 1500, std::nullopt, true), morning.addSecs(3600), kBerlin);
    h.record(reading(0, 0, 41.0, true), morning.addSecs(3660), kBerlin);
    ASSERT_EQ(h.days.size(), 1u);
    const BatteryDay& d = h.days[0];
    EXPECT_EQ(d.minutesOnBattery, 60);
    EXPECT_EQ(d.minTemperature, 30.0);
    EXPECT_EQ(d.maxTemperature, 41.0);
    EXPECT_EQ(d.temperatureSamples, 61);
    EXPECT_DOUBLE_EQ(d.temperatureTotal, 20 * (30.0 + 31.0 + 32.0) + 41.0);
    EXPECT_EQ(d.minVoltage, 12.0); // voltage 0 left them alone
    EXPECT_EQ(d.maxVoltage, 12.6);
    EXPECT_DOUBLE_EQ(d.maxDrainWatts, 24.0);
    EXPECT_DOUBLE_EQ(d.maxChargeWatts, 18.9);

    BatteryHistory drainOnly;
    drainOnly.record(reading(12.0, -2000, std::nullopt), morning, kBerlin);
    EXPECT_EQ(drainOnly.days[0].maxChargeWatts, 0.0);
    EXPECT_FALSE(drainOnly.days[0].minTemperature);
    EXPECT_EQ(drainOnly.days[0].temperatureSamples, 0);

    BatteryState noDesign = reading();
    noDesign.designCapacity = 0;
    BatteryHistory design;
    design.record(noDesign, morning, kBerlin);
    EXPECT_EQ(design.days[0].health, 1.0);
}

TEST(BatteryHistory, KeepsTheNewest1500Days) {
    BatteryHistory h = line(1500, 1.0, 0.9);
    const QDateTime secondOldest = h.days[1].date;
    h.record(reading(), QDateTime(QDate(2030, 1, 1), QTime(12, 0), kBerlin), kBerlin);
    EXPECT_EQ(h.days.size(), 1500u);
    EXPECT_EQ(h.days.front().date, secondOldest);
    h.record(reading(), QDateTime(QDate(2030, 1, 1), QTime(12, 1), kBerlin), kBerlin);
    EXPECT_EQ(h.days.size(), 1500u);
}

TEST(BatteryHistory, Lifetime) {
    EXPECT_FALSE(BatteryHistory{}.lifetime());
    BatteryHistory h;
    h.record(reading(12.0, -2000, std::nullopt), berlin(15, 10), kBerlin);
    auto l = h.lifetime();
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->minTemperature);
    EXPECT_FALSE(l->maxTemperature);
    EXPECT_FALSE(l->averageTemperature);
    EXPECT_EQ(l->since, berlin(15, 0));

    h.record(reading(12.4, 1000, 20.0, true), berlin(16, 10), kBerlin);
    h.record(reading(11.8, -3000, 40.0), berlin(17, 10), kBerlin);
    l = h.lifetime();
    EXPECT_EQ(l->minTemperature, 20.0);
    EXPECT_EQ(l->maxTemperature, 40.0);
    EXPECT_EQ(l->averageTemperature, 30.0);
    EXPECT_EQ(l->minVoltage, 11.8);
    EXPECT_EQ(l->maxVoltage, 12.4);
    EXPECT_DOUBLE_EQ(l->maxChargeWatts, 12.4);
    EXPECT_DOUBLE_EQ(l->maxDrainWatts, 35.4);
    EXPECT_DOUBLE_EQ(l->hoursOnBattery, 2.0 / 60.0);
}

TEST(BatteryHistory, HealthForecast) {
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    EXPECT_FALSE(BatteryHistory{}.healthForecast(now));
    EXPECT_FALSE(line(20, 0.95, 0.90).healthForecast(now)) << "too short";
    EXPECT_FALSE(line(22, 0.95, 0.95).healthForecast(now)) << "22 days apart would do, but nothing falls";
    EXPECT_FALSE(line(40, 0.95, 0.95).healthForecast(now)) << "no decline";
    EXPECT_FALSE(line(40, 0.95, 0.9499).healthForecast(now)) << "slope above the threshold";

    // 0.95 to 0.90 over 100 days reaches 0.80 about 200 days after the last day.
    const BatteryHistory falling = line(101, 0.95, 0.90);
    const auto at = falling.healthForecast(now);
    ASSERT_TRUE(at);
    EXPECT_NEAR(double(falling.days.back().date.secsTo(*at)) / 86400.0, 200.0, 0.01);

    EXPECT_EQ(line(60, 0.79, 0.75).healthForecast(now), now) << "already below";

    // Only the newest 365 days count: an old steep fall before a flat year is forgotten.
    BatteryHistory longer = line(400, 0.95, 0.95);
    for (int i = 0; i < 35; ++i) longer.days[std::size_t(i)].health = 1.0 - 0.01 * i;
    EXPECT_FALSE(longer.healthForecast(now));
}

TEST(BatteryHistory, EncodesCompactlyInFieldOrderAndReadsBack) {
    BatteryHistory h;
    h.record(reading(12.0, -2000, std::nullopt), berlin(17, 9), kBerlin);
    const QByteArray text = h.encode();
    EXPECT_TRUE(text.startsWith("{\"days\":[{\"date\":")) << text.constData();
    EXPECT_TRUE(text.contains("\"cycles\":312,\"temperatureTotal\":0.0,\"temperatureSamples\":0,\"minVoltage\":12.0"))
        << text.constData();
    EXPECT_FALSE(text.contains("minTemperature"));
    EXPECT_FALSE(text.contains(' '));
    EXPECT_EQ(toReferenceSeconds(berlin(17, 0)), 819154800.0);
    EXPECT_TRUE(text.contains("\"date\":819154800.0")) << text.constData();
    EXPECT_EQ(BatteryHistory::decode(text), h);

    for (const char* bad : {"{}", "{\"days\":{}}", "[]", "not json", "{\"days\":[{\"date\":1}]}",
                            "{\"days\":[{\"date\":1,\"health\":1,\"maxCapacity\":1,\"cycles\":1,\"temperatureTotal\":0,"
                            "\"temperatureSamples\":0,\"maxChargeWatts\":0,\"maxDrainWatts\":0,\"minutesOnBattery\":0,"
                            "\"minVoltage\":\"12\"}]}"})
        EXPECT_FALSE(BatteryHistory::decode(bad)) << bad;
    EXPECT_TRUE(BatteryHistory::decode("{\"days\":[]}"));
}

TEST(BatteryHistory, AnUnreadableFileIsSetAsideNotLost) {
    const QString folder = makeTempDir("history");
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    const QString path = folder + "/battery-history.json";
    for (const QByteArray& bad : {QByteArray("{\"oldDays\":[1,2,3]}"), QByteArray("{\"days\":[{\"date\":"),
                                  QByteArray("\xff\xfe garbage")}) {
        writeFile(path, bad);
        QString aside;
        const BatteryHistory h = BatteryHistory::load(folder, now, &aside);
        EXPECT_TRUE(h.days.empty());
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("battery-history.unreadable-")) << aside.toStdString();
        EXPECT_TRUE(aside.endsWith(".json"));
        EXPECT_EQ(readAll(aside), bad) << "kept byte for byte";
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(QDir(folder).entryList({"battery-history.unreadable-*"}, QDir::Files).size(), 3);

    // Missing: empty, nothing set aside; a good file loads.
    QString aside;
    EXPECT_TRUE(BatteryHistory::load(folder, now, &aside).days.empty());
    EXPECT_TRUE(aside.isEmpty());
    BatteryHistory good;
    good.record(reading(), now, kBerlin);
    ASSERT_TRUE(good.save(folder));
    EXPECT_EQ(BatteryHistory::load(folder, now, &aside), good);
    EXPECT_TRUE(aside.isEmpty());
}

TEST(BatteryHistory, TheStoreRecordsEveryMinuteAndSetsAsideACorruptFile) {
    const QString folder = makeTempDir("store-history");
    writeFile(folder + "/battery-history.json", "{\"days\":[{\"date\":\"yesterday\"}]}");
    StoreRig rig(folder);
    BatteryCareStore& store = rig.start();
    EXPECT_TRUE(store.history().days.empty());
    EXPECT_FALSE(store.historySetAside().isEmpty());
    EXPECT_EQ(readAll(store.historySetAside()), QByteArray("{\"days\":[{\"date\":\"yesterday\"}]}"));
    EXPECT_FALSE(QFile::exists(folder + "/battery-history.json"));

    rig.loop.advance(59.0);
    EXPECT_TRUE(store.history().days.empty()) << "the first record comes a minute after start";
    rig.loop.advance(1.0);
    ASSERT_EQ(store.history().days.size(), 1u);
    EXPECT_EQ(store.history().days[0].minutesOnBattery, 1);
    rig.loop.advance(120.0);
    EXPECT_EQ(store.history().days[0].minutesOnBattery, 3);
    EXPECT_EQ(BatteryHistory::decode(readAll(folder + "/battery-history.json")), store.history());

    // Without a battery, nothing is recorded.
    StoreRig none(makeTempDir("store-history-none"), false);
    BatteryCareStore& empty = none.start();
    none.loop.advance(180.0);
    EXPECT_TRUE(empty.history().days.empty());
}
