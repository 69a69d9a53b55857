#pragma once

// Keep Awake's public types: the AI coding-agent sessions it finds and the
// rules every surface applies to them (the menu, the automation reads, the
// pages). Types and rules only until the tool's store lands here.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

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

} // namespace vantrel
