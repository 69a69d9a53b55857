// The engine's views offscreen against a store double: the menu-bar item's
// look and popover, the menu section and the mixer section, with screenshots.
#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/views/app_mixer_section.h"
#include "tools/audio_switcher/views/audio_menu_items.h"
#include "tools/audio_switcher/views/audio_status_item.h"

#include "kit/testing/test_environment.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QMouseEvent>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

AudioDeviceInfo device(const char* uid, const char* name, AudioTransport t, int outs, int ins) {
    AudioDeviceInfo d;
    d.uid = QString::fromLatin1(uid);
    d.name = QString::fromUtf8(name);
    d.transport = t;
    d.outputStreams = outs;
    d.inputStreams = ins;
    return d;
}

class FakeStore final : public AudioSwitcherStore {
public:
    AudioSwitcherSettings s;
    AudioSnapshot snap;
    bool running = true;
    std::map<QString, QString> problems;
    std::optional<AppAudioProblem> problem;
    bool appAudio = true;
    std::optional<AudioPreset> current;
    std::vector<DeviceRowModel> missingInputs;
    std::vector<MixerApp> playing, remembered;
    int mixers = 0, openingCount = 0, resets = 0;
    bool panelOpen = false;
    std::vector<QString> calls;

    const AudioSwitcherSettings& settings() const override { return s; }
    const AudioSnapshot& snapshot() const override { return snap; }
    bool isRunning() const override { return running; }
    const std::map<QString, QString>& shortcutProblems() const override { return problems; }
    std::optional<AppAudioProblem> appAudioProblem() const override { return problem; }
    bool supportsAppAudio() const override { return appAudio; }
    std::optional<AudioPreset> currentSetup() const override { return current; }
    QString displayName(const AudioDeviceInfo& d) const override { return d.name; }
    QString displayName(const SavedDevice& d) const override { return d.name; }
    std::vector<DeviceRowModel> deviceRows(AudioRoute route, const std::optional<QString>&) const override {
        std::vector<DeviceRowModel> rows;
        for (const auto& d : snap.devicesFor(route)) rows.push_back({DeviceRowModel::Kind::available, d, {}, {}});
        if (route == AudioRoute::input) rows.insert(rows.end(), missingInputs.begin(), missingInputs.end());
        return rows;
    }
    void select(const QString& uid, AudioRoute route, bool) override {
        calls.push_back(QStringLiteral("select %1 %2").arg(uid).arg(int(route)));
    }
    void muteMicrophones() override {
        calls.push_back(QStringLiteral("mute"));
        s.micMute = MicMuteRecord{};
    }
    void restoreMicrophones() override {
        calls.push_back(QStringLiteral("restore"));
        s.micMute.reset();
    }
    void applySetup(const AudioPreset& p, bool) override { calls.push_back(QStringLiteral("apply ") + p.name); }
    std::vector<MixerApp> mixerApps(bool includeRemembered) const override {
        auto out = playing;
        if (includeRemembered) out.insert(out.end(), remembered.begin(), remembered.end());
        return out;
    }
    int visibleMixers() const override { return mixers; }
    void setVisibleMixers(int count) override { mixers = count; }
    void mixerAppeared() override { ++mixers; }
    void setAllAppsMuted(bool muted) override {
        s.appOptions.allMuted = muted;
        Q_EMIT changed();
    }
    void resetAllApps() override { ++resets; }
    void toggleMute(const QString& id) override { calls.push_back(QStringLiteral("toggle ") + id); }
    void setVolume(float v, const QString& id) override { calls.push_back(QStringLiteral("volume %1 %2").arg(v).arg(id)); }
    void panelDidOpen() override {
        ++openingCount;
        panelOpen = true;
    }
    void setPanelOpen(bool open) override { panelOpen = open; }
    MenuEntry appSoundMenu() override { return MenuEntry::submenu(QStringLiteral("Apps"), {}); }
    QWidget* makePanel() override {
        auto* w = new QLabel(QStringLiteral("Audio switcher"));
        w->setMinimumSize(300, 200);
        return w;
    }
    QWidget* makeAppEditor(const MixerApp& app) override { return new QLabel(QStringLiteral("Editor of ") + app.name); }
    QWidget* makeVolumeBar(const MixerApp& app, bool) override {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 200);
        slider->setValue(int(app.settings.volume * 100));
        return slider;
    }
    QWidget* makeProblemRow(const AppAudioProblem&) override {
        auto* l = new QLabel(QStringLiteral("Per-app sound needs permission."));
        l->setObjectName(QStringLiteral("problemRow"));
        return l;
    }
    QPixmap appIcon(const MixerApp&, double points, qreal dpr) const override {
        return symbolPixmap(QStringLiteral("app"), points, QColor(0x55, 0x55, 0x66), dpr);
    }
    void loadMachine() {
        snap.devices = {device("spk", "MacBook Pro Speakers", AudioTransport::builtIn, 2, 0),
                        device("bt", "Jamie's AirPods Pro (2nd generation)", AudioTransport::bluetooth, 2, 1),
                        device("mic", "MacBook Pro Microphone", AudioTransport::builtIn, 0, 1)};
        snap.defaults = {{AudioRoute::output, "spk"}, {AudioRoute::input, "mic"}, {AudioRoute::effects, "spk"}};
        snap.isLoaded = true;
    }
    void emitChanged() { Q_EMIT changed(); }
    // What the page and panel read: not used by these views.
    std::map<AudioRoute, QString> noPending;
    std::optional<AudioNotice> noNotice;
    std::optional<PartialConfirmation> noPartial;
    std::vector<MicUse> noMics;
    void setSettings(const AudioSwitcherSettings& settings) override { s = settings; }
    const std::map<AudioRoute, QString>& pending() const override { return noPending; }
    const std::optional<AudioNotice>& notice() const override { return noNotice; }
    void clearNotice() override {}
    void setVolume(float, AudioDirection) override {}
    void setMuted(bool, AudioDirection) override {}
    void toggleFavorite(const AudioDeviceInfo&, AudioRoute) override {}
    void removeFavorite(const QString&) override {}
    void moveFavorite(const QString&, int) override {}
    void replaceSavedDevice(const SavedDevice&, const AudioDeviceInfo&) override {}
    std::optional<QString> shortcutProblem(const KeyCombo&, const QString&) const override { return std::nullopt; }
    void registerShortcuts() override {}
    void unregisterShortcuts() override {}
    std::optional<QString> micStatusText() const override { return std::nullopt; }
    int adjustedAppCount() const override { return 0; }
    std::optional<QString> callQualityWarning() const override { return std::nullopt; }
    QString effectsDeviceSummary() const override { return {}; }
    void setEffectsMode(EffectsMode) override {}
    std::optional<QString> effectsNote() const override { return std::nullopt; }
    bool canMoveAlertsToOutput() const override { return false; }
    void openSoundSettings() override {}
    void showPanel() override {}
    void closePanel() override {}
    int panelOpenings() const override { return openingCount; }
    bool isPanelOpen() const override { return panelOpen; }
    void openPage() override {}
    void togglePin(const QString& id) override { calls.push_back(QStringLiteral("pin ") + id); }
    void resetApp(const QString& id) override { calls.push_back(QStringLiteral("reset ") + id); }
    void retryAppAudio() override {}
    void requestAppAudioPermission() override {}
    void openAppAudioPrivacySettings() override {}
    std::optional<float> meterLevel(const QString&) const override { return std::nullopt; }
    std::optional<QUuid> runningSetup() const override { return std::nullopt; }
    const std::optional<PartialConfirmation>& partialConfirmation() const override { return noPartial; }
    void clearPartialConfirmation() override {}
    AppAudioSettings appSettings(const QString&) const override { return {}; }
    void setOutput(const std::optional<AudioDeviceInfo>&, const QString&) override {}
    void setBalance(float, const QString&) override {}
    void setChannels(ChannelMode, const QString&) override {}
    void startMIDILearning(const QString&) override {}
    void setEQPreset(EQPreset, const QString&) override {}
    void setEQEnabled(bool, const QString&) override {}
    void setEQGain(float, int, const QString&) override {}
    void resetEqualizer(const QString&) override {}
    QString uniqueSetupName(const QString& base) const override { return base; }
    AudioPreset setupFromCurrentDevices(const QString&) const override { return {}; }
    void deleteSetup(const QUuid&) override {}
    void moveSetup(const QUuid&, int) override {}
    const std::vector<MicUse>& micLog() const override { return noMics; }
    std::optional<QString> readSystemAudioAccess() const override { return std::nullopt; }
    bool hasAccessibility() const override { return true; }
    void openAccessibilitySettings() override {}
    void requestEventPostingAccess() override {}
    void setNightMode(bool) override {}
    void setLoudnessMatch(bool) override {}
    void setDucksDuringCalls(bool) override {}
    std::optional<SystemAudioAccess> systemAudioState() const override { return std::nullopt; }
    void setSystemAudioState(SystemAudioAccess) override {}
    void setAppAudioProblem(std::optional<AppAudioProblem>) override {}
    void importCorrection(const QString&, const AudioDeviceInfo&) override {}
    std::optional<QString> midiLearning() const override { return std::nullopt; }
    void cancelMIDILearning() override {}
    void forgetMIDIBinding(const QString&) override {}
    QString appName(const QString& id) const override { return id; }
    bool hasHotCorner(DialCorner) const override { return false; }
    void applyConfirmed(const AudioPreset&, const PresetPlan&) override {}
};

