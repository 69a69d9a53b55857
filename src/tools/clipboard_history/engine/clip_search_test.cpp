#include "tools/clipboard_history/engine/clip_search.h"

#include "kit/base/text_folding.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ClipItem clip(const QString& preview, ClipItem::Kind kind = ClipItem::Kind::text) {
    ClipItem c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.preview = preview;
    return c;
}

QStringList previews(const std::vector<ClipItem>& clips) {
    QStringList out;
    for (const auto& c : clips) out << c.preview;
    return out;
}

} // namespace

TEST(ClipSearch, ScoresFollowFieldsAndWordStarts) {
    struct Case {
        ClipItem clip;
        QString query;
        int score;
    };
    ClipItem file = clip("/Users/me/Reports/q3.pdf", ClipItem::Kind::files);
    file.files = {{"/Users/me/Reports/q3.pdf", std::nullopt}};
    const Case cases[] = {
        {clip("quarterly report"), "quarterly report", 190},
        {clip("quarterly report"), "quarterly", 80},
        {clip("quarterly report"), "rep", 60},
        {clip("quarterly report"), "port", 40},
        {clip("something"), "text", 30},
        {clip("something", ClipItem::Kind::richText), "text", 18},
        {clip("x", ClipItem::Kind::image), "image", 30},
        {clip("abc", ClipItem::Kind::link), "link", 30},
        {clip("Café au lait"), "CAFE", 80},
        {clip("report"), "report 2023", 0},
        {file, "reports", 36},
        {file, "q3.pdf", 100},
        {file, "users me", 72}, // paths field, after a slash: 60 × 6 / 10 each
    };
    for (const Case& c : cases) {
        auto prepared = ClipSearch::prepare(c.clip, std::nullopt);
        const QStringList words = ClipSearch::queryWords(c.query);
        EXPECT_EQ(ClipSearch::score(prepared, words, foldForSearch(c.query)), c.score) << c.query.toStdString();
    }
}

TEST(ClipSearch, FiltersPinboardsAndRanking) {
    const QUuid board = QUuid::createUuid();
    std::vector<ClipItem> items{clip("alpha report"), clip("report"), clip("https://x.com", ClipItem::Kind::link),
                                clip("styled", ClipItem::Kind::richText), clip("pinned report")};
    items[4].pinboardID = board;
    ClipSearchIndex index;
    index.update(items, {{board, "Work"}});
    using F = ClipSearch::Filter;
    EXPECT_EQ(previews(ClipSearch::search(items, "  ", F::all, std::nullopt, index)).size(), 5);
    EXPECT_EQ(previews(ClipSearch::search(items, "", F::text, std::nullopt, index)),
              (QStringList{"alpha report", "report", "styled", "pinned report"}));
    EXPECT_EQ(previews(ClipSearch::search(items, "report", F::all, std::nullopt, index)),
              (QStringList{"report", "alpha report", "pinned report"}));
    EXPECT_EQ(previews(ClipSearch::search(items, "work", F::pinned, board, index)), (QStringList{"pinned report"}));
    EXPECT_EQ(previews(ClipSearch::search(items, "", F::all, board, index)), (QStringList{"pinned report"}));
    EXPECT_EQ(ClipSearch::queryWords("a\tb  c"), (QStringList{"a\tb", "c"}));
    EXPECT_EQ(ClipSearch::filterFromRaw("links"), F::links);
    EXPECT_EQ(ClipSearch::filterFromRaw("Links"), std::nullopt);
}

TEST(ClipSearchIndex, EntriesStayUntilTheirRevisionChanges) {
    const QUuid board = QUuid::createUuid();
    std::vector<ClipItem> items{clip("cafe"), clip("other")};
    items[1].pinboardID = board;
    ClipSearchIndex index;
    EXPECT_EQ(index.pendingTextLength(items, {{board, "A"}}), 9);
    index.update(items, {{board, "A"}});
    EXPECT_EQ(index.pendingTextLength(items, {{board, "A"}}), 0);
    // Same byte length: the old folded text stays in use.
    items[0].preview = "tea!";
    EXPECT_EQ(index.pendingTextLength(items, {{board, "A"}}), 0);
    EXPECT_EQ(ClipSearch::search(items, "cafe", ClipSearch::Filter::all, std::nullopt, index).size(), 1u);
    // A renamed pinboard makes its clips stale; the new name is found after the update.
    EXPECT_EQ(index.pendingTextLength(items, {{board, "B"}}), 5);
    index.update(items, {{board, "B"}, {board, "C"}});
    EXPECT_EQ(ClipSearch::search(items, "b", ClipSearch::Filter::all, std::nullopt, index).size(), 1u);
    // A clip the index never saw is still found.
    items.push_back(clip("fresh"));
    EXPECT_EQ(ClipSearch::search(items, "fresh", ClipSearch::Filter::all, std::nullopt, index).size(), 1u);
    EXPECT_EQ(index.pendingTextLength(items, {{board, "B"}}), 5);
}

TEST(ClipRetention, LimitsSkipPinnedClips) {
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    auto at = [&](const QString& name, double daysAgo, ClipItem::Kind kind = ClipItem::Kind::text, std::int64_t bytes = 0) {
        ClipItem c = clip(name, kind);
        c.date = now.addSecs(qint64(-daysAgo * 86'400));
        c.storedBytes = bytes;
        return c;
    };
    ClipboardSettings s;
    s.maxAgeDays = 30;
    s.maxItems = 3;
    s.maxImageStorageMB = 0; // a budget of 1 MiB
    std::vector<ClipItem> items{at("new", 0), at("img1", 1, ClipItem::Kind::image, 600'000),
                                at("img2", 2, ClipItem::Kind::image, 600'000), at("edge", 30), at("old", 31),
                                at("pinned", 400, ClipItem::Kind::image, 9'000'000)};
    items[5].pinboardID = QUuid::createUuid();
    const auto ids = ClipRetention::idsToRemove(items, s, now);
    QStringList removed;
    for (const auto& c : items)
        if (ids.contains(c.id)) removed << c.preview;
    EXPECT_EQ(removed, (QStringList{"img2", "edge", "old"}));
    s.maxItems = 0;
    s.maxAgeDays = 0;
    s.maxImageStorageMB = 500;
    EXPECT_TRUE(ClipRetention::idsToRemove(items, s, now).isEmpty());
    EXPECT_TRUE(ClipRetention::idsToRemove({}, s, now).isEmpty());
}
