#pragma once

// The Battery Care page's activity cards (what uses the battery, agents,
// developer tools, iPhones and iPads) and its settings blocks (schedules,
// unattended changes, alerts, the menu bar, developers and agents). Each
// view reads the store on every change; what it shows is decided by the
// plain functions below, which tests call without a window.

#include "platform/power/power_sources.h"
#include "tools/battery_care/battery_care.h"
#include "tools/battery_care/services/energy.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QDateTime;
class QVBoxLayout;
class QWidget;

namespace vantrel {

class BatteryCareStore;
struct BatterySchedule;
struct MobileBattery;

// What the cards need of the rest of the app. Unset entries fall back to
// this process's own view of the machine (see each).
struct BatteryPartsServices {
    // The app's page for AI agents and automation.
    std::function<void()> openAgentsPage;
    // Unset: the link ~/.local/bin/vantrel leads to this app's executable.
    std::function<bool()> commandIsInstalled;
    // None on success, else the failure to show. Unset: links ~/.local/bin/vantrel here.
    std::function<std::optional<QString>()> installCommand;
    // Unset: that link when it leads here, else /usr/local/bin/vantrel when it does, else the executable.
    std::function<QString()> commandPath;
    // Unset: the desktop clipboard.
    std::function<void(const QString&)> copyText;
    // Labels of the weekday toggles, Sunday first; empty: the locale's narrow names.
    QStringList dayNames;
};

// Adds the cards to the page's two tabs: the activity cards at the end of
// the Battery tab, the schedule and unattended-changes blocks at the top of
// the settings tab and the rest at its end.
void addBatteryPageParts(BatteryCareStore& store, QVBoxLayout* useTab, QVBoxLayout* settingsTab,
                         const BatteryPartsServices& services);

QWidget* makeEnergyCard(BatteryCareStore& store);
QWidget* makeAgentsCard(BatteryCareStore& store);
QWidget* makeDevToolsCard(BatteryCareStore& store);
QWidget* makeDevicesBlock(BatteryCareStore& store);
QWidget* makeScheduleBlock(BatteryCareStore& store, const BatteryPartsServices& services);
QWidget* makeUnattendedChangesBlock(BatteryCareStore& store);
QWidget* makeBatteryAlertsBlock(BatteryCareStore& store);
QWidget* makeBatteryMenuBarBlock(BatteryCareStore& store);
QWidget* makeBatteryAutomationCard(BatteryCareStore& store, const BatteryPartsServices& services);

// --- what the energy card shows ---
// App and system groups, favourites first, then by watts; filtered by the
// query; cut to eight unless `showsAll` or a query is given.
std::vector<EnergyGroup> visibleEnergyGroups(const BatteryCareStore& store, const QString& query, bool showsAll);
int listedEnergyGroupCount(const BatteryCareStore& store);
// Case- and diacritic-insensitive containment.
bool nameMatches(const QString& name, const QString& query);
// The battery's full energy in watt-hours (a voltage below 10 V counts as 10 V); none when not above 0.
std::optional<double> batteryWattHours(const std::optional<BatteryState>& state);
// "%.1f%%/hr" from 0.1, else "Idle"; `high` from 5.0.
QString energyRateText(const std::optional<BatteryState>& state, double watts, bool* high = nullptr);

// --- agents and developer tools ---
QString agentName(AgentKind kind);
QString agentStatusText(const AgentSession& session, double now);
// "%.1f% of the battery so far", or none below 0.1.
std::optional<QString> agentShareText(const AgentSession& session, const std::optional<BatteryState>& state);
// The agent's group: the first whose roots begin with the session's id.
std::optional<EnergyGroup> agentGroup(const BatteryCareStore& store, const AgentSession& session);
QString devToolsSubtitle(ThermalState thermal);
QString devToolSymbol(const EnergyGroup& group);
QString devToolVerb(const EnergyGroup& group);
QString devToolDescription(const EnergyGroup& group);
QString devToolDrawText(const std::optional<BatteryState>& state, double watts);

// --- unattended changes and the automation card ---
QString unattendedOriginTitle(ChargeOrigin origin);
// The actions an origin's row can offer, in declaration order.
std::vector<ChargeAction> unattendedCandidates(ChargeOrigin origin);
// The titles of the allowed candidates joined with ", ", or "Not allowed".
QString unattendedDetail(const std::optional<HelperStatus>& status, ChargeOrigin origin);
// "The vantrel command: …" / "AI agents (MCP): …".
QString allowedChangesLine(const std::optional<HelperStatus>& status, ChargeOrigin origin);

enum class AgentClient { claude, codex, cursor };
QString rawValue(AgentClient client);
std::optional<AgentClient> agentClientFromRaw(const QString& raw);
QString agentClientLabel(AgentClient client);
QString shellQuoted(const QString& path);
QString jsonQuoted(const QString& path);
QString sampleCommands(const std::optional<BatteryState>& state);
QString mcpSnippet(AgentClient client, const QString& commandPath);
QString hookDescription(AgentClient client);
QString hookSnippet(AgentClient client, const QString& commandPath);
QString agentActionLabel(const QString& action);
QString relativeDateText(const QDateTime& date, const QDateTime& now);
// This process's own view of the `vantrel` command (the fallbacks of the services).
QString defaultCommandPath();
bool defaultCommandIsInstalled();
std::optional<QString> defaultInstallCommand();

// --- schedules, alerts, devices ---
ChargeActions scheduleChargeActions(const std::vector<BatterySchedule>& schedules);
bool schedulesNeedApproval(const BatteryCareStore& store);
bool tripsNeedApproval(const BatteryCareStore& store);
QString deviceDetail(const MobileBattery& device);
QString deviceSymbol(const MobileBattery& device);
QString menuBarShowsLabel(MenuBarShows shows);
// Whether the page shows the iPhone and iPad block.
bool showsDevicesBlock(const BatteryCareStore& store);

} // namespace vantrel
