#pragma once

// A Disk Cleanup store on a temporary home, the simulated Mac's folder
// access and real volume figures; background work runs when the test says.

#include "kit/base/virtual_main_loop.h"
#include "kit/services/files/safety_policy.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/files/trash.h"
#include "platform/system/folder_access.h"
#include "platform/system/volumes.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QProcessEnvironment>
#include <nlohmann/json.hpp>

namespace vantrel::testing {

struct StoreRig {
    VirtualMainLoop loop;
    QString home = makeTempDir(QStringLiteral("store-home"));
    std::unique_ptr<XdgPlaces> places;
    std::unique_ptr<SimFolderAccess> access;
    SimVolumes volumes{nlohmann::json::parse(R"({"home": {"name": "Work Disk"}})")};
    MemoryUserDefaults defaults;
    std::shared_ptr<ManualRunner> runner = std::make_shared<ManualRunner>();
    std::vector<QUrl> opened;
    std::vector<QUrl> revealed;
    std::unique_ptr<Trash> trash;
    std::vector<DuplicateGroup> duplicates;
    DiskCleanupStore::Environment storeEnv;
    std::unique_ptr<DiskCleanupStore> store;

    explicit StoreRig(bool granted, QStringList protectedPaths = {QStringLiteral("~/Library/Mail")}) {
        QProcessEnvironment env;
        env.insert("HOME", home);
        env.insert("USER", "tester");
        places = std::make_unique<XdgPlaces>(home + "/.local/share/VantrelSimMac", env);
        FullDiskAccessState state;
        state.granted = granted;
        state.protectedPaths = protectedPaths;
        writeFile(home + "/.local/share/VantrelSimMac/home/Library/Mail/inbox", 4000);
        writeFile(home + "/Documents/a.txt", 3000);
        writeFile(home + "/.cache/SomeApp/blob", 12000);
        access = std::make_unique<SimFolderAccess>(state, places.get());
        DiskCleanupStore::Environment e;
        e.loop = &loop;
        e.places = places.get();
        e.folderAccess = access.get();
        e.volumes = &volumes;
        e.defaults = &defaults;
        e.applicationSupport = home + "/.local/share/Vantrel";
        e.appCaches = home + "/.cache/Vantrel";
        e.policy = std::make_shared<SafetyPolicy>(SafetyPolicy::Options::forHome(home));
        e.openURL = [this](const QUrl& url) { opened.push_back(url); };
        e.runner = runner;
        trash = std::make_unique<Trash>(home + "/.local/share/Trash");
        e.trash = trash.get();
        e.reveal = [this](const std::vector<QUrl>& urls) { revealed.insert(revealed.end(), urls.begin(), urls.end()); };
        e.bundleID = QStringLiteral("com.vantrel.tests");
        e.duplicateGroups = [this] { return duplicates; };
        storeEnv = e;
        store = std::make_unique<DiskCleanupStore>(std::move(e));
    }
    // A new store on the same files, as after a restart.
    void reopen(bool historyInBackground) {
        store.reset();
        DiskCleanupStore::Environment e = storeEnv;
        e.loadHistoryInBackground = historyInBackground;
        store = std::make_unique<DiskCleanupStore>(std::move(e));
    }
    // Runs background work and what it hands back until nothing is left.
    void settle() {
        for (int i = 0; i < 50 && (runner->pending() || loop.hasPending()); ++i) {
            runner->runAll();
            loop.runPending();
        }
    }
};

} // namespace vantrel::testing
