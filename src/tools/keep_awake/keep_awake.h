#pragma once

// Keep Awake: keeps the machine awake by hand, while chosen apps run or
// while chosen AI agents work, within battery limits. Its public types: the
// AI coding-agent sessions it finds, the rules every surface applies to them,
// and the narrow source the app reads of the store.

#include "kit/services/shortcuts/key_combo.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

namespace vantrel {

// The agent that runs a session, in this order.
enum class AITool : std::uint8_t { claudeCode, codex, gemini, cursorAgent, openCode, aider, copilot };

// "claudeCode" …; the case name.
QString rawValue(AITool tool);
std::optional<AITool> aiToolFromRaw(const QString& raw);
// "Claude Code", "Codex", "Gemini CLI", "Cursor Agent", "OpenCode", "Aider", "Copilot CLI".
QString displayName(AITool tool);

// One running agent session, as the session scanner found it.
struct AISession {
    std::int32_t pid = 0;
    std::int64_t started = 0; // start time, whole seconds since 1970
    AITool tool = AITool::claudeCode;
    std::optional<QString> folder;
    double cpuPercent = 0; // of one core, since the previous scan
    std::optional<bool> reportedBusy;
    std::optional<bool> transcriptWorking;
    std::optional<QString> sessionName;
    std::optional<QString> waitingFor; // set only while the agent waits
    std::optional<QDateTime> stateSince;
    std::optional<QString> claudeSessionID;
    std::optional<QString> claudeEntrypoint;

    // "<pid>-<started>": a reused process id with another start time is another session.
    QString id() const;
    // The tool's name, plus " in " and the folder's name when the folder is known.
    QString title() const;
    std::optional<QString> folderName() const;
    // False while waiting; else the reported busy flag; else true from 3 %
    // processor load; else the transcript's answer. None: unknown.
    std::optional<bool> isWorking() const;
    // The waiting text, or "Working" / "Idle".
    QString stateText() const;

    bool operator==(const AISession&) const = default;
};

// The short text for what a waiting agent waits for ("Asks for permission" …).
QString waitingForText(const QString& waitingFor);

// The session lengths offered, in minutes; none is "until turned off".
const std::vector<std::optional<int>>& keepAwakeDurations();
// "1 Minute", "15 Minutes", "1 Hour", "2 Hours", "Until I Turn It Off".
QString keepAwakeDurationTitle(std::optional<int> minutes);

// What the menu bar, the overview, the automation reads and other tools read
// of Keep Awake's store (`provide`d through the seam). `store` emits changed().
struct KeepAwakeSource {
    enum class Hold : std::uint8_t { manual, ai, apps };

    QPointer<QObject> store;
    std::function<bool()> isOn;
    std::function<std::optional<QString>()> holdSummary;
    std::function<std::vector<Hold>()> activeHolds;
    std::function<bool()> pendingSleep;
    std::function<std::vector<AISession>()> aiSessions;
    std::function<int()> aiWatchCount;
    std::function<std::optional<KeyCombo>()> shortcut;
    std::function<std::optional<int>()> defaultMinutes;

    std::function<void()> turnOff;
    std::function<void(std::optional<int> minutes)> startManual;
    std::function<void()> cancelPendingSleep;
    std::function<void()> stopManualSession;
    std::function<void()> stopAIWatching;
    std::function<void()> dismissApps;
    std::function<bool(const QString& id)> isWatching;
    std::function<void(const AISession&)> watch;
    std::function<void(const QString& id)> stopWatching;
    std::function<void(const AISession&)> showSession;
};

// Keep Awake's "tell me when an agent needs me or finishes", for the other
// tools that tell of agents (`provide`d through the seam). `store` emits changed().
struct AgentNoticeSetting {
    QPointer<QObject> store;
    std::function<bool()> isOn;
    // Saved as every Keep Awake setting is, with its follow-up work.
    std::function<void(bool on)> setOn;
};

class ToolSeam;

std::unique_ptr<QObject> joinKeepAwake(ToolSeam& seam);

} // namespace vantrel
