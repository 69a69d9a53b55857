#include "kit/services/windows/window_id_lookup.h"

namespace vantrel {

const AccessibilityTree::GetWindowFunction& WindowIDLookup::getWindowFunction() {
    std::call_once(m_once, [this] { m_getWindow = m_ax.lookUpGetWindow(); });
    return m_getWindow;
}

std::uint64_t WindowIDLookup::windowID(const WindowElement& window) {
    if (const auto& getWindow = getWindowFunction()) {
        std::uint32_t number = 0;
        if (getWindow(window.element, &number) == AXError::success && number != 0) return number;
    }
    return window.element.hash();
}

} // namespace vantrel
