#pragma once

// The sheet that adds or changes a binding: step 1 picks the app, step 2
// sets the keys, behaviour and scope. The store is touched only on save.

#include "tools/app_hotkeys/core/app_binding.h"
#include "tools/app_hotkeys/core/app_resolver.h"
#include "tools/app_hotkeys/page/binding_fields.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedLayout;

namespace vantrel {

class AppHotkeysStore;
class AppLookup;
class TextLabel;

// The picker's list and what it shows, without the view.
struct AppPickerModel {
    std::vector<InstalledApp> apps;
    QSet<QString> running;
    QString search;
    std::optional<QString> selection;
    bool isLoading = true;

    std::vector<InstalledApp> visibleApps() const;
    QSet<QString> duplicateNames() const;
    const InstalledApp* app(const QString& path) const;
    // The row's accessibility label; the folder follows duplicate names.
    QString rowLabel(const InstalledApp& app, const QString& home) const;
    // "No apps match “…”" when loaded and nothing is visible.
    std::optional<QString> emptyText() const;
};

struct EditorServices {
    QString home;
    const AppLookup* lookup = nullptr;
    std::function<QImage(const QString& path)> appIcon;
    std::function<QStringList()> chooseScopeApps;
    // "Browse for App…": an app bundle anywhere, none when cancelled.
    std::function<std::optional<QString>()> browseForApp;
};

// Step 1: the app a shortcut opens.
class AppPicker final : public QWidget {
    Q_OBJECT
public:
    AppPicker(AppHotkeysStore& store, const EditorServices& services, std::optional<AppTarget> current,
              std::function<void(const AppTarget&)> choose, std::function<void()> cancel, QWidget* parent = nullptr);

    const AppPickerModel& model() const { return m_model; }
    void setSearch(const QString& text);
    void select(const QString& path);
    void returnPressed();
    void next();
    void browse();

private:
    void loaded(std::vector<InstalledApp> apps, QSet<QString> running);
    void refresh();
    void chooseAt(const QString& path);

    const EditorServices& m_services;
    std::optional<AppTarget> m_current;
    std::function<void(const AppTarget&)> m_choose;
    std::function<void()> m_cancel;
    AppPickerModel m_model;
    QLineEdit* m_search;
    QListWidget* m_list;
    TextLabel* m_overlay;
    QPushButton* m_next;
    bool m_updating = false;
};

// The editor's working copy and its steps.
class BindingEditorModel {
public:
    BindingEditorModel(std::optional<AppBinding> original, bool choosesApp);

    std::optional<AppTarget> target;
    bool choosingApp = true;
    std::optional<KeyCombo> shortcut;
    HotkeyBehavior behavior = HotkeyBehavior::openOrFocus;
    bool opensWindow = false;
    ScopeKind scopeKind = ScopeKind::everywhere;
    QStringList scopeApps;
    std::optional<QString> problem;

    const std::optional<AppBinding>& original() const { return m_original; }
    QString title() const;
    QString stepText() const;
    QString confirmTitle() const;
    bool canConfirm() const;
    HotkeyScope scope() const { return scopeOf(scopeKind, scopeApps); }

    void choose(const AppTarget& app);
    // True when the sheet closes.
    bool cancelPicker();
    // True when the store took the binding and the sheet closes.
    bool save(AppHotkeysStore& store);

private:
    std::optional<AppBinding> m_original;
    bool m_choosesApp;
};

class BindingEditor final : public QDialog {
    Q_OBJECT
public:
    BindingEditor(AppHotkeysStore& store, EditorServices services, std::optional<AppBinding> original, bool choosesApp,
                  QWidget* parent = nullptr);

    BindingEditorModel& model() { return m_model; }
    AppPicker* picker() const;
    QPushButton* confirmButton() const { return m_confirm; }
    void confirm();
    // Redraws after the working copy changed.
    void rebuild();

private:
    QWidget* makeForm();

    AppHotkeysStore& m_store;
    EditorServices m_services;
    BindingEditorModel m_model;
    TextLabel* m_step = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace vantrel
