#include "tools/app_hotkeys/app_hotkeys.h"

#include "kit/ui/vantrel_toast.h"
#include "model/navigation/app_navigator.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "model/navigation/sidebar_item.h"
#include "platform/apps/launch_services.h"
#include "platform/core/places.h"
#include "platform/system/login_item_service.h"
#include "tools/command_bar/command_bar.h"
#include "platform/platform.h"
#include "platform/windows/window_server.h"
#include "tools/app_hotkeys/core/app_hotkeys_menu_items.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/page/app_hotkeys_page.h"

#include <QFileDialog>
#include <QPointer>

namespace vantrel {

namespace {

// The bindings as the shortcut catalogue reads them.
class CatalogueBindings final : public AppHotkeysShortcuts {
public:
    explicit CatalogueBindings(const AppHotkeysStore& store) : m_store(store) {}
    std::vector<Binding> bindings() const override {
        std::vector<Binding> out;
        for (const AppBinding& b : m_store.settings().bindings) {
            const BindingStatus status = m_store.status(b.id);
            out.push_back({b.id, b.target.name, b.shortcut, b.isEnabled,
                           status.kind == BindingStatus::Kind::failed ? std::optional(status.message) : std::nullopt});
        }
        return out;
    }

private:
    const AppHotkeysStore& m_store;
};

class JoinedStore final : public QObject {
public:
    explicit JoinedStore(std::unique_ptr<AppHotkeysStore> store) : m_store(std::move(store)), m_catalogue(*m_store) {}
    AppHotkeysStore* store() const { return m_store.get(); }
    CatalogueBindings* catalogue() { return &m_catalogue; }

private:
    std::unique_ptr<AppHotkeysStore> m_store;
    CatalogueBindings m_catalogue;
};

std::optional<QString> chooseAppBundle(const RelinkPanel& panel) {
    QFileDialog dialog(nullptr, panel.message, panel.startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

std::unique_ptr<QObject> joinAppHotkeys(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    Platform* platform = context.platform;
    // Opening and confirming apps needs the workspace and Launch Services;
    // a backend without them offers no App Shortcuts.
    if (!platform || !platform->workspace || !platform->launchServices || !context.hotKeys || !context.loop) return nullptr;

    AppHotkeysStore::Dependencies deps;
    deps.loop = context.loop;
    deps.defaults = platform->defaults;
    deps.workspace = platform->workspace;
    deps.launchServices = platform->launchServices;
    deps.hotKeys = context.hotKeys;
    deps.shortcuts = context.shortcuts;
    deps.layouts = platform->keyboardLayouts;
    if (platform->places) deps.places = ResolverPlaces::from(*platform->places, platform->launchServices);
    if (platform->windowServer) deps.ownProcessId = platform->windowServer->currentProcessId();
    QPointer<AppNavigator> navigator(context.navigator);
    deps.activateSelf = [navigator] {
        if (navigator) navigator->openMainWindow();
    };
    deps.showToast = [toast = context.toast](const AppShortcutsToast& t) {
        VantrelToast* shown = toast ? toast() : nullptr;
        if (!shown) return;
        ToastMessage message{t.text, t.symbol, ToastAction{t.actionTitle, t.action}, nullptr};
        shown->show(message, ToastPriority::normal, AppHotkeysStore::kToastSource, false);
    };
    deps.chooseApp = &chooseAppBundle;

    auto joined = std::make_unique<JoinedStore>(std::make_unique<AppHotkeysStore>(deps));
    AppHotkeysStore* s = joined->store();
    if (navigator) s->openPage = makeOpenPage(*navigator, ToolID::appHotkeys);

    ToolHooks hooks;
    hooks.isOn = [s] { return !s->settings().isPaused; };
    hooks.setOn = [s](bool on) {
        AppHotkeysSettings settings = s->settings();
        settings.isPaused = !on;
        s->setSettings(settings);
    };
    seam.join(ToolID::appHotkeys, std::move(hooks), s);
    AppHotkeysCommandPort port;
    port.bindings = [s] {
        std::vector<AppHotkeysCommandPort::Binding> out;
        for (const AppBinding& b : s->settings().bindings) out.push_back({b.id, b.target.name, b.shortcut, b.isEnabled});
        return out;
    };
    port.perform = [s](const QUuid& id) {
        for (const AppBinding& b : s->settings().bindings)
            if (b.id == id) return s->launcher().run(b, [](HotkeyOutcome) {});
    };
    seam.provide(ToolID::appHotkeys, port);
    seam.setPage(ToolID::appHotkeys, [s, platform, navigator] {
        AppHotkeysPageContext page;
        if (platform->places) page.home = platform->places->path(Place::home);
        const LaunchServices* ls = platform->launchServices;
        page.findApplication = [ls](const QString& id) -> std::optional<QString> {
            const QStringList paths = ls->applicationPaths(id);
            return paths.isEmpty() ? std::nullopt : std::optional(paths.front());
        };
        page.appIcon = desktopAppIcons(page.findApplication);
        LoginItemService* login = platform->loginItems;
        page.opensAtLogin = [login] { return !login || login->isRegistered(); };
        page.openGeneralSettings = [navigator] {
            if (navigator) navigator->post(SidebarItem::general());
        };
        return makeAppHotkeysPage(*s, std::move(page));
    });
    seam.setMenuItems(ToolID::appHotkeys, [s] { return appHotkeysMenuItems(*s); });
    if (context.shortcutStores) {
        QPointer<JoinedStore> weak(joined.get());
        context.shortcutStores->setAppHotkeys([weak]() -> AppHotkeysShortcuts* { return weak ? weak->catalogue() : nullptr; });
    }
    return joined;
}

} // namespace vantrel
