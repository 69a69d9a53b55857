#pragma once

// Disk Cleanup's public types: what the automation interface and the menu
// bar read of the tool, and the one function that joins it to the app.

#include "kit/services/files/file_identity.h"
#include "kit/services/files/safety_policy.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vantrel {

class ToolSeam;

// One file or folder waiting in the basket to be moved to the Trash.
struct BasketItem {
    QUrl url;
    std::int64_t bytes = 0;
    QString source; // the Disk Cleanup section that added it ("home", "explore" …)
    QString group;  // the category's title
    QString reason; // the category's detail
    bool isFolder = false;
    SafetyPolicy::Permission permission = SafetyPolicy::Permission::standard;
    std::optional<QUrl> dependsOn; // a kept copy the item relies on
    std::optional<FileIdentity> dependsOnIdentity;
    std::optional<FileIdentity> identity;
    bool operator==(const BasketItem&) const = default;
};

// What automation reads of the basket and asks of it.
struct CleanupBasketSource {
    std::function<std::vector<BasketItem>()> items;
    // Moves the items to the Trash (recording a History entry), takes the
    // moved ones out of the basket and then calls `done`.
    std::function<void(const std::vector<BasketItem>& items, std::function<void()> done)> moveToTrash;
    bool isSet() const { return items && moveToTrash; }
};

// What the menu bar reads of the storage scan.
struct DiskScanSource {
    std::function<bool()> isScanning;
    std::function<void()> forceScan;
    bool isSet() const { return bool(isScanning); }
};

std::unique_ptr<QObject> joinDiskCleanup(ToolSeam& seam);

} // namespace vantrel
