#pragma once

#include "tools/color_picker/picking/color_picker_store.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace vantrel {

class KeyboardLayouts;
class ShortcutRegistry;

QString shortcutRowTitle(ColorShortcut shortcut);
// The row's secondary line: the registration problem, else the pick row's note.
std::optional<QString> shortcutRowDetail(ColorShortcut shortcut, const std::map<ColorShortcut, QString>& problems);
QString historyLimitTitle(int limit);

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