void shoot(QWidget* w, const QString& name) {
    QApplication::processEvents(); // widgets added to a shown parent appear on the next turn
    w->grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/audio-") + name + QStringLiteral(".png"));
}

// ---- Menu-bar item ----

TEST(AudioStatusItem, LookTable) {
    struct Case {
        const char* name;
        void (*setUp)(FakeStore&);
        const char* symbol;
        const char* title;
        const char* label;
    };
    const Case cases[] = {
        {"none", [](FakeStore&) {}, "speaker.wave.2", "", "Audio Control, output none"},
        {"built-in", [](FakeStore& s) { s.loadMachine(); }, "speaker.wave.2", "",
         "Audio Control, output MacBook Pro Speakers, microphone MacBook Pro Microphone"},
        {"name", [](FakeStore& s) {
             s.loadMachine();
             s.s.menuBarShowsName = true;
             s.snap.defaults[AudioRoute::output] = "bt";
         }, "headphones", " Jamie's AirPods Pro (\u2026", "Audio Control, output Jamie's AirPods Pro (2nd generation), microphone MacBook Pro Microphone"},
        {"output-muted", [](FakeStore& s) {
             s.loadMachine();
             s.snap.outputLevels.isMuted = true;
         }, "speaker.slash", "", "Audio Control, output MacBook Pro Speakers, microphone MacBook Pro Microphone"},
        {"mics-muted", [](FakeStore& s) {
             s.loadMachine();
             s.snap.outputLevels.isMuted = true;
             s.s.micMute = MicMuteRecord{{{"mic", "MacBook Pro Microphone", 0.7f, std::nullopt}}, {}, {}};
         }, "mic.slash.fill", "", "Audio Control, output MacBook Pro Speakers, microphone MacBook Pro Microphone, 1 microphone muted"},
        {"mics-partly", [](FakeStore& s) {
             s.loadMachine();
             s.s.micMute = MicMuteRecord{{{"mic", "Mic", 0.7f, std::nullopt}},
                                         {},
                                         {{std::nullopt, "USB Mic", std::nullopt, MicMuteRecord::Unmuted::Reason::cantMute}}};
         }, "mic.slash.fill", "",
         "Audio Control, output MacBook Pro Speakers, microphone MacBook Pro Microphone, Some microphones muted, 1 microphone muted, USB Mic can't be muted"},
    };
    for (const Case& c : cases) {
        FakeStore store;
        c.setUp(store);
        const auto look = audioStatusLook(store);
        EXPECT_EQ(look.symbol, QString::fromLatin1(c.symbol)) << c.name;
        EXPECT_EQ(look.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(look.imageLeading, !look.title.isEmpty()) << c.name;
        EXPECT_EQ(look.accessibilityLabel, QString::fromUtf8(c.label)) << c.name;
        AudioStatusButton button;
        button.setLook(look);
        button.resize(button.sizeHint());
        shoot(&button, QStringLiteral("status-item-") + QLatin1String(c.name));
    }
}

TEST(AudioStatusItem, NamesAreShortenedPast22Characters) {
    FakeStore store;
    store.loadMachine();
    store.s.menuBarShowsName = true;
    store.snap.devices[0].name = QStringLiteral("1234567890123456789012"); // 22: whole
    EXPECT_EQ(audioStatusLook(store).title, QStringLiteral(" 1234567890123456789012"));
    store.snap.devices[0].name = QStringLiteral("12345678901234567890123"); // 23: 21 and an ellipsis
    EXPECT_EQ(audioStatusLook(store).title, QStringLiteral(" 123456789012345678901\u2026"));
}

TEST(AudioStatusItem, ShowHideAndThePopoverFromTheAnchor) {
    FakeStore store;
    store.loadMachine();
    AudioStatusItem item;
    item.setStore(&store);
    item.show();
    item.show();
    EXPECT_EQ(item.itemsCreated(), 1);
    EXPECT_EQ(item.item()->objectName(), QStringLiteral("Vantrel Audio Switcher"));
    item.hide();
    EXPECT_FALSE(item.isShown());
    item.show();
    EXPECT_EQ(item.itemsCreated(), 2);

    // No tray offscreen: the popover hangs from the anchor 190 points left of the top-right corner.
    item.showPopover();
    ASSERT_TRUE(item.popover() && item.popover()->isVisible());
    ASSERT_TRUE(item.anchor());
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(item.anchor()->geometry(), QRect(visible.x() + visible.width() - 190, visible.y(), 2, 2));
    EXPECT_EQ(store.openingCount, 1);
    shoot(item.popover(), QStringLiteral("status-item-popover"));

    item.togglePopover(); // open: closes
    EXPECT_FALSE(item.popover()->isVisible());
    EXPECT_FALSE(store.panelOpen);
    EXPECT_FALSE(item.anchor()->isVisible());
    item.showPopover();
    item.showPopover(); // open: closed and shown again
    EXPECT_TRUE(item.popover()->isVisible());
    EXPECT_EQ(store.openingCount, 3);
    item.hide();
    EXPECT_FALSE(item.popover()->isVisible());
}

// ---- Menu items ----

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.title;
    return out;
}

