#pragma once

// What the Keep Awake page says: plain functions over the store, so tests
// read every text without a window.

#include "platform/permissions/system_permissions.h"
#include "tools/keep_awake/keep_awake.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class KeepAwakeStore;
struct KeepAwakeSettings;

namespace KeepAwakeTexts {

inline constexpr const char* kFooter =
    "Stays on your Mac: Keep Awake only looks at which apps are open and whether an AI session is working, never "
    "what it says. Your Mac still sleeps when you close the lid or choose Sleep.";

// The header's status line: "Off", or "On · until 14:30 · while Codex is working".
QString statusLine(const KeepAwakeStore& store);

struct Notice {
    bool isWarning = false;
    std::optional<QString> title;
    QString message;
    bool operator==(const Notice&) const = default;
};
std::optional<Notice> notice(const KeepAwakeStore& store);

bool manualHolds(const KeepAwakeStore& store);
bool appRulesHold(const KeepAwakeStore& store);

// Overview: the manual session card.
QString remainingTime(double seconds);
// "Session running" / "No session running" and the line under it.
std::pair<QString, QString> manualStatus(const KeepAwakeStore& store, const QDateTime& now);
QString durationChoiceTitle(std::optional<int> minutes);
QString durationCaption(const KeepAwakeStore& store);
std::optional<QString> stopCaveat(const KeepAwakeStore& store);

// Overview: the holds card.
struct HoldRowText {
    enum class State { holding, waiting, off };
    QString title;
    QString detail;
    State state = State::off;
    QString stateText; // "Keeping awake" while holding
    std::optional<QString> stop;
    bool operator==(const HoldRowText&) const = default;
};
std::vector<HoldRowText> holdRows(const KeepAwakeStore& store);
QString watchDescription(const KeepAwakeStore& store);
QString appRulesDescription(const KeepAwakeStore& store);
QString otherHoldsCaption(const std::optional<QStringList>& otherHolds);
std::optional<QString> batteryWarning(const KeepAwakeStore& store);

// Automation.
std::optional<QString> appRulesOffNote(const KeepAwakeStore& store);
QString ruleStatus(const KeepAwakeStore& store, const QString& bundleID);
QString powerStateText(bool onAdapter, std::optional<int> percent);
std::optional<int> lowBatteryChoice(const KeepAwakeSettings& settings);
void setLowBatteryChoice(KeepAwakeSettings& settings, std::optional<int> choice);
QStringList addedRules(const QStringList& rules, const QStringList& chosen);
QStringList removedRule(const QStringList& rules, const QString& bundleID);

// Settings.
QString lidRowDetail(const KeepAwakeStore& store);
// "Open System Settings", "Install Helper" or none.
std::optional<QString> lidRowButton(const KeepAwakeStore& store, BatteryHelperInstallState state);
QString helperDetail(BatteryHelperInstallState state, bool macOS15OrLater);
QString privacySleepLine(bool hasBattery);

} // namespace KeepAwakeTexts

// The AI sessions as the page groups them.
enum class AISessionKind { needsYou, working, idle };
AISessionKind kindOf(const AISession& session);

enum class AISessionFilter { all, working, needsYou, idle, selected };
inline constexpr std::array<AISessionFilter, 5> kAISessionFilters = {
    AISessionFilter::all, AISessionFilter::working, AISessionFilter::needsYou, AISessionFilter::idle,
    AISessionFilter::selected};
QString rawValue(AISessionFilter filter);
std::optional<AISessionFilter> aiSessionFilterFromRaw(const QString& raw);

struct AISessionCounts {
    int working = 0;
    int needsYou = 0;
    int idle = 0;
    int selected = 0;
    int total() const { return working + needsYou + idle; }
    static AISessionCounts of(const std::vector<AISession>& sessions, const std::set<QString>& watched);
    bool operator==(const AISessionCounts&) const = default;
};

struct AISessionGroup {
    QString id;
    QString name;
    std::optional<QString> location;
    AISessionCounts counts;
    std::vector<AISession> rows;
    std::vector<AISession> foldedIdle;

    static std::vector<AISessionGroup> make(const std::vector<AISession>& sessions, AISessionFilter filter,
                                            const std::set<QString>& watched, const QString& home);
    QString summary() const;
    static QString parentLocation(const QString& folder, const QString& home);
    bool operator==(const AISessionGroup&) const = default;
};

namespace KeepAwakeTexts {
// The AI sessions section.
QString filterTitle(AISessionFilter filter);
int filterCount(AISessionFilter filter, const AISessionCounts& counts);
QString emptyFilterText(AISessionFilter filter);
QString showIdleTitle(int folded, bool shown);
QString sessionRowTitle(const AISession& session);
QString sessionRowDetail(const KeepAwakeStore& store, const AISession& session, const QDateTime& now);
QString quietChoiceTitle(int minutes);
QString needYouText(int count);
} // namespace KeepAwakeTexts

} // namespace vantrel
