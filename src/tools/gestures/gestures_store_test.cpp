#include "tools/gestures/gestures_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::GesturesRig;
using Contact = SimMultitouch::Contact;

// A one-finger slide up the right edge of a 130 × 80 mm pad, 1 mm a frame.
void slideUpRightEdge(GesturesRig& rig, double mm, double t0 = 1.0, std::uint64_t device = 1) {
    rig.frame(t0, {{1, 3, 0.97f, 0.1f, 1}}, device);
    for (int i = 1; i <= int(mm); ++i) rig.frame(t0 + 0.01 * i, {{1, 4, 0.97f, float(0.1 + i / 80.0), 1}}, device);
}

std::vector<PlatformEvent> systemDefined(const std::vector<PlatformEvent>& events) {
    std::vector<PlatformEvent> out;
    for (const auto& e : events)
        if (e.type == EventType::SystemDefined) out.push_back(e);
    return out;
}

TEST(TrackpadGesturesStore, RightEdgeSlidePostsVolumeKeysWithTicksAndFreezesThePointer) {
    GesturesRig rig;
    ASSERT_TRUE(rig.store->isRunning());
    slideUpRightEdge(rig, 32);
    rig.settle();
    EXPECT_TRUE(rig.input->cursor().isHidden());
    EXPECT_TRUE(rig.store->engine().pointerGuard().frozenAt().has_value());
    // The frozen pointer snaps back from a move and scrolling does nothing.
    EXPECT_EQ(rig.input->eventTaps().inject(PlatformEvent::mouseMoved(500, 500)), std::nullopt);
    EXPECT_EQ(rig.input->eventTaps().inject(PlatformEvent::scroll(0, 3)), std::nullopt);
    EXPECT_EQ(rig.input->pointer().globalLocation(), QPointF(200, 200));

    rig.frame(2.0, {});
    rig.settle();
    const auto keys = systemDefined(rig.posted());
    ASSERT_EQ(keys.size(), 14u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool down = i % 2 == 0;
        EXPECT_EQ(keys[i].data1, down ? 0xa00 : 0xb00);
        EXPECT_EQ(keys[i].flags, down ? 0xa00u : 0xb00u);
        EXPECT_EQ(keys[i].subtype, 8);
        EXPECT_EQ(keys[i].sourceUserData, 0);
    }
    const auto ticks = rig.touch->actuations();
    EXPECT_EQ(ticks.size(), 7u);
    for (const auto& a : ticks) EXPECT_EQ(a.actuation, 3);
    EXPECT_FALSE(rig.input->cursor().isHidden());
    EXPECT_TRUE(rig.input->eventTaps().inject(PlatformEvent::mouseMoved(500, 500)).has_value());
}

// App volume on the right edge: Audio Control takes each step when it can,
// else the Mac's volume keys move instead.
TEST(TrackpadGesturesStore, AppVolumeStepsGoToAudioControlFirst) {
    for (const bool audioTakes : {true, false}) {
        std::vector<double> nudges;
        TrackpadGesturesStore::AudioHooks audio;
        audio.nudgeAppVolume = [&nudges, audioTakes](double by) {
            nudges.push_back(by);
            return audioTakes;
        };
        GesturesRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}, {"builtIn", true}}}), true,
                        R"({"isOn": true, "rightEdge": "appVolume"})", std::move(audio));
        slideUpRightEdge(rig, 32);
        rig.frame(2.0, {});
        rig.settle();
        ASSERT_EQ(nudges.size(), 7u) << audioTakes;
        for (double by : nudges) EXPECT_DOUBLE_EQ(by, 1.0 / 16);
        EXPECT_EQ(systemDefined(rig.posted()).size(), audioTakes ? 0u : 14u);
    }
}

