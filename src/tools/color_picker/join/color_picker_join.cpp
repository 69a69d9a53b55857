#include "tools/color_picker/color_picker.h"

#include "kit/catalog/tool_id.h"
#include "kit/services/files/app_folders.h"
#include "kit/ui/app_chooser.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/page_tab_memory.h"
#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/apps/launch_services.h"
#include "platform/core/places.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/platform.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/page/color_picker_view.h"
#include "tools/color_picker/panels/copy_toast.h"
#include "tools/color_picker/panels/floating_palette.h"
#include "tools/color_picker/panels/pick_overlay.h"
#include "kit/services/windows/overlay_window_registry.h"
#include "platform/displays/display_server.h"
#include "tools/color_picker/picking/pick_session.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"

#include <QApplication>
#include <QPointer>

namespace vantrel {

std::unique_ptr<QObject> joinColorPicker(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    ColorPickerStore::Dependencies deps;
    deps.platform = context.platform;
    deps.loop = context.loop;
    deps.folder = colorPickerFolder(context.folders ? context.folders->applicationSupport() : QString());
    deps.hotKeys = context.hotKeys;
    deps.owners = context.shortcuts;
    deps.heldBack = isUnreleased(ToolID::colorPicker);
    auto store = std::make_unique<ColorPickerStore>(deps);
    ColorPickerStore* s = store.get();
    auto ownedToast = std::make_unique<CopyToast>(*context.loop, context.platform ? context.platform->displays : nullptr,
                                                  context.platform ? context.platform->workspaceNotices : nullptr);
    CopyToast* toast = ownedToast.get();
    s->setToast(std::move(ownedToast));
    if (context.navigator)
        s->openPage = makeOpenPage(*context.navigator, ToolID::colorPicker);
    // The floating palette is made on first use and kept for the run.
    auto floating = std::make_shared<std::unique_ptr<FloatingPaletteController>>();
    UserDefaults* defaults = context.platform ? context.platform->defaults : nullptr;
    s->showFloatingPalette = [s, floating, defaults](bool show) {
        if (!*floating)
            *floating = std::make_unique<FloatingPaletteController>(*s, defaults);
        show ? (*floating)->show() : (*floating)->hide();
    };
    s->floatingPinnedChanged = [floating](bool pinned) {
        if (*floating)
            (*floating)->applyPinned(pinned);
    };
    QObject::connect(s, &QObject::destroyed, [floating] { floating->reset(); });

    // The loupe's windows, and our own panels that captures leave out.
    const DisplayServer* displays = context.platform ? context.platform->displays : nullptr;
    s->makePickSurfaces = [displays]() -> std::unique_ptr<PickSurfaces> { return std::make_unique<PickOverlays>(displays); };
    auto ownPanels = [toast, floating] {
        std::vector<QWidget*> panels;
        if (toast && toast->panel())
            panels.push_back(toast->panel());
        if (*floating && (*floating)->panel())
            panels.push_back((*floating)->panel());
        return panels;
    };
    s->ownPanelWindows = [ownPanels] {
        std::set<std::uint32_t> numbers;
        for (QWidget* w : ownPanels())
            if (w->isVisible() && w->winId() > 0 && w->winId() <= 0xFFFFFFFFu)
                numbers.insert(std::uint32_t(w->winId()));
        return numbers;
    };
    // Where a capture cannot leave windows out, ours step aside for it and come back after.
    auto withdrawn = std::make_shared<std::vector<QPointer<QWidget>>>();
    s->withdrawOwnPanels = [ownPanels, withdrawn](bool withdraw) {
        if (!withdraw) {
            for (const auto& w : *withdrawn)
                if (w)
                    w->show();
            withdrawn->clear();
            return;
        }
        const auto overlays = OverlayWindowRegistry::shared().copy();
        std::vector<QWidget*> panels = ownPanels();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (overlays.count(std::uint64_t(w->winId())))
                panels.push_back(w);
        for (QWidget* w : panels)
            if (w->isVisible()) {
                w->hide();
                withdrawn->emplace_back(w);
            }
        // The hides reach the display server before the screen is read.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    ToolHooks hooks;
    switchBySettings(hooks, s);
    QuickActionHooks pick;
    pick.shortcut = [s] { return s->settings().shortcut; };
    pick.isActive = [s] { return s->isPicking(); };
    pick.start = [s] { s->startPick(PickMode::copy, false); };
    hooks.quickActions[QStringLiteral("colour")] = std::move(pick);
    seam.join(ToolID::colorPicker, std::move(hooks), s);

    if (context.shortcutStores) {
        QPointer<ColorPickerStore> weak(s);
        context.shortcutStores->setFixed(FixedStoreKind::colorPicker, [weak]() -> FixedShortcutStore* { return weak.data(); });
    }

    // The window's undo steps for palette edits; kept for the run.
    auto undo = std::make_shared<UndoManager>(context.undoStack);
    Platform* platform = context.platform;
    PermissionCenter* permissions = context.permissions;
    const ShortcutRegistry* owners = context.shortcuts;
    // App names and icons for the app rules, found through the platform's registry.
    LaunchServices* launch = platform ? platform->launchServices : nullptr;
    auto apps = std::make_shared<DesktopAppLookup>([launch](const QString& bundleID) -> std::optional<QString> {
        if (!launch)
            return std::nullopt;
        const QStringList paths = launch->applicationPaths(bundleID);
        return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front());
    });
    seam.setPage(ToolID::colorPicker, [s, undo, platform, permissions, owners, apps]() -> QWidget* {
        ColorPickerPageServices services;
        services.apps = apps.get();
        Places* places = platform ? platform->places : nullptr;
        services.chooseApps = [places] {
            return places ? chooseAppBundleIDs(places->path(Place::applications), false) : QStringList();
        };
        services.owners = owners;
        services.layouts = platform ? platform->keyboardLayouts : nullptr;
        services.undo = undo.get();
        services.defaults = platform ? platform->defaults : nullptr;
        Pasteboard* pasteboard = platform ? platform->pasteboard : nullptr;
        services.readClipboard = [pasteboard]() -> std::optional<QString> {
            // A colour is short; a huge clipboard is not read whole.
            constexpr std::int64_t kLimit = 64 * 1024;
            if (!pasteboard)
                return std::nullopt;
            const auto data = pasteboard->data(QString::fromLatin1(pasteboard_types::kPlainText), kLimit);
            if (!data)
                return std::nullopt;
            return QString::fromUtf8(*data);
        };
        services.readImportText = [pasteboard]() -> std::optional<QString> {
            // Text to import colours from may be long, but is not read unbounded.
            constexpr std::int64_t kLimit = 10 * 1024 * 1024;
            if (!pasteboard)
                return std::nullopt;
            const auto data = pasteboard->data(QString::fromLatin1(pasteboard_types::kPlainText), kLimit);
            if (!data || data->size() > kLimit)
                return std::nullopt;
            return QString::fromUtf8(*data);
        };
        if (permissions)
            services.requestScreenRecording = [permissions] { permissions->request(AppPermission::screenRecording); };
        PageTabMemory* tabs = services.defaults ? new PageTabMemory(*services.defaults) : nullptr;
        services.environment.tabMemory = tabs;
        auto* view = new ColorPickerView(*s, std::move(services));
        if (tabs)
            tabs->setParent(view);
        return view;
    });
    seam.setMenuItems(ToolID::colorPicker, [s] { return colorPickerMenuItems(*s); });
    return store;
}

} // namespace vantrel
