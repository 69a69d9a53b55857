// The sound-setup and speaker-group editor sheets on the store double: what
// their pickers offer, what each control writes into the copy, when the
// confirming button works, and that Cancel leaves the settings untouched.
#include "tools/audio_switcher/sheets/setup_editor.h"
#include "tools/audio_switcher/sheets/sheets_store_double.h"
#include "tools/audio_switcher/sheets/speaker_group_editor.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::audioDevice;
using testing::SetupsStoreDouble;
using testing::shootAt;

SavedDevice saved(const char* uid, const char* name) {
    return SavedDevice{QString::fromLatin1(uid), QString::fromUtf8(name), AudioTransport::usb, std::nullopt};
}

QStringList titles(const std::vector<PickerEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << (e.divider ? QStringLiteral("—") : e.title + QLatin1Char('=') + e.tag);
    return out;
}

QStringList memberUIDs(const SpeakerGroup& group) {
    QStringList out;
    for (const auto& d : group.devices) out << d.uid;
    return out;
}

// ----- Speaker-group editor -----

TEST(SpeakerGroupEditor, CandidatesLeaveOutInputsAndTheAppsOwnDevices) {
    SetupsStoreDouble store;
    store.loadMachine();
    store.snap.devices.push_back(audioDevice("com.vantrel.Vantrel.group.X", "Vantrel: Room", AudioTransport::aggregate, 2, 0));
    store.snap.devices.push_back(audioDevice("com.vantrel.VantrelX", "Not ours", AudioTransport::usb, 2, 0));
    QStringList uids;
    for (const auto& d : speakerGroupCandidates(store)) uids << d.uid;
    EXPECT_EQ(uids, (QStringList{"spk", "bt", "usb", "com.vantrel.VantrelX"}));
}

TEST(SpeakerGroupEditor, SaveNeedsANameAndTwoMembers) {
    struct Case {
        const char* name;
        int members;
        bool canSave;
    };
    const Case cases[] = {{"Desk", 2, true}, {"Desk", 1, false}, {"", 2, false},     {"  \t ", 2, false},
                          {" Desk ", 2, true}, {"\n", 2, true},  {"Desk", 3, true}};
    for (const Case& c : cases) {
        SpeakerGroup g;
        g.name = QString::fromLatin1(c.name);
        for (int i = 0; i < c.members; ++i) g.devices.push_back(saved("d", "D"));
        EXPECT_EQ(canSaveSpeakerGroup(g), c.canSave) << c.name << " " << c.members;
    }
}

