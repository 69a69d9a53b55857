#include "tools/app_hotkeys/core/app_hotkeys_menu_items.h"

#include "kit/base/localized_compare.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "kit/services/shortcuts/key_texts.h"

#include <QPointer>
#include <algorithm>

namespace vantrel {

std::vector<MenuEntry> appHotkeysMenuItems(AppHotkeysStore& store) {
    QPointer<AppHotkeysStore> s(&store);
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::button(
        store.settings().isPaused ? QStringLiteral("Resume App Shortcuts") : QStringLiteral("Pause App Shortcuts"), [s] {
            if (s) s->togglePause();
        }));
    std::vector<AppBinding> bindings = store.settings().bindings;
    if (!bindings.empty()) {
        std::stable_sort(bindings.begin(), bindings.end(), [](const AppBinding& a, const AppBinding& b) {
            return compareLocalizedStandard(a.target.name, b.target.name) < 0;
        });
        std::vector<MenuEntry> runs;
        for (const AppBinding& b : bindings) {
            QString title = b.target.name + QLatin1Char('\t') + keytext::compactText(b.shortcut, store.layouts());
            if (!b.isEnabled) title += QStringLiteral(" (off)");
            runs.push_back(MenuEntry::button(title, [s, b] {
                if (s) s->run(b, true);
            }));
        }
        items.push_back(MenuEntry::section(QStringLiteral("Shortcuts"), std::move(runs)));
    }
    items.push_back(MenuEntry::divider());
    items.push_back(MenuEntry::button(QStringLiteral("Add Shortcut…"), [s] {
        if (!s) return;
        s->setWantsNewBinding(true);
        s->openPage();
    }));
    items.push_back(MenuEntry::button(QStringLiteral("Edit App Shortcuts…"), [s] {
        if (s) s->openPage();
    }));
    return {MenuEntry::submenu(QStringLiteral("App Shortcuts"), std::move(items))};
}

} // namespace vantrel
