#include "tools/audio_switcher/audio_switcher.h"

#include "tools/command_bar/command_bar.h"

#include "kit/base/main_loop.h"
#include "kit/services/input/media_key_tap.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/vantrel_hud.h"
#include "kit/ui/vantrel_toast.h"
#include "model/navigation/app_navigator.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/devices/session_events.h"
#include "platform/platform.h"
#include "platform/windows/workspace.h"
#include "tools/audio_switcher/dial/volume_dial_host.h"
#include "tools/audio_switcher/engine/saved_device.h"
#include "tools/audio_switcher/engine/serial_queue.h"
#include "tools/audio_switcher/editor/mixer_app_editor.h"
#include "tools/audio_switcher/page/audio_page_views.h"
#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/views/app_mixer_section.h"
#include "tools/audio_switcher/views/audio_menu_items.h"
#include "tools/audio_switcher/views/audio_status_item.h"

#include <QApplication>
#include <QPointer>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kToastSource = QStringLiteral("audioControl");

// The menu-bar item as the store drives it.
class StatusPresenter final : public AudioStatusPresenter {
public:
    explicit StatusPresenter(AudioStatusItem* item) : m_item(item) {}
    void show() override {
        if (m_item) m_item->show();
    }
    void hide() override {
        if (m_item) m_item->hide();
    }
    void refresh() override {
        if (m_item) m_item->refresh();
    }
    void togglePopover() override {
        if (m_item) m_item->togglePopover();
    }
    bool isPopoverShown() const override { return m_item && m_item->popover() && m_item->popover()->isVisible(); }

private:
    QPointer<AudioStatusItem> m_item;
};

AudioSwitcherShortcuts::Route shortcutRoute(AudioRoute route) {
    switch (route) {
    case AudioRoute::output: return AudioSwitcherShortcuts::Route::output;
    case AudioRoute::input: return AudioSwitcherShortcuts::Route::input;
    case AudioRoute::effects: return AudioSwitcherShortcuts::Route::effects;
    }
    return AudioSwitcherShortcuts::Route::output;
}

// The global-shortcut catalogue's view of the store.
class ShortcutsAdapter final : public QObject, public AudioSwitcherShortcuts {
public:
    explicit ShortcutsAdapter(AudioControlStore* store) : QObject(store), m_store(store) {}

    std::optional<KeyCombo> shortcut(const QString& key) const override {
        for (const auto& slot : shortcutSlots(m_store->settings()))
            if (slot.key == key) return slot.combo;
        return std::nullopt;
    }
    void setShortcut(const QString& key, const std::optional<KeyCombo>& combo, bool cleared) override {
        auto s = m_store->settings();
        if (key == QLatin1String("open")) {
            s.openShortcut = combo;
            s.openShortcutCleared = cleared;
        } else if (key == QLatin1String("previous")) {
            s.previousOutputShortcut = combo;
        } else if (key == QLatin1String("muteAll")) {
            s.muteAllShortcut = combo;
            s.muteAllShortcutCleared = !combo;
        } else if (key == QLatin1String("muteApps")) {
            s.appOptions.muteAllAppsShortcut = combo;
        } else if (key == QLatin1String("night")) {
            s.appOptions.nightModeShortcut = combo;
        } else {
            return;
        }
        m_store->setSettings(std::move(s));
    }
    std::vector<Setup> setups() const override {
        std::vector<Setup> out;
        for (const auto& p : m_store->settings().presets) out.push_back({p.id, p.name, p.shortcut});
        return out;
    }
    void setSetupShortcut(const QUuid& setup, const std::optional<KeyCombo>& combo) override {
        auto s = m_store->settings();
        for (auto& p : s.presets)
            if (p.id == setup) p.shortcut = combo;
        m_store->setSettings(std::move(s));
    }
    std::vector<Favorite> favorites() const override {
        std::vector<Favorite> out;
        for (const auto& f : m_store->settings().favorites)
            out.push_back({shortcutRoute(f.route), f.device.uid, m_store->displayName(f.device), f.shortcut});
        return out;
    }
    void setFavoriteShortcut(const QString& routeAndDevice, const std::optional<KeyCombo>& combo) override {
        auto s = m_store->settings();
        for (auto& f : s.favorites)
            if (f.id() == routeAndDevice) f.shortcut = combo;
        m_store->setSettings(std::move(s));
    }
    std::optional<QString> shortcutProblems(const QString& key) const override {
        auto it = m_store->shortcutProblems().find(key);
        return it == m_store->shortcutProblems().end() ? std::nullopt : std::optional<QString>(it->second);
    }
    std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const override {
        return m_store->shortcutProblem(candidate, key);
    }
    void suspendShortcuts() override { m_store->unregisterShortcuts(); }
    void resumeShortcuts() override { m_store->registerShortcuts(); }

private:
    AudioControlStore* m_store;
};

} // namespace