// A Qt menu from the entries, for the screenshots.
void fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const auto& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::section:
            menu->addSection(e.title);
            fill(menu, e.children);
            break;
        case MenuEntry::Kind::submenu: fill(menu->addMenu(e.title), e.children); break;
        case MenuEntry::Kind::divider: menu->addSeparator(); break;
        default: {
            QAction* a = menu->addAction(e.title);
            a->setEnabled(e.enabled && e.kind != MenuEntry::Kind::text);
            a->setCheckable(e.kind == MenuEntry::Kind::toggle);
            a->setChecked(e.checked);
            if (auto keys = menuKeySequence(e.shortcut)) a->setShortcut(*keys);
        }
        }
    }
}

void shootMenu(const std::vector<MenuEntry>& entries, const QString& name, int openSubmenu = -1) {
    QMenu menu;
    fill(&menu, entries);
    menu.adjustSize();
    shoot(&menu, name);
    if (openSubmenu >= 0 && !entries.empty()) {
        const auto& section = entries.front().children;
        QMenu sub;
        fill(&sub, section.at(std::size_t(openSubmenu)).children);
        sub.adjustSize();
        shoot(&sub, name + QStringLiteral("-submenu"));
    }
}

TEST(AudioMenuItems, SectionTable) {
    FakeStore store;
    AudioStatusItem item;
    item.setStore(&store);
    EXPECT_TRUE(audioMenuItems(store, &item).empty()); // not loaded yet
    store.loadMachine();
    store.s.isOn = false;
    EXPECT_TRUE(audioMenuItems(store, &item).empty());
    store.s.isOn = true;

    auto items = audioMenuItems(store, &item);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, QStringLiteral("Sound"));
    EXPECT_EQ(titles(items[0].children), (QStringList{"Output: MacBook Pro Speakers", "Apps", "Microphone: MacBook Pro Microphone",
                                                      "Mute All Microphones", "Show Audio Switcher"}));
    const auto& output = items[0].children[0];
    EXPECT_EQ(titles(output.children), (QStringList{"MacBook Pro Speakers", "Jamie's AirPods Pro (2nd generation)"}));
    EXPECT_TRUE(output.children[0].checked);
    output.children[0].toggle(false); // already on: handed to the store all the same
    output.children[1].toggle(true);
    EXPECT_EQ(store.calls, (std::vector<QString>{"select spk 0", "select bt 0"}));
    // Shown shortcuts: open always; mute-all unless it clashes.
    EXPECT_TRUE(items[0].children[3].shortcut.has_value());
    EXPECT_EQ(items[0].children[3].shortcut->modifiers, 0xE0000u);
    EXPECT_TRUE(items[0].children[4].shortcut.has_value());
    shootMenu(items, QStringLiteral("menu-section"), 0);

    store.problems[QStringLiteral("muteAll")] = QStringLiteral("Taken");
    store.snap.defaults.erase(AudioRoute::output);
    SavedDevice headset{"h", "Headset", AudioTransport::usb, std::nullopt};
    store.missingInputs = {{DeviceRowModel::Kind::missing, {}, headset, {}}};
    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    desk.shortcut = KeyCombo{2, 0x100000 | 0x800000, QStringLiteral("D")};
    AudioPreset call;
    call.name = QStringLiteral("Call");
    store.s.presets = {desk, call};
    store.current = call;
    items = audioMenuItems(store, &item);
    const auto& entries = items[0].children;
    EXPECT_EQ(entries[0].title, QStringLiteral("Output: None"));
    EXPECT_FALSE(entries[3].shortcut);
    EXPECT_EQ(entries[2].children.back().title, QStringLiteral("Headset (Not Connected)"));
    EXPECT_FALSE(entries[2].children.back().enabled);
    ASSERT_EQ(entries[4].title, QStringLiteral("Apply Setup"));
    EXPECT_FALSE(entries[4].children[0].checked);
    EXPECT_TRUE(entries[4].children[1].checked);
    EXPECT_EQ(entries[4].children[0].shortcut->modifiers, 0x100000u); // other flag bits are left out
    entries[4].children[1].toggle(false);
    EXPECT_EQ(store.calls.back(), QStringLiteral("apply Call"));
    shootMenu(items, QStringLiteral("menu-setups"), 4);

    store.snap.devices = {device("spk", "MacBook Pro Speakers", AudioTransport::builtIn, 2, 0)};
    store.missingInputs.clear();
    items = audioMenuItems(store, &item);
    EXPECT_EQ(items[0].children[2].title, QStringLiteral("No Microphone Connected"));
    EXPECT_EQ(items[0].children[2].kind, MenuEntry::Kind::text);
    shootMenu(items, QStringLiteral("menu-no-microphone"));
}

