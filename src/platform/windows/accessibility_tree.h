#pragma once

#include "kit/base/result.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vantrel {

// Outcome of an accessibility request to another app.
enum class AXError {
    success = 0,
    failure,
    illegalArgument,
    invalidUIElement,
    cannotComplete,      // the app did not answer within the messaging timeout
    attributeUnsupported,
    noValue,
    apiDisabled,         // no Accessibility permission
};

// A handle on one UI element of another process (or the system-wide or an
// application element). Handles denoting the same element compare equal and
// hash alike, however they were obtained.
class AXUIElement {
public:
    enum class Kind { systemWide, application, element };

    AXUIElement() = default;
    static AXUIElement systemWide() { return AXUIElement(Kind::systemWide, 0, 0); }
    static AXUIElement application(std::int32_t pid) { return AXUIElement(Kind::application, pid, 0); }
    static AXUIElement element(std::int32_t pid, std::uint64_t node) { return AXUIElement(Kind::element, pid, node); }

    Kind kind() const { return m_kind; }
    std::int32_t processId() const { return m_pid; }
    std::uint64_t node() const { return m_node; }

    // How long a request through this handle waits for the app, in seconds;
    // 0 means the system's default. Belongs to the handle, not the element.
    float messagingTimeout() const { return m_timeout; }
    void setMessagingTimeout(float seconds) { m_timeout = seconds; }

    std::uint64_t hash() const;

    friend bool operator==(const AXUIElement& a, const AXUIElement& b) {
        return a.m_kind == b.m_kind && a.m_pid == b.m_pid && a.m_node == b.m_node;
    }

private:
    AXUIElement(Kind kind, std::int32_t pid, std::uint64_t node) : m_kind(kind), m_pid(pid), m_node(node) {}
    Kind m_kind = Kind::systemWide;
    std::int32_t m_pid = 0;
    std::uint64_t m_node = 0;
    float m_timeout = 0;
};

// A boxed point, size or rectangle.
class AXValue {
public:
    enum class Type { point, size, rect };

    static AXValue point(QPointF p) { return AXValue(Type::point, QRectF(p, QSizeF())); }
    static AXValue size(QSizeF s) { return AXValue(Type::size, QRectF(QPointF(), s)); }
    static AXValue rect(QRectF r) { return AXValue(Type::rect, r); }

    Type type() const { return m_type; }
    // Unboxing succeeds only for the matching type.
    std::optional<QPointF> pointValue() const;
    std::optional<QSizeF> sizeValue() const;
    std::optional<QRectF> rectValue() const;

    friend bool operator==(const AXValue& a, const AXValue& b) { return a.m_type == b.m_type && a.m_rect == b.m_rect; }

private:
    AXValue(Type type, QRectF rect) : m_type(type), m_rect(rect) {}
    Type m_type = Type::point;
    QRectF m_rect;
};

// Any attribute value: string, Boolean, number, element, boxed geometry or array.
struct AXAttributeValue {
    using Array = std::vector<AXAttributeValue>;
    std::variant<QString, bool, double, AXUIElement, AXValue, Array> data;

    AXAttributeValue(QString s) : data(std::move(s)) {}
    AXAttributeValue(const char*) = delete;
    AXAttributeValue(bool b) : data(b) {}
    AXAttributeValue(double d) : data(d) {}
    AXAttributeValue(AXUIElement e) : data(std::move(e)) {}
    AXAttributeValue(AXValue v) : data(v) {}
    AXAttributeValue(Array a) : data(std::move(a)) {}

    template <class T>
    const T* get() const { return std::get_if<T>(&data); }
};

inline bool operator==(const AXAttributeValue& a, const AXAttributeValue& b) { return a.data == b.data; }

// Receives the notifications an observer registered for.
using AXObserverCallback = std::function<void(const AXUIElement& element, const QString& notification)>;

// Watches one app's elements. Nothing is delivered until it is scheduled on
// the main loop; unscheduling or destroying it stops delivery.
class AXObserver {
public:
    virtual ~AXObserver() = default;
    virtual AXError addNotification(const AXUIElement& element, const QString& notification) = 0;
    virtual AXError removeNotification(const AXUIElement& element, const QString& notification) = 0;
    virtual void schedule() = 0;
    virtual void unschedule() = 0;
};

// The accessibility interface to other apps' UI. Every request blocks until
// the app answers or the handle's messaging timeout passes.
class AccessibilityTree {
public:
    // The private window-number call: fills the window server's number of a
    // window element and answers success, or an error.
    using GetWindowFunction = std::function<AXError(const AXUIElement& element, std::uint32_t* windowNumber)>;

    virtual ~AccessibilityTree() = default;

    virtual Result<AXAttributeValue, AXError> copyAttributeValue(const AXUIElement& element, const QString& attribute) const = 0;
    virtual AXError setAttributeValue(const AXUIElement& element, const QString& attribute, const AXAttributeValue& value) = 0;
    // Performs a named action on the element ("AXRaise" brings a window to the front).
    virtual AXError performAction(const AXUIElement& element, const QString& action) {
        (void)element;
        (void)action;
        return AXError::attributeUnsupported;
    }
    // The element at a point in accessibility coordinates, asked of the
    // system-wide element (or an application element).
    virtual Result<AXUIElement, AXError> copyElementAtPosition(const AXUIElement& root, float x, float y) const = 0;
    virtual Result<std::int32_t, AXError> processId(const AXUIElement& element) const = 0;
    // Looks the private window-number call up by name; empty when the system lacks it.
    virtual GetWindowFunction lookUpGetWindow() const = 0;
    virtual Result<std::shared_ptr<AXObserver>, AXError> createObserver(std::int32_t pid, AXObserverCallback callback) = 0;
};

} // namespace vantrel

template <>
struct std::hash<vantrel::AXUIElement> {
    std::size_t operator()(const vantrel::AXUIElement& e) const noexcept { return std::size_t(e.hash()); }
};
