#include "kit/services/search/spotlight_search.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/search/fake_metadata_service.h"

#include <QTimeZone>
#include "kit/testing/test_environment.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::FakeMetadataItem;
using testing::FakeMetadataService;

QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()); }

FileQuery parse(const char* text) {
    QueryCalendar c;
    c.zone = QTimeZone::utc();
    return FileQuery::parse(text, at(2025, 3, 15).addSecs(12 * 3600), c);
}

struct Harness {
    VirtualMainLoop loop;
    FakeMetadataService service;
    SpotlightSearch spotlight{service, loop};
    std::vector<std::vector<FileHit>> answers;

    std::uint64_t search(const FileQuery& q, QStringList folders = {"/home/u/Documents"}, int limit = 9) {
        return spotlight.search(q, folders, limit, [this](std::vector<FileHit> hits) { answers.push_back(std::move(hits)); });
    }
};

QStringList paths(const std::vector<FileHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out.append(h.url.toLocalFile());
    return out;
}

TEST(SpotlightSearchTest, PredicateFromQuery) {
    const struct {
        const char* text;
        const char* predicate; // empty: no predicate
    } cases[] = {
        {"budget", "kMDItemFSName CONTAINS[cd] \"budget\" OR kMDItemTextContent CONTAINS[cd] \"budget\""},
        {"pdf", "kMDItemContentTypeTree == \"com.adobe.pdf\""},
        {"screenshots", "kMDItemContentTypeTree == \"public.image\" AND kMDItemIsScreenCapture == 1"},
        {"installers", "kMDItemContentTypeTree == \"public.disk-image\" OR kMDItemContentTypeTree == "
                       "\"com.apple.installer-package-archive\""},
        {"pdf invoices from last month",
         "(kMDItemFSName CONTAINS[cd] \"invoices\" OR kMDItemTextContent CONTAINS[cd] \"invoices\") AND "
         "kMDItemContentTypeTree == \"com.adobe.pdf\" AND kMDItemFSContentChangeDate >= "
         "$time.iso(2025-02-01T00:00:00Z) AND kMDItemFSContentChangeDate < $time.iso(2025-03-01T00:00:00Z)"},
        {"in downloads", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = SpotlightSearch::predicate(parse(c.text));
        if (!*c.predicate) {
            EXPECT_FALSE(p);
        } else {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->format(), QString(c.predicate));
        }
    }
    EXPECT_EQ(SpotlightSearch::contentTypes(FileQuery::Kind::document).size(), 6);
}

TEST(SpotlightSearchTest, NameMatchesComeFirstAndDotFilesAreSkipped) {
    Harness h;
    h.service.nextResults = {
        FakeMetadataItem{"/d/report notes.txt", at(2025, 3, 10)},       // text match (newest)
        FakeMetadataItem{"/d/Budget-2024.xlsx", at(2025, 3, 1)},        // name match
        FakeMetadataItem{"/d/.budget 2024 hidden", at(2025, 2, 1)},     // hidden
        std::nullopt,                                                    // not an item
        FakeMetadataItem{QVariant(42), at(2025, 1, 1)},                 // path not a string
        FakeMetadataItem{QVariant(), at(2025, 1, 1)},                   // no path
        FakeMetadataItem{"/d/BÜDGET 2024 café.txt", QVariant("nodate")}, // name match, no date
    };
    const std::uint64_t g = h.search(parse("budget 2024"));
    EXPECT_EQ(g, 1u);
    ASSERT_EQ(h.service.queries.size(), 1u);
    const auto& record = *h.service.queries[0];
    EXPECT_TRUE(record.started);
    EXPECT_EQ(record.scopes, QStringList{"/home/u/Documents"});
    ASSERT_EQ(record.sort.size(), 1u);
    EXPECT_EQ(record.sort[0].key, MetadataAttribute::fsContentChangeDate);
    EXPECT_FALSE(record.sort[0].ascending);
    EXPECT_TRUE(h.spotlight.isBusy());

    h.service.finishGathering();
    ASSERT_EQ(h.answers.size(), 1u);
    const auto& hits = h.answers[0];
    EXPECT_EQ(paths(hits), (QStringList{"/d/Budget-2024.xlsx", "/d/BÜDGET 2024 café.txt", "/d/report notes.txt"}));
    EXPECT_EQ(hits[0].reason, FileHit::Reason::name());
    EXPECT_EQ(hits[0].date, at(2025, 3, 1));
    EXPECT_EQ(hits[1].date, std::nullopt);
    EXPECT_EQ(hits[2].reason, FileHit::Reason::text());
    EXPECT_TRUE(record.frozen);
    EXPECT_TRUE(record.stopped);
    EXPECT_FALSE(record.handler);
    EXPECT_FALSE(h.spotlight.isBusy());
    EXPECT_EQ(h.loop.timerCount(), 0u);
}

