#pragma once

// Store doubles for the shortcut catalogue's tests: each keeps its shortcuts
// in plain fields and logs every call it receives.

#include "model/shortcuts/shortcut_stores.h"

#include <QMap>
#include <QStringList>

namespace vantrel::testing {

// Writes and actions by name; reads only counted.
struct CallLog {
    QStringList calls;
    mutable int reads = 0;
    void add(const QString& call) { calls << call; }
    void read() const { ++reads; }
};

class FakeFixedStore final : public FixedShortcutStore, public CallLog {
public:
    std::map<int, std::optional<KeyCombo>> shortcuts;
    std::map<int, bool> cleared;
    std::map<int, std::optional<QString>> problems;

    std::optional<KeyCombo> shortcut(int slot) const override {
        read();
        const auto found = shortcuts.find(slot);
        return found == shortcuts.end() ? std::nullopt : found->second;
    }
    bool isShortcutCleared(int slot) const override {
        read();
        const auto found = cleared.find(slot);
        return found != cleared.end() && found->second;
    }
    void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool isCleared) override {
        add(QStringLiteral("set %1").arg(slot));
        shortcuts[slot] = combo;
        cleared[slot] = isCleared;
    }
    std::optional<QString> shortcutProblem(int slot) const override {
        read();
        const auto found = problems.find(slot);
        return found == problems.end() ? std::nullopt : found->second;
    }
    void unregisterHotKey(int slot) override { add(QStringLiteral("unregister %1").arg(slot)); }
    void suspendShortcuts() override { add(QStringLiteral("suspend all")); }
    void registerShortcuts() override { add(QStringLiteral("register")); }
};

class FakeWindowSnapping final : public WindowSnappingShortcuts, public CallLog {
public:
    QMap<QString, std::optional<KeyCombo>> user; // the user's own; otherwise `defaults`
    QMap<QString, std::optional<KeyCombo>> defaults;
    QSet<QString> taken;
    std::vector<Layout> savedLayouts;
    QSet<QUuid> takenLayouts;
    std::optional<KeyCombo> focusDim;
    bool focusDimTaken = false;
    bool suspended = false;
    std::vector<LabelledCombo> labelled;

    std::optional<KeyCombo> shortcut(const QString& action) const override {
        read();
        return user.contains(action) ? user.value(action) : defaults.value(action);
    }
    void setShortcut(const QString& action, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set ") + action);
        user.insert(action, combo);
    }
    bool isTaken(const QString& action) const override { read(); return taken.contains(action); }
    std::vector<Layout> layouts() const override { read(); return savedLayouts; }
    void setLayoutShortcut(const QUuid& layout, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set layout"));
        for (auto& item : savedLayouts)
            if (item.id == layout) item.shortcut = combo;
    }
    bool isLayoutTaken(const QUuid& layout) const override { read(); return takenLayouts.contains(layout); }
    std::optional<KeyCombo> focusDimShortcut() const override { read(); return focusDim; }
    void setFocusDimShortcut(const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set focusDim"));
        focusDim = combo;
    }
    bool focusDimShortcutTaken() const override { read(); return focusDimTaken; }
    void setShortcutsSuspended(bool value) override {
        add(value ? QStringLiteral("suspended") : QStringLiteral("not suspended"));
        suspended = value;
    }
    void registerHotKeys() override { add(QStringLiteral("register")); }
    std::vector<LabelledCombo> allShortcuts() const override { read(); return labelled; }
};

class FakeScrollingWindows final : public ScrollingWindowsShortcuts, public CallLog {
public:
    std::vector<Action> stripActions;
    QMap<QString, std::vector<KeyCombo>> user;
    std::vector<SavedStrip> strips;
    QSet<QString> taken;
    std::vector<LabelledCombo> labelled;

