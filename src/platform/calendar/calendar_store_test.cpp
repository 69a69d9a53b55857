#include "platform/calendar/calendar_store.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {
const QDateTime kStart(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
}

TEST(SimCalendarStore, ScenarioEventsAreSeenOnlyWithFullAccess) {
    VirtualMainLoop loop(kStart);
    const auto section = nlohmann::json::parse(R"({
      "access": "full",
      "events": [
        {"id": "a", "title": "Flight to Lisbon", "startsInMinutes": 90},
        {"id": "b", "title": "Holiday", "start": "2026-12-17T00:00:00Z", "end": "2026-12-18T00:00:00Z", "allDay": true},
        {"title": "Train", "start": "2026-12-17T20:00:00+01:00", "end": "2026-12-17T21:00:00+01:00"},
        {"id": "bad", "start": "not a date"}
      ]})");
    SimCalendarStore store(loop, section);
    auto found = store.events(kStart, kStart.addSecs(4 * 3600));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].identifier, QStringLiteral("a"));
    EXPECT_EQ(found[0].start, kStart.addSecs(90 * 60));
    EXPECT_EQ(found[0].end, kStart.addSecs(150 * 60));
    EXPECT_TRUE(found[1].isAllDay);
    found = store.events(kStart, kStart.addSecs(12 * 3600));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_FALSE(found[2].identifier);
    EXPECT_EQ(found[2].start, QDateTime(QDate(2026, 12, 17), QTime(19, 0), Qt::UTC));

    for (CalendarAccess limited : {CalendarAccess::writeOnly, CalendarAccess::denied, CalendarAccess::notDetermined}) {
        store.setAccess(limited);
        EXPECT_TRUE(store.events(kStart, kStart.addSecs(12 * 3600)).empty());
    }
}

TEST(SimCalendarStore, TheRequestIsAnsweredLaterAsScripted) {
    VirtualMainLoop loop(kStart);
    SimCalendarStore store(loop, nlohmann::json::object());
    EXPECT_EQ(store.eventAccess(), CalendarAccess::notDetermined);
    struct Case {
        bool grants;
        std::optional<QString> error;
        CalendarAccess after;
    };
    for (const Case& c : {Case{true, std::nullopt, CalendarAccess::fullAccess}, Case{false, std::nullopt, CalendarAccess::denied},
                          Case{false, QStringLiteral("The calendar service isn't running."), CalendarAccess::denied}}) {
        store.setRequestAnswer(c.grants, c.error);
        std::optional<std::pair<bool, std::optional<QString>>> answer;
        store.requestFullAccess([&](bool granted, std::optional<QString> error) { answer = {granted, error}; });
        EXPECT_FALSE(answer) << "answered on the loop, not inside the call";
        loop.runPending();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, c.grants);
        EXPECT_EQ(answer->second, c.error);
        EXPECT_EQ(store.eventAccess(), c.after);
    }
    EXPECT_EQ(store.requests(), 3);
}
