#pragma once

// The Disk Cleanup page: the section tabs, the Full Disk Access gate or
// banner, and the section shown (the overview or Explore).

#include "model/navigation/sidebar_item.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>


class QVBoxLayout;

namespace vantrel {

class DiskCleanupStore;

class DiskCleanupPage final : public QWidget {
    Q_OBJECT
public:
    DiskCleanupPage(DiskCleanupStore& store, const SidebarItem& item, std::function<void(const SidebarItem&)> openPage,
                    QWidget* parent = nullptr);
    // Shows another section in place; false for an item that isn't Disk Cleanup's.
    bool show(const SidebarItem& item);
    std::optional<DiskCleanupSection> section() const { return m_section; }

    // What the gate shows for a section with these flags.
    enum class Gate { section, accessPage, sectionWithBanner };
    static Gate gateFor(std::optional<DiskCleanupSection> section, bool hasFullDiskAccess, bool homeOnly);

    // The sheets shown over the page (tests).
    QDialog* reviewSheet() const { return m_sheet; }
    QDialog* doneSheet() const { return m_doneSheet; }
    void reviewBasket();

private:
    void rebuild();
    QWidget* basketBar();
    void showDoneSheet();
    DiskCleanupStore& m_store;
    std::function<void(const SidebarItem&)> m_openPage;
    std::optional<DiskCleanupSection> m_section;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    Gate m_shownGate = Gate::section;
    QPointer<QDialog> m_sheet;
    QPointer<QDialog> m_doneSheet;
};

} // namespace vantrel
