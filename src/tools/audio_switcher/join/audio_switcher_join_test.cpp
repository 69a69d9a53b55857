// Audio Control joined the way the app joins it, on the simulated Mac's audio:
// the sidebar page, the menu-bar panel and the mixer's pieces come from the
// real store.
#include "tools/audio_switcher/audio_switcher.h"

#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/page/audio_switcher_view.h"
#include "tools/audio_switcher/processing/headphone_correction_card.h"
#include "tools/audio_switcher/processing/processing_cards.h"
#include "tools/audio_switcher/processing/sound_processing_section.h"
#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"
#include "tools/audio_switcher/views/app_mixer_section.h"
#include "tools/command_bar/command_bar.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/navigation/sidebar_item.h"
#include "model/seam/tool_seam.h"
#include "platform/alerts/alerts.h"
#include "platform/audio/sim_audio.h"
#include "platform/apps/settings_panes.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_pointer_monitor.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

struct JoinedAudio {
    // `more` fills further facilities of the platform before the tool joins.
    explicit JoinedAudio(std::function<void(Platform&)> more = {}) : audio(&loop, defaultAudio()) {
        audio.setNotifyInline(true);
        permissions.setSystemAudio(SystemAudioAccess::granted);
        ToolDirectory::Members members;
        members.navigator = &navigator;
        members.clock = &loop.clock();
        members.machine.hasTrackpad = [] { return false; };
        members.machine.readsBattery = [] { return false; };
        directory = std::make_unique<ToolDirectory>(members);
        platform.loop = &loop;
        platform.audio = &audio;
        platform.defaults = &defaults;
        platform.permissions = &permissions;
        platform.alerts = &alerts;
        if (more) more(platform);
        ToolContext context;
        context.platform = &platform;
        context.loop = &loop;
        context.navigator = &navigator;
        seam = std::make_unique<ToolSeam>(context, *directory);
        joined = joinAudioSwitcher(*seam);
        store = qobject_cast<AudioControlStore*>(joined.get());
    }
    ~JoinedAudio() {
        joined.reset();
        seam.reset();
    }
    // The store reads the devices on a thread of its own and reports on the loop.
    bool waitForDevices() {
        QDeadlineTimer deadline(5000);
        while (!store->snapshot().isLoaded && !deadline.hasExpired()) {
            QThread::msleep(5);
            loop.advance(0.05);
        }
        return store->snapshot().isLoaded;
    }

    VirtualMainLoop loop;
    SimAudio audio;
    MemoryUserDefaults defaults;
    SimSystemPermissions permissions;
    ScriptedAlerts alerts;
    AppNavigator navigator;
    Platform platform;
    std::unique_ptr<ToolDirectory> directory;
    std::unique_ptr<ToolSeam> seam;
    std::unique_ptr<QObject> joined;
    AudioControlStore* store = nullptr;
};

} // namespace

TEST(AudioSwitcherJoin, ThePageAndPanelComeFromTheRealStore) {
    JoinedAudio app;
    ASSERT_TRUE(app.store);
    ASSERT_TRUE(app.waitForDevices());

    const auto page = app.seam->page(ToolID::audioSwitcher);
    ASSERT_TRUE(page);
    EXPECT_EQ(audioPageStatusText(*app.store), QStringLiteral("On \u00B7 Output: MacBook Pro Speakers"));
    for (const char* raw : {"devices", "appMixer", "soundProcessing", "setups", "settings"}) {
        const QString section = QString::fromLatin1(raw);
        AudioControlPageState::shared().setSection(*audioControlSectionFromRaw(section));
        std::unique_ptr<QWidget> widget(page());
        auto* view = qobject_cast<AudioSwitcherView*>(widget.get());
        ASSERT_TRUE(view) << raw;
        shootAt(view, 900, QStringLiteral("audio-join-page-") + section, 900);
        EXPECT_EQ(view->sectionView()->property("section").toString(), section);
    }
    AudioControlPageState::shared().setSection(AudioControlSection::devices);

    std::unique_ptr<QWidget> panel(app.store->makePanel());
    ASSERT_TRUE(panel);
    shootAt(panel.get(), 340, QStringLiteral("audio-join-panel"));

    MixerApp music;
    music.id = QStringLiteral("com.apple.Music");
    music.name = QStringLiteral("Music");
    std::unique_ptr<QWidget> editor(app.store->makeAppEditor(music));
    std::unique_ptr<QWidget> bar(app.store->makeVolumeBar(music, false));
    std::unique_ptr<QWidget> problem(app.store->makeProblemRow(AppAudioProblem{AppAudioProblem::Kind::denied, {}}));
    EXPECT_TRUE(editor && bar && problem);
}

