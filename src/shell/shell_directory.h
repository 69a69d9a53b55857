#pragma once

// What the shell reads and changes of the tools: availability on this Mac,
// on/off state, and what needs the user's attention. The app adapts its tool
// directory to this; tests bring a double.

#include "kit/catalog/tool_id.h"
#include "model/permissions/app_permission.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

// Something a tool needs from the user.
struct ShellIssue {
    enum class Kind : std::uint8_t { permission, shortcuts, problem };

    ToolID tool = ToolID::diskCleanup;
    Kind kind = Kind::problem;
    std::optional<AppPermission> permission; // for a permission issue
    QString text;

    // Tool raw value and kind (the permission, or the text of a problem).
    QString id() const;
    bool operator==(const ShellIssue&) const = default;
};

class ShellDirectory : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // At least one trackpad is connected now.
    virtual bool hasTrackpad() const = 0;
    // Decided once per run.
    virtual bool hasBattery() const = 0;
    // On or off from the tool's own settings; none for tools without a switch.
    virtual std::optional<bool> isOn(ToolID tool) const = 0;
    // Switches the tool through its own store.
    virtual void setOn(bool on, ToolID tool) = 0;
    // The tool's issues, permission issues first; none while it is off.
    virtual std::vector<ShellIssue> issues(ToolID tool) const = 0;

    // The tool directory's answer: offered on this Mac and built.
    virtual bool isAvailable(ToolID tool) const = 0;
    // Offered tools in catalogue order, parents and parts alike.
    std::vector<ToolID> visibleTools() const;
    std::vector<ToolID> toolsOn() const;
    // Every offered tool's issues in catalogue order; parents add none of their own.
    std::vector<ShellIssue> allIssues() const;
    // The text of the tool's first issue, when it has one.
    std::optional<QString> firstIssueText(ToolID tool) const;

Q_SIGNALS:
    void changed();
};

} // namespace vantrel
