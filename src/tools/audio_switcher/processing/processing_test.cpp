// Sound Processing section, its cards and pictures, and the headphone
// correction card, on the store double.
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/processing/headphone_correction_card.h"
#include "tools/audio_switcher/processing/processing_cards.h"
#include "tools/audio_switcher/processing/sound_processing_section.h"

#include "platform/permissions/system_permissions.h"

#include "kit/ui/notices.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;
using testing::shootAt;
using Kind = AppAudioProblem::Kind;

HeadphoneCorrection profile(const char* name, int filters, float preamp, bool on) {
    HeadphoneCorrection c;
    c.name = QString::fromUtf8(name);
    c.preamp = preamp;
    c.filters.resize(std::size_t(filters));
    c.isOn = on;
    return c;
}

bool visibleText(QWidget* root, const QString& text) { return testing::showsText(root, text); }

TEST(ProcessingPicture, LevelsStartInRangeAndAreShared) {
    const auto& levels = processingBarLevels();
    ASSERT_EQ(levels.size(), 48u);
    EXPECT_EQ(&levels, &processingBarLevels());
    for (const double g : levels) {
        EXPECT_GE(g, 0.08);
        EXPECT_LE(g, 1.0);
    }
    EXPECT_DOUBLE_EQ(levels[0], 0.08);
    EXPECT_NEAR(levels[5], 0.92 * std::abs(std::sin(1.05)) * (0.65 * std::abs(std::sin(8.5)) + 0.35) + 0.08, 1e-12);
}

TEST(ProcessingPicture, AfterLevelsTable) {
    struct Case {
        ProcessingPictureKind kind;
        double g;
        int index;
        double after;
    };
    const Case cases[] = {
        {ProcessingPictureKind::nightMode, 0.85, 0, 0.65},   // a third of the excess over 0.55
        {ProcessingPictureKind::nightMode, 0.2, 0, 0.3},     // quiet raised by half
        {ProcessingPictureKind::nightMode, 0.5, 0, 0.55},    // but never past 0.55
        {ProcessingPictureKind::nightMode, 0.55, 0, 0.55},
        {ProcessingPictureKind::loudness, 1.0, 0, 0.65},
        {ProcessingPictureKind::loudness, 0.1, 0, 0.38},
        {ProcessingPictureKind::ducking, 0.8, 14, 0.8},      // t = 0.298: kept
        {ProcessingPictureKind::ducking, 0.8, 15, 0.24},     // t = 0.319: 30 %
        {ProcessingPictureKind::ducking, 0.8, 32, 0.24},     // t = 0.681
        {ProcessingPictureKind::ducking, 0.8, 47, 0.8},      // the last bar back at full level
    };
    for (const Case& c : cases)
        EXPECT_NEAR(processingAfterLevel(c.kind, c.g, c.index, 48), c.after, 1e-9) << int(c.kind) << " " << c.g << " " << c.index;
    // From position 33 the ducked bars rise again, each a larger share of its level.
    double share = 0.3;
    for (int i = 33; i < 48; ++i) {
        const double now = processingAfterLevel(ProcessingPictureKind::ducking, 1.0, i, 48);
        EXPECT_GT(now, share) << i;
        share = now;
    }
}

TEST(ProcessingPicture, BarRects) {
    EXPECT_TRUE(processingBarRects({}, QSizeF(100, 34)).empty());
    const auto wide = processingBarRects({0.5, 0.01, 1.0}, QSizeF(30, 34));
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[0], QRectF(0, 8.5, 8.5, 17));
    EXPECT_EQ(wide[1], QRectF(10, 16, 8.5, 2)); // very low: still 2 high
    EXPECT_EQ(wide[2], QRectF(20, 0, 8.5, 34));
    // Narrower than the bars: 1 wide, overlapping.
    const auto narrow = processingBarRects(processingBarLevels(), QSizeF(24, 34));
    EXPECT_DOUBLE_EQ(narrow[1].width(), 1.0);
    EXPECT_DOUBLE_EQ(narrow[1].left(), 0.5);
}

