#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

enum class ScreenCorner { topLeft, topRight, bottomLeft, bottomRight };

// The system's own hot corners: whether resting the pointer in a screen
// corner already runs an action of the system's.
class HotCorners {
public:
    virtual ~HotCorners() = default;
    virtual bool hasAction(ScreenCorner corner) const = 0;
};

// The simulated Mac's Dock preferences: the scenario's "dock" section with
// "wvous-tl-corner", "wvous-tr-corner", "wvous-bl-corner" and
// "wvous-br-corner"; a stored number above 1 is an action (1 means none).
class SimHotCorners final : public HotCorners {
public:
    explicit SimHotCorners(const nlohmann::json& section);
    bool hasAction(ScreenCorner corner) const override;
    void setValue(ScreenCorner corner, long long value) { m_values[corner] = value; }

private:
    std::map<ScreenCorner, long long> m_values;
};

// A Linux desktop keeps no hot corners where another program can read them:
// every corner is free.
class DesktopHotCorners final : public HotCorners {
public:
    bool hasAction(ScreenCorner) const override { return false; }
};

} // namespace vantrel
