// Level control, device rows, volume bar and problem row on the store double.
#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/controls/app_settings_popover.h"
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/controls/level_control.h"

#include "tools/audio_switcher/editor/equaliser.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;

TEST(LevelControl, FormsAndNotesTable) {
    using Form = LevelControlModel::Form;
    struct Case {
        const char* name;
        AudioDirection direction;
        AudioTransport transport;
        bool volumeSettable;
        std::optional<bool> muted;
        bool muteSettable;
        Form form;
        const char* note;
        const char* symbol;
    };
    const Case cases[] = {
        {"slider", AudioDirection::output, AudioTransport::builtIn, true, false, true, Form::slider, "", "speaker.wave.2.fill"},
        {"slider muted", AudioDirection::output, AudioTransport::builtIn, true, true, true, Form::slider, "", "speaker.slash.fill"},
        {"mic muted", AudioDirection::input, AudioTransport::usb, true, true, true, Form::slider, "", "mic.slash.fill"},
        {"mute unknown", AudioDirection::output, AudioTransport::builtIn, true, std::nullopt, true, Form::slider, "", "speaker.wave.2.fill"},
        {"hdmi mutable", AudioDirection::output, AudioTransport::hdmi, false, false, true, Form::muteAndNote, "Dev has a fixed volume.", "speaker.wave.2.fill"},
        {"hdmi fixed", AudioDirection::output, AudioTransport::displayPort, false, std::nullopt, false, Form::note,
         "Dev has a fixed volume here. Change the monitor's own speaker level in Display Control.", "speaker.wave.2.fill"},
        {"usb fixed", AudioDirection::output, AudioTransport::usb, false, false, false, Form::note,
         "Dev has a fixed volume. Change it on the device or its remote.", "speaker.wave.2.fill"},
        {"mic own level", AudioDirection::input, AudioTransport::usb, false, true, true, Form::muteAndNote, "Dev sets its own input level.", "mic.slash.fill"},
        {"mic fixed", AudioDirection::input, AudioTransport::usb, false, std::nullopt, false, Form::note, "Dev sets its own input level.", "mic.fill"},
    };
    for (const Case& c : cases) {
        AudioSnapshot snap;
        snap.devices = {audioDevice("d", "Dev", c.transport, 2, 2)};
        const AudioRoute route = c.direction == AudioDirection::input ? AudioRoute::input : AudioRoute::output;
        snap.defaults[route] = QStringLiteral("d");
        LevelState& level = c.direction == AudioDirection::input ? snap.inputLevels : snap.outputLevels;
        level.volume = 0.4f;
        level.volumeSettable = c.volumeSettable;
        level.isMuted = c.muted;
        level.muteSettable = c.muteSettable;
        const auto m = levelControlModel(snap, c.direction, QStringLiteral("Dev"));
        EXPECT_EQ(m.form, c.form) << c.name;
        EXPECT_EQ(m.note, QString::fromUtf8(c.note)) << c.name;
        EXPECT_EQ(m.muteSymbol, QString::fromLatin1(c.symbol)) << c.name;
    }
    AudioSnapshot none;
    EXPECT_EQ(levelControlModel(none, AudioDirection::output, {}).form, Form::hidden);
}

TEST(LevelControl, PercentRoundsHalvesAway) {
    EXPECT_EQ(levelPercentText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(levelPercentText(0.0), QStringLiteral("0%"));
    EXPECT_EQ(levelPercentText(1.0), QStringLiteral("100%"));
}

TEST(LevelControl, DragKeepsTheSliderUntilTheEditEnds) {
    AudioStoreDouble store;
    store.loadMachine();
    AudioLevelControl control(store, AudioDirection::output);
    EXPECT_EQ(control.slider()->value(), 500);
    Q_EMIT control.slider()->sliderPressed();
    control.slider()->setValue(800);
    EXPECT_TRUE(store.calls.contains(QStringLiteral("level 0.8 0")));
    store.snap.outputLevels.volume = 0.3f;
    store.emitChanged();
    EXPECT_EQ(control.slider()->value(), 800);
    EXPECT_EQ(control.percentLabel()->text(), QStringLiteral("80%"));
    Q_EMIT control.slider()->sliderReleased();
    EXPECT_EQ(control.slider()->value(), 300);
    EXPECT_EQ(control.percentLabel()->text(), QStringLiteral("30%"));
    control.muteButton()->click();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("muted 1 0")));
}

