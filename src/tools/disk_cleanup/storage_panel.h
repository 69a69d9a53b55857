#pragma once

// The card at the top of the overview: the volume's free space, the bar of
// what uses it, a hover read-out, the Scan button and what the last scan
// covered.

#include "model/navigation/sidebar_item.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace vantrel {

class DiskCleanupStore;
struct ScanResult;

class StoragePanel final : public QWidget {
    Q_OBJECT
public:
    StoragePanel(DiskCleanupStore& store, std::function<void(const SidebarItem&)> openPage, QWidget* parent = nullptr);

    static QString statusText(const ScanResult* result, bool scanning, bool hasFullDiskAccess, const QDateTime& now);
    static QString durationText(double seconds);
    // The section a bar segment opens, if any.
    static std::optional<DiskCleanupSection> sectionFor(const QString& segmentID);
    void scanAgain();

private:
    void rebuild();
    DiskCleanupStore& m_store;
    std::function<void(const SidebarItem&)> m_openPage;
    QPointer<QWidget> m_card;
};

} // namespace vantrel
