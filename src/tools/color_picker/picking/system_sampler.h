#pragma once

#include "platform/capture/color_sampler.h"
#include "tools/color_picker/model/color_history.h"

#include <optional>

namespace vantrel::SystemSampler {

struct Picked {
    ColorValue color;
    ColorOrigin origin;
};

// The sampler's colour in the app's model: opaque, its reported components kept as the source.
std::optional<Picked> convert(const SampledColor& sampled);

} // namespace vantrel::SystemSampler
