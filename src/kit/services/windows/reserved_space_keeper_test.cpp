#include "kit/services/windows/reserved_space_keeper.h"

#include "kit/services/windows/display_space.h"
#include "kit/services/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::kPrimaryID;
using testing::kSecondID;

// Global (accessibility) frames on the primary: its visible area starts at y 25.
const QRectF kLeftHalf(0, 25, 720, 875);
const QRectF kRightHalf(720, 25, 720, 875);
const QRectF kFull(0, 25, 1440, 875);

class ReservedSpaceKeeperTest : public ::testing::Test {
protected:
    ReservedSpaceKeeperTest() {
        mac.windows.addApp({.pid = 500, .name = QStringLiteral("Editor")});
        mac.windows.addApp({.pid = 600, .name = QStringLiteral("Browser")});
        keeper = std::make_unique<ReservedSpaceKeeper>(mac.platform);
    }

    AXUIElement add(std::int32_t pid, QRectF frame, SimWindows::WindowSpec setup = {}) {
        setup.frame = frame;
        return mac.windows.addWindow(pid, setup);
    }
    QRectF frame(const AXUIElement& w) const { return *mac.windows.frameOf(w); }
    ScreenReservations leftBand(double thickness = 100) const {
        return {{kPrimaryID, {DockEdge::left, thickness, mac.screen(0).frame}}};
    }
    ScreenReservations secondRightBand() const { return {{kSecondID, {DockEdge::right, 200, mac.screen(1).frame}}}; }
    // The keyboard way of tiling: no mouse button held.
    void snap(const AXUIElement& w, QRectF to) {
        mac.windows.userSetFrame(w, to);
        mac.loop.runPending();
    }

    testing::TwoDisplayMac mac;
    std::unique_ptr<ReservedSpaceKeeper> keeper;
};

TEST_F(ReservedSpaceKeeperTest, TiledWindowsShrinkProportionallyOutOfTheBand) {
    const auto left = add(500, kLeftHalf);
    const auto right = add(500, kRightHalf);
    const auto full = add(600, kFull);
    const auto loose = add(600, QRectF(50, 25, 650, 875)); // reaches into the band but is not tiled
    const auto elsewhere = add(600, QRectF(1440, 25, 960, 1055));

    keeper->update(leftBand());
    EXPECT_EQ(frame(left), QRectF(100, 25, 670, 875));
    EXPECT_EQ(frame(right), QRectF(770, 25, 670, 875));
    EXPECT_EQ(frame(full), QRectF(100, 25, 1340, 875));
    EXPECT_EQ(frame(loose), QRectF(50, 25, 650, 875));
    EXPECT_EQ(frame(elsewhere), QRectF(1440, 25, 960, 1055));

    const auto entry = keeper->placedEntry(left);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->display, kPrimaryID);
    EXPECT_EQ(entry->original, QRectF(0, 0, 720, 875)); // screen coordinates
    EXPECT_EQ(entry->placed, QRectF(100, 0, 670, 875));
    EXPECT_FALSE(keeper->placedEntry(loose).has_value());
}

TEST_F(ReservedSpaceKeeperTest, LeavesAloneWindowsThatAreNotOrdinaryOrNotOurs) {
    struct Case {
        const char* name;
        std::int32_t pid;
        SimWindows::WindowSpec setup;
        SimWindows::AppSpec app;
        bool managedElsewhere;
    };
    const Case cases[] = {
        {"minimised", 700, {.minimized = true}, {}, false},
        {"full screen", 700, {.fullScreen = true}, {}, false},
        {"dialog", 700, {.subrole = QStringLiteral("AXDialog")}, {}, false},
        {"no subrole", 700, {.subrole = std::nullopt}, {}, false},
        {"the app's own window", 100, {}, {}, false},
        {"screen managed elsewhere", 700, {}, {}, true},
        {"hidden app", 700, {}, {.hidden = true}, false},
        {"accessory app", 700, {}, {.policy = ActivationPolicy::accessory}, false},
    };
    for (const auto& c : cases) {
        if (c.pid == 700) {
            SimWindows::AppSpec app = c.app;
            app.pid = 700;
            mac.windows.addApp(app);
        }
        const auto w = add(c.pid, kLeftHalf, c.setup);
        ReservedSpaceKeeper fresh(mac.platform);
        fresh.isManagedElsewhere = [&](const Screen&) { return c.managedElsewhere; };
        fresh.update(leftBand());
        EXPECT_EQ(frame(w), kLeftHalf) << c.name;
        mac.windows.closeWindow(w);
        if (c.pid == 700) mac.windows.quitApp(700);
    }
}

