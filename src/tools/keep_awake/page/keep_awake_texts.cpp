#include "tools/keep_awake/page/keep_awake_texts.h"

#include "kit/base/localized_compare.h"
#include "kit/base/relative_date.h"
#include "tools/keep_awake/engine/keep_awake_store.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace KeepAwakeTexts {

namespace {

const QString kDot = QStringLiteral(" · ");

QStringList appNames(const KeepAwakeStore& store, const QStringList& bundleIDs) {
    QStringList out;
    for (const QString& id : bundleIDs) out << store.displayName(id);
    return out;
}

} // namespace

bool manualHolds(const KeepAwakeStore& store) { return store.isOn() && store.manual(); }

bool appRulesHold(const KeepAwakeStore& store) {
    return store.isOn() && !store.openApps().isEmpty() && !store.appsDismissed();
}

QString statusLine(const KeepAwakeStore& store) {
    if (!store.isOn()) return QStringLiteral("Off");
    QStringList parts{QStringLiteral("On")};
    if (const auto& manual = store.manual()) {
        parts << (manual->endsAt ? QStringLiteral("until ") + KeepAwakeStore::shortTime(*manual->endsAt)
                                 : QStringLiteral("until you turn it off"));
    }
    if (!store.aiWatches().empty()) parts << QStringLiteral("while ") + store.aiSummary();
    if (appRulesHold(store)) {
        parts << QStringLiteral("while ") + andList(appNames(store, store.openApps())) +
                     (store.openApps().size() == 1 ? QStringLiteral(" is open") : QStringLiteral(" are open"));
    }
    return parts.join(kDot);
}

std::optional<Notice> notice(const KeepAwakeStore& store) {
    if (store.isOn() || !store.lastStop()) return std::nullopt;
    if (store.batteryStopReason())
        return Notice{true, QStringLiteral("Battery protection is keeping Keep Awake off"), *store.lastStop()};
    return Notice{false, std::nullopt, *store.lastStop()};
}

QString remainingTime(double seconds) {
    if (seconds < 60) return QStringLiteral("Less than a minute left");
    const qint64 m = qint64(std::ceil(seconds / 60.0));
    if (m >= 60) {
        const QString hours = m < 120 ? QStringLiteral("1 hour") : QString::number(m / 60) + QStringLiteral(" hours");
        if (m % 60) return hours + QLatin1Char(' ') + QString::number(m % 60) + QStringLiteral(" min left");
        return hours + QStringLiteral(" left");
    }
    if (m == 1) return QStringLiteral("1 minute left");
    return QString::number(m) + QStringLiteral(" minutes left");
}

std::pair<QString, QString> manualStatus(const KeepAwakeStore& store, const QDateTime& now) {
    if (store.manual() && store.isOn()) {
        const auto& endsAt = store.manual()->endsAt;
        if (!endsAt) return {QStringLiteral("Session running"), QStringLiteral("Until turned off")};
        return {QStringLiteral("Session running"), QStringLiteral("Until ") + KeepAwakeStore::shortTime(*endsAt) + kDot +
                                                       remainingTime(double(now.msecsTo(*endsAt)) / 1000.0)};
    }
    QString hint;
    if (store.isOn()) hint = QStringLiteral("Your Mac is being kept awake automatically. Starting a session adds to that.");
    else if (auto reason = store.batteryStopReason()) hint = QStringLiteral("Battery protection is on: ") + *reason + '.';
    else hint = QStringLiteral("Choose how long, then start.");
    return {QStringLiteral("No session running"), hint};
}

QString durationChoiceTitle(std::optional<int> minutes) {
    if (!minutes) return QStringLiteral("Until turned off");
    return KeepAwakeSettings::durationPhrase(minutes);
}

QString durationCaption(const KeepAwakeStore& store) {
    return store.manual() ? QStringLiteral("The session that’s running keeps its own end time. This applies the next "
                                           "time Keep Awake is turned on.")
                          : QStringLiteral("Used whenever Keep Awake is turned on: here, from the menu bar, with the "
                                           "shortcut or a trackpad corner.");
}

std::optional<QString> stopCaveat(const KeepAwakeStore& store) {
    QStringList parts;
    if (store.isOn() && !store.aiWatches().empty())
        parts << (store.aiWatches().size() == 1 ? QStringLiteral("the AI session you chose")
                                                : QStringLiteral("the AI sessions you chose"));
    if (appRulesHold(store)) parts << QStringLiteral("your app rules");
    if (parts.isEmpty()) return std::nullopt;
    return QStringLiteral("Stopping the session leaves ") + andList(parts) + QStringLiteral(" keeping your Mac awake.");
}

