#include "tools/disk_cleanup/scan/scan_collectors.h"

#include "kit/services/files/safety_policy.h"
#include "kit/testing/test_environment.h"
#include "platform/core/xdg_places.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel {
namespace {

using testing::allocated;
using testing::setDates;
using testing::writeFile;

// Sums of allocated bytes of regular files, one per inode per folder, links
// not followed, never leaving the folder's file system: Python's reading.
std::vector<qint64> pythonReference(const QStringList& folders) {
    static const char* script = R"PY(
import os, sys
for root in sys.argv[1:]:
    total = 0
    seen = set()
    try:
        dev = os.lstat(root).st_dev
    except OSError:
        print(0); continue
    for folder, dirs, files in os.walk(root):
        keep = []
        for d in dirs:
            st = os.lstat(os.path.join(folder, d))
            if st.st_dev == dev and not os.path.islink(os.path.join(folder, d)):
                keep.append(d)
        dirs[:] = keep
        for f in files:
            st = os.lstat(os.path.join(folder, f))
            if not (st.st_mode & 0o170000 == 0o100000): continue
            if (st.st_dev, st.st_ino) in seen: continue
            seen.add((st.st_dev, st.st_ino))
            total += st.st_blocks * 512
    print(total)
)PY";
    QProcess python;
    QStringList args{QStringLiteral("-c"), QString::fromLatin1(script)};
    args << folders;
    python.start(QStringLiteral("python3"), args);
    python.waitForFinished(60000);
    std::vector<qint64> sums;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) sums.push_back(line.toLongLong());
    return sums;
}

class FixtureHome : public ::testing::Test {
protected:
    void SetUp() override {
        home = testing::makeTempDir(QStringLiteral("fixture-home"));
        sim = home + "/.local/share/VantrelSimMac";
        QProcessEnvironment env;
        env.insert("HOME", home);
        env.insert("USER", "tester");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_STATE_HOME", home + "/.local/state");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        places = std::make_unique<XdgPlaces>(sim, env);
        policy = std::make_unique<SafetyPolicy>(SafetyPolicy::Options::forHome(home));
        now = QDateTime::currentDateTimeUtc();
        build();
    }

    QDateTime daysAgo(int days) const { return now.addDays(-days); }

    // Files and the folders on the way get the date.
    void age(const QString& path, int days) { setDates(path, daysAgo(days)); }

    ScanSetup setup() const {
        ScanSetup s = ScanSetup::forPlaces(*places, home + "/.cache/Vantrel");
        s.refused = std::make_shared<RefusedFolders>(QStringList{home + "/Documents"});
        const SafetyPolicy* p = policy.get();
        s.mayDelete = [p](const QString& path) { return p->mayDelete(path, SafetyPolicy::Permission::standard); };
        return s;
    }

