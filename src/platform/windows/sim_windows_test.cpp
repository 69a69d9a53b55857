#include "platform/windows/sim_windows.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/displays/sim_displays.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

QRectF frameRead(const SimWindows& sim, const AXUIElement& w) {
    auto pos = sim.copyAttributeValue(w, QStringLiteral("AXPosition"));
    auto size = sim.copyAttributeValue(w, QStringLiteral("AXSize"));
    if (!pos || !size) return {};
    return QRectF(*pos.value().get<AXValue>()->pointValue(), *size.value().get<AXValue>()->sizeValue());
}

TEST(SimWindows, WindowListAndAccessibilityTreeReadOneModel) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 500, .name = QStringLiteral("Notes")});
    const auto w = sim.addWindow(500, {.number = 42, .title = QStringLiteral("Ideas"), .frame = QRectF(10, 30, 600, 400)});

    sim.userSetFrame(w, QRectF(50, 60, 700, 500));
    const auto list = sim.windowList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].number, 42u);
    EXPECT_EQ(list[0].ownerPid, 500);
    EXPECT_EQ(list[0].bounds, QRectF(50, 60, 700, 500));
    EXPECT_EQ(frameRead(sim, w), QRectF(50, 60, 700, 500));

    ASSERT_TRUE(sim.setAttributeValue(w, QStringLiteral("AXPosition"), AXValue::point(QPointF(0, 25))) == AXError::success);
    EXPECT_EQ(sim.windowList()[0].bounds.topLeft(), QPointF(0, 25));
}

TEST(SimWindows, SizeWritesHonourTheWindowsOwnLimits) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 500});
    const auto limited = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600), .minSize = QSizeF(500, 400), .maxSize = QSizeF(1000, 700)});
    const auto stubborn = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600), .keepsLargerSize = true});
    const auto fixed = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600), .resizable = false});
    const auto pinned = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600), .movable = false});

    sim.setAttributeValue(limited, QStringLiteral("AXSize"), AXValue::size(QSizeF(300, 900)));
    EXPECT_EQ(sim.frameOf(limited)->size(), QSizeF(500, 700));
    sim.setAttributeValue(stubborn, QStringLiteral("AXSize"), AXValue::size(QSizeF(300, 900)));
    EXPECT_EQ(sim.frameOf(stubborn)->size(), QSizeF(800, 900));
    sim.setAttributeValue(fixed, QStringLiteral("AXSize"), AXValue::size(QSizeF(300, 300)));
    EXPECT_EQ(sim.frameOf(fixed)->size(), QSizeF(800, 600));
    EXPECT_EQ(sim.setAttributeValue(pinned, QStringLiteral("AXPosition"), AXValue::point(QPointF(5, 5))), AXError::cannotComplete);
    EXPECT_EQ(sim.frameOf(pinned)->topLeft(), QPointF(0, 0));
}

TEST(SimWindows, SlowAppTimesOutOnlyWhereTheHandleWaitsLess) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 500, .responseDelay = 2.0, .enhancedUserInterface = true});
    const auto w = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600)});

    auto app = AXUIElement::application(500);
    app.setMessagingTimeout(0.5f);
    const auto read = sim.copyAttributeValue(app, QStringLiteral("AXEnhancedUserInterface"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(sim.blockedSeconds(), 0.5);
    // A handle with the system's default timeout waits the app out.
    EXPECT_TRUE(sim.copyAttributeValue(w, QStringLiteral("AXSize")).ok());
    EXPECT_DOUBLE_EQ(sim.blockedSeconds(), 2.5);
}

TEST(SimWindows, ObserversHearOnlyWhatTheyRegisteredOnceScheduled) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 500});
    const auto w = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600)});
    std::vector<QString> heard;
    auto observer = sim.createObserver(500, [&](const AXUIElement&, const QString& n) { heard.push_back(n); }).value();
    observer->addNotification(AXUIElement::application(500), QStringLiteral("AXWindowCreated"));
    observer->addNotification(w, QStringLiteral("AXWindowMoved"));
    sim.userSetFrame(w, QRectF(5, 5, 800, 600));
    loop.runPending();
    EXPECT_TRUE(heard.empty()); // not scheduled yet

    observer->schedule();
    sim.userSetFrame(w, QRectF(5, 5, 900, 600)); // resized only: not registered
    sim.userSetFrame(w, QRectF(9, 9, 900, 600));
    sim.addWindow(500, {.frame = QRectF(0, 0, 10, 10)});
    loop.runPending();
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("AXWindowMoved"), QStringLiteral("AXWindowCreated")}));

    heard.clear();
    sim.userSetFrame(w, QRectF(1, 1, 900, 600));
    observer.reset(); // destroyed before delivery
    loop.runPending();
    EXPECT_TRUE(heard.empty());
}