QString watchDescription(const KeepAwakeStore& store) {
    const auto& watches = store.aiWatches();
    QStringList waiting;
    for (const AISession& s : store.watchedSessions())
        if (s.waitingFor) waiting << s.title();
    const int quiet = store.settings().aiQuietMinutes;
    const QString idle = quiet == 1 ? QStringLiteral("1 minute") : QString::number(quiet) + QStringLiteral(" minutes");
    const QString tail = QStringLiteral("let go after ") + idle + QStringLiteral(" idle, or when it quits");
    QString text = watches.size() == 1
                       ? watches.front().label + QStringLiteral(": held while it works; ") + tail + '.'
                       : QString::number(watches.size()) +
                             QStringLiteral(" sessions, each on its own: held while any of them works; each is ") + tail + '.';
    if (!waiting.isEmpty())
        text = andList(waiting) + (waiting.size() == 1 ? QStringLiteral(" needs") : QStringLiteral(" need")) +
               QStringLiteral(" you, so your Mac stays awake for your answer. ") + text;
    return text;
}

QString appRulesDescription(const KeepAwakeStore& store) {
    const QStringList& rules = store.settings().whileAppsOpen;
    if (rules.isEmpty()) return QStringLiteral("Choose apps in Automation.");
    const QString count = rules.size() == 1 ? QStringLiteral("1 app chosen") : QString::number(rules.size()) + QStringLiteral(" apps chosen");
    if (store.openApps().isEmpty()) return count + QStringLiteral(". None is running.");
    const bool one = store.openApps().size() == 1;
    const QString names = andList(appNames(store, store.openApps()));
    const QString verb = one ? QStringLiteral("is") : QStringLiteral("are");
    if (appRulesHold(store)) return count + QStringLiteral(". ") + names + ' ' + verb + QStringLiteral(" running.");
    return count + QStringLiteral(". ") + names + ' ' + verb +
           QStringLiteral(" running, but Keep Awake was turned off: it stays off until ") +
           (one ? QStringLiteral("it has") : QStringLiteral("they have")) + QStringLiteral(" quit.");
}

std::vector<HoldRowText> holdRows(const KeepAwakeStore& store) {
    using S = HoldRowText::State;
    std::vector<HoldRowText> rows;
    HoldRowText manual{QStringLiteral("Manual session"), {}, S::off, QStringLiteral("Not running"), std::nullopt};
    if (manualHolds(store)) {
        const auto& endsAt = store.manual()->endsAt;
        manual.detail = endsAt ? QStringLiteral("Until ") + KeepAwakeStore::shortTime(*endsAt) + '.' : QStringLiteral("Until turned off.");
        manual.state = S::holding;
        manual.stateText = QStringLiteral("Keeping awake");
        manual.stop = QStringLiteral("Stop Session");
    } else {
        manual.detail = QStringLiteral("Started by hand, here or from the menu bar.");
    }
    rows.push_back(manual);

    HoldRowText ai{QStringLiteral("AI sessions"), {}, S::off, QStringLiteral("Not monitoring"), std::nullopt};
    if (store.isOn() && !store.aiWatches().empty()) {
        ai.detail = watchDescription(store);
        ai.state = S::holding;
        ai.stateText = QStringLiteral("Keeping awake");
        ai.stop = QStringLiteral("Stop Monitoring");
    } else {
        ai.detail = store.aiSessions().empty() ? QStringLiteral("No AI sessions running.") : QStringLiteral("No session chosen.");
    }
    rows.push_back(ai);

    HoldRowText apps{QStringLiteral("App rules"), appRulesDescription(store), S::off, {}, std::nullopt};
    if (appRulesHold(store)) {
        apps.state = S::holding;
        apps.stateText = QStringLiteral("Keeping awake");
        apps.stop = QStringLiteral("Pause App Rules");
    } else if (store.settings().whileAppsOpen.isEmpty()) {
        apps.stateText = QStringLiteral("None chosen");
    } else {
        apps.state = S::waiting;
        apps.stateText = store.openApps().isEmpty() ? QStringLiteral("None running") : QStringLiteral("On hold");
    }
    rows.push_back(apps);
    return rows;
}

QString otherHoldsCaption(const std::optional<QStringList>& otherHolds) {
    if (!otherHolds) return QStringLiteral("These are Keep Awake’s own holds. Vantrel couldn’t read what other apps are holding.");
    if (otherHolds->isEmpty())
        return QStringLiteral("These are Keep Awake’s own holds. Nothing else is holding your Mac awake right now.");
    const QString list = otherHolds->size() > 3
                             ? otherHolds->mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
                                   QString::number(otherHolds->size() - 3) + QStringLiteral(" more")
                             : andList(*otherHolds);
    return QStringLiteral("These are Keep Awake’s own holds. Also holding your Mac awake now: ") + list + '.';
}

