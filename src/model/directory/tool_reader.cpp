#include "model/directory/tool_reader.h"

#include <QStringList>

namespace vantrel {

std::vector<ToolID> ToolReader::visibleTools() const {
    std::vector<ToolID> out;
    for (ToolID tool : allTools())
        if (isAvailable(tool)) out.push_back(tool);
    return out;
}

std::vector<ToolID> ToolReader::toolsOn() const {
    std::vector<ToolID> out;
    for (ToolID tool : visibleTools())
        if (isOn(tool).value_or(false)) out.push_back(tool);
    return out;
}

std::vector<ToolIssue> ToolReader::allIssues() const {
    std::vector<ToolIssue> out;
    for (ToolID tool : visibleTools()) {
        if (!parts(tool).empty()) continue;
        auto found = issues(tool);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

ToolStatus ToolReader::summary(ToolID tool) const {
    const QString dot = QStringLiteral(" · ");
    auto found = issues(tool);
    if (!found.empty()) return {ToolStatus::Kind::attention, found.front().text};

    auto partsOf = parts(tool);
    if (!partsOf.empty()) {
        QStringList names;
        for (ToolID part : partsOf) {
            if (!isAvailable(part) || !isOn(part).value_or(false)) continue;
            if (part == ToolID::scrollingWindows) names << QStringLiteral("Scrolling");
            else if (part == ToolID::windowSnapping) names << QStringLiteral("Snapping");
            else names << info(part).name;
        }
        if (names.isEmpty()) return {ToolStatus::Kind::off, QStringLiteral("Off")};
        return {ToolStatus::Kind::on, QStringLiteral("On") + dot + m_locale.createSeparatedList(names)};
    }

    auto on = isOn(tool);
    if (!on) return {ToolStatus::Kind::ready, activityNote(tool).value_or(QStringLiteral("Ready"))};
    if (!*on) return {ToolStatus::Kind::off, QStringLiteral("Off")};
    if (auto paused = pausedNote(tool)) return {ToolStatus::Kind::on, *paused};
    QString text = QStringLiteral("On");
    if (auto activity = activityNote(tool)) text += dot + *activity;
    return {ToolStatus::Kind::on, text};
}

} // namespace vantrel
