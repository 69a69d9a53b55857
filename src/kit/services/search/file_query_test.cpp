#include "kit/services/search/file_query.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

QueryCalendar utc(Qt::DayOfWeek first = Qt::Sunday) {
    QueryCalendar c;
    c.zone = QTimeZone::utc();
    c.firstDayOfWeek = first;
    return c;
}

QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()); }

const QDateTime kNow = at(2025, 3, 15, 12);

DateInterval month(int y, int m) { return {at(y, m, 1), QDateTime(QDate(y, m, 1).addMonths(1), QTime(0, 0), QTimeZone::utc())}; }
DateInterval year(int y) { return {at(y, 1, 1), at(y + 1, 1, 1)}; }

struct ParseCase {
    const char* text;
    QStringList words;
    std::optional<FileQuery::Kind> kind;
    std::optional<FileQuery::Place> place;
    std::optional<DateInterval> dates;
};

TEST(FileQueryTest, ParsesTypedPhrases) {
    using K = FileQuery::Kind;
    using P = FileQuery::Place;
    const std::vector<ParseCase> cases = {
        {"pdf invoices from last month", {"invoices"}, K::pdf, {}, month(2025, 2)},
        {"screenshots on desktop", {}, K::screenshot, P::desktop, {}},
        {"in pictures", {}, {}, P::pictures, {}},
        {"pictures", {}, K::image, {}, {}},
        {"downloads report", {"downloads", "report"}, {}, {}, {}},
        {"notes since december", {"notes"}, {}, {}, month(2024, 12)},
        {"report march 2024", {"report"}, {}, {}, month(2024, 3)},
        {"march", {}, {}, {}, month(2025, 3)},
        {"in 2023", {}, {}, {}, year(2023)},
        {"2023", {"2023"}, {}, {}, {}},
        {"from 1999", {"from", "1999"}, {}, {}, {}},
        {"notes of meeting", {"notes", "of", "meeting"}, {}, {}, {}},
        {"this", {"this"}, {}, {}, {}},
        {"this week", {}, {}, {}, DateInterval{at(2025, 3, 9), at(2025, 3, 16)}},
        {"pdf pdf", {"pdf"}, K::pdf, {}, {}},
        {"report report", {"report"}, {}, {}, {}},
        {"Café Menü", {"cafe", "menu"}, {}, {}, {}},
        {"photo's-2024", {"s", "2024"}, K::image, {}, {}},
        {"today", {}, {}, {}, DateInterval{at(2025, 3, 15), at(2025, 3, 16)}},
        {"yesterday", {}, {}, {}, DateInterval{at(2025, 3, 14), at(2025, 3, 15)}},
        {"last week", {}, {}, {}, DateInterval{at(2025, 3, 2), at(2025, 3, 9)}},
        {"this month", {}, {}, {}, month(2025, 3)},
        {"this year", {}, {}, {}, year(2025)},
        {"last year", {}, {}, {}, year(2024)},
        {"last thing", {"last", "thing"}, {}, {}, {}},
        {"april", {}, {}, {}, month(2024, 4)},
        {"in march 2031", {}, {}, {}, month(2031, 3)},
        {"since 2099", {}, {}, {}, year(2099)},
        {"in 2100", {"in", "2100"}, {}, {}, {}},
        // The first place, date and kind win; later ones are ordinary words.
        {"in downloads in desktop", {"in", "desktop"}, {}, P::downloads, {}},
        {"today yesterday", {"yesterday"}, {}, {}, DateInterval{at(2025, 3, 15), at(2025, 3, 16)}},
        {"pdf video", {"video"}, K::pdf, {}, {}},
        {"downloads", {"downloads"}, {}, {}, {}},
        {"in Downloads", {}, {}, P::downloads, {}},
        {"", {}, {}, {}, {}},
        {"in", {"in"}, {}, {}, {}},
        {"of documents", {}, {}, P::documents, {}},
        {"documents", {}, K::document, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FileQuery q = FileQuery::parse(QString::fromUtf8(c.text), kNow, utc());
        EXPECT_EQ(q.words, c.words);
        EXPECT_EQ(q.kind, c.kind);
        EXPECT_EQ(q.place, c.place);
        EXPECT_EQ(q.dates.has_value(), c.dates.has_value());
        if (q.dates && c.dates) {
            EXPECT_EQ(q.dates->start, c.dates->start) << q.dates->start.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(q.dates->end, c.dates->end) << q.dates->end.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(FileQueryTest, WeekFollowsTheCalendarsFirstWeekday) {
    const FileQuery q = FileQuery::parse("this week", kNow, utc(Qt::Monday));
    ASSERT_TRUE(q.dates);
    EXPECT_EQ(q.dates->start, at(2025, 3, 10));
    EXPECT_EQ(q.dates->end, at(2025, 3, 17));
}

TEST(FileQueryTest, DatesFollowTheCalendarsTimeZone) {
    QueryCalendar berlin;
    berlin.zone = QTimeZone("Europe/Berlin");
    // 23:30 UTC on 31 March is already 1 April in Berlin.
    const FileQuery q = FileQuery::parse("today", at(2025, 3, 31, 23).addSecs(1800), berlin);
    ASSERT_TRUE(q.dates);
    EXPECT_EQ(q.dates->start, QDateTime(QDate(2025, 4, 1), QTime(0, 0), berlin.zone));
    EXPECT_EQ(q.dates->start.secsTo(q.dates->end), 24 * 3600);
    // The month holding the change to summer time is an hour shorter.
    const FileQuery m = FileQuery::parse("march 2025", kNow, berlin);
    ASSERT_TRUE(m.dates);
    EXPECT_EQ(m.dates->start.secsTo(m.dates->end), 31 * 24 * 3600 - 3600);
}

TEST(FileQueryTest, LastMonthInJanuaryIsDecemberOfTheYearBefore) {
    const FileQuery q = FileQuery::parse("last month", at(2025, 1, 10), utc());
    ASSERT_TRUE(q.dates);
    EXPECT_EQ(*q.dates, month(2024, 12));
}

TEST(FileQueryTest, Usability) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {{"a", false}, {"ab", true}, {"in downloads", true}, {"", false}, {"é", false},
                 {"pdf", true},  {"today", true}, {"a b", true}, {"--", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileQuery::parse(QString::fromUtf8(c.text), kNow, utc()).isUsable(), c.usable);
    }
}

TEST(FileQueryTest, YearValues) {
    EXPECT_EQ(FileQuery::yearValue("2000"), 2000);
    EXPECT_EQ(FileQuery::yearValue("2099"), 2099);
    EXPECT_FALSE(FileQuery::yearValue("1999"));
    EXPECT_FALSE(FileQuery::yearValue("2100"));
    EXPECT_FALSE(FileQuery::yearValue("20234"));
    EXPECT_FALSE(FileQuery::yearValue("20a3"));
    EXPECT_FALSE(FileQuery::yearValue(QString::fromUtf8("\u0662\u0660\u0662\u0663")));
}

TEST(FileQueryTest, RawValuesAndPlaces) {
    for (auto k : FileQuery::allKinds()) EXPECT_EQ(FileQuery::kindFromRawValue(FileQuery::rawValue(k)), k);
    EXPECT_EQ(FileQuery::allKinds().size(), 10u);
    EXPECT_EQ(FileQuery::placeFromRawValue("desktop"), FileQuery::Place::desktop);
    EXPECT_FALSE(FileQuery::placeFromRawValue("download"));
    EXPECT_FALSE(FileQuery::placeFromRawValue("Desktop"));
}

TEST(FileHitTest, ReasonDetails) {
    EXPECT_EQ(FileHit::Reason::pictureText("").detail(), QString("Text in the picture"));
    EXPECT_EQ(FileHit::Reason::pictureText("meeting notes").detail(),
              QString::fromUtf8("In the picture: \u201Cmeeting notes\u201D"));
    EXPECT_EQ(FileHit::Reason::name().detail(), std::nullopt);
    EXPECT_EQ(FileHit::Reason::shows("beach").detail(), QString("Shows: beach"));
    EXPECT_EQ(FileHit::Reason::text().detail(), QString("Text inside"));
}

} // namespace
} // namespace vantrel