TEST(ProcessingPicture, OnlyTheAfterBarsChangeColour) {
    ProcessingPicture off(ProcessingPictureKind::loudness, false);
    ProcessingPicture on(ProcessingPictureKind::loudness, true);
    EXPECT_NE(off.afterBars()->currentColor(), on.afterBars()->currentColor());
    EXPECT_NEAR(off.afterBars()->currentColor().alphaF(), toneColor(Tone::secondary, ColorScheme::light).alphaF() * 0.55, 0.01);
    EXPECT_EQ(off.findChild<ProcessingBars*>(QStringLiteral("beforeBars"))->currentColor(),
              on.findChild<ProcessingBars*>(QStringLiteral("beforeBars"))->currentColor());
    on.setOn(false);
    EXPECT_EQ(on.afterBars()->currentColor(), off.afterBars()->currentColor());
}

TEST(SoundProcessing, CardProblemTable) {
    using A = SystemAudioAccess;
    struct Case {
        bool supports;
        bool flag;
        std::optional<A> state;
        std::optional<Kind> problem;
    };
    const Case cases[] = {
        {false, true, A::denied, std::nullopt}, // older systems: the notice says it instead
        {true, false, A::denied, std::nullopt},
        {true, true, std::nullopt, std::nullopt}, // not read yet
        {true, true, A::granted, std::nullopt},
        {true, true, A::denied, Kind::denied},
        {true, true, A::notAsked, Kind::needsPermission},
    };
    for (const Case& c : cases) {
        const auto p = processingCardProblem(c.supports, c.flag, c.state);
        EXPECT_EQ(p.has_value(), c.problem.has_value());
        if (p && c.problem) {
            EXPECT_EQ(p->kind, *c.problem);
        }
    }
}

TEST(SoundProcessing, DuckLevelTitles) {
    QStringList titles;
    for (const float level : duckLevelChoices()) titles << duckLevelTitle(level);
    EXPECT_EQ(titles, (QStringList{"10%", "20%", "30%", "50%"}));
    EXPECT_EQ(duckLevelTitle(0.259f), QStringLiteral("25%"));
}

TEST(SoundProcessing, StatusLineFollowsProblemAndSystem) {
    AudioStoreDouble store;
    store.appAudio = false;
    store.s.appOptions.nightMode = true;
    store.systemAudioRead = SystemAudioAccess::denied;
    SoundProcessingSection section(store);
    auto* notice = qobject_cast<ToolNotice*>(section.statusLine());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(visibleText(notice, QStringLiteral("Sound processing needs macOS 14.2 or later. Switching devices works on this Mac.")));
    EXPECT_EQ(section.nightCard()->problemRow(), nullptr);
    shootAt(&section, 900, QStringLiteral("audio-page-soundProcessing-older-system"));

    store.problem = AppAudioProblem{Kind::unsupported, {}};
    store.emitChanged();
    EXPECT_NE(section.statusLine()->objectName(), QString());
    EXPECT_EQ(qobject_cast<ToolNotice*>(section.statusLine()), nullptr);
    EXPECT_TRUE(visibleText(section.statusLine(), appAudioProblemMessage(*store.problem)));

    store.problem.reset();
    store.emitChanged();
    EXPECT_NE(qobject_cast<ToolNotice*>(section.statusLine()), nullptr);
    store.appAudio = true;
    store.emitChanged();
    EXPECT_EQ(section.statusLine(), nullptr);
}

TEST(SoundProcessing, CardsShowProblemsOnlyForFlagsOnOnceRead) {
    AudioStoreDouble store;
    store.s.appOptions.nightMode = true;
    store.s.appOptions.loudnessMatch = false;
    SoundProcessingSection section(store);
    section.show();
    EXPECT_EQ(section.nightCard()->problemRow(), nullptr); // not read yet
    EXPECT_TRUE(section.nightCard()->picture()->isOn());
    store.systemAudioRead = SystemAudioAccess::denied;
    store.emitChanged();
    ASSERT_NE(section.nightCard()->problemRow(), nullptr);
    EXPECT_TRUE(visibleText(section.nightCard(), processingProblemMessage()));
    EXPECT_TRUE(testing::findButton(section.nightCard(), QStringLiteral("Open System Settings")));
    EXPECT_FALSE(section.nightCard()->picture()->isOn()); // on, but not running
    EXPECT_EQ(section.loudnessCard()->problemRow(), nullptr);
    store.systemAudioRead = SystemAudioAccess::notAsked;
    store.emitChanged();
    EXPECT_TRUE(testing::findButton(section.nightCard(), QStringLiteral("Allow\u2026")));
    shootAt(&section, 900, QStringLiteral("audio-page-soundProcessing-needs-permission"));
    store.systemAudioRead = SystemAudioAccess::granted;
    store.emitChanged();
    EXPECT_EQ(section.nightCard()->problemRow(), nullptr);
    EXPECT_TRUE(section.nightCard()->picture()->isOn());
}