std::optional<QString> batteryWarning(const KeepAwakeStore& store) {
    if (auto reason = store.batteryStopReason())
        return QStringLiteral("Battery protection is on: ") + *reason + QStringLiteral(", so Keep Awake stays off.");
    return std::nullopt;
}

std::optional<QString> appRulesOffNote(const KeepAwakeStore& store) {
    if (store.openApps().isEmpty() || appRulesHold(store)) return std::nullopt;
    const bool one = store.openApps().size() == 1;
    return QStringLiteral("Keep Awake was turned off while ") + andList(appNames(store, store.openApps())) + ' ' +
           (one ? QStringLiteral("was") : QStringLiteral("were")) +
           QStringLiteral(" open, so these apps don’t keep your Mac awake until ") +
           (one ? QStringLiteral("it has") : QStringLiteral("they have")) + QStringLiteral(" quit.");
}

QString ruleStatus(const KeepAwakeStore& store, const QString& bundleID) {
    if (!store.openApps().contains(bundleID)) return QStringLiteral("Not running");
    return appRulesHold(store) ? QStringLiteral("Running · keeping your Mac awake")
                               : QStringLiteral("Running · on hold until the listed apps have quit");
}

QString powerStateText(bool onAdapter, std::optional<int> percent) {
    const QString source = onAdapter ? QStringLiteral("On the power adapter") : QStringLiteral("On battery power");
    if (!percent) return source + '.';
    return source + QStringLiteral(". The battery is at ") + QString::number(*percent) + QStringLiteral("%.");
}

std::optional<int> lowBatteryChoice(const KeepAwakeSettings& settings) {
    if (!settings.stopsOnLowBattery) return std::nullopt;
    return settings.lowBatteryPercent;
}

void setLowBatteryChoice(KeepAwakeSettings& settings, std::optional<int> choice) {
    settings.stopsOnLowBattery = choice.has_value();
    if (choice) settings.lowBatteryPercent = *choice;
}

QStringList addedRules(const QStringList& rules, const QStringList& chosen) {
    QStringList out = rules;
    for (const QString& id : chosen)
        if (!out.contains(id)) out << id;
    return out;
}

QStringList removedRule(const QStringList& rules, const QString& bundleID) {
    QStringList out = rules;
    out.removeAll(bundleID);
    return out;
}

QString lidRowDetail(const KeepAwakeStore& store) {
    if (store.lidProblem()) return *store.lidProblem();
    if (store.lidAwakeHeld())
        return QStringLiteral("On now: closing the lid won’t put the Mac to sleep until Keep Awake stops. Your battery "
                              "rules still apply.");
    if (store.settings().keepsRunningWithLidClosed)
        return QStringLiteral("Starting it by hand asks an administrator each time; apps that keep it awake don’t.");
    return QStringLiteral("No display needed. Normal sleep comes back when Keep Awake stops or Vantrel quits. For a Mac "
                          "on a desk or stand: a closed Mac in a bag can overheat.");
}

std::optional<QString> lidRowButton(const KeepAwakeStore& store, BatteryHelperInstallState state) {
    if (!store.lidProblem()) return std::nullopt;
    if (state == BatteryHelperInstallState::needsApproval) return QStringLiteral("Open System Settings");
    if (state != BatteryHelperInstallState::installed) return QStringLiteral("Install Helper");
    return std::nullopt;
}

QString helperDetail(BatteryHelperInstallState state, bool macOS15OrLater) {
    switch (state) {
    case BatteryHelperInstallState::notInstalled:
        return QStringLiteral("Not installed. Keeping running with the lid closed needs it; nothing else in Keep Awake does.");
    case BatteryHelperInstallState::needsApproval:
        return QStringLiteral("Added, and waiting to be allowed in ") +
               (macOS15OrLater ? QStringLiteral("General › Login Items & Extensions") : QStringLiteral("General › Login Items")) + '.';
    case BatteryHelperInstallState::installed:
        return QStringLiteral("Shared with Battery Care. Keep Awake uses it only to keep running with the lid closed.");
    case BatteryHelperInstallState::needsUpdate: return QStringLiteral("An older helper is installed and needs replacing first.");
    }
    return {};
}

QString privacySleepLine(bool hasBattery) {
    return hasBattery ? QStringLiteral("Your Mac still sleeps when you close the lid or choose Sleep, unless you turn on "
                                       "Keep running with the lid closed.")
                      : QStringLiteral("Your Mac still sleeps when you choose Sleep.");
}

