#include "model/shortcuts/global_shortcut.h"

#include "model/shortcuts/shortcut_stores.h"
#include "model/shortcuts/shortcut_tables.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/input/key_codes.h"

#include <algorithm>

namespace vantrel {

namespace {

using Weak = std::weak_ptr<ShortcutStores>;
using Combo = std::optional<KeyCombo>;
using Problem = std::optional<QString>;
namespace tables = shortcut_tables;

const QString kTakenByAnotherApp = QStringLiteral("Another app has these keys");

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The live store behind a provider, or nullptr once the stores or the store are gone.
template <typename T>
std::function<T*()> reach(const Weak& weak, T* (ShortcutStores::*accessor)() const) {
    return [weak, accessor]() -> T* {
        const auto stores = weak.lock();
        return stores ? ((*stores).*accessor)() : nullptr;
    };
}

std::function<FixedShortcutStore*()> reachFixed(const Weak& weak, FixedStoreKind kind) {
    return [weak, kind]() -> FixedShortcutStore* {
        const auto stores = weak.lock();
        return stores ? stores->fixed(kind) : nullptr;
    };
}

// Finds a list item by its id each time; nothing once it has gone.
template <typename List, typename Match>
auto findItem(const List& list, Match match) -> std::optional<typename List::value_type> {
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found == list.end()) return std::nullopt;
    return *found;
}

// The switcher's own check: the candidate, then (without ⇧) its backward form.
Problem switcherProblem(const Weak& weak, const KeyCombo& candidate) {
    const auto stores = weak.lock();
    if (!stores) return std::nullopt;
    std::vector<KeyCombo> tests{candidate};
    if (!(candidate.modifiers & modifier::kShift)) {
        KeyCombo backward = candidate;
        backward.modifiers |= modifier::kShift;
        tests.push_back(backward);
    }
    const FixedShortcutStore* switcher = stores->fixed(FixedStoreKind::windowSwitcher);
    const Combo picker = switcher ? switcher->shortcut(1) : std::nullopt;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const KeyCombo& test = tests[i];
        Problem problem;
        if (picker && picker->sameKeys(test))
            problem = QString(test.displayString() +
                              QStringLiteral(" is already Window Switcher's search shortcut. Try a different one."));
        else
            problem = stores->registry().problem(test, {}, QStringLiteral("Window Switcher"));
        if (!problem) continue;
        if (i == 0) return problem;
        return QString(QStringLiteral("Going backwards uses ") + test.displayString() + QStringLiteral(": ") +
                       *problem);
    }
    return std::nullopt;
}

GlobalShortcut fixedEntry(const tables::FixedEntry& row, const Weak& weak) {
    GlobalShortcut e;
    e.id = row.id;
    e.tool = row.tool;
    e.title = row.title;
    e.clashName = row.clashName;
    e.defaultCombo = row.defaultCombo;
    e.note = row.note;

    const auto store = reachFixed(weak, row.store);
    const int slot = row.slot;
    const bool cleared = row.keepsClearedFlag;
    e.get = [store, slot, cleared]() -> Combo {
        const FixedShortcutStore* s = store();
        if (!s || (cleared && s->isShortcutCleared(slot))) return std::nullopt;
        return s->shortcut(slot);
    };
    e.set = [store, slot, cleared](const Combo& combo) {
        if (FixedShortcutStore* s = store()) s->setShortcut(slot, combo, cleared && !combo);
    };
    if (row.reportsProblem) {
        e.problem = [store, slot]() -> Problem {
            const FixedShortcutStore* s = store();
            return s ? s->shortcutProblem(slot) : std::nullopt;
        };
    } else {
        e.problem = [] { return Problem(); };
    }

    switch (row.suspend) {
    case tables::SuspendScope::slot:
        e.suspend = [store, slot] {
            if (FixedShortcutStore* s = store()) s->unregisterHotKey(slot);
        };
        break;
    case tables::SuspendScope::storeSlots: {
        std::vector<int> slots;
        for (const auto& other : tables::fixedEntries())
            if (other.store == row.store) slots.push_back(other.slot);
        e.suspend = [store, slots] {
            if (FixedShortcutStore* s = store())
                for (int each : slots) s->unregisterHotKey(each);
        };
        break;
    }
    case tables::SuspendScope::wholeStore:
        e.suspend = [store] {
            if (FixedShortcutStore* s = store()) s->suspendShortcuts();
        };
        break;
    }
    e.resume = [store] {
        if (FixedShortcutStore* s = store()) s->registerShortcuts();
    };

    if (row.id == QLatin1String("windowSwitcher.switch"))
        e.validate = [weak](const KeyCombo& candidate) { return switcherProblem(weak, candidate); };
    return e;
}

