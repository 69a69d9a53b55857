#include "tools/clipboard_history/picker/clipboard_menu_items.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct Rig {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    std::unique_ptr<ClipboardHistoryStore> store;
    Rig() {
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = vantrel::testing::makeTempDir("menu") + "/Clipboard History";
        env.inlineQueues = true;
        store = std::make_unique<ClipboardHistoryStore>(env);
        loop.runPending();
    }
    void copy(const QString& text) {
        board.appWriteText(text);
        loop.advance(0.5);
    }
    QStringList titles() {
        QStringList out;
        for (const auto& e : clipboardHistoryMenuItems(*store, nullptr)) out << e.title + (e.enabled ? "" : " (off)");
        return out;
    }
};

} // namespace

TEST(ClipboardMenuItems, EntriesFollowTheState) {
    Rig rig;
    EXPECT_EQ(rig.titles(), (QStringList{"Clipboard History", "Pause Clipboard History",
                                         QString::fromUtf8("Clear Clipboard History\u2026 (off)")}));
    rig.copy("x");
    EXPECT_TRUE(clipboardHistoryMenuItems(*rig.store, nullptr).back().enabled);
    rig.store->pin({rig.store->items().front().id});
    EXPECT_FALSE(clipboardHistoryMenuItems(*rig.store, nullptr).back().enabled);
    ASSERT_EQ(clipboardHistoryMenuItems(*rig.store, nullptr).front().shortcut, ClipboardSettings::defaultShortcut());

    const auto pause = pauseMenuItems(*rig.store);
    ASSERT_EQ(pause.size(), 4u);
    EXPECT_EQ(pause[3].title, "Until I Resume");
    pause[0].run();
    EXPECT_EQ(rig.titles()[1], "Resume Clipboard History");
    rig.loop.advance(15 * 60);
    EXPECT_EQ(rig.titles()[1], "Pause Clipboard History");

    auto s = rig.store->settings();
    s.isOn = false;
    rig.store->setSettings(s);
    EXPECT_TRUE(rig.titles().isEmpty());
}

TEST(ClipboardMenuItems, TheClearConfirmationCountsAndKeepsPinnedClips) {
    Rig rig;
    for (const char* t : {"a", "b", "c"}) rig.copy(t);
    EXPECT_EQ(clearConfirmation(*rig.store).informativeText, "3 items will be deleted from this Mac.");
    rig.store->pin({rig.store->items().front().id});
    const AlertRequest request = clearConfirmation(*rig.store);
    EXPECT_EQ(request.messageText, "Clear clipboard history?");
    EXPECT_EQ(request.informativeText, "2 items will be deleted from this Mac. Your 1 pinned item is kept.");
    EXPECT_EQ(request.buttons, (QStringList{"Clear History", "Cancel"}));
    ScriptedAlerts alerts;
    alerts.enqueueAnswer(1);
    confirmClear(*rig.store, alerts);
    EXPECT_EQ(rig.store->items().size(), 3u);
    confirmClear(*rig.store, alerts);
    EXPECT_EQ(rig.store->items().size(), 1u);
}
