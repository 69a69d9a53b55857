#include "kit/services/input/media_key_tap.h"

#include "kit/services/input/synthetic_event.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_event_taps.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using E = PlatformEvent;

struct Call {
    QString owner;
    DisplayMediaKey key;
    bool isRepeat;
    bool operator==(const Call&) const = default;
};

struct MediaKeyTapTest : ::testing::Test {
    SimEventTaps taps;
    MediaKeyTap mediaKeys{taps};
    std::vector<Call> calls;
    std::vector<PlatformEvent> passed;

    void SetUp() override {
        taps.setDeliverySink([this](const PlatformEvent& e) { passed.push_back(e); });
    }
    MediaKeyTap::Handle handler(const QString& owner, std::function<bool(DisplayMediaKey, bool)> takes) {
        return [this, owner, takes](DisplayMediaKey key, bool repeat) {
            calls.push_back({owner, key, repeat});
            return takes(key, repeat);
        };
    }
    static bool always(DisplayMediaKey, bool) { return true; }
    static bool never(DisplayMediaKey, bool) { return false; }
    // True when the event got past the taps to macOS.
    bool send(const PlatformEvent& e) { return taps.inject(e).has_value(); }
};

TEST_F(MediaKeyTapTest, TheTapExistsOnlyWhileAHandlerIsRegistered) {
    EXPECT_FALSE(mediaKeys.isRunning());
    EXPECT_EQ(taps.tapCount(), 0u);
    EXPECT_TRUE(mediaKeys.setHandler("displayControl", 0, handler("display", always)));
    EXPECT_TRUE(mediaKeys.isRunning());
    EXPECT_TRUE(mediaKeys.setHandler("audioSwitcher", 1, handler("audio", always)));
    EXPECT_EQ(taps.tapCount(), 1u);
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, true)));
    EXPECT_EQ(mediaKeys.swallowedKeys(), std::set<int>{mediakey::kSoundUp});
    EXPECT_TRUE(mediaKeys.setHandler("displayControl", 0, std::nullopt));
    EXPECT_TRUE(mediaKeys.isRunning());
    EXPECT_TRUE(mediaKeys.setHandler("audioSwitcher", 1, std::nullopt));
    EXPECT_FALSE(mediaKeys.isRunning());
    EXPECT_EQ(taps.tapCount(), 0u);
    EXPECT_TRUE(mediaKeys.swallowedKeys().empty());
}

TEST_F(MediaKeyTapTest, HandlersAreAskedInOrderUntilOneTakesTheKey) {
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", always));
    mediaKeys.setHandler("displayControl", 0, handler("display", [](DisplayMediaKey key, bool) {
        return key == DisplayMediaKey::brightnessUp;
    }));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kBrightnessUp, true)));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kMute, true)));
    EXPECT_EQ(calls, (std::vector<Call>{{"display", DisplayMediaKey::brightnessUp, false},
                                        {"display", DisplayMediaKey::mute, false},
                                        {"audio", DisplayMediaKey::mute, false}}));
}

TEST_F(MediaKeyTapTest, RegisteringAgainReplacesAndMovesBehindEqualOrders) {
    mediaKeys.setHandler("a", 0, handler("a", never));
    mediaKeys.setHandler("b", 0, handler("b", never));
    mediaKeys.setHandler("c", -1, handler("c", never));
    mediaKeys.setHandler("a", 0, handler("a", never));
    EXPECT_EQ(mediaKeys.handlerIDs(), (std::vector<QString>{"c", "b", "a"}));
}

TEST_F(MediaKeyTapTest, ATakenKeyConsumesItsRepeatsAndKeyUp) {
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", always));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, true)));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, true, true)));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, false)));
    EXPECT_TRUE(passed.empty()) << "macOS shows no volume change";
    EXPECT_EQ(calls, (std::vector<Call>{{"audio", DisplayMediaKey::volumeUp, false},
                                        {"audio", DisplayMediaKey::volumeUp, true}}))
        << "never called for key-ups";
    EXPECT_TRUE(mediaKeys.swallowedKeys().empty());
}

TEST_F(MediaKeyTapTest, AKeyNoOneTakesPassesWithItsKeyUp) {
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", never));
    EXPECT_TRUE(send(E::mediaKey(mediakey::kSoundDown, true)));
    EXPECT_TRUE(send(E::mediaKey(mediakey::kSoundDown, false)));
    EXPECT_EQ(passed.size(), 2u);
}

TEST_F(MediaKeyTapTest, ARepeatNoLongerTakenLetsTheKeyUpPass) {
    int presses = 0;
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", [&](DisplayMediaKey, bool) { return ++presses < 3; }));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, true)));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kSoundUp, true, true)));
    EXPECT_TRUE(send(E::mediaKey(mediakey::kSoundUp, true, true)));
    EXPECT_TRUE(mediaKeys.swallowedKeys().empty());
    EXPECT_TRUE(send(E::mediaKey(mediakey::kSoundUp, false)));
}

