// The Setups section's speaker groups and device priority groups on the
// store double, and the editor sheets they and the setup cards open.
#include "tools/audio_switcher/page/audio_switcher_view.h"
#include "tools/audio_switcher/page/setups_groups.h"
#include "tools/audio_switcher/page/setups_section.h"
#include "tools/audio_switcher/sheets/setup_editor.h"
#include "tools/audio_switcher/sheets/sheets_store_double.h"
#include "tools/audio_switcher/sheets/speaker_group_editor.h"

#include "platform/alerts/alerts.h"
#include "platform/alerts/qt_alerts.h"

#include "kit/ui/settings_rows.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;
using testing::SetupsStoreDouble;
using testing::shootAt;

using Status = SpeakerGroupRowModel::Status;

SavedDevice saved(const char* uid, const char* name) {
    return SavedDevice{QString::fromLatin1(uid), QString::fromUtf8(name), AudioTransport::usb, std::nullopt};
}

SpeakerGroup deskPair(const AudioStoreDouble& store) {
    SpeakerGroup g;
    g.name = QStringLiteral("Desk pair");
    g.devices = {SavedDevice::of(store.snap.devices[2]), SavedDevice::of(store.snap.devices[0])};
    return g;
}

// Lets deleted widgets go, so findChildren sees only what is shown.
void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QStringList settingsRowTitles(QWidget* root) {
    QStringList out;
    for (auto* row : root->findChildren<SettingsRow*>()) out << row->titleLabel()->text();
    return out;
}

QToolButton* optionsOf(QWidget* root, const SpeakerGroup& group) {
    auto* control = root->findChild<QWidget*>(QStringLiteral("group:") + group.id.toString(QUuid::WithoutBraces));
    return control ? control->findChild<QToolButton*>(QStringLiteral("options")) : nullptr;
}

QAction* menuAction(QToolButton* options, const QString& title) {
    for (QAction* a : options->menu()->actions())
        if (a->text() == title) return a;
    return nullptr;
}

// ----- Speaker groups -----

TEST(SpeakerGroupsGroup, RowStatusAndMembersTable) {
    SetupsStoreDouble store;
    SpeakerGroup room;
    room.name = QStringLiteral("Room");
    room.devices = {saved("gone", "Old TV"), saved("usb", "Studio Display Speakers")};
    const QString uid = store.speakerGroupDeviceUID(room.id);
    EXPECT_EQ(uid, QStringLiteral("com.vantrel.Vantrel.group.") + room.id.toString(QUuid::WithoutBraces).toUpper());
    struct Case {
        const char* state;
        bool loaded, present, isDefault;
        Status status;
    };
    const Case cases[] = {{"before the first snapshot", false, false, false, Status::none},
                          {"loaded, no device", true, false, false, Status::needsTwo},
                          {"device present", true, true, false, Status::use},
                          {"device is the output", true, true, true, Status::inUse}};
    for (const Case& c : cases) {
        store.loadMachine();
        store.snap.isLoaded = c.loaded;
        if (c.present) store.snap.devices.push_back(audioDevice(uid.toLatin1().constData(), "Vantrel: Room", AudioTransport::usb, 4, 0));
        if (c.isDefault) store.snap.defaults[AudioRoute::output] = uid;
        const auto row = speakerGroupRow(store, room);
        EXPECT_EQ(row.status, c.status) << c.state;
        EXPECT_EQ(row.title, QStringLiteral("Room"));
        EXPECT_EQ(row.detail, QStringLiteral("Old TV + Studio Display Speakers")) << "every member, missing ones by their saved name";
    }
}

