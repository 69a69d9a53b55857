#include "platform/windows/hot_corners.h"

#include <nlohmann/json.hpp>

namespace vantrel {

SimHotCorners::SimHotCorners(const nlohmann::json& section) {
    if (!section.is_object()) return;
    const std::pair<ScreenCorner, const char*> keys[] = {{ScreenCorner::topLeft, "wvous-tl-corner"},
                                                         {ScreenCorner::topRight, "wvous-tr-corner"},
                                                         {ScreenCorner::bottomLeft, "wvous-bl-corner"},
                                                         {ScreenCorner::bottomRight, "wvous-br-corner"}};
    for (const auto& [corner, key] : keys) {
        auto it = section.find(key);
        if (it != section.end() && it->is_number_integer()) m_values[corner] = it->get<long long>();
    }
}

bool SimHotCorners::hasAction(ScreenCorner corner) const {
    auto it = m_values.find(corner);
    return it != m_values.end() && it->second > 1;
}

} // namespace vantrel