TEST_F(MediaKeyTapTest, AKeyUpOfATakenKeyIsConsumedEvenAfterTheHandlersChanged) {
    mediaKeys.setHandler("displayControl", 0, handler("display", always));
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", never));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kBrightnessDown, true)));
    mediaKeys.setHandler("displayControl", 0, std::nullopt);
    EXPECT_FALSE(send(E::mediaKey(mediakey::kBrightnessDown, false)));
}

TEST_F(MediaKeyTapTest, BrightnessKeysAsKeyEventsAreKeptApartFromMediaCodes) {
    mediaKeys.setHandler("displayControl", 0, handler("display", always));
    EXPECT_FALSE(send(E::keyDown(keycode::kBrightnessUp)));
    EXPECT_FALSE(send(E::keyDown(keycode::kBrightnessDown, 0, true)));
    EXPECT_EQ(mediaKeys.swallowedKeys(), (std::set<int>{1144, 1145}));
    EXPECT_EQ(calls, (std::vector<Call>{{"display", DisplayMediaKey::brightnessUp, false},
                                        {"display", DisplayMediaKey::brightnessDown, true}}));
    EXPECT_FALSE(send(E::keyUp(keycode::kBrightnessUp)));
    EXPECT_FALSE(send(E::keyUp(keycode::kBrightnessDown)));
    EXPECT_TRUE(send(E::keyUp(keycode::kBrightnessDown))) << "second key-up: not swallowed any more";
}

TEST_F(MediaKeyTapTest, OtherKeysAlwaysPass) {
    mediaKeys.setHandler("displayControl", 0, handler("display", always));
    const PlatformEvent others[] = {
        E::mediaKey(mediakey::kPlay, true),         E::mediaKey(mediakey::kNext, true),
        E::mediaKey(mediakey::kPrevious, true),     E::mediaKey(mediakey::kIlluminationUp, true),
        E::mediaKey(mediakey::kIlluminationDown, true), E::keyDown(keycode::kF1), E::keyDown(keycode::kA),
        E::scroll(0, 1),
    };
    for (const auto& e : others) EXPECT_TRUE(send(e));
    PlatformEvent wrongSubtype = E::mediaKey(mediakey::kSoundUp, true);
    wrongSubtype.subtype = 7;
    EXPECT_TRUE(send(wrongSubtype));
    PlatformEvent otherState = E::mediaKey(mediakey::kSoundUp, true);
    otherState.data1 = (std::int64_t(mediakey::kSoundUp) << 16) | (0x0C << 8);
    EXPECT_TRUE(send(otherState));
    EXPECT_TRUE(calls.empty());
}

TEST_F(MediaKeyTapTest, TheAppsOwnPostedKeysAreHandledLikeTheUsers) {
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", always));
    postSyntheticEvent(taps, E::mediaKey(mediakey::kMute, true));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(passed.empty());
}

TEST_F(MediaKeyTapTest, RefusedTapKeepsTheHandlerAndALaterCallTriesAgain) {
    taps.setAccessibilityAllowed(false);
    EXPECT_FALSE(mediaKeys.setHandler("displayControl", 0, handler("display", always)));
    EXPECT_FALSE(mediaKeys.isRunning());
    EXPECT_EQ(mediaKeys.handlerIDs(), std::vector<QString>{"displayControl"});
    taps.setAccessibilityAllowed(true);
    EXPECT_TRUE(mediaKeys.setHandler("audioSwitcher", 1, handler("audio", never)));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kBrightnessUp, true)));
}

TEST_F(MediaKeyTapTest, ADisabledTapIsEnabledAgain) {
    mediaKeys.setHandler("displayControl", 0, handler("display", always));
    taps.disableTapBySystem(1, EventType::TapDisabledByTimeout);
    EXPECT_TRUE(taps.isTapEnabled(1));
    EXPECT_FALSE(send(E::mediaKey(mediakey::kBrightnessUp, true)));
}

TEST_F(MediaKeyTapTest, SitsAtTheHeadOfThePipeline) {
    std::vector<int> seen;
    TapSpec listener;
    listener.placement = TapPlacement::Head;
    listener.mask = eventMaskBit(EventType::SystemDefined);
    listener.callback = [&](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        seen.push_back(int(e.data1 >> 16));
        return e;
    };
    ASSERT_TRUE(taps.createTap(listener));
    mediaKeys.setHandler("audioSwitcher", 1, handler("audio", always));
    send(E::mediaKey(mediakey::kSoundUp, true));
    EXPECT_TRUE(seen.empty()) << "taken before the earlier head tap saw it";
}

} // namespace
} // namespace vantrel
