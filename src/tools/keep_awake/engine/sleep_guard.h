#pragma once

#include "platform/power/power_sources.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

// Joins texts as an and-list: "A", "A and B", "A, B, and C".
QString andList(const QStringList& items);

// The decisions and sentences of letting the machine sleep when agent work ends.
namespace KeepAwakeSleepGuard {

inline constexpr const char* kOwnName = "Keep Awake in Vantrel";

enum class Completion : std::uint8_t {
    endOfTurn,
    waitingForInput,
    waitingForOperation,
    confirmedCompletion,
    processTerminated,
    processorQuiet
};

struct Ending {
    enum class Kind : std::uint8_t {
        keptAwake,
        cancelledByYou,
        keepAwakeChanged,
        systemSlept,
        systemWoke,
        screenLocked,
        userSwitched
    };
    Kind kind = Kind::keepAwakeChanged;
    QString reason; // keptAwake only
    static Ending keptAwake(const QString& reason) { return {Kind::keptAwake, reason}; }
    static Ending of(Kind kind) { return {kind, {}}; }
    bool operator==(const Ending&) const = default;
};

struct Snapshot {
    std::optional<std::vector<PowerAssertionRecord>> records;
    std::set<std::uint32_t> ownIDs;
    std::int32_t ownPid = 0;
    QStringList inside;
};

const std::set<QString>& awakeTypes();

QString completionText(const QString& label, Completion completion);
// The sentence after the note's first part; none for confirmedCompletion.
std::optional<QString> completionSentence(Completion completion);
std::optional<QString> waitingReason(bool manual, const QStringList& watchLabels, const QStringList& appNames);
QStringList insideHoldTexts(const QStringList& keys);
std::optional<std::vector<PowerAssertionRecord>> outsideHolds(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                                              const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid);
QString holderName(const PowerAssertionRecord& record, std::int32_t ownPid);
std::optional<QStringList> otherHolds(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                      const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid,
                                      const QStringList& inside);
QString holderList(const std::vector<PowerAssertionRecord>& records, std::int32_t ownPid);
std::optional<QString> outsideReason(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                     const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid,
                                     const QStringList& inside);
std::optional<QString> stayAwakeNote(bool manual, const QStringList& watchLabels, const QStringList& appNames,
                                     bool sleepsAsUsual, const std::optional<Snapshot>& snapshot);
QString sleepAsUsualNote(Completion completion, const QString& label, const QString& time);
std::optional<QString> endingNote(const Ending& ending, const QString& what, const QString& time);
QString countdownAnnouncement(const QString& title, int seconds);

} // namespace KeepAwakeSleepGuard

} // namespace vantrel
