#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace vantrel {

class KeyboardLayouts;

// A toolkit key press in the app's terms: the Mac key code and modifier flags.
struct MacKeyPress {
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
};

// Translates a Qt key event. Ctrl is control, Alt is option, Meta (the
// Super key) is command. Character keys are found in the current keyboard
// layout; nothing when the key has no Mac counterpart.
std::optional<MacKeyPress> macKeyPress(const QKeyEvent& event, const KeyboardLayouts* layouts);

// The characters a key types with no modifiers, as the current layout shows them.
std::optional<QString> charactersIgnoringModifiers(std::uint16_t keyCode, const KeyboardLayouts* layouts);

} // namespace vantrel
