#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace vantrel {

class AppFolders;
class AppSettingsStore;
class MainWindow;
class UnixSignals;
struct Platform;

// The application object: applies a staged settings import or reset before
// anything reads settings, creates the stores that exist, and shows the
// main window and the menu-bar (tray) item.
class VantrelApp final : public QObject {
    Q_OBJECT
public:
    VantrelApp(Platform& platform, const AppFolders& folders, QObject* parent = nullptr);
    ~VantrelApp() override;

    // Program entry: start-up mode decision. Returns the process status.
    static int main(int argc, char** argv);

    // Quits cleanly: queued file writes and the defaults domain are flushed first.
    void quit();

    AppSettingsStore& appSettings() { return *m_appSettings; }
    MainWindow& mainWindow() { return *m_mainWindow; }

private:
    void createTrayItem();
    void updateTrayItem();

    Platform& m_platform;
    const AppFolders& m_folders;
    std::unique_ptr<AppSettingsStore> m_appSettings;
    std::unique_ptr<MainWindow> m_mainWindow;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    bool m_quitting = false;
};

} // namespace vantrel
