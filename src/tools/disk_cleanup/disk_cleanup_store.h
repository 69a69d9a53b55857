#pragma once

// The hub of Disk Cleanup: the scan engine, the explorer and the scan log,
// the Full Disk Access state, the home-only choice and the volume figures
// the pages show.

#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class AppLookup;
class BackgroundRunner;
class CleanupBasket;
class Trash;
class TrashService;
struct TrashFailure;
class ExploreModel;
class FolderAccess;
class FolderExplainer;
class FullDiskAccessProbe;
class HistoryStore;
class MainLoop;
class Places;
class SafetyPolicy;
class ScanEngine;
class ScanLog;
class UserDefaults;
class Volumes;
struct ScanSetup;
enum class DiskCleanupSection : std::uint8_t;

// The copies of one file found by the duplicates search.
struct DuplicateGroup {
    QString name;
    std::vector<QUrl> copies;
};

// The items that would take away the last existing copy of a duplicated
// file, each with the sentence that keeps it. A copy goes when it or a folder
// above it is among the items; a copy that no longer exists is not kept.
std::map<QUrl, QString> lastCopyGuard(const std::vector<DuplicateGroup>& groups, const std::vector<BasketItem>& items);

class DiskCleanupStore final : public QObject, public CleanupViewStore {
    Q_OBJECT
public:
    struct Environment {
        MainLoop* loop = nullptr;
        const Places* places = nullptr;
        const FolderAccess* folderAccess = nullptr;
        const Volumes* volumes = nullptr;
        UserDefaults* defaults = nullptr;
        QString applicationSupport;
        QString appCaches; // the app's own caches folder, never offered
        QString bundleID;
        std::shared_ptr<const SafetyPolicy> policy;
        // Opens System Settings' Full Disk Access pane (a URL on the workspace).
        std::function<void(const QUrl&)> openURL;
        // Background work; a thread pool when none is given.
        std::shared_ptr<BackgroundRunner> runner;
        const Trash* trash = nullptr;
        // Opens a file viewer with the items selected ("Show in Finder").
        std::function<void(const std::vector<QUrl>&)> reveal;
        // Puts a text on the clipboard (sharing).
        std::function<void(const QString&)> copyText;
        // Installed apps by bundle identifier, their names and file icons.
        std::shared_ptr<const AppLookup> apps;
        // The duplicate groups the last-copy guard protects; none while no
        // duplicates section exists.
        std::function<std::vector<DuplicateGroup>()> duplicateGroups;
        // The app reads the history off the main thread; tests read it at once.
        bool loadHistoryInBackground = false;
    };

    // The outcome of one move to the Trash, for the page to show.
    struct CleanupReport {
        std::optional<QUuid> entryID;
        int moved = 0;
        std::int64_t movedBytes = 0;
        std::vector<TrashFailure> failures; // sorted by path
    };

    static constexpr const char* kHomeOnlyKey = "diskCleanupHomeFolderOnly";

    explicit DiskCleanupStore(Environment environment, QObject* parent = nullptr);
    ~DiskCleanupStore() override;

    ScanEngine& engine() { return *m_engine; }
    ExploreModel& explorer() { return *m_explorer; }
    ScanLog& scanLog() override { return *m_scanLog; }
    CleanupBasket& basket() override { return *m_basket; }
    HistoryStore& history() override { return *m_history; }
    QObject* changeSource() override { return this; }
    const FolderExplainer& explainer() const { return *m_explainer; }
    const SafetyPolicy& policy() const { return *m_env.policy; }
    // The workspace's apps and file icons (never null).
    const AppLookup& apps() const;

    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    bool homeOnly() const;
    void setHomeOnly(bool homeOnly);
    const VolumeInfo& volume() const { return m_volume; }
    bool isWorking() const override { return m_isWorking; }
    // The basket's review sheet is (to be) shown; the page follows it.
    bool isReviewingBasket() const { return m_isReviewingBasket; }
    void setReviewingBasket(bool on);

    // The sections built in this app (others are offered nowhere).
    static const std::set<DiskCleanupSection>& offeredSections();

    // Moves the items to the Trash off the main thread; the moved ones leave
    // the basket, the scan result and the explorer's sizes. Nothing happens
    // while another move runs or for no items. `done` runs at the end.
    void moveToTrash(std::vector<BasketItem> items, std::function<void()> done = {});
    const std::optional<CleanupReport>& doneReport() const { return m_doneReport; }
    void clearDoneReport();
    // Puts a history entry's items back where they were.
    void undo(const QUuid& entryID, FailuresDone done = {}) override;
    // Deletes a history entry's items from the Trash for good.
    void emptyFromTrash(const QUuid& entryID, FailuresDone done = {}) override;
    // With "autoEmptyCleanedFilesAfter7Days" on, empties the entries moved
    // more than seven days ago, one after the other.
    void autoEmptyIfDue();
    static constexpr const char* kAutoEmptyKey = "autoEmptyCleanedFilesAfter7Days";
    // Adds a scan category's items to the basket; how many went in.
    int addCategory(ScanCategoryID id);
    void revealInFileViewer(const QUrl& url) override;
    void startMove(std::vector<BasketItem> items) override { moveToTrash(std::move(items)); }
    bool autoEmpty() const override;
    void setAutoEmpty(bool on) override;
    QString homePath() const override;
    QString volumeName() const override { return m_volume.name; }
    void shareText(const QString& text) override {
        if (m_env.copyText) m_env.copyText(text);
    }

    void refreshFullDiskAccess();
    void openFullDiskAccessSettings();
    void rescan();
    // Drops what the explorer knows of paths that went or came back.
    void forget(const QSet<QString>& paths);
    VolumeInfo currentVolume() const;
    // Reads the volume's figures again.
    void refreshVolume();
    QDateTime now() const;
    ScanSetup scanSetup() const;

Q_SIGNALS:
    void changed();
    // An undone Shrink put an original back in place of its smaller copy:
    // `name` is the bundle identifier + ".fileReplacementUndone", `userInfo`
    // holds "original" and "replacement" (standardised paths). In-process only.
    void replacementUndone(const QString& name, const QMap<QString, QString>& userInfo);

private:
    void scanFinished(const ScanResult& result);

    Environment m_env;
    std::shared_ptr<FolderExplainer> m_explainer;
    std::unique_ptr<FullDiskAccessProbe> m_probe;
    std::unique_ptr<ScanEngine> m_engine;
    std::unique_ptr<ExploreModel> m_explorer;
    std::unique_ptr<ScanLog> m_scanLog;
    std::unique_ptr<CleanupBasket> m_basket;
    std::unique_ptr<HistoryStore> m_history;
    std::shared_ptr<TrashService> m_trashService;
    std::optional<CleanupReport> m_doneReport;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_hasFullDiskAccess = false;
    VolumeInfo m_volume;
    bool m_isWorking = false;
    bool m_isReviewingBasket = false;
};

} // namespace vantrel
