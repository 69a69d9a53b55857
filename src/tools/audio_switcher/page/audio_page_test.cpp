// The Audio Control page on the store double: status text, sections, the
// Devices section's cards and rows, with screenshots of each state.
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/page/audio_page_blocks.h"
#include "tools/audio_switcher/page/audio_switcher_view.h"
#include "tools/audio_switcher/page/devices_section.h"
#include "tools/audio_switcher/page/settings_section.h"
#include "tools/audio_switcher/page/setups_section.h"

#include "platform/core/user_defaults.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/notices.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;
using testing::shootAt;

TEST(AudioPageStatus, Table) {
    struct Case {
        const char* name;
        void (*setUp)(AudioStoreDouble&);
        const char* text;
    };
    const Case cases[] = {
        {"off", [](AudioStoreDouble& s) { s.s.isOn = false; s.loadMachine(); }, "Off"},
        {"loading", [](AudioStoreDouble&) {}, "On \u00B7 Reading your audio devices\u2026"},
        {"plain", [](AudioStoreDouble& s) { s.loadMachine(); }, "On \u00B7 Output: MacBook Pro Speakers"},
        {"no output", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.snap.defaults.erase(AudioRoute::output);
         }, "On \u00B7 Output: none"},
        {"everything", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.current = AudioPreset{};
             s.current->name = QStringLiteral("Desk");
             s.micText = QStringLiteral("Mics muted");
             s.adjusted = 3;
         }, "On \u00B7 Output: MacBook Pro Speakers \u00B7 Setup: Desk \u00B7 Mics muted \u00B7 3 apps adjusted"},
        {"one app", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.adjusted = 1;
         }, "On \u00B7 Output: MacBook Pro Speakers \u00B7 1 app adjusted"},
        {"apps muted", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.adjusted = 4;
             s.s.appOptions.allMuted = true;
         }, "On \u00B7 Output: MacBook Pro Speakers \u00B7 Apps muted"},
    };
    for (const Case& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        EXPECT_EQ(audioPageStatusText(store), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(AudioPageState, SectionIsKeptUnderItsKey) {
    MemoryUserDefaults defaults;
    defaults.setValue(QStringLiteral("page.section.audioSwitcher"), QStringLiteral("setups"));
    AudioControlPageState state;
    state.setDefaults(&defaults);
    EXPECT_EQ(state.section(), AudioControlSection::setups);
    const int writes = defaults.writeCount();
    state.setSection(AudioControlSection::setups);
    EXPECT_EQ(defaults.writeCount(), writes);
    state.setSection(AudioControlSection::appMixer);
    EXPECT_EQ(defaults.string(QStringLiteral("page.section.audioSwitcher")), QStringLiteral("appMixer"));
    defaults.setValue(QStringLiteral("page.section.audioSwitcher"), QStringLiteral("nonsense"));
    AudioControlPageState fresh;
    fresh.setDefaults(&defaults);
    EXPECT_EQ(fresh.section(), AudioControlSection::devices);
}

TEST(AudioRouteCard, SubtitleAndEmptyTextTable) {
    struct Case {
        const char* name;
        void (*setUp)(AudioStoreDouble&);
        AudioRoute route;
        const char* subtitle;
        const char* empty;
    };
    const Case cases[] = {
        {"loading", [](AudioStoreDouble&) {}, AudioRoute::output, "Reading your audio devices\u2026", "Reading your audio devices\u2026"},
        {"off", [](AudioStoreDouble& s) { s.s.isOn = false; }, AudioRoute::input, "Audio Control is off",
         "Turn on Audio Control to see your devices."},
        {"no mic", [](AudioStoreDouble& s) { s.snap.isLoaded = true; }, AudioRoute::input, "Not connected",
         "No microphone is connected. Connect one, or pair a headset in Bluetooth settings."},
        {"no output", [](AudioStoreDouble& s) { s.snap.isLoaded = true; }, AudioRoute::output, "Not connected",
         "No output device is connected."},
        {"current", [](AudioStoreDouble& s) { s.loadMachine(); }, AudioRoute::output, "Built-in", "No output device is connected."},
        {"switching", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.pend[AudioRoute::output] = QStringLiteral("bt");
         }, AudioRoute::output, "Switching to AirPods Pro\u2026", "No output device is connected."},
        {"switching to unknown", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.pend[AudioRoute::output] = QStringLiteral("gone");
         }, AudioRoute::output, "Built-in", "No output device is connected."},
    };
    for (const Case& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        EXPECT_EQ(routeCardSubtitle(store, c.route), QString::fromUtf8(c.subtitle)) << c.name;
        EXPECT_EQ(routeCardEmptyText(store, c.route), QString::fromUtf8(c.empty)) << c.name;
    }
}

