#include "platform/charge/charge_system.h"

#include "platform/sim/sim_shared_state.h"

#include <QFile>
#include <QRandomGenerator>
#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

// --- pmset stand-in ---

SimPowerSettingsTool::SimPowerSettingsTool(SimSharedState& state, const QByteArray& scenarioSectionJson)
    : m_state(state), m_scenario(scenarioSectionJson) {}

namespace {
Json pmsetOf(const Json& state, const QByteArray& scenario) {
    const auto it = state.find("pmset");
    if (it != state.end() && it->is_object()) return *it;
    const Json seeded = Json::parse(scenario.toStdString(), nullptr, false);
    return seeded.is_object() ? seeded : Json::object();
}
} // namespace

std::optional<QString> SimPowerSettingsTool::run(const QStringList& args) {
    // Reports only read the shared state; changes are recorded with their arguments.
    if (!args.isEmpty() && args[0] == "-g") {
        const Json pmset = pmsetOf(m_state.read(), m_scenario);
        if (pmset.value("failing", false)) return std::nullopt;
        const Json settings = pmset.value("settings", Json::object());
        if (args == QStringList{"-g", "custom"}) {
            QString text;
            for (const auto& [section, prefix] : {std::pair{"Battery Power", "b."}, std::pair{"AC Power", "c."}}) {
                text += QString::fromLatin1(section) + ":\n";
                for (const auto& [name, value] : settings.items())
                    if (name.rfind(prefix, 0) == 0 && value.is_number_integer())
                        text += QStringLiteral(" %1\t\t%2\n").arg(QString::fromStdString(name.substr(2))).arg(value.get<int>());
            }
            return text;
        }
        if (args == QStringList{"-g"})
            return QStringLiteral("System-wide power settings:\n SleepDisabled\t\t%1\n").arg(pmset.value("sleepDisabled", false) ? 1 : 0);
        return std::nullopt;
    }
    std::optional<QString> out;
    m_state.update([&](Json& state) {
        Json pmset = pmsetOf(state, m_scenario);
        Json runs = pmset.value("runs", Json::array());
        Json list = Json::array();
        for (const auto& a : args) list.push_back(a.toStdString());
        runs.push_back(list);
        pmset["runs"] = runs;
        const bool failing = pmset.value("failing", false);
        if (!failing && args.size() == 3 && args[0] == "-a" && args[1] == "disablesleep") {
            pmset["sleepDisabled"] = args[2] == "1";
            out = QString();
        } else if (!failing && args.size() == 3 && (args[0] == "-b" || args[0] == "-c")) {
            const std::string name = (args[0] == "-b" ? "b." : "c.") + args[1].toStdString();
            if (pmset.value("settings", Json::object()).contains(name)) {
                pmset["settings"][name] = args[2].toInt();
                out = QString();
            }
        }
        state["pmset"] = pmset;
    });
    return out;
}

// --- console ---

LogindConsoleUsers::LogindConsoleUsers(QString runRoot) : m_runRoot(std::move(runRoot)) {}

