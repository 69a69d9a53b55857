#include "tools/disk_cleanup/cleanup_views/done_sheet.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_views_test_support.h"

#include <QScrollArea>

namespace vantrel {
namespace {

using testing::ViewStoreDouble;

QStringList texts(QWidget* root) {
    QStringList all;
    for (auto* label : root->findChildren<TextLabel*>())
        if (label->isVisible()) all << label->text();
    return all;
}

QString titleOf(QWidget* sheet) {
    for (auto* label : sheet->findChildren<TextLabel*>(QStringLiteral("doneTitle")))
        if (label->isVisible()) return label->text();
    return {};
}

std::vector<FailureList*> lists(QWidget* sheet) {
    std::vector<FailureList*> shown;
    for (auto* l : sheet->findChildren<FailureList*>())
        if (l->isVisible()) shown.push_back(l);
    return shown;
}

void show(QDialog& sheet) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::showAt(&sheet, 520);
}

void replaceFile(const QString& path) {
    QFile::remove(path);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("someone else's");
}

TEST(CleanupDoneSheet, HeadersFollowTheEntryThroughUndoAndEmpty) {
    enum class Then { nothing, undo, undoIntoTakenPlace, undoWithOneGone, empty, emptyReplaced };
    struct Case {
        const char* name;
        Then then;
        const char* title;
        bool undoButton;
        std::vector<QString> listTitles;
    } cases[] = {
        {"moved", Then::nothing, "2.5 MB moved to Trash", true, {}},
        {"undone", Then::undo, "Cleanup undone", false, {}},
        {"partly undone", Then::undoIntoTakenPlace, "Partly undone", true, {"1 item couldn't be restored"}},
        {"undone with exceptions", Then::undoWithOneGone, "Undone, with exceptions", false, {"1 item couldn't be restored"}},
        {"emptied", Then::empty, "2.5 MB freed", false, {}},
        {"empty refused for one", Then::emptyReplaced, "2.5 MB moved to Trash", true, {"1 item couldn't be removed from the Trash"}},
    };
    for (const Case& c : cases) {
        ViewStoreDouble store;
        store.put("Downloads/Setup.dmg", 2'000'000, "home", "Installers");
        store.put(".cache/app/blob", 500'000, "home", "Caches");
        store.startMove(store.basketStore.items());
        ASSERT_TRUE(store.lastEntry) << c.name;
        const HistoryEntry moved = *store.history().entry(*store.lastEntry);
        QString confirmed;
        CleanupDoneSheet sheet(store, {store.lastEntry, {}}, [&](QWidget*, const QString&, const QString&, const QString& button) {
            confirmed = button;
            return true;
        });
        auto click = [&](const QString& text) {
            show(sheet);
            auto* b = testing::findButton<KitButton>(&sheet, text);
            ASSERT_TRUE(b) << c.name << " " << text.toStdString();
            b->click();
        };
        switch (c.then) {
        case Then::nothing: break;
        case Then::undo: click("Undo Cleanup"); break;
        case Then::undoIntoTakenPlace:
            replaceFile(store.home + "/Downloads/Setup.dmg");
            click("Undo Cleanup");
            break;
        case Then::undoWithOneGone:
            QFile::remove(moved.items[0].trashedURL.toLocalFile());
            click("Undo Cleanup");
            break;
        case Then::empty: click(QStringLiteral("Empty Trash…")); break;
        case Then::emptyReplaced:
            replaceFile(moved.items[1].trashedURL.toLocalFile());
            click(QStringLiteral("Empty Trash…"));
            break;
        }
        show(sheet);
        EXPECT_EQ(titleOf(&sheet), QString::fromUtf8(c.title)) << c.name;
        const bool hasUndo = testing::findButton<KitButton>(&sheet, "Undo Cleanup") || testing::findButton<KitButton>(&sheet, "Try Undo Again");
        EXPECT_EQ(hasUndo, c.undoButton) << c.name;
        std::vector<QString> shownLists;
        for (FailureList* l : lists(&sheet)) shownLists.push_back(texts(l).value(0));
        EXPECT_EQ(shownLists, c.listTitles) << c.name;
        if (c.then == Then::undoIntoTakenPlace) {
            EXPECT_TRUE(texts(&sheet).contains(
                QStringLiteral("Some items were put back. 2 MB is still in the Trash; see below for what couldn't be restored.")));
            EXPECT_TRUE(testing::findButton<KitButton>(&sheet, "Try Undo Again"));
        }
        if (c.then == Then::empty) {
            EXPECT_EQ(confirmed, QStringLiteral("Empty Trash and Free 2.5 MB"));
        }
        if (c.then == Then::nothing) {
            EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("2.5 MB is waiting in the Trash")));
            EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("Installers")));
        }
    }
}

