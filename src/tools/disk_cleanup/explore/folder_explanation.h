#pragma once

// What an item of the home folder is, whether it is safe to clear and
// whether it belongs to software development: a fixed, ordered table of
// rules over the item's resolved location, name and extension.

#include "kit/services/files/safety_policy.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

namespace vantrel {

struct ExploreEntry;

struct FolderExplanation {
    QString title;
    QString detail;
    Safety safety = Safety::review;
    bool isDeveloper = false;
    bool operator==(const FolderExplanation&) const = default;
};

// The rules, with the Mac locations they name mapped to this machine's
// folders once. Pure and safe to share between threads once made.
class FolderExplainer {
public:
    // `resolve` maps a location relative to the home folder ("Library/Caches")
    // to the folder that stands in for it here.
    FolderExplainer(const QString& home, const std::function<QString(const QString& location)>& resolve);

    FolderExplanation explain(const ExploreEntry& entry) const;
    bool isDeveloperPath(const QString& path) const;
    SafetyPolicy::Permission permission(const QString& path) const;
    // `path` is the location's folder or lies inside it.
    bool isInHome(const QString& location, const QString& path) const;

    const QString& homePath() const { return m_home; }
    static const QSet<QString>& buildFolderNames();

private:
    bool inAny(const QStringList& locations, const QString& path) const;

    QString m_home;
    QHash<QString, QString> m_locations;
    bool m_libraryInsideAppSupport = false;
};

} // namespace vantrel
