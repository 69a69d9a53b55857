#pragma once

#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

namespace vantrel {

class DesktopApplications;

// The system settings, opened on one pane by its address
// ("x-apple.systempreferences:…"). Main thread only.
class SettingsPanes {
public:
    virtual ~SettingsPanes() = default;
    // False when there is nothing to open the pane with.
    virtual bool open(const QUrl& pane) = 0;
};

// The address of the Sound pane.
QUrl soundSettingsPane();

// The simulated Mac: every request is recorded; System Settings always opens.
class SimSettingsPanes final : public SettingsPanes {
public:
    bool open(const QUrl& pane) override;
    const std::vector<QUrl>& opened() const { return m_opened; }

private:
    std::vector<QUrl> m_opened;
};

// A Linux desktop has no one settings app: a pane opens the first installed
// desktop entry that shows it (GNOME's Sound panel, pavucontrol, KDE's audio
// module). Panes without a desktop counterpart open nothing.
class DesktopSettingsPanes final : public SettingsPanes {
public:
    explicit DesktopSettingsPanes(DesktopApplications& applications);
    bool open(const QUrl& pane) override;
    // The desktop entries tried for a pane, in order.
    static QStringList candidates(const QUrl& pane);

private:
    DesktopApplications& m_applications;
};

} // namespace vantrel
