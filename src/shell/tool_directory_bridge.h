#pragma once

// The shell's view of the app's tool directory and global-shortcut catalogue.

#include "shell/shell_directory.h"
#include "shell/shell_environment.h"

#include <memory>

namespace vantrel {

class ShortcutStores;
class ToolDirectory;

class ToolDirectoryBridge final : public ShellDirectory {
    Q_OBJECT
public:
    explicit ToolDirectoryBridge(ToolDirectory& directory, QObject* parent = nullptr);

    bool hasTrackpad() const override;
    bool hasBattery() const override;
    // The directory's own answer: unbuilt tools are not offered either.
    bool isAvailable(ToolID tool) const override;
    std::optional<bool> isOn(ToolID tool) const override;
    void setOn(bool on, ToolID tool) override;
    std::vector<ShellIssue> issues(ToolID tool) const override;

private:
    ToolDirectory& m_directory;
};

// The Keyboard Shortcuts page's entries from the global-shortcut catalogue;
// a recorded combination is checked by the catalogue's clash rules.
ShortcutServices shortcutServices(std::shared_ptr<ShortcutStores> stores, const KeyboardLayouts* layouts,
                                  QObject* source);

} // namespace vantrel
