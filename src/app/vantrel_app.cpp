#include "app/vantrel_app.h"

#include "app/catalog/tool_id.h"
#include "app/main_window.h"
#include "app/settings/app_settings.h"
#include "app/settings/app_settings_store.h"
#include "app/settings/settings_transfer.h"
#include "kit/services/files/app_folders.h"
#include "kit/services/files/serial_file_writer.h"
#include "platform/core/user_defaults.h"
#include "platform/platform.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vantrel {

VantrelApp::VantrelApp(Platform& platform, const AppFolders& folders, QObject* parent)
    : QObject(parent), m_platform(platform), m_folders(folders) {
    UserDefaults& defaults = *platform.defaults;
    // Before any store reads its settings.
    SettingsTransfer(defaults, folders.applicationSupport(), QCoreApplication::applicationVersion()).applyPending();

    m_appSettings = std::make_unique<AppSettingsStore>(defaults, AppSettings::load(defaults));

    m_mainWindow = std::make_unique<MainWindow>([this] { quit(); });
    // Tools whose stores are not built are unavailable, like held-back ones.
    m_mainWindow->setTools({});
    m_mainWindow->show();

    createTrayItem();
    connect(m_appSettings.get(), &AppSettingsStore::changed, this, &VantrelApp::updateTrayItem);
}

VantrelApp::~VantrelApp() = default;

void VantrelApp::createTrayItem() {
    // A bare X server or some Wayland desktops have no tray: the window is the way in.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_trayMenu = std::make_unique<QMenu>();
    m_trayMenu->addAction("Open Vantrel", this, [this] {
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction("Quit Vantrel", this, [this] { quit(); });
    m_tray = new QSystemTrayIcon(QIcon::fromTheme("preferences-system", QApplication::windowIcon()), this);
    m_tray->setToolTip("Vantrel");
    m_tray->setContextMenu(m_trayMenu.get());
    updateTrayItem();
}

void VantrelApp::updateTrayItem() {
    if (m_tray) m_tray->setVisible(m_appSettings->settings().showsMenuBarIcon);
}

void VantrelApp::quit() {
    if (m_quitting) return;
    m_quitting = true;
    SerialFileWriter::flushAll();
    m_platform.defaults->synchronize();
    QCoreApplication::quit();
}

} // namespace vantrel
