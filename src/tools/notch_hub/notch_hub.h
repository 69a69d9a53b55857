#pragma once

// The notch hub's public types: the AI usage figures it keeps, as the
// automation interface reads them. Types only until the tool's store lands
// here.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// One usage limit as a vendor reports it.
struct AILimit {
    QString id;
    QString title;    // "5-hour", "Weekly · Opus", "Daily requests"
    double percent = 0; // share used, 0 to 100
    std::optional<QDateTime> resetsAt;
    bool isActive = false;
    bool operator==(const AILimit&) const = default;
};

// Token counts of one message or of a sum of messages.
struct TokenTotals {
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheWrite = 0;
    std::int64_t cacheRead = 0;
    std::int64_t messages = 0;
    std::int64_t cacheWrite1h = 0; // part of cacheWrite

    // input + output + cacheWrite + cacheRead.
    std::int64_t tokens() const { return input + output + cacheWrite + cacheRead; }
    bool operator==(const TokenTotals&) const = default;
};

// What one agent's reader found in one run.
struct AIServiceReading {
    std::vector<AILimit> limits;
    std::optional<QDateTime> limitsAt;
    std::optional<TokenTotals> today;
    std::optional<QString> problem;
    std::optional<QString> note;
    bool operator==(const AIServiceReading&) const = default;
};

// The agents whose readings the AI usage centre holds.
enum class AIUsageAgent : std::uint8_t { claude, codex, gemini };

// Claude Code's usage ledger. Only its summary is declared until the tool lands.
struct ClaudeUsageLedger {
    struct ModelRow {
        QString name;
        TokenTotals totals;
        double cost = 0; // US dollars
    };
    struct ProjectRow {
        QString name; // the project folder's last component
        QString path;
        TokenTotals totals;
        double cost = 0;
    };
    // Over the last days asked for; rows by cost, highest first.
    struct Summary {
        TokenTotals totals;
        double cost = 0;
        TokenTotals unpriced;
        std::vector<ModelRow> byModel;
        std::vector<ProjectRow> byProject;
    };
};

} // namespace vantrel
