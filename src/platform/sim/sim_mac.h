#pragma once

#include "platform/core/system_profile.h"

#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace vantrel {

class Places;
class SimSharedState;

struct TrackpadProfile {
    QString name;
    bool builtIn = true;
    bool forceTouch = true;
};

// What kind of Mac the app believes it runs on.
struct MachineProfile {
    QString modelName = QStringLiteral("Mac");
    QString modelIdentifier;
    QString osVersion = QStringLiteral("15.0");
    bool batteryPresent = false;
    bool hasNotch = false;
    Appearance appearance = Appearance::light;
    std::vector<TrackpadProfile> trackpads;
};

// The simulated Mac: a scenario (JSON, one top-level section per area) and
// the folder tree that stands in for Mac places Linux lacks. Several processes
// load the same scenario; state they must share lives in sharedState().
class SimMac {
public:
    // The scenario file named by VANTREL_SIM, or the built-in one (also for "default"). A named file that
    // cannot be read or is not a JSON object falls back to the built-in scenario
    // and `problem` (when given) says why.
    static std::unique_ptr<SimMac> load(QString* problem = nullptr);
    // The scenario compiled into the program.
    static nlohmann::json builtInScenario();
    // The folder tree's root: VANTREL_SIM_ROOT, else $XDG_DATA_HOME/VantrelSimMac.
    static QString defaultRoot();

    explicit SimMac(const nlohmann::json& scenario, QString root = defaultRoot());
    ~SimMac();
    SimMac(const SimMac&) = delete;
    SimMac& operator=(const SimMac&) = delete;

    const MachineProfile& profile() const { return m_profile; }
    // The raw top-level section `key` of the scenario; a null value when absent.
    const nlohmann::json& section(std::string_view key) const;
    const nlohmann::json& scenario() const { return *m_scenario; }
    const QString& root() const { return m_root; }

    // Creates the scenario's "folders" and "files" that are missing (never
    // overwrites). Paths are Mac paths resolved through `places`; paths that
    // resolve outside the simulated tree and the home folder are skipped.
    void seed(const Places& places) const;

    // Machine state shared by every process on this simulated Mac.
    SimSharedState& sharedState();

private:
    std::unique_ptr<nlohmann::json> m_scenario;
    QString m_root;
    MachineProfile m_profile;
    std::unique_ptr<SimSharedState> m_shared;
};

} // namespace vantrel