TEST(SpeakerGroupEditor, TogglesAppendAndRemoveKeepingMissingMembers) {
    SetupsStoreDouble store;
    store.loadMachine();
    SpeakerGroup room;
    room.name = QStringLiteral("Room");
    room.devices = {saved("gone", "Old TV"), SavedDevice::of(store.snap.devices[0])};
    store.s.devices.groups = {room};
    const QByteArray before = store.s.encode();
    SpeakerGroupEditor editor(store, room);
    EXPECT_EQ(editor.memberSwitch(QStringLiteral("gone")), nullptr) << "a member not connected isn't listed";
    ASSERT_NE(editor.memberSwitch(QStringLiteral("spk")), nullptr);
    EXPECT_TRUE(editor.memberSwitch(QStringLiteral("spk"))->isChecked());
    EXPECT_FALSE(editor.memberSwitch(QStringLiteral("bt"))->isChecked());
    EXPECT_TRUE(editor.saveButton()->isEnabled()) << "the missing member counts towards two";
    editor.setMember(QStringLiteral("spk"), false);
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    editor.memberSwitch(QStringLiteral("usb"))->click();
    editor.setMember(QStringLiteral("spk"), true);
    EXPECT_EQ(memberUIDs(editor.group()), (QStringList{"gone", "usb", "spk"})) << "turned on again, it goes last";
    editor.reject();
    EXPECT_EQ(store.s.encode(), before) << "Cancel stores nothing";

    SpeakerGroupEditor again(store, room);
    again.nameField()->setText(QString());
    QTest::keyClicks(again.nameField(), QStringLiteral("  Living Room "));
    again.setMember(QStringLiteral("bt"), true);
    again.save();
    ASSERT_EQ(store.s.devices.groups.size(), 1u) << "an edited group keeps its place";
    EXPECT_EQ(store.s.devices.groups[0].id, room.id);
    EXPECT_EQ(store.s.devices.groups[0].name, QStringLiteral("  Living Room ")) << "stored as typed";
    EXPECT_EQ(memberUIDs(store.s.devices.groups[0]), (QStringList{"gone", "spk", "bt"}));
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST(SpeakerGroupEditor, ReturnSavesOnlyWhenAllowedAndEscapeCancels) {
    SetupsStoreDouble store;
    store.loadMachine();
    SpeakerGroup fresh;
    fresh.name = QStringLiteral("Speakers");
    {
        SpeakerGroupEditor editor(store, fresh);
        editor.show();
        editor.setMember(QStringLiteral("spk"), true);
        QTest::keyClick(editor.nameField(), Qt::Key_Return);
        EXPECT_TRUE(editor.isVisible()) << "one output: Return does nothing";
        EXPECT_TRUE(store.s.devices.groups.empty());
        editor.setMember(QStringLiteral("usb"), true);
        QTest::keyClick(editor.nameField(), Qt::Key_Return);
        EXPECT_FALSE(editor.isVisible());
        ASSERT_EQ(store.s.devices.groups.size(), 1u);
        EXPECT_EQ(memberUIDs(store.s.devices.groups[0]), (QStringList{"spk", "usb"}));
    }
    SpeakerGroup other;
    other.name = QStringLiteral("Other");
    SpeakerGroupEditor editor(store, other);
    editor.show();
    editor.setMember(QStringLiteral("spk"), true);
    editor.setMember(QStringLiteral("bt"), true);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(store.s.devices.groups.size(), 1u) << "a new group appended only by Save";
}

TEST(SpeakerGroupEditor, FewerThanTwoConnectedOutputsCantMakeAGroup) {
    SetupsStoreDouble store;
    store.loadMachine();
    store.snap.devices = {store.snap.devices[0], store.snap.devices[3]};
    SpeakerGroup fresh;
    fresh.name = QStringLiteral("Speakers");
    SpeakerGroupEditor editor(store, fresh);
    editor.setMember(QStringLiteral("spk"), true);
    editor.setMember(QStringLiteral("mic"), true); // not an output: not offered
    EXPECT_EQ(memberUIDs(editor.group()), QStringList{"spk"});
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    // An output connected while the sheet is open joins the list.
    EXPECT_EQ(editor.memberSwitch(QStringLiteral("tv")), nullptr);
    store.snap.devices.push_back(audioDevice("tv", "LG TV", AudioTransport::usb, 2, 0));
    store.emitChanged();
    ASSERT_NE(editor.memberSwitch(QStringLiteral("tv")), nullptr);
    editor.memberSwitch(QStringLiteral("tv"))->click();
    EXPECT_EQ(memberUIDs(editor.group()), (QStringList{"spk", "tv"}));
    EXPECT_TRUE(editor.saveButton()->isEnabled());
}

TEST(SpeakerGroupEditor, Screenshots) {
    SetupsStoreDouble store;
    store.loadMachine();
    SpeakerGroup fresh;
    fresh.name = QStringLiteral("Speakers");
    SpeakerGroupEditor newGroup(store, fresh);
    shootAt(&newGroup, 420, QStringLiteral("audio-editor-group-new"));
    SpeakerGroup desk;
    desk.name = QStringLiteral("Desk pair");
    desk.devices = {SavedDevice::of(store.snap.devices[2]), SavedDevice::of(store.snap.devices[0])};
    SpeakerGroupEditor edit(store, desk);
    shootAt(&edit, 420, QStringLiteral("audio-editor-group-edit"));
}

// ----- Sound-setup editor -----

TEST(AudioSetupEditor, RoutePickerEntries) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset setup;
    EXPECT_EQ(titles(setupRouteEntries(store, setup, AudioRoute::output)),
              (QStringList{"Leave Unchanged=__unchanged", "—", "MacBook Pro Speakers=spk", "AirPods Pro=bt",
                           "Studio Display Speakers=usb"}));
    setup.input = saved("gone", "Jabra Evolve2");
    EXPECT_EQ(titles(setupRouteEntries(store, setup, AudioRoute::input)),
              (QStringList{"Leave Unchanged=__unchanged", "—", "AirPods Pro=bt", "MacBook Pro Microphone=mic",
                           "Yeti Stereo Microphone=usbmic", "Jabra Evolve2 (Not Connected)=gone"}));
    // Present but unable to play alerts: still shown as not connected.
    setup.effects = EffectsChoice::on(SavedDevice::of(store.snap.devices[3]));
    const auto effects = titles(setupRouteEntries(store, setup, AudioRoute::effects));
    EXPECT_EQ(effects.mid(0, 2), (QStringList{"Leave Unchanged=__unchanged", "Same as Output=__follow"}));
    EXPECT_EQ(effects.last(), QStringLiteral("MacBook Pro Microphone (Not Connected)=mic"));
    EXPECT_EQ(setupRouteTag(setup, AudioRoute::effects), QStringLiteral("mic"));
    EXPECT_EQ(setupRouteTag(setup, AudioRoute::output), kLeaveUnchangedTag);
    setup.effects = EffectsChoice::following();
    EXPECT_EQ(setupRouteTag(setup, AudioRoute::effects), kSameAsOutputTag);
}