TEST(SpeakerGroupsGroup, EmptyRowThenGroupRowsAndDeletingTheLast) {
    SetupsStoreDouble store;
    store.loadMachine();
    SpeakerGroupsGroup view(store);
    EXPECT_EQ(settingsRowTitles(&view), QStringList{"No speaker groups yet."});
    auto* empty = view.findChild<SettingsRow*>();
    ASSERT_NE(empty->infoButton(), nullptr);
    EXPECT_EQ(empty->detailLabel()->text(), QStringLiteral("Play through two or more outputs at once."));
    EXPECT_EQ(qobject_cast<KitButton*>(empty->control())->text(), QStringLiteral("New Group\u2026"));

    const SpeakerGroup a = deskPair(store);
    SpeakerGroup b = a;
    b.id = QUuid::createUuid(); // same name, another group
    store.s.devices.groups = {a, b};
    store.emitChanged();
    settle();
    EXPECT_EQ(settingsRowTitles(&view),
              (QStringList{"Desk pair", "Desk pair", "macOS has no volume of its own for a group."}));
    EXPECT_EQ(view.findChildren<TextLabel*>(QStringLiteral("needsTwo")).size(), 2);
    QAction* remove = menuAction(optionsOf(&view, b), QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(optionsOf(&view, b)->accessibleName(), QStringLiteral("Desk pair options"));
    remove->trigger(); // no confirmation
    settle();
    ASSERT_EQ(store.s.devices.groups.size(), 1u);
    EXPECT_EQ(store.s.devices.groups[0].id, a.id) << "each row acts on its own id";
    menuAction(optionsOf(&view, a), QStringLiteral("Delete"))->trigger();
    settle();
    EXPECT_EQ(settingsRowTitles(&view), QStringList{"No speaker groups yet."});
}

TEST(SpeakerGroupsGroup, UseSelectsTheGroupsDeviceAndInUseIsDisabled) {
    SetupsStoreDouble store;
    store.loadMachine();
    const SpeakerGroup a = deskPair(store);
    const QString uid = store.speakerGroupDeviceUID(a.id);
    store.s.devices.groups = {a};
    store.snap.devices.push_back(audioDevice(uid.toLatin1().constData(), "Vantrel: Desk pair", AudioTransport::usb, 4, 0));
    store.snap.defaults[AudioRoute::output] = uid;
    SpeakerGroupsGroup view(store);
    auto* use = view.findChild<KitButton*>(QStringLiteral("use"));
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->text(), QStringLiteral("In Use"));
    EXPECT_FALSE(use->isEnabled());
    store.snap.defaults[AudioRoute::output] = QStringLiteral("spk");
    store.emitChanged();
    settle();
    use = view.findChild<KitButton*>(QStringLiteral("use"));
    EXPECT_EQ(use->text(), QStringLiteral("Use"));
    ASSERT_TRUE(use->isEnabled());
    use->click();
    EXPECT_EQ(store.calls.last(), QStringLiteral("select %1 0").arg(uid));
}

TEST(SpeakerGroupsGroup, NewAndEditOpenTheEditorAndCancelStoresNothing) {
    SetupsStoreDouble store;
    store.loadMachine();
    const SpeakerGroup a = deskPair(store);
    store.s.devices.groups = {a};
    const QByteArray before = store.s.encode();
    QWidget window;
    auto* view = new SpeakerGroupsGroup(store, &window);
    window.show();
    view->findChild<KitButton*>(QStringLiteral("newGroup"))->click();
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(view->editor()->group().name, QStringLiteral("Speakers"));
    EXPECT_TRUE(view->editor()->group().devices.empty());
    EXPECT_NE(view->editor()->group().id, a.id);
    EXPECT_TRUE(view->editor()->isModal() || view->editor()->windowModality() != Qt::NonModal);
    view->editor()->cancelButton()->click();
    settle();
    EXPECT_EQ(view->editor(), nullptr) << "closing the sheet empties the editing state";
    EXPECT_EQ(store.s.encode(), before);

    menuAction(optionsOf(view, a), QStringLiteral("Edit\u2026"))->trigger();
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_EQ(view->editor()->group(), a);
    view->editor()->setMember(QStringLiteral("bt"), true);
    view->editor()->cancelButton()->click();
    settle();
    EXPECT_EQ(store.s.encode(), before) << "Edit… then Cancel leaves the group as stored";

    menuAction(optionsOf(view, a), QStringLiteral("Edit\u2026"))->trigger();
    view->editor()->setMember(QStringLiteral("bt"), true);
    view->editor()->saveButton()->click();
    settle();
    ASSERT_EQ(store.s.devices.groups.size(), 1u);
    EXPECT_EQ(store.s.devices.groups[0].devices.size(), 3u);
}

// ----- Device priority -----

