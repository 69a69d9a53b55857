#pragma once

#include "kit/ui/view_environment.h"
#include "tools/keep_awake/keep_awake.h"

#include <QWidget>
#include <functional>
#include <map>
#include <set>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class KeepAwakeStore;
class KeyboardLayouts;
class SectionTabs;
class TextLabel;
class ToggleSwitch;
class KitButton;
class TintedIcon;
enum class AISessionFilter;

// What the page may ask of the app beyond the store.
struct KeepAwakePageServices {
    // Chooses applications (bundle identifiers); empty when cancelled.
    std::function<QStringList()> chooseApps;
    std::function<void(const AISession&)> showSession;
    std::function<void()> openBatteryCare;
    // The login items settings, where the helper waits to be allowed.
    std::function<void()> openLoginItems;
    std::function<void()> openNotificationSettings;
    std::function<void()> openAccessibilitySettings;
    std::function<bool()> accessibilityAllowed;
    // Notifications: allowed, denied, or not asked (none).
    std::function<std::optional<bool>()> notificationsAllowed;
    // Tells (changed()) when the permissions were read again.
    QPointer<QObject> permissionSource;
    // The shortcut recorder: the keyboard's layouts and the app-wide check of a
    // combination (other owners than Keep Awake); unset: the typing check only.
    const KeyboardLayouts* layouts = nullptr;
    std::function<std::optional<QString>(const KeyCombo&)> validateShortcut;
    // The header's favourite star reads the app settings from here.
    ViewEnvironment environment;
};

// Keep Awake's page: header with status, switch and "Add 1 Hour", the four
// section tabs, and the chosen section with its notice and footer.
class KeepAwakePage final : public QWidget {
    Q_OBJECT
public:
    KeepAwakePage(KeepAwakeStore& store, KeepAwakePageServices services = {}, QWidget* parent = nullptr);
    ~KeepAwakePage() override;

    TextLabel* statusLabel() const { return m_status; }
    ToggleSwitch* onSwitch() const { return m_switch; }
    KitButton* addHourButton() const { return m_addHour; }
    SectionTabs* tabs() const { return m_tabs; }
    QWidget* content() const { return m_content; }
    // Rebuilds now (tests; the page rebuilds by itself on the next turn of the loop).
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRebuild();
    QWidget* buildSection();

    KeepAwakeStore& m_store;
    KeepAwakePageServices m_services;
    TintedIcon* m_icon = nullptr;
    QWidget* m_iconHolder = nullptr;
    TextLabel* m_status = nullptr;
    KitButton* m_addHour = nullptr;
    ToggleSwitch* m_switch = nullptr;
    SectionTabs* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_rebuildQueued = false;
    bool m_counted = false;
    // The AI sessions section's view state, kept while the page lives.
    AISessionFilter* m_filter;
    std::map<QString, bool> m_openOverride;
    std::set<QString> m_showsIdle;
};

QWidget* makeKeepAwakePage(KeepAwakeStore& store, KeepAwakePageServices services = {});

// A section that lays itself out one way below `threshold` points of its own
// width and another way from it on (the first pass is always the narrow one).
class WidthSwitch final : public QWidget {
    Q_OBJECT
public:
    WidthSwitch(int threshold, std::function<QWidget*(bool wide)> build, QWidget* parent = nullptr);
    bool isWide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(bool wide);
    int m_threshold;
    std::function<QWidget*(bool)> m_build;
    QVBoxLayout* m_layout;
    QWidget* m_child = nullptr;
    bool m_wide = false;
};

} // namespace vantrel