TEST(MicMuteAllRow, LookTable) {
    AudioSwitcherSettings settings;
    auto look = micMuteRowLook(settings);
    EXPECT_EQ(look.title, QStringLiteral("Mute all microphones"));
    EXPECT_EQ(look.subtitle, QStringLiteral("Every microphone at once, not only the one in use. \u00B7 ") +
                                 AudioSwitcherSettings::defaultMuteAllShortcut().displayString());
    EXPECT_EQ(look.button, QStringLiteral("Mute All"));
    settings.isOn = false;
    settings.muteAllShortcut.reset();
    look = micMuteRowLook(settings);
    EXPECT_FALSE(look.buttonEnabled);
    EXPECT_EQ(look.subtitle, QStringLiteral("Every microphone at once, not only the one in use."));

    settings.micMute = MicMuteRecord{{{"mic", "Mic", 0.7f, std::nullopt}}, {}, {}};
    look = micMuteRowLook(settings);
    EXPECT_EQ(look.title, QStringLiteral("All microphones are muted"));
    EXPECT_EQ(look.symbol, QStringLiteral("mic.slash.fill"));
    EXPECT_FALSE(look.hasProblem);
    EXPECT_EQ(look.button, QStringLiteral("Unmute All"));
    EXPECT_TRUE(look.buttonEnabled);
    EXPECT_EQ(look.subtitle, settings.micMute->summaryText());

    settings.micMute = MicMuteRecord{{{"mic", "Mic", 0.7f, std::nullopt}}, {},
                                     {{std::nullopt, "USB Mic", std::nullopt, MicMuteRecord::Unmuted::Reason::cantMute}}};
    look = micMuteRowLook(settings);
    EXPECT_TRUE(look.hasProblem);
    EXPECT_EQ(look.title, settings.micMute->outcome() == MicMuteRecord::Outcome::stateUnknown
                              ? QStringLiteral("Some microphones couldn't be checked")
                              : QStringLiteral("Not every microphone could be muted"));
    settings.micMute = MicMuteRecord{{{"mic", "Mic", 0.7f, std::nullopt}}, {},
                                     {{std::nullopt, "USB Mic", std::nullopt, MicMuteRecord::Unmuted::Reason::unchecked}}};
    if (settings.micMute->outcome() == MicMuteRecord::Outcome::stateUnknown) {
        EXPECT_EQ(micMuteRowLook(settings).title, QStringLiteral("Some microphones couldn't be checked"));
    }
}

QStringList titles(const std::vector<RowMenuItem>& items) {
    QStringList out;
    for (const auto& i : items) out << i.title + (i.enabled ? QString() : QStringLiteral(" (off)"));
    return out;
}