    void build() {
        // Caches: an app's, the app's own, two model stores, an empty file, a hidden one.
        writeFile(home + "/.cache/SomeApp/blob", 30000);
        writeFile(home + "/.cache/SomeApp/more/blob2", 5000);
        writeFile(home + "/.cache/Vantrel/own", 8000);
        writeFile(home + "/.cache/huggingface/hub/model.bin", 70000);
        writeFile(home + "/.cache/lm-studio/models/pub/m/w.gguf", 12000);
        QFile(home + "/.cache/empty.bin").open(QIODevice::WriteOnly);
        writeFile(home + "/.cache/.hidden-cache", 4000);
        // State: logs in any case, a history file, the app's own folder.
        writeFile(home + "/.local/state/app.log", 6000);
        writeFile(home + "/.local/state/OLD.LOG", 2000);
        writeFile(home + "/.local/state/bash_history", 3000);
        writeFile(home + "/.local/state/Vantrel/Logs/vantrel.log", 1000);
        // node_modules: stale at depth 6, stale at depth 7 (never found), fresh at depth 6.
        staleProject = home + "/code/a/b/c/d/proj";
        writeFile(staleProject + "/package.json", 100);
        writeFile(staleProject + "/node_modules/left/index.js", 20000);
        writeFile(home + "/code/a/b/c/d/e/deep/package.json", 100);
        writeFile(home + "/code/a/b/c/d/e/deep/node_modules/x/index.js", 9000);
        freshProject = home + "/work/w1/w2/w3/w4/fresh";
        writeFile(freshProject + "/node_modules/y/index.js", 15000);
        writeFile(freshProject + "/package.json", 100);
        for (const QString& p : QStringList{staleProject + "/package.json", staleProject, home + "/code/a/b/c/d/e/deep/package.json",
                                 home + "/code/a/b/c/d/e/deep"})
            age(p, 70);
        // Downloads.
        writeFile(home + "/Downloads/old.dmg", 40000);
        writeFile(home + "/Downloads/new.DMG", 11000);
        writeFile(home + "/Downloads/Tool.pkg/Contents/payload", 7000);
        writeFile(home + "/Downloads/report.pdf", 9000);
        writeFile(home + "/Downloads/fresh.txt", 3000);
        writeFile(home + "/Downloads/.secret", 3000);
        age(home + "/Downloads/old.dmg", 200);
        age(home + "/Downloads/report.pdf", 120);
        // Docker's disk image without blocks.
        const QString raw = sim + "/home/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw";
        QDir().mkpath(QFileInfo(raw).absolutePath());
        QFile image(raw);
        image.open(QIODevice::WriteOnly);
        image.resize(1 << 30);
        image.close();
        // Models idle 31 and 29 days.
        for (auto [folder, days] : {std::pair{QString(home + "/.lmstudio/models/pub/old-model"), 31},
                                   std::pair{QString(home + "/.lmstudio/models/pub/new-model"), 29}}) {
            writeFile(folder + "/w.gguf", 50000);
            age(folder + "/w.gguf", days);
            age(folder, days);
        }
        writeFile(home + "/.lmstudio/models/stray.gguf", 1000);
        writeFile(home + "/.ollama/models/blobs/b1", 25000);
        age(home + "/.ollama/models/blobs/b1", 29);
        age(home + "/.ollama/models/blobs", 29);
        age(home + "/.ollama/models", 29);
        // Xcode in the simulated Library.
        const QString xcode = sim + "/home/Library/Developer/Xcode";
        writeFile(xcode + "/DerivedData/ProjA/Build/out.o", 33000);
        writeFile(xcode + "/iOS DeviceSupport/17.0/sym", 22000);
        writeFile(xcode + "/iOS DeviceSupport/18.0/sym", 21000);
        age(xcode + "/iOS DeviceSupport/17.0", 100);
        // Media with a hard-linked file and a link to /usr.
        writeFile(home + "/Music/song.mp3", 60000);
        ::link(QFile::encodeName(home + "/Music/song.mp3").constData(), QFile::encodeName(home + "/Music/copy.mp3").constData());
        writeFile(home + "/Videos/clip.mov", 45000);
        QDir().mkpath(home + "/Pictures");
        ::symlink("/usr", QFile::encodeName(home + "/Pictures/usr").constData());
        // Apps, the Trash, a protected folder, a readable one.
        writeFile(sim + "/Applications/Foo.app/Contents/MacOS/foo", 80000);
        writeFile(home + "/.local/share/Trash/files/gone.txt", 5000);
        writeFile(home + "/Documents/private.txt", 5000);
        writeFile(home + "/Desktop/note.txt", 500);
        writeFile(home + "/.npm/_cacache/x", 4000);
    }

    QString home, sim, staleProject, freshProject;
    std::unique_ptr<XdgPlaces> places;
    std::unique_ptr<SafetyPolicy> policy;
    QDateTime now;
};

std::vector<std::pair<QString, qint64>> itemsOf(const ScanResult& r, ScanCategoryID id, const QString& home) {
    std::vector<std::pair<QString, qint64>> out;
    for (const ScanItem& item : r.category(id)->items) out.emplace_back(item.url.toLocalFile().mid(home.size() + 1), item.bytes);
    return out;
}

