#include "tools/disk_cleanup/history/history_entry.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TrashedItem item(const QString& path, const QString& source, std::int64_t bytes, const QString& group = QStringLiteral("Caches")) {
    TrashedItem t;
    t.originalURL = QUrl::fromLocalFile(path);
    t.trashedURL = QUrl::fromLocalFile(QStringLiteral("/h/.local/share/Trash/files/") + QUrl::fromLocalFile(path).fileName());
    t.bytes = bytes;
    t.source = source;
    t.group = group;
    return t;
}

const QDateTime kWhen(QDate(2025, 3, 1), QTime(9, 15, 0), QTimeZone::utc());

TEST(HistoryEntry, KindAndAppNamesFromTheMovedItems) {
    using K = HistoryEntry::Kind;
    struct Case {
        const char* name;
        std::vector<TrashedItem> items;
        K kind;
        std::optional<QStringList> apps;
    } cases[] = {
        {"an app and its leftovers", {item("/Applications/Tool.app", "apps", 100), item("/h/Library/Tool", "apps", 5)}, K::uninstall, QStringList{"Tool"}},
        {"upper-case extension", {item("/Applications/Tool.APP", "apps", 100)}, K::uninstall, QStringList{"Tool"}},
        {"leftovers only", {item("/h/Library/Tool", "apps", 5)}, K::cleanup, std::nullopt},
        {"app with another section", {item("/Applications/Tool.app", "apps", 100), item("/h/x", "explore", 1)}, K::cleanup, QStringList{"Tool"}},
        {"duplicates only, one an app", {item("/h/a.app", "duplicates", 3), item("/h/b", "duplicates", 4)}, K::duplicateRemoval, QStringList{"a"}},
        {"nothing", {}, K::cleanup, std::nullopt},
    };
    for (const Case& c : cases) {
        const HistoryEntry e = HistoryEntry::fromMoved(c.items, kWhen);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.appNames, c.apps) << c.name;
        EXPECT_EQ(e.state, HistoryEntry::State::inTrash) << c.name;
        ASSERT_TRUE(e.summary) << c.name;
        std::int64_t sum = 0;
        for (const auto& i : c.items) sum += i.bytes;
        EXPECT_EQ(e.bytes, sum) << c.name;
    }
    EXPECT_TRUE(HistoryEntry::fromMoved({}, kWhen).summary->empty());
}

TEST(HistoryEntry, GroupsLargestFirstAndARecordedEmptySummaryWins) {
    HistoryEntry e = HistoryEntry::fromMoved({item("/h/a", "explore", 10, "Logs"), item("/h/b", "explore", 30, "Caches"), item("/h/c", "explore", 25, "Logs")}, kWhen);
    const std::vector<HistoryEntry::GroupTotal> expected{{"Logs", 35}, {"Caches", 30}};
    EXPECT_EQ(e.groups(), expected);
    e.summary = std::vector<HistoryEntry::GroupTotal>{};
    EXPECT_TRUE(e.groups().empty());
    e.summary.reset();
    EXPECT_EQ(e.groups(), expected);
}

TEST(HistoryEntry, ShrinkRunsKeptUntilAnOriginalGoesToTheTrash) {
    using F = HistoryEntry::ShrunkFile;
    const F smaller{QUrl::fromLocalFile("/h/a.png"), QUrl::fromLocalFile("/h/a-small.png"), 1000, 400, std::nullopt};
    const F larger{QUrl::fromLocalFile("/h/b.png"), QUrl::fromLocalFile("/h/b-small.png"), 100, 300, std::nullopt};
    HistoryEntry e = HistoryEntry::fromShrunk({smaller, larger}, {}, kWhen);
    EXPECT_EQ(e.kind, HistoryEntry::Kind::shrink);
    EXPECT_EQ(e.state, HistoryEntry::State::kept);
    EXPECT_EQ(e.bytes, 600); // the larger copy adds nothing
    EXPECT_FALSE(e.summary);
    const F third{QUrl::fromLocalFile("/h/c.png"), QUrl::fromLocalFile("/h/c-small.png"), 50, 10, std::nullopt};
    e.add({third}, {item("/h/a.png", "shrink", 1000)});
    EXPECT_EQ(e.state, HistoryEntry::State::inTrash);
    EXPECT_EQ(e.bytes, 640);
    e.add({}, {});
    EXPECT_EQ(e.state, HistoryEntry::State::inTrash);
    e.state = HistoryEntry::State::undone;
    e.add({}, {item("/h/c.png", "shrink", 50)});
    EXPECT_EQ(e.state, HistoryEntry::State::undone);
    // The copies of the given originals, or of items that are themselves copies.
    const auto copies = e.copies({item("/h/c.png", "shrink", 50), item("/h/b-small.png", "shrink", 300)});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].first, larger.output);
    EXPECT_EQ(copies[1].first, third.output);
}

