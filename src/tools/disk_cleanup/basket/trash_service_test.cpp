#include "tools/disk_cleanup/basket/trash_service.h"

#include "kit/testing/test_environment.h"
#include "platform/files/trash.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/explore/folder_explanation.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::writeFile;

struct ServiceRig {
    QString home = testing::makeTempDir(QStringLiteral("service-home"));
    Trash trash{home + "/.local/share/Trash"};
    std::shared_ptr<SafetyPolicy> policy = std::make_shared<SafetyPolicy>(SafetyPolicy::Options::forHome(home));
    CleanupBasket basket{policy};
    TrashService service{trash, policy, std::make_shared<FolderExplainer>(home, nullptr), {home + "/.cache", home + "/.local/state"}};

    BasketItem entered(const QString& relative) {
        BasketItem b;
        b.url = QUrl::fromLocalFile(home + "/" + relative);
        b.bytes = 7;
        b.source = QStringLiteral("explore");
        b.group = QStringLiteral("Folder");
        EXPECT_TRUE(basket.add(b)) << relative.toStdString();
        return basket.items().back();
    }
};

TEST(TrashService, LastMomentChecks) {
    ServiceRig rig;
    struct Case {
        const char* name;
        std::function<BasketItem(ServiceRig&)> make;
        std::optional<QString> message;
    } cases[] = {
        {"unchanged file", [](ServiceRig& r) { writeFile(r.home + "/a.txt", 10); return r.entered("a.txt"); }, std::nullopt},
        {"gone", [](ServiceRig& r) { writeFile(r.home + "/b.txt", 10); auto i = r.entered("b.txt"); QFile::remove(r.home + "/b.txt"); return i; },
         QStringLiteral("It's no longer there.")},
        {"replaced", [](ServiceRig& r) { writeFile(r.home + "/c.txt", 10); auto i = r.entered("c.txt"); writeFile(r.home + "/c.txt.new", 10); ::rename(QFile::encodeName(r.home + "/c.txt.new").constData(), QFile::encodeName(r.home + "/c.txt").constData()); return i; },
         QStringLiteral("Something else has taken its place since you reviewed it, so it was left alone.")},
        {"changed file", [](ServiceRig& r) { writeFile(r.home + "/d.txt", 10); auto i = r.entered("d.txt"); testing::setDates(r.home + "/d.txt", QDateTime::currentDateTimeUtc().addDays(-3)); return i; },
         QStringLiteral("It changed after you reviewed it, so it was left alone.")},
        {"changed folder", [](ServiceRig& r) { writeFile(r.home + "/e/x", 10); auto i = r.entered("e"); testing::setDates(r.home + "/e", QDateTime::currentDateTimeUtc().addDays(-3)); return i; },
         QStringLiteral("Something was added to or removed from this folder after you reviewed it, so it was left alone.")},
        {"changed cache folder", [](ServiceRig& r) { writeFile(r.home + "/.cache/app/x", 10); auto i = r.entered(".cache/app"); testing::setDates(r.home + "/.cache/app", QDateTime::currentDateTimeUtc().addDays(-3)); return i; },
         std::nullopt},
        {"copy gone", [](ServiceRig& r) { writeFile(r.home + "/f.txt", 10); writeFile(r.home + "/keep.txt", 10); BasketItem i = r.entered("f.txt"); i.dependsOn = QUrl::fromLocalFile(r.home + "/keep.txt"); QFile::remove(r.home + "/keep.txt"); return i; },
         QStringLiteral("keep.txt, the copy it relies on, is gone, so this was kept.")},
        {"protected", [](ServiceRig& r) { writeFile(r.home + "/Documents/g.txt", 10); BasketItem i; i.url = QUrl::fromLocalFile(r.home + "/Documents/g.txt"); return i; },
         QStringLiteral("This location is protected.")},
    };
    for (const Case& c : cases) EXPECT_EQ(rig.service.reasonToKeep(c.make(rig)), c.message) << c.name;
}

TEST(TrashService, MoveRestoreIntoATakenPlaceAndEmptyWithAGoneItem) {
    ServiceRig rig;
    writeFile(rig.home + "/one.txt", 10);
    writeFile(rig.home + "/two.txt", 10);
    writeFile(rig.home + "/three.txt", 10);
    BasketItem copy = rig.entered("three.txt");
    BasketItem relying = rig.entered("two.txt");
    relying.dependsOn = copy.url; // its copy goes in the same move: kept
    const auto outcome = rig.service.moveToTrash({rig.entered("one.txt"), relying, copy});
    ASSERT_EQ(outcome.moved.size(), 2u);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].message, QStringLiteral("three.txt, the copy it relies on, is being moved too, so this was kept."));
    EXPECT_TRUE(QFileInfo::exists(rig.home + "/two.txt"));
    EXPECT_TRUE(outcome.moved[0].identity.has_value());

    writeFile(rig.home + "/one.txt", 3); // a new file where one.txt was
    const auto back = rig.service.restore(outcome.moved);
    ASSERT_EQ(back.restored.size(), 1u);
    ASSERT_EQ(back.remaining.size(), 1u);
    EXPECT_EQ(back.failures[0].message, QStringLiteral("Something new already exists at the original location, so it's still in the Trash."));
    EXPECT_EQ(back.failures[0].location, outcome.moved[0].trashedURL);

    TrashedItem gone = back.remaining[0];
    gone.trashedURL = QUrl::fromLocalFile(rig.home + "/.local/share/Trash/files/never-there");
    TrashedItem outside = back.remaining[0];
    outside.trashedURL = QUrl::fromLocalFile(rig.home + "/.Trash/one.txt");
    const auto emptied = rig.service.emptyFromTrash({back.remaining[0], gone, outside});
    EXPECT_EQ(emptied.gone.size(), 1u);
    ASSERT_EQ(emptied.remaining.size(), 1u);
    EXPECT_EQ(emptied.failures[0].message, QStringLiteral("It isn't in a Trash folder."));
    EXPECT_FALSE(QFileInfo::exists(outcome.moved[0].trashedURL.toLocalFile()));
}

} // namespace
} // namespace vantrel
