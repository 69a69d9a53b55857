#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// One key plus modifier keys: the stored and displayed form of a shortcut.
// Key codes and modifier flags keep the Mac's values.
struct KeyCombo {
    std::uint32_t keyCode = 0;
    // Shift 0x20000, control 0x40000, option 0x80000, command 0x100000.
    std::uint64_t modifiers = 0;
    // The label shown for the key: "A", "5", "F1", "Space", "↩".
    QString key;

    // Modifier glyphs ⌃⌥⇧⌘ (in that order, for the bits present) then the key.
    QString displayString() const;
    // The menu key equivalent, modifiers left out: Return "\r", Tab "\t",
    // Space " ", Delete "\b", the arrows as the function-key characters
    // U+F700…U+F703; otherwise the key label lower-cased when it is one
    // character; nothing for other labels such as "F5".
    std::optional<QString> keyEquivalent() const;
    // The hot-key service's modifier encoding.
    std::uint32_t carbonModifiers() const;

    // A combo from a key-down: its key code, modifier flags and the
    // characters the key types with no modifiers (nothing when unknown).
    // Nothing unless control, option or command is held and the key has a
    // usable label.
    static std::optional<KeyCombo> fromKeyDown(std::uint32_t keyCode, std::uint64_t flags,
                                               const std::optional<QString>& charactersIgnoringModifiers);

    // Keys whose label never comes from the keyboard layout.
    static std::optional<QString> keyName(std::uint32_t keyCode);

    // Nothing, or a fixed sentence when the combo would break typing or
    // common in-app shortcuts.
    std::optional<QString> typingProblem() const;

    bool sameKeys(const KeyCombo& other) const { return keyCode == other.keyCode && modifiers == other.modifiers; }
    bool operator==(const KeyCombo&) const = default;
};

// JSON: {"keyCode": n, "modifiers": n, "key": "…"}; all three required.
void to_json(nlohmann::json& j, const KeyCombo& combo);
void from_json(const nlohmann::json& j, KeyCombo& combo);

std::size_t qHash(const KeyCombo& combo, std::size_t seed = 0);

} // namespace vantrel

template <>
struct std::hash<vantrel::KeyCombo> {
    std::size_t operator()(const vantrel::KeyCombo& combo) const noexcept { return vantrel::qHash(combo); }
};
