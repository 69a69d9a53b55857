#include "kit/catalog/release_note.h"

#include <gtest/gtest.h>

#include "kit/catalog/app_page.h"

namespace vantrel {
namespace {

TEST(ReleaseNote, NewestFirst) {
    const auto& notes = ReleaseNote::all();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].version, "1.1");
    EXPECT_EQ(notes[0].date, QDate(2026, 12, 4));
    EXPECT_EQ(notes[0].title, "Widget Dock, and files in the Command Bar");
    EXPECT_EQ(notes[0].items.size(), 6);
    EXPECT_EQ(notes[0].newTools, std::vector<ToolID>{ToolID::widgetDock});
    EXPECT_EQ(notes[1].version, "1.0");
    EXPECT_EQ(notes[1].date, QDate(2026, 11, 21));
    EXPECT_TRUE(notes[1].newTools.empty());
    EXPECT_EQ(notes[1].items[1],
              QString::fromUtf8("Reach everything the same three ways: \u2303\u2325\u2318Space for the "
                                "Command Bar, the notch, and Vantrel's menu."));
}

// The cut-off is 30 days before now and a note counts from local midnight of its day.
TEST(ReleaseNote, RecentNewToolsAroundTheCutOff) {
    struct Case {
        const char* zone;
        QDate day;
        QTime time;
        bool holdsWidgetDock;
    };
    const Case cases[] = {
        {"Europe/Berlin", QDate(2026, 12, 20), QTime(12, 0), true},
        {"Europe/Berlin", QDate(2027, 1, 2), QTime(23, 59, 59), true},
        {"Europe/Berlin", QDate(2027, 1, 3), QTime(0, 0), false},
        {"Europe/Berlin", QDate(2027, 2, 1), QTime(9, 0), false},
        {"America/Los_Angeles", QDate(2027, 1, 2), QTime(23, 59, 59), true},
        {"America/Los_Angeles", QDate(2027, 1, 3), QTime(0, 0), false},
        {"Pacific/Auckland", QDate(2027, 1, 3), QTime(0, 0), false},
        {"Pacific/Auckland", QDate(2026, 12, 4), QTime(0, 0, 1), true},
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const QDateTime now(c.day, c.time, zone);
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString() + " " + c.zone);
        const auto recent = ReleaseNote::recentNewTools(now.toUTC(), zone);
        EXPECT_EQ(recent.count(ToolID::widgetDock) == 1, c.holdsWidgetDock);
        EXPECT_LE(recent.size(), 1u);
    }
}

TEST(AppPage, AllCasesInOrder) {
    const auto& pages = allAppPages();
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(pages.front(), AppPage::overview);
    EXPECT_EQ(pages[1], AppPage::general);
    EXPECT_EQ(pages.back(), AppPage::about);
}

} // namespace
} // namespace vantrel
