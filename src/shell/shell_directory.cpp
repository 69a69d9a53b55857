#include "shell/shell_directory.h"

namespace vantrel {

QString ShellIssue::id() const {
    QString kindText;
    switch (kind) {
    case Kind::permission: kindText = permission ? rawValue(*permission) : QString(); break;
    case Kind::shortcuts: kindText = QStringLiteral("shortcuts"); break;
    case Kind::problem: kindText = text; break;
    }
    return rawValue(tool) + QLatin1Char('-') + kindText;
}

std::vector<ToolID> ShellDirectory::visibleTools() const {
    std::vector<ToolID> out;
    for (ToolID tool : allTools())
        if (isAvailable(tool)) out.push_back(tool);
    return out;
}

std::vector<ToolID> ShellDirectory::toolsOn() const {
    std::vector<ToolID> out;
    for (ToolID tool : visibleTools())
        if (isOn(tool).value_or(false)) out.push_back(tool);
    return out;
}

std::vector<ShellIssue> ShellDirectory::allIssues() const {
    std::vector<ShellIssue> out;
    for (ToolID tool : visibleTools()) {
        if (!parts(tool).empty()) continue;
        for (ShellIssue& issue : issues(tool)) out.push_back(std::move(issue));
    }
    return out;
}

std::optional<QString> ShellDirectory::firstIssueText(ToolID tool) const {
    const std::vector<ShellIssue> list = issues(tool);
    if (list.empty()) return std::nullopt;
    return list.front().text;
}

} // namespace vantrel
