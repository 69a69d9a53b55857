#pragma once

#include "kit/services/windows/window_element.h"

#include <cstdint>
#include <mutex>

namespace vantrel {

// The window server's number of an accessibility window, through the private
// window-number call when the system has it, else the element's hash. Both
// kinds of id share one 64-bit value space.
class WindowIDLookup {
public:
    explicit WindowIDLookup(const AccessibilityTree& ax) : m_ax(ax) {}

    std::uint64_t windowID(const WindowElement& window);

    // The private call, looked up once on first use and never again; empty
    // when missing. Other window tools read it directly.
    const AccessibilityTree::GetWindowFunction& getWindowFunction();

private:
    const AccessibilityTree& m_ax;
    std::once_flag m_once;
    AccessibilityTree::GetWindowFunction m_getWindow;
};

} // namespace vantrel
