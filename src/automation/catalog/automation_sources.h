#pragma once

// What the automation catalogue reads of and asks from the tool stores. A
// store fills its part when it is created; a part left unset means the tool
// is not there, and the catalogue entries that need it are left out, like
// those of held-back tools.

#include "automation/links/charge_origin.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class WindowServer;
struct RunningApplication;

// One command of the command catalogue, as agents may run it.
struct AutomationCommand {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QStringList keywords;
    std::optional<QString> notchPanel; // a notch hub section to open instead of `run`
    std::function<void()> run;
};

struct CommandSource {
    // The command catalogue's commands, in its order.
    std::function<std::vector<AutomationCommand>()> commands;
    // The command catalogue's match score; none when the title does not match.
    std::function<std::optional<double>(const QString& title, const QStringList& keywords, const QString& query)>
        matchScore;
    bool isSet() const { return bool(commands); }
};

// One item of Disk Cleanup's basket.
struct BasketEntry {
    QString path;
    std::int64_t bytes = 0;
    QString group;
    QString reason;
    bool operator==(const BasketEntry&) const = default;
};

struct CleanupBasketSource {
    std::function<std::vector<BasketEntry>()> items;
    // Moves the items to the Trash (recording a History entry), takes the
    // moved ones out of the basket and then calls `done`.
    std::function<void(const std::vector<BasketEntry>& items, std::function<void()> done)> moveToTrash;
    bool isSet() const { return items && moveToTrash; }
};

enum class AIAgent : std::uint8_t { claude, codex, gemini };

struct AILimitReading {
    QString title;
    double percent = 0;
    std::optional<QDateTime> resetsAt;
};

// One row of the Claude Code usage summary.
struct ClaudeUsageRow {
    QString name; // model or project
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheWrite = 0;
    std::int64_t cacheRead = 0;
    double cost = 0; // US dollars
};

struct ClaudeUsageSummary {
    ClaudeUsageRow totals; // name unused
    std::int64_t messages = 0;
    std::vector<ClaudeUsageRow> byModel;   // highest cost first
    std::vector<ClaudeUsageRow> byProject; // highest cost first
};

struct AIUsageSource {
    // The limits of the agent's latest reading; none without a reading.
    std::function<std::optional<std::vector<AILimitReading>>(AIAgent agent)> limits;
    // Refreshes in the background when the figures are missing or older than this.
    std::function<void(double olderThanSeconds)> refresh;
    // None while there is no Claude Code usage ledger.
    std::function<std::optional<ClaudeUsageSummary>(int days, const QDateTime& now)> claudeSummary;
    bool isSet() const { return bool(limits); }
};

enum class AITool : std::uint8_t { claudeCode, codex, gemini, cursorAgent, openCode, aider, copilot };

struct AISessionInfo {
    AITool tool = AITool::claudeCode;
    QString title;                        // the tool's name, " in " and the folder's name
    std::optional<QString> waitingForText; // set while the session waits for the user
    std::optional<bool> reportedBusy;
    double cpuPercent = 0;
    std::optional<bool> transcriptWorking;
    std::optional<QString> folder;
    std::optional<QString> sessionName;
};

struct AISessionSource {
    std::function<std::vector<AISessionInfo>()> sessions;
    bool isSet() const { return bool(sessions); }
};

struct AudioDeviceInfo {
    QString uid;
    QString name;
    std::optional<QString> duplicateLabel; // set when another device has the same name
    bool isOutput = false;
    bool isInput = false;
};

struct AudioSnapshotInfo {
    std::vector<AudioDeviceInfo> devices; // snapshot order
    std::optional<QString> defaultOutput; // uid
    std::optional<QString> defaultInput;  // uid
};

struct AudioSource {
    std::function<bool()> isOn;
    std::function<AudioSnapshotInfo()> snapshot;
    bool isSet() const { return isOn && snapshot; }
};

// An entry of Battery Care's agent action log.
struct AgentActionRecord {
    QDateTime date;
    QString agent;
    QString action;
    bool allowed = false;
};

enum class ChargeAction : std::uint8_t { setLimit, topUp, discharge, calibrate, chargeSettings };

struct BatterySource {
    std::function<bool()> hasHelperStatus;
    std::function<bool()> helperInstalled;
    std::function<void(std::function<void()> done)> refreshHelperStatus;
    // The administrator policy of the helper status (an empty policy allows nothing).
    std::function<bool(ChargeOrigin origin, ChargeAction action)> policyAllows;
    // Battery Care's own permission for an agent action ("top_up", "keep_awake" …).
    std::function<bool(const QString& agentAction, ChargeOrigin origin)> allowsAgentAction;
    std::function<void(const QString& link, ChargeOrigin origin)> runLink;
    std::function<void(const AgentActionRecord& record)> logAgentAction;
    bool isSet() const { return bool(logAgentAction); }
};

// The apps of the Mac and the polite quit request.
struct WorkspaceSource {
    WindowServer* windowServer = nullptr;
    // Asks the app to quit the ordinary way (it may ask to save); never forced.
    // True when the request was delivered.
    std::function<bool(const RunningApplication& app)> requestQuit;
    bool isSet() const { return windowServer && requestQuit; }
};

struct AutomationSources {
    CommandSource commands;
    CleanupBasketSource basket;
    AIUsageSource aiUsage;
    AISessionSource aiSessions;
    AudioSource audio;
    BatterySource battery;
    WorkspaceSource workspace;
    // Opens the notch hub expanded at a section.
    std::function<void(const QString& panel)> openNotchPanel;
};

} // namespace vantrel
