#pragma once

// Everything the shell's views read and call, handed down from the main
// window: the shared stores, the open-page action, and the operations of
// neighbouring subsystems as small closures (absent ones fall back to doing
// nothing, and the views that need them show their fallback).

#include "automation/mcp/mcp_installer.h"
#include "model/navigation/sidebar_item.h"
#include "tools/battery_care/battery_care.h"
#include "kit/services/shortcuts/key_combo.h"
#include "kit/ui/look.h"
#include "kit/ui/view_environment.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vantrel {

class AgentAccessStore;
class AppSettingsStore;
class AppNavigator;
class AppUpdater;
class Clock;
class KeyboardLayouts;
class MainLoop;
class PermissionCenter;
class SettingsTransfer;
class ShellState;
class ToolReader;
class UserDefaults;

// The app's own login item, as the system reports it.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

struct LoginItemAccess {
    std::function<LoginItemStatus()> status;
    // Nothing on success, else the system's error text.
    std::function<std::optional<QString>(bool)> setEnabled;
    std::function<void()> openLoginItemsSettings;
};

// The tool operations the overview's quick-action cards call.
struct QuickActionServices {
    std::function<std::optional<KeyCombo>()> screenshotShortcut;
    std::function<void()> captureArea;
    std::function<bool()> textFromScreenIsOn;
    std::function<std::optional<KeyCombo>()> textFromScreenShortcut;
    std::function<void()> copyScreenText;
    std::function<bool()> colorPickerIsOn;
    std::function<std::optional<KeyCombo>()> colorPickerShortcut;
    std::function<void()> pickColour;
    std::function<bool()> keepAwakeIsOn;
    std::function<std::optional<QString>()> keepAwakeHoldSummary;
    std::function<void()> turnOffKeepAwake;
    // Whole minutes, none for until turned off.
    std::function<void(std::optional<int>)> keepAwakeFor;
    QPointer<QObject> source; // emits changed()
};

// One global shortcut of a tool, as the shortcut catalogue describes it.
struct ShortcutEntry {
    QString id;
    ToolID tool = ToolID::commandBar;
    QString title;
    std::optional<QString> group;
    std::optional<QString> clashName;
    std::function<std::optional<KeyCombo>()> get;
    std::function<void(std::optional<KeyCombo>)> set; // absent: changed on the tool's page only
    std::optional<KeyCombo> defaultCombo;
    std::function<void()> suspend;
    std::function<void()> resume;
    std::function<std::optional<QString>()> problem;
    std::function<std::optional<QString>(const KeyCombo&)> validate;
    std::optional<QString> note;
};

struct ShortcutServices {
    // A tool's entries in catalogue order.
    std::function<std::vector<ShortcutEntry>(ToolID)> catalogue;
    // The app-wide check of a combination (other tools, macOS, typing).
    std::function<std::optional<QString>(const KeyCombo&, const std::optional<QString>& clashName)> recorderProblem;
    const KeyboardLayouts* layouts = nullptr;
    QPointer<QObject> source; // emits changed()
};

struct AgentServices {
    AgentAccessStore* access = nullptr;
    // Blocks while it works; the page runs it through runInBackground.
    std::function<MCPInstaller::Outcome(MCPInstaller::Client, const QString& home)> installMCP;
    // Runs work off the main thread; unset runs it on a pool thread.
    std::function<void(std::function<void()>)> runInBackground;
    std::function<bool()> commandIsInstalled;
    std::function<std::optional<QString>()> installCommand;
    std::function<std::vector<AgentAction>()> agentLog; // Battery Care's agent log, newest first
    std::function<void()> clearLog;
    QPointer<QObject> logSource; // emits changed()
    std::function<QWidget*()> usageBlock;
    // Unset: the desktop clipboard.
    std::function<void(const QString&)> copyText;
    QString home;
};

struct WelcomeServices {
    std::function<std::optional<KeyCombo>()> commandBarShortcut;
    std::function<bool()> notchHubIsOn;
    QPointer<QObject> source; // emits changed()
};

