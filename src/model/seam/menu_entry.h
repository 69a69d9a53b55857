#pragma once

// One element of a menu as a plain value: what it says, whether it can be
// chosen, its check mark and key, and what it does. Menus are built as lists
// of these and turned into Qt menus only at the end, so the choice of items
// is tested without a window.

#include "kit/services/shortcuts/key_combo.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QIcon;

namespace vantrel {

struct MenuEntry {
    enum class Kind : std::uint8_t {
        button,  // runs `run`
        toggle,  // check-mark item; `toggle` gets the new value
        text,    // a plain line that cannot be chosen
        divider,
        section, // a header line followed by `children`
        submenu, // `title` opening `children`
    };

    Kind kind = Kind::button;
    QString title;
    QString id; // identifies items made from data (recent captures …)
    bool enabled = true;
    bool checked = false;
    bool exclusive = false; // a submenu whose toggles are one choice (a picker)
    std::optional<KeyCombo> shortcut;
    std::function<void()> run;
    std::function<void(bool)> toggle;
    std::vector<MenuEntry> children;
    // An image beside the title (a colour's swatch …), drawn when the menu is made; none when empty.
    std::function<QIcon()> icon;

    static MenuEntry button(QString title, std::function<void()> run, std::optional<KeyCombo> shortcut = {});
    static MenuEntry toggleItem(QString title, bool checked, std::function<void(bool)> toggle,
                                std::optional<KeyCombo> shortcut = {});
    static MenuEntry textLine(QString title);
    static MenuEntry divider();
    static MenuEntry section(QString title, std::vector<MenuEntry> children);
    static MenuEntry submenu(QString title, std::vector<MenuEntry> children);
    // A submenu of choices, one of them checked.
    static MenuEntry picker(QString title, std::vector<MenuEntry> choices);
};

// The key a stored combination shows in a menu: nothing when the combo has no
// menu key equivalent. Command is the platform's primary modifier (Ctrl here),
// control its Meta key, option Alt.
std::optional<QKeySequence> menuKeySequence(const std::optional<KeyCombo>& combo);

} // namespace vantrel
