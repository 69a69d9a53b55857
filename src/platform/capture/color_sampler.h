#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// A colour the system's sampler reported, as the platform describes it.
struct SampledColor {
    std::optional<QString> spaceName;      // the space's localized name: "sRGB IEC61966-2.1", "Display P3" …
    QString spaceKind;                     // "sRGB", "displayP3", "extendedLinearSRGB" or anything else
    bool spaceHasNameOrProfile = true;
    std::vector<double> components;        // alpha last
};

// The system's own colour sampler: a magnifier that reports the colour clicked.
// The answer comes later on the main loop; none when the user cancelled.
class ColorSampler {
public:
    virtual ~ColorSampler() = default;
    virtual void pick(std::function<void(std::optional<SampledColor>)> done) = 0;
};

} // namespace vantrel
