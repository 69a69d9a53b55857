#include "tools/disk_cleanup/basket/trash_service.h"

#include "kit/services/files/path_sets.h"
#include "platform/files/trash.h"
#include "tools/disk_cleanup/explore/folder_explanation.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace vantrel {

namespace {

bool exists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool sameDate(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a && !b) return true;
    return a && b && *a == *b; // NaN never equals
}

QString nameOf(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }

} // namespace

TrashService::TrashService(const Trash& trash, std::shared_ptr<const SafetyPolicy> policy,
                           std::shared_ptr<const FolderExplainer> explainer, QStringList volatileFolders)
    : m_trash(trash), m_policy(std::move(policy)), m_explainer(std::move(explainer)), m_volatile(std::move(volatileFolders)) {}

bool TrashService::isVolatileFolder(const BasketItem& item) const {
    const QString path = QDir::cleanPath(item.url.toLocalFile());
    if (m_explainer && m_explainer->isDeveloperPath(path)) return true;
    for (const QString& folder : m_volatile) {
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (path == folder || path.startsWith(prefix)) return true;
    }
    return false;
}

std::optional<QString> TrashService::reasonToKeep(const BasketItem& item) const {
    const QString path = item.url.toLocalFile();
    if (!m_policy || !m_policy->mayDelete(path, item.permission)) return QStringLiteral("This location is protected.");
    if (!exists(path)) return QStringLiteral("It's no longer there.");
    if (item.identity) {
        const auto now = FileIdentity::read(path);
        if (!now || now->fileNumber != item.identity->fileNumber)
            return QStringLiteral("Something else has taken its place since you reviewed it, so it was left alone.");
        const auto again = FileIdentity::read(path);
        if (!again || again->fileNumber != item.identity->fileNumber || !sameDate(again->modified, item.identity->modified)) {
            if (!item.isFolder) return QStringLiteral("It changed after you reviewed it, so it was left alone.");
            if (item.source != QLatin1String("apps") && !isVolatileFolder(item))
                return QStringLiteral(
                    "Something was added to or removed from this folder after you reviewed it, so it was left alone.");
        }
    }
    if (!item.dependsOn) return std::nullopt;
    const QString copy = item.dependsOn->toLocalFile();
    if (!exists(copy)) return nameOf(*item.dependsOn) + QStringLiteral(", the copy it relies on, is gone, so this was kept.");
    if (!item.dependsOnIdentity) return std::nullopt;
    const auto copyNow = FileIdentity::read(copy);
    if (!copyNow || copyNow->fileNumber != item.dependsOnIdentity->fileNumber ||
        !sameDate(copyNow->modified, item.dependsOnIdentity->modified))
        return nameOf(*item.dependsOn) + QStringLiteral(", the copy it relies on, has changed since, so this was kept.");
    return std::nullopt;
}

TrashService::MoveOutcome TrashService::moveToTrash(const std::vector<BasketItem>& items) const {
    MoveOutcome out;
    PathSet moving;
    for (const BasketItem& item : items) moving.insert(QDir::cleanPath(item.url.toLocalFile()));
    for (const BasketItem& item : items) {
        if (item.dependsOn && containsPathOrParent(QDir::cleanPath(item.dependsOn->toLocalFile()), moving)) {
            out.failures.push_back(
                {item.url, nameOf(*item.dependsOn) + QStringLiteral(", the copy it relies on, is being moved too, so this was kept."), {}});
            continue;
        }
        if (auto reason = reasonToKeep(item)) {
            out.failures.push_back({item.url, *reason, {}});
            continue;
        }
        auto moved = m_trash.moveToTrash(item.url.toLocalFile());
        if (!moved) {
            out.failures.push_back({item.url, moved.error(), {}});
            continue;
        }
        out.moved.push_back({item.url, QUrl::fromLocalFile(moved.value()), item.bytes, item.source, item.group,
                             FileIdentity::read(moved.value())});
    }
    return out;
}

int TrashService::trashUnchanged(const std::vector<std::pair<QUrl, std::optional<FileIdentity>>>& files) const {
    int moved = 0;
    for (const auto& [url, identity] : files) {
        const QString path = url.toLocalFile();
        // Without a recorded identity there is no telling it is still ours.
        if (!identity || !identity->stillMatches(path)) continue;
        if (!m_policy->mayDelete(path, SafetyPolicy::Permission::userPicked)) continue;
        if (m_trash.moveToTrash(path)) ++moved;
    }
    return moved;
}

TrashService::RestoreOutcome TrashService::restore(const std::vector<TrashedItem>& items) const {
    RestoreOutcome out;
    for (const TrashedItem& item : items) {
        const QString trashed = item.trashedURL.toLocalFile();
        const QString original = item.originalURL.toLocalFile();
        if (!exists(trashed)) {
            out.failures.push_back({item.originalURL, QStringLiteral("It's no longer in the Trash."), {}});
            continue;
        }
        if (item.identity) {
            const auto now = FileIdentity::read(trashed);
            if (!now || now->fileNumber != item.identity->fileNumber) {
                out.failures.push_back(
                    {item.originalURL, QStringLiteral("It's no longer in the Trash. Something else has the same name there now."), {}});
                continue;
            }
        }
        if (exists(original)) {
            out.remaining.push_back(item);
            out.failures.push_back({item.originalURL,
                                    QStringLiteral("Something new already exists at the original location, so it's still in the Trash."),
                                    item.trashedURL});
            continue;
        }
        // Never over something that appeared after the check: the move refuses a taken place.
        const Status<> back = m_trash.putBack(trashed, original);
        if (back) {
            out.restored.push_back(item);
        } else if (exists(original)) {
            out.remaining.push_back(item);
            out.failures.push_back({item.originalURL,
                                    QStringLiteral("Something new already exists at the original location, so it's still in the Trash."),
                                    item.trashedURL});
        } else {
            out.remaining.push_back(item);
            out.failures.push_back({item.originalURL, back.error() + QStringLiteral(" It's still in the Trash."), item.trashedURL});
        }
    }
    return out;
}

TrashService::RestoreOutcome TrashService::emptyFromTrash(const std::vector<TrashedItem>& items) const {
    RestoreOutcome out;
    for (const TrashedItem& item : items) {
        const QString trashed = QDir::cleanPath(item.trashedURL.toLocalFile());
        // Only what lies directly in a Trash's files/ folder is ever deleted.
        if (!m_trash.isTrashedItem(trashed)) {
            out.remaining.push_back(item);
            out.failures.push_back({item.trashedURL, QStringLiteral("It isn't in a Trash folder."), {}});
            continue;
        }
        // One lstat: no identity means gone, unless the item is still there.
        const auto now = FileIdentity::read(trashed);
        if (!now && !exists(trashed)) {
            out.gone.push_back(item);
            continue;
        }
        const bool same = item.identity && now && now->fileNumber == item.identity->fileNumber &&
                          sameDate(now->modified, item.identity->modified) &&
                          (!item.identity->statusChanged || sameDate(now->statusChanged, item.identity->statusChanged));
        if (!same) {
            out.remaining.push_back(item);
            out.failures.push_back({item.trashedURL,
                                    QStringLiteral("Vantrel can't confirm this is the file it moved, so it was left in the Trash. "
                                                   "Empty the Trash in Finder if you're sure."),
                                    {}});
            continue;
        }
        if (const Status<> removed = m_trash.remove(trashed); !removed) {
            out.remaining.push_back(item);
            out.failures.push_back({item.trashedURL, removed.error(), {}});
        }
    }
    return out;
}

} // namespace vantrel
