#include "tools/app_hotkeys/core/binding_texts.h"

#include "tools/app_hotkeys/core/app_hotkeys_store.h"

#include <QDir>

namespace vantrel {

StatusLine statusLine(const AppBinding& binding, const AppHotkeysStore& store) {
    using C = StatusLine::Color;
    if (const auto it = store.resolutions().find(binding.id); it != store.resolutions().end()) {
        if (it->second.kind == Resolution::Kind::ambiguous) return {QStringLiteral("Several copies"), C::warning, true};
        if (it->second.kind == Resolution::Kind::missing) return {QStringLiteral("App missing"), C::warning, true};
    }
    const auto it = store.statuses().find(binding.id);
    const BindingStatus::Kind kind = it == store.statuses().end() ? BindingStatus::Kind::off : it->second.kind;
    switch (kind) {
    case BindingStatus::Kind::active: return {QStringLiteral("Working"), C::success, false};
    case BindingStatus::Kind::waiting: return {QStringLiteral("In its apps only"), C::blue, false};
    case BindingStatus::Kind::off: return {QStringLiteral("Off"), C::grey, false};
    case BindingStatus::Kind::paused: return {QStringLiteral("Paused"), C::grey, false};
    case BindingStatus::Kind::failed: return {QStringLiteral("Keys taken"), C::warning, true};
    }
    return {};
}

QString folderText(const QString& path, const QString& home) {
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
    if (!home.isEmpty() && folder.startsWith(home)) folder = QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

QString appListText(const QStringList& bundleIDs, const FindApplication& find) {
    QStringList names;
    for (const QString& id : bundleIDs) {
        const std::optional<QString> path = find ? find(id) : std::nullopt;
        names << (path ? QString(appDisplayName(*path)).remove(QStringLiteral(".app")) : id);
    }
    if (names.size() >= 3) return names.front() + QStringLiteral(" and ") + QString::number(names.size() - 1) + QStringLiteral(" more");
    return names.join(QStringLiteral(" or "));
}

QString scopeSummary(const HotkeyScope& scope, const FindApplication& find) {
    switch (scope.kind) {
    case HotkeyScope::Kind::everywhere: return QStringLiteral("in every app");
    case HotkeyScope::Kind::onlyIn: return QStringLiteral("only in ") + appListText(scope.bundleIDs, find);
    case HotkeyScope::Kind::exceptIn: return QStringLiteral("everywhere except ") + appListText(scope.bundleIDs, find);
    }
    return {};
}

} // namespace vantrel
