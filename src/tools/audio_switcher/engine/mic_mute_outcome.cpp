#include "tools/audio_switcher/engine/mic_mute_outcome.h"

#include <QStringList>
#include <algorithm>

namespace vantrel {

using Reason = MicMuteRecord::Unmuted::Reason;
using Kind = MicMuteOutcome::Kind;

const MicMuteOutcome& MicMuteOutcome::couldNotRead() {
    static const MicMuteOutcome outcome{Kind::unavailable, QStringLiteral("Couldn't read the microphones, so none were muted"), {}};
    return outcome;
}

std::vector<MicMuteRecord::Unmuted> notMutedEntries(const std::vector<AudioDeviceInfo>& mics, const std::vector<QString>& failed,
                                                    const std::map<QString, MicReading>& readings,
                                                    const std::map<QString, QString>& labels) {
    std::vector<MicMuteRecord::Unmuted> out;
    for (const auto& m : mics) {
        auto it = readings.find(m.uid);
        if (it != readings.end() && it->second == MicReading::silent) continue;
        Reason reason = it != readings.end() && it->second == MicReading::live ? Reason::stillOn : Reason::unchecked;
        if (std::find(failed.begin(), failed.end(), m.uid) != failed.end()) reason = Reason::cantMute;
        auto label = labels.find(m.uid);
        out.push_back({m.uid, m.name, label == labels.end() ? std::nullopt : std::optional(label->second), reason});
    }
    return out;
}

std::vector<QString> notMutedNames(const std::vector<MicMuteRecord::Unmuted>& entries, Reason reason) {
    std::vector<QString> out;
    for (const auto& e : entries)
        if (e.reason == reason) out.push_back(e.label.value_or(e.name));
    return out;
}

namespace {
QString isAre(const std::vector<QString>& names) { return names.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"); }
} // namespace

MicMuteOutcome muteOutcome(const std::vector<AudioDeviceInfo>& mics, const std::vector<QString>& failed,
                           const std::map<QString, MicReading>& readings, bool mutesNew) {
    if (mics.empty())
        return {Kind::noMicrophones,
                mutesNew ? QString(QStringLiteral("No microphones connected") + kMicSeparator + QStringLiteral("Any you connect will be muted"))
                         : QStringLiteral("No microphones connected"),
                {}};
    const auto entries = notMutedEntries(mics, failed, readings, microphoneLabels(mics));
    const auto c = notMutedNames(entries, Reason::cantMute);
    const auto s = notMutedNames(entries, Reason::stillOn);
    const auto u = notMutedNames(entries, Reason::unchecked);
    const std::size_t n = mics.size(), m = entries.size();
    if (m == n && s.empty() && !u.empty())
        return {Kind::unavailable, QStringLiteral("Couldn't check the microphones") + kMicSeparator + QStringLiteral("They may not be muted"),
                entries};
    QStringList parts;
    if (!c.empty()) parts << joinNames(c) + QStringLiteral(" can't be muted");
    if (!s.empty()) parts << joinNames(s) + isAre(s) + QStringLiteral(" still on");
    if (!u.empty()) parts << joinNames(u) + QStringLiteral(" couldn't be checked");
    if (parts.isEmpty())
        return {Kind::muted,
                n == 1 ? QString(mics.front().name + QStringLiteral(" muted"))
                       : QString(QStringLiteral("All ") + QString::number(n) + QStringLiteral(" microphones muted")),
                {}};
    if (m == n) {
        parts.prepend(QStringLiteral("No microphone was muted"));
        return {Kind::notMuted, parts.join(kMicSeparator), entries};
    }
    const std::size_t k = n - m;
    parts.prepend(k == 1 ? QStringLiteral("1 microphone muted") : QString(QString::number(k) + QStringLiteral(" microphones muted")));
    return {Kind::partlyMuted, parts.join(kMicSeparator), entries};
}

std::map<QString, QString> restoreLabels(const std::vector<MicMuteRecord::Change>& changes) {
    std::map<QString, std::vector<const MicMuteRecord::Change*>> byName;
    for (const auto& c : changes) byName[c.name].push_back(&c);
    std::map<QString, QString> out;
    for (const auto& [name, group] : byName) {
        std::vector<const MicMuteRecord::Change*> plain;
        for (const auto* c : group) {
            if (c->label)
                out[c->uid] = *c->label;
            else
                plain.push_back(c);
        }
        std::stable_sort(plain.begin(), plain.end(), [](const auto* a, const auto* b) { return a->uid < b->uid; });
        for (std::size_t k = 0; k < plain.size(); ++k)
            out[plain[k]->uid] = group.size() >= 2 ? QString(name + QStringLiteral(" (") + QString::number(k + 1) + QStringLiteral(")")) : name;
    }
    return out;
}

MicMuteOutcome restoreOutcome(const std::vector<MicMuteRecord::Change>& changes, const std::map<QString, MicReading>& readings) {
    if (changes.empty()) return {Kind::restored, QStringLiteral("Mute All Microphones off"), {}};
    const auto labels = restoreLabels(changes);
    std::vector<QString> on, absent, muted, unchecked;
    for (const auto& c : changes) {
        auto l = labels.find(c.uid);
        const QString shown = l == labels.end() ? c.name : l->second;
        auto it = readings.find(c.uid);
        if (it == readings.end()) absent.push_back(shown);
        else if (it->second == MicReading::live) on.push_back(shown);
        else if (it->second == MicReading::silent) muted.push_back(shown);
        else unchecked.push_back(shown);
    }
    const std::size_t n = changes.size(), l = on.size();
    if (l == n)
        return {Kind::restored,
                n == 1 ? QString(changes.front().name + QStringLiteral(" back on"))
                       : QString(QString::number(n) + QStringLiteral(" microphones back on")),
                {}};
    if (l == 0 && unchecked.size() == n)
        return {Kind::restoreUnavailable,
                QStringLiteral("Couldn't check the microphones") + kMicSeparator + QStringLiteral("They may still be muted"), {}};
    QStringList parts;
    if (!absent.empty())
        parts << joinNames(absent) + (absent.size() == 1 ? QStringLiteral(" isn't") : QStringLiteral(" aren't")) + QStringLiteral(" connected");
    if (!muted.empty()) parts << joinNames(muted) + isAre(muted) + QStringLiteral(" still muted");
    if (!unchecked.empty()) parts << joinNames(unchecked) + QStringLiteral(" couldn't be checked");
    if (l == 0) {
        parts.prepend(QStringLiteral("No microphone was turned back on"));
        return {Kind::notRestored, parts.join(kMicSeparator), {}};
    }
    parts.prepend(l == 1 ? QStringLiteral("1 microphone back on") : QString(QString::number(l) + QStringLiteral(" microphones back on")));
    return {Kind::partlyRestored, parts.join(kMicSeparator), {}};
}

} // namespace vantrel
