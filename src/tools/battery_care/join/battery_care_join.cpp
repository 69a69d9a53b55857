#include "tools/battery_care/battery_care.h"

#include "tools/command_bar/command_bar.h"

#include "kit/services/files/app_folders.h"
#include "kit/ui/vantrel_notifier.h"
#include "model/navigation/app_navigator.h"
#include "model/navigation/sidebar_item.h"
#include "model/permissions/permission_center.h"
#include "model/seam/tool_seam.h"
#include "tools/battery_care/services/mobile_device_watcher.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/platform.h"
#include "platform/process/process_table.h"
#include "tools/battery_care/page/battery_care_page.h"
#include "tools/battery_care/services/helper_transport.h"
#include "tools/battery_care/store/battery_care_store.h"
#include "tools/keep_awake/keep_awake.h"

#include <QPointer>
#include <QSysInfo>

namespace vantrel {

namespace {

BatteryHelperInstallState installState(BatteryHelperClient::InstallState s) {
    switch (s) {
    case BatteryHelperClient::InstallState::notInstalled: return BatteryHelperInstallState::notInstalled;
    case BatteryHelperClient::InstallState::needsApproval: return BatteryHelperInstallState::needsApproval;
    case BatteryHelperClient::InstallState::installed: return BatteryHelperInstallState::installed;
    case BatteryHelperClient::InstallState::needsUpdate: return BatteryHelperInstallState::needsUpdate;
    }
    return BatteryHelperInstallState::notInstalled;
}

} // namespace

std::unique_ptr<QObject> joinBatteryCare(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    Platform* platform = context.platform;
    BatteryCareStore::Dependencies deps;
    deps.loop = context.loop;
    if (platform) {
        deps.defaults = platform->defaults;
        deps.power = platform->power;
        deps.alerts = platform->alerts;
        deps.service = platform->chargeHelper;
        deps.workspace = platform->workspace;
        deps.processes = platform->processes;
        // Pausing and resuming energy groups: sent on the desktop, recorded on the simulated Mac.
        if (ProcessTable* table = platform->processTable)
            deps.signalProcess = [table](std::int32_t pid, int signal) { table->sendSignal(pid, signal); };
        if (platform->mobileDevices && context.loop) deps.mobile = mobileDeviceWatching(*platform->mobileDevices, *context.loop);
        deps.calendar = platform->calendar;
        if (platform->chargeHelper && platform->chargeAuthorizations && context.loop) {
            const QString bundleID =
                context.folders && context.folders->bundleID() ? *context.folders->bundleID() : chargeBundleIdentifier();
            deps.client = std::make_unique<BatteryHelperClient>(
                *context.loop, *platform->chargeHelper, *platform->chargeAuthorizations,
                std::make_unique<SocketHelperTransport>(*context.loop, *platform->chargeHelper), bundleID,
                QStringLiteral(VANTREL_APP_BUILD));
        }
    }
    if (context.folders) deps.supportFolder = context.folders->applicationSupport();
    if (VantrelNotifier* notifier = context.notifier) {
        deps.notify = [notifier](const QString& id, const QString& title, const QString& body) {
            const QString prefix = QStringLiteral("vantrel.batteryCare.alert.");
            notifier->install();
            notifier->post(ToolID::batteryCare, title, body, QStringLiteral("alert"), id.mid(prefix.size()), true);
        };
    }
    AppNavigator* navigator = context.navigator;
    deps.bringToFront = [navigator] {
        if (navigator) navigator->openMainWindow();
    };

    auto store = std::make_unique<BatteryCareStore>(std::move(deps));
    BatteryCareStore* s = store.get();
    const bool hasBattery = s->state().has_value();

    ToolHooks hooks;
    hooks.helperState = [s] { return installState(s->helperState()); };
    hooks.hasLegacyHelper = [s] { return s->legacy().has_value(); };
    hooks.batteryPercent = [s]() -> std::optional<int> {
        if (!s->state()) return std::nullopt;
        return int(std::clamp<std::int64_t>(s->state()->percent, 0, 100));
    };
    hooks.batteryStatusLine = [s] { return s->statusLine(); };
    seam.join(ToolID::batteryCare, std::move(hooks), s);
    (void)hasBattery;

    // Keep Awake keeps the setting for agent notices. Looked up when asked,
    // so it reads as off once Keep Awake is gone.
    QPointer<ToolSeam> weakSeam(&seam);
    auto notices = [weakSeam]() -> const AgentNoticeSetting* {
        return weakSeam ? weakSeam->find<AgentNoticeSetting>() : nullptr;
    };
    s->tellsWhenAgentsFinish = [notices] {
        const AgentNoticeSetting* n = notices();
        return n && n->isOn && n->isOn();
    };
    s->setTellsWhenAgentsFinish = [notices](bool on) {
        if (const AgentNoticeSetting* n = notices(); n && n->setOn) n->setOn(on);
    };
    s->tellsWhenAgentsFinishChanges = [notices]() -> QObject* {
        const AgentNoticeSetting* n = notices();
        return n ? n->store.data() : nullptr;
    };

    if (PermissionCenter* permissions = context.permissions) {
        QPointer<BatteryCareStore> weak(s);
        permissions->openBatteryCare = [navigator] {
            if (navigator) navigator->post(SidebarItem::tool(ToolID::batteryCare));
        };
        permissions->batteryHelperState = [weak] {
            return weak ? installState(weak->helperState()) : BatteryHelperInstallState::notInstalled;
        };
    }

    BatteryCarePageServices pageServices;
    if (platform && platform->chargeHelper) {
        ChargeHelperService* service = platform->chargeHelper;
        pageServices.openLoginItems = [service] { service->openLoginItems(); };
    }
    pageServices.parts.openAgentsPage = [navigator] {
        if (navigator) navigator->post(SidebarItem::agents());
    };
    if (platform) {
        pageServices.savePanel = platform->savePanel;
        pageServices.alerts = platform->alerts;
    }
    pageServices.hostName = QSysInfo::machineHostName();
    seam.setPage(ToolID::batteryCare, [s, pageServices] { return makeBatteryCarePage(*s, pageServices); });

    seam.addLinkHost(ToolID::batteryCare, QStringLiteral("battery"), [weak = QPointer<BatteryCareStore>(s)](const QString& link) {
        if (weak) weak->handleBatteryLink(link, ChargeOrigin::link);
    });
    seam.addLinkHost(ToolID::batteryCare, QStringLiteral("notify"), [weak = QPointer<BatteryCareStore>(s)](const QString& link) {
        if (weak) weak->notifyLink(link);
    });

    BatterySource battery;
    battery.hasHelperStatus = [s] { return s->helper().has_value(); };
    battery.helperInstalled = [s] { return s->helperState() == BatteryHelperClient::InstallState::installed; };
    battery.refreshHelperStatus = [s](std::function<void()> done) { s->refreshHelperStatus(std::move(done)); };
    battery.policyAllows = [s](ChargeOrigin origin, ChargeAction action) {
        return s->helper() && s->helper()->policy.allows(origin, {action});
    };
    battery.allowsAgentAction = [s](const QString& action, ChargeOrigin origin) { return s->isAllowed(action, origin); };
    battery.runLink = [s](const QString& link, ChargeOrigin origin) { s->handleBatteryLink(link, origin); };
    battery.logAgentAction = [s](const AgentAction& action) { s->logAgentAction(action); };
    seam.provide(ToolID::batteryCare, battery);

    // The command bar's top-up command; it follows the flag at search time.
    QPointer<BatteryCareStore> weakCare(s);
    BatteryCommandPort commands;
    commands.topUpSet = [weakCare] { return weakCare && weakCare->settings().charge.topUp; };
    commands.topUp = [weakCare] {
        if (weakCare) weakCare->topUp();
    };
    commands.cancelTopUp = [weakCare] {
        if (!weakCare) return;
        BatteryCareSettings next = weakCare->settings();
        next.charge.topUp = false;
        weakCare->setSettings(next);
    };
    seam.provide(ToolID::batteryCare, commands);

    BatteryCareSource source;
    source.store = s;
    source.state = [s] { return s->state(); };
    source.statusLine = [s] { return s->statusLine(); };
    source.helperState = [s] { return installState(s->helperState()); };
    source.helperChargingStopped = [s]() -> std::optional<bool> {
        return s->helper() ? std::optional<bool>(s->helper()->chargingStopped) : std::nullopt;
    };
    source.canRunOnBattery = [s]() -> std::optional<bool> {
        return s->helper() ? std::optional<bool>(s->helper()->canRunOnBattery) : std::nullopt;
    };
    source.menuBarShows = [s] { return s->settings().menuBarShows; };
    source.chargeLimitOn = [s] { return s->settings().charge.isOn; };
    source.chargeLimit = [s] { return int(s->settings().charge.limit); };
    source.topUpOn = [s] { return s->settings().charge.topUp; };
    source.setLimitOn = [s](bool on) {
        BatteryCareSettings next = s->settings();
        next.charge.isOn = on;
        s->setSettings(next);
    };
    source.setLimit = [s](int limit) {
        BatteryCareSettings next = s->settings();
        next.charge.limit = limit;
        s->setSettings(next);
    };
    source.topUp = [s] { s->topUp(); };
    source.cancelTopUp = [s] {
        BatteryCareSettings next = s->settings();
        next.charge.topUp = false;
        s->setSettings(next);
    };
    source.confirmRunDown = [s] { s->confirmRunDown(); };
    source.groups = [s] { return s->groups(); };
    source.useLinkQuestion = [s](std::function<bool()> mayAsk, BatteryCareSource::AskLink ask) {
        s->setLinkQuestion({std::move(mayAsk), std::move(ask)});
    };
    seam.provide(ToolID::batteryCare, source);

    // Keep Awake's lid-closed mode and its list of holds.
    BatteryCareLink link;
    link.policyAllows = [s](ChargeOrigin origin, const std::set<ChargeAction>& actions) {
        return s->helper() && s->helper()->policy.allows(origin, actions);
    };
    link.setAutomationPermission = [s](ChargeOrigin origin, const std::set<ChargeAction>& actions, bool allowed,
                                       std::function<void(bool, bool)> done) {
        QPointer<BatteryCareStore> weak(s);
        s->setAutomationPermission(origin, actions, allowed, false, [weak, done](bool ok) {
            if (done) done(ok, weak && weak->helperNeedsAdministrator());
        });
    };
    link.holdKeys = [s] { return s->holdKeys(); };
    seam.provide(ToolID::batteryCare, link);

    if (BatteryHelperClient* client = s->client()) {
        BatteryCareLidPort lid;
        lid.setLidAwake = [client](bool on, ChargeOrigin origin, bool mayAsk, std::function<void(bool)> done) {
            client->setLidAwake(on, origin, mayAsk, std::move(done));
        };
        lid.lastNeededAdministrator = [client] { return client->lastNeededAdministrator(); };
        lid.lastProblem = [client] { return client->lastProblem(); };
        lid.dropConnection = [client] { client->dropConnection(); };
        lid.installState = [s] { return installState(s->helperState()); };
        lid.install = [client]() -> std::optional<QString> {
            std::optional<QString> problem;
            client->install([&problem](std::optional<QString> p) { problem = std::move(p); });
            return problem;
        };
        lid.setOnInterrupted = [s](std::function<void()> handler) { s->lidInterrupted = std::move(handler); };
        seam.provide(ToolID::batteryCare, lid);
    }
    return store;
}

} // namespace vantrel
