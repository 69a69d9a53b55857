#include "tools/audio_switcher/views/audio_menu_items.h"

#include "tools/audio_switcher/store/audio_switcher_store.h"
#include "tools/audio_switcher/views/audio_status_item.h"

#include <QPointer>

namespace vantrel {

namespace {

QString routeLabel(AudioRoute route) {
    switch (route) {
    case AudioRoute::output: return QStringLiteral("Output");
    case AudioRoute::input: return QStringLiteral("Microphone");
    case AudioRoute::effects: return QStringLiteral("Sound Effects");
    }
    return {};
}

MenuEntry devicePicker(AudioSwitcherStore& store, AudioRoute route) {
    const auto rows = store.deviceRows(route, std::nullopt);
    if (rows.empty())
        return MenuEntry::textLine(route == AudioRoute::output ? QStringLiteral("No Output Connected")
                                                               : QStringLiteral("No Microphone Connected"));
    const AudioSnapshot& snapshot = store.snapshot();
    const auto current = snapshot.defaultDevice(route);
    std::vector<MenuEntry> entries;
    QPointer<AudioSwitcherStore> weak(&store);
    for (const auto& row : rows) {
        if (row.kind == DeviceRowModel::Kind::missing) {
            MenuEntry e = MenuEntry::textLine(row.saved.name + QStringLiteral(" (Not Connected)"));
            e.kind = MenuEntry::Kind::button;
            e.enabled = false;
            e.id = row.id();
            entries.push_back(std::move(e));
            continue;
        }
        const QString uid = row.device.uid;
        const auto def = snapshot.defaults.find(route);
        MenuEntry e = MenuEntry::toggleItem(store.displayName(row.device), def != snapshot.defaults.end() && def->second == uid,
                                            [weak, uid, route](bool) {
                                                if (weak) weak->select(uid, route);
                                            });
        e.id = row.id();
        entries.push_back(std::move(e));
    }
    return MenuEntry::picker(routeLabel(route) + QStringLiteral(": ") + (current ? store.displayName(*current) : QStringLiteral("None")),
                             std::move(entries));
}

} // namespace

std::optional<KeyCombo> menuShortcut(const std::optional<KeyCombo>& combo) {
    if (!combo || !combo->keyEquivalent()) return std::nullopt;
    KeyCombo shown = *combo;
    shown.modifiers &= (1u << 20) | (1u << 17) | (1u << 19) | (1u << 18);
    return shown;
}

std::vector<MenuEntry> audioMenuItems(AudioSwitcherStore& store, AudioStatusItem* statusItem) {
    const auto& settings = store.settings();
    if (!settings.isOn || !store.snapshot().isLoaded) return {};
    QPointer<AudioSwitcherStore> weak(&store);
    std::vector<MenuEntry> items;
    items.push_back(devicePicker(store, AudioRoute::output));
    items.push_back(store.appSoundMenu());
    items.push_back(devicePicker(store, AudioRoute::input));

    std::optional<KeyCombo> muteKey = store.shortcutProblems().count(QStringLiteral("muteAll")) ? std::nullopt
                                                                                               : menuShortcut(settings.muteAllShortcut);
    QPointer<AudioStatusItem> item(statusItem);
    items.push_back(MenuEntry::toggleItem(
        QStringLiteral("Mute All Microphones"), store.micsAreMuted(),
        [weak, item](bool) {
            if (!weak) return;
            // The state now decides, not the entry's new value.
            if (weak->micsAreMuted()) {
                weak->restoreMicrophones();
                if (item) item->refresh();
            } else {
                weak->muteMicrophones();
            }
        },
        muteKey));

    if (!settings.presets.empty()) {
        const auto current = store.currentSetup();
        std::vector<MenuEntry> setups;
        for (const auto& preset : settings.presets) {
            MenuEntry e = MenuEntry::toggleItem(
                preset.name, current && current->id == preset.id,
                [weak, preset](bool) {
                    if (weak) weak->applySetup(preset);
                },
                menuShortcut(preset.shortcut));
            e.id = preset.id.toString(QUuid::WithoutBraces);
            setups.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Apply Setup"), std::move(setups)));
    }
    items.push_back(MenuEntry::button(
        QStringLiteral("Show Audio Switcher"),
        [weak, item] {
            if (weak && weak->isRunning() && item) item->showPopover();
        },
        menuShortcut(settings.openShortcut)));
    return {MenuEntry::section(QStringLiteral("Sound"), std::move(items))};
}

} // namespace vantrel