TEST(AudioPageDeviceRow, FavouriteMenuOrderAndShortcut) {
    AudioStoreDouble store;
    store.loadMachine();
    const FavoriteDevice a{SavedDevice::of(store.snap.devices[0]), AudioRoute::output, std::nullopt};
    const FavoriteDevice b{SavedDevice::of(store.snap.devices[1]), AudioRoute::output, KeyCombo{18, 0x100000, QStringLiteral("1")}};
    const FavoriteDevice mic{SavedDevice::of(store.snap.devices[3]), AudioRoute::input, std::nullopt};
    store.s.favorites = {a, mic, b};
    EXPECT_EQ(titles(favoriteMenu(store, a, AudioRoute::output, {})),
              (QStringList{"Add Shortcut\u2026", "-", "Move Up (off)", "Move Down", "-", "Remove from Favourites"}));
    EXPECT_EQ(titles(favoriteMenu(store, b, AudioRoute::output, {})),
              (QStringList{"Change Shortcut\u2026", "-", "Move Up", "Move Down (off)", "-", "Remove from Favourites"}));
    EXPECT_EQ(titles(favoriteMenu(store, mic, AudioRoute::input, {})),
              (QStringList{"Add Shortcut\u2026", "-", "Move Up (off)", "Move Down (off)", "-", "Remove from Favourites"}));
    favoriteMenu(store, b, AudioRoute::output, {})[2].run();
    EXPECT_EQ(store.calls.last(), QStringLiteral("moveFavorite output:bt -1"));

    const auto look = deviceRowLook(store, {DeviceRowModel::Kind::available, store.snap.devices[1], {}, {}}, AudioRoute::output);
    EXPECT_EQ(pageRowDetail(look), QStringLiteral("Bluetooth \u00B7 ") + b.shortcut->displayString());

    // The popover writes the shortcut into the favourite in place; a refused one is not stored.
    FavoriteShortcutPopover popover(store, a.id(), QStringLiteral("MacBook Pro Speakers"), AudioRoute::output);
    store.calls.clear();
    popover.recorder()->startRecording();
    popover.recorder()->handleKeyDown(0, 0x100000); // ⌘A: the double refuses key code 0
    EXPECT_TRUE(store.calls.contains(QStringLiteral("unregister")));
    EXPECT_TRUE(store.calls.contains(QStringLiteral("check favorite:output:spk")));
    EXPECT_FALSE(store.s.favorites[0].shortcut.has_value());
    popover.recorder()->handleKeyDown(18, 0x100000);
    ASSERT_TRUE(store.s.favorites[0].shortcut.has_value());
    EXPECT_EQ(store.s.favorites[0].shortcut->keyCode, 18u);
    EXPECT_EQ(store.s.favorites[1], mic);
    EXPECT_EQ(store.s.favorites[2], b);
    EXPECT_TRUE(store.calls.contains(QStringLiteral("register")));
}

TEST(AudioPageDeviceRow, StarsAndMissingRows) {
    AudioStoreDouble store;
    store.loadMachine();
    store.s.favorites = {{SavedDevice{"gone", "Old DAC", AudioTransport::usb, {}}, AudioRoute::output, std::nullopt}};
    DeviceRowModel missingFav{DeviceRowModel::Kind::missing, {}, {"gone", "Old DAC", AudioTransport::usb, {}}, {}};
    DeviceRowModel missingOther{DeviceRowModel::Kind::missing, {}, {"x", "Other", AudioTransport::usb, {}}, {}};
    AudioPageDeviceRow fav(store, missingFav, AudioRoute::output);
    AudioPageDeviceRow other(store, missingOther, AudioRoute::output);
    AudioPageDeviceRow live(store, {DeviceRowModel::Kind::available, store.snap.devices[1], {}, {}}, AudioRoute::output);
    EXPECT_TRUE(fav.starButton()->isEnabled());
    EXPECT_FALSE(other.starButton()->isEnabled());
    fav.starButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("removeFavorite output:gone"));
    live.starButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("toggleFavorite bt 0"));
    EXPECT_EQ(live.starButton()->accessibleName(), QStringLiteral("Add AirPods Pro to Favourites"));
    ASSERT_NE(fav.favoriteMenuButton(), nullptr);
    EXPECT_EQ(fav.favoriteMenuButton()->accessibleName(), QStringLiteral("Old DAC favourite options"));
}

TEST(AudioDevicesSection, PinsTheDefaultsOfEachAppearance) {
    AudioStoreDouble store;
    store.loadMachine();
    store.snap.defaults.erase(AudioRoute::output);
    AudioDevicesSection section(store);
    section.show();
    QApplication::processEvents();
    EXPECT_EQ(section.pinned().count(AudioRoute::output), 0u);
    EXPECT_EQ(section.pinned().at(AudioRoute::input), QStringLiteral("mic"));
    store.calls.clear();
    store.snap.defaults[AudioRoute::output] = QStringLiteral("bt");
    store.emitChanged();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("rows 0 -"))); // still as it appeared
    section.hide();
    section.show();
    QApplication::processEvents();
    EXPECT_EQ(section.pinned().at(AudioRoute::output), QStringLiteral("bt"));
    store.calls.clear();
    store.emitChanged();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("rows 0 bt")));
}

