#include "tools/clipboard_history/clipboard_history.h"

#include "kit/services/files/app_folders.h"
#include "model/directory/tool_hooks.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/platform.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/picker/clipboard_menu_items.h"

#include <QDebug>
#include <QPointer>

namespace vantrel {

namespace {

// The picker's shortcut as the shortcut catalogue edits it (slot 0).
class ClipboardShortcutSlot final : public QObject, public FixedShortcutStore {
public:
    explicit ClipboardShortcutSlot(ClipboardHistoryStore* store) : QObject(store), m_store(store) {}
    std::optional<KeyCombo> shortcut(int) const override { return m_store->settings().shortcut; }
    bool isShortcutCleared(int) const override { return m_store->settings().shortcutCleared; }
    void setShortcut(int, const std::optional<KeyCombo>& combo, bool cleared) override {
        ClipboardSettings s = m_store->settings();
        s.shortcut = combo;
        s.shortcutCleared = cleared;
        m_store->setSettings(s);
    }
    std::optional<QString> shortcutProblem(int) const override { return m_store->shortcutProblem(); }
    void unregisterHotKey(int) override { m_store->unregisterShortcut(); }
    void suspendShortcuts() override { m_store->unregisterShortcut(); }
    void registerShortcuts() override { m_store->registerShortcut(); }

private:
    ClipboardHistoryStore* m_store;
};

} // namespace

std::unique_ptr<QObject> joinClipboardHistory(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    if (!context.platform || !context.platform->pasteboard || !context.loop || !context.folders) return nullptr;
    Platform& platform = *context.platform;

    ClipboardHistoryStore::Environment env;
    env.loop = context.loop;
    env.pasteboard = platform.pasteboard;
    env.defaults = platform.defaults;
    env.root = context.folders->applicationSupport() + QStringLiteral("/Clipboard History");
    env.windows = platform.windowServer;
    env.recognition = platform.pictureRecognition;
    env.hotKeys = context.hotKeys;
    env.places = platform.places;
    env.folderAccess = platform.folderAccess;
    env.log = [](const QString& line) { qInfo().noquote() << line; };
    auto store = std::make_unique<ClipboardHistoryStore>(std::move(env));
    ClipboardHistoryStore* s = store.get();

    ToolHooks hooks;
    switchBySettings(hooks, s);
    hooks.pausedUntil = [s] { return s->settings().pausedUntil; };
    QuickActionHooks quick;
    quick.shortcut = [s] { return s->settings().shortcut; };
    quick.shortcutCleared = [s] { return s->settings().shortcutCleared; };
    quick.start = [s] { s->togglePicker(); };
    quick.stop = [s] { s->togglePicker(); };
    hooks.quickActions[QStringLiteral("clipboard")] = std::move(quick);
    seam.join(ToolID::clipboardHistory, std::move(hooks), s);

    Alerts* alerts = platform.alerts;
    seam.setMenuItems(ToolID::clipboardHistory, [s, alerts] { return clipboardHistoryMenuItems(*s, alerts); });

    if (context.shortcutStores) {
        QPointer<ClipboardShortcutSlot> slot(new ClipboardShortcutSlot(s));
        context.shortcutStores->setFixed(FixedStoreKind::clipboardHistory,
                                         [slot]() -> FixedShortcutStore* { return slot.data(); });
    }
    return store;
}

} // namespace vantrel