std::vector<GlobalShortcut> windowSnappingEntries(const std::shared_ptr<ShortcutStores>& stores) {
    const Weak weak = stores;
    const auto snapping = reach(weak, &ShortcutStores::windowSnapping);
    const auto suspend = [snapping] {
        if (WindowSnappingShortcuts* s = snapping()) {
            s->setShortcutsSuspended(true);
            s->registerHotKeys();
        }
    };
    const auto resume = [snapping] {
        if (WindowSnappingShortcuts* s = snapping()) {
            s->setShortcutsSuspended(false);
            s->registerHotKeys();
        }
    };
    const auto common = [&](GlobalShortcut& e) {
        e.tool = ToolID::windowSnapping;
        e.suspend = suspend;
        e.resume = resume;
        if (e.clashName.isEmpty()) e.clashName = QStringLiteral("Window Snapping");
    };

    std::vector<GlobalShortcut> out;
    const bool severalDisplays = stores && stores->connectedDisplayCount() > 1;
    for (const auto& row : tables::snapEntries()) {
        if (!severalDisplays && (row.action == QLatin1String("previousDisplay") ||
                                 row.action == QLatin1String("nextDisplay")))
            continue;
        GlobalShortcut e;
        e.id = QStringLiteral("snap.") + row.action;
        e.title = row.title;
        e.group = row.group;
        e.defaultCombo = row.defaultCombo;
        const QString action = row.action;
        e.get = [snapping, action]() -> Combo {
            const WindowSnappingShortcuts* s = snapping();
            return s ? s->shortcut(action) : std::nullopt;
        };
        e.set = [snapping, action](const Combo& combo) {
            if (WindowSnappingShortcuts* s = snapping()) s->setShortcut(action, combo);
        };
        e.problem = [snapping, action]() -> Problem {
            const WindowSnappingShortcuts* s = snapping();
            if (s && s->isTaken(action)) return kTakenByAnotherApp;
            return std::nullopt;
        };
        common(e);
        out.push_back(std::move(e));
    }

    const WindowSnappingShortcuts* now = snapping();
    if (now) {
        for (const auto& layout : now->layouts()) {
            GlobalShortcut e;
            const QUuid id = layout.id;
            e.id = QStringLiteral("snap.layout.") + uuidText(id);
            e.title = layout.name;
            e.group = QStringLiteral("App Layouts");
            const auto find = [snapping, id]() -> std::optional<WindowSnappingShortcuts::Layout> {
                const WindowSnappingShortcuts* s = snapping();
                if (!s) return std::nullopt;
                return findItem(s->layouts(), [&](const auto& item) { return item.id == id; });
            };
            e.get = [find]() -> Combo {
                const auto item = find();
                return item ? item->shortcut : std::nullopt;
            };
            e.set = [snapping, find, id](const Combo& combo) {
                if (!find()) return;
                if (WindowSnappingShortcuts* s = snapping()) s->setLayoutShortcut(id, combo);
            };
            e.problem = [snapping, id]() -> Problem {
                const WindowSnappingShortcuts* s = snapping();
                if (s && s->isLayoutTaken(id)) return kTakenByAnotherApp;
                return std::nullopt;
            };
            common(e);
            out.push_back(std::move(e));
        }
    }

    GlobalShortcut dim;
    dim.id = QStringLiteral("snap.focusDim");
    dim.title = QStringLiteral("Turn Focus Dim on or off");
    dim.group = QStringLiteral("Focus Dim");
    dim.clashName = QStringLiteral("Focus Dim");
    dim.get = [snapping]() -> Combo {
        const WindowSnappingShortcuts* s = snapping();
        return s ? s->focusDimShortcut() : std::nullopt;
    };
    dim.set = [snapping](const Combo& combo) {
        if (WindowSnappingShortcuts* s = snapping()) s->setFocusDimShortcut(combo);
    };
    dim.problem = [snapping]() -> Problem {
        const WindowSnappingShortcuts* s = snapping();
        if (s && s->focusDimShortcutTaken()) return kTakenByAnotherApp;
        return std::nullopt;
    };
    common(dim);
    out.push_back(std::move(dim));
    return out;
}

