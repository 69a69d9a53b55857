#include "tools/audio_switcher/engine/mic_mute_record.h"

#include "kit/base/clock.h"
#include "kit/base/json.h"

#include <map>
#include <set>

namespace vantrel {

const QString kMicSeparator = QStringLiteral(" \u00B7 ");

using Reason = MicMuteRecord::Unmuted::Reason;

QString joinNames(const std::vector<QString>& names) {
    QString out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? QStringLiteral(", ") : QString()) + names[i];
    return out;
}

QString reasonName(Reason reason) {
    switch (reason) {
    case Reason::cantMute: return QStringLiteral("cantMute");
    case Reason::stillOn: return QStringLiteral("stillOn");
    case Reason::unchecked: return QStringLiteral("unchecked");
    }
    return {};
}

int MicMuteRecord::mutedCount() const {
    std::set<QString> unmutedUIDs;
    for (const auto& u : notMuted)
        if (u.uid) unmutedUIDs.insert(*u.uid);
    int muted = 0;
    for (const auto& c : changes)
        if (!unmutedUIDs.count(c.uid)) ++muted;
    int anonymous = 0;
    for (const auto& u : notMuted)
        if (!u.uid && u.reason != Reason::cantMute) ++anonymous;
    return std::max(0, muted - anonymous);
}

MicMuteRecord::Outcome MicMuteRecord::outcome() const {
    if (notMuted.empty()) return Outcome::allMuted;
    for (const auto& u : notMuted)
        if (u.reason == Reason::unchecked) return Outcome::stateUnknown;
    return mutedCount() == 0 ? Outcome::noneMuted : Outcome::partlyMuted;
}

std::vector<QString> MicMuteRecord::names(Reason reason) const {
    std::vector<QString> out;
    for (const auto& u : notMuted)
        if (u.reason == reason) out.push_back(u.label.value_or(u.name));
    return out;
}

QString MicMuteRecord::summaryText() const {
    const int count = mutedCount();
    if (count == 0 && notMuted.empty()) return QStringLiteral("Microphones muted");
    QStringList parts;
    parts << (count == 1 ? QStringLiteral("1 microphone muted") : QString(QString::number(count) + QStringLiteral(" microphones muted")));
    if (auto c = names(Reason::cantMute); !c.empty()) parts << joinNames(c) + QStringLiteral(" can't be muted");
    if (auto s = names(Reason::stillOn); !s.empty())
        parts << joinNames(s) + (s.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) + QStringLiteral(" still on");
    if (auto u = names(Reason::unchecked); !u.empty()) parts << joinNames(u) + QStringLiteral(" couldn't be checked");
    return parts.join(kMicSeparator);
}

bool MicMuteRecord::fillMissingUIDs(const std::vector<AudioDeviceInfo>& devices) {
    if (notMuted.empty()) return false;
    bool changed = false;
    for (auto& entry : notMuted) {
        if (entry.uid) continue;
        std::vector<const AudioDeviceInfo*> named;
        for (const auto& d : devices)
            if (d.name == entry.name) named.push_back(&d);
        if (named.size() != 1) continue;
        const QString candidate = named.front()->uid;
        std::vector<QString> changeUIDs;
        for (const auto& c : changes)
            if (c.name == entry.name) changeUIDs.push_back(c.uid);
        if (std::any_of(changeUIDs.begin(), changeUIDs.end(), [&](const QString& u) { return u != candidate; })) continue;
        if (std::any_of(notMuted.begin(), notMuted.end(), [&](const Unmuted& u) { return u.uid == candidate; })) continue;
        if (entry.reason != Reason::cantMute && changeUIDs.empty()) continue;
        entry.uid = candidate;
        changed = true;
    }
    return changed;
}

nlohmann::json toJson(const MicMuteRecord::Change& c) {
    nlohmann::json j{{"uid", c.uid.toStdString()}, {"name", c.name.toStdString()}};
    if (c.previousVolume) j["previousVolume"] = *c.previousVolume;
    if (c.label) j["label"] = c.label->toStdString();
    return j;
}

