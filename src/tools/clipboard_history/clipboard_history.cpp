#include "tools/clipboard_history/clipboard_history.h"

#include "tools/command_bar/command_bar.h"

#include "kit/ui/vantrel_toast.h"

#include "kit/services/files/app_folders.h"
#include "model/directory/tool_hooks.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/platform.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "kit/services/shortcuts/qt_key_translation.h"
#include "kit/ui/app_chooser.h"
#include "kit/ui/app_lists.h"
#include "platform/core/places.h"
#include "kit/ui/clip_picker_panel.h"
#include "platform/apps/launch_services.h"
#include "platform/alerts/alerts.h"
#include "platform/input/event_taps.h"
#include "platform/input/platform_event.h"
#include "platform/permissions/system_permissions.h"
#include "platform/windows/window_server.h"
#include "tools/clipboard_history/engine/paste_target.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/clip_picker_presenter.h"
#include "tools/clipboard_history/picker/clip_picker_view.h"
#include "platform/system/workspace_notices.h"
#include "tools/clipboard_history/picker/clipboard_menu_items.h"
#include "tools/clipboard_history/page/clipboard_history_view.h"
#include "tools/clipboard_history/page/clipboard_page_state.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QThreadPool>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>

#include <QApplication>
#include <QDebug>
#include <QPointer>

