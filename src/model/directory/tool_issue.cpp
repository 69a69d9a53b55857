#include "model/directory/tool_issue.h"

namespace vantrel {

std::optional<ToolIssue::Kind> ToolIssue::Kind::fromByte(std::uint8_t byte) {
    if (byte > kProblem) return std::nullopt;
    return Kind(byte);
}

std::optional<AppPermission> ToolIssue::Kind::permissionValue() const {
    if (!isPermission()) return std::nullopt;
    return static_cast<AppPermission>(m_byte);
}

QString ToolIssue::id() const {
    QString base = rawValue(tool);
    if (auto p = kind.permissionValue()) return base + u'.' + rawValue(*p);
    if (kind == Kind::shortcuts()) return base + QStringLiteral(".shortcuts");
    return base + QStringLiteral(".problem.") + text;
}

} // namespace vantrel