TEST_F(ReservedSpaceKeeperTest, RemovingTheBandPutsBackOnlyUntouchedWindows) {
    const auto left = add(500, kLeftHalf);
    const auto right = add(600, kRightHalf);
    keeper->update(leftBand());
    mac.windows.userSetFrame(right, QRectF(300, 200, 500, 400)); // moved meanwhile
    mac.windows.clearWriteLog();

    keeper->update({});
    EXPECT_EQ(frame(left), kLeftHalf);
    EXPECT_EQ(frame(right), QRectF(300, 200, 500, 400));
    EXPECT_FALSE(keeper->placedEntry(left).has_value());
    // setAXFrame gives the window back: no read-back, no centring.
    EXPECT_EQ(mac.windows.writeLog().size(), 3);
}

TEST_F(ReservedSpaceKeeperTest, QuittingTheAppPutsMovedWindowsBack) {
    const auto left = add(500, kLeftHalf);
    const auto full = add(600, kFull);
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    ASSERT_NE(frame(left), kLeftHalf);

    keeper->applicationWillTerminate();
    EXPECT_EQ(frame(left), kLeftHalf);
    EXPECT_EQ(frame(full), kFull);
    EXPECT_EQ(keeper->observedPID(), 0);
    EXPECT_TRUE(keeper->reservations().empty());
}

TEST_F(ReservedSpaceKeeperTest, AThickerBandRefitsFromTheOriginalFrameAndSweepsForOthers) {
    const auto left = add(500, kLeftHalf);
    const auto onSecond = add(600, QRectF(1440, 25, 960, 1055));
    auto bands = leftBand(100);
    bands.insert(*secondRightBand().begin());
    keeper->update(bands);
    const QRectF secondPlaced = frame(onSecond);
    EXPECT_EQ(secondPlaced, QRectF(1440, 25, 860, 1055));
    const auto later = add(600, kRightHalf); // appeared in a background app: only a sweep sees it
    EXPECT_EQ(frame(later), kRightHalf);

    bands[kPrimaryID].thickness = 200;
    keeper->update(bands);
    EXPECT_EQ(frame(left), QRectF(200, 25, 620, 875));
    EXPECT_EQ(frame(later), QRectF(820, 25, 620, 875));
    EXPECT_EQ(frame(onSecond), secondPlaced);
    EXPECT_EQ(keeper->placedEntry(left)->original, QRectF(0, 0, 720, 875));
}

TEST_F(ReservedSpaceKeeperTest, ABandThinnedToNothingGivesTheRoomBack) {
    const auto left = add(500, kLeftHalf);
    keeper->update(leftBand(100));
    ASSERT_EQ(frame(left), QRectF(100, 25, 670, 875));
    keeper->update(leftBand(0));
    EXPECT_EQ(frame(left), kLeftHalf);
    keeper->update({});
    EXPECT_EQ(frame(left), kLeftHalf);
}

TEST_F(ReservedSpaceKeeperTest, TheSameSetTwiceAndAZeroBandDoNothing) {
    add(500, kLeftHalf);
    keeper->update(leftBand(0));
    EXPECT_TRUE(mac.windows.writeLog().isEmpty());

    keeper->update(leftBand());
    mac.windows.clearWriteLog();
    keeper->update(leftBand());
    EXPECT_TRUE(mac.windows.writeLog().isEmpty());
}

