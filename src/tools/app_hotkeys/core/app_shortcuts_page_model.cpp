#include "tools/app_hotkeys/core/app_shortcuts_page_model.h"

#include "kit/base/localized_compare.h"
#include "kit/services/shortcuts/key_texts.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"

#include <algorithm>

namespace vantrel {

namespace {
bool isTrimmable(QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85); }

template <class T>
bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}
} // namespace

QString AppShortcutsPageModel::rawValue(Filter filter) {
    switch (filter) {
    case Filter::all: return QStringLiteral("all");
    case Filter::active: return QStringLiteral("active");
    case Filter::disabled: return QStringLiteral("disabled");
    case Filter::conflicts: return QStringLiteral("conflicts");
    }
    return {};
}

std::optional<AppShortcutsPageModel::Filter> AppShortcutsPageModel::filterFromRaw(const QString& raw) {
    for (Filter f : allFilters())
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

bool AppShortcutsPageModel::passes(Filter filter, const AppBinding& binding, const AppHotkeysStore& store) {
    switch (filter) {
    case Filter::all: return true;
    case Filter::active: return binding.isEnabled;
    case Filter::disabled: return !binding.isEnabled;
    case Filter::conflicts: {
        // A binding without a status is no conflict.
        const auto it = store.statuses().find(binding.id);
        return it != store.statuses().end() && it->second.kind == BindingStatus::Kind::failed;
    }
    }
    return false;
}

int AppShortcutsPageModel::count(Filter filter, const AppHotkeysStore& store) {
    return int(std::count_if(store.settings().bindings.begin(), store.settings().bindings.end(),
                             [&](const AppBinding& b) { return passes(filter, b, store); }));
}

void AppShortcutsPageModel::setSelection(std::optional<QUuid> selection) {
    if (assign(m_selection, selection)) Q_EMIT changed();
}
void AppShortcutsPageModel::setQuery(const QString& query) {
    if (assign(m_query, query)) Q_EMIT changed();
}
void AppShortcutsPageModel::setFilter(Filter filter) {
    if (assign(m_filter, filter)) Q_EMIT changed();
}
void AppShortcutsPageModel::setEditing(std::optional<EditorRequest> editing) {
    m_editing = std::move(editing);
    Q_EMIT changed();
}
void AppShortcutsPageModel::setRemoving(std::optional<AppBinding> removing) {
    if (assign(m_removing, std::move(removing))) Q_EMIT changed();
}
void AppShortcutsPageModel::setToggleProblem(std::optional<QString> problem) {
    if (assign(m_toggleProblem, std::move(problem))) Q_EMIT changed();
}

QString AppShortcutsPageModel::trimmedQuery() const {
    qsizetype from = 0, to = m_query.size();
    while (from < to && isTrimmable(m_query[from])) ++from;
    while (to > from && isTrimmable(m_query[to - 1])) --to;
    return m_query.mid(from, to - from);
}

std::vector<AppBinding> AppShortcutsPageModel::visibleBindings(const AppHotkeysStore& store) const {
    const QString text = trimmedQuery();
    const KeyboardLayouts* layouts = store.layouts();
    std::vector<AppBinding> out;
    for (const AppBinding& b : store.settings().bindings) {
        if (!passes(m_filter, b, store)) continue;
        if (!text.isEmpty() && !b.target.name.contains(text, Qt::CaseInsensitive) &&
            !keytext::compactText(b.shortcut, layouts).contains(text, Qt::CaseInsensitive) &&
            !keytext::spokenText(b.shortcut, layouts).contains(text, Qt::CaseInsensitive))
            continue;
        out.push_back(b);
    }
    std::stable_sort(out.begin(), out.end(), [&](const AppBinding& a, const AppBinding& b) {
        const int order = compareLocalizedStandard(a.target.name, b.target.name);
        if (order != 0) return order < 0;
        return keytext::compactText(a.shortcut, layouts) < keytext::compactText(b.shortcut, layouts);
    });
    return out;
}

void AppShortcutsPageModel::remove(const AppBinding& binding, AppHotkeysStore& store) {
    const std::vector<AppBinding> before = visibleBindings(store);
    std::optional<QUuid> next = m_selection;
    if (m_selection == binding.id) {
        const auto it = std::find_if(before.begin(), before.end(), [&](const AppBinding& b) { return b.id == binding.id; });
        if (it != before.end()) {
            const auto i = std::size_t(it - before.begin());
            if (i + 1 < before.size()) next = before[i + 1].id;
            else if (i > 0) next = before[i - 1].id;
            else next = std::nullopt;
        }
    }
    store.remove(binding.id);
    if (!next) {
        const std::vector<AppBinding> after = visibleBindings(store);
        if (!after.empty()) next = after.front().id;
    }
    setSelection(next);
}

void AppShortcutsPageModel::highlight(const QUuid& id, const AppHotkeysStore& store) {
    const auto& all = store.settings().bindings;
    if (std::none_of(all.begin(), all.end(), [&](const AppBinding& b) { return b.id == id; })) return;
    const std::vector<AppBinding> visible = visibleBindings(store);
    if (std::none_of(visible.begin(), visible.end(), [&](const AppBinding& b) { return b.id == id; })) {
        setFilter(Filter::all);
        setQuery(QString());
    }
    setSelection(id);
}

} // namespace vantrel