TEST_F(FixtureHome, ScanFindsExactlyTheExpectedItemsAndFiguresTwice) {
    const ScanSetup s = setup();
    const auto wall = [this] { return now; };
    const ScanResult first = performScan(s, wall);
    const ScanResult second = performScan(s, wall); // the walks' own reads must not change the answer

    const QString simHome = QStringLiteral(".local/share/VantrelSimMac/home");
    using Items = std::vector<std::pair<QString, qint64>>;
    for (const ScanResult* r : {&first, &second}) {
        ASSERT_EQ(r->categories.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r->categories[i].id, allScanCategoryIDs()[i]);
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::caches, home),
                  (Items{{".cache/SomeApp", allocated(home + "/.cache/SomeApp/blob") + allocated(home + "/.cache/SomeApp/more/blob2")}}));
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::logs, home),
                  (Items{{".local/state/app.log", allocated(home + "/.local/state/app.log")},
                         {".local/state/OLD.LOG", allocated(home + "/.local/state/OLD.LOG")}}));
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::nodeModules, home),
                  (Items{{"code/a/b/c/d/proj/node_modules", allocated(staleProject + "/node_modules/left/index.js")}}));
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::xcode, home),
                  (Items{{simHome + "/Library/Developer/Xcode/DerivedData/ProjA", allocated(sim + "/home/Library/Developer/Xcode/DerivedData/ProjA/Build/out.o")},
                         {simHome + "/Library/Developer/Xcode/iOS DeviceSupport/17.0", allocated(sim + "/home/Library/Developer/Xcode/iOS DeviceSupport/17.0/sym")}}));
        EXPECT_TRUE(r->category(ScanCategoryID::docker)->items.empty());
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::aiModels, home),
                  (Items{{".lmstudio/models/pub/old-model", allocated(home + "/.lmstudio/models/pub/old-model/w.gguf")}}));
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::installers, home),
                  (Items{{"Downloads/old.dmg", allocated(home + "/Downloads/old.dmg")},
                         {"Downloads/new.DMG", allocated(home + "/Downloads/new.DMG")},
                         {"Downloads/Tool.pkg", allocated(home + "/Downloads/Tool.pkg/Contents/payload")}}));
        EXPECT_EQ(itemsOf(*r, ScanCategoryID::oldDownloads, home),
                  (Items{{"Downloads/report.pdf", allocated(home + "/Downloads/report.pdf")}}));
        EXPECT_EQ(r->unreadableFolders, QStringList{QStringLiteral("Documents")});
    }

    const QString dev = sim + "/home/Library/Developer";
    const std::vector<qint64> ref = pythonReference(
        {dev, staleProject + "/node_modules", freshProject + "/node_modules", home + "/.npm",
         sim + "/home/Library/Containers/com.docker.docker", home + "/.ollama", home + "/.lmstudio", home + "/.cache/lm-studio",
         home + "/.cache/huggingface", sim + "/Applications", home + "/Videos", home + "/Music", home + "/Pictures",
         home + "/.local/share/Trash/files"});
    ASSERT_EQ(ref.size(), 14u);
    const StorageBreakdown expected{ref[9], ref[10] + ref[11] + ref[12], ref[0] + ref[1] + ref[2] + ref[3] + ref[4],
                                    ref[5] + ref[6] + ref[7] + ref[8]};
    EXPECT_EQ(first.storage, expected);
    EXPECT_EQ(second.storage, expected);
    EXPECT_EQ(first.trashBytes, ref[13]);
    EXPECT_EQ(ref[11], allocated(home + "/Music/song.mp3")) << "the hard link counts once";

    // Caches 2 + the empty file; logs 2; node_modules 2 (stale, fresh); models:
    // ollama 1, LM Studio 2 + 1; Xcode 2 (the young device support is not
    // measured); developer figure 3 + .npm 1 + Docker.raw 1 (a file, if
    // without blocks); AI figure 1 + 3 + 1 + 1; installers 3; old downloads 1;
    // apps 1; media 2 (the hard link once); Trash 1.
    const std::int64_t expectedFiles = 3 + 2 + 2 + 4 + 2 + 5 + 6 + 3 + 1 + 1 + 2 + 1;
    EXPECT_EQ(first.filesScanned, expectedFiles);
    EXPECT_EQ(second.filesScanned, first.filesScanned);
    EXPECT_EQ(first.date, now);
}

TEST(ScanRules, InstallerNamesAndDownloadAges) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime cutoff = daysBefore(now, 90);
    struct Case {
        const char* name;
        int daysOld;
        bool installer;
        bool stale;
    } cases[] = {
        {"a.dmg", 200, true, false}, {"b.DMG", 1, true, false},   {"c.Pkg", 300, true, false},
        {"d.pdf", 91, false, true},  {"e.pdf", 89, false, false}, {"noext", 100, false, true},
    };
    for (const Case& c : cases) {
        Child child;
        child.name = QString::fromLatin1(c.name);
        child.values.modified = double(now.addDays(-c.daysOld).toSecsSinceEpoch());
        EXPECT_EQ(ScanRules::isInstallerName(child.name), c.installer) << c.name;
        EXPECT_EQ(ScanRules::isStaleDownload(child, cutoff), c.stale) << c.name;
    }
    Child undated;
    undated.name = QStringLiteral("x.txt");
    EXPECT_FALSE(ScanRules::isStaleDownload(undated, cutoff)) << "without dates a download counts as new";
}

} // namespace
} // namespace vantrel