// The stats tool's readings block for the General page, while that tool is held back.
struct StatsReadingsServices {
    std::function<QWidget*(const QString& title)> block;
    std::function<void()> pageOpened;
    std::function<void()> pageClosed;
};

struct SettingsDataServices {
    SettingsTransfer* transfer = nullptr;
    // A property-list file to import, or none when cancelled. Unset: the desktop's open dialog.
    std::function<std::optional<QString>(QWidget*)> chooseImportFile;
    // Unset: the desktop's file manager opens the folder.
    std::function<void(const QString& folder)> revealInFileManager;
    QString applicationSupport;
};

struct ConfirmationRequest {
    QString title;
    QString message;
    QString button;
    bool destructive = true;
};

struct ShellDialogs {
    // True when the confirming button was chosen. Unset: a modal message box.
    std::function<bool(QWidget*, const ConfirmationRequest&)> confirm;
    // Unset: a modal message box.
    std::function<void(QWidget*, const QString& title, const QString& message)> alert;

    bool ask(QWidget* parent, const ConfirmationRequest& request) const;
    void tell(QWidget* parent, const QString& title, const QString& message) const;
};

struct UpdaterServices {
    AppUpdater* updater = nullptr;
    std::function<bool()> allowsAutomaticDownloads;
    std::function<void()> checkNow;
};

struct ShellEnvironment {
    // Where the shell keeps the open category and the last page (the app's standard defaults).
    UserDefaults* defaults = nullptr;
    ShellState* shell = nullptr;
    ToolReader* directory = nullptr;
    AppSettingsStore* appSettings = nullptr;
    PermissionCenter* permissions = nullptr;
    const Clock* clock = nullptr;
    MainLoop* loop = nullptr;

    // Page requests from elsewhere in the app (menu commands, links, stores); the window takes them.
    AppNavigator* navigator = nullptr;
    // The main window's open operation.
    std::function<void(const SidebarItem&)> openPage;
    // Presents the welcome tour again (the About page only).
    std::function<void()> showWelcome;
    // Starts a new copy of the app; true once it has started. Quitting this
    // copy follows only then.
    std::function<bool()> startNewCopy;
    std::function<void()> quit;
    // The app's toast (shown by the kit's views, e.g. when a relaunch fails).
    VantrelToast* toast = nullptr;
    PageTabMemory* tabMemory = nullptr;

    LoginItemAccess login;
    QuickActionServices quick;
    ShortcutServices shortcuts;
    AgentServices agents;
    WelcomeServices welcome;
    StatsReadingsServices stats;
    SettingsDataServices data;
    UpdaterServices updates;
    ShellDialogs dialogs;

    // A tool's page (Disk Cleanup sections included); none when that tool has no page in this build.
    std::function<QWidget*(const SidebarItem&)> toolPage;
    // Hands a page kept in place its new item (a part of the same grouping page,
    // another Disk Cleanup section); false when the page can't take it and is made anew.
    std::function<bool(QWidget*, const SidebarItem&)> updateToolPage;

    QVariantMap infoDictionary; // CFBundleShortVersionString, CFBundleVersion
    std::function<QPixmap()> appIcon;
    // Holds CREDITS.md and THIRD_PARTY_NOTICES.md (also under Bundled/); empty: the copies built into the app.
    QString resourcesDir;
    std::optional<QUrl> website;
    std::function<void(const QUrl&)> openUrl;
    DisplayPreferences display;

    void open(const SidebarItem& item) const {
        if (openPage) openPage(item);
    }
    // Starts the new copy and quits; false (nothing quit) when it did not start.
    bool reopen() const;
    // What the kit's cards read: favourites and the open-page action.
    ViewEnvironment kit() const;
};

// Shown when the new copy could not be started.
inline const char* const kReopenFailedText = kRelaunchFailedText;

} // namespace vantrel
