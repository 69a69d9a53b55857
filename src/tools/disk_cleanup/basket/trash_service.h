#pragma once

// The only way Disk Cleanup moves files to the Trash, puts them back and
// deletes them from the Trash. Everything is checked again at the last
// moment (the safety policy, the item's identity, the copy it relies on) and
// anything that changed is left alone with a sentence saying why. Any thread.

#include "tools/disk_cleanup/disk_cleanup.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class FolderExplainer;
class Trash;

struct TrashedItem {
    QUrl originalURL;
    QUrl trashedURL;
    std::int64_t bytes = 0;
    QString source;
    QString group;
    std::optional<FileIdentity> identity;
    bool operator==(const TrashedItem&) const = default;
};

struct TrashFailure {
    QUrl url;
    QString message;
    std::optional<QUrl> location;
    bool operator==(const TrashFailure&) const = default;
};

class TrashService {
public:
    struct MoveOutcome {
        std::vector<TrashedItem> moved;
        std::vector<TrashFailure> failures;
    };
    struct RestoreOutcome {
        std::vector<TrashedItem> remaining;
        std::vector<TrashFailure> failures;
        std::vector<TrashedItem> gone;
        std::vector<TrashedItem> restored;
    };

    // `volatileFolders`: where folder contents change on their own (the
    // folders standing in for Library/Caches and Library/Logs).
    TrashService(const Trash& trash, std::shared_ptr<const SafetyPolicy> policy,
                 std::shared_ptr<const FolderExplainer> explainer, QStringList volatileFolders);

    MoveOutcome moveToTrash(const std::vector<BasketItem>& items) const;
    std::optional<QString> reasonToKeep(const BasketItem& item) const;
    bool isVolatileFolder(const BasketItem& item) const;
    RestoreOutcome restore(const std::vector<TrashedItem>& items) const;
    RestoreOutcome emptyFromTrash(const std::vector<TrashedItem>& items) const;
    // Moves each file to the Trash only while it is still the recorded one and
    // the policy lets the user's own pick go; anything else stays, silently.
    // Returns how many went.
    int trashUnchanged(const std::vector<std::pair<QUrl, std::optional<FileIdentity>>>& files) const;

private:
    const Trash& m_trash;
    std::shared_ptr<const SafetyPolicy> m_policy;
    std::shared_ptr<const FolderExplainer> m_explainer;
    QStringList m_volatile;
};

} // namespace vantrel