TEST(AudioMenuItems, MuteToggleFollowsTheStateAndShowNeedsARunningTool) {
    FakeStore store;
    store.loadMachine();
    AudioStatusItem item;
    item.setStore(&store);
    auto entry = [&](const char* title) {
        const auto items = audioMenuItems(store, &item);
        for (const auto& e : items.at(0).children)
            if (e.title == QLatin1String(title)) return e;
        return MenuEntry{};
    };
    entry("Mute All Microphones").toggle(false); // the entry's value doesn't matter
    EXPECT_TRUE(store.micsAreMuted());
    EXPECT_TRUE(entry("Mute All Microphones").checked);
    entry("Mute All Microphones").toggle(true);
    EXPECT_FALSE(store.micsAreMuted());
    EXPECT_EQ(store.calls, (std::vector<QString>{"mute", "restore"}));

    store.running = false;
    entry("Show Audio Switcher").run();
    EXPECT_FALSE(item.popover());
    store.running = true;
    entry("Show Audio Switcher").run();
    ASSERT_TRUE(item.popover());
    EXPECT_TRUE(item.popover()->isVisible());
    item.popover()->close();
}

// ---- Mixer ----

MixerApp mixerApp(const char* id, const char* name, float volume = 1.0f, bool muted = false) {
    MixerApp a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromLatin1(name);
    a.isRunning = a.isPlaying = true;
    a.settings.volume = volume;
    a.settings.isMuted = muted;
    return a;
}

