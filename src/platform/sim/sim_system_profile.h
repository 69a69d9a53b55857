#pragma once

#include "platform/core/system_profile.h"

namespace vantrel {

class SimMac;

// The simulated Mac's profile: its trackpads, battery and appearance.
class SimSystemProfile final : public SystemProfile {
public:
    explicit SimSystemProfile(const SimMac& mac) : m_mac(mac) {}

    bool hasTrackpad() const override;
    bool hasBattery() const override;
    std::optional<Appearance> appearance() const override;

private:
    const SimMac& m_mac;
};

} // namespace vantrel
