#include "kit/services/shortcuts/qt_key_translation.h"

#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layouts.h"

#include <QKeyEvent>
#include <map>

namespace vantrel {

namespace {

const std::map<int, std::uint16_t>& specialKeys() {
    static const std::map<int, std::uint16_t> table = {
        {Qt::Key_Return, keycode::kReturn},   {Qt::Key_Enter, keycode::kKeypadEnter},
        {Qt::Key_Tab, keycode::kTab},         {Qt::Key_Backtab, keycode::kTab},
        {Qt::Key_Space, keycode::kSpace},     {Qt::Key_Backspace, keycode::kDelete},
        {Qt::Key_Delete, keycode::kForwardDelete}, {Qt::Key_Escape, keycode::kEscape},
        {Qt::Key_Left, keycode::kLeftArrow},  {Qt::Key_Right, keycode::kRightArrow},
        {Qt::Key_Down, keycode::kDownArrow},  {Qt::Key_Up, keycode::kUpArrow},
        {Qt::Key_Home, keycode::kHome},       {Qt::Key_End, keycode::kEnd},
        {Qt::Key_PageUp, keycode::kPageUp},   {Qt::Key_PageDown, keycode::kPageDown},
        {Qt::Key_F1, keycode::kF1},           {Qt::Key_F2, keycode::kF2},
        {Qt::Key_F3, keycode::kF3},           {Qt::Key_F4, keycode::kF4},
        {Qt::Key_F5, keycode::kF5},           {Qt::Key_F6, keycode::kF6},
        {Qt::Key_F7, keycode::kF7},           {Qt::Key_F8, keycode::kF8},
        {Qt::Key_F9, keycode::kF9},           {Qt::Key_F10, keycode::kF10},
        {Qt::Key_F11, keycode::kF11},         {Qt::Key_F12, keycode::kF12},
        {Qt::Key_F13, keycode::kF13},         {Qt::Key_F14, keycode::kF14},
        {Qt::Key_F15, keycode::kF15},         {Qt::Key_F16, keycode::kF16},
        {Qt::Key_F17, keycode::kF17},         {Qt::Key_F18, keycode::kF18},
        {Qt::Key_F19, keycode::kF19},         {Qt::Key_F20, keycode::kF20},
        {Qt::Key_Shift, keycode::kShift},     {Qt::Key_Control, keycode::kControl},
        {Qt::Key_Alt, keycode::kOption},      {Qt::Key_Meta, keycode::kCommand},
        {Qt::Key_Super_L, keycode::kCommand}, {Qt::Key_Super_R, keycode::kRightCommand},
        {Qt::Key_CapsLock, keycode::kCapsLock},
    };
    return table;
}

const std::map<QChar, std::uint16_t>& keypadKeys() {
    static const std::map<QChar, std::uint16_t> table = {
        {'.', 65}, {'*', 67}, {'+', 69}, {'/', 75}, {'-', 78}, {'=', 81}, {'0', 82}, {'1', 83},
        {'2', 84}, {'3', 85}, {'4', 86}, {'5', 87}, {'6', 88}, {'7', 89}, {'8', 91}, {'9', 92},
    };
    return table;
}

// The US layout's character keys by key code, for when no layout is at hand.
const QString& usCharacters() {
    static const QString letters = QStringLiteral("asdfhgzxcv bqweryt123465=97-80]ou[ip lj'k;\\,/nm.");
    return letters;
}

std::optional<std::uint16_t> usPosition(QChar c) {
    const int index = usCharacters().indexOf(c.toLower());
    if (index < 0 || c == QChar(' ')) return std::nullopt;
    return std::uint16_t(index);
}

std::optional<std::uint16_t> findInLayout(QChar c, const KeyboardLayouts& layouts) {
    const QString wanted = QString(c).toLower();
    for (std::uint32_t state : {0u, KeyboardLayouts::kShiftState}) {
        for (std::uint16_t code = 0; code < 128; ++code) {
            std::uint32_t dead = 0;
            const auto text = layouts.translate(code, KeyboardLayouts::KeyAction::Display, state, dead);
            if (text && text->size() == 1 && text->toLower() == wanted) return code;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<MacKeyPress> macKeyPress(const QKeyEvent& event, const KeyboardLayouts* layouts) {
    MacKeyPress press;
    const auto mods = event.modifiers();
    if (mods & Qt::ShiftModifier) press.flags |= modifier::kShift;
    if (mods & Qt::ControlModifier) press.flags |= modifier::kControl;
    if (mods & Qt::AltModifier) press.flags |= modifier::kOption;
    if (mods & Qt::MetaModifier) press.flags |= modifier::kCommand;
    if (mods & Qt::KeypadModifier) press.flags |= modifier::kNumericPad;

    const int key = event.key();
    if (auto it = specialKeys().find(key); it != specialKeys().end()) {
        press.keyCode = it->second;
        return press;
    }
    QChar c;
    if (key > 0 && key < 0x10000 && QChar(char16_t(key)).isPrint()) c = QChar(char16_t(key));
    else if (event.text().size() == 1 && event.text().at(0).isPrint()) c = event.text().at(0);
    else return std::nullopt;

    if (mods & Qt::KeypadModifier) {
        if (auto it = keypadKeys().find(c); it != keypadKeys().end()) {
            press.keyCode = it->second;
            return press;
        }
    }
    const auto code = layouts ? findInLayout(c, *layouts) : usPosition(c);
    if (!code) return std::nullopt;
    press.keyCode = *code;
    return press;
}

std::optional<QString> charactersIgnoringModifiers(std::uint16_t keyCode, const KeyboardLayouts* layouts) {
    if (!layouts) {
        if (keyCode < usCharacters().size() && usCharacters().at(keyCode) != QChar(' '))
            return QString(usCharacters().at(keyCode));
        return std::nullopt;
    }
    std::uint32_t dead = 0;
    return layouts->translate(keyCode, KeyboardLayouts::KeyAction::Display, 0, dead);
}

} // namespace vantrel
