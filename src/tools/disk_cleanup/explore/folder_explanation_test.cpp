#include "tools/disk_cleanup/explore/folder_explanation.h"

#include "kit/testing/test_environment.h"
#include "platform/core/xdg_places.h"
#include "tools/disk_cleanup/explore/explore_entry.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct ExplainRig {
    QString home = testing::makeTempDir(QStringLiteral("explain-home"));
    QString sim = home + "/.local/share/VantrelSimMac";
    std::unique_ptr<XdgPlaces> places;
    std::unique_ptr<FolderExplainer> explainer;
    ExplainRig() {
        QProcessEnvironment env;
        env.insert("HOME", home);
        env.insert("USER", "tester");
        places = std::make_unique<XdgPlaces>(sim, env);
        XdgPlaces* p = places.get();
        explainer = std::make_unique<FolderExplainer>(home, [p](const QString& l) { return p->resolveMacPath("~/" + l); });
    }
    ExploreEntry entry(const QString& path, bool directory) const {
        ExploreEntry e = ExploreEntry::make(path, std::nullopt);
        e.isDirectory = directory;
        return e;
    }
};

TEST(FolderExplanation, OneRowPerRule) {
    ExplainRig rig;
    const QString lib = QStringLiteral("@/home/Library/"); // the simulated Library
    struct Row {
        int rule;
        QString path; // "~" the home folder, "@" the simulated Mac's root
        bool directory;
        const char* title;
        Safety safety;
        bool developer;
    } rows[] = {
        {1, "~", true, "Your home folder", Safety::keep, false},
        {2, "~/.local/share/Trash/files/old.txt", false, "In the Trash", Safety::keep, false},
        {3, "~/.ssh/id_ed25519", false, "Security keys", Safety::keep, false},
        {4, "~/.zshrc", false, "Settings file", Safety::keep, false},
        {5, "~/Downloads", true, "Downloads", Safety::keep, false},
        {6, "~/Tools/Thing.app", true, "App", Safety::keep, false},
        {7, "~/code/p/node_modules/left", true, "JavaScript packages", Safety::safe, true},
        {8, lib + "Developer/Xcode/DerivedData/P", true, "Xcode build files", Safety::safe, true},
        {9, lib + "Developer/Xcode/Archives/2024", true, "Xcode archives", Safety::review, true},
        {10, lib + "Developer/Xcode/iOS DeviceSupport/17.0", true, "Device support files", Safety::safe, true},
        {11, lib + "Developer/CoreSimulator/Devices", true, "Simulators", Safety::review, true},
        {12, lib + "Developer/Toolchains", true, "Developer tools data", Safety::review, true},
        {13, "~/.cache/Yarn/v6", true, "Package cache", Safety::safe, true},
        {14, "~/code/site/.next", true, "Build output", Safety::safe, true},
        {15, "~/code/py/.venv/lib", true, "Python environment", Safety::review, true},
        {16, "~/code/p/.git/objects", true, "Version history", Safety::keep, true},
        {17, lib + "Containers/com.docker.docker/Data", true, "Docker data", Safety::review, true},
        {18, "~/.cache/huggingface/hub", true, "AI models", Safety::review, false},
        {19, "~/.nvm/versions", true, "Node.js versions", Safety::review, true},
        {20, "~/.u2net/u2net.onnx", false, "Background-removal models", Safety::review, true},
        {21, "~/.cache/thumbnails", true, "Cache", Safety::safe, false},
        {22, "~/.local/state/app.LOG", false, "Logs", Safety::safe, false},
        {23, "~/Downloads/Setup.dmg", false, "Installer", Safety::safe, false},
        {24, "~/Downloads/notes.txt", false, "Download", Safety::review, false},
        {25, "~/Pictures/Photos Library.photoslibrary", true, "Photos library", Safety::keep, false},
        {26, "~/.local/share/someapp", true, "App data", Safety::keep, false},
        {27, lib + "Containers/com.example.chat", true, "App data", Safety::keep, false},
        {28, lib + "Mobile Documents/com~apple~CloudDocs", true, "iCloud Drive", Safety::keep, false},
        {29, lib + "Keychains/login.keychain-db", false, "Passwords", Safety::keep, false},
        {30, lib + "Mail/V10", true, "Mail and messages", Safety::keep, false},
        {31, lib + "Fonts", true, "Library", Safety::keep, false},
        {32, "~/Documents/report.txt", false, "Your files", Safety::review, false},
        {33, "~/Music/song.mp3", false, "Media", Safety::review, false},
        {34, "~/.vscode/extensions", true, "Developer tool data", Safety::review, true},
        {35, "~/.cache2", true, "Hidden folder", Safety::review, false},
        {36, "~/code/.env", false, "Hidden file", Safety::review, false},
        {37, "~/code/proj", true, "Folder", Safety::review, false},
        {38, "~/code/readme.txt", false, "File", Safety::review, false},
        // The state folder also keeps histories: only log files are logs.
        {38, "~/.local/state/bash_history", false, "File", Safety::review, false},
    };
    for (const Row& row : rows) {
        QString path = row.path;
        path.replace(QLatin1Char('~'), rig.home).replace(QLatin1Char('@'), rig.sim);
        const FolderExplanation e = rig.explainer->explain(rig.entry(path, row.directory));
        EXPECT_EQ(e.title, QString::fromUtf8(row.title)) << "rule " << row.rule << " " << row.path.toStdString();
        EXPECT_EQ(e.safety, row.safety) << "rule " << row.rule;
        EXPECT_EQ(e.isDeveloper, row.developer) << "rule " << row.rule;
    }
}

TEST(FolderExplanation, DeveloperPathsAndPermissions) {
    ExplainRig rig;
    const QString h = rig.home;
    EXPECT_TRUE(rig.explainer->isDeveloperPath(h + "/.cache/huggingface/hub"));
    EXPECT_FALSE(rig.explainer->isDeveloperPath(h + "/.ollama/models"));
    EXPECT_TRUE(rig.explainer->isDeveloperPath(h + "/x/Pods/a"));
    EXPECT_FALSE(rig.explainer->isDeveloperPath(h + "/.cache2/a"));
    EXPECT_EQ(rig.explainer->permission(h + "/Desktop/a.txt"), SafetyPolicy::Permission::userPicked);
    EXPECT_EQ(rig.explainer->permission(h + "/Desktop2/a.txt"), SafetyPolicy::Permission::standard);
    EXPECT_TRUE(rig.explainer->isInHome(QStringLiteral(".cache"), h + "/.cache"));
    EXPECT_FALSE(rig.explainer->isInHome(QStringLiteral(".cache"), h + "/.cache2"));
}

} // namespace
} // namespace vantrel