TEST(AudioSetupEditor, ChoosingRoutes) {
    SetupsStoreDouble store;
    store.loadMachine();
    struct Case {
        AudioRoute route;
        QString tag;
        QString expectedTag;
    };
    const Case cases[] = {
        {AudioRoute::output, QStringLiteral("usb"), QStringLiteral("usb")},
        {AudioRoute::output, QStringLiteral("gone"), QStringLiteral("old")}, // not found: the choice stays
        {AudioRoute::output, kLeaveUnchangedTag, kLeaveUnchangedTag},
        {AudioRoute::output, kSameAsOutputTag, QStringLiteral("old")}, // only the effects follow
        {AudioRoute::effects, kSameAsOutputTag, kSameAsOutputTag},
        {AudioRoute::effects, QStringLiteral("spk"), QStringLiteral("spk")},
        {AudioRoute::input, QStringLiteral("usbmic"), QStringLiteral("usbmic")},
    };
    for (const Case& c : cases) {
        AudioPreset setup;
        setup.output = saved("old", "Old");
        setup.effects = EffectsChoice::on(saved("old", "Old"));
        setup.input = saved("old", "Old");
        chooseSetupRoute(setup, c.route, c.tag, store.snap);
        EXPECT_EQ(setupRouteTag(setup, c.route), c.expectedTag) << c.tag.toStdString();
        if (c.expectedTag == QStringLiteral("usb")) {
            EXPECT_EQ(*setup.output, SavedDevice::of(store.snap.devices[2]));
        }
    }
}