DeviceRowModel missingRow(const char* uid, const char* name, DeviceResolution::Kind kind,
                          std::optional<AudioDeviceInfo> match = std::nullopt) {
    DeviceRowModel row;
    row.kind = DeviceRowModel::Kind::missing;
    row.saved = {QString::fromLatin1(uid), QString::fromUtf8(name), AudioTransport::usb, QStringLiteral("model")};
    row.resolution = {kind, std::move(match)};
    return row;
}

DeviceRowModel availableRow(const AudioDeviceInfo& d) { return {DeviceRowModel::Kind::available, d, {}, {}}; }

TEST(DeviceRow, LookTable) {
    AudioStoreDouble store;
    store.loadMachine();
    store.s.favorites = {{SavedDevice{"gone", "Old DAC", AudioTransport::usb, {}}, AudioRoute::output, std::nullopt}};
    const auto speakers = availableRow(store.snap.devices[0]);
    const auto airpods = availableRow(store.snap.devices[1]);
    const auto match = audioDevice("dac2", "Old DAC", AudioTransport::usb, 2, 0);
    struct Case {
        const char* name;
        DeviceRowModel row;
        std::optional<QString> pending;
        const char* subtitle;
        bool current, switching;
        const char* value;
    };
    const Case cases[] = {
        {"current", speakers, std::nullopt, "Built-in", true, false, "In use"},
        {"not current", airpods, std::nullopt, "Bluetooth", false, false, ""},
        {"was current while switching", speakers, QStringLiteral("bt"), "Built-in", false, false, ""},
        {"switching", airpods, QStringLiteral("bt"), "Bluetooth", false, true, "Switching"},
        {"unusable", missingRow("x", "Mixer", DeviceResolution::Kind::unusable), std::nullopt,
         "Connected, but can't be used here", false, false, "Connected, but can't be used here"},
        {"missing favourite", missingRow("gone", "Old DAC", DeviceResolution::Kind::missing), std::nullopt, "Not connected",
         false, false, "Not connected, Favourite"},
        {"matching", missingRow("gone", "Old DAC", DeviceResolution::Kind::missing, match), std::nullopt,
         "Not connected \u00B7 a matching device is", false, false, "Not connected \u00B7 a matching device is, Favourite"},
    };
    for (const Case& c : cases) {
        store.pend.clear();
        if (c.pending) store.pend[AudioRoute::output] = *c.pending;
        const auto look = deviceRowLook(store, c.row, AudioRoute::output);
        EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle)) << c.name;
        EXPECT_EQ(look.current, c.current) << c.name;
        EXPECT_EQ(look.switching, c.switching) << c.name;
        EXPECT_EQ(look.accessibilityValue, QString::fromUtf8(c.value)) << c.name;
    }
    // Two devices of one name are told apart by their transport.
    store.snap.devices[2].name = QStringLiteral("MacBook Pro Speakers");
    EXPECT_EQ(deviceRowLook(store, availableRow(store.snap.devices[2]), AudioRoute::output).subtitle, QStringLiteral("USB"));
}

QStringList menuTitles(const std::vector<RowMenuItem>& items) {
    QStringList out;
    for (const auto& i : items) out << i.title + (i.enabled ? QString() : QStringLiteral(" (off)"));
    return out;
}