std::optional<std::uint32_t> LogindConsoleUsers::consoleUid() const {
    QFile seat(m_runRoot + "/systemd/seats/seat0");
    if (!seat.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : seat.read(16384).split('\n')) {
        if (!line.startsWith("ACTIVE_UID=")) continue;
        bool ok = false;
        const uint uid = line.mid(11).trimmed().toUInt(&ok);
        if (ok && uid != 0) return uid;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> SimConsoleUsers::consoleUid() const {
    const Json state = m_state.read();
    std::int64_t uid = 501;
    if (const auto c = state.find("console"); c != state.end() && c->is_object()) {
        const auto u = c->find("uid");
        if (u != c->end() && u->is_null()) return std::nullopt;
        if (u != c->end() && u->is_number_integer()) uid = u->get<std::int64_t>();
    }
    if (uid <= 0 || uid > UINT32_MAX) return std::nullopt;
    return std::uint32_t(uid);
}

std::uint32_t SimConsoleUsers::userOf(std::uint32_t peerUid) const {
    const Json state = m_state.read();
    const auto owner = state.find("simOwnerUid");
    if (owner != state.end() && owner->is_number_integer() && owner->get<std::int64_t>() == peerUid) return 501;
    return peerUid;
}

// --- rights ---

std::optional<Json> NoChargeAuthority::definition(const QString&) const { return std::nullopt; }

std::optional<Json> SimChargeAuthority::definition(const QString& right) const {
    const Json state = m_state.read();
    const auto a = state.find("authority");
    if (a == state.end() || !a->contains("rights")) return std::nullopt;
    const auto& rights = (*a)["rights"];
    const auto it = rights.find(right.toStdString());
    if (it == rights.end()) return std::nullopt;
    return *it;
}

bool SimChargeAuthority::setDefinition(const QString& right, const Json& definition, const QString& prompt) {
    bool refused = false;
    const bool written = m_state.update([&](Json& state) {
        Json& a = state["authority"];
        if (!a.is_object()) a = Json::object();
        if (a.value("refusesDefinitions", false)) {
            refused = true;
            return;
        }
        a["rights"][right.toStdString()] = definition;
        a["descriptions"][right.toStdString()] = prompt.toStdString();
    });
    return written && !refused;
}

void SimChargeAuthority::removeDefinition(const QString& right) {
    m_state.update([&](Json& state) {
        Json& a = state["authority"];
        if (a.is_object() && a.contains("rights")) a["rights"].erase(right.toStdString());
    });
}

bool SimChargeAuthority::holds(const QByteArray& form, const QString& right, std::int64_t peerPid, std::uint32_t peerUid) {
    if (form.size() != 32) return false;
    const Json state = m_state.read();
    const auto a = state.find("authority");
    if (a == state.end() || !a->contains("forms")) return false;
    const auto& forms = (*a)["forms"];
    const auto f = forms.find(form.toHex().toStdString());
    if (f == forms.end() || !f->value("alive", false)) return false;
    // A form is honoured only from the process and user that made it.
    if (f->value("pid", std::int64_t(-1)) != peerPid || f->value("uid", std::int64_t(-1)) != std::int64_t(peerUid)) return false;
    for (const auto& r : f->value("rights", Json::array()))
        if (r == right.toStdString()) return true;
    return false;
}

std::optional<QByteArray> SimChargeAuthority::createForm(std::int64_t pid, std::uint32_t uid) {
    QByteArray form(32, '\0');
    for (auto& c : form) c = char(QRandomGenerator::system()->bounded(256));
    const bool ok = m_state.update([&](Json& state) {
        state["authority"]["forms"][form.toHex().toStdString()] = Json{{"pid", pid}, {"uid", uid}, {"rights", Json::array()}, {"alive", true}};
    });
    if (!ok) return std::nullopt;
    return form;
}

QString SimChargeAuthority::extend(const QByteArray& form, const QString& right, const QString& prompt) {
    QString answer = QStringLiteral("denied");
    m_state.update([&](Json& state) {
        Json& a = state["authority"];
        if (!a.is_object()) a = Json::object();
        a["prompts"].push_back(prompt.toStdString());
        std::string scripted = "granted";
        if (a.contains("answers") && a["answers"].is_array() && !a["answers"].empty()) {
            scripted = a["answers"].front().get<std::string>();
            a["answers"].erase(a["answers"].begin());
        }
        answer = QString::fromStdString(scripted);
        const std::string key = form.toHex().toStdString();
        if (scripted == "granted" && a["forms"].contains(key)) a["forms"][key]["rights"].push_back(right.toStdString());
    });
    return answer;
}

void SimChargeAuthority::release(const QByteArray& form, bool destroy) {
    m_state.update([&](Json& state) {
        Json& forms = state["authority"]["forms"];
        const std::string key = form.toHex().toStdString();
        if (!forms.contains(key)) return;
        if (destroy) forms[key]["rights"] = Json::array();
        forms[key]["alive"] = false;
    });
}

} // namespace vantrel