TEST(AudioSetupEditor, ValidationTable) {
    struct Case {
        const char* name;
        bool output, follow, apps;
        bool message, canSave;
    };
    const Case cases[] = {
        {"Calls", false, false, false, true, false}, {"Calls", false, true, false, true, false},
        {"Calls", true, true, false, false, true},   {"Calls", false, false, true, false, true},
        {"   ", true, false, false, false, false},   {"\t", false, false, true, false, false},
        {" Calls ", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        AudioPreset setup;
        setup.name = QString::fromLatin1(c.name);
        if (c.output) setup.output = saved("spk", "Speakers");
        if (c.follow) setup.effects = EffectsChoice::following();
        if (c.apps) setup.apps = std::map<QString, AppAudioSettings>{};
        EXPECT_EQ(setupChangesNothing(setup), c.message) << c.name << c.output << c.follow << c.apps;
        EXPECT_EQ(canSaveSetup(setup), c.canSave) << c.name << c.output << c.follow << c.apps;
    }
}

TEST(AudioSetupEditor, AppSoundSummaryTable) {
    auto apps = [](QStringList names) {
        std::map<QString, AppAudioSettings> out;
        for (int i = 0; i < names.size(); ++i) out[QStringLiteral("id%1").arg(names.size() - i)].name = names[i];
        return out;
    };
    EXPECT_EQ(setupAppSoundSummary({}), QStringLiteral("Every app at 100%"));
    EXPECT_EQ(setupAppSoundSummary(apps({"C", "A", "B"})), QStringLiteral("A, B, C"));
    EXPECT_EQ(setupAppSoundSummary(apps({"E", "D", "C", "B", "A"})), QStringLiteral("A, B, C +2"));
    EXPECT_EQ(setupAppSoundSummary(apps({"G", "F", "E", "D", "C", "B", "A"})), QStringLiteral("A, B, C +4"));
    EXPECT_EQ(setupAppSoundSummary(apps({"b", "Z", "a"})), QStringLiteral("Z, a, b")) << "plain text order, not the locale's";
}

TEST(AudioSetupEditor, FinderOrderTable) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {{"App 9", "App 10", -1}, {"app", "App", 0}, {"Zoom", "alpha", 1}, {"File 007", "File 7", 0},
                          {"x2y", "x10", -1},      {"ab", "abc", -1}, {"", "a", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(finderCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(finderCompare(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order) << c.b << " / " << c.a;
    }
}

TEST(AudioSetupEditor, TriggerPickers) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset setup;
    setup.appliesWhenConnected = saved("gone", "Jabra Evolve2");
    const auto connects = titles(setupConnectEntries(store, setup));
    EXPECT_EQ(connects.size(), 2 + 5 + 1);
    EXPECT_EQ(connects[3], QStringLiteral("AirPods Pro=bt"));
    EXPECT_EQ(connects.last(), QStringLiteral("Jabra Evolve2 (Not Connected)=gone"));
    chooseSetupConnect(setup, QStringLiteral("elsewhere"), store.snap);
    EXPECT_EQ(setup.appliesWhenConnected->uid, QStringLiteral("gone"));
    chooseSetupConnect(setup, QStringLiteral("mic"), store.snap);
    EXPECT_EQ(*setup.appliesWhenConnected, SavedDevice::of(store.snap.devices[3]));
    chooseSetupConnect(setup, QString(), store.snap);
    EXPECT_FALSE(setup.appliesWhenConnected);

    using App = AudioSwitcherStore::RunningApp;
    const std::vector<App> raw{{"com.b.zoom", "zoom.us", true},    {"com.x.helper", "Helper", false},
                               {"", "No Bundle", true},            {"com.app10", "App 10", true},
                               {"com.app9", "App 9", true},        {"com.noname", "", true},
                               {"com.second", "zoom.us", true}};
    const auto apps = setupEditorRunningApps(raw);
    QStringList order;
    for (const auto& a : apps) order << a.name + QLatin1Char('=') + a.bundle;
    EXPECT_EQ(order, (QStringList{"App 9=com.app9", "App 10=com.app10", "com.noname=com.noname", "zoom.us=com.b.zoom",
                                  "zoom.us=com.second"}));
    setup.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
    setup.appliesWhenAppOpensName = QStringLiteral("Zoom");
    const auto entries = titles(setupAppEntries(setup, apps));
    EXPECT_EQ(entries.first(), QStringLiteral("No App="));
    EXPECT_EQ(entries.last(), QStringLiteral("Zoom=us.zoom.xos")) << "an app not running keeps its entry";
    chooseSetupApp(setup, QStringLiteral("com.app9"), apps);
    EXPECT_EQ(*setup.appliesWhenAppOpens, QStringLiteral("com.app9"));
    EXPECT_EQ(*setup.appliesWhenAppOpensName, QStringLiteral("App 9"));
    chooseSetupApp(setup, QStringLiteral("us.zoom.xos"), apps);
    EXPECT_EQ(*setup.appliesWhenAppOpensName, QStringLiteral("App 9")) << "no running app: the name stays";
    chooseSetupApp(setup, QString(), apps);
    EXPECT_FALSE(setup.appliesWhenAppOpens);
}

TEST(AudioSetupEditor, NewSetupValidatesAndIsAppendedTrimmed) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset first;
    first.name = QStringLiteral("First");
    first.output = SavedDevice::of(store.snap.devices[0]);
    store.s.presets = {first};
    AudioPreset fresh;
    fresh.name = QStringLiteral("Setup");
    AudioSetupEditor editor(store, fresh, true);
    editor.show();
    EXPECT_EQ(editor.confirmButton()->text(), QStringLiteral("Add Setup"));
    EXPECT_TRUE(editor.validationMessage()->isVisible());
    EXPECT_FALSE(editor.confirmButton()->isEnabled());
    editor.chooseRoute(AudioRoute::effects, kSameAsOutputTag);
    EXPECT_TRUE(editor.validationMessage()->isVisible()) << "Same as Output counts only with an output";
    QComboBox* output = editor.routePicker(AudioRoute::output);
    output->setCurrentIndex(output->findData(QStringLiteral("bt")));
    Q_EMIT output->activated(output->currentIndex());
    EXPECT_FALSE(editor.validationMessage()->isVisible());
    EXPECT_TRUE(editor.confirmButton()->isEnabled());
    editor.nameField()->clear();
    QTest::keyClicks(editor.nameField(), QStringLiteral("   "));
    EXPECT_FALSE(editor.confirmButton()->isEnabled());
    QTest::keyClicks(editor.nameField(), QStringLiteral("Calls  "));
    EXPECT_TRUE(editor.confirmButton()->isEnabled());
    QTest::keyClick(editor.nameField(), Qt::Key_Return);
    ASSERT_EQ(store.s.presets.size(), 2u);
    EXPECT_EQ(store.s.presets[1].id, fresh.id);
    EXPECT_EQ(store.s.presets[1].name, QStringLiteral("Calls"));
    EXPECT_EQ(store.s.presets[1].effects, EffectsChoice::following());
    EXPECT_EQ(store.s.presets[1].output->uid, QStringLiteral("bt"));

    AudioSetupEditor reopened(store, store.s.presets[1], false);
    EXPECT_EQ(reopened.confirmButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(reopened.routePicker(AudioRoute::effects)->currentText(), QStringLiteral("Same as Output"));
}

TEST(AudioSetupEditor, EditingKeepsPlaceAndAMissingDevice) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset studio, other;
    studio.name = QStringLiteral("Studio");
    studio.output = saved("gone", "Old DAC");
    other.name = QStringLiteral("Other");
    other.input = SavedDevice::of(store.snap.devices[3]);
    store.s.presets = {studio, other};
    AudioSetupEditor editor(store, studio, false);
    EXPECT_EQ(editor.routePicker(AudioRoute::output)->currentText(), QStringLiteral("Old DAC (Not Connected)"));
    editor.chooseRoute(AudioRoute::input, QStringLiteral("mic"));
    editor.save();
    ASSERT_EQ(store.s.presets.size(), 2u);
    EXPECT_EQ(store.s.presets[0].id, studio.id);
    EXPECT_EQ(store.s.presets[0].output, studio.output) << "saved without touching the picker";
    EXPECT_EQ(store.s.presets[0].input->uid, QStringLiteral("mic"));
}

TEST(AudioSetupEditor, CancelAfterEveryControlLeavesTheSettingsAsTheyWere) {
    SetupsStoreDouble store;
    store.loadMachine();
    store.s.apps[QStringLiteral("com.apple.Safari")].name = QStringLiteral("Safari");
    store.apps = {{"us.zoom.xos", "zoom.us", true}};
    AudioPreset stored;
    stored.name = QStringLiteral("Desk");
    stored.output = SavedDevice::of(store.snap.devices[0]);
    store.s.presets = {stored};
    const QByteArray before = store.s.encode();
    AudioSetupEditor editor(store, stored, false);
    editor.show();
    QTest::keyClicks(editor.nameField(), QStringLiteral(" more"));
    editor.chooseRoute(AudioRoute::output, QStringLiteral("usb"));
    editor.chooseRoute(AudioRoute::input, QStringLiteral("usbmic"));
    editor.chooseRoute(AudioRoute::effects, kSameAsOutputTag);
    editor.appSoundSwitch()->click();
    EXPECT_EQ(editor.appSoundSummary()->text(), QStringLiteral("Safari"));
    editor.useCurrentAppSound();
    editor.chooseConnect(QStringLiteral("bt"));
    editor.chooseApp(QStringLiteral("us.zoom.xos"));
    editor.shortcutRecorder()->setShortcut(KeyCombo{18, 0x100000, QStringLiteral("1")});
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(store.s.encode(), before);
    EXPECT_FALSE(store.calls.contains(QStringLiteral("saveSetup Desk more")));
}

TEST(AudioSetupEditor, AppSoundSwitchAndShortcutCheck) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset fresh;
    AudioSetupEditor editor(store, fresh, true);
    editor.show();
    EXPECT_FALSE(editor.useCurrentButton()->isVisible());
    editor.setAppSound(true);
    EXPECT_TRUE(editor.useCurrentButton()->isVisible());
    EXPECT_EQ(editor.appSoundSummary()->text(), QStringLiteral("Every app at 100%"));
    EXPECT_FALSE(editor.validationMessage()->isVisible());
    EXPECT_TRUE(editor.confirmButton()->isEnabled());
    store.s.apps[QStringLiteral("b")].name = QStringLiteral("Music");
    editor.useCurrentAppSound();
    EXPECT_EQ(editor.appSoundSummary()->text(), QStringLiteral("Music"));
    editor.setAppSound(false);
    EXPECT_FALSE(editor.setup().apps);
    // The recorder checks a combination under the setup's slot key and pauses the app's hot keys meanwhile.
    editor.shortcutRecorder()->startRecording();
    editor.shortcutRecorder()->handleKeyDown(18, 0x100000);
    editor.shortcutRecorder()->stopRecording();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("unregister")));
    EXPECT_TRUE(store.calls.contains(QStringLiteral("check ") + setupShortcutKey(fresh.id)));
    EXPECT_TRUE(store.calls.contains(QStringLiteral("register")));
    EXPECT_EQ(setupShortcutKey(fresh.id).size(), 7 + 36);
    EXPECT_EQ(setupShortcutKey(fresh.id), setupShortcutKey(fresh.id).toUpper().replace(QStringLiteral("PRESET"), QStringLiteral("preset")));
}