QStringList rowNames(const AppMixerSection& section) {
    QStringList out;
    for (auto* r : section.rows()) out << r->app().name;
    return out;
}

struct MixerTest : ::testing::Test {
    FakeStore store;
    AudioControlPageState page;
    std::unique_ptr<AppMixerSection> section;
    void open() {
        section = std::make_unique<AppMixerSection>(store, &page);
        section->resize(900, 480);
        section->show();
    }
};

TEST_F(MixerTest, EmptyStatesAndTheirTexts) {
    struct Case {
        const char* name;
        bool isOn, remembered, appAudio;
        std::optional<AppAudioProblem> problem;
        const char* text;
    };
    const Case cases[] = {
        {"mixer-off", false, false, true, std::nullopt, "Turn on Audio Control to see the apps playing sound."},
        {"mixer-empty", true, false, true, std::nullopt, "No apps are playing sound. They appear here when they do."},
        {"mixer-empty-remembered", true, true, true, std::nullopt, "No apps yet. They appear here when they play sound."},
        {"mixer-old-system", true, false, false, std::nullopt, "No apps are playing sound. They appear here when they do."},
        {"mixer-problem", true, false, true, AppAudioProblem{AppAudioProblem::Kind::needsPermission, {}},
         "No apps are playing sound. They appear here when they do."},
    };
    for (const Case& c : cases) {
        store.s.isOn = c.isOn;
        store.appAudio = c.appAudio;
        store.problem = c.problem;
        page.setShowsRememberedApps(c.remembered);
        open();
        EXPECT_EQ(section->emptyText(), QString::fromLatin1(c.text)) << c.name;
        auto* empty = section->findChild<QLabel*>(QStringLiteral("mixerEmpty"));
        ASSERT_TRUE(empty) << c.name;
        EXPECT_EQ(empty->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("mixerNotice")) != nullptr, !c.appAudio) << c.name;
        EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("problemRow")) != nullptr, c.problem.has_value()) << c.name;
        EXPECT_FALSE(section->resetButton()->isEnabled());
        EXPECT_FALSE(section->selectedApp());
        shoot(section.get(), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(AppMixerSection::countText(0), QStringLiteral("0 apps"));
    EXPECT_EQ(AppMixerSection::countText(1), QStringLiteral("1 app"));
    EXPECT_EQ(AppMixerSection::countText(7), QStringLiteral("7 apps"));
}

