#include "tools/disk_cleanup/history/scan_log.h"

#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

ScanResult resultAt(const QDateTime& date, std::int64_t files) {
    ScanResult r;
    r.date = date;
    r.filesScanned = files;
    r.duration = 1.25;
    r.storage = {10, 20, 30, 40};
    r.categories.push_back(ScanCategory::make(ScanCategoryID::caches, {{QUrl::fromLocalFile("/c"), 5}}));
    return r;
}

nlohmann::json readJSON(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return nlohmann::json::parse(f.readAll().toStdString());
}

TEST(ScanLog, RecordsKeepTheNewest500AndLandOnDiskInOrder) {
    const QString folder = testing::makeTempDir(QStringLiteral("scanlog"));
    const QString path = ScanLog::defaultFilePath(folder);
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 30, 12), QTimeZone::utc());
    {
        ScanLog log(path);
        for (int i = 0; i < 501; ++i) log.record(resultAt(start.addSecs(i * 60), i), 1000, 400);
        log.waitForSaves();
        ASSERT_EQ(log.records().size(), 500u);
        EXPECT_EQ(log.records().front().filesScanned, 1);
        EXPECT_EQ(log.records().back().used, 600);
        EXPECT_EQ(log.records().back().junk, 5);
    }
    const nlohmann::json saved = readJSON(path);
    ASSERT_EQ(saved.size(), 500u);
    EXPECT_EQ(saved.back()["filesScanned"], 500);
    EXPECT_EQ(saved.front()["date"], "2026-01-05T09:31:12Z");
    EXPECT_EQ(saved.front().size(), 9u);
    ScanLog again(path);
    EXPECT_EQ(again.records().size(), 500u);
    EXPECT_FALSE(again.setAside());
    EXPECT_EQ(again.records().back().groups().back(), (std::pair{QStringLiteral("Other"), std::int64_t(600 - 105)}));
}

TEST(ScanLog, ABadElementIsLeftOutAndTheFileCopiedAsideFirst) {
    const QString folder = testing::makeTempDir(QStringLiteral("scanlog-bad"));
    const QString path = ScanLog::defaultFilePath(folder);
    const QByteArray original = R"([{"date":"2026-01-05T09:30:12Z","filesScanned":1,"seconds":0.5,"used":9,"apps":1,"media":1,"developer":1,"aiModels":1,"junk":1},{"date":"yesterday"}])";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(original);
    f.close();
    ScanLog log(path);
    EXPECT_EQ(log.records().size(), 1u);
    ASSERT_TRUE(log.setAside());
    QFile aside(*log.setAside());
    aside.open(QIODevice::ReadOnly);
    EXPECT_EQ(aside.readAll(), original);
    EXPECT_FALSE(log.isReadOnly());
}

TEST(ScanLog, ComparisonTakesAWeekBackElseADayBack) {
    const QString folder = testing::makeTempDir(QStringLiteral("scanlog-compare"));
    ScanLog log(ScanLog::defaultFilePath(folder));
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
    EXPECT_FALSE(log.comparison());
    log.record(resultAt(now.addDays(-2), 1), 10, 5);
    log.record(resultAt(now.addSecs(-3600), 2), 10, 5);
    log.record(resultAt(now, 3), 10, 5);
    ASSERT_TRUE(log.comparison());
    EXPECT_EQ(log.comparison()->first.filesScanned, 1);
    log.record(resultAt(now.addDays(8), 4), 10, 5);
    EXPECT_EQ(log.comparison()->first.filesScanned, 3);
    log.waitForSaves();
}

} // namespace
} // namespace vantrel