TEST(DevicePriorityGroup, RowsTable) {
    SetupsStoreDouble store;
    store.s.devices.outputPriority = {saved("usb", "Studio Display"), saved("gone", "Old DAC"), saved("spk", "Speakers")};
    auto rows = priorityRows(store, AudioRoute::output);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[1].showsNotConnected) << "before the first snapshot only the colour shows";
    EXPECT_FALSE(rows[1].connected);
    store.loadMachine();
    rows = priorityRows(store, AudioRoute::output);
    struct Expect {
        const char* position;
        const char* name;
        bool connected, notConnected, up, down;
    };
    const Expect expected[] = {{"1", "Studio Display", true, false, false, true},
                               {"2", "Old DAC", false, true, true, true},
                               {"3", "Speakers", true, false, true, false}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].position, QString::fromLatin1(expected[i].position));
        EXPECT_EQ(rows[i].name, QString::fromLatin1(expected[i].name)) << "the double names saved devices by their saved name";
        EXPECT_EQ(rows[i].connected, expected[i].connected) << i;
        EXPECT_EQ(rows[i].showsNotConnected, expected[i].notConnected) << i;
        EXPECT_EQ(rows[i].canMoveUp, expected[i].up) << i;
        EXPECT_EQ(rows[i].canMoveDown, expected[i].down) << i;
    }
    EXPECT_EQ(rows[1].moveUpLabel, QStringLiteral("Move Old DAC up"));
    EXPECT_EQ(rows[1].moveDownLabel, QStringLiteral("Move Old DAC down"));
    EXPECT_EQ(rows[1].removeLabel, QStringLiteral("Remove Old DAC"));
    store.s.devices.outputPriority.resize(1);
    rows = priorityRows(store, AudioRoute::output);
    EXPECT_FALSE(rows[0].canMoveUp);
    EXPECT_FALSE(rows[0].canMoveDown);
    QStringList addable;
    for (const auto& d : priorityAddable(store, AudioRoute::output)) addable << d.uid;
    EXPECT_EQ(addable, (QStringList{"spk", "bt"}));
    store.s.devices.inputPriority = {saved("bt", "AirPods"), saved("mic", "Mic"), saved("usbmic", "Yeti")};
    EXPECT_TRUE(priorityAddable(store, AudioRoute::input).empty());
}

TEST(DevicePriorityGroup, SwitchShowsTheListsAndButtonsEditThem) {
    SetupsStoreDouble store;
    store.loadMachine();
    store.s.devices.outputPriority = {saved("usb", "Studio Display"), saved("spk", "Speakers")};
    DevicePriorityGroup view(store);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("outputPriority")), nullptr);
    auto* toggle = view.findChild<SettingsToggleRow*>(QStringLiteral("switchByPriority"));
    ASSERT_NE(toggle, nullptr);
    toggle->toggle()->click();
    settle();
    EXPECT_TRUE(store.s.devices.switchesByPriority);
    auto* outputs = view.findChild<QWidget*>(QStringLiteral("outputPriority"));
    auto* inputs = view.findChild<QWidget*>(QStringLiteral("inputPriority"));
    ASSERT_NE(outputs, nullptr);
    ASSERT_NE(inputs, nullptr);
    EXPECT_NE(inputs->findChild<TextLabel*>(QStringLiteral("empty")), nullptr);
    EXPECT_EQ(outputs->findChild<TextLabel*>(QStringLiteral("empty")), nullptr);
    // Add: the outputs not listed, by display name.
    QStringList offered;
    for (QAction* a : outputs->findChild<KitButton*>(QStringLiteral("add"))->menu()->actions()) offered << a->text();
    EXPECT_EQ(offered, QStringList{"AirPods Pro"});
    outputs->findChild<KitButton*>(QStringLiteral("add"))->menu()->actions()[0]->trigger();
    settle();
    auto order = [&] {
        QStringList out;
        for (const auto& d : store.s.devices.outputPriority) out << d.uid;
        return out;
    };
    EXPECT_EQ(order(), (QStringList{"usb", "spk", "bt"}));
    outputs = view.findChild<QWidget*>(QStringLiteral("outputPriority"));
    auto button = [&](const char* uid, const char* name) {
        return outputs->findChild<QWidget*>(QStringLiteral("entry:") + QLatin1String(uid))->findChild<KitButton*>(QLatin1String(name));
    };
    EXPECT_FALSE(button("usb", "up")->isEnabled());
    EXPECT_FALSE(button("bt", "down")->isEnabled());
    EXPECT_TRUE(button("bt", "remove")->isEnabled());
    button("usb", "down")->click();
    settle();
    EXPECT_EQ(store.calls.last(), QStringLiteral("movePriority 0 0 2"));
    EXPECT_EQ(order(), (QStringList{"spk", "usb", "bt"}));
    outputs = view.findChild<QWidget*>(QStringLiteral("outputPriority"));
    button("bt", "up")->click();
    settle();
    EXPECT_EQ(order(), (QStringList{"spk", "bt", "usb"}));
    outputs = view.findChild<QWidget*>(QStringLiteral("outputPriority"));
    button("spk", "remove")->click();
    settle();
    EXPECT_EQ(order(), (QStringList{"bt", "usb"}));
    // Off again: the lists stay stored, only hidden.
    view.findChild<SettingsToggleRow*>(QStringLiteral("switchByPriority"))->toggle()->click();
    settle();
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("outputPriority")), nullptr);
    EXPECT_EQ(order(), (QStringList{"bt", "usb"}));
}