TEST_F(ReservedSpaceKeeperTest, ToleranceFollowsTheWindowManagersMargins) {
    struct Case {
        int osMajor;
        QVariant margins;
        double tolerance;
    };
    const Case cases[] = {
        {14, QVariant(true), 3},
        {15, QVariant(false), 3},
        {15, QVariant(), 19},
        {15, QVariant(true), 19},
        {26, QVariant(QStringLiteral("NO")), 19},
        {26, QVariant(0), 19},
    };
    for (const auto& c : cases) {
        mac.windows.setOperatingSystemMajorVersion(c.osMajor);
        mac.windows.setWindowManagerPreference(QStringLiteral("EnableTiledWindowMargins"), c.margins);
        ReservedSpaceKeeper fresh(mac.platform);
        fresh.update(leftBand());
        EXPECT_EQ(fresh.tolerance(), c.tolerance) << c.osMajor << " " << c.margins.toString().toStdString();
        fresh.update({});
    }
}

TEST_F(ReservedSpaceKeeperTest, MarginsAroundTiledWindowsStillCountAsTiled) {
    // With the system's margins a tiled window sits some points in from the edges.
    const auto w = add(600, QRectF(8, 33, 704, 859));
    mac.windows.setOperatingSystemMajorVersion(14);
    ReservedSpaceKeeper strict(mac.platform);
    strict.update(leftBand());
    EXPECT_EQ(frame(w), QRectF(8, 33, 704, 859));
    strict.update({});

    mac.windows.setOperatingSystemMajorVersion(15);
    keeper->update(leftBand());
    EXPECT_EQ(frame(w), QRectF(107, 33, 656, 859));
}

