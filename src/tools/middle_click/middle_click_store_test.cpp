#include "tools/middle_click/middle_click_test_support.h"

#include "kit/services/input/synthetic_event.h"
#include "tools/middle_click/middle_click_page.h"

#include <QTimeZone>
#include <future>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::MiddleClickRig;

TEST(MiddleClickStore, ATapPostsOneCentreClickWithTheMarker) {
    MiddleClickRig rig;
    ASSERT_EQ(rig.store->status().kind, MiddleClickStatus::Kind::active);
    rig.input->eventTaps().setModifierFlags(modifier::kCommand | modifier::kCapsLock);
    rig.tap();
    const auto posted = rig.posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, EventType::OtherMouseDown);
    EXPECT_EQ(posted[1].type, EventType::OtherMouseUp);
    for (const PlatformEvent& e : posted) {
        EXPECT_EQ(e.buttonNumber, 2);
        EXPECT_EQ(e.clickState, 1);
        EXPECT_EQ(e.flags, modifier::kCommand);
        EXPECT_TRUE(isSyntheticEvent(e));
        EXPECT_DOUBLE_EQ(e.x, 200);
    }
}

TEST(MiddleClickStore, EachDropReasonIsExplainedWhileThePageWatches) {
    struct Case {
        const char* name;
        std::function<void(MiddleClickRig&)> arrange;
        QString text;
    };
    const Case cases[] = {
        {"excluded", [](MiddleClickRig& r) {
             auto s = r.store->settings();
             s.excludedApps = {QStringLiteral("com.apple.Safari")};
             r.store->setSettings(s);
         }, QStringLiteral("Not sent: Middle Click is off in Safari.")},
        {"uncertain", [](MiddleClickRig& r) {
             auto s = r.store->settings();
             s.excludedApps = {QStringLiteral("com.example.other")};
             r.store->setSettings(s);
             r.input->pointer().warp(QPointF(900, 700));
         }, QStringLiteral("Not sent: Vantrel couldn't tell which app is under the pointer, so it left the tap alone.")},
        {"no event source", [](MiddleClickRig& r) { r.input->eventTaps().setCanCreateEvents(false); },
         QStringLiteral("Not sent: Vantrel couldn't tell which app is under the pointer, so it left the tap alone.")},
        {"pressed after recognition", [](MiddleClickRig& r) { r.input->eventTaps().setPressedMouseButtons(0); },
         QString()},
        {"no access", [](MiddleClickRig& r) { r.permissions->setAllowed(SimSystemPermissions::Kind::accessibility, false); },
         QStringLiteral("Not sent: Accessibility was turned off.")},
    };
    for (const Case& c : cases) {
        MiddleClickRig rig;
        rig.store->pageAppeared();
        c.arrange(rig);
        if (c.text.isEmpty()) continue;
        rig.tap();
        EXPECT_TRUE(rig.posted().empty()) << c.name;
        ASSERT_TRUE(rig.store->lastTry()) << c.name;
        EXPECT_EQ(rig.store->lastTry()->text, c.text) << c.name;
        EXPECT_FALSE(rig.store->lastTry()->succeeded) << c.name;
    }
}

TEST(MiddleClickStore, ASentTapNamesTheAppUnderThePointer) {
    MiddleClickRig rig;
    rig.store->pageAppeared();
    rig.tap();
    ASSERT_TRUE(rig.store->lastTry());
    EXPECT_EQ(rig.store->lastTry()->text, QStringLiteral("Middle click sent to Safari (three-finger tap)."));
    EXPECT_TRUE(rig.store->lastTry()->succeeded);
}

TEST(MiddleClickStore, TurningOffBetweenRecognitionAndDeliveryPostsNothing) {
    MiddleClickRig rig;
    // Delivery waits behind this until the tool is off.
    auto off = std::make_shared<std::promise<void>>();
    rig.store->engine().runOnDelivery([done = off->get_future().share()] { done.wait(); });
    rig.touch->pushFrame(1, 10, {{1, 3, 0.5f, 0.5f, 1}, {2, 3, 0.55f, 0.5f, 1}, {3, 3, 0.6f, 0.5f, 1}});
    rig.touch->pushFrame(1, 10.1, {});
    rig.touch->drain();
    rig.store->setOn(false);
    off->set_value();
    rig.store->engine().waitForDelivery();
    rig.loop.runPending();
    EXPECT_TRUE(rig.posted().empty());
}

TEST(MiddleClickStore, AHeldLeftButtonCancelsTheAttempt) {
    MiddleClickRig rig;
    rig.store->pageAppeared();
    rig.touch->pushFrame(1, 10, {{1, 3, 0.5f, 0.5f, 1}, {2, 3, 0.55f, 0.5f, 1}, {3, 3, 0.6f, 0.5f, 1}});
    rig.touch->drain();
    rig.input->eventTaps().inject(PlatformEvent::mouseDown(0, 200, 200));
    rig.touch->pushFrame(1, 10.05, {{1, 4, 0.5f, 0.5f, 1}, {2, 4, 0.55f, 0.5f, 1}, {3, 4, 0.6f, 0.5f, 1}});
    rig.touch->pushFrame(1, 10.1, {});
    rig.settle();
    EXPECT_TRUE(rig.posted().empty());
    ASSERT_TRUE(rig.store->lastTry());
    EXPECT_EQ(rig.store->lastTry()->text,
              QStringLiteral("Not a tap: the trackpad was pressed down. Choose Three-Finger Press to middle-click with a press."));
}