TEST(CleanupDoneSheet, NothingMovedAndKeptRuns) {
    ViewStoreDouble store;
    std::vector<TrashFailure> failures;
    for (int i = 0; i < 12; ++i)
        failures.push_back({QUrl::fromLocalFile(store.home + QStringLiteral("/Library/Locked %1.plist").arg(i)),
                            QStringLiteral("Vantrel keeps this: it's part of your settings."), std::nullopt});
    CleanupDoneSheet nothing(store, {std::nullopt, failures});
    show(nothing);
    EXPECT_EQ(titleOf(&nothing), QStringLiteral("Nothing was moved"));
    ASSERT_EQ(lists(&nothing).size(), 1u);
    EXPECT_EQ(texts(lists(&nothing)[0]).value(0), QStringLiteral("12 items couldn't be moved to the Trash"));
    EXPECT_LE(lists(&nothing)[0]->findChild<QScrollArea*>()->height(), 180);
    EXPECT_FALSE(testing::findButton<KitButton>(&nothing, "Undo Cleanup"));
    // A place that no longer exists offers no Show in Finder.
    EXPECT_FALSE(testing::findButton<KitButton>(&nothing, "Show in Finder"));

    HistoryEntry kept = HistoryEntry::fromShrunk({{QUrl::fromLocalFile(store.home + "/a.mov"), QUrl::fromLocalFile(store.home + "/a-small.mov"),
                                                   9'000'000, 3'000'000, std::nullopt}},
                                                 {}, store.history().now());
    store.history().add(kept);
    CleanupDoneSheet shrink(store, {kept.id, {}});
    show(shrink);
    EXPECT_EQ(titleOf(&shrink), QStringLiteral("6 MB smaller"));

    // The entry leaving the history turns the sheet into the nothing-moved form.
    store.history().setEntries({});
    show(shrink);
    EXPECT_EQ(titleOf(&shrink), QStringLiteral("Nothing was moved"));
}

TEST(CleanupDoneSheet, ARestoreFailureShowsTheItemInTheTrash) {
    ViewStoreDouble store;
    store.put("Downloads/Setup.dmg", 2'000'000, "home", "Installers");
    store.startMove(store.basketStore.items());
    const HistoryEntry moved = *store.history().entry(*store.lastEntry);
    replaceFile(store.home + "/Downloads/Setup.dmg");
    CleanupDoneSheet sheet(store, {store.lastEntry, {}});
    show(sheet);
    testing::findButton<KitButton>(&sheet, "Undo Cleanup")->click();
    show(sheet);
    auto* list = lists(&sheet).at(0);
    testing::findButton<KitButton>(list, "Show in Finder")->click();
    EXPECT_EQ(store.revealed, std::vector<QUrl>{moved.items[0].trashedURL});
    // Working: no undo, no empty, no done.
    store.setWorking(true);
    show(sheet);
    EXPECT_FALSE(testing::findButton<KitButton>(&sheet, "Try Undo Again")->isEnabled());
    EXPECT_FALSE(testing::findButton<KitButton>(&sheet, QStringLiteral("Empty Trash…"))->isEnabled());
    EXPECT_FALSE(testing::findButton<KitButton>(&sheet, "Done")->isEnabled());
}

} // namespace
} // namespace vantrel
