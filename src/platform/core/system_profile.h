#pragma once

#include <optional>

namespace vantrel {

enum class Appearance { light, dark };

// What the app asks of the machine it runs on before deciding which tools it
// offers and how it looks.
class SystemProfile {
public:
    virtual ~SystemProfile() = default;

    virtual bool hasTrackpad() const = 0;
    virtual bool hasBattery() const = 0;
    // The system's own light or dark appearance; none when it doesn't say.
    virtual std::optional<Appearance> appearance() const = 0;
};

} // namespace vantrel