TEST(SoundProcessing, SwitchesCallTheStoreAndMoveWithIt) {
    AudioStoreDouble store;
    SoundProcessingSection section(store);
    section.nightCard()->onSwitch()->click();
    section.loudnessCard()->onSwitch()->click();
    section.duckingCard()->onSwitch()->click();
    EXPECT_EQ(store.calls, (QStringList{"night 1", "loudness 1", "ducking 1"}));
    EXPECT_TRUE(section.nightCard()->onSwitch()->isChecked());
    EXPECT_TRUE(section.duckingCard()->picture()->isOn());
}

TEST(SoundProcessing, DuckingLevelRowAndNotes) {
    AudioStoreDouble store;
    SoundProcessingSection section(store);
    section.show();
    const QString privacy = QStringLiteral("Vantrel sees only that an app has the microphone open. It never listens to it.");
    EXPECT_FALSE(section.duckLevelRow()->isVisible());
    EXPECT_TRUE(visibleText(section.duckingCard(), privacy));
    EXPECT_FALSE(section.shortcutNote()->isVisible());

    store.s.appOptions.ducksDuringCalls = true;
    store.s.appOptions.nightModeShortcut = KeyCombo{0x2D, 0xC0000, QStringLiteral("N")};
    store.emitChanged();
    EXPECT_TRUE(section.duckLevelRow()->isVisible());
    EXPECT_TRUE(section.shortcutNote()->isVisible());
    EXPECT_EQ(section.shortcutNote()->text(), QStringLiteral("Shortcut: \u2303\u2325N"));
    EXPECT_EQ(section.duckLevelPicker()->count(), 4);
    EXPECT_EQ(section.duckLevelPicker()->currentText(), QStringLiteral("30%"));
    shootAt(&section, 900, QStringLiteral("audio-page-soundProcessing-ducking-on"));

    const auto before = store.s;
    store.calls.clear();
    section.duckLevelPicker()->activated(3);
    EXPECT_EQ(store.calls, QStringList{"settings"}); // no permission asked
    auto expected = before;
    expected.appOptions.duckLevel = 0.5f;
    EXPECT_EQ(store.s, expected);
    EXPECT_EQ(section.duckLevelPicker()->currentText(), QStringLiteral("50%"));

    store.s.appOptions.nightModeShortcut.reset();
    store.emitChanged();
    EXPECT_FALSE(section.shortcutNote()->isVisible());
}

TEST(SoundProcessing, ReadsThePermissionOnShowActivationAndProblemChange) {
    AudioStoreDouble store;
    store.systemAudio = QStringLiteral("denied");
    SoundProcessingSection section(store);
    EXPECT_FALSE(store.systemAudioRead.has_value()); // not before it shows
    section.show();
    EXPECT_EQ(store.systemAudioRead, SystemAudioAccess::denied);
    store.systemAudio = QStringLiteral("granted");
    store.problem = AppAudioProblem{Kind::denied, {}};
    store.emitChanged();
    EXPECT_EQ(store.systemAudioRead, SystemAudioAccess::granted);
    const int notices = store.systemAudioNotices;
    section.refreshPermission(); // same answer: nothing announced
    EXPECT_EQ(store.systemAudioNotices, notices);
    store.systemAudio = QStringLiteral("notAsked");
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(store.systemAudioRead, SystemAudioAccess::notAsked);
}

