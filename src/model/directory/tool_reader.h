#pragma once

#include "kit/catalog/tool_id.h"
#include "model/directory/quick_action.h"
#include "model/directory/tool_issue.h"
#include "model/directory/tool_status.h"

#include <QLocale>
#include <QObject>
#include <optional>
#include <vector>

namespace vantrel {

class AppNavigator;
class SidebarItem;

// What the app's surfaces (the main window, the menu bar) read and switch of
// the tools without knowing their stores. The tool directory answers it;
// tests bring a double. The answers derived from the others (visible tools,
// tools on, every issue, the status line) are worked out here once, so a
// double gives them by the same rules. changed() fires when any answer may
// have changed. Main thread only.
class ToolReader : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A connected trackpad now.
    virtual bool hasTrackpad() const = 0;
    // A battery; decided once per run.
    virtual bool hasBattery() const = 0;

    // Offered on this Mac and built.
    virtual bool isAvailable(ToolID tool) const = 0;
    // Nothing for a tool without a switch.
    virtual std::optional<bool> isOn(ToolID tool) const = 0;
    // Switches the tool through its own store.
    virtual void setOn(bool on, ToolID tool) = 0;
    // Shows a page of the main window; held-back and unbuilt tools open the overview instead.
    virtual void open(const SidebarItem& item) = 0;
    // Carries the pages open() asks for to the main window.
    virtual AppNavigator& navigator() const = 0;

    // The tool's issues, permission issues first; none while it is off. A
    // parent page gives its parts'.
    virtual std::vector<ToolIssue> issues(ToolID tool) const = 0;
    // "Paused until …" and the like, while the tool is paused.
    virtual std::optional<QString> pausedNote(ToolID tool) const = 0;
    // What the tool is doing now ("Recording", a shortcut, …).
    virtual std::optional<QString> activityNote(ToolID tool) const = 0;
    // The actions offered from anywhere, in the app's order.
    virtual std::vector<QuickAction> quickActions() const = 0;

    // Offered tools in catalogue order, parents and parts alike.
    std::vector<ToolID> visibleTools() const;
    std::vector<ToolID> toolsOn() const;
    // Every offered tool's issues in catalogue order; parents add none of their own.
    std::vector<ToolIssue> allIssues() const;
    // The tool's one-line status: its first issue, else off, on (with the
    // pause or activity line, for a parent the parts that are on) or ready.
    ToolStatus summary(ToolID tool) const;

    // Dates and lists are written in this locale (the user's by default).
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

Q_SIGNALS:
    void changed();

private:
    QLocale m_locale;
};

} // namespace vantrel