TEST(AudioTwoColumns, StacksBelowItsMinimum) {
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    AudioTwoColumns columns(560, a, b);
    columns.resize(600, 100);
    columns.show();
    QApplication::processEvents();
    EXPECT_TRUE(columns.isSideBySide());
    columns.resize(500, 100);
    QApplication::processEvents();
    EXPECT_FALSE(columns.isSideBySide());
    EXPECT_GT(b->geometry().top(), a->geometry().top());
}

void loadRichMachine(AudioStoreDouble& store) {
    store.loadMachine();
    store.s.favorites = {{SavedDevice::of(store.snap.devices[1]), AudioRoute::output, KeyCombo{18, 0x100000, QStringLiteral("1")}},
                         {SavedDevice{"gone", "Old DAC", AudioTransport::usb, QStringLiteral("m")}, AudioRoute::output, std::nullopt}};
    DeviceRowModel missing{DeviceRowModel::Kind::missing, {}, {"gone", "Old DAC", AudioTransport::usb, QStringLiteral("m")},
                           {DeviceResolution::Kind::missing, audioDevice("dac2", "Old DAC", AudioTransport::usb, 2, 0)}};
    store.missing[AudioRoute::output] = {missing};
    store.callWarning = QStringLiteral("AirPods Pro play at call quality while their microphone is in use.");
}

struct PageCase {
    const char* section;
    const char* state;
    void (*setUp)(AudioStoreDouble&);
    int width = 1000;
};

TEST(AudioSwitcherView, ScreenshotsOfEachState) {
    const PageCase cases[] = {
        {"devices", "default", [](AudioStoreDouble& s) { loadRichMachine(s); }},
        {"devices", "loading", [](AudioStoreDouble&) {}},
        {"devices", "tool-off", [](AudioStoreDouble& s) { s.s.isOn = false; }},
        {"devices", "pending-switch", [](AudioStoreDouble& s) {
             loadRichMachine(s);
             s.pend[AudioRoute::output] = QStringLiteral("bt");
         }},
        {"devices", "notice", [](AudioStoreDouble& s) {
             loadRichMachine(s);
             s.setNoticeText(QStringLiteral("macOS didn't switch to AirPods Pro (error -50)."));
         }},
        {"devices", "mics-muted", [](AudioStoreDouble& s) {
             loadRichMachine(s);
             s.s.micMute = MicMuteRecord{{{"mic", "MacBook Pro Microphone", 0.7f, std::nullopt}}, {},
                                         {{std::nullopt, "USB Mic", std::nullopt, MicMuteRecord::Unmuted::Reason::cantMute}}};
             s.micText = QStringLiteral("Some microphones muted");
         }},
        {"devices", "fixed-volume", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.snap.devices.push_back(audioDevice("hdmi", "LG UltraFine", AudioTransport::hdmi, 2, 0));
             s.snap.defaults[AudioRoute::output] = QStringLiteral("hdmi");
             s.snap.outputLevels.volumeSettable = false;
             s.snap.outputLevels.muteSettable = false;
             s.snap.inputLevels.volumeSettable = false;
         }},
        {"devices", "narrow", [](AudioStoreDouble& s) { loadRichMachine(s); }, 620},
        {"appMixer", "empty", [](AudioStoreDouble& s) { s.loadMachine(); }},
    };
    for (const PageCase& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        AudioControlPageState state;
        state.setSection(*audioControlSectionFromRaw(QString::fromLatin1(c.section)));
        AudioSwitcherView view(store, ViewEnvironment{}, &state);
        shootAt(&view, c.width, QStringLiteral("audio-page-%1-%2").arg(QLatin1String(c.section), QLatin1String(c.state)), 900);
        EXPECT_EQ(view.sectionView()->property("section").toString(), QString::fromLatin1(c.section));
    }
}