TEST(SoundProcessing, WholeSection) {
    AudioStoreDouble store;
    store.loadMachine();
    store.s.appOptions.nightMode = true;
    store.s.appOptions.nightModeShortcut = KeyCombo{0x2D, 0xC0000, QStringLiteral("N")};
    store.s.appOptions.ducksDuringCalls = true;
    store.s.devices.corrections[QStringLiteral("spk")] = profile("MacBook Pro Speakers ParametricEQ", 10, -6.2f, true);
    store.systemAudioRead = SystemAudioAccess::granted;
    SoundProcessingSection section(store);
    shootAt(&section, 1000, QStringLiteral("audio-page-soundProcessing-on"));
    shootAt(&section, 520, QStringLiteral("audio-page-soundProcessing-narrow"));
    // Stacked once it is narrow; laid out again at that height.
    shootAt(&section, 520, QStringLiteral("audio-page-soundProcessing-narrow"));
    store.problem = AppAudioProblem{Kind::failed, QStringLiteral("Safari")};
    store.emitChanged();
    shootAt(&section, 1000, QStringLiteral("audio-page-soundProcessing-problem"));
}

// ---- Headphone correction ----

TEST(HeadphoneCorrection, SummaryTable) {
    EXPECT_EQ(correctionSummary(profile("HD 600", 1, -6.25f, true)), QStringLiteral("HD 600: 1 filter, preamp -6.2 dB \u00B7 On"));
    EXPECT_EQ(correctionSummary(profile("HD 600", 10, 0, false)), QStringLiteral("HD 600: 10 filters, preamp 0.0 dB \u00B7 Off"));
    EXPECT_EQ(correctionSummary(profile("X", 0, 2.36f, true)), QStringLiteral("X: 0 filters, preamp 2.4 dB \u00B7 On"));
}

TEST(HeadphoneCorrection, OtherOutputsByDisplayOrSavedName) {
    AudioStoreDouble store;
    store.loadMachine();
    auto& all = store.s.devices.corrections;
    all[QStringLiteral("spk")] = profile("Current", 3, 0, true);
    all[QStringLiteral("bt")] = profile("AirPods file", 3, 0, true);
    all[QStringLiteral("gone")] = profile("old cans", 3, 0, true);
    all[QStringLiteral("gone2")] = profile("Zebra", 3, 0, true);
    EXPECT_EQ(otherCorrectionNames(store), QStringLiteral("AirPods Pro, Zebra, old cans"));
    store.snap.defaults.erase(AudioRoute::output); // no current output: every saved one counts
    EXPECT_EQ(otherCorrectionNames(store), QStringLiteral("AirPods Pro, MacBook Pro Speakers, Zebra, old cans"));
}

TEST(HeadphoneCorrection, NoOutput) {
    AudioStoreDouble store;
    store.loadMachine();
    store.snap.defaults[AudioRoute::output] = QStringLiteral("unplugged");
    store.s.devices.corrections[QStringLiteral("spk")] = profile("Speakers", 2, 0, true);
    HeadphoneCorrectionCard card(store);
    card.show();
    EXPECT_FALSE(card.onSwitch()->isVisible());
    EXPECT_TRUE(visibleText(&card, QStringLiteral("No output is connected.")));
    EXPECT_TRUE(visibleText(&card, QStringLiteral("Saved for other outputs: MacBook Pro Speakers")));
    EXPECT_TRUE(card.buttons().empty());
    shootAt(&card, 440, QStringLiteral("audio-page-soundProcessing-correction-no-output"));
    store.s.isOn = false;
    store.emitChanged();
    EXPECT_TRUE(visibleText(&card, QStringLiteral("Turn on Audio Control to see the output in use.")));
}

