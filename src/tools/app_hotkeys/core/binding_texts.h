#pragma once

// Texts that the list and the detail pane share: a binding's status line,
// the folder of an app path, a list of apps.

#include "tools/app_hotkeys/core/app_binding.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantrel {

class AppHotkeysStore;

struct StatusLine {
    enum class Color { success, blue, grey, warning };
    QString text;
    Color color = Color::grey;
    bool needsAttention = false;
    bool operator==(const StatusLine&) const = default;
};

// A problem with the app comes before the shortcut's own status.
StatusLine statusLine(const AppBinding& binding, const AppHotkeysStore& store);

// The app's folder, the home folder written "~".
QString folderText(const QString& path, const QString& home);

// The app of a bundle identifier, if one is installed.
using FindApplication = std::function<std::optional<QString>(const QString& bundleID)>;
// "Safari or Mail"; "Safari and 2 more" from three names on.
QString appListText(const QStringList& bundleIDs, const FindApplication& find);
// "in every app", "only in …", "everywhere except …".
QString scopeSummary(const HotkeyScope& scope, const FindApplication& find);

} // namespace vantrel
