#pragma once

#include "kit/catalog/tool_id.h"
#include "model/permissions/app_permission.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vantrel {

// One thing that keeps a tool from working fully.
struct ToolIssue {
    // A missing permission, unusable shortcuts, or another problem. Stored
    // in one byte: 0 to 12 a permission by its position, 13 shortcuts, 14 problem.
    class Kind {
    public:
        static Kind permission(AppPermission p) { return Kind(static_cast<std::uint8_t>(p)); }
        static Kind shortcuts() { return Kind(kShortcuts); }
        static Kind problem() { return Kind(kProblem); }
        static std::optional<Kind> fromByte(std::uint8_t byte);

        std::uint8_t byte() const { return m_byte; }
        bool isPermission() const { return m_byte < kShortcuts; }
        std::optional<AppPermission> permissionValue() const;
        bool operator==(const Kind&) const = default;

    private:
        static constexpr std::uint8_t kShortcuts = 13;
        static constexpr std::uint8_t kProblem = 14;
        explicit Kind(std::uint8_t byte) : m_byte(byte) {}
        std::uint8_t m_byte;
    };

    ToolID tool;  // the tool whose rule found it (for a parent, the part)
    Kind kind;
    QString text; // the short sentence shown

    // The tool's raw value followed by "." and the permission, ".shortcuts",
    // or ".problem." and the text.
    QString id() const;
    bool operator==(const ToolIssue&) const = default;
};

} // namespace vantrel
