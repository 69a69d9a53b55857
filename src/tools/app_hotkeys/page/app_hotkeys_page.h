#pragma once

// The App Shortcuts page: header with the pause switch, the list of
// bindings beside the selected binding, and the permissions note.

#include "kit/ui/view_environment.h"
#include "tools/app_hotkeys/core/binding_texts.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace vantrel {

class AppHotkeysStore;
class AppShortcutsPageModel;

struct AppHotkeysPageContext {
    ViewEnvironment environment;
    QString home;
    FindApplication findApplication;
    // The icon of an app bundle; the generic app icon when absent or null.
    std::function<QImage(const QString& path)> appIcon;
    // Whether the app opens at login (enabled or awaiting approval).
    std::function<bool()> opensAtLogin = [] { return true; };
    std::function<void()> openGeneralSettings;
    // The apps to add to a scope; the kit's app chooser when unset.
    std::function<QStringList()> chooseScopeApps;
    // "Browse for App…" in the editor: an app bundle anywhere; a folder panel when unset.
    std::function<std::optional<QString>()> browseForApp;
};

// App icons from the desktop's file icons.
std::function<QImage(const QString& path)> desktopAppIcons(FindApplication find);

QWidget* makeAppHotkeysPage(AppHotkeysStore& store, AppHotkeysPageContext context);
// The page's model, for tests.
AppShortcutsPageModel* appHotkeysPageModel(QWidget* page);
// The binding editor the page shows, if any (tests).
QDialog* appHotkeysEditor(QWidget* page);

// "On · 3 shortcuts · 1 needs attention".
QString appHotkeysStatusText(const AppHotkeysStore& store);
// The footer of the list: "3 of 7 shortcuts".
QString bindingCountText(int shown, int total);
// App names used by two or more app paths.
QSet<QString> duplicateNames(const AppHotkeysStore& store);

} // namespace vantrel