TEST(AudioSetupEditor, DeviceListsFollowTheDevicesWhileOpen) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset fresh;
    AudioSetupEditor editor(store, fresh, true);
    editor.chooseRoute(AudioRoute::output, QStringLiteral("bt"));
    QComboBox* output = editor.routePicker(AudioRoute::output);
    const int before = output->count();
    store.snap.outputLevels.volume = 0.3f; // a change the pickers don't show
    store.emitChanged();
    EXPECT_EQ(output->count(), before);
    store.snap.devices.push_back(audioDevice("hdmi", "LG UltraFine", AudioTransport::usb, 2, 0));
    store.emitChanged();
    EXPECT_EQ(output->count(), before + 1);
    EXPECT_NE(output->findData(QStringLiteral("hdmi")), -1);
    std::erase_if(store.snap.devices, [](const AudioDeviceInfo& d) { return d.uid == QLatin1String("bt"); });
    store.emitChanged();
    EXPECT_EQ(output->currentText(), QStringLiteral("AirPods Pro (Not Connected)")) << "a saved device that leaves stays chosen";
    EXPECT_EQ(editor.setup().output->uid, QStringLiteral("bt"));
}

TEST(AudioSetupEditor, Screenshots) {
    SetupsStoreDouble store;
    store.loadMachine();
    store.apps = {{"us.zoom.xos", "zoom.us", true}};
    AudioPreset fresh;
    fresh.name = QStringLiteral("Setup");
    AudioSetupEditor newSetup(store, fresh, true);
    shootAt(&newSetup, 480, QStringLiteral("audio-editor-setup-new"));
    AudioPreset calls;
    calls.name = QStringLiteral("Calls");
    calls.output = SavedDevice::of(store.snap.devices[1]);
    calls.input = saved("gone", "Jabra Evolve2");
    calls.effects = EffectsChoice::following();
    calls.apps = std::map<QString, AppAudioSettings>{};
    for (const char* name : {"Safari", "Music", "Zoom", "Slack", "Mail"}) (*calls.apps)[QString::fromLatin1(name)].name = QString::fromLatin1(name);
    calls.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
    calls.appliesWhenAppOpensName = QStringLiteral("zoom.us");
    calls.shortcut = KeyCombo{18, 0x100000 | 0x40000, QStringLiteral("1")};
    store.s.presets = {calls};
    AudioSetupEditor edit(store, calls, false);
    shootAt(&edit, 480, QStringLiteral("audio-editor-setup-edit"));
}

} // namespace
} // namespace vantrel