TEST(AudioSwitcherJoin, OpenPageAsksTheNavigatorForTheTool) {
    JoinedAudio app;
    ASSERT_TRUE(app.store);
    AudioSwitcherStore& store = *app.store;
    store.openPage();
    ASSERT_TRUE(app.navigator.request());
    EXPECT_EQ(*app.navigator.request(), SidebarItem::tool(ToolID::audioSwitcher));
}

TEST(AudioSwitcherJoin, TheDialVolumeKeysSoundSettingsAndSessionReachTheStore) {
    VirtualMainLoop machineLoop;
    SimDisplays displays(machineLoop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1512, 982)));
    SimEventTaps taps;
    SimPointerMonitor pointer(machineLoop, taps, QPointF(400, 400), [] { return 982.0; });
    SimSessionEvents session;
    SimSettingsPanes panes;
    JoinedAudio app([&](Platform& p) {
        p.displays = &displays;
        p.pointer = &pointer;
        p.eventTaps = &taps;
        p.sessionEvents = &session;
        p.settingsPanes = &panes;
    });
    ASSERT_TRUE(app.store);
    AudioControlStore& store = *app.store;
    app.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, true);
    auto s = store.settings();
    s.appOptions.dialCorner = DialCorner::bottomLeft;
    s.appOptions.volumeKeysChangeFrontApp = true;
    store.setSettings(s);
    EXPECT_EQ(pointer.monitorCount(), 1u) << "the dial watches the pointer";
    EXPECT_EQ(taps.tapCount(), 1u) << "the volume keys are tapped";
    store.openSoundSettings();
    EXPECT_EQ(panes.opened(), std::vector<QUrl>{soundSettingsPane()});
    EXPECT_EQ(session.observerCount(), 3u) << "wake, screens waking and the session coming back";
    const auto* source = app.seam->find<AudioControlSource>();
    ASSERT_TRUE(source && source->nudgeFrontAppVolume && source->cycleOutput);
    EXPECT_FALSE(source->nudgeFrontAppVolume(1.0 / 16)) << "no audio app in front: the gesture moves the Mac's volume";

    s.isOn = false;
    store.setSettings(s);
    EXPECT_EQ(pointer.monitorCount(), 0u);
    EXPECT_EQ(taps.tapCount(), 0u);
    app.joined.reset();
    EXPECT_EQ(session.observerCount(), 0u);
}

TEST(AudioSwitcherJoin, ThePageAsksAboutASetupThatAppliesInPartAndApplyingSwitchesTheRest) {
    JoinedAudio app;
    ASSERT_TRUE(app.store);
    ASSERT_TRUE(app.waitForDevices());
    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    desk.output = SavedDevice{QStringLiteral("usb"), QStringLiteral("Desk Speakers"), AudioTransport::usb, std::nullopt};
    desk.input = SavedDevice{QStringLiteral("gone"), QStringLiteral("Jabra Evolve2"), AudioTransport::usb, std::nullopt};
    app.store->saveSetup(desk);
    std::unique_ptr<QWidget> page(app.seam->page(ToolID::audioSwitcher)());
    page->show();
    app.alerts.enqueueAnswer(0); // "Apply Output"
    app.store->applySetup(desk);
    ASSERT_TRUE(app.store->partialConfirmation());
    QApplication::processEvents();
    ASSERT_EQ(app.alerts.shown().size(), 1u);
    EXPECT_EQ(app.alerts.shown()[0].messageText, QStringLiteral("Desk can't be applied in full"));
    EXPECT_EQ(app.alerts.shown()[0].buttons.value(0), QStringLiteral("Apply ") + desk.plan(app.store->snapshot()).routesText());
    EXPECT_FALSE(app.store->partialConfirmation());
    QDeadlineTimer deadline(5000);
    auto output = [&] { return app.store->snapshot().defaults.count(AudioRoute::output) ? app.store->snapshot().defaults.at(AudioRoute::output) : QString(); };
    while (output() != QStringLiteral("usb") && !deadline.hasExpired()) {
        QThread::msleep(5);
        app.loop.advance(0.05);
    }
    EXPECT_EQ(output(), QStringLiteral("usb"));
    EXPECT_EQ(app.store->snapshot().defaults.at(AudioRoute::input), QStringLiteral("mic")) << "the missing microphone is skipped";
}