std::vector<GlobalShortcut> scrollingWindowsEntries(const std::shared_ptr<ShortcutStores>& stores) {
    const Weak weak = stores;
    const auto strip = reach(weak, &ShortcutStores::scrollingWindows);
    // The actions, their titles and default lists belong to the tool: nothing to list without its store.
    const ScrollingWindowsShortcuts* now = strip();
    if (!now) return {};

    const auto suspend = [strip] {
        if (ScrollingWindowsShortcuts* s = strip()) {
            s->setShortcutsSuspended(true);
            s->registerHotKeys();
        }
    };
    const auto resume = [strip] {
        if (ScrollingWindowsShortcuts* s = strip()) {
            s->setShortcutsSuspended(false);
            s->registerHotKeys();
        }
    };
    const auto takenProblem = [strip](const QString& key) {
        return [strip, key]() -> Problem {
            const ScrollingWindowsShortcuts* s = strip();
            if (s && s->takenShortcuts().contains(key)) return kTakenByAnotherApp;
            return std::nullopt;
        };
    };
    const auto common = [&](GlobalShortcut& e) {
        e.tool = ToolID::scrollingWindows;
        e.clashName = QStringLiteral("Scrolling Windows");
        e.suspend = suspend;
        e.resume = resume;
    };

    std::vector<GlobalShortcut> out;
    const bool severalDisplays = stores->connectedDisplayCount() >= 2;
    for (const auto& action : now->actions()) {
        if (!severalDisplays && action.key == QLatin1String("moveToNextDisplay")) continue;
        const int slots = now->shortcut(action.key).size() >= 2 ? 2 : 1;
        for (int slot = 0; slot < slots; ++slot) {
            GlobalShortcut e;
            const QString key = action.key;
            e.id = QStringLiteral("strip.") + key + QStringLiteral(".") + QString::number(slot);
            e.title = slot == 1 ? QString(action.title + QStringLiteral(" (second)")) : action.title;
            e.group = tables::stripActionGroup(key);
            if (std::size_t(slot) < action.defaults.size()) e.defaultCombo = action.defaults[std::size_t(slot)];
            e.get = [strip, key, slot]() -> Combo {
                const ScrollingWindowsShortcuts* s = strip();
                if (!s) return std::nullopt;
                const auto list = s->shortcut(key);
                if (std::size_t(slot) >= list.size()) return std::nullopt;
                return list[std::size_t(slot)];
            };
            e.set = [strip, key, slot](const Combo& combo) {
                if (ScrollingWindowsShortcuts* s = strip()) s->setShortcut(key, slot, combo);
            };
            e.problem = takenProblem(key);
            common(e);
            out.push_back(std::move(e));
        }
    }

    for (const auto& saved : now->savedStrips()) {
        GlobalShortcut e;
        const QUuid id = saved.id;
        const QString idText = uuidText(id);
        e.id = QStringLiteral("strip.saved.") + idText;
        e.title = saved.name;
        e.group = QStringLiteral("Saved Strips");
        const auto find = [strip, id]() -> std::optional<ScrollingWindowsShortcuts::SavedStrip> {
            const ScrollingWindowsShortcuts* s = strip();
            if (!s) return std::nullopt;
            return findItem(s->savedStrips(), [&](const auto& item) { return item.id == id; });
        };
        e.get = [find]() -> Combo {
            const auto item = find();
            return item ? item->shortcut : std::nullopt;
        };
        e.set = [strip, find, id](const Combo& combo) {
            if (!find()) return;
            if (ScrollingWindowsShortcuts* s = strip()) s->setStripShortcut(id, combo);
        };
        e.problem = takenProblem(idText);
        common(e);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<GlobalShortcut> appHotkeysEntries(const std::shared_ptr<ShortcutStores>& stores) {
    const Weak weak = stores;
    const auto apps = reach(weak, &ShortcutStores::appHotkeys);
    const AppHotkeysShortcuts* now = apps();
    if (!now) return {};

    std::vector<GlobalShortcut> out;
    for (const auto& binding : now->bindings()) {
        GlobalShortcut e;
        const QUuid id = binding.id;
        e.id = QStringLiteral("appHotkeys.") + uuidText(id);
        e.tool = ToolID::appHotkeys;
        e.title = QStringLiteral("Open ") + binding.appName;
        e.clashName = QStringLiteral("App Shortcuts");
        const auto find = [apps, id]() -> std::optional<AppHotkeysShortcuts::Binding> {
            const AppHotkeysShortcuts* s = apps();
            if (!s) return std::nullopt;
            return findItem(s->bindings(), [&](const auto& item) { return item.id == id; });
        };
        e.get = [find]() -> Combo {
            const auto item = find();
            return item ? item->shortcut : std::nullopt;
        };
        // Edited on the App Shortcuts page only: no `set`, nothing to suspend.
        e.suspend = [] {};
        e.resume = [] {};
        e.problem = [find]() -> Problem {
            const auto item = find();
            return item ? item->failure : std::nullopt;
        };
        if (!binding.isEnabled) e.note = QStringLiteral("Turned off");
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<GlobalShortcut> displayControlEntries(const std::shared_ptr<ShortcutStores>& stores) {
    const Weak weak = stores;
    const auto display = reach(weak, &ShortcutStores::displayControl);
    const auto common = [display](GlobalShortcut& e, const QString& key) {
        e.tool = ToolID::displayControl;
        e.clashName = QStringLiteral("Display Control");
        e.problem = [display, key]() -> Problem {
            const DisplayControlShortcuts* s = display();
            return s ? s->shortcutProblems(key) : std::nullopt;
        };
        e.validate = [display, key](const KeyCombo& candidate) -> Problem {
            const DisplayControlShortcuts* s = display();
            return s ? s->shortcutProblem(candidate, key) : std::nullopt;
        };
        e.suspend = [display] {
            if (DisplayControlShortcuts* s = display()) s->suspendShortcuts();
        };
        e.resume = [display] {
            if (DisplayControlShortcuts* s = display()) s->resumeShortcuts();
        };
    };

    std::vector<GlobalShortcut> out;
    for (const auto& row : tables::displayControlEntries()) {
        GlobalShortcut e;
        e.id = row.id;
        e.title = row.title;
        const QString key = row.key;
        e.get = [display, key]() -> Combo {
            const DisplayControlShortcuts* s = display();
            return s ? s->shortcut(key) : std::nullopt;
        };
        e.set = [display, key](const Combo& combo) {
            if (DisplayControlShortcuts* s = display()) s->setShortcut(key, combo);
        };
        common(e, key);
        out.push_back(std::move(e));
    }

    if (const DisplayControlShortcuts* now = display()) {
        for (const auto& preset : now->presets()) {
            GlobalShortcut e;
            const QUuid id = preset.id;
            const QString idText = uuidText(id);
            e.id = QStringLiteral("display.preset:") + idText;
            e.title = preset.name;
            e.group = QStringLiteral("Presets");
            const auto find = [display, id]() -> std::optional<DisplayControlShortcuts::Preset> {
                const DisplayControlShortcuts* s = display();
                if (!s) return std::nullopt;
                return findItem(s->presets(), [&](const auto& item) { return item.id == id; });
            };
            e.get = [find]() -> Combo {
                const auto item = find();
                return item ? item->shortcut : std::nullopt;
            };
            e.set = [display, find, id](const Combo& combo) {
                if (!find()) return;
                if (DisplayControlShortcuts* s = display()) s->setPresetShortcut(id, combo);
            };
            common(e, QStringLiteral("preset:") + idText);
            out.push_back(std::move(e));
        }
    }
    return out;
}

QString routeWord(AudioSwitcherShortcuts::Route route) {
    switch (route) {
    case AudioSwitcherShortcuts::Route::output: return QStringLiteral("output");
    case AudioSwitcherShortcuts::Route::input: return QStringLiteral("input");
    case AudioSwitcherShortcuts::Route::effects: return QStringLiteral("effects");
    }
    return QStringLiteral("output");
}

QString routeName(AudioSwitcherShortcuts::Route route) {
    switch (route) {
    case AudioSwitcherShortcuts::Route::output: return QStringLiteral("Output");
    case AudioSwitcherShortcuts::Route::input: return QStringLiteral("Microphone");
    case AudioSwitcherShortcuts::Route::effects: return QStringLiteral("Sound Effects");
    }
    return QStringLiteral("Output");
}

std::vector<GlobalShortcut> audioControlEntries(const std::shared_ptr<ShortcutStores>& stores) {
    const Weak weak = stores;
    const auto audio = reach(weak, &ShortcutStores::audioSwitcher);
    const auto common = [audio](GlobalShortcut& e, const QString& key) {
        e.tool = ToolID::audioSwitcher;
        e.clashName = QStringLiteral("Audio Control");
        e.problem = [audio, key]() -> Problem {
            const AudioSwitcherShortcuts* s = audio();
            return s ? s->shortcutProblems(key) : std::nullopt;
        };
        e.validate = [audio, key](const KeyCombo& candidate) -> Problem {
            const AudioSwitcherShortcuts* s = audio();
            return s ? s->shortcutProblem(candidate, key) : std::nullopt;
        };
        e.suspend = [audio] {
            if (AudioSwitcherShortcuts* s = audio()) s->suspendShortcuts();
        };
        e.resume = [audio] {
            if (AudioSwitcherShortcuts* s = audio()) s->resumeShortcuts();
        };
    };

    std::vector<GlobalShortcut> out;
    for (const auto& row : tables::audioControlEntries()) {
        GlobalShortcut e;
        e.id = row.id;
        e.title = row.title;
        e.defaultCombo = row.defaultCombo;
        const QString key = row.key;
        // Only the panel shortcut keeps a cleared flag beside it.
        const bool keepsCleared = key == QLatin1String("open");
        e.get = [audio, key]() -> Combo {
            const AudioSwitcherShortcuts* s = audio();
            return s ? s->shortcut(key) : std::nullopt;
        };
        e.set = [audio, key, keepsCleared](const Combo& combo) {
            if (AudioSwitcherShortcuts* s = audio()) s->setShortcut(key, combo, keepsCleared && !combo);
        };
        common(e, key);
        out.push_back(std::move(e));
    }

    const AudioSwitcherShortcuts* now = audio();
    if (!now) return out;
    for (const auto& setup : now->setups()) {
        GlobalShortcut e;
        const QUuid id = setup.id;
        const QString idText = uuidText(id);
        e.id = QStringLiteral("audio.preset:") + idText;
        e.title = setup.name;
        e.group = QStringLiteral("Setups");
        const auto find = [audio, id]() -> std::optional<AudioSwitcherShortcuts::Setup> {
            const AudioSwitcherShortcuts* s = audio();
            if (!s) return std::nullopt;
            return findItem(s->setups(), [&](const auto& item) { return item.id == id; });
        };
        e.get = [find]() -> Combo {
            const auto item = find();
            return item ? item->shortcut : std::nullopt;
        };
        e.set = [audio, find, id](const Combo& combo) {
            if (!find()) return;
            if (AudioSwitcherShortcuts* s = audio()) s->setSetupShortcut(id, combo);
        };
        common(e, QStringLiteral("preset:") + idText);
        out.push_back(std::move(e));
    }
    for (const auto& favorite : now->favorites()) {
        GlobalShortcut e;
        const QString routeAndDevice = routeWord(favorite.route) + QStringLiteral(":") + favorite.deviceID;
        e.id = QStringLiteral("audio.favorite:") + routeAndDevice;
        e.title = favorite.displayName + QStringLiteral(" (") + routeName(favorite.route) + QStringLiteral(")");
        e.group = QStringLiteral("Favorites");
        const auto find = [audio, routeAndDevice]() -> std::optional<AudioSwitcherShortcuts::Favorite> {
            const AudioSwitcherShortcuts* s = audio();
            if (!s) return std::nullopt;
            return findItem(s->favorites(), [&](const auto& item) {
                return routeWord(item.route) + QStringLiteral(":") + item.deviceID == routeAndDevice;
            });
        };
        e.get = [find]() -> Combo {
            const auto item = find();
            return item ? item->shortcut : std::nullopt;
        };
        e.set = [audio, find, routeAndDevice](const Combo& combo) {
            if (!find()) return;
            if (AudioSwitcherShortcuts* s = audio()) s->setFavoriteShortcut(routeAndDevice, combo);
        };
        common(e, QStringLiteral("favorite:") + routeAndDevice);
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

std::vector<GlobalShortcut> GlobalShortcut::catalogue(ToolID tool, const std::shared_ptr<ShortcutStores>& stores) {
    switch (tool) {
    case ToolID::windowSnapping: return windowSnappingEntries(stores);
    case ToolID::scrollingWindows: return scrollingWindowsEntries(stores);
    case ToolID::appHotkeys: return appHotkeysEntries(stores);
    case ToolID::displayControl: return displayControlEntries(stores);
    case ToolID::audioSwitcher: return audioControlEntries(stores);
    default: break;
    }
    std::vector<GlobalShortcut> out;
    for (const auto& row : tables::fixedEntries())
        if (row.tool == tool) out.push_back(fixedEntry(row, stores));
    return out;
}

std::optional<QString> GlobalShortcut::clashProblem(const KeyCombo& candidate, const GlobalShortcut& entry,
                                                    const std::shared_ptr<ShortcutStores>& stores) {
    if (entry.validate) return entry.validate(candidate);
    for (const auto& other : catalogue(entry.tool, stores)) {
        if (other.id == entry.id || !other.get) continue;
        const Combo current = other.get();
        if (current && current->sameKeys(candidate))
            return QString(candidate.displayString() + QStringLiteral(" is already ") + info(entry.tool).name +
                           QStringLiteral("'s “") + other.title +
                           QStringLiteral("” shortcut. Try a different one."));
    }
    if (!stores) return std::nullopt;
    return stores->registry().problem(candidate, {}, entry.clashName);
}

void GlobalShortcut::restoreDefaults(ToolID tool, const std::shared_ptr<ShortcutStores>& stores) {
    for (const auto& e : catalogue(tool, stores)) {
        if (!e.set) continue;
        const Combo current = e.get ? e.get() : std::nullopt;
        if (!e.defaultCombo) {
            if (current) e.set(std::nullopt);
        } else if (!current || !current->sameKeys(*e.defaultCombo)) {
            e.set(e.defaultCombo);
        }
    }
}

void registerShortcutOwners(ShortcutRegistry& registry, const std::weak_ptr<ShortcutStores>& stores) {
    const auto single = [&registry, stores](const char* name, FixedStoreKind kind, int slot) {
        registry.addOwner(QString::fromUtf8(name), [stores, kind, slot]() -> Combo {
            const auto live = stores.lock();
            const FixedShortcutStore* store = live ? live->fixed(kind) : nullptr;
            return store ? store->shortcut(slot) : std::nullopt;
        });
    };
    single("Capture: Area", FixedStoreKind::screenshots, 0);
    single("Keyboard Sounds", FixedStoreKind::keyboardSounds, 0);
    single("Keyboard Clean Mode", FixedStoreKind::keyboardCleanMode, 0);
    single("Keep Awake", FixedStoreKind::keepAwake, 0);
    single("File Shelf", FixedStoreKind::fileShelf, 0);
    single("Text from Screen", FixedStoreKind::textFromScreen, 0);
    single("Scan Code", FixedStoreKind::textFromScreen, 1);

    registry.addGroupOwner(QStringLiteral("Window Snapping"), [stores]() -> std::vector<LabelledCombo> {
        const auto live = stores.lock();
        const WindowSnappingShortcuts* store = live ? live->windowSnapping() : nullptr;
        return store ? store->allShortcuts() : std::vector<LabelledCombo>{};
    });
    registry.addGroupOwner(QStringLiteral("Scrolling Windows"), [stores]() -> std::vector<LabelledCombo> {
        const auto live = stores.lock();
        const ScrollingWindowsShortcuts* store = live ? live->scrollingWindows() : nullptr;
        return store ? store->allShortcuts() : std::vector<LabelledCombo>{};
    });
}

QSet<QString> heldBackOwnerNames(const std::shared_ptr<ShortcutStores>& stores) {
    QSet<QString> names;
    for (ToolID tool : unreleasedTools())
        for (const auto& e : GlobalShortcut::catalogue(tool, stores)) names.insert(e.clashName);
    return names;
}

void ignoreHeldBackOwners(ShortcutRegistry& registry, const std::shared_ptr<ShortcutStores>& stores) {
    registry.setHiddenOwners(heldBackOwnerNames(stores));
}

} // namespace vantrel
