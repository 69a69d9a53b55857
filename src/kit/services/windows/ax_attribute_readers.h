#pragma once

#include "platform/windows/accessibility_tree.h"

#include <optional>
#include <vector>

namespace vantrel {

// Typed, failure-tolerant reads of one attribute of an element. Every error
// (no permission, an app that does not answer, an unsupported attribute, a
// value of another type) reads as absent, or as an empty list.
struct AXAttributeReaders {
    static std::optional<QString> string(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute);
    // Named for what it reads: `bool` is taken by the language.
    static std::optional<bool> boolean(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute);
    static std::optional<AXUIElement> element(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute);
    static std::vector<AXUIElement> elements(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute);
    static std::optional<AXValue> value(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute);
};

} // namespace vantrel
