#include "tools/clipboard_history/picker/clipboard_menu_items.h"

#include "platform/alerts/alerts.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include <QPointer>

namespace vantrel {

std::vector<MenuEntry> pauseMenuItems(ClipboardHistoryStore& store) {
    QPointer<ClipboardHistoryStore> s(&store);
    return {
        MenuEntry::button(QStringLiteral("For 15 Minutes"), [s] { if (s) s->pause(15, false); }),
        MenuEntry::button(QStringLiteral("For 1 Hour"), [s] { if (s) s->pause(60, false); }),
        MenuEntry::button(QStringLiteral("Until Tomorrow"), [s] { if (s) s->pauseUntilTomorrow(); }),
        MenuEntry::button(QStringLiteral("Until I Resume"), [s] { if (s) s->pause(0, true); }),
    };
}

bool isPaused(const ClipboardHistoryStore& store) { return store.isPaused(); }

std::vector<MenuEntry> clipboardHistoryMenuItems(ClipboardHistoryStore& store, Alerts* alerts) {
    if (!store.settings().isOn) return {};
    QPointer<ClipboardHistoryStore> s(&store);
    std::vector<MenuEntry> out;
    out.push_back(MenuEntry::button(QStringLiteral("Clipboard History"), [s] { if (s) s->togglePicker(); },
                                    store.settings().effectiveShortcut()));
    if (isPaused(store))
        out.push_back(MenuEntry::button(QStringLiteral("Resume Clipboard History"), [s] { if (s) s->resume(); }));
    else
        out.push_back(MenuEntry::submenu(QStringLiteral("Pause Clipboard History"), pauseMenuItems(store)));
    MenuEntry clear = MenuEntry::button(QStringLiteral("Clear Clipboard History\u2026"), [s, alerts] {
        if (s && alerts) confirmClear(*s, *alerts);
    });
    clear.enabled = std::any_of(store.items().begin(), store.items().end(), [](const ClipItem& c) { return !c.isPinned(); });
    out.push_back(std::move(clear));
    return out;
}

AlertRequest clearConfirmation(const ClipboardHistoryStore& store) {
    const auto kept = std::count_if(store.items().begin(), store.items().end(), [](const ClipItem& c) { return c.isPinned(); });
    const auto removed = qsizetype(store.items().size()) - kept;
    AlertRequest request;
    request.messageText = QStringLiteral("Clear clipboard history?");
    request.informativeText = QString::number(removed) + QStringLiteral(" items will be deleted from this Mac.");
    if (kept > 0)
        request.informativeText += QStringLiteral(" Your ") + QString::number(kept) + QStringLiteral(" pinned item") +
                                   (kept == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) + QStringLiteral(" kept.");
    request.buttons = {QStringLiteral("Clear History"), QStringLiteral("Cancel")};
    return request;
}

void confirmClear(ClipboardHistoryStore& store, Alerts& alerts) {
    QPointer<ClipboardHistoryStore> s(&store);
    const int answer = alerts.runModal(clearConfirmation(store));
    if (s && answer == 0) s->clear(false);
}

} // namespace vantrel
