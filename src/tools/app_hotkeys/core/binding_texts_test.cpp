#include "tools/app_hotkeys/core/binding_texts.h"

#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"

namespace vantrel {
namespace {

using namespace vantrel::testing;
using C = StatusLine::Color;

TEST_F(StoreTest, StatusLinesPutAppProblemsFirst) {
    const QString notes = app("Notes", "com.example.notes");
    // Two copies of Maps, neither where the binding remembers it.
    for (const QString folder : {"/One", "/Two"}) {
        testing::makeBundle(root + folder + "/Maps.app", "com.example.maps");
        ls.addEntry({"com.example.maps", root + folder + "/Maps.app", "Maps", {}});
    }
    auto missingOff = binding("Gone", 1);
    missingOff.isEnabled = false;
    const auto working = binding("Notes", 2);
    const auto clash = binding("Notes", 2);
    const auto waiting = binding("Notes", 3, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.mail"}));
    auto off = binding("Notes", 4);
    off.isEnabled = false;
    const auto ambiguous = binding("Maps", 5);
    seed({missingOff, working, clash, waiting, off, ambiguous});
    make();
    // Not looked for yet and no status: off.
    EXPECT_EQ(statusLine(binding("Fresh", 9), *store), (StatusLine{"Off", C::grey, false}));
    store->resolveApps();
    loop.runPending();
    struct Case {
        AppBinding binding;
        StatusLine line;
    };
    for (const Case& c : {Case{missingOff, {"App missing", C::warning, true}}, Case{working, {"Working", C::success, false}},
                          Case{clash, {"Keys taken", C::warning, true}}, Case{waiting, {"In its apps only", C::blue, false}},
                          Case{off, {"Off", C::grey, false}}})
        EXPECT_EQ(statusLine(c.binding, *store), c.line) << c.binding.target.name.toStdString();
    EXPECT_EQ(statusLine(ambiguous, *store), (StatusLine{"Several copies", C::warning, true}));
    store->togglePause();
    EXPECT_EQ(statusLine(working, *store), (StatusLine{"Paused", C::grey, false}));
    Q_UNUSED(notes);
}

TEST(BindingTexts, FoldersAndAppLists) {
    EXPECT_EQ(folderText("/Applications/Xcode.app", "/home/me"), "/Applications");
    EXPECT_EQ(folderText("/home/me/Applications/Xcode.app", "/home/me"), "~/Applications");
    EXPECT_EQ(folderText("/home/me/Downloads/Xcode.app/", "/home/me"), "~/Downloads");
    EXPECT_EQ(folderText("/home/me/Xcode.app", "/home/me"), "~");

    const FindApplication find = [](const QString& id) -> std::optional<QString> {
        static const QMap<QString, QString> apps = {{"com.apple.Safari", "/Applications/Safari.app"},
                                                    {"com.apple.mail", "/Applications/Mail.app"},
                                                    {"com.apple.Notes", "/Applications/Notes.app"},
                                                    {"com.apple.Music", "/Applications/Music.app"}};
        return apps.contains(id) ? std::optional(apps.value(id)) : std::nullopt;
    };
    struct Case {
        QStringList ids;
        QString text;
    };
    for (const Case& c : {Case{{}, ""}, Case{{"com.apple.Safari"}, "Safari"}, Case{{"com.apple.Safari", "com.apple.mail"}, "Safari or Mail"},
                          Case{{"com.apple.Safari", "com.apple.mail", "com.apple.Notes", "com.apple.Music"}, "Safari and 3 more"},
                          Case{{"org.example.none"}, "org.example.none"}})
        EXPECT_EQ(appListText(c.ids, find), c.text);
    EXPECT_EQ(scopeSummary(HotkeyScope::everywhere(), find), "in every app");
    EXPECT_EQ(scopeSummary(HotkeyScope::onlyIn({"com.apple.Safari"}), find), "only in Safari");
    EXPECT_EQ(scopeSummary(HotkeyScope::exceptIn({"com.apple.Safari", "com.apple.mail"}), find), "everywhere except Safari or Mail");
}

} // namespace
} // namespace vantrel
