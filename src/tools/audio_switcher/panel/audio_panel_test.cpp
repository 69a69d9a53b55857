// The compact panel on the store double: keyboard navigation, the compact
// mixer, setups and cards, with screenshots of each state.
#include "tools/audio_switcher/controls/app_settings_popover.h"
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/panel/app_mixer_list.h"
#include "tools/audio_switcher/panel/audio_panel.h"
#include "tools/audio_switcher/panel/panel_cards.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;
using testing::shootAt;

DeviceRowModel missingRow(const char* uid, const char* name) {
    return {DeviceRowModel::Kind::missing, {}, {QString::fromLatin1(uid), QString::fromUtf8(name), AudioTransport::usb, {}}, {}};
}

void machineWithMissing(AudioStoreDouble& store) {
    store.loadMachine();
    store.missing[AudioRoute::output] = {missingRow("gone", "Old DAC")};
    store.missing[AudioRoute::input] = {missingRow("gonemic", "Old Mic")};
}

QStringList keys(const std::vector<PanelTarget>& targets) {
    QStringList out;
    for (const auto& t : targets) out << t.key;
    return out;
}

TEST(AudioPanelNavigation, TargetsCrossRoutesAndSkipMissingRows) {
    AudioStoreDouble store;
    machineWithMissing(store);
    const QStringList outputsAndMics{"output|spk", "output|bt", "output|usb", "input|bt", "input|mic", "input|usbmic"};
    EXPECT_EQ(keys(panelNavigationTargets(store, {}, false)), outputsAndMics);
    EXPECT_EQ(keys(panelNavigationTargets(store, {}, true)), outputsAndMics); // following the output: no effects
    store.s.effectsMode = EffectsMode::manual;
    EXPECT_EQ(keys(panelNavigationTargets(store, {}, false)), outputsAndMics); // collapsed
    const QStringList withEffects = outputsAndMics + QStringList{"effects|spk", "effects|bt", "effects|usb"};
    EXPECT_EQ(keys(panelNavigationTargets(store, {}, true)), withEffects);
    store.calls.clear();
    panelNavigationTargets(store, {{AudioRoute::output, "spk"}, {AudioRoute::input, "mic"}}, true);
    const QStringList expected{"rows 0 spk", "rows 1 mic", "rows 2 -"};
    EXPECT_EQ(store.calls, expected);
}

TEST(AudioPanelNavigation, MovesTable) {
    const std::vector<PanelTarget> t{{"output|a", AudioRoute::output, "a"}, {"output|b", AudioRoute::output, "b"},
                                     {"input|c", AudioRoute::input, "c"}};
    struct Case {
        std::optional<QString> from;
        int delta;
        std::optional<QString> to;
    };
    const Case cases[] = {
        {std::nullopt, 1, "output|a"}, {std::nullopt, -1, "input|c"}, {"output|b", 1, "input|c"}, {"input|c", 1, "input|c"},
        {"output|a", -1, "output|a"},  {"effects|x", 1, "output|a"},  {"effects|x", -1, "input|c"}, {"input|c", -1, "output|b"},
    };
    for (const Case& c : cases) EXPECT_EQ(movedHighlight(t, c.from, c.delta), c.to) << c.from.value_or("none").toStdString();
    EXPECT_EQ(movedHighlight({}, QStringLiteral("output|a"), 1), std::nullopt);
    EXPECT_EQ(chosenTarget(t, QStringLiteral("input|c"))->uid, QStringLiteral("c"));
    EXPECT_FALSE(chosenTarget(t, QStringLiteral("input|gone")).has_value());
    EXPECT_FALSE(chosenTarget(t, std::nullopt).has_value());
}

TEST(AudioSwitcherPanel, KeysMoveChooseAndClose) {
    AudioStoreDouble store;
    machineWithMissing(store);
    AudioSwitcherPanel panel(store);
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(panel.highlighted(), QStringLiteral("output|spk"));
    EXPECT_EQ(panel.pinned().at(AudioRoute::input), QStringLiteral("mic"));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("input|bt")); // past the missing output
    for (int i = 0; i < 5; ++i) QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("input|usbmic")); // no wrap
    QTest::keyClick(&panel, Qt::Key_Up);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(store.calls.last(), QStringLiteral("select mic 1"));
    QTest::keyClick(&panel, Qt::Key_Space);
    EXPECT_EQ(store.calls.last(), QStringLiteral("select mic 1"));
    // Expanded and manual: Down continues into the effects devices.
    store.s.effectsMode = EffectsMode::manual;
    panel.setShowsEffects(true);
    QTest::keyClick(&panel, Qt::Key_Down);
    QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("effects|spk"));
    // Collapsed again: the effects key is unknown, so Down starts at the top.
    panel.setShowsEffects(false);
    QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("output|spk"));
    // A disconnected highlight is ignored by Return.
    panel.setHighlighted(QStringLiteral("output|unplugged"));
    store.calls.clear();
    EXPECT_FALSE(panel.handleKey(Qt::Key_Return));
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(store.calls.last(), QStringLiteral("closePanel"));
}

