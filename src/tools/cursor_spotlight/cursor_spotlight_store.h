#pragma once

#include "model/shortcuts/shortcut_stores.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class HotKey;
class HotKeyRegistry;
class IdleClock;
class KeyCaster;
class KeystrokeOverlay;
class MainLoop;
class PointerWatcher;
class ShortcutRegistry;
class SpotlightOverlay;
struct Platform;

// Registers a global shortcut, or says why it isn't: none unregisters; a
// combination that types or shadows in-app shortcuts is refused; a taken one
// gets the fixed sentence.
std::optional<QString> registerGlobalShortcut(HotKey& hotKey, const std::optional<KeyCombo>& combo,
                                              std::function<void()> action);

// The one object of Cursor Spotlight: settings and their storage, the on/off
// state, the two global shortcuts and the engines. Always starts off.
class CursorSpotlightStore final : public QObject, public FixedShortcutStore {
    Q_OBJECT
public:
    static constexpr std::uint32_t kToggleLabel = 1200;
    static constexpr std::uint32_t kModeLabel = 1201;

    CursorSpotlightStore(Platform& platform, MainLoop& loop, HotKeyRegistry& hotKeys, ShortcutRegistry* owners);
    ~CursorSpotlightStore() override;

    const CursorSpotlightSettings& settings() const { return m_settings; }
    void setSettings(const CursorSpotlightSettings& settings);
    bool isOn() const { return m_isOn; }
    void setOn(bool on);
    void nextMode();
    void setMode(SpotlightMode mode);
    void resetStyle();
    // "Off", or "On · " and the mode's title.
    QString statusLine() const;
    void registerShortcuts();
    // How long the pointer rests before the effect fades; none: never.
    std::optional<double> idleDelay() const;

    const std::optional<QString>& shortcutProblem() const { return m_shortcutProblem; }
    const std::optional<QString>& modeShortcutProblem() const { return m_modeShortcutProblem; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool keysNeedPermission() const { return m_keysNeedPermission; }

    std::function<void()> openPage;

    HotKey& hotKey() { return *m_hotKey; }
    HotKey& modeHotKey() { return *m_modeHotKey; }
    SpotlightOverlay& overlay() { return *m_overlay; }
    KeyCaster& keyCaster() { return *m_keyCaster; }
    KeystrokeOverlay& keyOverlay() { return *m_keyOverlay; }
    PointerWatcher& watcher() { return *m_watcher; }
    IdleClock& idle() { return *m_idle; }
    const Platform& platform() const { return m_platform; }
    MainLoop& loop() { return m_loop; }

    // The shortcut catalogue's view: slot 0 the toggle, 1 the next mode.
    std::optional<KeyCombo> shortcut(int slot) const override;
    void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool cleared) override;
    std::optional<QString> shortcutProblem(int slot) const override;
    void unregisterHotKey(int slot) override;
    void suspendShortcuts() override;

Q_SIGNALS:
    void changed();

private:
    void settingsDidChange(const CursorSpotlightSettings& previous);
    void turnOn();
    void turnOff();
    void applyStyle();
    void applyKeystrokes();
    void placePointer();
    void pointerMoved(QPointF location);
    void readReduceMotion();
    QPointF mouseLocation() const;
    template <class T>
    void setObserved(T& field, const T& value);

    Platform& m_platform;
    MainLoop& m_loop;
    CursorSpotlightSettings m_settings;
    bool m_isOn = false;
    std::optional<QString> m_shortcutProblem;
    std::optional<QString> m_modeShortcutProblem;
    bool m_reduceMotion = false;
    bool m_keysNeedPermission = false;
    std::unique_ptr<SpotlightOverlay> m_overlay;
    std::unique_ptr<KeyCaster> m_keyCaster;
    std::unique_ptr<KeystrokeOverlay> m_keyOverlay;
    std::unique_ptr<PointerWatcher> m_watcher;
    std::unique_ptr<IdleClock> m_idle;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<HotKey> m_modeHotKey;
    std::vector<std::function<void()>> m_observerRemovals;
    std::shared_ptr<CursorSpotlightStore*> m_alive;
};

} // namespace vantrel
