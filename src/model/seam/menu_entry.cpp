#include "model/seam/menu_entry.h"

namespace vantrel {

MenuEntry MenuEntry::button(QString title, std::function<void()> run, std::optional<KeyCombo> shortcut) {
    MenuEntry e;
    e.kind = Kind::button;
    e.title = std::move(title);
    e.run = std::move(run);
    e.shortcut = std::move(shortcut);
    return e;
}

MenuEntry MenuEntry::toggleItem(QString title, bool checked, std::function<void(bool)> toggle,
                                std::optional<KeyCombo> shortcut) {
    MenuEntry e;
    e.kind = Kind::toggle;
    e.title = std::move(title);
    e.checked = checked;
    e.toggle = std::move(toggle);
    e.shortcut = std::move(shortcut);
    return e;
}

MenuEntry MenuEntry::textLine(QString title) {
    MenuEntry e;
    e.kind = Kind::text;
    e.title = std::move(title);
    e.enabled = false;
    return e;
}

MenuEntry MenuEntry::divider() {
    MenuEntry e;
    e.kind = Kind::divider;
    return e;
}

MenuEntry MenuEntry::section(QString title, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = Kind::section;
    e.title = std::move(title);
    e.children = std::move(children);
    return e;
}

MenuEntry MenuEntry::submenu(QString title, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = Kind::submenu;
    e.title = std::move(title);
    e.children = std::move(children);
    return e;
}

MenuEntry MenuEntry::picker(QString title, std::vector<MenuEntry> choices) {
    MenuEntry e = submenu(std::move(title), std::move(choices));
    e.exclusive = true;
    return e;
}

std::optional<QKeySequence> menuKeySequence(const std::optional<KeyCombo>& combo) {
    if (!combo) return std::nullopt;
    auto equivalent = combo->keyEquivalent();
    if (!equivalent || equivalent->size() != 1) return std::nullopt;
    const char16_t c = equivalent->at(0).unicode();
    int key = 0;
    switch (c) {
    case u'\r': key = Qt::Key_Return; break;
    case u'\t': key = Qt::Key_Tab; break;
    case u' ': key = Qt::Key_Space; break;
    case u'\b': key = Qt::Key_Backspace; break;
    case 0xF700: key = Qt::Key_Up; break;
    case 0xF701: key = Qt::Key_Down; break;
    case 0xF702: key = Qt::Key_Left; break;
    case 0xF703: key = Qt::Key_Right; break;
    default: key = QChar(c).toUpper().unicode(); break;
    }
    int modifiers = 0;
    if (combo->modifiers & 0x100000) modifiers |= Qt::CTRL;
    if (combo->modifiers & 0x20000) modifiers |= Qt::SHIFT;
    if (combo->modifiers & 0x80000) modifiers |= Qt::ALT;
    if (combo->modifiers & 0x40000) modifiers |= Qt::META;
    return QKeySequence(key | modifiers);
}

} // namespace vantrel