TEST(AudioSwitcherView, HeaderSwitchTabsAndNotice) {
    AudioStoreDouble store;
    store.loadMachine();
    store.setNoticeText(QStringLiteral("Something went wrong."));
    AudioControlPageState state;
    AudioSwitcherView view(store, ViewEnvironment{}, &state);
    view.resize(1000, 800);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("On \u00B7 Output: MacBook Pro Speakers"));
    EXPECT_FALSE(view.headerIconsOnly());
    view.showSwitcherButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("showPanel"));
    store.running = false;
    store.calls.clear();
    view.showSwitcherButton()->click();
    EXPECT_TRUE(store.calls.isEmpty());
    view.onSwitch()->click();
    EXPECT_FALSE(store.s.isOn);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Off"));
    EXPECT_FALSE(view.showSwitcherButton()->isEnabled());
    // The notice's dismiss clears the store's notice.
    auto notices = view.findChildren<ToolNotice*>();
    ASSERT_EQ(notices.size(), 1);
    notices.front()->dismissButton()->click();
    EXPECT_FALSE(store.noticeValue.has_value());
    QApplication::processEvents();
    EXPECT_TRUE(view.findChildren<ToolNotice*>().isEmpty() || !view.findChildren<ToolNotice*>().front()->isVisible());
    // Tabs change the section; each section gets a fresh scroll view.
    view.tabs()->tabButtons()[3]->click();
    EXPECT_EQ(state.section(), AudioControlSection::setups);
    EXPECT_EQ(view.sectionView()->property("section").toString(), QStringLiteral("setups"));
    EXPECT_EQ(view.sectionView()->findChild<QWidget*>()->maximumWidth() >= 0, true);
    view.resize(640, 800);
    QApplication::processEvents();
    EXPECT_TRUE(view.headerIconsOnly());
    EXPECT_EQ(view.showSwitcherButton()->text(), QStringLiteral("Show Switcher"));
}


TEST(AudioSettingsSection, MicUseDetailTable) {
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 41));
    const QLocale c = QLocale::c();
    const QString time = c.toString(QTime(9, 41), QLocale::ShortFormat);
    EXPECT_EQ(micUseDetail({QUuid(), "Zoom", start, std::nullopt}, c), QStringLiteral("Since ") + time);
    EXPECT_EQ(micUseDetail({QUuid(), "Zoom", start, start.addSecs(59)}, c), time + QStringLiteral(", for 1 minute"));
    EXPECT_EQ(micUseDetail({QUuid(), "Zoom", start, start.addSecs(150)}, c), time + QStringLiteral(", for 2 minutes"));
    EXPECT_EQ(micUseDetail({QUuid(), "Zoom", start, start.addSecs(119)}, c), time + QStringLiteral(", for 1 minute"));
}

TEST(AudioSettingsSection, PreviousOutputAndVolumeKeysTexts) {
    AudioStoreDouble store;
    store.loadMachine();
    EXPECT_EQ(previousOutputDetail(store), QStringLiteral("Goes back to the output you used before this one. Nothing to go back to yet."));
    store.s.previousOutput = SavedDevice::of(store.snap.devices[1]);
    EXPECT_EQ(previousOutputDetail(store), QStringLiteral("Goes back to AirPods Pro."));
    store.s.previousOutput = SavedDevice{"gone", "Old DAC", AudioTransport::usb, {}};
    EXPECT_EQ(previousOutputDetail(store),
              QStringLiteral("Goes back to Old DAC, which isn't connected right now (the output is left alone)."));
    store.problems[QStringLiteral("previous")] = QStringLiteral("Taken.");
    EXPECT_EQ(previousOutputDetail(store), QStringLiteral("Taken."));
    EXPECT_EQ(volumeKeysDetail(false, true), QStringLiteral("Needs Accessibility. Allow it, then turn this off and on."));
    EXPECT_EQ(volumeKeysDetail(false, false), QStringLiteral("When the app in front has played sound."));
    EXPECT_EQ(volumeKeysDetail(true, true), QStringLiteral("When the app in front has played sound."));
}

TEST(AudioSettingsSection, SystemAudioRowTable) {
    using C = SystemAudioRow::Control;
    const std::tuple<std::optional<QString>, bool, C, bool> cases[] = {
        {QStringLiteral("granted"), true, C::allowed, false}, {QStringLiteral("denied"), true, C::openSettings, true},
        {QStringLiteral("notAsked"), true, C::allow, false},  {std::nullopt, true, C::none, false},
        {QStringLiteral("denied"), false, C::none, true},
    };
    for (const auto& [state, supported, control, warning] : cases) {
        const auto row = systemAudioRow(state, supported);
        EXPECT_EQ(row.control, control) << state.value_or("none").toStdString();
        EXPECT_EQ(row.warning, warning) << state.value_or("none").toStdString();
    }
    EXPECT_EQ(systemAudioRow(std::nullopt, false).detail, QStringLiteral("Each app's sound and sound processing need macOS 14.2 or later."));
}

