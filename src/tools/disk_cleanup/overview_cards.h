#pragma once

// The overview's cards below the storage panel: Quick Clean with its
// category rows, the suggestions worth a look, and the sheet that lists a
// category's files with a basket checkbox each.

#include "model/navigation/sidebar_item.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QVBoxLayout;

namespace vantrel {

class AppLookup;
class CleanupBasket;
class DiskCleanupStore;
struct HistoryEntry;
class KitButton;
class TextLabel;

// A small capsule naming how safe something is to clear.
class SafetyPill final : public QWidget {
    Q_OBJECT
public:
    explicit SafetyPill(Safety safety, std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);
    static QString defaultText(Safety safety);
    QString text() const { return m_label ? *m_label : defaultText(m_safety); }
    QColor tint() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Safety m_safety;
    std::optional<QString> m_label;
};

namespace overview {

// Caches then logs, each when the result has it.
std::vector<ScanCategory> quickCleanCategories(const ScanResult& result);
// The six suggestion categories in their fixed order, each only when it holds bytes.
std::vector<ScanCategory> suggestions(const ScanResult& result);
// "Couldn't look in A, B, and C"
QString unreadableTitle(const QStringList& folders);
// Bytes of earlier removals of these categories still in the Trash.
std::int64_t trashLeftover(const std::vector<HistoryEntry>& history, const std::vector<ScanCategory>& categories);
// The three largest items, named (apps by their names) with their sizes.
QString biggestSummary(const ScanCategory& category, const AppLookup& apps);
// Every item is covered by the basket (itself or a folder above it).
bool isAllInBasket(CleanupBasket& basket, const ScanCategory& category);
// Takes the category's items out when all are in, else adds what is missing.
void toggleBasket(CleanupBasket& basket, const ScanCategory& category);
// The suggestion icon's tint: AI models pink, developer purple, others blue.
QColor suggestionTint(const ScanCategory& category, bool dark);

} // namespace overview

// Lists every file of a category with its size, Show in Finder and a basket checkbox.
class CategoryFilesSheet final : public QDialog {
    Q_OBJECT
public:
    CategoryFilesSheet(DiskCleanupStore& store, ScanCategory category, QWidget* parent = nullptr);
    QCheckBox* checkbox(int row) const { return m_boxes.at(std::size_t(row)); }
    int rowCount() const { return int(m_boxes.size()); }
    QString footerText() const;

private:
    void refresh();
    DiskCleanupStore& m_store;
    ScanCategory m_category;
    std::vector<QCheckBox*> m_boxes;
};

// A category row of Quick Clean or of the suggestions.
class CategoryRow final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { quickClean, suggestion };
    CategoryRow(DiskCleanupStore& store, ScanCategory category, Kind kind, QWidget* parent = nullptr);
    KitButton* basketButton() const { return m_basketButton; }
    // Opens the files sheet; the row keeps it while it is shown.
    void showFiles();
    CategoryFilesSheet* filesSheet() const { return m_sheet; }

private:
    void refresh();
    DiskCleanupStore& m_store;
    ScanCategory m_category;
    KitButton* m_basketButton = nullptr;
    QPointer<CategoryFilesSheet> m_sheet;
};

class QuickCleanCard final : public QWidget {
    Q_OBJECT
public:
    QuickCleanCard(DiskCleanupStore& store, std::vector<ScanCategory> categories,
                   std::function<void(const SidebarItem&)> openPage, QWidget* parent = nullptr);
    std::int64_t totalBytes() const;
    void reviewAndClean();

private:
    void refresh();
    DiskCleanupStore& m_store;
    std::vector<ScanCategory> m_categories;
    std::function<void(const SidebarItem&)> m_openPage;
    KitButton* m_review = nullptr;
    QWidget* m_leftoverLine = nullptr;
    TextLabel* m_leftoverText = nullptr;
};

// The "Worth a Look" block.
class SuggestionsBlock final : public QWidget {
    Q_OBJECT
public:
    SuggestionsBlock(DiskCleanupStore& store, const std::vector<ScanCategory>& suggestions, QWidget* parent = nullptr);
};

} // namespace vantrel