TEST_F(MixerTest, RowsStayInPlaceAndNewAppsGoLast) {
    store.playing = {mixerApp("b", "Browser", 0.125f), mixerApp("m", "Music", 1.5f), mixerApp("z", "Zoom", 0.8f, true)};
    store.remembered = {mixerApp("old", "Podcasts")};
    store.s.apps[QStringLiteral("m")] = AppAudioSettings{};
    page.setSelectedApp(QStringLiteral("gone"));
    open();
    EXPECT_EQ(store.mixers, 1);
    EXPECT_EQ(rowNames(*section), (QStringList{"Browser", "Music", "Zoom"}));
    const auto rows = section->rows();
    EXPECT_TRUE(rows[0]->isSelected()); // the selection names no listed app: the first row
    EXPECT_EQ(rows[0]->levelText(), QStringLiteral("13%"));
    EXPECT_EQ(rows[1]->levelText(), QStringLiteral("150%"));
    EXPECT_EQ(rows[2]->levelText(), QStringLiteral("Muted"));
    EXPECT_EQ(rows[2]->muteButtonTip(), QStringLiteral("Unmute Zoom"));
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("mixerDetail"))->text(), QStringLiteral("Editor of Browser"));
    shoot(section.get(), QStringLiteral("mixer-apps"));

    // A new app at the front of the store's list goes last; the others keep their places.
    store.playing.insert(store.playing.begin(), mixerApp("a", "Arc"));
    store.playing.erase(store.playing.begin() + 2); // Music stops
    store.emitChanged();
    EXPECT_EQ(rowNames(*section), (QStringList{"Browser", "Zoom", "Arc"}));
    // Pinning rebuilds the order from the store's list.
    store.s.apps[QStringLiteral("z")].isPinned = true;
    store.emitChanged();
    EXPECT_EQ(rowNames(*section), (QStringList{"Arc", "Browser", "Zoom"}));
    page.setShowsRememberedApps(true);
    EXPECT_EQ(rowNames(*section), (QStringList{"Arc", "Browser", "Zoom", "Podcasts"}));

    // A click anywhere on a row selects it and shows its editor.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section->rows()[2], &press);
    EXPECT_EQ(page.selectedApp(), QStringLiteral("z"));
    EXPECT_TRUE(section->rows()[2]->isSelected());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("mixerDetail"))->text(), QStringLiteral("Editor of Zoom"));
}