TEST(DeviceRow, MenusByRouteAndState) {
    AudioStoreDouble store;
    store.loadMachine();
    store.snap.devices[2].canBeSystemOutput = false;
    store.s.favorites = {{SavedDevice{"gone", "Old DAC", AudioTransport::usb, {}}, AudioRoute::output, std::nullopt}};
    EXPECT_EQ(menuTitles(deviceRowMenu(store, availableRow(store.snap.devices[0]), AudioRoute::output)),
              (QStringList{"Use for Output (off)", "Use for Sound Effects", "Add to Favourites"}));
    EXPECT_EQ(menuTitles(deviceRowMenu(store, availableRow(store.snap.devices[2]), AudioRoute::output)),
              (QStringList{"Use for Output", "Add to Favourites"}));
    EXPECT_EQ(menuTitles(deviceRowMenu(store, availableRow(store.snap.devices[1]), AudioRoute::effects)),
              (QStringList{"Use for Sound Effects"}));
    EXPECT_EQ(menuTitles(deviceRowMenu(store, missingRow("gone", "Old DAC", DeviceResolution::Kind::missing), AudioRoute::output)),
              (QStringList{"Remove from Favourites"}));
    EXPECT_EQ(menuTitles(deviceRowMenu(store, missingRow("other", "X", DeviceResolution::Kind::missing), AudioRoute::input)),
              (QStringList{"Add to Favourites (off)"}));

    // "Use for Sound Effects" turns the effects mode to manual before it selects.
    deviceRowMenu(store, availableRow(store.snap.devices[0]), AudioRoute::output)[1].run();
    EXPECT_EQ(store.s.effectsMode, EffectsMode::manual);
    EXPECT_EQ(store.calls.mid(store.calls.size() - 2), (QStringList{"settings", "select spk 2"}));
    // A missing favourite is removed by its id.
    toggleFavorite(store, missingRow("gone", "Old DAC", DeviceResolution::Kind::missing), AudioRoute::output);
    EXPECT_EQ(store.calls.last(), QStringLiteral("removeFavorite output:gone"));
    store.calls.clear();
    selectRow(store, missingRow("gone", "Old DAC", DeviceResolution::Kind::missing), AudioRoute::output);
    EXPECT_TRUE(store.calls.isEmpty());
}

TEST(DeviceRow, PanelRowsOffscreen) {
    AudioStoreDouble store;
    store.loadMachine();
    store.s.favorites = {{SavedDevice::of(store.snap.devices[1]), AudioRoute::output, std::nullopt}};
    store.pend[AudioRoute::input] = QStringLiteral("usbmic");
    const auto match = audioDevice("dac2", "Old DAC", AudioTransport::usb, 2, 0);
    QWidget host;
    auto* v = new QVBoxLayout(&host);
    v->setSpacing(2);
    v->addWidget(new AudioDeviceRow(store, availableRow(store.snap.devices[0]), AudioRoute::output, false, false));
    v->addWidget(new AudioDeviceRow(store, availableRow(store.snap.devices[1]), AudioRoute::output, true, false));
    v->addWidget(new AudioDeviceRow(store, availableRow(store.snap.devices[2]), AudioRoute::output, false, true));
    v->addWidget(new AudioDeviceRow(store, availableRow(store.snap.devices[4]), AudioRoute::input, false, false));
    auto* missing = new AudioDeviceRow(store, missingRow("gone", "Old DAC", DeviceResolution::Kind::missing, match),
                                       AudioRoute::output, false, false);
    v->addWidget(missing);
    v->addWidget(new AudioLevelControl(store, AudioDirection::output));
    ASSERT_NE(missing->useMatchingButton(), nullptr);
    EXPECT_EQ(missing->useMatchingButton()->text(), QStringLiteral("Use Old DAC"));
    missing->useMatchingButton()->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("replace gone dac2"));
    vantrel::testing::shootAt(&host, 340, QStringLiteral("audio-panel-rows"));
}

