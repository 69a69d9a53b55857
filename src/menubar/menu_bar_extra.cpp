#include "menubar/menu_bar_extra.h"

#include "model/directory/tool_reader.h"
#include "model/settings/app_settings_store.h"
#include "menubar/menu_bar_label.h"
#include "menubar/menu_bar_panel.h"
#include "menubar/vantrel_menu.h"

#include <QSystemTrayIcon>

namespace vantrel {

MenuBarExtra::MenuBarExtra(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                           MainLoop& loop, Actions actions, bool trayAvailable, QObject* parent)
    : QObject(parent), m_directory(directory), m_appSettings(appSettings) {
    if (!trayAvailable) return;
    m_label = new MenuBarLabel(directory, sources, actions.openMainWindow, this);

    m_window = std::make_unique<MenuBarPanelWindow>();
    MenuBarPanelWindow* window = m_window.get();
    MenuBarPanelActions panelActions{[window] { window->hide(); }, actions.openMainWindow, actions.activateApp,
                                     actions.terminate};
    m_window->setPanel(new MenuBarPanel(directory, appSettings, sources, loop, panelActions));

    m_menu = std::make_unique<VantrelMenu>(directory, appSettings, sources, loop,
                                           MenuAppActions{actions.openMainWindow, actions.activateApp, actions.terminate},
                                           true);

    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu.get());
    m_label->attach(m_tray);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePanel();
    });
    connect(&m_appSettings, &AppSettingsStore::changed, this, &MenuBarExtra::follow);
    follow();
}

MenuBarExtra::~MenuBarExtra() = default;

bool MenuBarExtra::isInserted() const { return m_appSettings.settings().showsMenuBarIcon; }

void MenuBarExtra::setInserted(bool inserted) {
    if (inserted == isInserted()) return;
    AppSettings settings = m_appSettings.settings();
    settings.showsMenuBarIcon = inserted;
    m_appSettings.setSettings(settings);
}

void MenuBarExtra::togglePanel() {
    if (!m_window || !m_tray) return;
    const QRect where = m_tray->geometry();
    m_window->toggleUnder(where.isEmpty() ? std::nullopt : std::optional<QRect>(where));
}

void MenuBarExtra::follow() {
    if (!m_tray) return;
    const bool inserted = isInserted();
    if (inserted == m_tray->isVisible()) return;
    m_tray->setVisible(inserted);
    if (inserted) m_label->shown();
    else m_window->hide();
}

} // namespace vantrel