TEST(AudioSwitcherJoin, SoundProcessingOnTheRealStore) {
    JoinedAudio app;
    ASSERT_TRUE(app.store);
    ASSERT_TRUE(app.waitForDevices());
    app.permissions.setSystemAudio(SystemAudioAccess::denied);
    AudioControlPageState::shared().setSection(AudioControlSection::soundProcessing);
    std::unique_ptr<QWidget> widget(app.seam->page(ToolID::audioSwitcher)());
    auto* view = qobject_cast<AudioSwitcherView*>(widget.get());
    ASSERT_TRUE(view);
    shootAt(view, 900, QStringLiteral("audio-join-page-soundProcessing-denied"), 900);
    auto* section = view->sectionView()->findChild<SoundProcessingSection*>();
    ASSERT_TRUE(section);
    EXPECT_EQ(app.store->systemAudioState(), SystemAudioAccess::denied); // read as it showed

    // Turned on while denied: kept, and the card says why it isn't running.
    section->nightCard()->onSwitch()->click();
    EXPECT_TRUE(app.store->settings().appOptions.nightMode);
    EXPECT_TRUE(section->nightCard()->problemRow());
    EXPECT_TRUE(section->statusLine()); // the store's own problem, at the top
    // Allowed in System Settings, then back to the app.
    app.permissions.setSystemAudio(SystemAudioAccess::granted);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(section->nightCard()->problemRow());

    // A profile imported through the card for the output in use.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HD 600 ParametricEQ.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Preamp: -6.2 dB\nFilter 1: ON LSC Fc 105 Hz Gain 6.5 dB Q 0.70\nFilter 2: ON PK Fc 2500 Hz Gain -3.1 dB Q 1.41\n");
    file.close();
    auto* card = section->correctionCard();
    card->chooseFile = [&](const QString&) -> std::optional<QString> { return path; };
    card->importProfile();
    const auto& corrections = app.store->settings().devices.corrections;
    ASSERT_EQ(corrections.size(), 1u);
    EXPECT_EQ(corrections.begin()->second.name, QStringLiteral("HD 600 ParametricEQ"));
    EXPECT_TRUE(showsText(card, QStringLiteral("HD 600 ParametricEQ: 2 filters, preamp -6.2 dB \u00B7 On")));
    shootAt(view, 900, QStringLiteral("audio-join-page-soundProcessing-correction"), 900);
    card->removeProfile();
    EXPECT_TRUE(app.store->settings().devices.corrections.empty());
    AudioControlPageState::shared().setSection(AudioControlSection::devices);
}

namespace vantrel {
namespace {

// The command bar lists Audio Control through the port the join provides.
TEST(AudioSwitcherJoin, TheCommandCataloguesPortReachesTheStore) {
    JoinedAudio app;
    ASSERT_TRUE(app.store);
    ASSERT_TRUE(app.waitForDevices());
    const auto* port = app.seam->find<AudioCommandPort>();
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->isOn());
    using Route = AudioCommandPort::Route;
    const AudioSnapshot snapshot = app.store->snapshot();
    std::vector<QString> outputs;
    for (const auto& d : port->devices(Route::output)) outputs.push_back(d.uid);
    std::vector<QString> expected;
    for (const auto& d : snapshot.devicesFor(AudioRoute::output)) expected.push_back(d.uid);
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(port->defaultUID(Route::output), snapshot.defaults.at(AudioRoute::output));
    EXPECT_EQ(port->defaultUID(Route::input), snapshot.defaults.at(AudioRoute::input));

    const auto own = port->ownCommands();
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(own[0].id, QStringLiteral("audio.muteApps"));
    EXPECT_EQ(own[0].subtitle, QStringLiteral("Audio Control"));
    EXPECT_EQ(own[1].id, QStringLiteral("audio.night"));
    EXPECT_TRUE(port->typedCommands(QStringLiteral("mute")).empty()) << "one word builds nothing";

    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    desk.output = SavedDevice{QStringLiteral("usb"), QStringLiteral("Desk Speakers"), AudioTransport::usb, std::nullopt};
    app.store->saveSetup(desk);
    ASSERT_EQ(port->presets().size(), 1u);
    EXPECT_EQ(port->presets()[0].name, QStringLiteral("Desk"));

    // Switching through the port is the store's select.
    port->select(QStringLiteral("usb"), Route::output);
    QDeadlineTimer deadline(5000);
    while (port->defaultUID(Route::output) != QStringLiteral("usb") && !deadline.hasExpired()) {
        QThread::msleep(5);
        app.loop.advance(0.05);
    }
    EXPECT_EQ(port->defaultUID(Route::output), QStringLiteral("usb"));

    app.store->setSettings([&] {
        auto s = app.store->settings();
        s.isOn = false;
        return s;
    }());
    EXPECT_FALSE(port->isOn());
}

} // namespace
} // namespace vantrel