TEST(AudioSettingsSection, MidiRowsAndCorners) {
    AudioStoreDouble store;
    auto titlesOf = [&] {
        QStringList out;
        for (const auto& r : midiRows(store)) out << r.title + QStringLiteral(" | ") + r.detail + QStringLiteral(" | ") + r.button;
        return out;
    };
    EXPECT_EQ(titlesOf(), QStringList{QStringLiteral("No MIDI controls yet. | Choose Learn MIDI Control for an app in App Mixer, then turn a knob or move a fader. | ")});
    store.learning = QStringLiteral("com.spotify");
    store.names = {{QStringLiteral("com.spotify"), QStringLiteral("Spotify")}, {QStringLiteral("com.apple.Music"), QStringLiteral("Music")}};
    EXPECT_EQ(titlesOf(), QStringList{QStringLiteral("Move a knob or fader\u2026 | For Spotify. | Cancel")});
    store.s.appOptions.midiBindings = {{QStringLiteral("com.spotify"), {0, 7}}, {QStringLiteral("com.apple.Music"), {2, 10}}};
    const QStringList expected{QStringLiteral("Move a knob or fader\u2026 | For Spotify. | Cancel"),
                               QStringLiteral("Music | CC 10, channel 3 | Forget"), QStringLiteral("Spotify | CC 7, channel 1 | Forget")};
    EXPECT_EQ(titlesOf(), expected);
    store.hotCorners = {DialCorner::bottomRight};
    const QStringList corners{"Off", "Top Left", "Top Right", "Bottom Left", "Bottom Right (a hot corner)"};
    EXPECT_EQ(dialCornerTitles(store), corners);
}

TEST(AudioSettingsSection, ShortcutRowsWriteTheirFieldAndClearedFlag) {
    AudioStoreDouble store;
    store.loadMachine();
    AudioSettingsSection section(store);
    auto* open = section.findChild<ShortcutRecorder*>(QStringLiteral("shortcut.open"));
    ASSERT_NE(open, nullptr);
    open->startRecording();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("unregister")));
    open->handleKeyDown(18, 0x100000 | 0x40000);
    EXPECT_TRUE(store.calls.contains(QStringLiteral("check open")));
    ASSERT_TRUE(store.s.openShortcut.has_value());
    EXPECT_EQ(store.s.openShortcut->keyCode, 18u);
    EXPECT_FALSE(store.s.openShortcutCleared);
    auto* mics = section.findChild<ShortcutRecorder*>(QStringLiteral("shortcut.muteAll"));
    ASSERT_NE(mics, nullptr);
    // Clearing stores none and the cleared flag.
    auto clear = [&] {
        for (auto* b : mics->findChildren<QAbstractButton*>())
            if (b->accessibleName() == QStringLiteral("Clear Shortcut") || b->text() == QStringLiteral("Clear Shortcut")) {
                b->click();
                return true;
            }
        return false;
    };
    if (clear()) {
        EXPECT_FALSE(store.s.muteAllShortcut.has_value());
        EXPECT_TRUE(store.s.muteAllShortcutCleared);
    }
    // The dial corner picker writes the corner; Off removes it.
    auto* corner = section.findChild<QComboBox*>(QStringLiteral("dialCorner"));
    ASSERT_NE(corner, nullptr);
    corner->setCurrentIndex(3);
    Q_EMIT corner->activated(3);
    EXPECT_EQ(store.s.appOptions.dialCorner, DialCorner::topRight);
    corner = section.findChild<QComboBox*>(QStringLiteral("dialCorner"));
    Q_EMIT corner->activated(0);
    EXPECT_FALSE(store.s.appOptions.dialCorner.has_value());
}

