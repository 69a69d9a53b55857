#include "tools/auto_quit/core/auto_quit_log.h"

#include "kit/base/clock.h"
#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

AutoQuitEvent event(int n, std::optional<std::int32_t> pid = std::nullopt) {
    return {QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')), fromReferenceSeconds(700000000 + n),
            "com.example.a", "A", AutoQuitEvent::Kind::hidden, QStringLiteral("Unused for 1m."), pid, std::nullopt};
}

QByteArray fileBytes(const AutoQuitLog& log) {
    QFile file(log.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AutoQuitLog, KeepsTheNewest200AndTheFileFollows) {
    const QString folder = testing::makeTempDir("log") + "/missing/Vantrel";
    AutoQuitLog log(folder);
    for (int i = 0; i < 201; ++i) log.append(event(i, i % 2 ? std::optional<std::int32_t>(i) : std::nullopt));
    ASSERT_EQ(log.events.size(), 200u);
    EXPECT_EQ(log.events.front(), event(200));
    EXPECT_EQ(log.events.back(), event(1, 1));
    log.waitForWrites();
    const auto onDisk = AutoQuitLog::decode(fileBytes(log));
    EXPECT_EQ(onDisk, log.events);
    const auto json = nlohmann::json::parse(fileBytes(log).toStdString());
    EXPECT_FALSE(json[0].contains("pid"));
    EXPECT_EQ(json[1]["pid"], 199);
    EXPECT_FALSE(json[0].contains("launchDate"));

    log.clear();
    log.waitForWrites();
    EXPECT_EQ(fileBytes(log), "[]");
}

TEST(AutoQuitLog, ALongFileIsKeptWholeUntilTheNextAppend) {
    std::vector<AutoQuitEvent> many;
    for (int i = 0; i < 250; ++i) many.push_back(event(i));
    const QString folder = testing::makeTempDir("log");
    QFile file(folder + "/auto-quit-activity.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AutoQuitLog::encode(many));
    file.close();
    AutoQuitLog log(folder);
    log.load();
    EXPECT_EQ(log.events.size(), 250u);
    log.append(event(999));
    EXPECT_EQ(log.events.size(), 200u);
}

TEST(AutoQuitLog, BadFilesStartEmptyAndBadEntriesAreDropped) {
    const QString folder = testing::makeTempDir("log");
    QFile file(folder + "/auto-quit-activity.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not json");
    file.close();
    AutoQuitLog log(folder);
    log.load();
    EXPECT_TRUE(log.events.empty());
    log.append(event(1));
    log.waitForWrites();
    EXPECT_EQ(AutoQuitLog::decode(fileBytes(log)), std::vector<AutoQuitEvent>{event(1)});

    nlohmann::json list = nlohmann::json::parse(AutoQuitLog::encode({event(1), event(2), event(3)}).toStdString());
    list[0]["kind"] = "vanished";
    list[2].erase("reason");
    bool readable = false;
    const auto kept = AutoQuitLog::decode(QByteArray::fromStdString(list.dump()), &readable);
    EXPECT_TRUE(readable);
    EXPECT_EQ(kept, std::vector<AutoQuitEvent>{event(2)});
}

} // namespace
} // namespace vantrel