namespace {

VantrelCommand toCommand(const AudioCommand& c) {
    VantrelCommand v;
    v.id = c.id;
    v.title = c.title;
    v.subtitle = c.subtitle;
    v.symbol = c.symbol;
    v.keywords = c.keywords;
    v.shortcut = c.shortcut;
    v.onlyWhenSearched = c.onlyWhenSearched;
    v.run = c.run;
    return v;
}

std::vector<VantrelCommand> toCommands(const std::vector<AudioCommand>& commands) {
    std::vector<VantrelCommand> out;
    out.reserve(commands.size());
    for (const AudioCommand& c : commands) out.push_back(toCommand(c));
    return out;
}

AudioRoute routeOf(AudioCommandPort::Route route) {
    return route == AudioCommandPort::Route::output ? AudioRoute::output : AudioRoute::input;
}

// What the command catalogue lists of Audio Control: its own commands, the
// typed ones, device switches and sound setups.
AudioCommandPort audioCommandPort(QPointer<AudioControlStore> store) {
    AudioCommandPort port;
    port.isOn = [store] { return store && store->settings().isOn; };
    port.micsAreMuted = [store] { return store && store->micsAreMuted(); };
    port.muteAllShortcut = [store]() -> std::optional<KeyCombo> {
        return store ? store->settings().muteAllShortcut : std::nullopt;
    };
    port.toggleMicrophones = [store] {
        if (!store) return;
        if (store->micsAreMuted())
            store->restoreMicrophones();
        else
            store->muteMicrophones();
    };
    port.ownCommands = [store] { return store ? toCommands(store->appCommands()) : std::vector<VantrelCommand>{}; };
    port.typedCommands = [store](const QString& query) {
        return store ? toCommands(store->commands(query)) : std::vector<VantrelCommand>{};
    };
    port.devices = [store](AudioCommandPort::Route route) {
        std::vector<AudioCommandPort::Device> out;
        if (!store) return out;
        for (const AudioDeviceInfo& d : store->snapshot().devicesFor(routeOf(route))) out.push_back({d.uid, d.name});
        return out;
    };
    port.defaultUID = [store](AudioCommandPort::Route route) -> std::optional<QString> {
        if (!store) return std::nullopt;
        const auto& defaults = store->snapshot().defaults;
        const auto it = defaults.find(routeOf(route));
        return it == defaults.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    port.duplicateLabel = [store](const QString& uid) -> std::optional<QString> {
        if (!store) return std::nullopt;
        const auto labels = duplicateNameLabels(store->snapshot().devices);
        const auto it = labels.find(uid);
        return it == labels.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    port.select = [store](const QString& uid, AudioCommandPort::Route route) {
        if (store) store->select(uid, routeOf(route));
    };
    port.presets = [store] {
        std::vector<AudioCommandPort::Preset> out;
        if (!store) return out;
        for (const AudioPreset& p : store->settings().presets) out.push_back({p.id, p.name});
        return out;
    };
    port.applySetup = [store](const QUuid& id) {
        if (!store) return;
        for (const AudioPreset& p : store->settings().presets)
            if (p.id == id) {
                store->applySetup(p, false);
                return;
            }
    };
    return port;
}

} // namespace

std::unique_ptr<QObject> joinAudioSwitcher(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    if (!context.platform || !context.platform->audio || !context.loop) return nullptr;
    Platform& platform = *context.platform;

    auto monitorQueue = std::make_shared<ThreadQueue>(QStringLiteral("com.vantrel.Vantrel.audio-switcher.hal"));
    auto engineQueue = std::make_shared<ThreadQueue>(QStringLiteral("com.vantrel.Vantrel.audio-switcher.apps"));
    auto routeQueue = std::make_shared<ThreadQueue>(QStringLiteral("com.vantrel.Vantrel.audio-switcher.routes"));
    auto micQueue = std::make_shared<ThreadQueue>(QStringLiteral("com.vantrel.Vantrel.audio-switcher.mics"));

    AudioControlStore::Environment env;
    env.hardware = platform.audio;
    env.loop = context.loop;
    env.defaults = platform.defaults;
    env.monitorQueue = monitorQueue.get();
    env.engineQueue = engineQueue.get();
    env.routeQueue = routeQueue.get();
    env.micQueue = micQueue.get();
    env.ownedQueues = {monitorQueue, engineQueue, routeQueue, micQueue};
    env.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    env.permissions = platform.permissions;
    env.hotKeys = context.hotKeys;
    env.shortcuts = context.shortcuts;
    env.workspace = platform.workspace;
    env.responsible = platform.responsibleProcess;
    env.launch = platform.launchServices;
    env.ownPID = std::int32_t(::getpid());
    auto toast = context.toast;
    env.toast = [toast](const AudioToast& message) {
        VantrelToast* shared = toast ? toast() : nullptr;
        if (!shared) return;
        std::optional<ToastAction> action;
        if (message.actionTitle && message.action) action = ToastAction{*message.actionTitle, message.action};
        shared->show({message.text, message.symbol, action, {}},
                     message.important ? ToastPriority::important : ToastPriority::normal, kToastSource, false);
    };
    env.withdrawToasts = [toast] {
        if (VantrelToast* shared = toast ? toast() : nullptr) shared->withdraw(kToastSource);
    };

    env.settingsPanes = platform.settingsPanes;
    env.hotCorners = platform.hotCorners;
    env.midi = platform.midi;
    // No other tool takes the media keys yet, so the tap lives with the store.
    std::unique_ptr<MediaKeyTap> mediaKeys;
    if (platform.eventTaps) mediaKeys = std::make_unique<MediaKeyTap>(*platform.eventTaps);
    env.mediaKeys = mediaKeys.get();
    const bool hasScreen = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    std::shared_ptr<VantrelHUD> hud;
    if (hasScreen) {
        hud = std::make_shared<VantrelHUD>(*context.loop);
        env.hud = [hud](const AudioHud& shown) {
            HudRequest request;
            request.title = shown.title;
            request.symbol = shown.symbol;
            request.tint = DynamicColor{toneColor(Tone::primary, ColorScheme::light), toneColor(Tone::primary, ColorScheme::dark)};
            request.detail = shown.detail;
            request.level = shown.level;
            request.levelTint = brand::accentColor();
            request.duration = shown.duration;
            hud->show(request);
        };
    }

    // The menu-bar item exists only where there is a screen to put it on.
    AudioStatusItem* item = nullptr;
    std::unique_ptr<StatusPresenter> presenter;
    if (hasScreen) {
        item = new AudioStatusItem();
        presenter = std::make_unique<StatusPresenter>(item);
        env.status = presenter.get();
    }
    auto store = std::make_unique<AudioControlStore>(std::move(env));
    AudioControlStore* s = store.get();
    // The tap and the HUD outlive the store's last use of them.
    QObject::connect(s, &QObject::destroyed, [keys = mediaKeys.release(), hud] { delete keys; });
    if (hasScreen && platform.pointer && platform.displays) {
        auto dial = makeAudioDialControl(platform, *context.loop);
        s->setDialControl(dial.get());
        QObject::connect(s, &QObject::destroyed, [d = dial.release()] { delete d; });
    }
    AudioControlStore::ViewFactories views;
    views.panel = [](AudioSwitcherStore& st) { return makeAudioPanel(st, nullptr); };
    views.appEditor = [](AudioSwitcherStore& st, const MixerApp& app) { return makeAudioAppEditor(st, app, nullptr); };
    views.volumeBar = [](AudioSwitcherStore& st, const MixerApp& app, bool muted) {
        return makeAudioVolumeBar(st, app, muted, nullptr);
    };
    views.problemRow = [](AudioSwitcherStore& st, const AppAudioProblem& problem) {
        return makeAudioProblemRow(st, problem, nullptr);
    };
    s->setViewFactories(std::move(views));
    AppNavigator* navigator = context.navigator;
    s->openPageAction = [navigator] {
        if (navigator) navigator->post(SidebarItem::tool(ToolID::audioSwitcher));
    };
    if (item) {
        item->setParent(s);
        item->setStore(s);
        item->refresh();
        // The presenter lives as long as the store.
        QObject::connect(s, &QObject::destroyed, [p = presenter.release()] { delete p; });
    }
    s->otherToolShortcuts = [shortcuts = context.shortcuts] {
        std::vector<LabelledCombo> out;
        if (!shortcuts) return out;
        for (auto& entry : shortcuts->labelledShortcuts(QStringLiteral("Audio Control")))
            if (!entry.label.startsWith(QLatin1String("Audio Control"))) out.push_back(std::move(entry));
        return out;
    };

    // Wake, screens waking and launched apps.
    if (platform.sessionEvents) {
        SessionEvents* events = platform.sessionEvents;
        std::vector<SessionObserverToken> tokens;
        for (SessionEvent event : {SessionEvent::didWake, SessionEvent::screensDidWake, SessionEvent::sessionBecameActive})
            tokens.push_back(events->observe(event, [s] { s->systemDidWake(); }));
        QObject::connect(s, &QObject::destroyed, [events, tokens] {
            for (auto token : tokens) events->removeObserver(token);
        });
    }
    if (platform.workspace) {
        Workspace* workspace = platform.workspace;
        const WorkspaceObserverId id = workspace->observeApps([s](AppLifecycleEvent event, const WorkspaceApp& app) {
            if (event != AppLifecycleEvent::launched) return;
            s->applySetupsForLaunchedApp(app.bundleIdentifier.isEmpty() ? std::nullopt
                                                                        : std::optional<QString>(app.bundleIdentifier));
        });
        QObject::connect(s, &QObject::destroyed, [workspace, id] { workspace->removeAppObserver(id); });
    }
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, s, [s] { s->willTerminate(); });

    ToolHooks hooks;
    switchBySettings(hooks, s);
    hooks.micStatusText = [s] { return s->micStatusText(); };
    hooks.allAppsMuted = [s] { return s->settings().appOptions.allMuted; };
    hooks.nightMode = [s] { return s->settings().appOptions.nightMode; };
    seam.join(ToolID::audioSwitcher, std::move(hooks), s);

    // The page's section is remembered in the app's defaults.
    AudioControlPageState::shared().setDefaults(platform.defaults);
    QPointer<AudioControlStore> weakStore(s);
    Alerts* alerts = platform.alerts;
    seam.setPage(ToolID::audioSwitcher, [weakStore, navigator, alerts]() -> QWidget* {
        if (!weakStore) return nullptr;
        ViewEnvironment environment;
        environment.openPage = [navigator](ToolID tool) {
            if (navigator) navigator->post(SidebarItem::tool(tool));
        };
        return makeAudioPage(*weakStore, environment, nullptr, alerts);
    });
    seam.setMenuItems(ToolID::audioSwitcher, [s, item] { return audioMenuItems(*s, item); });
    seam.addLinkHost(ToolID::audioSwitcher, QStringLiteral("audio"), [s](const QString& link) { s->handleLink(link); });

    AudioControlSource source;
    source.store = s;
    source.isOn = [s] { return s->settings().isOn; };
    source.snapshot = [s] { return s->snapshot(); };
    source.displayName = [s](const AudioDeviceInfo& device) { return s->displayName(device); };
    source.nudgeFrontAppVolume = [weakStore](double step) { return weakStore && weakStore->nudgeFrontAppVolume(float(step)); };
    source.cycleOutput = [weakStore](int step) {
        if (weakStore) weakStore->cycleOutput(step);
    };
    seam.provide<AudioControlSource>(ToolID::audioSwitcher, source);
    seam.provide<AudioCommandPort>(ToolID::audioSwitcher, audioCommandPort(weakStore));

    if (context.shortcutStores) {
        QPointer<ShortcutsAdapter> adapter(new ShortcutsAdapter(s));
        context.shortcutStores->setAudioSwitcher([adapter]() -> AudioSwitcherShortcuts* { return adapter.data(); });
    }
    return store;
}

} // namespace vantrel