TEST(SimWindows, ElementAtPositionFindsTheFrontmostWindowsDeepestControl) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 500});
    sim.addApp({.pid = 600});
    const auto back = sim.addWindow(500, {.frame = QRectF(0, 0, 800, 600)});
    const auto front = sim.addWindow(600, {.frame = QRectF(100, 100, 300, 300)});
    const auto group = sim.addControl(front, {.role = QStringLiteral("AXGroup"), .frame = QRectF(120, 120, 100, 100)});
    const auto button = sim.addControl(group, {.frame = QRectF(130, 130, 20, 20)});

    const auto root = AXUIElement::systemWide();
    EXPECT_EQ(sim.copyElementAtPosition(root, 135, 135).value(), button);
    EXPECT_EQ(sim.copyElementAtPosition(root, 300, 300).value(), front);
    EXPECT_EQ(sim.copyElementAtPosition(root, 50, 50).value(), back);
    EXPECT_FALSE(sim.copyElementAtPosition(root, 900, 50).ok());
    sim.setMinimized(front, true);
    EXPECT_EQ(sim.copyElementAtPosition(root, 135, 135).value(), back);

    // Controls travel with their window, and activation raises an app's windows.
    sim.setMinimized(front, false);
    sim.setAttributeValue(front, QStringLiteral("AXPosition"), AXValue::point(QPointF(400, 100)));
    EXPECT_EQ(sim.copyElementAtPosition(root, 435, 135).value(), button);
    sim.activate(500);
    EXPECT_EQ(sim.copyElementAtPosition(root, 435, 135).value(), back);
    EXPECT_EQ(sim.windowList().front().ownerPid, 500);
}

TEST(SimWindows, ScenarioBuildsAppsAndWindowsFrontToBack) {
    VirtualMainLoop loop;
    const auto scenario = json::Json::parse(R"({"apps": [
        {"pid": 501, "name": "Safari", "bundleId": "com.apple.Safari", "frontmost": true, "enhancedUserInterface": false,
         "windows": [
            {"number": 11, "title": "One", "frame": [0, 25, 800, 600], "focused": true, "main": true,
             "controls": [{"role": "AXButton", "frame": [10, 35, 20, 20]}]},
            {"number": 12, "title": "Two", "frame": [50, 75, 800, 600], "subrole": null}
         ]},
        {"pid": 502, "name": "Helper", "policy": "accessory", "hidden": true, "responseDelay": 1.5},
        {"name": "no pid"}
    ]})");
    SimWindows sim(loop, nullptr, scenario);
    ASSERT_EQ(sim.runningApplications().size(), 2u);
    EXPECT_EQ(sim.frontmostApplication()->pid, 501);
    EXPECT_EQ(sim.runningApplications()[1].activationPolicy, ActivationPolicy::accessory);
    const auto list = sim.windowList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, 11u);
    EXPECT_EQ(list[1].number, 12u);

    const auto windows = sim.copyAttributeValue(AXUIElement::application(501), QStringLiteral("AXWindows")).value();
    const auto& array = *windows.get<AXAttributeValue::Array>();
    ASSERT_EQ(array.size(), 2u);
    const auto second = *array[1].get<AXUIElement>();
    EXPECT_EQ(sim.windowNumber(second), 12u);
    EXPECT_FALSE(sim.copyAttributeValue(second, QStringLiteral("AXSubrole")).ok());
    const auto focused = sim.copyAttributeValue(AXUIElement::application(501), QStringLiteral("AXFocusedWindow")).value();
    EXPECT_EQ(sim.windowNumber(*focused.get<AXUIElement>()), 11u);
    EXPECT_EQ(sim.copyAttributeValue(AXUIElement::systemWide(), QStringLiteral("AXRole")).value(),
              AXAttributeValue(QStringLiteral("AXSystemWide")));
    EXPECT_EQ(sim.copyElementAtPosition(AXUIElement::systemWide(), 15, 40).value().kind(), AXUIElement::Kind::element);
}