TEST(TrackpadGesturesStore, KeyEncodings) {
    const std::pair<TrackpadKey, int> table[] = {{TrackpadKey::volumeUp, 0},     {TrackpadKey::volumeDown, 1},
                                                 {TrackpadKey::brightnessUp, 2}, {TrackpadKey::brightnessDown, 3},
                                                 {TrackpadKey::mute, 7},         {TrackpadKey::playPause, 16},
                                                 {TrackpadKey::next, 19},        {TrackpadKey::previous, 20},
                                                 {TrackpadKey::backlightUp, 21}, {TrackpadKey::backlightDown, 22}};
    for (auto [key, type] : table) {
        const auto fine = trackpadKeyEvents(key, true);
        ASSERT_EQ(fine.size(), 2u);
        EXPECT_EQ(fine[0].data1, type * 65536 + 0xa00);
        EXPECT_EQ(fine[1].data1, type * 65536 + 0xb00);
        EXPECT_EQ(fine[0].flags, 0xa00u | 0xa0000u);
        EXPECT_EQ(trackpadKeyEvents(key, false)[1].flags, 0xb00u);
    }
}

TEST(TrackpadGesturesStore, UnpluggingTheTrackpadInUseLetsThePointerAndClicksGo) {
    GesturesRig rig;
    auto settings = rig.store->settings();
    settings.bottomRight.action = CornerAction::mute;
    rig.store->setSettings(settings);
    struct Case {
        const char* name;
        std::vector<Contact> down;
        std::vector<Contact> moved;
    };
    const Case cases[] = {
        {"mid-slide", {{1, 3, 0.97f, 0.3f, 1}}, {{1, 4, 0.97f, 0.4f, 1}}},
        {"resting corner finger", {{1, 3, 0.95f, 0.05f, 1}}, {{1, 4, 0.95f, 0.05f, 1}}},
    };
    for (const Case& c : cases) {
        rig.touch->plug({2, 98, 130, 80, false, true, true});
        rig.loop.advance(1.0);
        rig.loop.runPending();
        ASSERT_EQ(rig.store->devices().size(), 2u) << c.name;
        rig.frame(10, c.down, 2);
        rig.frame(10.05, c.moved, 2);
        rig.settle();
        rig.touch->unplug(2);
        rig.loop.advance(1.0);
        rig.loop.runPending();
        rig.settle();
        EXPECT_EQ(rig.store->devices().size(), 1u) << c.name;
        EXPECT_FALSE(rig.store->engine().pointerGuard().frozenAt().has_value()) << c.name;
        EXPECT_EQ(rig.store->engine().pointerGuard().shieldUntil(), 0) << c.name;
        EXPECT_FALSE(rig.input->cursor().isHidden()) << c.name;
        EXPECT_TRUE(rig.input->eventTaps().inject(PlatformEvent::mouseDown(0, 10, 10)).has_value()) << c.name;
        EXPECT_TRUE(rig.input->eventTaps().inject(PlatformEvent::mouseUp(0, 10, 10)).has_value()) << c.name;
    }
}

TEST(TrackpadGesturesStore, CornerDoubleTapShieldsClicksAndRunsTheAction) {
    GesturesRig rig;
    auto tapTopLeft = [&](double t) {
        rig.frame(t, {{1, 3, 0.05f, 0.95f, 1}});
        rig.frame(t + 0.1, {});
    };
    rig.frame(1, {{1, 3, 0.05f, 0.95f, 1}});
    rig.settle();
    // While the finger rests in an armed corner, a click and its release are swallowed.
    EXPECT_EQ(rig.input->eventTaps().inject(PlatformEvent::mouseDown(0, 10, 10)), std::nullopt);
    rig.frame(1.1, {});
    rig.settle();
    EXPECT_EQ(rig.input->eventTaps().inject(PlatformEvent::mouseUp(0, 10, 10)), std::nullopt);
    tapTopLeft(1.3);
    rig.settle();
    const auto keys = systemDefined(rig.posted());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].data1, 16 * 65536 + 0xa00);
    // 0.4 s after the grace shield began, clicks pass again.
    rig.loop.advance(0.41);
    EXPECT_TRUE(rig.input->eventTaps().inject(PlatformEvent::mouseDown(0, 10, 10)).has_value());
}

