#pragma once

#include "tools/color_picker/picking/color_picker_store.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace vantrel {

class AppLookup;
class KeyboardLayouts;
class ShortcutRegistry;

QString shortcutRowTitle(ColorShortcut shortcut);
// The row's secondary line: the registration problem, else the pick row's note.
std::optional<QString> shortcutRowDetail(ColorShortcut shortcut, const std::map<ColorShortcut, QString>& problems);
QString historyLimitTitle(int limit);

// App rules: removed by bundle identifier; an app that has a rule already is skipped; a new one copies SwiftUI.
ColorPickerSettings withoutRule(ColorPickerSettings settings, const QString& bundleID);
std::optional<ColorPickerSettings> withNewRule(const ColorPickerSettings& settings, const QString& bundleID);
std::optional<ColorPickerSettings> withRuleFormat(ColorPickerSettings settings, const QString& bundleID, const FormatChoice& format);
// The app's name without ".app", or the bundle identifier when no app is found.
QString ruleTitle(const AppLookup* apps, const QString& bundleID);

// "App Rules": one row per rule with its format, and "Add App".
QWidget* makeColorAppRulesBlock(ColorPickerStore& store, const AppLookup* apps, std::function<QStringList()> chooseApps);

// "History": keep recent colours, and how many.
QWidget* makeColorHistoryBlock(ColorPickerStore& store);

// "Shortcuts": a recorder per shortcut; the detail lines follow the store's problems.
class ColorShortcutsBlock final : public QWidget {
    Q_OBJECT
public:
    ColorShortcutsBlock(ColorPickerStore& store, const KeyboardLayouts* layouts, const ShortcutRegistry* owners,
                        QWidget* parent = nullptr);
    void refresh();

private:
    ColorPickerStore& m_store;
};

} // namespace vantrel
