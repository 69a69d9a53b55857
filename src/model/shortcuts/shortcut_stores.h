#pragma once

// The tool stores as the shortcut catalogue reaches them. Each tool store
// that owns global shortcuts is seen through one small interface here; the
// application object hands the catalogue a provider per store that answers
// the live store, or nothing while the store is not built or already gone.
// Every operation of a catalogue entry asks its provider again, so nothing
// ever calls into a store that has gone away.

#include "kit/services/shortcuts/key_combo.h"
#include "kit/services/shortcuts/shortcut_registry.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// A store whose shortcuts are fixed fields of its settings, numbered in the
// order below. Its slots, by kind:
//   capture           0 barShortcut (kept with barShortcutCleared)
//   screenshots       0 shortcut
//   screenRecorder    0 shortcut (record), 1 pauseShortcut
//   textFromScreen    0 shortcut, 1 scanShortcut
//   colorPicker       0 pick, 1 pickToPalette, 2 pickSeveral, 3 floatingPalette
//   menuBarOrganizer  0 reveal, 1 search, 2 showAll
//   menuBarCalendar   0 shortcut, 1 joinShortcut
//   windowSwitcher    0 shortcut (switch), 1 pickerShortcut (search)
//   clipboardHistory  0 shortcut (kept with shortcutCleared)
//   textSnippets      0 pickerShortcut, 1 pauseShortcut
//   cursorSpotlight   0 shortcut, 1 modeShortcut
//   screenShareShield 0 pauseShortcut, 1 hideAgainShortcut
//   every other kind  0 shortcut
enum class FixedStoreKind {
    capture,
    screenshots,
    screenRecorder,
    textFromScreen,
    colorPicker,
    screenRuler,
    notchHub,
    widgetDock,
    menuBarOrganizer,
    menuBarCalendar,
    windowSwitcher,
    commandBar,
    clipboardHistory,
    fileShelf,
    textSnippets,
    shortcutCheatSheet,
    keyboardSounds,
    keyboardCleanMode,
    cursorSpotlight,
    screenShareShield,
    keepAwake,
};
inline constexpr int kFixedStoreKindCount = 21;

class FixedShortcutStore {
public:
    virtual ~FixedShortcutStore() = default;
    // The slot's combination as stored in the settings.
    virtual std::optional<KeyCombo> shortcut(int slot) const = 0;
    // The "cleared" flag kept beside the slot's shortcut; false where there is none.
    virtual bool isShortcutCleared(int /*slot*/) const { return false; }
    // Replaces the slot's shortcut (and its cleared flag, where the settings
    // keep one) through the store's settings setter, which saves and applies.
    virtual void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool cleared) = 0;
    // The problem the store recorded for the slot's shortcut.
    virtual std::optional<QString> shortcutProblem(int slot) const = 0;
    // Takes the slot's hot key out of the system.
    virtual void unregisterHotKey(int slot) = 0;
    // Takes every hot key of the store out of the system.
    virtual void suspendShortcuts() = 0;
    // Registers the store's hot keys again from its settings.
    virtual void registerShortcuts() = 0;
};

// Window snapping: actions by their case name ("leftHalf"), layouts by id.
class WindowSnappingShortcuts {
public:
    struct Layout {
        QUuid id;
        QString name;
        std::optional<KeyCombo> shortcut;
    };
    virtual ~WindowSnappingShortcuts() = default;
    // The user's shortcut for the action, or its built-in default.
    virtual std::optional<KeyCombo> shortcut(const QString& action) const = 0;
    virtual void setShortcut(const QString& action, const std::optional<KeyCombo>& combo) = 0;
    virtual bool isTaken(const QString& action) const = 0;
    // The saved layouts in the settings' order.
    virtual std::vector<Layout> layouts() const = 0;
    virtual void setLayoutShortcut(const QUuid& layout, const std::optional<KeyCombo>& combo) = 0;
    virtual bool isLayoutTaken(const QUuid& layout) const = 0;
    virtual std::optional<KeyCombo> focusDimShortcut() const = 0;
    virtual void setFocusDimShortcut(const std::optional<KeyCombo>& combo) = 0;
    virtual bool focusDimShortcutTaken() const = 0;
    virtual void setShortcutsSuspended(bool suspended) = 0;
    // Registers its hot keys from the settings; none while suspended.
    virtual void registerHotKeys() = 0;
    // Every shortcut labelled for the clash messages of other tools.
    virtual std::vector<LabelledCombo> allShortcuts() const = 0;
};

// Scrolling windows: actions by their case name ("focusLeft"), saved strips by id.
class ScrollingWindowsShortcuts {
public:
    struct Action {
        QString key;
        QString title;
        std::vector<KeyCombo> defaults;
    };
    struct SavedStrip {
        QUuid id;
        QString name;
        std::optional<KeyCombo> shortcut;
    };
    virtual ~ScrollingWindowsShortcuts() = default;
    // Every strip action in the tool's order.
    virtual std::vector<Action> actions() const = 0;
    // The action's current list: the user's, or its default list.
    virtual std::vector<KeyCombo> shortcut(const QString& action) const = 0;
    virtual void setShortcut(const QString& action, int slot, const std::optional<KeyCombo>& combo) = 0;
    virtual std::vector<SavedStrip> savedStrips() const = 0;
    virtual void setStripShortcut(const QUuid& strip, const std::optional<KeyCombo>& combo) = 0;
    // Action keys and saved-strip ids (upper-case) whose shortcut another app holds.
    virtual QSet<QString> takenShortcuts() const = 0;
    virtual void setShortcutsSuspended(bool suspended) = 0;
    virtual void registerHotKeys() = 0;
    virtual std::vector<LabelledCombo> allShortcuts() const = 0;
};

