#include "tools/disk_cleanup/basket/shrink_undo_links.h"

#include <QDir>
#include <QSet>

namespace vantrel::shrink_undo_links {

namespace {

QUrl standardised(const QUrl& url) { return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())); }

} // namespace

std::vector<Link> links(const std::vector<std::pair<QUrl, QUrl>>& pairs,
                        const std::vector<std::pair<QUrl, std::optional<FileIdentity>>>& restored) {
    QSet<QUrl> verified;
    for (const auto& [place, identity] : restored) {
        if (!identity) continue;
        const auto now = FileIdentity::read(place.toLocalFile());
        // The file number alone: a restore changes the status-change date.
        if (now && now->fileNumber == identity->fileNumber) verified.insert(standardised(place));
    }
    std::vector<Link> result;
    for (const auto& [original, smaller] : pairs) {
        const QUrl place = standardised(original);
        if (verified.contains(place)) result.push_back({place, standardised(smaller)});
    }
    return result;
}

} // namespace vantrel::shrink_undo_links
