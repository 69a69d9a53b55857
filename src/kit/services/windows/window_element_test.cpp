#include "kit/services/windows/window_element.h"

#include "kit/services/windows/window_test_support.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace vantrel {
namespace {

// The primary's visible frame in screen coordinates and its halves.
const QRectF kVisible(0, 0, 1440, 875);
const QRectF kLeftHalf(0, 0, 720, 875);
const QRectF kRightHalf(720, 0, 720, 875);

class WindowElementTest : public ::testing::Test {
protected:
    WindowElement addWindow(SimWindows::WindowSpec setup, SimWindows::AppSpec app = {}) {
        if (!app.pid) app.pid = 500;
        const auto running = mac.windows.runningApplications();
        if (std::none_of(running.begin(), running.end(), [&](const RunningApplication& r) { return r.pid == app.pid; })) {
            mac.windows.addApp(app);
        }
        return {mac.windows.addWindow(app.pid, setup), app.pid};
    }
    QString win(const WindowElement& w) const { return QStringLiteral("win:%1 ").arg(mac.windows.windowNumber(w.element)); }

    testing::TwoDisplayMac mac;
};

TEST_F(WindowElementTest, SetFrameWritesSizePositionSizeOfTheIntegralTargetAndReadsBack) {
    const auto w = addWindow({.frame = QRectF(300, 300, 500, 400)});
    const auto result = WindowElement::setFrame(mac.platform, w, QRectF(100.4, 200.6, 799.2, 400.1), kVisible);
    // Integral: x 100..900, y 200..601; flipped against the 900-point primary.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QRectF(100, 299, 800, 401));
    EXPECT_EQ(mac.windows.writeLog(), (QStringList{win(w) + "AXSize 800x401", win(w) + "AXPosition 100,299", win(w) + "AXSize 800x401"}));
}

TEST_F(WindowElementTest, AWindowThatKeepsItsOwnSizeIsCentredOnTheTargetInsideTheBounds) {
    struct Case {
        const char* name;
        SimWindows::WindowSpec setup;
        QRectF target;
        QRectF expected; // accessibility coordinates
    };
    const Case cases[] = {
        {"minimum size larger than the target", {.frame = QRectF(0, 25, 400, 400), .minSize = QSizeF(1000, 500)},
         kRightHalf, QRectF(440, 25, 1000, 875)},
        {"within 2 points needs no second move", {.frame = QRectF(0, 25, 400, 400), .minSize = QSizeF(722, 0)},
         kRightHalf, QRectF(720, 25, 722, 875)},
        {"wider than the bounds sits at their left edge", {.frame = QRectF(0, 25, 400, 400), .minSize = QSizeF(1600, 0)},
         kRightHalf, QRectF(0, 25, 1600, 875)},
        {"taller than the bounds sits at their top edge", {.frame = QRectF(0, 25, 400, 400), .minSize = QSizeF(0, 1000)},
         QRectF(0, 0, 720, 400), QRectF(0, 25, 720, 1000)},
        {"keeps a larger size, centred", {.frame = QRectF(0, 25, 900, 700), .keepsLargerSize = true},
         QRectF(100, 100, 500, 500), QRectF(0, 200, 900, 700)},
        {"fixed size, centred", {.frame = QRectF(0, 25, 300, 200), .resizable = false},
         QRectF(100, 100, 500, 500), QRectF(200, 450, 300, 200)},
    };
    for (const auto& c : cases) {
        const auto w = addWindow(c.setup);
        mac.windows.clearWriteLog();
        const auto result = WindowElement::setFrame(mac.platform, w, c.target, kVisible);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_EQ(*mac.windows.frameOf(w.element), c.expected) << c.name;
        const qsizetype positionWrites = mac.windows.writeLog().filter(QStringLiteral("AXPosition")).size();
        const bool refused = std::abs(c.expected.width() - c.target.width()) > 2 || std::abs(c.expected.height() - c.target.height()) > 2;
        EXPECT_EQ(positionWrites, refused ? 2 : 1) << c.name;
        mac.windows.closeWindow(w.element);
    }
}

TEST_F(WindowElementTest, CentringRoundsHalvesAwayFromZero) {
    // A 301-point wide window centred on a target whose centre is x 350
    // would start at 199.5: it goes to 200.
    const auto w = addWindow({.frame = QRectF(0, 25, 301, 300), .resizable = false});
    const auto result = WindowElement::setFrame(mac.platform, w, QRectF(100, 375, 500, 500), kVisible);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->topLeft(), QPointF(200, 125));
}

TEST_F(WindowElementTest, AWindowThatRefusesToMoveReportsWhereItReallyIs) {
    const auto w = addWindow({.frame = QRectF(50, 60, 400, 300), .movable = false});
    const auto result = WindowElement::setFrame(mac.platform, w, kLeftHalf, kVisible);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QRectF(50, 60, 720, 875));
}