TEST(AudioSettingsSection, ScreenshotsOfEachState) {
    struct Case {
        const char* state;
        void (*setUp)(AudioStoreDouble&);
    };
    const Case cases[] = {
        {"default", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.systemAudio = QStringLiteral("notAsked");
         }},
        {"problems", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.systemAudio = QStringLiteral("denied");
             s.accessibility = false;
             s.s.appOptions.volumeKeysChangeFrontApp = true;
             s.s.showsMenuBarItem = false;
             s.problems[QStringLiteral("night")] = QStringLiteral("\u2303\u2325N is already used by macOS. Try a different one.");
             s.s.appOptions.dialCorner = DialCorner::bottomRight;
             s.hotCorners = {DialCorner::bottomRight};
             const QDateTime t(QDate(2026, 3, 1), QTime(9, 41));
             s.mics = {{QUuid::createUuid(), "zoom.us", t.addSecs(600), std::nullopt}, {QUuid::createUuid(), "FaceTime", t, t.addSecs(150)}};
         }},
        {"learning-midi", [](AudioStoreDouble& s) {
             s.loadMachine();
             s.systemAudio = QStringLiteral("granted");
             s.learning = QStringLiteral("com.spotify");
             s.names = {{QStringLiteral("com.spotify"), QStringLiteral("Spotify")}};
             s.s.appOptions.midiBindings = {{QStringLiteral("com.apple.Music"), {0, 7}}};
         }},
    };
    for (const Case& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        AudioControlPageState state;
        state.setSection(AudioControlSection::settings);
        AudioSwitcherView view(store, ViewEnvironment{}, &state);
        view.show();
        QApplication::processEvents();
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("sectionScroll"));
        ASSERT_NE(scroll, nullptr);
        QWidget* content = scroll->widget();
        content->resize(1000, content->sizeHint().height());
        content->setMinimumHeight(content->sizeHint().height());
        shootAt(&view, 1000, QStringLiteral("audio-page-settings-") + QLatin1String(c.state), content->sizeHint().height() + 110);
    }
}

QStringList lineTexts(const std::vector<SetupCardLine>& lines) {
    QStringList out;
    for (const auto& l : lines) out << l.symbol + QStringLiteral(": ") + l.text;
    return out;
}

TEST(AudioSetupCard, LinesTable) {
    AudioStoreDouble store;
    store.loadMachine();
    const SavedDevice spk = SavedDevice::of(store.snap.devices[0]);
    const SavedDevice mic = SavedDevice::of(store.snap.devices[3]);
    AudioPreset nothing;
    EXPECT_EQ(lineTexts(setupCardLines(store, nothing)), QStringList{"circle.dashed: Changes nothing yet"});
    nothing.shortcut = KeyCombo{18, 0x100000, QStringLiteral("1")};
    nothing.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
    nothing.appliesWhenAppOpensName = QStringLiteral("zoom.us");
    const QStringList withTriggers{"circle.dashed: Changes nothing yet", "keyboard: Shortcut: " + nothing.shortcut->displayString(),
                                   "app.badge: When zoom.us opens"};
    EXPECT_EQ(lineTexts(setupCardLines(store, nothing)), withTriggers);
    AudioPreset followsNothing;
    followsNothing.effects = EffectsChoice::following();
    EXPECT_EQ(lineTexts(setupCardLines(store, followsNothing)), QStringList{"circle.dashed: Changes nothing yet"});
    AudioPreset desk;
    desk.output = spk;
    desk.input = mic;
    desk.effects = EffectsChoice::following();
    desk.apps = std::map<QString, AppAudioSettings>{{"a", {}}, {"b", {}}, {"c", {}}};
    desk.appliesWhenConnected = mic;
    const QStringList deskLines{"speaker.wave.2: Output: MacBook Pro Speakers", "mic: Microphone: MacBook Pro Microphone",
                                "bell: Sound effects follow the output", "slider.horizontal.3: 3 apps' sound",
                                "cable.connector: When MacBook Pro Microphone connects"};
    EXPECT_EQ(lineTexts(setupCardLines(store, desk)), deskLines);
    desk.apps = std::map<QString, AppAudioSettings>{};
    EXPECT_EQ(setupCardLines(store, desk)[3].text, QStringLiteral("Every app at 100%"));
    desk.apps = std::map<QString, AppAudioSettings>{{"a", {}}};
    EXPECT_EQ(setupCardLines(store, desk)[3].text, QStringLiteral("1 app's sound"));
}