TEST(ReservedSpaceKeeperGeometry, LooksTiledMatchesFullAndHalfSpansWithinTolerance) {
    const QRectF v(0, 0, 1440, 875);
    struct Case {
        const char* name;
        DockEdge edge;
        QRectF window;
        bool tiled;
    };
    const Case cases[] = {
        {"left half", DockEdge::left, QRectF(0, 0, 720, 875), true},
        {"right half", DockEdge::right, QRectF(720, 0, 720, 875), true},
        {"full", DockEdge::left, QRectF(0, 0, 1440, 875), true},
        {"within tolerance", DockEdge::left, QRectF(3, 0, 714, 875), true},
        {"just beyond", DockEdge::left, QRectF(3.5, 0, 716.5, 875), false},
        {"quarter", DockEdge::left, QRectF(0, 0, 360, 875), false},
        {"left half, upper quarter", DockEdge::left, QRectF(0, 437, 720, 438), true},
        {"cross axis spills over", DockEdge::left, QRectF(0, -10, 720, 875), false},
        {"bottom band, lower half", DockEdge::bottom, QRectF(0, 0, 1440, 437.5), true},
        {"bottom band, left half is full height", DockEdge::bottom, QRectF(0, 0, 720, 875), true},
        {"empty window", DockEdge::left, QRectF(0, 0, 0, 875), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReservedSpaceKeeper::looksTiled(c.edge, c.window, v, 3), c.tiled) << c.name;
    EXPECT_FALSE(ReservedSpaceKeeper::looksTiled(DockEdge::left, QRectF(0, 0, 720, 875), QRectF(0, 0, 0, 875), 3));
}

TEST(ReservedSpaceKeeperGeometry, RemapScalesAlongTheBandsAxisAndRounds) {
    const QRectF v(0, 0, 1440, 875);
    EXPECT_EQ(ReservedSpaceKeeper::remap(DockEdge::left, QRectF(0, 0, 720, 875), v, QRectF(100, 0, 1340, 875)), QRectF(100, 0, 670, 875));
    EXPECT_EQ(ReservedSpaceKeeper::remap(DockEdge::right, QRectF(720, 0, 720, 875), v, QRectF(0, 0, 1360, 875)), QRectF(680, 0, 680, 875));
    EXPECT_EQ(ReservedSpaceKeeper::remap(DockEdge::bottom, QRectF(0, 0, 720, 875), v, QRectF(0, 80, 1440, 795)), QRectF(0, 80, 720, 795));
    // 437.5 * 795/875 = 397.5 rounds away from zero.
    EXPECT_EQ(ReservedSpaceKeeper::remap(DockEdge::bottom, QRectF(0, 437.5, 720, 437.5), v, QRectF(0, 80, 1440, 795)),
              QRectF(0, 478, 720, 397));
    EXPECT_EQ(ReservedSpaceKeeper::remap(DockEdge::left, QRectF(5, 0, 10, 10), QRectF(0, 0, 0, 10), QRectF(100, 0, 50, 10)),
              QRectF(105, 0, 10, 10));
}

TEST_F(ReservedSpaceKeeperTest, TheFrontmostAppsWindowIsAdjustedOnceItSettles) {
    const auto w = add(500, QRectF(200, 225, 400, 400));
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    EXPECT_EQ(keeper->observedPID(), 500);
    mac.windows.clearWriteLog();

    snap(w, QRectF(0, 25, 700, 875));
    mac.loop.advance(0.1);
    snap(w, kLeftHalf);
    mac.loop.advance(0.1);
    EXPECT_EQ(frame(w), kLeftHalf);
    mac.loop.advance(0.1);
    EXPECT_EQ(frame(w), QRectF(100, 25, 670, 875));
    mac.loop.advance(1);
    // One move for the burst; the notifications of the keeper's own move are absorbed.
    EXPECT_EQ(mac.windows.writeLog().size(), 3);
    EXPECT_EQ(keeper->pendingCount(), 0u);
}

TEST_F(ReservedSpaceKeeperTest, ANewTiledWindowOfTheFrontmostAppIsAdjusted) {
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    const auto w = add(500, kRightHalf);
    mac.loop.runPending();
    mac.loop.advance(0.2);
    EXPECT_EQ(frame(w), QRectF(770, 25, 670, 875));

    snap(w, QRectF(300, 200, 400, 300)); // moved away: no longer the keeper's
    mac.loop.advance(0.2);
    EXPECT_FALSE(keeper->placedEntry(w).has_value());
    keeper->update({});
    EXPECT_EQ(frame(w), QRectF(300, 200, 400, 300));
}

TEST_F(ReservedSpaceKeeperTest, AWindowTheUserDragsIntoTheBandStaysThere) {
    const auto placedByKeeper = add(500, kRightHalf);
    const auto dragged = add(500, QRectF(200, 225, 400, 400));
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    ASSERT_TRUE(keeper->placedEntry(placedByKeeper).has_value());

    mac.windows.setMouseButtons(1);
    mac.windows.userSetFrame(dragged, QRectF(100, 100, 720, 875));
    mac.loop.advance(0.05);
    mac.windows.userSetFrame(dragged, kLeftHalf);
    mac.windows.userSetFrame(placedByKeeper, QRectF(720, 25, 720, 875));
    mac.loop.advance(1);
    mac.windows.setMouseButtons(0);
    // The app's last word on the drag comes after the button is up.
    mac.windows.postNotification(dragged, QStringLiteral("AXWindowMoved"));
    mac.loop.advance(1);
    EXPECT_EQ(frame(dragged), kLeftHalf);
    EXPECT_EQ(frame(placedByKeeper), kRightHalf);
    EXPECT_FALSE(keeper->placedEntry(placedByKeeper).has_value());

    keeper->update({});
    EXPECT_EQ(frame(placedByKeeper), kRightHalf); // the user's choice, not given back
}

TEST_F(ReservedSpaceKeeperTest, SwitchingAppsRechecksWindowsThatWereStillSettling) {
    const auto w = add(500, QRectF(200, 225, 400, 400));
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();

    snap(w, kLeftHalf);
    EXPECT_EQ(keeper->pendingCount(), 1u);
    mac.windows.activate(600);
    mac.windows.setMouseButtons(1); // the click that brought the other app forward
    mac.loop.runPending();
    EXPECT_EQ(keeper->observedPID(), 600);
    mac.loop.advance(0.3);
    EXPECT_EQ(frame(w), kLeftHalf); // the single re-check saw the button held
    mac.windows.setMouseButtons(0);
    mac.loop.advance(0.4);
    EXPECT_EQ(frame(w), QRectF(100, 25, 670, 875));
}

TEST_F(ReservedSpaceKeeperTest, ADisplayUnpluggedWhileItsSpaceIsReserved) {
    const auto background = add(600, QRectF(1440, 25, 960, 1055));
    const auto front = add(500, QRectF(2400, 25, 960, 1055));
    const auto onPrimary = add(500, kLeftHalf);
    mac.windows.activate(500);
    auto bands = leftBand();
    bands.insert(*secondRightBand().begin());
    keeper->update(bands);
    mac.loop.runPending();
    EXPECT_EQ(frame(background), QRectF(1440, 25, 860, 1055));
    EXPECT_EQ(frame(front), QRectF(2300, 25, 860, 1055));
    EXPECT_EQ(frame(onPrimary), QRectF(100, 25, 670, 875));

    // The system moves the display's windows to the primary.
    mac.displays.disconnect(2);
    mac.loop.runPending();
    const QRectF rescued(0, 25, 860, 875);
    EXPECT_EQ(frame(background), rescued);
    EXPECT_EQ(frame(front), rescued);
    mac.loop.advance(0.5);
    mac.windows.clearWriteLog();

    // The owner drops the band of the screen that is gone.
    keeper->update(leftBand());
    mac.loop.advance(1);
    EXPECT_EQ(frame(background), rescued);
    EXPECT_EQ(frame(front), rescued);
    EXPECT_EQ(frame(onPrimary), QRectF(100, 25, 670, 875));
    EXPECT_FALSE(keeper->placedEntry(background).has_value());
    EXPECT_FALSE(keeper->placedEntry(front).has_value());
    EXPECT_TRUE(keeper->placedEntry(onPrimary).has_value());
    EXPECT_TRUE(mac.windows.writeLog().isEmpty());

    keeper->update({});
    EXPECT_EQ(frame(onPrimary), kLeftHalf);
    EXPECT_EQ(frame(background), rescued);
}

TEST_F(ReservedSpaceKeeperTest, AClosedWindowIsForgotten) {
    const auto w = add(500, kLeftHalf);
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    ASSERT_TRUE(keeper->placedEntry(w).has_value());
    mac.windows.closeWindow(w);
    mac.loop.advance(0.5);
    mac.windows.clearWriteLog();
    keeper->update({}); // nothing to give back: its frame no longer reads
    EXPECT_FALSE(keeper->placedEntry(w).has_value());
    EXPECT_TRUE(mac.windows.writeLog().isEmpty());
}

TEST_F(ReservedSpaceKeeperTest, AnAppThatAnswersSlowlyIsSkippedWithoutStallingTheSweep) {
    mac.windows.addApp({.pid = 700, .responseDelay = 2.0});
    const auto slow = add(700, kLeftHalf);
    const auto quick = add(600, kRightHalf);
    keeper->update(leftBand());
    EXPECT_EQ(frame(slow), kLeftHalf);
    EXPECT_EQ(frame(quick), QRectF(770, 25, 670, 875));
    // The slow app cost one half-second window list request, no more.
    EXPECT_DOUBLE_EQ(mac.windows.blockedSeconds(), 0.5);
}

TEST_F(ReservedSpaceKeeperTest, AFrontmostAppThatCannotBeObservedIsStillSwept) {
    mac.windows.addApp({.pid = 700, .observerFails = true});
    const auto w = add(700, kLeftHalf);
    mac.windows.activate(700);
    keeper->update(leftBand());
    mac.loop.runPending();
    EXPECT_EQ(keeper->observedPID(), 0);
    EXPECT_EQ(frame(w), QRectF(100, 25, 670, 875));

    // Unobserved: a later snap goes unnoticed until the next band change.
    const auto later = add(700, kRightHalf);
    mac.loop.advance(1);
    EXPECT_EQ(frame(later), kRightHalf);
    keeper->update(leftBand(120));
    EXPECT_EQ(frame(later), QRectF(780, 25, 660, 875));
}

TEST_F(ReservedSpaceKeeperTest, DestroyingTheKeeperWithWorkPendingIsQuiet) {
    const auto w = add(500, QRectF(200, 225, 400, 400));
    mac.windows.activate(500);
    keeper->update(leftBand());
    mac.loop.runPending();
    snap(w, kLeftHalf);
    mac.windows.activate(600);
    mac.loop.runPending();
    keeper.reset();
    mac.loop.advance(2);
    EXPECT_EQ(frame(w), kLeftHalf);
}

} // namespace
} // namespace vantrel
