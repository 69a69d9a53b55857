#include "tools/keep_awake/engine/sleep_guard.h"

namespace vantrel {

QString andList(const QStringList& items) {
    if (items.isEmpty()) return {};
    if (items.size() == 1) return items.first();
    if (items.size() == 2) return items[0] + QStringLiteral(" and ") + items[1];
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + items.last();
}

namespace KeepAwakeSleepGuard {

namespace {

const QString ownName() { return QString::fromLatin1(kOwnName); }

} // namespace

const std::set<QString>& awakeTypes() {
    static const std::set<QString> types = {
        QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventSystemSleep"),
        QStringLiteral("NoIdleSleepAssertion"), QStringLiteral("PreventUserIdleDisplaySleep"),
        QStringLiteral("NoDisplaySleepAssertion")};
    return types;
}

QString completionText(const QString& label, Completion completion) {
    switch (completion) {
    case Completion::endOfTurn: return label + QStringLiteral(" ended its turn");
    case Completion::waitingForInput: return label + QStringLiteral(" is waiting for you");
    case Completion::waitingForOperation: return label + QStringLiteral(" is waiting for an operation to finish");
    case Completion::confirmedCompletion: return label + QStringLiteral(" finished");
    case Completion::processTerminated: return label + QStringLiteral(" was closed");
    case Completion::processorQuiet: return label + QStringLiteral(" went quiet");
    }
    return label;
}

std::optional<QString> completionSentence(Completion completion) {
    switch (completion) {
    case Completion::endOfTurn: return QStringLiteral("The end of a turn doesn't show the whole task is done");
    case Completion::waitingForInput: return QStringLiteral("It needs your answer before it can carry on");
    case Completion::waitingForOperation: return QStringLiteral("It hasn't finished what it's doing");
    case Completion::confirmedCompletion: return std::nullopt;
    case Completion::processTerminated: return QStringLiteral("A closed session doesn't show the task was done");
    case Completion::processorQuiet:
        return QStringLiteral("Its processor use can't show whether it finished or is waiting for you");
    }
    return std::nullopt;
}

std::optional<QString> waitingReason(bool manual, const QStringList& watchLabels, const QStringList& appNames) {
    if (manual) return QStringLiteral("a manual session is running");
    if (!watchLabels.isEmpty()) return QStringLiteral("Keep Awake is waiting for ") + andList(watchLabels);
    if (!appNames.isEmpty())
        return andList(appNames) + (appNames.size() == 1 ? QStringLiteral(" is open") : QStringLiteral(" are open"));
    return std::nullopt;
}

QStringList insideHoldTexts(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) {
        if (key == QLatin1String("agent")) out << QStringLiteral("Battery Care (an agent at work)");
        else if (key == QLatin1String("limit")) out << QStringLiteral("Battery Care (charging to the limit)");
        else if (key.startsWith(QLatin1String("link.")))
            out << QStringLiteral("a Vantrel link or script (") + key.mid(5) + QLatin1Char(')');
        else out << QStringLiteral("Battery Care (") + key + QLatin1Char(')');
    }
    return out;
}

std::optional<std::vector<PowerAssertionRecord>> outsideHolds(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                                              const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid) {
    if (!records) return std::nullopt;
    std::vector<PowerAssertionRecord> out;
    for (const PowerAssertionRecord& r : *records) {
        if (!r.isOn || !awakeTypes().contains(r.type)) continue;
        if (r.pid == ownPid && r.name == ownName() && r.id && ownIDs.contains(*r.id)) continue;
        if (r.process == QLatin1String("powerd") && r.name.startsWith(QLatin1String("Powerd - Prevent sleep while display is on")))
            continue;
        out.push_back(r);
    }
    return out;
}

QString holderName(const PowerAssertionRecord& record, std::int32_t ownPid) {
    if (record.pid == ownPid) return QStringLiteral("Vantrel (") + record.name + QLatin1Char(')');
    if (record.name == ownName()) return QStringLiteral("another copy of Vantrel’s Keep Awake");
    if (record.name.startsWith(QLatin1String("Vantrel: ")))
        return QStringLiteral("the vantrel command (") + record.name.mid(9) + QLatin1Char(')');
    if (!record.process.isEmpty()) return record.process;
    return QStringLiteral("process ") + QString::number(record.pid);
}

std::optional<QStringList> otherHolds(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                      const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid,
                                      const QStringList& inside) {
    const auto outside = outsideHolds(records, ownIDs, ownPid);
    if (!outside) return std::nullopt;
    QStringList out = inside;
    for (const PowerAssertionRecord& r : *outside) {
        if (r.pid == ownPid && r.name == ownName()) continue;
        const QString name = holderName(r, ownPid);
        if (!out.contains(name)) out << name;
    }
    return out;
}

namespace {

QStringList distinctHolders(const std::vector<PowerAssertionRecord>& records, std::int32_t ownPid) {
    QStringList names;
    for (const auto& r : records) {
        const QString name = holderName(r, ownPid);
        if (!names.contains(name)) names << name;
    }
    return names;
}

} // namespace

QString holderList(const std::vector<PowerAssertionRecord>& records, std::int32_t ownPid) {
    const QStringList names = distinctHolders(records, ownPid);
    if (names.size() > 3)
        return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               QString::number(names.size() - 3) + QStringLiteral(" more");
    return andList(names);
}

std::optional<QString> outsideReason(const std::optional<std::vector<PowerAssertionRecord>>& records,
                                     const std::set<std::uint32_t>& ownIDs, std::int32_t ownPid,
                                     const QStringList& inside) {
    if (!inside.isEmpty()) return QStringLiteral("Vantrel is also keeping it awake: ") + andList(inside);
    const auto outside = outsideHolds(records, ownIDs, ownPid);
    if (!outside)
        return QStringLiteral("Vantrel couldn’t check what else is keeping it awake, so it won’t put it to sleep");
    if (outside->empty()) return std::nullopt;
    const bool one = distinctHolders(*outside, ownPid).size() == 1;
    return holderList(*outside, ownPid) + (one ? QStringLiteral(" is") : QStringLiteral(" are")) +
           QStringLiteral(" keeping it awake");
}

std::optional<QString> stayAwakeNote(bool manual, const QStringList& watchLabels, const QStringList& appNames,
                                     bool sleepsAsUsual, const std::optional<Snapshot>& snapshot) {
    if (auto r = waitingReason(manual, watchLabels, appNames)) return QStringLiteral("Your Mac stays awake: ") + *r + '.';
    if (sleepsAsUsual) return QStringLiteral("Your Mac will sleep as usual, as you chose.");
    if (!snapshot) return std::nullopt;
    if (auto r = outsideReason(snapshot->records, snapshot->ownIDs, snapshot->ownPid, snapshot->inside))
        return QStringLiteral("Your Mac stays awake: ") + *r + '.';
    return std::nullopt;
}

QString sleepAsUsualNote(Completion completion, const QString& label, const QString& time) {
    return QStringLiteral("Turned off at ") + time + QStringLiteral(": ") + completionText(label, completion) +
           QStringLiteral(". ") + completionSentence(completion).value_or(QString()) + QStringLiteral(", so your") +
           QStringLiteral(" Mac will sleep as usual instead of now.");
}

std::optional<QString> endingNote(const Ending& ending, const QString& what, const QString& time) {
    using K = Ending::Kind;
    QString sentence;
    switch (ending.kind) {
    case K::keepAwakeChanged: return std::nullopt;
    case K::keptAwake: sentence = QStringLiteral(" Your Mac stays awake: ") + ending.reason + '.'; break;
    case K::cancelledByYou: sentence = QStringLiteral(" You cancelled going to sleep."); break;
    case K::systemSlept: sentence = QStringLiteral(" Your Mac went to sleep before the countdown ended."); break;
    case K::systemWoke: sentence = QStringLiteral(" Going to sleep was cancelled when your Mac woke."); break;
    case K::screenLocked: sentence = QStringLiteral(" Going to sleep was cancelled when the screen was locked."); break;
    case K::userSwitched: sentence = QStringLiteral(" Going to sleep was cancelled when you switched user."); break;
    }
    return what + QStringLiteral(" at ") + time + '.' + sentence;
}

QString countdownAnnouncement(const QString& title, int seconds) {
    return title + QStringLiteral(". Your Mac will sleep in ") + QString::number(seconds) +
           QStringLiteral(" seconds. Cancel Sleep is in the countdown and in Vantrel's menu.");
}

} // namespace KeepAwakeSleepGuard

} // namespace vantrel