TEST_F(WindowElementTest, EnhancedInterfaceIsOffWhileMovingAndOnAfterEvenWhenTheReadBackFails) {
    const auto w = addWindow({.frame = QRectF(0, 25, 400, 400)}, {.pid = 600, .enhancedUserInterface = true});
    const QString app = QStringLiteral("app:600 AXEnhancedUserInterface ");
    ASSERT_TRUE(WindowElement::setFrame(mac.platform, w, kLeftHalf, kVisible).has_value());
    QStringList log = mac.windows.writeLog();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.first(), app + "false");
    EXPECT_EQ(log.last(), app + "true");
    EXPECT_EQ(mac.windows.enhancedUserInterface(600), true);

    mac.windows.clearWriteLog();
    mac.windows.overrideAttribute(w.element, QStringLiteral("AXSize"), std::nullopt);
    EXPECT_FALSE(WindowElement::setFrame(mac.platform, w, kRightHalf, kVisible).has_value());
    log = mac.windows.writeLog();
    EXPECT_EQ(log.first(), app + "false");
    EXPECT_EQ(log.last(), app + "true");
    EXPECT_EQ(mac.windows.enhancedUserInterface(600), true);
}

TEST_F(WindowElementTest, EnhancedInterfaceAbsentOrOffIsNeverWritten) {
    for (std::optional<bool> flag : {std::optional<bool>(), std::optional<bool>(false)}) {
        mac.windows.clearWriteLog();
        const std::int32_t pid = flag ? 601 : 602;
        const auto w = addWindow({.frame = QRectF(0, 25, 400, 400)}, {.pid = pid, .enhancedUserInterface = flag});
        ASSERT_TRUE(WindowElement::setFrame(mac.platform, w, kLeftHalf, kVisible).has_value());
        EXPECT_TRUE(mac.windows.writeLog().filter(QStringLiteral("app:")).isEmpty());
        EXPECT_EQ(mac.windows.enhancedUserInterface(pid), flag);
    }
}

TEST_F(WindowElementTest, ASlowAppTimesOutOnItsAppElementButStillMovesThroughTheWindow) {
    // Answers in 1 s: too slow for the 0.5 s app element, in time for the window's default.
    const auto w = addWindow({.frame = QRectF(0, 25, 400, 400)}, {.pid = 700, .responseDelay = 1.0, .enhancedUserInterface = true});
    const auto result = WindowElement::setFrame(mac.platform, w, kLeftHalf, kVisible);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QRectF(0, 25, 720, 875));
    EXPECT_TRUE(mac.windows.writeLog().filter(QStringLiteral("app:")).isEmpty());
    EXPECT_EQ(mac.windows.enhancedUserInterface(700), true);
    EXPECT_DOUBLE_EQ(mac.windows.blockedSeconds(), 0.5 + 3 * 1.0 + 2 * 1.0);

    // Lookups through the app element give up after half a second each.
    mac.windows.activate(700);
    mac.windows.focusWindow(w.element);
    EXPECT_FALSE(WindowElement::frontmost(mac.platform).has_value());
    EXPECT_TRUE(WindowElement::windows(mac.platform, 700).empty());
}

TEST_F(WindowElementTest, AnAppThatNeverAnswersLeavesNoFrame) {
    const auto w = addWindow({.frame = QRectF(0, 25, 400, 400)}, {.pid = 701, .responseDelay = 30});
    EXPECT_FALSE(WindowElement::setFrame(mac.platform, w, kLeftHalf, kVisible).has_value());
    EXPECT_EQ(mac.windows.writeLog().filter(QStringLiteral("(failed)")).size(), 3);
    EXPECT_EQ(*mac.windows.frameOf(w.element), QRectF(0, 25, 400, 400));
}

TEST_F(WindowElementTest, SetFrameOnTheSecondDisplayUsesThePrimaryForFlipping) {
    const auto w = addWindow({.frame = QRectF(1500, 100, 400, 400)});
    const QRectF visible = mac.screen(1).visibleFrame; // (1440, -180, 1920, 1055)
    const auto result = WindowElement::setFrame(mac.platform, w, QRectF(1440, -180, 960, 1055), visible);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QRectF(1440, 25, 960, 1055));
}

TEST_F(WindowElementTest, FrontmostPrefersTheFocusedWindowThenTheMainWindow) {
    EXPECT_FALSE(WindowElement::frontmost(mac.platform).has_value()); // no app in front
    const auto a = addWindow({.frame = QRectF(0, 25, 400, 400)});
    const auto b = mac.windows.addWindow(500, {.frame = QRectF(0, 25, 400, 400)});
    mac.windows.activate(500);
    EXPECT_FALSE(WindowElement::frontmost(mac.platform).has_value());
    mac.windows.overrideAttribute(AXUIElement::application(500), QStringLiteral("AXMainWindow"), AXAttributeValue(a.element));
    ASSERT_TRUE(WindowElement::frontmost(mac.platform).has_value());
    EXPECT_EQ(WindowElement::frontmost(mac.platform)->element, a.element);
    mac.windows.focusWindow(b);
    EXPECT_EQ(WindowElement::frontmost(mac.platform)->element, b);
    EXPECT_EQ(WindowElement::frontmost(mac.platform)->pid, 500);
}

