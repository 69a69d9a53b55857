#include "tools/app_hotkeys/core/app_shortcuts_page_model.h"

#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"


namespace vantrel {
namespace {

using namespace vantrel::testing;
using Filter = AppShortcutsPageModel::Filter;
constexpr std::uint64_t kCtrl = 0x40000, kShift = 0x20000;

struct PageModelTest : StoreTest {
    AppShortcutsPageModel model;
    QStringList names() const {
        QStringList out;
        for (const AppBinding& b : model.visibleBindings(*store)) out << b.target.name + QLatin1Char(':') + store->comboText(b.shortcut);
        return out;
    }
    std::vector<AppBinding> seeded() const { return store->settings().bindings; }
};

TEST_F(PageModelTest, FiltersSearchesAndSortsTheList) {
    auto off = binding("Books", 11, kCmd);
    off.isEnabled = false;
    // "App 10" and "App 2" sort by number; two "Mail" bindings by their compact text.
    const auto keyed = [this](const QString& name, std::uint32_t code, std::uint64_t mods, const QString& key) {
        AppBinding b = binding(name, code, mods);
        b.shortcut.key = key;
        return b;
    };
    off.shortcut.key = "B";
    seed({keyed("App 10", 0, kCmd | kOpt, "A"), keyed("App 2", 1, kCmd | kOpt, "S"), keyed("Mail", 2, kCmd | kOpt, "D"),
          keyed("Mail", 2, kCmd, "D"), keyed("Mail", 96, 0, "F5"), keyed("Clash", 2, kCmd, "D"), off,
          keyed("Terminal", 36, kCtrl | kShift, "↩")});
    make();
    EXPECT_EQ(names(), QStringList({"App 2:⌥⌘S", "App 10:⌥⌘A", "Books:⌘B", "Clash:⌘D", "Mail:F5", "Mail:⌘D", "Mail:⌥⌘D", "Terminal:⌃⇧↩"}));

    struct Case {
        Filter filter;
        QString query;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {Filter::all, "   ", names()},
        {Filter::all, "  mail\t", {"Mail:F5", "Mail:⌘D", "Mail:⌥⌘D"}},
        {Filter::all, "command", {"App 2:⌥⌘S", "App 10:⌥⌘A", "Books:⌘B", "Clash:⌘D", "Mail:⌘D", "Mail:⌥⌘D"}},
        {Filter::all, "return", {"Terminal:⌃⇧↩"}},
        {Filter::all, "⌥⌘", {"App 2:⌥⌘S", "App 10:⌥⌘A", "Mail:⌥⌘D"}},
        {Filter::disabled, "", {"Books:⌘B"}},
        // The later of two equal shortcuts was refused.
        {Filter::conflicts, "", {"Clash:⌘D"}},
        {Filter::active, "xyz", {}},
    };
    for (const Case& c : cases) {
        model.setFilter(c.filter);
        model.setQuery(c.query);
        EXPECT_EQ(names(), c.shown) << c.query.toStdString();
        // Counts ignore the search.
        EXPECT_EQ(AppShortcutsPageModel::count(Filter::all, *store), 8);
        EXPECT_EQ(AppShortcutsPageModel::count(Filter::disabled, *store), 1);
        EXPECT_EQ(AppShortcutsPageModel::count(Filter::conflicts, *store), 1);
    }
}

TEST_F(PageModelTest, ConflictsShowOnlyFailedBindings) {
    auto off = binding("Books", 11);
    off.isEnabled = false;
    seed({binding("Maps", 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.mail"})), off, binding("Notes", 1)}, false);
    make();
    model.setFilter(Filter::conflicts);
    EXPECT_TRUE(model.visibleBindings(*store).empty());
}

TEST_F(PageModelTest, RemovingKeepsTheSelectionOnANeighbour) {
    seed({binding("A", 1), binding("B", 2), binding("C", 3)});
    make();
    const auto all = model.visibleBindings(*store);
    const AppBinding a = all[0], b = all[1], c = all[2];

    model.setSelection(b.id);
    model.remove(b, *store);
    EXPECT_EQ(model.selection(), c.id); // the one after it
    model.remove(c, *store);
    EXPECT_EQ(model.selection(), a.id); // the last: the one before it
    model.remove(a, *store);
    EXPECT_EQ(model.selection(), std::nullopt);
}

TEST_F(PageModelTest, RemovingAnUnselectedOrHiddenBinding) {
    seed({binding("A", 1), binding("B", 2), binding("C", 3)});
    make();
    const auto all = model.visibleBindings(*store);
    model.setSelection(all[2].id);
    model.remove(all[0], *store);
    EXPECT_EQ(model.selection(), all[2].id);

    model.setSelection(std::nullopt);
    model.remove(all[1], *store);
    EXPECT_EQ(model.selection(), all[2].id); // the first that remains

    // Hidden by the search: the selection names nothing afterwards.
    model.setQuery("zzz");
    model.remove(all[2], *store);
    EXPECT_EQ(model.selection(), all[2].id);
    EXPECT_TRUE(store->settings().bindings.empty());
}

TEST_F(PageModelTest, HighlightingClearsWhatHidesTheBinding) {
    auto off = binding("Books", 11);
    off.isEnabled = false;
    seed({binding("A", 1), off});
    make();
    model.setFilter(Filter::active);
    model.setQuery("a");
    const QUuid a = model.visibleBindings(*store).front().id;
    model.highlight(a, *store);
    EXPECT_EQ(model.filter(), Filter::active);
    EXPECT_EQ(model.query(), "a");
    EXPECT_EQ(model.selection(), a);

    model.highlight(QUuid::createUuid(), *store);
    EXPECT_EQ(model.selection(), a);

    const QUuid books = store->settings().bindings[1].id;
    model.highlight(books, *store);
    EXPECT_EQ(model.filter(), Filter::all);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.selection(), books);
}

TEST_F(PageModelTest, EqualValuesNotifyNothingButEveryEditorRequestDoes) {
    make();
    int notified = 0;
    QObject::connect(&model, &AppShortcutsPageModel::changed, [&] { ++notified; });
    model.setFilter(Filter::all);
    model.setQuery("");
    model.setSelection(std::nullopt);
    model.setToggleProblem(std::nullopt);
    model.setRemoving(std::nullopt);
    EXPECT_EQ(notified, 0);
    model.setEditing(std::nullopt);
    model.setEditing(std::nullopt);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(AppShortcutsPageModel::filterFromRaw("conflicts"), Filter::conflicts);
    EXPECT_EQ(AppShortcutsPageModel::filterFromRaw("Conflicts"), std::nullopt);
}

} // namespace
} // namespace vantrel
