#include "kit/services/windows/overlay_window_registry.h"

namespace vantrel {

OverlayWindowRegistry& OverlayWindowRegistry::shared() {
    static OverlayWindowRegistry registry;
    return registry;
}

void OverlayWindowRegistry::insert(std::uint64_t window) {
    if (window == 0) return;
    std::lock_guard lock(m_mutex);
    m_windows.insert(window);
}

void OverlayWindowRegistry::remove(std::uint64_t window) {
    if (window == 0) return;
    std::lock_guard lock(m_mutex);
    m_windows.erase(window);
}

std::set<std::uint64_t> OverlayWindowRegistry::copy() const {
    std::lock_guard lock(m_mutex);
    return m_windows;
}

} // namespace vantrel