TEST(TrackpadGesturesStore, RunsOnlyWhenEveryConditionHolds) {
    GesturesRig rig;
    auto& s = *rig.store;
    EXPECT_TRUE(s.isRunning());
    EXPECT_TRUE(s.isListening());
    s.apply();
    s.setOn(false);
    EXPECT_FALSE(s.isListening());
    s.setOn(true);
    EXPECT_TRUE(s.isRunning());

    auto settings = s.settings();
    settings.quietApps = {QStringLiteral("com.example.game")};
    s.setSettings(settings);
    rig.windows->activate(502);
    rig.loop.runPending();
    EXPECT_EQ(s.pausedFor(), QStringLiteral("Game"));
    EXPECT_FALSE(s.isRunning());
    EXPECT_FALSE(s.isListening());
    rig.windows->activate(501);
    rig.loop.runPending();
    EXPECT_EQ(s.pausedFor(), std::nullopt);
    EXPECT_TRUE(s.isRunning());

    s.setSuspended(true);
    EXPECT_FALSE(s.isRunning());
    s.beginPreview();
    EXPECT_TRUE(s.isListening());
    s.beginPreview();
    s.endPreview();
    s.endPreview();
    s.endPreview();
    EXPECT_EQ(s.previewViewers(), 0);
    EXPECT_FALSE(s.isListening());
    s.setSuspended(false);
    EXPECT_TRUE(s.isRunning());

    s.swapEdges();
    EXPECT_EQ(s.settings().leftEdge, SideAction::volume);
    EXPECT_EQ(s.settings().rightEdge, SideAction::brightness);
    EXPECT_EQ(TrackpadGesturesSettings::load(rig.defaults).leftEdge, SideAction::volume);
}

TEST(TrackpadGesturesStore, WithoutAccessibilityNothingRuns) {
    GesturesRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}}), false);
    EXPECT_FALSE(rig.store->hasAccess());
    EXPECT_FALSE(rig.store->isRunning());
    EXPECT_FALSE(rig.store->isListening());
}

TEST(TrackpadGesturesStore, PreviewSendsDownTouchesAndOneEmptyFrame) {
    GesturesRig rig(nlohmann::json::array({nlohmann::json{{"id", 1}}}), true, R"({"isOn": false})");
    rig.store->beginPreview();
    rig.frame(1, {{1, 3, 0.5f, 0.5f, 1}});
    rig.settle();
    ASSERT_EQ(rig.store->previewTouches().size(), 1u);
    rig.frame(1.1, {});
    rig.settle();
    EXPECT_TRUE(rig.store->previewTouches().empty());
    rig.frame(1.2, {{1, 3, 0.2f, 0.5f, 1}});
    rig.settle();
    rig.store->endPreview();
    EXPECT_TRUE(rig.store->previewTouches().empty());
    EXPECT_TRUE(rig.posted().empty());
}

TEST(Shortcuts, ListedRunAndReaped) {
    EXPECT_EQ(parseShortcutList(QByteArray("\n  Lights \r\nMorning\x0b\xe2\x80\xa8 \t\nLights\n")),
              (QStringList{"Lights", "Morning", "Lights"}));
    GesturesRig rig;
    rig.shortcutsOutput = "Lights\n\n  Morning routine  \n";
    rig.store->refreshShortcutNames();
    rig.processes->waitForAll();
    rig.loop.runPending();
    EXPECT_EQ(rig.store->shortcutNames(), (QStringList{"Lights", "Morning routine"}));
    auto settings = rig.store->settings();
    settings.topRight = {CornerAction::shortcut, QStringLiteral("Lights"), {}};
    rig.store->setSettings(settings);
    rig.store->perform(Corner::topRight);
    rig.processes->waitForAll();
    rig.loop.runPending();
    ASSERT_EQ(rig.programCalls.size(), 2u);
    EXPECT_EQ(rig.programCalls[1], (QStringList{"run", "Lights"}));
}

} // namespace
} // namespace vantrel