// ----- Setup cards open the setup editor -----

TEST(SoundSetupsGroup, NewSetupOpensTheEditorSheetAndSaveAppends) {
    SetupsStoreDouble store;
    store.loadMachine();
    QWidget window;
    auto* group = new SoundSetupsGroup(store, &window);
    window.show();
    group->newSetup();
    ASSERT_NE(group->editor(), nullptr);
    EXPECT_TRUE(group->editor()->isNew());
    EXPECT_EQ(group->editor()->setup().name, QStringLiteral("Setup"));
    group->editor()->cancelButton()->click();
    settle();
    EXPECT_TRUE(store.s.presets.empty());
    group->saveCurrentSetup();
    ASSERT_NE(group->editor(), nullptr);
    EXPECT_EQ(group->editor()->setup().output->uid, QStringLiteral("spk"));
    group->editor()->confirmButton()->click();
    settle();
    ASSERT_EQ(store.s.presets.size(), 1u);
    EXPECT_EQ(store.s.presets[0].name, QStringLiteral("My Setup"));
    // A card's "Edit…" opens the stored setup, not new.
    auto cards = group->cards();
    ASSERT_EQ(cards.size(), 1u);
    auto* options = cards[0]->findChild<QToolButton*>();
    ASSERT_NE(options, nullptr);
    group->openEditor(store.s.presets[0], false);
    ASSERT_NE(group->editor(), nullptr);
    EXPECT_FALSE(group->editor()->isNew());
    EXPECT_EQ(group->editor()->confirmButton()->text(), QStringLiteral("Save"));
    group->editor()->reject();
}

TEST(AudioSetupsSection, Screenshots) {
    struct Case {
        const char* state;
        void (*setUp)(SetupsStoreDouble&);
    };
    const Case cases[] = {
        {"groups", [](SetupsStoreDouble& s) {
             s.loadMachine();
             SpeakerGroup desk = deskPair(s);
             const QString uid = s.speakerGroupDeviceUID(desk.id);
             s.snap.devices.push_back(audioDevice(uid.toLatin1().constData(), "Vantrel: Desk pair", AudioTransport::usb, 4, 0));
             s.snap.defaults[AudioRoute::output] = uid;
             SpeakerGroup kitchen;
             kitchen.name = QStringLiteral("Kitchen");
             kitchen.devices = {saved("homepod", "HomePod"), SavedDevice::of(s.snap.devices[1])};
             s.s.devices.groups = {desk, kitchen};
         }},
        {"priority", [](SetupsStoreDouble& s) {
             s.loadMachine();
             s.s.devices.switchesByPriority = true;
             s.s.devices.outputPriority = {SavedDevice::of(s.snap.devices[1]), saved("gone", "Old DAC"), SavedDevice::of(s.snap.devices[0])};
         }},
    };
    for (const Case& c : cases) {
        SetupsStoreDouble store;
        c.setUp(store);
        AudioControlPageState state;
        state.setSection(AudioControlSection::setups);
        AudioSwitcherView view(store, ViewEnvironment{}, &state);
        auto* section = view.findChild<AudioSetupsSection*>();
        ASSERT_NE(section, nullptr);
        shootAt(&view, 1000, QStringLiteral("audio-page-setups-") + QLatin1String(c.state), 1000);
    }
}