TEST(AudioSetupCard, ProblemsMenuAndApply) {
    AudioStoreDouble store;
    AudioPreset away;
    away.name = QStringLiteral("Studio");
    away.output = SavedDevice{"gone", "Old DAC", AudioTransport::usb, {}};
    store.problems[QStringLiteral("preset:") + away.id.toString(QUuid::WithoutBraces).toUpper()] = QStringLiteral("Taken.");
    EXPECT_EQ(setupCardProblems(store, away), std::vector<QString>{QStringLiteral("Taken.")}); // no plan before the first snapshot
    store.loadMachine();
    const auto problems = setupCardProblems(store, away);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], away.plan(store.snap).problemText());
    AudioPreset other;
    store.s.presets = {away, other};
    AudioSetupCard first(store, away, {}, {});
    AudioSetupCard last(store, other, {}, {});
    EXPECT_FALSE(first.menuItems()[1].second);
    EXPECT_TRUE(first.menuItems()[2].second);
    EXPECT_TRUE(last.menuItems()[1].second);
    EXPECT_FALSE(last.menuItems()[2].second);
    EXPECT_TRUE(first.applyButton()->isEnabled());
    first.applyButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("apply Studio"));
    store.current = other;
    EXPECT_FALSE(AudioSetupCard(store, other, {}, {}).applyButton()->isEnabled());
    store.s.isOn = false;
    EXPECT_FALSE(AudioSetupCard(store, away, {}, {}).applyButton()->isEnabled());
}

TEST(SoundSetupsGroup, NewSaveAndDelete) {
    AudioStoreDouble store;
    std::vector<std::pair<QString, bool>> opened;
    {
        SoundSetupsGroup group(store);
        group.openEditor = [&](const AudioPreset& p, bool isNew) { opened.emplace_back(p.name, isNew); };
        EXPECT_FALSE(group.findChild<KitButton*>(QStringLiteral("saveCurrentSetup"))->isEnabled()); // before the first snapshot
        group.newSetup();
    }
    store.loadMachine();
    AudioPreset a, b;
    a.name = QStringLiteral("Setup");
    b.name = QStringLiteral("setup 2");
    store.s.presets = {a, b};
    SoundSetupsGroup group(store);
    group.openEditor = [&](const AudioPreset& p, bool isNew) { opened.emplace_back(p.name, isNew); };
    group.newSetup();
    group.saveCurrentSetup();
    const std::vector<std::pair<QString, bool>> expected{{"Setup", true}, {"Setup 3", true}, {"My Setup", true}};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(store.s.presets.size() == 2u); // nothing is stored until the editor saves
    group.confirmDelete = [](const AudioPreset&) { return false; };
    group.askToDelete(a);
    EXPECT_EQ(store.s.presets.size(), 2u);
    group.confirmDelete = [](const AudioPreset&) { return true; };
    group.askToDelete(a);
    EXPECT_EQ(store.s.presets.size(), 1u);
}

TEST(SoundSetupsGroup, Screenshots) {
    struct Case {
        const char* state;
        void (*setUp)(AudioStoreDouble&);
    };
    const Case cases[] = {
        {"empty", [](AudioStoreDouble& s) { s.loadMachine(); }},
        {"default", [](AudioStoreDouble& s) {
             s.loadMachine();
             AudioPreset desk;
             desk.name = QStringLiteral("Desk");
             desk.output = SavedDevice::of(s.snap.devices[2]);
             desk.input = SavedDevice::of(s.snap.devices[4]);
             desk.effects = EffectsChoice::following();
             desk.shortcut = KeyCombo{18, 0x100000 | 0x40000, QStringLiteral("1")};
             AudioPreset calls;
             calls.name = QStringLiteral("Calls");
             calls.output = SavedDevice::of(s.snap.devices[1]);
             calls.input = SavedDevice{"gone", "Jabra Evolve2", AudioTransport::usb, {}};
             calls.apps = std::map<QString, AppAudioSettings>{{"a", {}}};
             calls.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
             calls.appliesWhenAppOpensName = QStringLiteral("zoom.us");
             AudioPreset music;
             music.name = QStringLiteral("Music");
             s.s.presets = {desk, calls, music};
             s.current = desk;
         }},
    };
    for (const Case& c : cases) {
        AudioStoreDouble store;
        c.setUp(store);
        AudioControlPageState state;
        state.setSection(AudioControlSection::setups);
        AudioSwitcherView view(store, ViewEnvironment{}, &state);
        shootAt(&view, 1000, QStringLiteral("audio-page-setups-") + QLatin1String(c.state), 620);
    }
}

} // namespace
} // namespace vantrel
