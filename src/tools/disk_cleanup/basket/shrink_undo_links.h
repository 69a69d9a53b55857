#pragma once

// Which restored original stood behind which smaller copy, for an undone
// Shrink: only a restored file that is verifiably the one moved gives a link.

#include "kit/services/files/file_identity.h"

#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel::shrink_undo_links {

struct Link {
    QUrl restored;
    QUrl smaller;
    bool operator==(const Link&) const = default;
};

// `pairs`: (original, smaller copy) in the entry's order; `restored`: the
// places just brought back with the identity recorded when they were moved.
std::vector<Link> links(const std::vector<std::pair<QUrl, QUrl>>& pairs,
                        const std::vector<std::pair<QUrl, std::optional<FileIdentity>>>& restored);

} // namespace vantrel::shrink_undo_links