TEST(AudioSwitcherPanel, EachOpeningRepinsAndHighlightsTheOutput) {
    AudioStoreDouble store;
    store.loadMachine();
    store.snap.defaults.erase(AudioRoute::output);
    AudioSwitcherPanel panel(store);
    panel.show();
    QApplication::processEvents();
    EXPECT_FALSE(panel.highlighted().has_value());
    EXPECT_TRUE(panel.handleKey(Qt::Key_Up));
    EXPECT_EQ(panel.highlighted(), QStringLiteral("input|usbmic")); // the last target of all
    store.snap.defaults[AudioRoute::output] = QStringLiteral("bt");
    store.openings = 5;
    store.emitChanged();
    EXPECT_EQ(panel.highlighted(), QStringLiteral("output|bt"));
    EXPECT_EQ(panel.pinned().at(AudioRoute::output), QStringLiteral("bt"));
}

TEST(AudioSwitcherPanel, HoverMovesTheHighlight) {
    AudioStoreDouble store;
    store.loadMachine();
    AudioSwitcherPanel panel(store);
    panel.show();
    QApplication::processEvents();
    auto* row = panel.findChild<AudioDeviceRow*>(QStringLiteral("input|usbmic"));
    ASSERT_NE(row, nullptr);
    row->onHover();
    EXPECT_EQ(panel.highlighted(), QStringLiteral("input|usbmic"));
    EXPECT_TRUE(panel.handleKey(Qt::Key_Up));
    EXPECT_EQ(panel.highlighted(), QStringLiteral("input|mic"));
}

MixerApp app(const char* id, const char* name, float volume, bool muted = false) {
    MixerApp a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromUtf8(name);
    a.isRunning = true;
    a.isPlaying = true;
    a.settings.volume = volume;
    a.settings.isMuted = muted;
    return a;
}

TEST(AppMixerList, LimitLevelsAndTheMuteLabel) {
    EXPECT_EQ(showAllAppsTitle(7, 6), QStringLiteral("Show All 7 Apps"));
    EXPECT_EQ(showAllAppsTitle(6, 6), std::nullopt);
    EXPECT_EQ(showAllAppsTitle(3, std::nullopt), std::nullopt);
    EXPECT_EQ(showAllAppsTitle(2, 0), QStringLiteral("Show All 2 Apps"));
    EXPECT_EQ(appLevelText(1.25f, false), QStringLiteral("125%"));
    EXPECT_EQ(appLevelText(1.5f, true), QStringLiteral("Muted"));
    AppAudioSettings eq;
    eq.eq.isOn = true;
    eq.eq.gains.assign(eq.eq.gains.size(), 0.04f);
    EXPECT_FALSE(appEqualiserShows(eq));
    eq.eq.gains[3] = -0.06f;
    EXPECT_TRUE(appEqualiserShows(eq));

    AudioStoreDouble store;
    for (int i = 0; i < 7; ++i) store.playing.push_back(app(QByteArray::number(i).constData(), "App", 1.0f));
    AppMixerList list(store, 6, false, true);
    EXPECT_EQ(list.rows().size(), 6u);
    ASSERT_NE(list.showAllButton(), nullptr);
    list.showAllButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("openPage"));

    // All apps muted: every row reads Muted, but the button names the app's own mute.
    store.playing = {app("safari", "Safari", 1.0f), app("music", "Music", 0.4f, true)};
    store.setAllAppsMuted(true);
    const auto rows = list.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->levelLabel()->text(), QStringLiteral("Muted"));
    EXPECT_EQ(rows[0]->muteButton()->accessibleName(), QStringLiteral("Mute Safari"));
    EXPECT_EQ(rows[1]->muteButton()->accessibleName(), QStringLiteral("Unmute Music"));
    rows[0]->muteButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("toggle safari"));
}

TEST(AppMixerList, SettingsButtonOpensTheAppsPopover) {
    AudioStoreDouble store;
    store.loadMachine();
    store.playing = {app("safari", "Safari", 1.0f), app("music", "Music", 0.4f)};
    store.names[QStringLiteral("music")] = QStringLiteral("Music");
    AppMixerList list(store, 6, false, true);
    list.resize(320, 120);
    list.show();
    QToolButton* button = nullptr;
    for (auto* b : list.rows()[1]->findChildren<QToolButton*>())
        if (b->accessibleName() == QStringLiteral("Music settings")) button = b;
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Output, equaliser and balance for Music"));
    button->click();
    auto* popover = button->findChild<AppSettingsPopover*>();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isWindow());
    EXPECT_TRUE(testing::showsText(popover, QStringLiteral("Music")));
    testing::shootAt(popover, 360, QStringLiteral("audio-panel-app-settings"));
    popover->close();
}

