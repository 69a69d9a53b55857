#include "tools/color_picker/picking/system_sampler.h"

namespace vantrel::SystemSampler {

std::optional<Picked> convert(const SampledColor& sampled) {
    const bool narrow = sampled.spaceName && sampled.spaceName->contains(QLatin1String("srgb"), Qt::CaseInsensitive);
    PlatformColor platform;
    platform.spaceName = sampled.spaceKind;
    platform.components = sampled.components;
    platform.alpha = sampled.components.size() >= 4 ? sampled.components[3] : 1;
    const auto mapped = ColorValue::fromCGColor(platform, narrow ? 1.5 / 255 : 6.0 / 255);
    if (!mapped)
        return std::nullopt;
    Picked out;
    out.color = mapped->color;
    out.color.alpha = 1;
    out.origin.kind = ColorOrigin::Kind::systemSampler;
    out.origin.profile = sampled.spaceName;
    out.origin.isProfileVerified = sampled.spaceHasNameOrProfile;
    if (!sampled.components.empty())
        out.origin.sourceComponents = sampled.components;
    return out;
}

} // namespace vantrel::SystemSampler