TEST(MiddleClickStore, PressRemapperGivesCentreDownDragUpAndOneUpWhenStoppedMidPress) {
    MiddleClickRig rig;
    auto s = rig.store->settings();
    s.gesture = MiddleClickGesture::press;
    rig.store->setSettings(s);
    ASSERT_EQ(rig.store->status().kind, MiddleClickStatus::Kind::active);
    auto& taps = rig.input->eventTaps();
    rig.touch->pushFrame(1, 10, {{1, 4, 0.5f, 0.5f, 1}, {2, 4, 0.55f, 0.5f, 1}, {3, 4, 0.6f, 0.5f, 1}});
    rig.touch->drain();
    const auto down = taps.inject(PlatformEvent::mouseDown(0, 200, 200));
    const auto drag = taps.inject(PlatformEvent::mouseDragged(0, 210, 200));
    const auto up = taps.inject(PlatformEvent::mouseUp(0, 210, 200));
    ASSERT_TRUE(down && drag && up);
    EXPECT_EQ(down->type, EventType::OtherMouseDown);
    EXPECT_EQ(drag->type, EventType::OtherMouseDragged);
    EXPECT_EQ(up->type, EventType::OtherMouseUp);
    EXPECT_EQ(up->buttonNumber, 2);
    // A second press, and the tool is turned off while it is held.
    taps.inject(PlatformEvent::mouseDown(0, 200, 200));
    rig.store->setOn(false);
    const auto posted = rig.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, EventType::OtherMouseUp);
    EXPECT_EQ(posted[0].buttonNumber, 2);
    // One finger: a plain left click passes.
    s.isOn = true;
    rig.store->setSettings(s);
    rig.touch->pushFrame(1, 11, {{1, 4, 0.5f, 0.5f, 1}});
    rig.touch->drain();
    EXPECT_EQ(taps.inject(PlatformEvent::mouseDown(0, 200, 200))->type, EventType::LeftMouseDown);
}

TEST(MiddleClickStore, HoldsOnSleepAndLockAndReadTheirReasons) {
    MiddleClickRig rig;
    rig.session.post(SessionEvent::screenLocked);
    EXPECT_EQ(rig.store->statusText(), QStringLiteral("Paused while the Mac is locked"));
    EXPECT_FALSE(rig.store->engine().isActive());
    rig.session.post(SessionEvent::screensDidSleep);
    EXPECT_EQ(rig.store->statusText(), QStringLiteral("Paused while the Mac is locked"));
    rig.session.post(SessionEvent::screenUnlocked);
    EXPECT_EQ(rig.store->statusText(), QStringLiteral("Paused while the Mac is asleep"));
    rig.session.post(SessionEvent::screensDidWake);
    EXPECT_TRUE(rig.store->engine().isActive());
    rig.tap();
    EXPECT_EQ(rig.posted().size(), 2u);
}

TEST(MiddleClickStore, UntilTomorrowIsTheNextLocalMidnightAcrossDaylightSaving) {
    qputenv("TZ", "America/New_York");
    tzset();
    const QTimeZone ny("America/New_York");
    struct Case {
        QDateTime chosen, ends;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 9), QTime(23, 30), ny), QDateTime(QDate(2024, 3, 10), QTime(0, 0), ny)},
        {QDateTime(QDate(2024, 11, 3), QTime(0, 30), ny), QDateTime(QDate(2024, 11, 4), QTime(0, 0), ny)},
        {QDateTime(QDate(2024, 6, 1), QTime(0, 1), ny), QDateTime(QDate(2024, 6, 2), QTime(0, 0), ny)},
    };
    for (const Case& c : cases) EXPECT_EQ(MiddleClickStore::nextMidnight(c.chosen), c.ends) << c.chosen.toString().toStdString();
    qunsetenv("TZ");
    tzset();
}

TEST(MiddleClickStore, ATimedPauseEndsByItselfAndUntilResumedDoesNot) {
    MiddleClickRig rig;
    rig.store->pause(60, false);
    EXPECT_EQ(rig.store->status().kind, MiddleClickStatus::Kind::paused);
    EXPECT_FALSE(rig.store->isListening());
    rig.loop.advance(3600);
    EXPECT_FALSE(rig.store->settings().pausedUntil);
    EXPECT_TRUE(rig.store->isListening());
    rig.store->pause(0, true);
    EXPECT_EQ(rig.store->statusText(), QStringLiteral("Paused"));
    rig.loop.advance(86400 * 30);
    EXPECT_TRUE(rig.store->settings().pausedUntil);
}