TEST(HistoryEntry, FileRoundTripsEveryFieldAndDropsFractions) {
    HistoryEntry full = HistoryEntry::fromMoved({item("/h/a #1 %20?é.txt", "explore", 7)}, kWhen);
    full.items[0].identity = FileIdentity{42, 1234.5678901, 99.25};
    full.freedBytes = 7;
    full.appNames = QStringList{"Tool"};
    full.shrunk = std::vector<HistoryEntry::ShrunkFile>{{QUrl::fromLocalFile("/h/x"), QUrl::fromLocalFile("/h/y"), 9, 3, FileIdentity{1, 2.5, 3.25}}};
    full.cleanupIDs = std::vector<QUuid>{QUuid::createUuid()};
    full.copyBytes = 3;
    full.reinstall = QStringLiteral("brew install wget");
    HistoryEntry plain = HistoryEntry::fromMoved({}, kWhen.addMSecs(750));
    const QByteArray bytes = encodeHistory({full, plain});
    EXPECT_TRUE(bytes.contains(full.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    EXPECT_TRUE(bytes.contains("\"2025-03-01T09:15:00Z\""));
    EXPECT_FALSE(bytes.contains("\n"));
    const DecodedHistory back = decodeHistory(bytes);
    ASSERT_TRUE(back.wholeArrayRead);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0], full);
    EXPECT_EQ(back.entries[1].date, kWhen); // 09:15:00.750 reads back as 09:15:00
    EXPECT_EQ(back.entries[0].items[0].originalURL.toLocalFile(), QStringLiteral("/h/a #1 %20?é.txt"));
}

TEST(HistoryEntry, AnElementThatDoesntReadIsDroppedAlone) {
    const std::string good =
        R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone")";
    struct Case {
        const char* name;
        std::string element;
        bool reads;
    } cases[] = {
        {"good", good + "}", true},
        {"null optional", good + R"(,"freedBytes":null})", true},
        {"unknown key", good + R"(,"colour":"red"})", true},
        {"no id", R"({"date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})", false},
        {"bad state", R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"gone"})", false},
        {"fraction of a second", R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00.5Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})", false},
        {"short uuid", R"({"id":"0D1B2A3C","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})", false},
        {"fractional bytes", R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5.5,"items":[],"state":"undone"})", false},
        {"bad optional", good + R"(,"copyBytes":"many"})", false},
        {"bad summary line", good + R"(,"summary":[{"name":"A"}]})", false},
        {"bad shrunk url", good + R"(,"shrunk":[{"original":"not a url","output":"file:///h/y","beforeBytes":1,"afterBytes":0}]})", false},
        {"bad item source", good.substr(0, good.find("\"items\":[]")) + R"("items":[{"originalURL":"file:///h/a","trashedURL":"file:///t/a","bytes":1,"source":"elsewhere","group":"G"}],"state":"inTrash"})", false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray::fromStdString("[" + good + "}," + c.element + "]");
        const DecodedHistory decoded = decodeHistory(bytes);
        EXPECT_EQ(decoded.elements, 2) << c.name;
        EXPECT_EQ(decoded.entries.size(), c.reads ? 2u : 1u) << c.name;
        EXPECT_EQ(decoded.wholeArrayRead, c.reads) << c.name;
    }
    EXPECT_EQ(decodeHistory("{}").elements, 0);
    EXPECT_FALSE(decodeHistory("{}").wholeArrayRead);
    EXPECT_TRUE(decodeHistory("[]").wholeArrayRead);
}

} // namespace
} // namespace vantrel