TEST(SpotlightSearchTest, ReadsAtMostEightTimesTheLimit) {
    Harness h;
    for (int i = 0; i < 100; ++i)
        h.service.nextResults.push_back(FakeMetadataItem{QString("/d/%1.pdf").arg(i), at(2025, 1, 1).addDays(-i)});
    h.search(parse("pdf"));
    h.service.finishGathering();
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_EQ(h.answers[0].size(), 9u);
    EXPECT_EQ(h.answers[0][0].url.toLocalFile(), "/d/0.pdf");
    EXPECT_EQ(h.service.queries[0]->read, 72);
}

TEST(SpotlightSearchTest, NothingToAskAnswersAtOnceButEndsTheQueryInProgress) {
    Harness h;
    h.search(parse("budget"));
    EXPECT_EQ(h.search(parse("in downloads")), 0u);
    ASSERT_EQ(h.answers.size(), 2u);
    EXPECT_TRUE(h.answers[0].empty());
    EXPECT_TRUE(h.answers[1].empty());
    EXPECT_TRUE(h.service.queries[0]->stopped);
    EXPECT_EQ(h.search(parse("budget"), {}), 0u);
    EXPECT_EQ(h.answers.size(), 3u);
    EXPECT_EQ(h.service.queries.size(), 1u);
}

TEST(SpotlightSearchTest, EveryCallerIsAnsweredExactlyOnce) {
    struct Step {
        const char* name;
        std::function<void(Harness&, std::uint64_t)> act;
    };
    const std::vector<Step> endings = {
        {"finished gathering", [](Harness& h, std::uint64_t) { h.service.finishGathering(); }},
        {"time-out after 3 s", [](Harness& h, std::uint64_t) { h.loop.advance(3.0); }},
        {"caller cancelled", [](Harness& h, std::uint64_t g) { h.spotlight.cancel(g); h.loop.runPending(); }},
        {"superseded", [](Harness& h, std::uint64_t) {
             h.spotlight.search(parse("other"), {"/d"}, 9, [](std::vector<FileHit>) {});
         }},
    };
    for (const auto& step : endings) {
        SCOPED_TRACE(step.name);
        Harness h;
        h.service.nextResults = {FakeMetadataItem{"/d/budget.txt", at(2025, 1, 1)}};
        const auto g = h.search(parse("budget"));
        h.loop.advance(2.9);
        EXPECT_TRUE(h.answers.empty());
        step.act(h, g);
        ASSERT_GE(h.answers.size(), 1u);
        const std::size_t after = h.answers.size();
        // Late events of the same query change nothing.
        h.service.finishGathering(0);
        h.spotlight.cancel(g);
        h.loop.advance(10);
        EXPECT_EQ(h.answers.size(), after);
        EXPECT_TRUE(h.service.queries[0]->stopped);
    }
}

TEST(SpotlightSearchTest, TimeoutTakesTheResultsSoFar) {
    Harness h;
    h.service.nextResults = {FakeMetadataItem{"/d/budget.txt", at(2025, 1, 1)}};
    h.search(parse("budget"));
    h.loop.advance(3.0);
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_EQ(paths(h.answers[0]), QStringList{"/d/budget.txt"});
}

TEST(SpotlightSearchTest, CancelAfterANewerSearchLeavesTheNewerOneRunning) {
    Harness h;
    const auto first = h.search(parse("budget"));
    h.search(parse("report"));
    h.spotlight.cancel(first);
    h.loop.runPending();
    EXPECT_EQ(h.answers.size(), 1u);
    EXPECT_TRUE(h.spotlight.isBusy());
    h.service.finishGathering();
    EXPECT_EQ(h.answers.size(), 2u);
}

TEST(SpotlightSearchTest, RefusedStartAnswersEmptyAtOnce) {
    Harness h;
    h.service.refuseStart = true;
    h.search(parse("budget"));
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_TRUE(h.answers[0].empty());
    EXPECT_FALSE(h.spotlight.isBusy());
    EXPECT_EQ(h.loop.timerCount(), 0u);
}

TEST(SpotlightSearchTest, DestroyingAnswersThePendingCaller) {
    VirtualMainLoop loop;
    FakeMetadataService service;
    int answered = 0;
    {
        SpotlightSearch spotlight(service, loop);
        spotlight.search(parse("budget"), {"/d"}, 9, [&](std::vector<FileHit>) { ++answered; });
    }
    EXPECT_EQ(answered, 1);
    service.finishGathering();
    loop.advance(5);
    EXPECT_EQ(answered, 1);
}

} // namespace
} // namespace vantrel