TEST(MiddleClickStore, UnpluggingTheTrackpadInUseStopsEverything) {
    MiddleClickRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}, nlohmann::json{{"id", 2}, {"builtIn", false}}}));
    rig.touch->pushFrame(1, 10, {{1, 3, 0.5f, 0.5f, 1}, {2, 3, 0.55f, 0.5f, 1}, {3, 3, 0.6f, 0.5f, 1}});
    rig.touch->drain();
    rig.touch->unplug(1);
    rig.loop.advance(1);
    EXPECT_EQ(rig.monitor->devices().size(), 1u);
    EXPECT_EQ(rig.store->engine().recognizerCount(), 0u);
    rig.tap(20, 2);
    EXPECT_EQ(rig.posted().size(), 2u);
}

TEST(MiddleClickSettings, DecodesFieldByField) {
    struct Case {
        const char* json;
        std::function<void(const MiddleClickSettings&)> check;
    };
    const Case cases[] = {
        {R"({"isOn": true, "gesture": "swipe"})", [](const MiddleClickSettings& s) {
             EXPECT_TRUE(s.isOn);
             EXPECT_EQ(s.gesture, MiddleClickGesture::tap);
             EXPECT_EQ(s.sensitivity, TapSensitivity::standard);
         }},
        {R"({"sensitivity": "relaxed"})", [](const MiddleClickSettings& s) { EXPECT_EQ(s.sensitivity, TapSensitivity::relaxed); }},
        {R"({"excludedApps": [1, "a"], "worksWithVoiceOver": true})", [](const MiddleClickSettings& s) {
             EXPECT_TRUE(s.excludedApps.isEmpty());
             EXPECT_TRUE(s.worksWithVoiceOver);
         }},
    };
    for (const Case& c : cases) {
        auto s = MiddleClickSettings::decode(c.json);
        ASSERT_TRUE(s) << c.json;
        c.check(*s);
    }
    EXPECT_FALSE(MiddleClickSettings::decode("not json"));
    EXPECT_FALSE(MiddleClickSettings{}.encode().contains("pausedUntil"));
}

TEST(MiddleClickStatus, ChoosesInOrderAndReadsTheTexts) {
    const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    MiddleClickFacts f;
    f.settings.isOn = true;
    auto text = [&] { return chooseStatus(f, now).text(f.settings.gesture, now); };
    EXPECT_EQ(text(), QStringLiteral("On · Three-finger tap"));
    f.native.lookUpByTap = true;
    f.hasAccess = false;
    EXPECT_EQ(text(), QStringLiteral("Needs Accessibility to click for you"));
    f.settings.pausedUntil = distantFuture();
    EXPECT_EQ(text(), QStringLiteral("Paused"));
    f.hasTrackpad = false;
    EXPECT_EQ(text(), QStringLiteral("No trackpad connected"));
    f.settings.isOn = false;
    EXPECT_EQ(text(), QStringLiteral("Off"));
    MiddleClickFacts g;
    g.settings.isOn = true;
    g.settings.gesture = MiddleClickGesture::press;
    g.native.lookUpByTap = true;
    EXPECT_FALSE(chooseConflict(g));
    g.voiceOverIsOn = true;
    EXPECT_EQ(chooseStatus(g, now).text(g.settings.gesture, now), QStringLiteral("Waiting: VoiceOver is on"));
    g.voiceOverIsOn = false;
    g.isSuspended = true;
    g.locked = true;
    EXPECT_EQ(chooseStatus(g, now).text(g.settings.gesture, now), QStringLiteral("Paused during a keyboard clean"));
    EXPECT_EQ(millisecondsText(0.0125), QStringLiteral("13 ms"));
    EXPECT_EQ(millisecondsText(0.0004), QStringLiteral("0 ms"));
    EXPECT_EQ(explanation(TapCancel::landedApart, {0.15, 0.15, 0}, thresholds(TapSensitivity::standard)),
              QStringLiteral("Not a tap: the third finger landed 150 ms after the first. Up to 120 ms counts."));
    EXPECT_EQ(explanation(TapCancel::tooSlow, {0, 0.42, 0}, thresholds(TapSensitivity::standard)),
              QStringLiteral("Not a tap: your fingers stayed down 0.42 s. Up to 0.35 s counts."));
    TapThresholds yielding = thresholds(TapSensitivity::relaxed);
    EXPECT_EQ(explanation(TapCancel::moved, {0, 0, 3}, yielding),
              QStringLiteral("Not a tap: your fingers moved 3.0 mm. Up to 4.0 mm counts, so drags and swipes stay drags and swipes."));
}

TEST(MiddleClickMenu, FollowsOnPauseAndStatus) {
    MiddleClickRig rig;
    auto titles = [&] {
        QStringList out;
        for (const MenuEntry& e : middleClickMenuItems(*rig.store)) out << e.title;
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"Middle Click", "Pause Middle Click"}));
    rig.store->pause(15, false);
    EXPECT_EQ(titles().last(), QStringLiteral("Resume Middle Click"));
    rig.store->setOn(false);
    EXPECT_EQ(titles(), QStringList{"Middle Click"});
}

} // namespace
} // namespace vantrel
