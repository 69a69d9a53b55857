#include "platform/x11/x11_connection.h"

#include "platform/x11/testing/x11_test_display.h"

#include <gtest/gtest.h>
#include <xcb/xcb_ewmh.h>

namespace vantrel {

TEST(X11Connection, AnAbsentDisplayIsReportedNotCrashed) {
    QString problem;
    EXPECT_EQ(X11Connection::open(QStringLiteral(":4999"), &problem), nullptr);
    EXPECT_FALSE(problem.isEmpty());
}

TEST(X11Connection, DeliversEventsOfThePrivateDisplayThroughTheEventLoop) {
    testing::X11TestDisplay display;
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    auto connection = X11Connection::open(display.displayName());
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->hasXTest());
    EXPECT_TRUE(connection->xinputOpcode());
    EXPECT_TRUE(connection->randrFirstEvent());
    EXPECT_NE(connection->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_NONE);

    connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    connection->sync();
    const xcb_atom_t marker = connection->atom("VANTREL_TEST_MARKER");
    int seen = 0;
    connection->addEventHandler([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == marker) ++seen;
    });
    display.setCardinalProperty(display.root(), "VANTREL_TEST_MARKER", {1});
    EXPECT_TRUE(testing::X11TestDisplay::waitFor([&] { return seen == 1; }));
}

TEST(X11Connection, MacKeyCodesMeetTheServersKeysByPosition) {
    testing::X11TestDisplay display(testing::X11TestDisplay::Options{.windowManager = false});
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    auto connection = X11Connection::open(display.displayName());
    ASSERT_TRUE(connection);
    // Xvfb's keyboard: A is 38, Escape 9, the left Super key 133.
    EXPECT_EQ(connection->keyCodeForMac(0), 38);
    EXPECT_EQ(connection->keyCodeForMac(53), 9);
    EXPECT_EQ(connection->keyCodeForMac(55), 133);
    EXPECT_EQ(connection->macKeyCode(38), 0);
    EXPECT_FALSE(connection->keyCodeForMac(63)) << "fn has no key on this keyboard";
}

} // namespace vantrel