TEST(HeadphoneCorrection, ImportForAnOutputWithoutProfile) {
    AudioStoreDouble store;
    store.loadMachine();
    HeadphoneCorrectionCard card(store);
    card.show();
    EXPECT_FALSE(card.onSwitch()->isVisible());
    EXPECT_TRUE(visibleText(&card, QStringLiteral("No correction profile")));
    EXPECT_TRUE(visibleText(&card, QStringLiteral(
                                       "Choose the ParametricEQ.txt for your headphones from AutoEQ. It's used whenever this output is.")));
    ASSERT_EQ(card.buttons().size(), 1u);
    EXPECT_EQ(card.buttons()[0]->text(), QStringLiteral("Import AutoEQ File\u2026"));
    shootAt(&card, 440, QStringLiteral("audio-page-soundProcessing-correction-none"));

    QStringList asked;
    card.chooseFile = [&](const QString& message) -> std::optional<QString> {
        asked << message;
        return std::nullopt;
    };
    card.buttons()[0]->click();
    EXPECT_EQ(asked, QStringList{"Choose an AutoEQ ParametricEQ.txt for MacBook Pro Speakers."});
    EXPECT_FALSE(store.chosenCorrection.has_value()); // cancelled: nothing
    card.chooseFile = [](const QString&) -> std::optional<QString> { return QStringLiteral("/tmp/HD 600 ParametricEQ.txt"); };
    card.buttons()[0]->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("import /tmp/HD 600 ParametricEQ.txt spk"));
}

TEST(HeadphoneCorrection, ProfileShownSwitchedAndRemoved) {
    AudioStoreDouble store;
    store.loadMachine();
    store.s.devices.corrections[QStringLiteral("spk")] = profile("HD 600 ParametricEQ", 10, -6.2f, true);
    store.s.devices.corrections[QStringLiteral("bt")] = profile("AirPods", 4, -2, false);
    store.systemAudioRead = SystemAudioAccess::denied;
    HeadphoneCorrectionCard card(store);
    card.show();
    EXPECT_TRUE(card.onSwitch()->isVisible());
    EXPECT_EQ(card.onSwitch()->accessibleName(), QStringLiteral("Correct MacBook Pro Speakers"));
    EXPECT_TRUE(card.onSwitch()->isChecked());
    EXPECT_TRUE(visibleText(&card, QStringLiteral("HD 600 ParametricEQ: 10 filters, preamp -6.2 dB \u00B7 On")));
    EXPECT_TRUE(visibleText(&card, QStringLiteral("Saved for other outputs: AirPods Pro")));
    ASSERT_NE(card.problemRow(), nullptr); // on, and access denied
    QStringList titles;
    for (auto* b : card.buttons()) titles << b->text();
    EXPECT_EQ(titles, (QStringList{"Choose Another File\u2026", "Remove"}));
    shootAt(&card, 440, QStringLiteral("audio-page-soundProcessing-correction-denied"));

    // Switching off: stored, and an off profile never shows the problem row.
    store.systemAudio = QStringLiteral("denied");
    card.onSwitch()->click();
    EXPECT_FALSE(store.s.devices.corrections.at(QStringLiteral("spk")).isOn);
    EXPECT_EQ(store.problem, (AppAudioProblem{Kind::denied, {}}));
    EXPECT_EQ(card.problemRow(), nullptr);
    EXPECT_TRUE(visibleText(&card, QStringLiteral("HD 600 ParametricEQ: 10 filters, preamp -6.2 dB \u00B7 Off")));

    // Not asked yet: stored, then asked.
    store.systemAudio = QStringLiteral("notAsked");
    store.calls.clear();
    card.onSwitch()->click();
    EXPECT_TRUE(store.s.devices.corrections.at(QStringLiteral("spk")).isOn);
    EXPECT_EQ(store.calls, (QStringList{"settings", "askPermission"}));

    // Remove: at once, without asking.
    store.calls.clear();
    card.buttons()[1]->click();
    EXPECT_EQ(store.calls, QStringList{"settings"});
    EXPECT_EQ(store.s.devices.corrections.count(QStringLiteral("spk")), 0u);
    EXPECT_TRUE(visibleText(&card, QStringLiteral("No correction profile")));
}

TEST(HeadphoneCorrection, OlderSystemsStoreNothing) {
    AudioStoreDouble store;
    store.loadMachine();
    store.appAudio = false;
    store.s.devices.corrections[QStringLiteral("spk")] = profile("HD 600", 10, 0, true);
    HeadphoneCorrectionCard card(store);
    const auto before = store.s;
    card.switchCorrection(false);
    EXPECT_EQ(store.s, before);
    EXPECT_EQ(store.problem, (AppAudioProblem{Kind::unsupported, {}}));
    EXPECT_TRUE(card.onSwitch()->isChecked());
}

} // namespace
} // namespace vantrel