QString filterTitle(AISessionFilter filter) {
    switch (filter) {
    case AISessionFilter::all: return QStringLiteral("All");
    case AISessionFilter::working: return QStringLiteral("Working");
    case AISessionFilter::needsYou: return QStringLiteral("Needs You");
    case AISessionFilter::idle: return QStringLiteral("Idle");
    case AISessionFilter::selected: return QStringLiteral("Selected");
    }
    return {};
}

int filterCount(AISessionFilter filter, const AISessionCounts& c) {
    switch (filter) {
    case AISessionFilter::all: return c.total();
    case AISessionFilter::working: return c.working;
    case AISessionFilter::needsYou: return c.needsYou;
    case AISessionFilter::idle: return c.idle;
    case AISessionFilter::selected: return c.selected;
    }
    return 0;
}

QString emptyFilterText(AISessionFilter filter) {
    switch (filter) {
    case AISessionFilter::working: return QStringLiteral("No session is working.");
    case AISessionFilter::needsYou: return QStringLiteral("No session needs you.");
    case AISessionFilter::idle: return QStringLiteral("No session is idle.");
    case AISessionFilter::selected: return QStringLiteral("No session is selected.");
    case AISessionFilter::all: break;
    }
    return {};
}

QString showIdleTitle(int folded, bool shown) {
    if (shown) return QStringLiteral("Hide Idle Sessions");
    if (folded == 1) return QStringLiteral("Show 1 Idle Session");
    return QStringLiteral("Show ") + QString::number(folded) + QStringLiteral(" Idle Sessions");
}

QString sessionRowTitle(const AISession& session) {
    QString title = displayName(session.tool);
    if (session.sessionName && !session.sessionName->isEmpty()) title += kDot + *session.sessionName;
    return title;
}

QString sessionRowDetail(const KeepAwakeStore& store, const AISession& session, const QDateTime& now) {
    QString detail;
    if (auto folder = session.folderName()) detail = *folder + kDot;
    const KeepAwakeStore::AIWatch* watch = nullptr;
    for (const auto& w : store.aiWatches())
        if (w.id == session.id()) {
            watch = &w;
            break;
        }
    if (session.waitingFor) {
        QString status = waitingForText(*session.waitingFor);
        if (session.stateSince) status += kDot + relativeDateText(*session.stateSince, now);
        if (watch) status += QStringLiteral(" · your Mac stays awake for your answer");
        return detail + status;
    }
    const bool working = kindOf(session) == AISessionKind::working;
    const QString word = working ? QStringLiteral("Working") : QStringLiteral("Idle");
    if (!watch)
        return detail + word + QStringLiteral(" · started ") +
               relativeDateText(QDateTime::fromSecsSinceEpoch(session.started, Qt::UTC), now);
    if (working) return detail + QStringLiteral("Working · keeping your Mac awake");
    if (!watch->sawWork) return detail + QStringLiteral("Idle · waiting for it to start");
    if (!watch->quietSince) return detail + QStringLiteral("Idle");
    const double left = std::max(0.0, store.settings().aiQuietMinutes * 60.0 - double(watch->quietSince->msecsTo(now)) / 1000.0);
    return detail + QStringLiteral("Idle · Keep Awake lets go in about ") + QString::number(qint64(std::ceil(left / 60.0))) +
           QStringLiteral(" min if it stays idle");
}

QString quietChoiceTitle(int minutes) {
    return minutes == 1 ? QStringLiteral("1 minute idle") : QString::number(minutes) + QStringLiteral(" minutes idle");
}

QString needYouText(int count) {
    return count == 1 ? QStringLiteral("1 needs you") : QString::number(count) + QStringLiteral(" need you");
}

} // namespace KeepAwakeTexts

AISessionKind kindOf(const AISession& s) {
    if (s.waitingFor) return AISessionKind::needsYou;
    if (s.reportedBusy) return *s.reportedBusy ? AISessionKind::working : AISessionKind::idle;
    if (s.cpuPercent >= 3.0) return AISessionKind::working;
    return s.transcriptWorking == true ? AISessionKind::working : AISessionKind::idle;
}

QString rawValue(AISessionFilter filter) {
    switch (filter) {
    case AISessionFilter::all: return QStringLiteral("all");
    case AISessionFilter::working: return QStringLiteral("working");
    case AISessionFilter::needsYou: return QStringLiteral("needsYou");
    case AISessionFilter::idle: return QStringLiteral("idle");
    case AISessionFilter::selected: return QStringLiteral("selected");
    }
    return {};
}

