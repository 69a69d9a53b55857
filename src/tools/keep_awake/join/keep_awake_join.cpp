#include "tools/keep_awake/keep_awake.h"

#include "kit/base/main_loop.h"
#include "kit/ui/vantrel_toast.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/core/places.h"
#include "platform/platform.h"
#include "tools/battery_care/battery_care.h"
#include "tools/keep_awake/engine/keep_awake_store.h"
#include "tools/keep_awake/engine/lid_helper.h"
#include "tools/keep_awake/engine/session_window.h"
#include "kit/base/checked_file.h"
#include "kit/ui/app_chooser.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/permissions/system_permissions.h"
#include "platform/system/workspace_notices.h"
#include "platform/windows/window_server.h"
#include "tools/keep_awake/page/keep_awake_page.h"
#include "tools/keep_awake/page/keep_awake_page_state.h"
#include "tools/keep_awake/page/sleep_countdown_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace vantrel {

namespace {

// Lid-closed mode through Battery Care's helper client while Battery Care
// runs; reads as absent otherwise.
class BatteryCareLidHelper final : public LidHelper {
public:
    BatteryCareLidHelper(QPointer<ToolSeam> seam, const SystemPermissions* permissions) : m_seam(seam), m_absent(permissions) {}
    void setLidAwake(bool on, ChargeOrigin origin, bool mayAsk, std::function<void(bool)> done) override {
        if (const BatteryCareLidPort* p = port()) return p->setLidAwake(on, origin, mayAsk, std::move(done));
        m_absent.setLidAwake(on, origin, mayAsk, std::move(done));
    }
    bool lastNeededAdministrator() const override {
        const BatteryCareLidPort* p = port();
        return p ? p->lastNeededAdministrator() : false;
    }
    std::optional<QString> lastProblem() const override {
        const BatteryCareLidPort* p = port();
        return p ? p->lastProblem() : std::nullopt;
    }
    void dropConnection() override {
        if (const BatteryCareLidPort* p = port()) p->dropConnection();
    }
    BatteryHelperInstallState installState() const override {
        const BatteryCareLidPort* p = port();
        return p ? p->installState() : m_absent.installState();
    }
    std::optional<QString> install() override {
        const BatteryCareLidPort* p = port();
        return p ? p->install() : m_absent.install();
    }

private:
    const BatteryCareLidPort* port() const {
        const BatteryCareLidPort* p = m_seam ? m_seam->find<BatteryCareLidPort>() : nullptr;
        if (p && p != m_registered && p->setOnInterrupted) {
            m_registered = p;
            std::weak_ptr<bool> alive = m_alive;
            p->setOnInterrupted([this, alive] {
                if (alive.lock() && onInterrupted) onInterrupted();
            });
        }
        return p;
    }
    QPointer<ToolSeam> m_seam;
    AbsentLidHelper m_absent;
    mutable const BatteryCareLidPort* m_registered = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

KeepAwakeSource keepAwakeSource(KeepAwakeStore& store) {
    KeepAwakeStore* s = &store;
    KeepAwakeSource source;
    source.store = s;
    source.isOn = [s] { return s->isOn(); };
    source.holdSummary = [s] { return s->holdSummary(); };
    source.activeHolds = [s] {
        std::vector<KeepAwakeSource::Hold> out;
        for (auto hold : s->activeHolds()) out.push_back(static_cast<KeepAwakeSource::Hold>(hold));
        return out;
    };
    source.pendingSleep = [s] { return s->pendingSleep().has_value(); };
    source.aiSessions = [s] { return s->aiSessions(); };
    source.aiWatchCount = [s] { return int(s->aiWatches().size()); };
    source.shortcut = [s] { return s->shortcutProblem() ? std::nullopt : s->settings().shortcut; };
    source.defaultMinutes = [s] { return s->settings().defaultMinutes; };
    source.turnOff = [s] { s->turnOff(); };
    source.startManual = [s](std::optional<int> minutes) { s->startManual(minutes); };
    source.cancelPendingSleep = [s] {
        s->cancelPendingSleep(KeepAwakeSleepGuard::Ending::of(KeepAwakeSleepGuard::Ending::Kind::cancelledByYou));
    };
    source.stopManualSession = [s] { s->stopManualSession(); };
    source.stopAIWatching = [s] { s->stopAIWatching(); };
    source.dismissApps = [s] { s->dismissApps(); };
    source.isWatching = [s](const QString& id) { return s->isWatching(id); };
    source.watch = [s](const AISession& session) { s->watch(session); };
    source.stopWatching = [s](const QString& id) { s->stopWatching(id); };
    return source;
}

std::unique_ptr<QObject> joinKeepAwake(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    Platform* platform = context.platform;
    KeepAwakeStore::Dependencies deps;
    deps.loop = context.loop;
    deps.hotKeys = context.hotKeys;
    deps.notifier = context.notifier;
    deps.threaded = true;
    deps.ownPid = std::int32_t(QCoreApplication::applicationPid());
    deps.home = QDir::homePath();
    if (platform) {
        deps.defaults = platform->defaults;
        deps.power = platform->power;
        deps.workspace = platform->workspace;
        deps.session = platform->sessionEvents;
        deps.processes = platform->processTable;
        if (platform->places) deps.home = platform->places->path(Place::home);
        deps.ownedLidHelper = std::make_shared<BatteryCareLidHelper>(QPointer<ToolSeam>(&seam), platform->permissions);
    }
    QPointer<ToolSeam> weakSeam(&seam);
    deps.batteryCare = [weakSeam]() -> const BatteryCareLink* {
        return weakSeam ? weakSeam->find<BatteryCareLink>() : nullptr;
    };
    deps.showSessions = [] { KeepAwakePageState::shared().setSection(KeepAwakePageSection::aiSessions); };

    if (platform) KeepAwakePageState::shared().setDefaults(platform->defaults);
    const QString home = deps.home;
    auto store = std::make_unique<KeepAwakeStore>(std::move(deps));
    KeepAwakeStore* s = store.get();
    SleepCountdownPanel::Surroundings around;
    around.loop = context.loop;
    if (platform) {
        around.windows = platform->windowServer;
        if (WorkspaceNotices* notices = platform->workspaceNotices)
            around.reduceMotion = [notices] { return notices->reduceMotion(); };
    }
    SleepCountdownPanel::attach(s->countdown(), std::move(around));

    ToolHooks hooks;
    hooks.isOn = [s] { return s->isOn(); };
    hooks.setOn = [s](bool on) {
        if (on) s->startManual(s->settings().defaultMinutes);
        else s->turnOff();
    };
    hooks.holdSummary = [s] { return s->holdSummary(); };
    hooks.holdProblem = [s] { return s->holdProblem(); };
    QuickActionHooks awake;
    awake.shortcut = [s] { return s->settings().shortcut; };
    awake.isActive = [s] { return s->isOn(); };
    awake.start = [s] { s->startManual(s->settings().defaultMinutes); };
    awake.stop = [s] { s->turnOff(); };
    hooks.quickActions[QStringLiteral("awake")] = std::move(awake);
    seam.join(ToolID::keepAwake, std::move(hooks), s);

    if (context.shortcutStores) {
        QPointer<KeepAwakeStore> weak(s);
        context.shortcutStores->setFixed(FixedStoreKind::keepAwake, [weak]() -> FixedShortcutStore* { return weak.data(); });
    }
    // Showing a session's window (its toasts come from "aiSessions").
    SessionWindowShower::Services shower;
    shower.loop = context.loop;
    shower.home = home;
    if (platform) {
        shower.processes = platform->processTable;
        shower.workspace = platform->workspace;
        shower.accessibility = platform->accessibility;
        shower.windowServer = platform->windowServer;
        shower.permissions = platform->permissions;
        WindowServer* windows = platform->windowServer;
        shower.open = [windows](const QUrl& url, const QString&) { return windows && windows->openURL(url); };
        shower.infoPlist = [](const QString& appPath) {
            auto bytes = readOutsideFile(appPath + QStringLiteral("/Contents/Info.plist"), 1 << 20, FollowLinks::yes);
            return bytes ? bytes.value() : QByteArray();
        };
    }
    auto toast = context.toast;
    shower.toast = [toast](const QString& message) {
        if (VantrelToast* shared = toast ? toast() : nullptr)
            shared->show({message, QStringLiteral("exclamationmark.bubble"), std::nullopt, {}}, ToastPriority::normal,
                         QStringLiteral("aiSessions"), false);
    };
    auto show = std::make_shared<SessionWindowShower>(std::move(shower));
    KeepAwakeSource source = keepAwakeSource(*s);
    source.showSession = [show](const AISession& session) { show->show(session); };
    seam.provide(ToolID::keepAwake, source);
    AgentNoticeSetting notices;
    notices.store = s;
    notices.isOn = [s] { return s->settings().tellsWhenAgentsNeedYou; };
    notices.setOn = [s](bool on) { s->setTellsWhenAgentsNeedYou(on); };
    seam.provide(ToolID::keepAwake, notices);
    KeepAwakePageServices services;
    services.showSession = source.showSession;
    if (platform && platform->permissions) {
        SystemPermissions* permissions = platform->permissions;
        services.accessibilityAllowed = [permissions] { return permissions->isAccessibilityTrusted(); };
    }
    if (PermissionCenter* centre = context.permissions) {
        QPointer<PermissionCenter> pc(centre);
        services.permissionSource = centre;
        services.accessibilityAllowed = [pc] {
            return pc && pc->state(AppPermission::accessibility) == PermissionState::allowed;
        };
        services.notificationsAllowed = [pc]() -> std::optional<bool> {
            if (!pc) return std::nullopt;
            switch (pc->state(AppPermission::notifications)) {
            case PermissionState::allowed: return true;
            case PermissionState::denied: return false;
            default: return std::nullopt;
            }
        };
        // Asks for the right to post events, and opens the pane once it was refused.
        services.openAccessibilitySettings = [pc] {
            if (pc) pc->request(AppPermission::accessibility);
        };
        services.openNotificationSettings = [pc] {
            if (pc) pc->openSettings(AppPermission::notifications);
        };
        services.openBatteryCare = [pc] {
            if (pc) pc->openSettings(AppPermission::batteryHelper);
        };
    }
    if (platform && platform->chargeHelper) {
        ChargeHelperService* helper = platform->chargeHelper;
        services.openLoginItems = [helper] { helper->openLoginItems(); };
    }
    if (AppSettingsStore* settings = context.appSettings) {
        QPointer<AppSettingsStore> guard(settings);
        services.environment.appSettings = FavouritesAccess{[guard](ToolID tool) { return guard && guard->isFavourite(tool); },
                                                            [guard](ToolID tool) {
                                                                if (guard) guard->toggleFavourite(tool);
                                                            },
                                                            QPointer<QObject>(settings)};
    }
    if (platform) services.layouts = platform->keyboardLayouts;
    if (platform && platform->places) {
        const QString applications = platform->places->path(Place::applications);
        services.chooseApps = [applications] { return chooseAppBundleIDs(applications, true); };
    }
    ShortcutRegistry* owners = context.shortcuts;
    services.validateShortcut = [owners](const KeyCombo& combo) -> std::optional<QString> {
        if (!owners) return combo.typingProblem();
        return owners->problem(combo, {}, QStringLiteral("Keep Awake"));
    };
    seam.setPage(ToolID::keepAwake, [s, services] { return makeKeepAwakePage(*s, services); });
    return store;
}

} // namespace vantrel
