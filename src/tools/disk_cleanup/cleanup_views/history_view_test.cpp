#include "tools/disk_cleanup/cleanup_views/history_view.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_views_test_support.h"
#include "tools/disk_cleanup/history/scan_log.h"

#include <QDialog>

namespace vantrel {
namespace {

using testing::ViewStoreDouble;
using Kind = HistoryEntry::Kind;
using State = HistoryEntry::State;

const QDateTime kNow(QDate(2026, 5, 6), QTime(12, 0), QTimeZone::utc());

QStringList texts(QWidget* root) {
    QStringList all;
    for (auto* label : root->findChildren<TextLabel*>())
        if (label->isVisible()) all << label->text();
    return all;
}

HistoryEntry made(Kind kind, std::vector<HistoryEntry::GroupTotal> groups, QDateTime when = kNow, std::int64_t bytes = 1'000'000) {
    HistoryEntry e = HistoryEntry::fromMoved({}, when);
    e.kind = kind;
    e.summary = std::move(groups);
    e.bytes = bytes;
    return e;
}

TEST(HistoryRowTexts, TitlesAndDetails) {
    using G = HistoryEntry::GroupTotal;
    const std::vector<G> five{{"Caches", 5000}, {"Logs", 4000}, {"Downloads", 3000}, {"Xcode", 2000}, {"Mail", 1000}};
    struct Case {
        const char* name;
        HistoryEntry entry;
        QString title;
        std::optional<QString> detail;
    } cases[] = {
        {"cleanup, five groups", made(Kind::cleanup, five), "Cleanup", "Caches 5 KB · Logs 4 KB · Downloads 3 KB · Xcode 2 KB · 1 more"},
        {"cleanup, four groups", made(Kind::cleanup, {five.begin(), five.begin() + 4}), "Cleanup", "Caches 5 KB · Logs 4 KB · Downloads 3 KB · Xcode 2 KB"},
        {"empty summary", made(Kind::cleanup, {}), "Cleanup", std::nullopt},
        {"uninstall, one name", [] { auto e = made(Kind::uninstall, {{"Tool", 9}}); e.appNames = QStringList{"Tool"}; return e; }(), "Uninstalled Tool",
         "The app and its files in ~/Library"},
        {"uninstall, two names", [] { auto e = made(Kind::uninstall, {}); e.appNames = QStringList{"A", "B"}; return e; }(), "Uninstalled A and B", std::nullopt},
        {"uninstall, three names", [] { auto e = made(Kind::uninstall, {}); e.appNames = QStringList{"A", "B", "C"}; return e; }(), "Uninstalled 3 apps", std::nullopt},
        {"uninstall, empty names", [] { auto e = made(Kind::uninstall, {}); e.appNames = QStringList{}; return e; }(), "Uninstall", std::nullopt},
        {"uninstall by groups", made(Kind::uninstall, {{"Tool", 9}, {"Tool caches", 3}}), "Uninstalled Tool", "The app and its files in ~/Library"},
        {"package with reinstall", [] { auto e = made(Kind::packageRemoval, {{"Homebrew", 9}}); e.appNames = QStringList{"wget"}; e.reinstall = "brew install wget"; return e; }(),
         "Removed wget", "Homebrew removed it. To get it back: brew install wget"},
        {"package without name or command", made(Kind::packageRemoval, {{"npm", 9}}), "Removed a package", "npm removed it."},
        {"duplicates", made(Kind::duplicateRemoval, {{"Photos", 2'000'000}}), "Duplicates removed", "Photos 2 MB"},
    };
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        EXPECT_EQ(history_row::title(c.entry), c.title) << c.name;
        EXPECT_EQ(history_row::detail(c.entry), c.detail) << c.name;
    }
    HistoryEntry shrink = HistoryEntry::fromShrunk({{QUrl::fromLocalFile("/h/a"), QUrl::fromLocalFile("/h/b"), 4'000'000, 1'500'000, std::nullopt}}, {}, kNow);
    EXPECT_EQ(history_row::shrunkSummary(shrink), QStringLiteral("1 file, 4 MB → 1.5 MB"));
    shrink.add(std::vector<HistoryEntry::ShrunkFile>(2), {});
    EXPECT_TRUE(history_row::shrunkSummary(shrink).startsWith(QStringLiteral("3 files, ")));
    QLocale::setDefault(QLocale::c());
}

TEST(HistoryRowTexts, AKeptRunShowsItsBadgeUntilALinkedCleanupStands) {
    ViewStoreDouble store;
    HistoryEntry run = HistoryEntry::fromShrunk({{QUrl::fromLocalFile("/h/a.mov"), QUrl::fromLocalFile("/h/a-s.mov"), 9, 3, std::nullopt}}, {}, kNow);
    store.history().add(run);
    EXPECT_TRUE(history_row::showsBadge(run, history_row::linkedCleanups(run, store.history())));
    HistoryEntry cleanup = made(Kind::cleanup, {});
    store.history().add(cleanup);
    store.history().linkCleanup(cleanup.id, {QUrl::fromLocalFile("/h/a.mov")});
    run = *store.history().entry(run.id);
    EXPECT_FALSE(history_row::showsBadge(run, history_row::linkedCleanups(run, store.history())));
    cleanup.state = State::undone;
    store.history().update(cleanup);
    EXPECT_TRUE(history_row::showsBadge(run, history_row::linkedCleanups(run, store.history())));
    // A linked id no longer in the history shows nothing.
    store.history().setEntries({run});
    EXPECT_TRUE(history_row::linkedCleanups(run, store.history()).empty());
}

// A history with every kind of row, an undone day and a week without cleanups.
void fill(ViewStoreDouble& store) {
    store.put("Downloads/Setup.dmg", 2'000'000, "home", "Installers");
    store.put(".cache/app/blob", 500'000, "home", "Caches");
    store.startMove(store.basketStore.items());
    HistoryEntry run = HistoryEntry::fromShrunk({{QUrl::fromLocalFile(store.home + "/Movies/a.mov"), QUrl::fromLocalFile(store.home + "/Movies/a-small.mov"),
                                                  900'000'000, 300'000'000, std::nullopt}},
                                                {}, kNow.addDays(-1));
    HistoryEntry uninstall = made(Kind::uninstall, {{"Tool", 80'000'000}}, kNow.addDays(-1).addSecs(-3600), 80'000'000);
    uninstall.appNames = QStringList{"Tool"};
    uninstall.state = State::emptied;
    uninstall.freedBytes = 80'000'000;
    HistoryEntry package = made(Kind::packageRemoval, {{"Homebrew", 30'000'000}}, kNow.addDays(-15), 30'000'000);
    package.appNames = QStringList{"wget"};
    package.reinstall = QStringLiteral("brew install wget");
    package.state = State::emptied;
    package.freedBytes = 30'000'000;
    HistoryEntry undone = made(Kind::duplicateRemoval, {{"Photos", 7'000'000}}, kNow.addDays(-30), 7'000'000);
    undone.state = State::undone;
    std::vector<HistoryEntry> all = store.history().entries();
    all.insert(all.end(), {run, uninstall, package, undone});
    store.history().setEntries(all);
}

TEST(HistoryView, EmptyAndFullPagesAtBothWidths) {
    {
        ViewStoreDouble store;
        HistoryView page(store, {});
        testing::showAt(&page, 900);
        page.resize(900, 1400);
        QApplication::processEvents();
        const QStringList shown = texts(&page);
        EXPECT_TRUE(shown.contains(QStringLiteral("Nothing here yet")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Nothing to compare yet")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Nothing cleaned yet")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Nothing shrunk yet")));
        EXPECT_TRUE(shown.contains(QStringLiteral("0 cleanups · 0 apps removed · No scans saved yet")));
        EXPECT_EQ(page.findChild<TextLabel*>(QStringLiteral("historyCount")), nullptr);
        EXPECT_FALSE(testing::findButton<KitButton>(&page, "Share")->isEnabled());
        testing::saveScreenshot(&page, testing::nextScreenshotName());
    }
    for (int width : {899, 900}) {
        ViewStoreDouble store;
        store.setScans(R"({"date":"2026-04-28T12:00:00Z","filesScanned":10,"seconds":1,"used":90000000000,"apps":20000000000,"media":30000000000,"developer":10000000000,"aiModels":0,"junk":2000000000},
                          {"date":"2026-05-06T11:00:00Z","filesScanned":10,"seconds":1,"used":92400000000,"apps":20000000000,"media":31500000000,"developer":9950000000,"aiModels":1000000000,"junk":2000000000})");
        fill(store);
        HistoryView page(store, {});
        page.resize(width, 1400);
        page.show();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        auto* activity = page.findChild<QWidget*>(QStringLiteral("diskCleanup.activity"));
        auto* grew = page.findChild<QWidget*>(QStringLiteral("diskCleanup.whatGrew"));
        ASSERT_TRUE(activity && grew);
        const QPoint a = activity->mapTo(&page, QPoint()), g = grew->mapTo(&page, QPoint());
        if (width >= 900) {
            EXPECT_EQ(a.y(), g.y()) << width;
        } else {
            EXPECT_GT(g.y(), a.y() + 400) << width;
        }
        const QStringList shown = texts(&page);
        EXPECT_TRUE(shown.contains(QStringLiteral("5 entries"))) << width;
        EXPECT_TRUE(shown.contains(QStringLiteral("Today")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Yesterday")));
        EXPECT_TRUE(shown.contains(QStringLiteral("2.5 MB cleaned")));
        EXPECT_TRUE(shown.contains(QStringLiteral("2.4 GB more in use")));
        EXPECT_TRUE(shown.contains(QStringLiteral("+1.5 GB")));
        EXPECT_TRUE(shown.contains(QStringLiteral("1 cleanup · 1 app removed · 2 scans of Work Disk, the last 1 hour ago")))
            << shown.join('|').toStdString();
        testing::saveScreenshot(&page, testing::nextScreenshotName());
        testing::findButton<KitButton>(&page, "Share")->click();
        ASSERT_EQ(store.shared.size(), 1u);
        EXPECT_TRUE(store.shared[0].startsWith(QStringLiteral("I've freed 110 MB on my Mac with Vantrel. ")));
    }
}

TEST(HistoryView, TheNoticeCarriesTheSaveProblemFirst) {
    ViewStoreDouble store;
    QFile f(store.home + "/support/history.json");
    QDir().mkpath(store.home + "/support");
    f.open(QIODevice::WriteOnly);
    f.write("{}");
    f.close();
    store.historyStore = std::make_unique<HistoryStore>(store.home + "/support/history.json", store.loop);
    HistoryView page(store, {});
    testing::showAt(&page, 900);
    page.resize(900, 700);
    QApplication::processEvents();
    const QStringList shown = texts(&page);
    EXPECT_TRUE(shown.contains(QStringLiteral("History couldn't be saved or read")));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith("Vantrel couldn't read its History file. A copy was saved as "); }));
    testing::saveScreenshot(&page, testing::nextScreenshotName());
}

TEST(HistoryView, UndoAndEmptyFlows) {
    ViewStoreDouble store;
    store.put("Downloads/a.dmg", 2'000'000, "home", "Installers");
    store.put("Downloads/b.dmg", 1'000'000, "home", "Installers");
    store.put("Downloads/c.dmg", 500'000, "home", "Installers");
    store.startMove(store.basketStore.items());
    const QUuid id = *store.lastEntry;
    std::vector<QString> asked;
    bool answer = false;
    HistoryView page(store, [&](QWidget*, const QString&, const QString&, const QString& button) {
        asked.push_back(button);
        return answer;
    });
    testing::showAt(&page, 900);
    auto press = [&](const char* text) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        auto* b = testing::findButton<KitButton>(&page, QString::fromLatin1(text));
        ASSERT_TRUE(b) << text;
        b->click();
    };
    // Cancelled: nothing happens.
    press("Empty");
    EXPECT_EQ(asked.back(), QStringLiteral("Empty Trash and Free 3.5 MB"));
    EXPECT_EQ(store.history().entry(id)->state, State::inTrash);
    // Two places taken: those two stay in the Trash and are listed.
    for (const char* name : {"a.dmg", "b.dmg"}) {
        QFile f(store.home + "/Downloads/" + name);
        f.open(QIODevice::WriteOnly);
        f.write("new");
    }
    press("Undo");
    ASSERT_TRUE(page.failureSheet());
    EXPECT_TRUE(texts(page.failureSheet()).contains(QStringLiteral("2 items couldn't be restored")));
    testing::saveScreenshot(page.failureSheet(), testing::nextScreenshotName());
    testing::findButton<KitButton>(page.failureSheet(), "OK")->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.failureSheet() && page.failureSheet()->isVisible());
    // The confirmation names what is left.
    answer = true;
    press("Empty");
    EXPECT_EQ(asked.back(), QStringLiteral("Empty Trash and Free 3 MB"));
    EXPECT_EQ(store.history().entry(id)->state, State::emptied);
    EXPECT_FALSE(page.failureSheet() && page.failureSheet()->isVisible());
}

TEST(HistoryView, EachRowKind) {
    ViewStoreDouble store;
    fill(store);
    HistoryEntry run = *std::find_if(store.history().entries().begin(), store.history().entries().end(),
                                     [](const HistoryEntry& e) { return e.kind == Kind::shrink; });
    for (const HistoryEntry& e : store.history().entries()) {
        HistoryRow row(store, e, [] {}, [] {});
        testing::showAt(&row, 560);
        EXPECT_EQ(testing::findButton<KitButton>(&row, "Undo") != nullptr, e.state == State::inTrash);
    }
    HistoryRow kept(store, run, [] {}, [] {});
    testing::showAt(&kept, 560);
    const auto children = kept.findChildren<QWidget*>();
    EXPECT_TRUE(std::any_of(children.begin(), children.end(), [](QWidget* w) { return w->accessibleName() == QStringLiteral("Originals kept"); }));
    store.setWorking(true);
    HistoryRow busy(store, store.history().entries().front(), [] {}, [] {});
    EXPECT_FALSE(busy.isEnabled());
}

TEST(CleanedChart, LabelsAndAStubForAnEmptyWeek) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ViewStoreDouble store;
    fill(store);
    CleanedChart chart(store);
    testing::showAt(&chart, 760);
    const WeekCalendar calendar{Qt::Monday, QTimeZone::utc()};
    const QDateTime monday = QDate(2026, 5, 4).startOfDay(QTimeZone::utc());
    EXPECT_EQ(CleanedChart::weekLabel(monday, monday, calendar), QStringLiteral("This week"));
    EXPECT_EQ(CleanedChart::weekLabel(monday.addDays(-7), monday, calendar), QStringLiteral("27 Apr"));
    ViewStoreDouble empty;
    CleanedChart nothing(empty);
    testing::showAt(&nothing, 760);
    QLocale::setDefault(QLocale::c());
}

TEST(WhatGrewCard, ChangesOfFiftyMegabytesOrMore) {
    ScanRecord before, after;
    before.used = 1'000'000'000;
    after.used = 1'050'000'000;
    before.apps = 500'000'000;
    after.apps = 450'000'000;  // −50 MB: shown
    before.media = 100'000'000;
    after.media = 149'999'999; // +49,999,999: not shown
    before.junk = 0;
    after.junk = 50'000'000; // equal magnitude to Apps: after it, in group order
    const auto changes = WhatGrewCard::shownChanges(before, after);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, QStringLiteral("Apps"));
    EXPECT_EQ(changes[0].delta, -50'000'000);
    EXPECT_EQ(changes[1].name, QStringLiteral("Junk"));
    EXPECT_EQ(WhatGrewCard::usedLine(50'000'000), QStringLiteral("50 MB more in use"));
    EXPECT_EQ(WhatGrewCard::usedLine(-49'999'999), QStringLiteral("About the same space in use"));
    EXPECT_EQ(WhatGrewCard::usedLine(-2'000'000'000), QStringLiteral("2 GB less in use"));
}

} // namespace
} // namespace vantrel
