#include "kit/base/relative_date.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(12, 0));

QDateTime before(qint64 seconds) { return kNow.addSecs(-seconds); }

} // namespace

TEST(RelativeDate, EnglishWithNamedPresentationAndWideUnits) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QDateTime date;
        const char* text;
    };
    const Case cases[] = {
        {kNow, "now"},
        {before(1), "1 second ago"},
        {before(59), "59 seconds ago"},
        {before(60), "1 minute ago"},
        {before(3 * 3600), "3 hours ago"},
        {before(23 * 3600 + 3599), "23 hours ago"},
        {kNow.addDays(-1), "yesterday"},
        {kNow.addDays(-1).addSecs(-11 * 3600), "yesterday"}, // one day and some hours
        {kNow.addDays(-2), "2 days ago"},
        {kNow.addDays(-7), "last week"},
        {kNow.addDays(-20), "2 weeks ago"},
        {kNow.addMonths(-1), "last month"},
        {kNow.addMonths(-5), "5 months ago"},
        {kNow.addMonths(-12), "last year"},
        {kNow.addYears(-3).addMonths(-11), "3 years ago"},
        {kNow.addSecs(90), "in 1 minute"},
        {kNow.addDays(1), "tomorrow"},
        {kNow.addDays(3), "in 3 days"},
        {kNow.addMonths(2), "in 2 months"},
    };
    for (const Case& c : cases) EXPECT_EQ(relativeDateText(c.date, kNow, english), QString::fromUtf8(c.text)) << c.text;
}

TEST(RelativeDate, MonthsAreCalendarMonths) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime march1(QDate(2026, 3, 1), QTime(9, 0));
    EXPECT_EQ(relativeDateText(QDateTime(QDate(2026, 2, 1), QTime(9, 0)), march1, english), "last month"); // 28 days
    EXPECT_EQ(relativeDateText(QDateTime(QDate(2026, 2, 1), QTime(9, 1)), march1, english), "3 weeks ago");
}

TEST(RelativeDate, FollowsTheLanguage) {
    struct Case {
        QLocale locale;
        QDateTime date;
        const char* text;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), kNow.addDays(-1), "gestern"},
        {QLocale(QLocale::German, QLocale::Germany), kNow.addDays(-2), "vorgestern"},
        {QLocale(QLocale::German, QLocale::Germany), before(3 * 3600), "vor 3 Stunden"},
        {QLocale(QLocale::French, QLocale::France), kNow.addDays(2), "après-demain"},
        {QLocale(QLocale::Spanish, QLocale::Spain), before(5 * 60), "hace 5 minutos"},
        {QLocale::c(), kNow.addDays(-1), "yesterday"}, // no language: English, not ICU's root "-1 d"
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeDateText(c.date, kNow, c.locale), QString::fromUtf8(c.text)) << c.text;

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(relativeDateText(kNow.addDays(-1), kNow), "gestern"); // the user's language by default
    QLocale::setDefault(saved);
}
