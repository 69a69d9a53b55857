#include "tools/cursor_spotlight/cursor_spotlight.h"

#include "model/navigation/app_navigator.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/platform.h"
#include "tools/command_bar/command_bar.h"
#include "tools/cursor_spotlight/cursor_section.h"
#include "tools/cursor_spotlight/cursor_spotlight_store.h"
#include "tools/cursor_spotlight/spotlight_menu_items.h"

#include <QPointer>

namespace vantrel {

std::vector<MenuEntry> cursorSpotlightMenuItems(CursorSpotlightStore& store) {
    CursorSpotlightStore* s = &store;
    std::optional<KeyCombo> key;
    const auto& shortcut = store.settings().shortcut;
    if (shortcut && !store.shortcutProblem() && shortcut->keyEquivalent()) key = shortcut;
    std::vector<MenuEntry> modes;
    for (SpotlightMode mode : kSpotlightModes) {
        MenuEntry row = MenuEntry::toggleItem(title(mode), store.settings().style.mode == mode,
                                              [s, mode](bool) { s->setMode(mode); });
        row.id = rawValue(mode);
        modes.push_back(std::move(row));
    }
    return {MenuEntry::toggleItem(QStringLiteral("Cursor Spotlight"), store.isOn(), [s](bool on) { s->setOn(on); }, key),
            MenuEntry::picker(QStringLiteral("Spotlight Mode"), std::move(modes))};
}

std::unique_ptr<QObject> joinCursorSpotlight(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    auto store = std::make_unique<CursorSpotlightStore>(*context.platform, *context.loop, *context.hotKeys,
                                                        context.shortcuts);
    CursorSpotlightStore* s = store.get();
    if (context.navigator) s->openPage = makeOpenPage(*context.navigator, ToolID::cursorSpotlight);

    ToolHooks hooks;
    hooks.isOn = [s] { return s->isOn(); };
    hooks.setOn = [s](bool on) { s->setOn(on); };
    hooks.showsKeystrokes = [s] { return s->settings().keystrokes.isOn; };
    hooks.keysNeedPermission = [s] { return s->keysNeedPermission(); };
    seam.join(ToolID::cursorSpotlight, std::move(hooks), s);
    seam.provide(ToolID::cursorSpotlight,
                 CursorSpotlightCommandPort{[s] { return s->isOn(); }, [s] { s->nextMode(); }});

    if (context.shortcutStores) {
        QPointer<CursorSpotlightStore> weak(s);
        context.shortcutStores->setFixed(FixedStoreKind::cursorSpotlight,
                                         [weak]() -> FixedShortcutStore* { return weak.data(); });
    }
    // The Mouse & Cursor page shows the Cursor section until the rest of the page lands.
    const KeyboardLayouts* layouts = context.platform->keyboardLayouts;
    ShortcutRegistry* owners = context.shortcuts;
    auto page = [s, layouts, owners]() -> QWidget* { return new CursorSection(*s, layouts, owners); };
    seam.setPage(ToolID::mouseAndCursor, page);
    seam.setMenuItems(ToolID::cursorSpotlight, [s] { return cursorSpotlightMenuItems(*s); });
    return store;
}

} // namespace vantrel
