#include "kit/services/input/key_combo_label.h"

#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layouts.h"

#include <QStringList>
#include <map>

namespace vantrel {

namespace {

const std::map<std::uint16_t, QString>& namedKeys() {
    static const std::map<std::uint16_t, QString> names = {
        {keycode::kReturn, QStringLiteral("↩")},        {keycode::kKeypadEnter, QStringLiteral("⌤")},
        {keycode::kTab, QStringLiteral("⇥")},           {keycode::kSpace, QStringLiteral("Space")},
        {keycode::kDelete, QStringLiteral("⌫")},        {keycode::kForwardDelete, QStringLiteral("⌦")},
        {keycode::kEscape, QStringLiteral("⎋")},        {keycode::kLeftArrow, QStringLiteral("←")},
        {keycode::kRightArrow, QStringLiteral("→")},    {keycode::kDownArrow, QStringLiteral("↓")},
        {keycode::kUpArrow, QStringLiteral("↑")},       {keycode::kHome, QStringLiteral("↖")},
        {keycode::kEnd, QStringLiteral("↘")},           {keycode::kPageUp, QStringLiteral("⇞")},
        {keycode::kPageDown, QStringLiteral("⇟")},      {keycode::kF1, QStringLiteral("F1")},
        {keycode::kF2, QStringLiteral("F2")},           {keycode::kF3, QStringLiteral("F3")},
        {keycode::kF4, QStringLiteral("F4")},           {keycode::kF5, QStringLiteral("F5")},
        {keycode::kF6, QStringLiteral("F6")},           {keycode::kF7, QStringLiteral("F7")},
        {keycode::kF8, QStringLiteral("F8")},           {keycode::kF9, QStringLiteral("F9")},
        {keycode::kF10, QStringLiteral("F10")},         {keycode::kF11, QStringLiteral("F11")},
        {keycode::kF12, QStringLiteral("F12")},         {keycode::kCapsLock, QStringLiteral("⇪")},
    };
    return names;
}

} // namespace

std::optional<QString> layoutCharacter(const KeyboardLayouts* layouts, std::uint16_t keyCode, bool shift) {
    if (!layouts) return std::nullopt;
    std::uint32_t dead = 0;
    const auto text = layouts->translate(keyCode, KeyboardLayouts::KeyAction::Display,
                                         shift ? KeyboardLayouts::kShiftState : 0, dead);
    if (!text || text->isEmpty()) return std::nullopt;
    for (QChar c : *text)
        if (c.category() != QChar::Other_Control) return text;
    return std::nullopt;
}

QString keyComboLabel(const KeyboardLayouts* layouts, std::uint16_t keyCode, std::uint64_t flags) {
    const bool control = flags & modifier::kControl;
    const bool option = flags & modifier::kOption;
    const bool shift = flags & modifier::kShift;
    const bool command = flags & modifier::kCommand;
    const auto named = namedKeys().find(keyCode);
    const bool isNamed = named != namedKeys().end();

    QStringList parts;
    if (control) parts << QStringLiteral("⌃");
    if (option) parts << QStringLiteral("⌥");
    if (shift && (command || control || isNamed)) parts << QStringLiteral("⇧");
    if (command) parts << QStringLiteral("⌘");

    QString name = isNamed ? named->second : layoutCharacter(layouts, keyCode, shift).value_or(QStringLiteral("?"));
    if (command || control) name = name.toUpper();
    parts << name;
    return parts.join(QChar(' '));
}

} // namespace vantrel
