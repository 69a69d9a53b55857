#include "platform/apps/settings_panes.h"

#include "platform/apps/desktop_applications.h"

namespace vantrel {

QUrl soundSettingsPane() { return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.Sound-Settings.extension")); }

bool SimSettingsPanes::open(const QUrl& pane) {
    if (!pane.isValid()) return false;
    m_opened.push_back(pane);
    return true;
}

DesktopSettingsPanes::DesktopSettingsPanes(DesktopApplications& applications) : m_applications(applications) {}

QStringList DesktopSettingsPanes::candidates(const QUrl& pane) {
    if (pane == soundSettingsPane())
        return {QStringLiteral("gnome-sound-panel"), QStringLiteral("org.pulseaudio.pavucontrol"),
                QStringLiteral("pavucontrol"), QStringLiteral("kcm_pulseaudio"), QStringLiteral("pavucontrol-qt")};
    return {};
}

bool DesktopSettingsPanes::open(const QUrl& pane) {
    for (const QString& id : candidates(pane))
        if (m_applications.entry(id)) return m_applications.launch(id).has_value();
    return false;
}

} // namespace vantrel