std::optional<AISessionFilter> aiSessionFilterFromRaw(const QString& raw) {
    for (AISessionFilter f : kAISessionFilters)
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

AISessionCounts AISessionCounts::of(const std::vector<AISession>& sessions, const std::set<QString>& watched) {
    AISessionCounts c;
    for (const AISession& s : sessions) {
        switch (kindOf(s)) {
        case AISessionKind::needsYou: ++c.needsYou; break;
        case AISessionKind::working: ++c.working; break;
        case AISessionKind::idle: ++c.idle; break;
        }
        if (!watched.empty() && watched.contains(s.id())) ++c.selected;
    }
    return c;
}

QString AISessionGroup::parentLocation(const QString& folder, const QString& home) {
    QString parent = folder;
    while (parent.size() > 1 && parent.endsWith(QLatin1Char('/'))) parent.chop(1);
    parent = parent.left(std::max<qsizetype>(0, parent.lastIndexOf(QLatin1Char('/'))));
    if (parent.isEmpty()) parent = QStringLiteral("/");
    QString h = home;
    while (h.size() > 1 && h.endsWith(QLatin1Char('/'))) h.chop(1);
    if (parent == h) return QStringLiteral("~");
    if (parent.startsWith(h + QLatin1Char('/'))) return QStringLiteral("~") + parent.mid(h.size());
    return parent;
}

std::vector<AISessionGroup> AISessionGroup::make(const std::vector<AISession>& sessions, AISessionFilter filter,
                                                 const std::set<QString>& watched, const QString& home) {
    auto rank = [](AISessionKind k) { return k == AISessionKind::needsYou ? 0 : k == AISessionKind::working ? 1 : 2; };
    std::map<QString, std::vector<AISession>> byFolder;
    for (const AISession& s : sessions) byFolder[s.folder.value_or(QString())].push_back(s);
    std::vector<AISessionGroup> groups;
    for (auto& [key, list] : byFolder) {
        std::stable_sort(list.begin(), list.end(), [&](const AISession& a, const AISession& b) {
            const int ra = rank(kindOf(a));
            const int rb = rank(kindOf(b));
            if (ra != rb) return ra < rb;
            if (a.started != b.started) return a.started > b.started;
            return a.pid < b.pid;
        });
        std::vector<AISession> chosen;
        for (const AISession& s : list) {
            const AISessionKind k = kindOf(s);
            bool take = false;
            switch (filter) {
            case AISessionFilter::all: take = true; break;
            case AISessionFilter::working: take = k == AISessionKind::working; break;
            case AISessionFilter::needsYou: take = k == AISessionKind::needsYou; break;
            case AISessionFilter::idle: take = k == AISessionKind::idle; break;
            case AISessionFilter::selected: take = !watched.empty() && watched.contains(s.id()); break;
            }
            if (take) chosen.push_back(s);
        }
        if (chosen.empty()) continue;
        AISessionGroup g;
        g.id = key;
        QString trimmed = key;
        while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
        g.name = key.isEmpty() ? QStringLiteral("No folder") : trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
        g.counts = AISessionCounts::of(list, watched);
        if (filter == AISessionFilter::all) {
            for (const AISession& s : chosen) {
                if (kindOf(s) == AISessionKind::idle && !watched.contains(s.id())) g.foldedIdle.push_back(s);
                else g.rows.push_back(s);
            }
        } else {
            g.rows = chosen;
        }
        groups.push_back(std::move(g));
    }
    std::sort(groups.begin(), groups.end(), [](const AISessionGroup& a, const AISessionGroup& b) {
        const bool na = a.counts.needsYou > 0;
        const bool nb = b.counts.needsYou > 0;
        if (na != nb) return na;
        if (int c = compareLocalizedStandard(a.name, b.name)) return c < 0;
        return a.id < b.id;
    });
    std::map<QString, int> names;
    for (const auto& g : groups) ++names[g.name];
    for (auto& g : groups)
        if (names[g.name] > 1 && !g.id.isEmpty()) g.location = parentLocation(g.id, home);
    return groups;
}

QString AISessionGroup::summary() const {
    QStringList parts;
    const int total = counts.total();
    parts << (total == 1 ? QStringLiteral("1 session") : QString::number(total) + QStringLiteral(" sessions"));
    if (counts.needsYou > 0) parts << KeepAwakeTexts::needYouText(counts.needsYou);
    if (counts.working >= 1) parts << QString::number(counts.working) + QStringLiteral(" working");
    else if (counts.needsYou == 0) parts << QStringLiteral("idle");
    return parts.join(QStringLiteral(" · "));
}

} // namespace vantrel
