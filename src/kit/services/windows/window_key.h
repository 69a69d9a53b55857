#pragma once

#include "platform/windows/accessibility_tree.h"

#include <functional>

namespace vantrel {

// Dictionary and set key for a window, by the element's own equality and hash:
// two handles obtained separately for the same window are one key.
struct WindowKey {
    AXUIElement element;

    friend bool operator==(const WindowKey& a, const WindowKey& b) { return a.element == b.element; }
};

} // namespace vantrel

template <>
struct std::hash<vantrel::WindowKey> {
    std::size_t operator()(const vantrel::WindowKey& key) const noexcept { return std::size_t(key.element.hash()); }
};