std::optional<MicMuteRecord::Change> micMuteChangeFromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    MicMuteRecord::Change c;
    auto uid = j.find("uid");
    auto name = j.find("name");
    if (uid == j.end() || !uid->is_string() || name == j.end() || !name->is_string()) return std::nullopt;
    c.uid = QString::fromStdString(uid->get<std::string>());
    c.name = QString::fromStdString(name->get<std::string>());
    if (auto v = j.find("previousVolume"); v != j.end() && !v->is_null()) {
        if (!v->is_number()) return std::nullopt;
        c.previousVolume = v->get<float>();
    }
    if (auto l = j.find("label"); l != j.end() && !l->is_null()) {
        if (!l->is_string()) return std::nullopt;
        c.label = QString::fromStdString(l->get<std::string>());
    }
    return c;
}

nlohmann::json toJson(const MicMuteRecord& r) {
    nlohmann::json changes = nlohmann::json::array();
    for (const auto& c : r.changes) changes.push_back(toJson(c));
    nlohmann::json names = nlohmann::json::array();
    nlohmann::json notMuted = nlohmann::json::array();
    for (const auto& u : r.notMuted) {
        names.push_back(u.name.toStdString());
        nlohmann::json e{{"name", u.name.toStdString()}, {"reason", reasonName(u.reason).toStdString()}};
        if (u.uid) e["uid"] = u.uid->toStdString();
        if (u.label) e["label"] = u.label->toStdString();
        notMuted.push_back(e);
    }
    return {{"changes", changes}, {"since", toReferenceSeconds(r.since)}, {"couldNotMute", names}, {"notMuted", notMuted}};
}

std::optional<MicMuteRecord> micMuteRecordFromJson(const nlohmann::json& j, const QDateTime& now) {
    if (!j.is_object()) return std::nullopt;
    MicMuteRecord r;
    if (auto c = j.find("changes"); c != j.end() && !c->is_null()) {
        if (!c->is_array()) return std::nullopt;
        for (const auto& e : *c) {
            auto change = micMuteChangeFromJson(e);
            if (!change) return std::nullopt;
            r.changes.push_back(*change);
        }
    }
    double since = 0;
    r.since = json::read(j, "since", since) ? fromReferenceSeconds(since) : now;
    bool haveNotMuted = false;
    if (auto n = j.find("notMuted"); n != j.end() && n->is_array()) {
        haveNotMuted = std::all_of(n->begin(), n->end(), [](const nlohmann::json& e) { return e.is_object(); });
        if (haveNotMuted) {
            for (const auto& e : *n) {
                MicMuteRecord::Unmuted u;
                QString text;
                if (json::read(e, "uid", text)) u.uid = text;
                if (!json::read(e, "name", u.name)) u.name = QStringLiteral("A microphone");
                if (json::read(e, "label", text)) u.label = text;
                std::string reason;
                json::read(e, "reason", reason);
                u.reason = reason == "cantMute" ? Reason::cantMute : reason == "stillOn" ? Reason::stillOn : Reason::unchecked;
                r.notMuted.push_back(u);
            }
        }
    }
    if (!haveNotMuted) {
        // The older form: names only.
        std::vector<QString> names;
        if (auto n = j.find("couldNotMute"); n != j.end() && n->is_array()) {
            for (const auto& e : *n) {
                if (!e.is_string()) {
                    names.clear();
                    break;
                }
                names.push_back(QString::fromStdString(e.get<std::string>()));
            }
        }
        std::map<QString, int> remaining;
        for (const auto& c : r.changes) ++remaining[c.name];
        for (const auto& name : names) {
            MicMuteRecord::Unmuted u;
            u.name = name;
            if (remaining[name] >= 1) {
                u.reason = Reason::unchecked;
                --remaining[name];
            } else {
                u.reason = Reason::cantMute;
            }
            r.notMuted.push_back(u);
        }
    }
    return r;
}

} // namespace vantrel