    std::vector<Action> actions() const override { read(); return stripActions; }
    std::vector<KeyCombo> shortcut(const QString& action) const override {
        read();
        if (user.contains(action)) return user.value(action);
        for (const auto& item : stripActions)
            if (item.key == action) return item.defaults;
        return {};
    }
    void setShortcut(const QString& action, int slot, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set %1 %2").arg(action).arg(slot));
        auto list = shortcut(action);
        if (combo) {
            if (std::size_t(slot) < list.size()) list[std::size_t(slot)] = *combo;
            else list.push_back(*combo);
        } else if (std::size_t(slot) < list.size()) {
            list.erase(list.begin() + slot);
        }
        user.insert(action, list);
    }
    std::vector<SavedStrip> savedStrips() const override { read(); return strips; }
    void setStripShortcut(const QUuid& strip, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set strip"));
        for (auto& item : strips)
            if (item.id == strip) item.shortcut = combo;
    }
    QSet<QString> takenShortcuts() const override { read(); return taken; }
    void setShortcutsSuspended(bool value) override {
        add(value ? QStringLiteral("suspended") : QStringLiteral("not suspended"));
    }
    void registerHotKeys() override { add(QStringLiteral("register")); }
    std::vector<LabelledCombo> allShortcuts() const override { read(); return labelled; }
};

class FakeAppHotkeys final : public AppHotkeysShortcuts, public CallLog {
public:
    std::vector<Binding> list;
    std::vector<Binding> bindings() const override {
        read();
        return list;
    }
};

class FakeDisplayControl final : public DisplayControlShortcuts, public CallLog {
public:
    QMap<QString, std::optional<KeyCombo>> keyed;
    std::vector<Preset> presetList;
    QMap<QString, QString> problems;
    // The key the last candidate was checked for.
    mutable QString checkedKey;

    std::optional<KeyCombo> shortcut(const QString& key) const override { read(); return keyed.value(key); }
    void setShortcut(const QString& key, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set ") + key);
        keyed.insert(key, combo);
    }
    std::vector<Preset> presets() const override { read(); return presetList; }
    void setPresetShortcut(const QUuid& preset, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set preset"));
        for (auto& item : presetList)
            if (item.id == preset) item.shortcut = combo;
    }
    std::optional<QString> shortcutProblems(const QString& key) const override {
        read();
        if (!problems.contains(key)) return std::nullopt;
        return problems.value(key);
    }
    std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const override {
        read();
        checkedKey = key;
        return candidate.displayString() + QStringLiteral(" refused for ") + key;
    }
    void suspendShortcuts() override { add(QStringLiteral("suspend all")); }
    void resumeShortcuts() override { add(QStringLiteral("resume all")); }
};

class FakeAudioSwitcher final : public AudioSwitcherShortcuts, public CallLog {
public:
    QMap<QString, std::optional<KeyCombo>> keyed;
    bool openCleared = false;
    std::vector<Setup> setupList;
    std::vector<Favorite> favoriteList;
    QMap<QString, QString> problems;

    std::optional<KeyCombo> shortcut(const QString& key) const override { read(); return keyed.value(key); }
    void setShortcut(const QString& key, const std::optional<KeyCombo>& combo, bool cleared) override {
        add(QStringLiteral("set ") + key);
        keyed.insert(key, combo);
        if (key == QLatin1String("open")) openCleared = cleared;
    }
    std::vector<Setup> setups() const override { read(); return setupList; }
    void setSetupShortcut(const QUuid& setup, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set setup"));
        for (auto& item : setupList)
            if (item.id == setup) item.shortcut = combo;
    }
    std::vector<Favorite> favorites() const override { read(); return favoriteList; }
    void setFavoriteShortcut(const QString& routeAndDevice, const std::optional<KeyCombo>& combo) override {
        add(QStringLiteral("set favorite ") + routeAndDevice);
        for (auto& item : favoriteList) {
            const QString word = item.route == Route::output  ? QStringLiteral("output")
                                 : item.route == Route::input ? QStringLiteral("input")
                                                              : QStringLiteral("effects");
            if (word + QStringLiteral(":") + item.deviceID == routeAndDevice) item.shortcut = combo;
        }
    }
    std::optional<QString> shortcutProblems(const QString& key) const override {
        read();
        if (!problems.contains(key)) return std::nullopt;
        return problems.value(key);
    }
    std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const override {
        read();
        return candidate.displayString() + QStringLiteral(" refused for ") + key;
    }
    void suspendShortcuts() override { add(QStringLiteral("suspend all")); }
    void resumeShortcuts() override { add(QStringLiteral("resume all")); }
};

} // namespace vantrel::testing