// App Shortcuts: read-only here, edited on their own page.
class AppHotkeysShortcuts {
public:
    struct Binding {
        QUuid id;
        QString appName;
        std::optional<KeyCombo> shortcut;
        bool isEnabled = true;
        // The message of the binding's status while it is `failed`.
        std::optional<QString> failure;
    };
    virtual ~AppHotkeysShortcuts() = default;
    virtual std::vector<Binding> bindings() const = 0;
};

// Display Control: fixed slots by key ("panel", "brightnessUp", …), presets by id.
class DisplayControlShortcuts {
public:
    struct Preset {
        QUuid id;
        QString name;
        std::optional<KeyCombo> shortcut;
    };
    virtual ~DisplayControlShortcuts() = default;
    virtual std::optional<KeyCombo> shortcut(const QString& key) const = 0;
    virtual void setShortcut(const QString& key, const std::optional<KeyCombo>& combo) = 0;
    virtual std::vector<Preset> presets() const = 0;
    virtual void setPresetShortcut(const QUuid& preset, const std::optional<KeyCombo>& combo) = 0;
    // The problem recorded for a key ("panel", "preset:<UUID>").
    virtual std::optional<QString> shortcutProblems(const QString& key) const = 0;
    // The store's own check of a candidate for a key.
    virtual std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const = 0;
    virtual void suspendShortcuts() = 0;
    virtual void resumeShortcuts() = 0;
};

// Audio Control: fixed slots by key ("open", "previous", "muteApps", "night"),
// sound setups by id, favourites by "<route word>:<device id>".
class AudioSwitcherShortcuts {
public:
    enum class Route { output, input, effects };
    struct Setup {
        QUuid id;
        QString name;
        std::optional<KeyCombo> shortcut;
    };
    struct Favorite {
        Route route = Route::output;
        QString deviceID;
        // The connected device's name, else the saved one.
        QString displayName;
        std::optional<KeyCombo> shortcut;
    };
    virtual ~AudioSwitcherShortcuts() = default;
    virtual std::optional<KeyCombo> shortcut(const QString& key) const = 0;
    // `cleared` is for the flag kept beside the "open" shortcut; other keys ignore it.
    virtual void setShortcut(const QString& key, const std::optional<KeyCombo>& combo, bool cleared) = 0;
    virtual std::vector<Setup> setups() const = 0;
    virtual void setSetupShortcut(const QUuid& setup, const std::optional<KeyCombo>& combo) = 0;
    virtual std::vector<Favorite> favorites() const = 0;
    virtual void setFavoriteShortcut(const QString& routeAndDevice, const std::optional<KeyCombo>& combo) = 0;
    virtual std::optional<QString> shortcutProblems(const QString& key) const = 0;
    virtual std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const = 0;
    virtual void suspendShortcuts() = 0;
    virtual void resumeShortcuts() = 0;
};

// The providers the catalogue reads its stores through, and what else it asks
// of the app: the shortcut checks and the number of connected displays.
// Main thread only. Providers answer nullptr while their store is not built
// or has gone; a provider never set answers nullptr.
class ShortcutStores {
public:
    template <typename T>
    using Provider = std::function<T*()>;

    explicit ShortcutStores(const ShortcutRegistry& registry);

    const ShortcutRegistry& registry() const { return m_registry; }

    void setFixed(FixedStoreKind kind, Provider<FixedShortcutStore> provider);
    void setWindowSnapping(Provider<WindowSnappingShortcuts> provider) { m_windowSnapping = std::move(provider); }
    void setScrollingWindows(Provider<ScrollingWindowsShortcuts> provider) { m_scrollingWindows = std::move(provider); }
    void setAppHotkeys(Provider<AppHotkeysShortcuts> provider) { m_appHotkeys = std::move(provider); }
    void setDisplayControl(Provider<DisplayControlShortcuts> provider) { m_displayControl = std::move(provider); }
    void setAudioSwitcher(Provider<AudioSwitcherShortcuts> provider) { m_audioSwitcher = std::move(provider); }
    void setConnectedDisplayCount(std::function<int()> count) { m_displayCount = std::move(count); }

    FixedShortcutStore* fixed(FixedStoreKind kind) const;
    WindowSnappingShortcuts* windowSnapping() const { return ask(m_windowSnapping); }
    ScrollingWindowsShortcuts* scrollingWindows() const { return ask(m_scrollingWindows); }
    AppHotkeysShortcuts* appHotkeys() const { return ask(m_appHotkeys); }
    DisplayControlShortcuts* displayControl() const { return ask(m_displayControl); }
    AudioSwitcherShortcuts* audioSwitcher() const { return ask(m_audioSwitcher); }
    // One display when nobody said otherwise.
    int connectedDisplayCount() const { return m_displayCount ? m_displayCount() : 1; }

private:
    template <typename T>
    static T* ask(const Provider<T>& provider) {
        return provider ? provider() : nullptr;
    }

    const ShortcutRegistry& m_registry;
    std::vector<Provider<FixedShortcutStore>> m_fixed;
    Provider<WindowSnappingShortcuts> m_windowSnapping;
    Provider<ScrollingWindowsShortcuts> m_scrollingWindows;
    Provider<AppHotkeysShortcuts> m_appHotkeys;
    Provider<DisplayControlShortcuts> m_displayControl;
    Provider<AudioSwitcherShortcuts> m_audioSwitcher;
    std::function<int()> m_displayCount;
};

} // namespace vantrel