TEST(SoundSetupsGroup, DeleteAsksThroughTheAppsAlerts) {
    SetupsStoreDouble store;
    store.loadMachine();
    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    store.s.presets = {desk};
    ScriptedAlerts alerts;
    AudioControlPageState state;
    state.setSection(AudioControlSection::setups);
    AudioSwitcherView view(store, ViewEnvironment{}, &state);
    view.setAlerts(&alerts); // after the section was made: it reaches that one too
    auto* group = view.findChild<SoundSetupsGroup*>();
    ASSERT_NE(group, nullptr);
    alerts.enqueueAnswer(1);
    group->askToDelete(desk);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Delete Desk?"));
    EXPECT_EQ(alerts.shown()[0].informativeText, QStringLiteral("Its shortcut stops working. Your devices aren't changed."));
    EXPECT_EQ(alerts.shown()[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(store.s.presets.size(), 1u) << "dismissed: kept";
    alerts.enqueueAnswer(0);
    group->askToDelete(desk);
    EXPECT_TRUE(store.s.presets.empty());
}

// ----- The partial-apply alert -----

AudioSwitcherStore::PartialConfirmation studioConfirmation(const AudioStoreDouble& store) {
    AudioPreset studio;
    studio.name = QStringLiteral("Studio");
    studio.output = SavedDevice::of(store.snap.devices[2]);
    studio.input = saved("gone", "Jabra Evolve2");
    return {QUuid::createUuid(), studio, studio.plan(store.snap)};
}

TEST(AudioSwitcherView, PartialApplyAlertTexts) {
    SetupsStoreDouble store;
    store.loadMachine();
    const auto confirmation = studioConfirmation(store);
    ASSERT_EQ(confirmation.plan.steps.size(), 1u);
    ASSERT_EQ(confirmation.plan.problems.size(), 1u);
    const auto alert = partialApplyAlert(confirmation);
    EXPECT_EQ(alert.title, QStringLiteral("Studio can't be applied in full"));
    EXPECT_EQ(alert.message, confirmation.plan.problemText() + QStringLiteral(" The other routes can be switched without it."));
    EXPECT_TRUE(confirmation.plan.problemText().endsWith(QLatin1Char('.')));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Apply ") + confirmation.plan.routesText(), QStringLiteral("Cancel")}));
}

TEST(AudioSwitcherView, PartialApplyAlertAsksOnceAndOnlyWithThePanelClosed) {
    SetupsStoreDouble store;
    store.loadMachine();
    ScriptedAlerts alerts;
    AudioControlPageState state;
    AudioSwitcherView view(store, ViewEnvironment{}, &state);
    view.setAlerts(&alerts);
    view.show();
    store.panelOpen = true;
    store.partial = studioConfirmation(store);
    store.emitChanged();
    QApplication::processEvents();
    EXPECT_TRUE(alerts.shown().empty()) << "the panel's card asks while it is open";
    store.panelOpen = false;
    alerts.enqueueAnswer(0);
    store.emitChanged();
    QApplication::processEvents();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Studio can't be applied in full"));
    EXPECT_EQ(alerts.shown()[0].buttons.size(), 2);
    // The alert as the app's Qt alerts show it.
    const auto box = QtAlerts::makeMessageBox(alerts.shown()[0]);
    box->show();
    QApplication::processEvents();
    box->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/audio-page-setups-partial.png"));
    box->hide();
    EXPECT_TRUE(store.calls.contains(QStringLiteral("applyConfirmed Studio")));
    EXPECT_FALSE(store.partial);

    // Cancel (or any other way the alert closes) drops the confirmation.
    store.partial = studioConfirmation(store);
    alerts.enqueueAnswer(1);
    store.emitChanged();
    store.emitChanged(); // asked once per confirmation, however often the store changes
    QApplication::processEvents();
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_TRUE(store.calls.contains(QStringLiteral("clearPartial")));
    EXPECT_EQ(store.calls.count(QStringLiteral("applyConfirmed Studio")), 1);
    EXPECT_FALSE(store.partial);

    // Not shown, the page doesn't ask.
    view.hide();
    store.partial = studioConfirmation(store);
    store.emitChanged();
    QApplication::processEvents();
    EXPECT_EQ(alerts.shown().size(), 2u);
    alerts.enqueueAnswer(1);
    view.show(); // shown again with the confirmation still pending
    QApplication::processEvents();
    EXPECT_EQ(alerts.shown().size(), 3u);
}

} // namespace
} // namespace vantrel