TEST(VolumeBar, PointerMappingTable) {
    const std::pair<double, float> cases[] = {{0.26, 0.52f}, {0.49, 1.0f}, {0.45, 0.9f}, {1.0, 2.0f}, {1.3, 2.0f},
                                              {-0.1, 0.0f}, {0.0, 0.0f}, {0.51, 1.0f}, {0.53, 1.06f}};
    for (const auto& [share, expected] : cases) EXPECT_FLOAT_EQ(volumeBarValue(share * 200.0, 200.0), expected) << share;
    EXPECT_FLOAT_EQ(volumeBarIncrement(1.98f), 2.0f);
    EXPECT_FLOAT_EQ(volumeBarIncrement(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(volumeBarDecrement(0.02f), 0.0f);
    EXPECT_EQ(volumeBarValueText(1.355f), QStringLiteral("136 percent"));
    EXPECT_DOUBLE_EQ(volumeBarFillWidth(0, 200), 4.0);
    EXPECT_NEAR(volumeBarFillWidth(1.2f, 200), 120.0, 1e-4);
}

TEST(AppAudioProblemRow, MessagesAndButtons) {
    AudioStoreDouble store;
    struct Case {
        AppAudioProblem problem;
        const char* message;
        const char* button;
        const char* call;
    };
    const Case cases[] = {
        {{AppAudioProblem::Kind::failed, "Safari"}, "Safari's sound couldn't be changed. It plays as usual.", "Try Again", "retry"},
        {{AppAudioProblem::Kind::needsPermission, {}},
         "Audio Control needs System Audio Recording to change each app's sound. Switching devices still works.", "Allow\u2026",
         "askPermission"},
        {{AppAudioProblem::Kind::denied, {}},
         "Audio Control needs System Audio Recording to change each app's sound. Switching devices still works.",
         "Open System Settings", "privacySettings"},
        {{AppAudioProblem::Kind::unsupported, {}}, "Each app's volume needs macOS 14.2 or later.", "", ""},
    };
    for (const Case& c : cases) {
        AppAudioProblemRow row(store, c.problem, false);
        EXPECT_EQ(row.messageLabel()->text(), QString::fromUtf8(c.message));
        if (*c.button == 0) {
            EXPECT_EQ(row.button(), nullptr);
            continue;
        }
        ASSERT_NE(row.button(), nullptr);
        EXPECT_EQ(row.button()->text(), QString::fromUtf8(c.button));
        row.button()->click();
        EXPECT_EQ(store.calls.last(), QString::fromLatin1(c.call));
    }
}

// ---- The compact row's settings popover ----

QStringList comboTexts(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

TEST(AppSettingsPopover, AnAppWithoutSettings) {
    AudioStoreDouble store;
    store.loadMachine();
    store.names[QStringLiteral("com.example.player")] = QString(); // no name: the id stands in
    AppSettingsPopover popover(store, QStringLiteral("com.example.player"));
    testing::shootAt(&popover, 360, QStringLiteral("audio-panel-settings-default"));
    EXPECT_EQ(popover.width(), 360);
    EXPECT_TRUE(testing::showsText(&popover, QStringLiteral("com.example.player")));
    EXPECT_EQ(comboTexts(popover.outputPicker()),
              (QStringList{"Mac's Output", "MacBook Pro Speakers", "AirPods Pro", "Studio Display Speakers"})); // no divider
    EXPECT_FALSE(popover.findChild<KitButton*>(QStringLiteral("resetButton"))->isEnabled());
    EXPECT_FALSE(popover.findChild<QCheckBox*>(QStringLiteral("equaliserToggle"))->isChecked());
    EXPECT_EQ(popover.equalizer()->presetPicker()->currentText(), eqPresetTitle(EQPreset::flat));
    ASSERT_EQ(popover.equalizer()->bands().size(), 10u);
    for (auto* band : popover.equalizer()->bands()) EXPECT_EQ(band->value(), 0.0f);
    EXPECT_EQ(popover.equalizer()->bands()[0]->accessibleName(), EQSettings::bandLabel(0) + QStringLiteral(" hertz"));
    EXPECT_EQ(popover.findChild<QWidget*>(QStringLiteral("midiText")), nullptr); // the button alone
    EXPECT_TRUE(testing::findButton(&popover, QStringLiteral("Learn MIDI Control")));
}

TEST(AppSettingsPopover, ControlsCallTheStore) {
    AudioStoreDouble store;
    store.loadMachine();
    const QString id = QStringLiteral("com.apple.Music");
    store.names[id] = QStringLiteral("Music");
    AppSettingsPopover popover(store, id);
    popover.show();
    popover.outputPicker()->activated(2);
    EXPECT_EQ(store.calls.last(), QStringLiteral("output bt com.apple.Music"));
    popover.findChild<QCheckBox*>(QStringLiteral("equaliserToggle"))->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("eqOn 1 com.apple.Music"));
    popover.findChild<QSlider*>(QStringLiteral("balanceSlider"))->setValue(-40);
    EXPECT_EQ(store.calls.last(), QStringLiteral("balance -0.4 com.apple.Music"));
    auto* channels = [&] {
        for (auto* box : popover.findChildren<QComboBox*>())
            if (box->accessibleName() == QStringLiteral("Channels")) return box;
        return static_cast<QComboBox*>(nullptr);
    }();
    ASSERT_TRUE(channels);
    EXPECT_EQ(comboTexts(channels), (QStringList{"Stereo", "Mono", "Left and Right Swapped"}));
    channels->activated(1);
    EXPECT_EQ(store.calls.last(), QStringLiteral("channels 1 com.apple.Music"));
    testing::findButton<QCheckBox>(&popover, QStringLiteral("Pin to top"))->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("pin com.apple.Music"));
    auto* reset = testing::findButton(&popover, QStringLiteral("Reset"));
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->isEnabled()); // drawn again: the settings changed
    reset->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("resetApp com.apple.Music"));
    testing::shootAt(&popover, 360, QStringLiteral("audio-panel-settings-changed"));
}

