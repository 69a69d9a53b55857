#include "kit/services/files/path_sets.h"

namespace vantrel {

namespace {

// The text before the last "/", or empty when that would be nothing or the root.
QStringView parentOf(QStringView path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return {};
    return path.left(slash);
}

} // namespace

PathSet withParentFolders(const PathSet& paths) {
    PathSet result = paths;
    for (const QString& path : paths) {
        for (QStringView parent = parentOf(path); !parent.isEmpty(); parent = parentOf(parent)) {
            const qsizetype before = result.size();
            result.insert(parent.toString());
            // Already there: its own folders are (or will be) added from it.
            if (result.size() == before) break;
        }
    }
    return result;
}

bool containsPathOrParent(const QString& path, const PathSet& paths) {
    if (paths.isEmpty()) return false;
    QStringView current(path);
    while (!current.isEmpty()) {
        if (paths.contains(current.toString())) return true;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return false;
        current = current.left(slash);
    }
    return false;
}

} // namespace vantrel