TEST_F(MixerTest, MuteAllResetAndVisibility) {
    store.playing = {mixerApp("b", "Browser", 0.6f)};
    open();
    EXPECT_EQ(section->muteAllButton()->text(), QStringLiteral("Mute All Apps"));
    section->muteAllButton()->click();
    EXPECT_TRUE(store.s.appOptions.allMuted);
    EXPECT_EQ(section->muteAllButton()->text(), QStringLiteral("Unmute All Apps"));
    EXPECT_EQ(section->muteAllButton()->toolTip(), QStringLiteral("Bring every app's sound back"));
    EXPECT_TRUE(section->resetButton()->isEnabled()); // all muted, even with nothing saved
    const auto row = section->rows().at(0);
    EXPECT_EQ(row->levelText(), QStringLiteral("Muted"));
    EXPECT_EQ(row->muteButtonTip(), QStringLiteral("Mute Browser")); // the app's own mute is off
    row->findChild<QToolButton*>(QStringLiteral("mixerRowMute"))->click();
    EXPECT_EQ(store.calls.back(), QStringLiteral("toggle b"));
    shoot(section.get(), QStringLiteral("mixer-all-muted"));

    section->askReset = [] { return false; };
    section->confirmResetAllApps();
    EXPECT_EQ(store.resets, 0);
    section->askReset = [] { return true; };
    section->confirmResetAllApps();
    EXPECT_EQ(store.resets, 1);

    section->hide();
    EXPECT_EQ(store.mixers, 0);
    store.mixers = 0;
    section->show();
    section->hide();
    EXPECT_EQ(store.mixers, 0);
}

TEST(MixerAppRow, SummaryAndBadgesTable) {
    struct Case {
        const char* name;
        bool playing, mic, pinned, eqOn;
        float gain;
        std::optional<QString> outputUID, outputName;
        QStringList badges;
        const char* summary;
    };
    const Case cases[] = {
        {"plain", true, false, false, false, 0, {}, {}, {}, "Playing"},
        {"quiet", false, false, false, false, 0, {}, {}, {}, "Not playing"},
        {"mic and pin", true, true, true, false, 0, {}, {}, {"micBadge", "pinBadge"}, "Playing, Using the microphone"},
        {"eq flat", true, false, false, true, 0.05f, {}, {}, {}, "Playing"},
        {"eq off", true, false, false, false, 6, {}, {}, {}, "Playing"},
        {"eq shaping", true, false, false, true, -0.06f, {}, {}, {"eqBadge"}, "Playing, Equaliser on"},
        {"output", false, false, false, false, 0, QStringLiteral("usb"), QStringLiteral("Studio"), {"outputBadge"},
         "Not playing, Plays through Studio"},
        {"output without name", true, false, false, false, 0, QStringLiteral("usb"), {}, {}, "Playing"},
        {"everything", true, true, true, true, 3, QStringLiteral("usb"), QStringLiteral("Studio"),
         {"micBadge", "pinBadge", "eqBadge", "outputBadge"}, "Playing, Using the microphone, Equaliser on, Plays through Studio"},
    };
    FakeStore store;
    for (const Case& c : cases) {
        MixerApp app = mixerApp("m", "Music");
        app.isPlaying = c.playing;
        app.isUsingMicrophone = c.mic;
        app.settings.isPinned = c.pinned;
        app.settings.eq.isOn = c.eqOn;
        app.settings.eq.gains[3] = c.gain;
        app.settings.outputUID = c.outputUID;
        app.settings.outputName = c.outputName;
        EXPECT_EQ(mixerRowSummary(app), QString::fromLatin1(c.summary)) << c.name;
        MixerAppRow row(store, app, false, {});
        EXPECT_EQ(row.shownBadges(), c.badges) << c.name;
        EXPECT_EQ(row.nameButton()->accessibleName(), QStringLiteral("Music")) << c.name;
        EXPECT_EQ(row.nameButton()->accessibleDescription(), QString::fromLatin1(c.summary)) << c.name;
    }
}

