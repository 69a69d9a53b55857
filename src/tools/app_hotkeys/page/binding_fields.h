#pragma once

// The blocks the binding editor and the detail pane are built from: the
// shortcut field with its problem line, titled groups, labelled rows, the
// behaviour rows and the scope rows. They hold no state of their own:
// they show the values they are given and write changes back.

#include "kit/services/shortcuts/key_combo.h"
#include "tools/app_hotkeys/core/app_binding.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class AppHotkeysStore;
class AppLookup;
class ShortcutRecorder;
class TextLabel;

enum class ScopeKind { everywhere, onlyIn, exceptIn };
QString rawValue(ScopeKind kind);
std::optional<ScopeKind> scopeKindFromRaw(const QString& raw);
std::vector<ScopeKind> allScopeKinds();
ScopeKind scopeKindOf(const HotkeyScope& scope);
HotkeyScope scopeOf(ScopeKind kind, const QStringList& apps);

QString behaviourTitle(HotkeyBehavior behavior);
QString behaviourDetail(HotkeyBehavior behavior);

// Records a binding's combination with App Shortcuts' own clash check. The
// store's hot keys are off while it records; every ending of a recording,
// the field's destruction included, gives them back.
class ShortcutField final : public QWidget {
    Q_OBJECT
public:
    ShortcutField(AppHotkeysStore& store, std::optional<KeyCombo> shortcut,
                  std::function<void(const std::optional<KeyCombo>&)> write, const QString& appName,
                  HotkeyScope scope, std::optional<QUuid> editing, QWidget* parent = nullptr);
    ~ShortcutField() override;

    ShortcutRecorder* recorder() const { return m_recorder; }
    // "Shows as …", hidden without a shortcut.
    QLabel* showsAsLine() const;

private:
    void showShortcut(const std::optional<KeyCombo>& shortcut);

    QPointer<AppHotkeysStore> m_store;
    std::function<void(const std::optional<KeyCombo>&)> m_write;
    ShortcutRecorder* m_recorder = nullptr;
    TextLabel* m_showsAs = nullptr;
    bool m_recording = false;
};

// An orange warning line with an optional fix button.
QWidget* makeShortcutProblem(const QString& text, const std::optional<QString>& fix = std::nullopt,
                             std::function<void()> action = {});

// A titled section.
QWidget* makeBindingGroup(const QString& title, QWidget* content);
// A label with an optional explanation, the control at the right end.
QWidget* makeBindingFieldRow(const QString& title, const std::optional<QString>& detail, QWidget* control);

// "When pressed" and "Open a window if none exists".
class BehaviourFields final : public QWidget {
    Q_OBJECT
public:
    BehaviourFields(HotkeyBehavior behavior, bool opensWindow, std::function<void(HotkeyBehavior)> writeBehavior,
                    std::function<void(bool)> writeOpensWindow, QWidget* parent = nullptr);

private:
    void rebuild();

    HotkeyBehavior m_behavior;
    bool m_opensWindow;
    std::function<void(HotkeyBehavior)> m_writeBehavior;
    std::function<void(bool)> m_writeOpensWindow;
    QVBoxLayout* m_layout;
};

// "Works" and, for the limited kinds, the apps with their add and remove buttons.
class ScopeFields final : public QWidget {
    Q_OBJECT
public:
    // `chooseApps`: the app chooser's bundle identifiers, empty when cancelled.
    ScopeFields(ScopeKind kind, QStringList apps, std::function<void(ScopeKind)> writeKind,
                std::function<void(const QStringList&)> writeApps, const AppLookup& lookup,
                std::function<QStringList()> chooseApps, QWidget* parent = nullptr);

    void addApps();
    void removeApp(const QString& bundleID);
    void setKind(ScopeKind kind);
    const QStringList& apps() const { return m_apps; }

private:
    void rebuild();

    ScopeKind m_kind;
    QStringList m_apps;
    std::function<void(ScopeKind)> m_writeKind;
    std::function<void(const QStringList&)> m_writeApps;
    const AppLookup& m_lookup;
    std::function<QStringList()> m_chooseApps;
    QVBoxLayout* m_layout;
};

} // namespace vantrel