TEST(SimWindows, WindowsOfAnUnpluggedDisplayMoveToThePrimary) {
    VirtualMainLoop loop;
    SimDisplays displays(loop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900)));
    displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, 0, 1920, 1080)));
    SimWindows sim(loop, &displays);
    sim.addApp({.pid = 500});
    const auto stays = sim.addWindow(500, {.frame = QRectF(100, 100, 400, 300)});
    const auto moves = sim.addWindow(500, {.frame = QRectF(1600, 100, 1600, 1000)});
    loop.runPending();

    displays.disconnect(2);
    loop.runPending();
    EXPECT_EQ(*sim.frameOf(stays), QRectF(100, 100, 400, 300));
    EXPECT_EQ(*sim.frameOf(moves), QRectF(0, 25, 1440, 875));
}

TEST(SimWindows, ScenarioSetsTheSystemVersionAndWindowManagerSettings) {
    VirtualMainLoop loop;
    const auto scenario = json::Json::parse(R"({"machine": {"osVersion": "14.6.1"},
        "windowManager": {"EnableTiledWindowMargins": false}})");
    SimWindows sim(loop, nullptr, scenario);
    EXPECT_EQ(sim.operatingSystemMajorVersion(), 14);
    EXPECT_EQ(sim.windowManagerPreference(QStringLiteral("EnableTiledWindowMargins")), QVariant(false));
    EXPECT_FALSE(sim.windowManagerPreference(QStringLiteral("Other")).isValid());
}

TEST(SimWindows, TheDefaultScenarioPutsItsWindowsOnItsDisplays) {
    QFile file(testing::sourceDir() + QStringLiteral("/resources/sim/default-mac.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto scenario = json::parse(file.readAll());
    ASSERT_TRUE(scenario.has_value());
    VirtualMainLoop loop;
    SimDisplays displays(loop, *scenario);
    SimWindows sim(loop, &displays, *scenario);
    ASSERT_FALSE(displays.displays().empty());
    ASSERT_TRUE(sim.frontmostApplication().has_value());
    const auto list = sim.windowList();
    ASSERT_FALSE(list.empty());
    for (const auto& window : list) {
        bool onADisplay = false;
        for (const auto& d : displays.displays()) onADisplay = onADisplay || d.bounds.contains(window.bounds.center());
        EXPECT_TRUE(onADisplay) << window.title.toStdString();
    }
}

TEST(SimWindows, RaiseBringsAWindowInFrontOfItsAppsOthersAndMakesItMain) {
    VirtualMainLoop loop;
    SimWindows sim(loop);
    sim.addApp({.pid = 300, .name = QStringLiteral("Terminal")});
    const AXUIElement back = sim.addWindow(300, {.title = QStringLiteral("website (main)"), .frame = QRectF(0, 0, 400, 300)});
    const AXUIElement front = sim.addWindow(300, {.title = QStringLiteral("api"), .frame = QRectF(0, 0, 400, 300)});
    ASSERT_EQ(sim.windowList().front().number, sim.windowNumber(front));
    EXPECT_EQ(sim.performAction(back, QStringLiteral("AXRaise")), AXError::success);
    EXPECT_EQ(sim.windowList().front().number, sim.windowNumber(back));
    EXPECT_EQ(sim.copyAttributeValue(back, QStringLiteral("AXMain")).value(), AXAttributeValue(true));
    EXPECT_EQ(sim.performAction(back, QStringLiteral("AXPress")), AXError::attributeUnsupported);
    EXPECT_EQ(sim.performAction(AXUIElement::element(300, 999999), QStringLiteral("AXRaise")), AXError::invalidUIElement);
    EXPECT_EQ(sim.writeLog(), (QStringList{QStringLiteral("win:%1 AXRaise action").arg(sim.windowNumber(back)),
                                           QStringLiteral("win:%1 AXPress action (failed)").arg(sim.windowNumber(back))}));
}

} // namespace
} // namespace vantrel

TEST(SimWindowsTerminate, APoliteRequestQuitsTheAppOnItsOwnTime) {
    vantrel::VirtualMainLoop loop;
    vantrel::SimWindows sim(loop);
    const std::int32_t pid = 700;
    sim.addApp({.pid = pid, .name = "Notes", .bundleIdentifier = "com.apple.Notes"});
    EXPECT_TRUE(sim.terminate(pid));
    EXPECT_EQ(sim.runningApplications().size(), 1u); // not yet
    loop.runPending();
    EXPECT_TRUE(sim.runningApplications().empty());
    EXPECT_FALSE(sim.terminate(pid));
}
