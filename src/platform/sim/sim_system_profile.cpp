#include "platform/sim/sim_system_profile.h"

#include "platform/sim/sim_mac.h"

namespace vantrel {

bool SimSystemProfile::hasTrackpad() const { return !m_mac.profile().trackpads.empty(); }

bool SimSystemProfile::hasBattery() const { return m_mac.profile().batteryPresent; }

std::optional<Appearance> SimSystemProfile::appearance() const { return m_mac.profile().appearance; }

} // namespace vantrel
