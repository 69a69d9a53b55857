#pragma once

// The figures of the volume that holds a folder: its name, capacity and the
// space left. Capacities come from the file system itself on every backend;
// the name is the simulated Mac's (a scenario key) or the desktop's label.

#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

struct VolumeReading {
    std::optional<QString> name;
    std::int64_t total = 0;
    std::int64_t available = 0;
};

class Volumes {
public:
    virtual ~Volumes() = default;
    // None when the folder's volume cannot be read. Any thread.
    virtual std::optional<VolumeReading> read(const QString& folder) const = 0;
};

// The desktop: the file system's label as the name, none without one.
class DesktopVolumes final : public Volumes {
public:
    std::optional<VolumeReading> read(const QString& folder) const override;
};

// The simulated Mac: the name from the scenario's "volumes.home.name"
// (default "Macintosh HD"), the figures of the real file system.
class SimVolumes final : public Volumes {
public:
    explicit SimVolumes(const nlohmann::json& section);
    std::optional<VolumeReading> read(const QString& folder) const override;
    const QString& homeName() const { return m_name; }

private:
    QString m_name;
};

} // namespace vantrel
