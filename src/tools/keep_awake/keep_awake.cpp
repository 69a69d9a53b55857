#include "tools/keep_awake/keep_awake.h"

#include <array>

namespace vantrel {

namespace {

struct ToolNames {
    AITool tool;
    const char* raw;
    const char* display;
};

constexpr std::array<ToolNames, 7> kTools = {{
    {AITool::claudeCode, "claudeCode", "Claude Code"},
    {AITool::codex, "codex", "Codex"},
    {AITool::gemini, "gemini", "Gemini CLI"},
    {AITool::cursorAgent, "cursorAgent", "Cursor Agent"},
    {AITool::openCode, "openCode", "OpenCode"},
    {AITool::aider, "aider", "Aider"},
    {AITool::copilot, "copilot", "Copilot CLI"},
}};

const ToolNames& names(AITool tool) { return kTools[static_cast<std::size_t>(tool)]; }

} // namespace

QString rawValue(AITool tool) { return QString::fromLatin1(names(tool).raw); }

std::optional<AITool> aiToolFromRaw(const QString& raw) {
    for (const auto& entry : kTools)
        if (raw == QLatin1String(entry.raw)) return entry.tool;
    return std::nullopt;
}

QString displayName(AITool tool) { return QString::fromLatin1(names(tool).display); }

QString AISession::id() const { return QString::number(pid) + QLatin1Char('-') + QString::number(started); }

std::optional<QString> AISession::folderName() const {
    if (!folder) return std::nullopt;
    QString path = *folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString AISession::title() const {
    const QString name = displayName(tool);
    if (auto folder = folderName()) return name + QStringLiteral(" in ") + *folder;
    return name;
}

std::optional<bool> AISession::isWorking() const {
    if (waitingFor) return false;
    if (reportedBusy) return *reportedBusy;
    if (cpuPercent >= 3.0) return true;
    return transcriptWorking;
}

QString AISession::stateText() const {
    if (waitingFor) return waitingForText(*waitingFor);
    return isWorking().value_or(false) ? QStringLiteral("Working") : QStringLiteral("Idle");
}

const std::vector<std::optional<int>>& keepAwakeDurations() {
    static const std::vector<std::optional<int>> durations = {15, 30, 60, 120, 300, std::nullopt};
    return durations;
}

QString keepAwakeDurationTitle(std::optional<int> minutes) {
    if (!minutes) return QStringLiteral("Until I Turn It Off");
    const int m = *minutes;
    if (m == 1) return QStringLiteral("1 Minute");
    if (m >= 60 && m < 120) return QStringLiteral("1 Hour");
    if (m >= 120) return QString::number(m / 60) + QStringLiteral(" Hours");
    return QString::number(m) + QStringLiteral(" Minutes");
}

QString waitingForText(const QString& waitingFor) {
    const QString value = waitingFor.toLower();
    auto has = [&](const char* part) { return value.contains(QLatin1String(part)); };
    if (has("permission") || has("approv")) return QStringLiteral("Asks for permission");
    if (has("sandbox")) return QStringLiteral("Asks to go outside its sandbox");
    if (has("worker")) return QStringLiteral("A helper agent needs you");
    if (has("input") || has("question")) return QStringLiteral("Waiting for your answer");
    if (has("dialog")) return QStringLiteral("Has a question open");
    return QStringLiteral("Needs you");
}

} // namespace vantrel
