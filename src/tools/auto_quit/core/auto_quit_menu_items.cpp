#include "tools/auto_quit/core/auto_quit_menu_items.h"

#include "tools/auto_quit/core/auto_quit_store.h"

namespace vantrel {

std::vector<MenuEntry> pauseMenuEntries(AutoQuitStore& store) {
    AutoQuitStore* s = &store;
    return {
        MenuEntry::button(QStringLiteral("For 15 Minutes"), [s] { s->pause(15); }),
        MenuEntry::button(QStringLiteral("For 1 Hour"), [s] { s->pause(60); }),
        MenuEntry::button(QStringLiteral("For 2 Hours"), [s] { s->pause(120); }),
        MenuEntry::button(QStringLiteral("Until Tomorrow"), [s] { s->pauseUntilTomorrow(); }),
        MenuEntry::button(QStringLiteral("Until I Resume"), [s] { s->pause(std::nullopt); }),
    };
}

std::vector<MenuEntry> autoQuitMenuItems(AutoQuitStore& store) {
    AutoQuitStore* s = &store;
    const AutoQuitSettings& settings = store.settings();
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Auto Quit"), settings.isOn, [s](bool on) {
        AutoQuitSettings next = s->settings();
        next.isOn = on;
        s->setSettings(next);
    }));
    if (!settings.isOn) return items;
    items.push_back(MenuEntry::textLine(store.summary()));
    if (settings.isPaused()) items.push_back(MenuEntry::button(QStringLiteral("Resume Auto Quit"), [s] { s->resume(); }));
    else items.push_back(MenuEntry::submenu(QStringLiteral("Pause Auto Quit"), pauseMenuEntries(store)));
    if (settings.profiles.size() >= 2) {
        std::vector<MenuEntry> choices;
        for (const auto& profile : settings.profiles) {
            MenuEntry choice = MenuEntry::toggleItem(profile.name, profile.id == settings.activeProfileID,
                                                     [s, id = profile.id](bool) { s->selectProfile(id); });
            choice.id = profile.id;
            choices.push_back(std::move(choice));
        }
        items.push_back(MenuEntry::picker(QStringLiteral("Auto Quit Profile"), std::move(choices)));
    }
    return items;
}

} // namespace vantrel