TEST_F(WindowElementTest, WindowsListsTheAppsWindowsInItsOrder) {
    const auto back = addWindow({.frame = QRectF(0, 25, 400, 400)});
    const auto front = mac.windows.addWindow(500, {.frame = QRectF(0, 25, 400, 400)});
    const auto list = WindowElement::windows(mac.platform, 500);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].element, front);
    EXPECT_EQ(list[1].element, back.element);
    EXPECT_EQ(list[1].pid, 500);
    EXPECT_TRUE(WindowElement::windows(mac.platform, 4242).empty());
    EXPECT_EQ(WindowElement::frame(mac.platform, back), QRectF(0, 25, 400, 400));
}

TEST_F(WindowElementTest, AtFindsTheWindowAboveAControl) {
    const auto w = addWindow({.frame = QRectF(100, 100, 600, 400)});
    const auto button = mac.windows.addControl(w.element, {.frame = QRectF(110, 110, 50, 20)});
    (void)button;
    // Through the control's window attribute.
    auto found = WindowElement::at(mac.platform, QPointF(120, 115));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->element, w.element);
    EXPECT_EQ(found->pid, 500);

    // Through the parents, when controls do not name their window.
    AXUIElement parent = w.element;
    for (int depth = 0; depth < 3; ++depth) {
        parent = mac.windows.addControl(parent, {.role = QStringLiteral("AXGroup"), .frame = QRectF(300, 300, 100, 100), .exposesWindow = false});
    }
    found = WindowElement::at(mac.platform, QPointF(350, 350));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->element, w.element);
    EXPECT_EQ(WindowElement::at(mac.platform, QPointF(500, 150))->element, w.element); // the window itself
    EXPECT_FALSE(WindowElement::at(mac.platform, QPointF(900, 700)).has_value());
}

TEST_F(WindowElementTest, AtGivesUpOnBrokenOrTooDeepChains) {
    const auto w = addWindow({.frame = QRectF(100, 100, 600, 400)});
    auto chain = [&](int depth, QRectF area, int brokenAt) {
        AXUIElement parent = w.element;
        for (int level = 1; level <= depth; ++level) {
            parent = mac.windows.addControl(parent, {.role = QStringLiteral("AXGroup"), .frame = area,
                                                     .exposesWindow = false, .parentReadable = level != brokenAt});
        }
    };
    chain(25, QRectF(100, 100, 100, 100), 0);
    chain(26, QRectF(300, 100, 100, 100), 0);
    chain(3, QRectF(500, 100, 100, 100), 2);
    EXPECT_TRUE(WindowElement::at(mac.platform, QPointF(150, 150)).has_value());
    EXPECT_FALSE(WindowElement::at(mac.platform, QPointF(350, 150)).has_value());
    EXPECT_FALSE(WindowElement::at(mac.platform, QPointF(550, 150)).has_value());
}

TEST(RectsMatch, ToleranceIsInclusive) {
    const QRectF base(10, 20, 300, 400);
    struct Case {
        QRectF other;
        bool matches;
    };
    const Case cases[] = {
        {QRectF(12, 22, 302, 402), true},
        {QRectF(8, 18, 298, 398), true},
        {QRectF(12.01, 20, 300, 400), false},
        {QRectF(10, 20, 300, 402.01), false},
    };
    for (const auto& c : cases) EXPECT_EQ(rectsMatch(base, c.other, 2), c.matches) << c.other.x() << " " << c.other.height();
}

TEST(SetAXFrame, WritesSizePositionSizeWithoutAnythingElse) {
    testing::TwoDisplayMac mac;
    mac.windows.addApp({.pid = 500, .enhancedUserInterface = true});
    const auto w = mac.windows.addWindow(500, {.number = 5, .frame = QRectF(0, 25, 100, 100)});
    setAXFrame(mac.windows, w, QRectF(10, 40, 300, 200));
    EXPECT_EQ(mac.windows.writeLog(), (QStringList{"win:5 AXSize 300x200", "win:5 AXPosition 10,40", "win:5 AXSize 300x200"}));
}

TEST(OpenAccessibilitySettings, OpensThePrivacyPane) {
    testing::TwoDisplayMac mac;
    openAccessibilitySettings(mac.windows);
    ASSERT_EQ(mac.windows.openedURLs().size(), 1u);
    EXPECT_EQ(mac.windows.openedURLs()[0].toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
}

} // namespace
} // namespace vantrel