TEST(MixerAppRow, ContextMenuAndNameButton) {
    FakeStore store;
    MixerApp app = mixerApp("m", "Music");
    int chosen = 0;
    MixerAppRow row(store, app, false, [&] { ++chosen; });
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(row.menuItems(), (Items{{"Pin to Top", true}, {"Reset to 100%", false}}));
    row.choose(1); // disabled: nothing
    EXPECT_TRUE(store.calls.empty());
    row.choose(0);
    EXPECT_EQ(store.calls.back(), QStringLiteral("pin m"));
    app.settings.isPinned = true;
    app.settings.volume = 0.5f;
    row.setApp(app, true);
    EXPECT_EQ(row.menuItems(), (Items{{"Unpin", true}, {"Reset to 100%", true}}));
    row.choose(1);
    EXPECT_EQ(store.calls.back(), QStringLiteral("reset m"));
    EXPECT_EQ(row.levelText(), QStringLiteral("50%"));
    EXPECT_TRUE(row.nameButton()->isChecked()); // the selected trait
    row.nameButton()->click();
    EXPECT_EQ(chosen, 1);
}

TEST_F(MixerTest, RowsAreKeptAndUpdatedInPlace) {
    store.playing = {mixerApp("b", "Browser", 0.4f), mixerApp("m", "Music"), mixerApp("z", "Zoom")};
    store.playing[1].isUsingMicrophone = true;
    store.playing[1].settings.isPinned = true;
    store.playing[2].settings.outputUID = QStringLiteral("usb");
    store.playing[2].settings.outputName = QStringLiteral("Studio Display Speakers");
    store.playing[2].settings.eq.isOn = true;
    store.playing[2].settings.eq.gains[0] = 4;
    open();
    shoot(section.get(), QStringLiteral("page-appMixer-badges"));
    const auto before = section->rows();
    ASSERT_EQ(before.size(), 3u);

    // A change of one app's volume: same rows, the level shown anew.
    store.playing[0].settings.volume = 0.9f;
    store.emitChanged();
    EXPECT_EQ(section->rows(), before);
    EXPECT_EQ(before[0]->levelText(), QStringLiteral("90%"));
    EXPECT_EQ(before[0]->findChild<QLabel*>(QStringLiteral("mixerRowLevel"))->text(), QStringLiteral("90%"));

    // Shown again (another section and back): the same rows, showing what changed meanwhile.
    section->hide();
    store.playing[1].settings.volume = 1.25f;
    store.emitChanged();
    section->show();
    EXPECT_EQ(section->rows(), before);
    EXPECT_EQ(before[1]->levelText(), QStringLiteral("125%"));
    EXPECT_EQ(store.mixers, 1);

    // An app that leaves takes only its own row.
    store.playing.erase(store.playing.begin() + 1);
    store.emitChanged();
    EXPECT_EQ(section->rows(), (std::vector<MixerAppRow*>{before[0], before[2]}));
    store.s.appOptions.allMuted = true;
    store.emitChanged();
    EXPECT_EQ(before[0]->levelText(), QStringLiteral("Muted"));
    EXPECT_TRUE(before[0]->volumeBar()->isMuted());
}

} // namespace
} // namespace vantrel
