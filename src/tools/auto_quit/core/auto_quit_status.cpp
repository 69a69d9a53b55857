// The rule statuses and the tool's one-line summary, read from the store.
#include "tools/auto_quit/core/auto_quit_store.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace vantrel {

namespace {

QString joinedHolds(const std::set<QString>& holds) {
    QStringList list(holds.begin(), holds.end()); // a set is sorted already
    return list.join(QStringLiteral(", "));
}

} // namespace

QString shortTimeText(const QDateTime& date) { return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat); }

QString abbreviatedDateText(const QDateTime& date) {
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString untilText(const QDateTime& date, const QString& prefix, const QDateTime& now) {
    if (isDistantFuture(date)) return prefix + QStringLiteral(" until you resume");
    const bool today = date.toLocalTime().date() == now.toLocalTime().date();
    return prefix + QStringLiteral(" until ") + (today ? QString() : abbreviatedDateText(date) + QStringLiteral(", ")) + shortTimeText(date);
}

QString RuleStatus::textAt(double now) const {
    if (!due) return text;
    const double seconds = *due - now;
    if (seconds <= 0) return QStringLiteral("Due now");
    const double minutes = std::max(1.0, std::ceil(seconds / 60.0));
    return QStringLiteral("Due in ") + durationText(minutes > 9.0e18 ? INT64_MAX : std::int64_t(minutes));
}

RuleStatus AutoQuitStore::status(const AutoQuitRule& rule) const {
    using Tone = RuleStatus::Tone;
    const QString& id = rule.app.bundleID;
    if (!m_settings.isOn) return {QStringLiteral("Off"), Tone::quiet};
    if (!rule.isEnabled) return {QStringLiteral("Rule off"), Tone::quiet};
    if (rule.action == RuleAction::keepOpen) {
        return {QStringLiteral("Kept open"), Tone::quiet, std::nullopt, QStringLiteral("Never hidden or quit while this profile is in use.")};
    }
    if (m_settings.isKeptOpen(id)) {
        return {QStringLiteral("Always kept open"), Tone::quiet, std::nullopt, QStringLiteral("It's on the Always Keep Open list, which comes first.")};
    }
    if (const auto reason = m_observers->unmanagedReason(id, rule.app.path)) {
        return {QStringLiteral("Can't be managed"), Tone::attention, std::nullopt, QStringLiteral("Vantrel never hides or quits it: %1.").arg(*reason)};
    }
    if (m_settings.isPaused()) {
        return {QStringLiteral("Paused"), Tone::quiet, std::nullopt, untilText(*m_settings.pausedUntil, QStringLiteral("Every rule is paused"), wallNow())};
    }
    if (auto snooze = m_settings.snoozes.find(id); snooze != m_settings.snoozes.end()) {
        if (isDistantFuture(snooze->second)) return {QStringLiteral("Snoozed"), Tone::quiet, std::nullopt, QStringLiteral("Left alone until you resume it.")};
        const QString time = shortTimeText(snooze->second);
        return {QStringLiteral("Snoozed until ") + time, Tone::quiet, std::nullopt, QStringLiteral("Left alone until ") + time + QLatin1Char('.')};
    }
    const auto apps = trackedApps(id);
    if (apps.empty()) return {QStringLiteral("Not running"), Tone::quiet};
    if (!m_holds.empty()) {
        return {QStringLiteral("Waiting"), Tone::quiet, std::nullopt,
                QStringLiteral("Nothing happens while the Mac is ") + joinedHolds(m_holds) + QStringLiteral(". Countdowns start again afterwards.")};
    }
    for (const auto& app : apps) {
        if (!app.backgroundSince) {
            return {QStringLiteral("In use"), Tone::normal, std::nullopt, QStringLiteral("It's the app in front. Its countdown starts when you switch away.")};
        }
    }
    using K = TrackedApp::Phase::Kind;
    for (const auto& app : apps) {
        const auto running = m_deps.workspace ? m_deps.workspace->workspaceApp(app.pid) : std::nullopt;
        const bool hidden = running && running->hidden;
        switch (app.phase.kind) {
        case K::quitRequested:
            return {QStringLiteral("Waiting for app"), Tone::normal, std::nullopt, QStringLiteral("Asked to quit; waiting to see it quit.")};
        case K::skipped: {
            QString title = app.phase.unknown ? QStringLiteral("Activity unknown") : ActivitySignals::busyLabel(app.phase.reason);
            if (hidden) title = QStringLiteral("Hidden · ") + title.toLower();
            const QString verb = rule.action == RuleAction::quit ? QStringLiteral("quit") : QStringLiteral("hidden");
            return {title, Tone::attention, std::nullopt,
                    app.phase.reason + QStringLiteral(". Not ") + verb + QStringLiteral(" yet; Vantrel checks again shortly.")};
        }
        case K::quitNotConfirmed:
            return {QStringLiteral("Quit not confirmed"), Tone::attention, std::nullopt,
                    QStringLiteral("It may be asking you something, or declined. Not asked again until you've used it.")};
        case K::hiddenByVantrel:
        case K::alreadyHidden:
            if (rule.action == RuleAction::hide && hidden) {
                return {QStringLiteral("Hidden"), Tone::done, std::nullopt, QStringLiteral("Hidden and still running. Its countdown starts again when you use it.")};
            }
            break;
        case K::waiting: break;
        }
    }
    std::optional<double> earliest;
    for (const auto& app : apps)
        if (auto due = dueTime(app); due && (!earliest || *due < *earliest)) earliest = due;
    return {earliest ? QStringLiteral("Counting down") : QStringLiteral("Waiting"), Tone::normal, earliest,
            QStringLiteral("Unused since you last switched away from it.")};
}

QString AutoQuitStore::summary() const {
    if (!m_settings.isOn) return QStringLiteral("Off");
    if (m_settings.isPaused()) {
        return isDistantFuture(*m_settings.pausedUntil) ? QStringLiteral("Paused") : untilText(*m_settings.pausedUntil, QStringLiteral("Paused"), wallNow());
    }
    const auto& rules = m_settings.activeProfile().rules;
    const auto count = std::count_if(rules.begin(), rules.end(), [](const AutoQuitRule& r) { return r.isEnabled && r.action != RuleAction::keepOpen; });
    if (count == 0) return QStringLiteral("On · No rules yet");
    if (!m_holds.empty()) return QStringLiteral("Paused · Mac is ") + joinedHolds(m_holds);
    const QString countText = count == 1 ? QStringLiteral("1 rule") : QStringLiteral("%1 rules").arg(count);
    const TrackedApp* first = nullptr;
    double firstDue = 0;
    for (const auto& [pid, app] : m_tracked) {
        const auto due = dueTime(app);
        if (due && (!first || *due < firstDue)) {
            first = &app;
            firstDue = *due;
        }
    }
    if (!first) return QStringLiteral("On · ") + countText;
    RuleStatus due{QString(), RuleStatus::Tone::normal, firstDue};
    QString text = due.textAt(monotonicNow());
    text[0] = text[0].toLower();
    return QStringLiteral("On · ") + countText + QStringLiteral(" · ") + first->name + QStringLiteral(": ") + text;
}

} // namespace vantrel
