#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace vantrel {

class KeyboardLayouts;

// The display label of one key press: modifier glyphs and the key's name,
// joined by single spaces ("⌘ C", "⇧ ⇥", "⌥ a", "↩"). Never empty: a key the
// layout cannot name reads "?". Reads the current layout at each call.
QString keyComboLabel(const KeyboardLayouts* layouts, std::uint16_t keyCode, std::uint64_t flags);

// What the current layout shows for a key, with or without shift; nothing
// when there is no layout data, the key types nothing or only control characters.
std::optional<QString> layoutCharacter(const KeyboardLayouts* layouts, std::uint16_t keyCode, bool shift);

} // namespace vantrel