namespace vantrel {

namespace {

// The picker's shortcut as the shortcut catalogue edits it (slot 0).
class ClipboardShortcutSlot final : public QObject, public FixedShortcutStore {
public:
    explicit ClipboardShortcutSlot(ClipboardHistoryStore* store) : QObject(store), m_store(store) {}
    std::optional<KeyCombo> shortcut(int) const override { return m_store->settings().shortcut; }
    bool isShortcutCleared(int) const override { return m_store->settings().shortcutCleared; }
    void setShortcut(int, const std::optional<KeyCombo>& combo, bool cleared) override {
        ClipboardSettings s = m_store->settings();
        s.shortcut = combo;
        s.shortcutCleared = cleared;
        m_store->setSettings(s);
    }
    std::optional<QString> shortcutProblem(int) const override { return m_store->shortcutProblem(); }
    void unregisterHotKey(int) override { m_store->unregisterShortcut(); }
    void suspendShortcuts() override { m_store->unregisterShortcut(); }
    void registerShortcuts() override { m_store->registerShortcut(); }

private:
    ClipboardHistoryStore* m_store;
};

// Direct paste through the machine's facilities.
class PlatformPasteKeys final : public PasteKeys {
public:
    explicit PlatformPasteKeys(Platform& platform) : m_platform(platform) {}
    bool canPostEvents() const override { return m_platform.permissions && m_platform.permissions->preflightPostEvent(); }
    std::optional<std::int32_t> frontmostPid() const override {
        if (!m_platform.windowServer) return std::nullopt;
        auto front = m_platform.windowServer->frontmostApplication();
        return front ? std::optional<std::int32_t>(front->pid) : std::nullopt;
    }
    std::int32_t ownPid() const override {
        return m_platform.windowServer ? m_platform.windowServer->currentProcessId() : std::int32_t(QCoreApplication::applicationPid());
    }
    // The app's frontmost normal window stands for its focused window.
    std::optional<std::uint64_t> focusedWindow(std::int32_t pid) const override {
        if (!m_platform.windowServer || !canPostEvents()) return std::nullopt;
        for (const WindowInfo& window : m_platform.windowServer->windowList())
            if (window.ownerPid == pid && window.layer == 0 && window.onScreen) return window.number;
        return std::nullopt;
    }
    bool isRunning(std::int32_t pid) const override {
        if (!m_platform.windowServer) return false;
        for (const RunningApplication& app : m_platform.windowServer->runningApplications())
            if (app.pid == pid) return true;
        return false;
    }
    std::optional<QString> appName(std::int32_t pid) const override {
        if (!m_platform.windowServer) return std::nullopt;
        for (const RunningApplication& app : m_platform.windowServer->runningApplications())
            if (app.pid == pid && !app.name.isEmpty()) return app.name;
        return std::nullopt;
    }
    void postCommandV(std::int32_t) override {
        if (!m_platform.eventTaps) return;
        constexpr std::uint64_t command = 0x100000;
        m_platform.eventTaps->postEvent(PlatformEvent::keyDown(9, command));
        m_platform.eventTaps->postEvent(PlatformEvent::keyUp(9, command));
    }

private:
    Platform& m_platform;
};

} // namespace

std::unique_ptr<QObject> joinClipboardHistory(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    if (!context.platform || !context.platform->pasteboard || !context.loop || !context.folders) return nullptr;
    Platform& platform = *context.platform;

    ClipboardHistoryStore::Environment env;
    env.loop = context.loop;
    env.pasteboard = platform.pasteboard;
    env.defaults = platform.defaults;
    env.root = context.folders->applicationSupport() + QStringLiteral("/Clipboard History");
    env.windows = platform.windowServer;
    env.recognition = platform.pictureRecognition;
    env.hotKeys = context.hotKeys;
    env.places = platform.places;
    env.folderAccess = platform.folderAccess;
    env.log = [](const QString& line) { qInfo().noquote() << line; };
    auto store = std::make_unique<ClipboardHistoryStore>(std::move(env));
    ClipboardHistoryStore* s = store.get();

    // The picker lives with the store; its panel only where there is a screen.
    auto* keys = new PlatformPasteKeys(platform);
    ClipPickerController::Environment pickerEnv;
    pickerEnv.loop = context.loop;
    pickerEnv.pasteboard = platform.pasteboard;
    pickerEnv.keys = keys;
    pickerEnv.showToast = [toast = context.toast](const QString& text) {
        if (VantrelToast* shared = toast ? toast() : nullptr)
            shared->show({text, QStringLiteral("doc.on.clipboard"), std::nullopt, {}}, ToastPriority::normal, std::nullopt, false);
    };
    pickerEnv.beep = [] { QApplication::beep(); };
    Alerts* alerts = platform.alerts;
    pickerEnv.confirmClear = [s, alerts] {
        if (alerts) confirmClear(*s, *alerts);
    };
    pickerEnv.showFiles = [](const std::vector<ClipItem::FileReference>& files) {
        // Resolving touches the disk: off the main thread, then the file manager opens on the main thread.
        QThreadPool::globalInstance()->start([files] {
            QList<QUrl> folders;
            for (const auto& ref : files)
                if (auto path = ref.resolve()) folders << QUrl::fromLocalFile(QFileInfo(*path).absolutePath());
            QMetaObject::invokeMethod(qApp, [folders] {
                for (const QUrl& folder : folders) QDesktopServices::openUrl(folder);
            });
        });
    };
    // App names and file icons: apps are found through the platform's registry.
    LaunchServices* launch = platform.launchServices;
    auto* apps = new DesktopAppLookup([launch](const QString& bundleID) -> std::optional<QString> {
        if (!launch) return std::nullopt;
        const QStringList paths = launch->applicationPaths(bundleID);
        return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front());
    });
    pickerEnv.apps = apps;
    pickerEnv.pointer = platform.pointer;
    pickerEnv.workspace = platform.workspace;
    if (WorkspaceNotices* notices = platform.workspaceNotices)
        pickerEnv.reduceMotion = [notices] { return notices->reduceMotion(); };
    auto* picker = new ClipPickerController(*s, std::move(pickerEnv), s);
    QObject::connect(picker, &QObject::destroyed, [keys, apps] {
        delete keys;
        delete apps;
    });
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ClipPickerPanelServices panel;
        panel.loop = context.loop;
        panel.layouts = platform.keyboardLayouts;
        panel.permissions = platform.permissions;
        panel.windows = platform.windowServer;
        if (WorkspaceNotices* notices = platform.workspaceNotices)
            panel.reduceMotion = [notices] { return notices->reduceMotion(); };
        attachPickerPanel(*picker, std::move(panel));
    }

    ToolHooks hooks;
    switchBySettings(hooks, s);
    hooks.pausedUntil = [s] { return s->settings().pausedUntil; };
    QuickActionHooks quick;
    quick.shortcut = [s] { return s->settings().shortcut; };
    quick.shortcutCleared = [s] { return s->settings().shortcutCleared; };
    quick.isActive = [picker] { return picker->isOpen(); };
    quick.start = [s] { s->togglePicker(); };
    quick.stop = [s] { s->togglePicker(); };
    hooks.quickActions[QStringLiteral("clipboard")] = std::move(quick);
    seam.join(ToolID::clipboardHistory, std::move(hooks), s);

    // One page state for the run: every opening of the page shows the same section.
    auto* pageState = new ClipboardPageState(platform.defaults, s);
    SystemPermissions* permissions = platform.permissions;
    ClipboardHistoryView::Environment pageEnv;
    pageEnv.loop = context.loop;
    pageEnv.canPaste = [permissions] { return permissions && permissions->preflightPostEvent(); };
    pageEnv.requestAccessibility = [permissions] {
        if (!permissions) return;
        permissions->requestPostEventAccess();
        permissions->openSettingsPane(
            QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
    };
    pageEnv.layouts = platform.keyboardLayouts;
    pageEnv.apps = apps;
    Places* places = platform.places;
    pageEnv.chooseApps = [places](bool multiple) {
        return places ? chooseAppBundleIDs(places->path(Place::applications), multiple) : QStringList();
    };
    QPointer<ClipboardHistoryStore> weakStore(s);
    seam.setPage(ToolID::clipboardHistory, [weakStore, pageState, pageEnv]() -> QWidget* {
        if (!weakStore) return nullptr;
        return new ClipboardHistoryView(*weakStore, *pageState, pageEnv);
    });
    seam.setMenuItems(ToolID::clipboardHistory, [s, alerts] { return clipboardHistoryMenuItems(*s, alerts); });

    // The command bar's "Copy: …" commands: a clip goes back on the clipboard, nothing is pasted.
    ClipboardCommandPort commands;
    commands.isOn = [weakStore] { return weakStore && weakStore->settings().isOn; };
    commands.items = [weakStore](int limit) {
        std::vector<ClipboardCommandPort::Item> out;
        if (!weakStore) return out;
        for (const ClipItem& clip : weakStore->items()) {
            if (int(out.size()) >= limit) break;
            out.push_back({clip.id, clip.preview});
        }
        return out;
    };
    commands.copy = [weakStore](const QUuid& id) {
        if (!weakStore) return;
        for (const ClipItem& clip : weakStore->items())
            if (clip.id == id) {
                const ClipItem copy = clip; // delivering reorders the history
                weakStore->deliver(copy, ClipboardHistoryStore::Delivery::copy, [] { return true; }, [](const auto&) {});
                return;
            }
    };
    seam.provide(ToolID::clipboardHistory, commands);

    if (context.shortcutStores) {
        QPointer<ClipboardShortcutSlot> slot(new ClipboardShortcutSlot(s));
        context.shortcutStores->setFixed(FixedStoreKind::clipboardHistory,
                                         [slot]() -> FixedShortcutStore* { return slot.data(); });
    }
    return store;
}

} // namespace vantrel
