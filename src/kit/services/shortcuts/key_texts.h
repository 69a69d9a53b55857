#pragma once

// How App Shortcuts writes a key combination: compactly, as key caps, spoken.

#include "kit/services/shortcuts/key_combo.h"

#include <QString>
#include <QStringList>

namespace vantrel {

class KeyboardLayouts;

namespace keytext {

// "⌃⌥⇧⌘" for the flags present, in that order; other bits ignored.
QString modifierSymbols(std::uint64_t modifiers);
// The key's name in the current layout, the stored label when the layout
// has none ("?"); a single character upper-cased.
QString keyName(const KeyCombo& combo, const KeyboardLayouts* layouts);
// ⌥⌘S.
QString compactText(const KeyCombo& combo, const KeyboardLayouts* layouts);
// ⌥, ⌘, S.
QStringList capLabels(const KeyCombo& combo, const KeyboardLayouts* layouts);
// Option Command S; key symbols spoken by name (↩ Return).
QString spokenText(const KeyCombo& combo, const KeyboardLayouts* layouts);

} // namespace keytext

} // namespace vantrel
