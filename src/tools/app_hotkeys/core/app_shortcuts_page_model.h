#pragma once

// The App Shortcuts page's own state: selection, search, filter and the
// sheet, confirmation and alert it keeps up; the list it shows.
// Main thread only; nothing of it is saved.

#include "tools/app_hotkeys/core/app_binding.h"

#include <QObject>
#include <QUuid>
#include <optional>
#include <vector>

namespace vantrel {

class AppHotkeysStore;

// Asks for the binding editor; each request a fresh sheet.
struct EditorRequest {
    QUuid id = QUuid::createUuid();
    std::optional<AppBinding> binding; // none: a new binding
    bool choosesApp = false;
    bool operator==(const EditorRequest&) const = default;
};

class AppShortcutsPageModel final : public QObject {
    Q_OBJECT
public:
    enum class Filter { all, active, disabled, conflicts };
    static std::vector<Filter> allFilters() { return {Filter::all, Filter::active, Filter::disabled, Filter::conflicts}; }
    static QString rawValue(Filter filter);
    static std::optional<Filter> filterFromRaw(const QString& raw);
    static bool passes(Filter filter, const AppBinding& binding, const AppHotkeysStore& store);
    // How many of the store's bindings pass, whatever the search.
    static int count(Filter filter, const AppHotkeysStore& store);

    std::optional<QUuid> selection() const { return m_selection; }
    QString query() const { return m_query; }
    Filter filter() const { return m_filter; }
    const std::optional<EditorRequest>& editing() const { return m_editing; }
    const std::optional<AppBinding>& removing() const { return m_removing; }
    const std::optional<QString>& toggleProblem() const { return m_toggleProblem; }

    void setSelection(std::optional<QUuid> selection);
    void setQuery(const QString& query);
    void setFilter(Filter filter);
    // Always notifies: every request presents a sheet.
    void setEditing(std::optional<EditorRequest> editing);
    void setRemoving(std::optional<AppBinding> removing);
    void setToggleProblem(std::optional<QString> problem);

    std::vector<AppBinding> visibleBindings(const AppHotkeysStore& store) const;
    // Removes through the store and keeps the selection on a neighbour.
    void remove(const AppBinding& binding, AppHotkeysStore& store);
    void highlight(const QUuid& id, const AppHotkeysStore& store);
    // The query without surrounding spaces and tabs (line breaks kept).
    QString trimmedQuery() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<QUuid> m_selection;
    QString m_query;
    Filter m_filter = Filter::all;
    std::optional<EditorRequest> m_editing;
    std::optional<AppBinding> m_removing;
    std::optional<QString> m_toggleProblem;
};

} // namespace vantrel