TEST(AppMixerList, CountsItselfAsAVisibleMixer) {
    AudioStoreDouble store;
    auto* list = new AppMixerList(store, std::nullopt, false, true);
    list->show();
    EXPECT_EQ(store.mixers, 1);
    list->hide();
    EXPECT_EQ(store.mixers, 0);
    list->hide();
    EXPECT_EQ(store.mixers, 0);
    delete list;
    EXPECT_EQ(store.mixers, 0);
}

TEST(PanelCards, SetupStatesAndCardButtons) {
    AudioStoreDouble store;
    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    EXPECT_EQ(setupButtonState(store, desk), QString());
    store.current = desk;
    EXPECT_EQ(setupButtonState(store, desk), QStringLiteral("In use"));
    store.running_ = desk.id;
    EXPECT_EQ(setupButtonState(store, desk), QStringLiteral("Applying"));
    AudioSwitcherStore::PartialConfirmation partial{QUuid::createUuid(), desk, {}};
    partial.plan.steps = {{AudioRoute::output, SavedDevice{"spk", "MacBook Pro Speakers", AudioTransport::builtIn, {}}}};
    partial.plan.problems = {{AudioRoute::input, SavedDevice{"yeti", "Yeti", AudioTransport::usb, {}}, QStringLiteral("not connected")}};
    store.partial = partial;
    PartialSetupCard card(store, partial);
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Apply ") + partial.plan.routesText());
    EXPECT_TRUE(card.titleLabel()->text().startsWith(QStringLiteral("Desk: ")));
    card.applyButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("applyConfirmed Desk"));
    store.partial = partial;
    card.cancelButton()->click();
    EXPECT_FALSE(store.partial.has_value());
    store.setNoticeText(QStringLiteral("x"));
    NoticeCard notice(store, QStringLiteral("x"));
    notice.closeButton()->click();
    EXPECT_FALSE(store.noticeValue.has_value());
}

TEST(AudioSwitcherPanel, ScreenshotsOfEachState) {
    struct Case {
        const char* state;
        void (*setUp)(AudioStoreDouble&);
        bool effects = false;
    };
    const Case cases[] = {
        {"default", [](AudioStoreDouble& s) {
             machineWithMissing(s);
             s.playing = {app("safari", "Safari", 1.0f), app("music", "Music", 1.35f), app("zoom", "zoom.us", 0.6f)};
             s.playing[2].isUsingMicrophone = true;
             s.playing[1].settings.outputUID = QStringLiteral("bt");
             s.playing[1].settings.outputName = QStringLiteral("AirPods Pro");
         }},
        {"empty", [](AudioStoreDouble& s) { s.snap.isLoaded = true; }},
        {"setups", [](AudioStoreDouble& s) {
             s.loadMachine();
             for (const char* n : {"Desk", "Calls", "Music Studio", "Sofa"}) {
                 AudioPreset p;
                 p.name = QString::fromLatin1(n);
                 s.s.presets.push_back(p);
             }
             s.current = s.s.presets[1];
             s.running_ = s.s.presets[2].id;
         }},
        {"partial-card", [](AudioStoreDouble& s) {
             s.loadMachine();
             AudioPreset desk;
             desk.name = QStringLiteral("Desk");
             s.s.presets = {desk};
             AudioSwitcherStore::PartialConfirmation partial{QUuid::createUuid(), desk, {}};
             partial.plan.steps = {{AudioRoute::output, SavedDevice{"spk", "MacBook Pro Speakers", AudioTransport::builtIn, {}}}};
             partial.plan.problems = {{AudioRoute::input, SavedDevice{"yeti", "Yeti", AudioTransport::usb, {}}, QStringLiteral("not connected")}};
             s.partial = partial;
         }},
        {"notice", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.setNoticeText(QStringLiteral("macOS didn't switch to AirPods Pro (error -50)."));
         }},
        {"problem", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.problem = AppAudioProblem{AppAudioProblem::Kind::needsPermission, {}};
         }},
        {"apps-muted", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.playing = {app("safari", "Safari", 1.0f), app("music", "Music", 0.5f, true)};
             s.s.appOptions.allMuted = true;
         }},
        {"effects-manual", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.s.effectsMode = EffectsMode::manual;
             s.effectsSummary = QStringLiteral("MacBook Pro Speakers");
         }, true},
        {"effects-follow", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.effectsNoteText = QStringLiteral("Alerts play on AirPods Pro.");
             s.canMoveAlerts = true;
         }, true},
    };
    for (const Case& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        AudioSwitcherPanel panel(store);
        panel.setShowsEffects(c.effects);
        shootAt(&panel, 340, QStringLiteral("audio-panel-") + QLatin1String(c.state));
    }
}

} // namespace
} // namespace vantrel
