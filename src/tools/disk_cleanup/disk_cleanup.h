#pragma once

// Disk Cleanup's public types: what the automation interface reads of the
// basket. Types only until the tool's store lands here.

#include <QString>
#include <QUrl>
#include <cstdint>

namespace vantrel {

// One file or folder waiting in the basket to be moved to the Trash.
struct BasketItem {
    QUrl url;
    std::int64_t bytes = 0;
    QString source; // the Disk Cleanup section that added it
    QString group;  // the category's title
    QString reason; // the category's detail
    bool isFolder = false;
    bool operator==(const BasketItem&) const = default;
};

} // namespace vantrel
