#include "platform/sim/sim_mac.h"

#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "platform/core/places.h"
#include "platform/sim/sim_shared_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

// The built-in scenario is a Qt resource of this static library.
static void initSimResources() { Q_INIT_RESOURCE(sim_scenario); }

namespace vantrel {

namespace {

const json::Json& nullJson() {
    static const json::Json value;
    return value;
}

MachineProfile decodeProfile(const json::Json& machine) {
    MachineProfile p;
    json::read(machine, "modelName", p.modelName);
    json::read(machine, "modelIdentifier", p.modelIdentifier);
    json::read(machine, "osVersion", p.osVersion);
    json::read(machine, "batteryPresent", p.batteryPresent);
    json::read(machine, "notch", p.hasNotch);
    QString appearance;
    if (json::read(machine, "appearance", appearance)) {
        p.appearance = appearance.compare("dark", Qt::CaseInsensitive) == 0 ? Appearance::dark : Appearance::light;
    }
    if (auto it = machine.is_object() ? machine.find("trackpads") : machine.end(); it != machine.end() && it->is_array()) {
        for (const auto& t : *it) {
            if (!t.is_object()) continue;
            TrackpadProfile pad;
            json::read(t, "name", pad.name);
            json::read(t, "builtIn", pad.builtIn);
            json::read(t, "forceTouch", pad.forceTouch);
            p.trackpads.push_back(std::move(pad));
        }
    }
    return p;
}

bool isWithin(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

} // namespace

json::Json SimMac::builtInScenario() {
    static const bool registered = (initSimResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/sim/default-mac.json"));
    if (!file.open(QIODevice::ReadOnly)) return json::Json::object();
    auto parsed = json::parse(file.readAll());
    return (parsed && parsed->is_object()) ? std::move(*parsed) : json::Json::object();
}

QString SimMac::defaultRoot() {
    const QString fromEnv = qEnvironmentVariable("VANTREL_SIM_ROOT");
    if (!fromEnv.isEmpty()) return QDir::cleanPath(QDir(fromEnv).absolutePath());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(data + "/VantrelSimMac");
}

std::unique_ptr<SimMac> SimMac::load(QString* problem) {
    const QString named = qEnvironmentVariable("VANTREL_SIM");
    if (!named.isEmpty() && named != QLatin1String("default")) {
        constexpr qint64 kScenarioFileLimit = 16 * 1024 * 1024;
        const auto read = readOutsideFile(named, kScenarioFileLimit, FollowLinks::yes);
        QString why;
        if (!read) {
            why = read.error().reason;
        } else if (auto parsed = json::parse(read.value()); !parsed || !parsed->is_object()) {
            why = QStringLiteral("not a JSON object");
        } else {
            return std::make_unique<SimMac>(*parsed);
        }
        if (problem) {
            *problem = QStringLiteral("The simulated Mac scenario %1 could not be read (%2); using the built-in one.")
                           .arg(named, why);
        }
    }
    return std::make_unique<SimMac>(builtInScenario());
}

SimMac::SimMac(const nlohmann::json& scenario, QString root)
    : m_scenario(std::make_unique<json::Json>(scenario.is_object() ? scenario : json::Json::object())),
      m_root(QDir::cleanPath(root)),
      m_profile(decodeProfile(section("machine"))) {}

SimMac::~SimMac() = default;

const nlohmann::json& SimMac::section(std::string_view key) const {
    auto it = m_scenario->find(key);
    return it == m_scenario->end() ? nullJson() : *it;
}

SimSharedState& SimMac::sharedState() {
    // Made on first use: most runs never touch shared state.
    if (!m_shared) m_shared = std::make_unique<SimSharedState>(m_root + "/shared-state.json");
    return *m_shared;
}

void SimMac::seed(const Places& places) const {
    const QString home = places.path(Place::home);
    auto resolve = [&](const QString& macPath) -> QString {
        const QString path = places.resolveMacPath(macPath);
        if (!QDir::isAbsolutePath(path)) return {};
        // A scenario never plants files outside the simulated Mac and the home folder.
        return (isWithin(path, m_root) || isWithin(path, home)) ? path : QString();
    };
    for (const auto& entry : json::lenientList<QString>(section("folders"))) {
        const QString path = resolve(entry);
        if (!path.isEmpty() && !QFileInfo::exists(path)) QDir().mkpath(path);
    }
    const json::Json& files = section("files");
    if (!files.is_array()) return;
    for (const auto& entry : files) {
        QString macPath, contents;
        if (!json::read(entry, "path", macPath)) continue;
        json::read(entry, "contents", contents);
        const QString path = resolve(macPath);
        if (path.isEmpty() || QFileInfo::exists(path)) continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(contents.toUtf8());
    }
}

} // namespace vantrel
