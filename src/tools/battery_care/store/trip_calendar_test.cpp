#include "tools/battery_care/store/trip_calendar.h"

#include "kit/base/virtual_main_loop.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 0, 30), Qt::UTC);

CalendarEvent event(const char* id, const char* title, int startsInMinutes, bool allDay = false) {
    CalendarEvent e;
    if (id) e.identifier = QString::fromUtf8(id);
    if (title) e.title = QString::fromUtf8(title);
    e.start = kNow.addSecs(startsInMinutes * 60);
    e.end = e.start.addSecs(3600);
    e.isAllDay = allDay;
    return e;
}

struct Calendar {
    VirtualMainLoop loop{kNow};
    SimCalendarStore store{loop, nlohmann::json{{"access", "full"}}};
    TripCalendar trips{&store};
};

} // namespace

TEST(TripCalendar, TripWords) {
    EXPECT_EQ(TripCalendar::tripWords("Flight, airport ,, TRAIN"), (QStringList{"flight", "airport", "train"}));
    EXPECT_EQ(TripCalendar::tripWords("\ttrain station ,"), QStringList{"train station"});
    EXPECT_TRUE(TripCalendar::tripWords(" , ,\t,").isEmpty());
}

TEST(TripCalendar, FindsATimedTripOnceWithinTheWindow) {
    Calendar c;
    c.store.addEvent(event("holiday", "Flight to Lisbon", 30, true)); // all day: ignored
    c.store.addEvent(event("standup", "Standup", 10));
    c.store.addEvent(event("lisbon", "Flight to Lisbon", 60));
    c.store.addEvent(event("museum", "Butterfly exhibit", 90));
    c.store.addEvent(event("late", "Train to Paris", 200)); // beyond 3 hours
    auto trip = c.trips.nextTrip(3, "flight, fly", kNow);
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->identifier, QStringLiteral("lisbon"));
    trip = c.trips.nextTrip(3, "flight, fly", kNow);
    ASSERT_TRUE(trip) << "the next qualifying event: fly is in Butterfly";
    EXPECT_EQ(trip->identifier, QStringLiteral("museum"));
    EXPECT_FALSE(c.trips.nextTrip(3, "flight, fly", kNow)) << "each answered once";
    trip = c.trips.nextTrip(4, "train", kNow);
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->identifier, QStringLiteral("late"));
    EXPECT_FALSE(c.trips.nextTrip(24, " , ", kNow)) << "no words";
}

TEST(TripCalendar, AnEventWithoutIdentifierIsAlsoAnsweredOnce) {
    Calendar c;
    c.store.addEvent(event(nullptr, "Airport run", 30));
    c.store.addEvent(event(nullptr, nullptr, 40));
    EXPECT_TRUE(c.trips.nextTrip(2, "airport", kNow));
    EXPECT_FALSE(c.trips.nextTrip(2, "airport", kNow));
    EXPECT_FALSE(c.trips.nextTrip(2, "trip", kNow)) << "a missing title matches nothing";
}

TEST(TripCalendar, NothingWithoutFullAccessOrWithoutACalendar) {
    Calendar c;
    c.store.addEvent(event("lisbon", "Flight to Lisbon", 60));
    for (CalendarAccess access : {CalendarAccess::writeOnly, CalendarAccess::denied, CalendarAccess::notDetermined}) {
        c.store.setAccess(access);
        EXPECT_FALSE(c.trips.nextTrip(3, "flight", kNow));
    }
    EXPECT_TRUE(c.trips.toppedUpFor().empty());
    EXPECT_EQ(c.store.requests(), 0) << "no prompt from here";

    TripCalendar none(nullptr);
    EXPECT_FALSE(none.nextTrip(3, "flight", kNow));
    std::optional<bool> granted;
    none.requestAccess([&](bool g, std::optional<QString>) { granted = g; });
    EXPECT_EQ(granted, false);

    c.store.setRequestAnswer(true);
    c.trips.requestAccess([&](bool g, std::optional<QString>) { granted = g; });
    c.loop.runPending();
    EXPECT_EQ(granted, true);
    EXPECT_TRUE(c.trips.hasFullAccess());
}

TEST(BatteryCareStore, SmartTopUpBeforeATripUnderThePolicy) {
    struct Case {
        const char* what;
        bool on;
        bool allowed;
        const char* title;
    };
    const Case cases[] = {
        {"allowed", true, true, "Flight to Lisbon"},
        {"allowed, untitled event matched by nothing", true, true, nullptr},
        {"refused by the policy", true, false, "Flight to Lisbon"},
        {"smart top-up off", false, true, "Flight to Lisbon"},
    };
    for (const Case& c : cases) {
        StoreRig rig({}, true, kNow);
        SimCalendarStore calendar(rig.loop, nlohmann::json{{"access", "full"}});
        calendar.addEvent(event("trip", c.title, 90));
        calendar.addEvent(event("empty", "", 100));
        rig.calendar = &calendar;
        BatteryCareSettings s;
        s.smartTopUp = c.on;
        s.smartTopUpHours = 2;
        s.tripWords = c.title ? QStringLiteral("flight") : QStringLiteral("");
        s.charge.limit = 80;
        s.save(rig.defaults);
        BatteryCareStore& store = rig.start();
        if (c.allowed) {
            AutomationPolicy p;
            p.allowed[ChargeOrigin::smartTopUp] = {ChargeAction::topUp};
            rig.helper->status.policy = p;
        }
        rig.loop.runPending();
        rig.loop.advance(60);
        rig.loop.runPending();
        const bool trip = c.on && c.title;
        EXPECT_EQ(store.settings().charge.topUp, trip && c.allowed) << c.what;
        const auto trips = std::count_if(rig.notices.begin(), rig.notices.end(),
                                         [](const auto& n) { return std::get<0>(n) == "vantrel.batteryCare.alert.trip"; });
        EXPECT_EQ(trips, trip && c.allowed ? 1 : 0) << c.what;
        if (trip && c.allowed) {
            const auto& n = *std::find_if(rig.notices.begin(), rig.notices.end(),
                                          [](const auto& n) { return std::get<0>(n) == "vantrel.batteryCare.alert.trip"; });
            EXPECT_EQ(std::get<1>(n), "Charging to 100% for your trip");
            EXPECT_EQ(std::get<2>(n), "\u201CFlight to Lisbon\u201D starts soon. Back to 80% after you unplug.");
            ASSERT_FALSE(rig.helper->applies.empty());
            EXPECT_EQ(rig.helper->applies.back().origin, ChargeOrigin::smartTopUp);
            EXPECT_TRUE(rig.helper->applies.back().config.topUp);
        }
        const bool refused = trip && !c.allowed;
        ASSERT_EQ(store.agentLog().size(), refused ? 1u : 0u) << c.what;
        if (refused) {
            EXPECT_EQ(store.agentLog()[0].agent, "Smart top-up");
            EXPECT_EQ(store.agentLog()[0].action, "Top up");
            EXPECT_FALSE(store.agentLog()[0].allowed);
        }
        // The next minute answers nothing again.
        const auto logged = store.agentLog().size();
        const auto noticed = rig.notices.size();
        rig.loop.advance(60);
        EXPECT_EQ(store.agentLog().size(), logged) << c.what;
        EXPECT_EQ(rig.notices.size(), noticed) << c.what;
    }
}