TEST(AppSettingsPopover, SavedOutputNotConnected) {
    AudioStoreDouble store;
    store.loadMachine();
    const QString id = QStringLiteral("com.apple.Music");
    store.entry(id).outputUID = QStringLiteral("gone");
    store.entry(id).outputName = QStringLiteral("Living Room");
    const auto entries = popoverOutputEntries(store, store.appSettings(id));
    EXPECT_EQ(entries.back(), (std::pair<QString, QString>{"Living Room (not connected)", "gone"}));
    store.entry(id).outputName.reset();
    EXPECT_EQ(popoverOutputEntries(store, store.appSettings(id)).back().first, QStringLiteral("Saved output (not connected)"));
    AppSettingsPopover popover(store, id);
    EXPECT_EQ(popover.outputPicker()->currentText(), QStringLiteral("Saved output (not connected)"));
}

TEST(AppSettingsPopover, MIDIRowFollowsLearningInTheStore) {
    AudioStoreDouble store;
    const QString id = QStringLiteral("com.apple.Music");
    AppSettingsPopover popover(store, id);
    popover.show();
    testing::findButton(&popover, QStringLiteral("Learn MIDI Control"))->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("learn com.apple.Music"));
    EXPECT_TRUE(testing::showsText(&popover, QStringLiteral("Move a knob or fader\u2026")));
    EXPECT_TRUE(testing::findButton(&popover, QStringLiteral("Cancel")));
    testing::shootAt(&popover, 360, QStringLiteral("audio-panel-settings-learning-midi"));
    // A knob moved (learnt elsewhere): both views show the binding.
    store.learning.reset();
    store.s.appOptions.midiBindings[id] = MIDIBinding{2, 7};
    store.emitChanged();
    EXPECT_TRUE(testing::showsText(&popover, QStringLiteral("CC 7, channel 3")));
    testing::findButton(&popover, QStringLiteral("Forget"))->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("forget com.apple.Music"));
    // Learning for another app shows this one's button again.
    store.s.appOptions.midiBindings.clear();
    store.learning = QStringLiteral("other");
    store.emitChanged();
    EXPECT_TRUE(testing::findButton(&popover, QStringLiteral("Learn MIDI Control")));
}

TEST(AppSettingsPopover, PopsUpFramelessBesideTheButton) {
    AudioStoreDouble store;
    QWidget host;
    host.resize(200, 40);
    host.show();
    QPointer<AppSettingsPopover> popup = AppSettingsPopover::popUp(store, QStringLiteral("com.apple.Music"), &host);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    popup->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

} // namespace
} // namespace vantrel
