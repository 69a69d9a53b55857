#include "kit/services/windows/ax_attribute_readers.h"

namespace vantrel {

namespace {

template <class T>
std::optional<T> readAs(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    auto result = ax.copyAttributeValue(element, attribute);
    if (!result) return std::nullopt;
    if (const T* v = result.value().template get<T>()) return *v;
    return std::nullopt;
}

} // namespace

std::optional<QString> AXAttributeReaders::string(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    return readAs<QString>(ax, element, attribute);
}

std::optional<bool> AXAttributeReaders::boolean(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    auto result = ax.copyAttributeValue(element, attribute);
    if (!result) return std::nullopt;
    if (const bool* b = result.value().get<bool>()) return *b;
    // A number 0 or 1 converts to a Boolean as well; other numbers do not.
    if (const double* d = result.value().get<double>(); d && (*d == 0 || *d == 1)) return *d == 1;
    return std::nullopt;
}

std::optional<AXUIElement> AXAttributeReaders::element(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    return readAs<AXUIElement>(ax, element, attribute);
}

std::vector<AXUIElement> AXAttributeReaders::elements(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    const auto array = readAs<AXAttributeValue::Array>(ax, element, attribute);
    if (!array) return {};
    std::vector<AXUIElement> out;
    out.reserve(array->size());
    for (const auto& entry : *array) {
        const AXUIElement* e = entry.get<AXUIElement>();
        if (!e) return {}; // the whole array must convert
        out.push_back(*e);
    }
    return out;
}

std::optional<AXValue> AXAttributeReaders::value(const AccessibilityTree& ax, const AXUIElement& element, const QString& attribute) {
    return readAs<AXValue>(ax, element, attribute);
}

} // namespace vantrel
