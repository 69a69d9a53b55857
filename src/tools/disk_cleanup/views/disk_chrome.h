#pragma once

// The building blocks every Disk Cleanup page is drawn from: section tabs,
// headings, cards, figures, and the storage bar with its legend.

#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "model/navigation/sidebar_item.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QHBoxLayout;

namespace vantrel {

struct ScanResult;
class TextLabel;

// The section tabs; collapses into a menu picker when the row does not fit.
class DiskCleanupTabBar final : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        std::optional<DiskCleanupSection> section; // none: the overview
        QString title;
    };
    // All tabs in order; `offered` keeps the sections built in this app.
    static std::vector<Tab> tabs(const std::set<DiskCleanupSection>& offered);
    static QString sectionTitle(DiskCleanupSection section);

    DiskCleanupTabBar(std::optional<DiskCleanupSection> current, const std::set<DiskCleanupSection>& offered,
                      std::function<void(const SidebarItem&)> openPage, QWidget* parent = nullptr);

    bool isMenuForm() const;
    QComboBox* picker() const { return m_picker; }
    QAbstractButton* tabButton(const QString& title) const;
    // What choosing a tab or item does.
    void choose(std::optional<DiskCleanupSection> section);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseForm();
    std::optional<DiskCleanupSection> m_current;
    std::function<void(const SidebarItem&)> m_openPage;
    std::vector<Tab> m_tabs;
    QWidget* m_row;
    QComboBox* m_picker;
};

// A section block's heading with an optional trailing view.
class DiskHeading final : public QWidget {
    Q_OBJECT
public:
    explicit DiskHeading(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
};

// The rounded card that holds a block of content.
class DiskPanel final : public RoundedSurface {
    Q_OBJECT
public:
    DiskPanel(double padding, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

// A large number with words after it.
class DiskFigure final : public QWidget {
    Q_OBJECT
public:
    DiskFigure(const QString& value, const QString& caption, double size, QWidget* parent = nullptr);
};

enum class StorageKind { apps, media, developer, aiModels, junk, trash, other, used, free };
QString displayName(StorageKind kind);
std::optional<StorageKind> storageKindFromDisplayName(const QString& name);
QColor storageKindColor(StorageKind kind, ColorScheme scheme);

struct BarSegment {
    QString id;
    QString name;
    std::int64_t bytes = 0;
    QColor color;
    bool operator==(const BarSegment&) const = default;
};

// The bar's slices: used and free without a scan; with one, the kinds of
// the breakdown, junk, the Trash, what is left over as "other" and free.
std::vector<BarSegment> storageSegments(std::int64_t total, std::int64_t free, const ScanResult* result, std::int64_t trash,
                                        ColorScheme scheme = ColorScheme::light);

// The hovered slice, shared by a bar and its legend.
class SegmentHover final : public QObject {
    Q_OBJECT
public:
    const std::optional<QString>& hovered() const { return m_hovered; }
    void enter(const QString& id);
    // Clears only when `id` still holds.
    void leave(const QString& id);
Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_hovered;
};

class SegmentBar final : public QWidget {
    Q_OBJECT
public:
    SegmentBar(std::vector<BarSegment> segments, double height, SegmentHover* hover,
               std::function<void(const BarSegment&)> onSelect, const QString& label, QWidget* parent = nullptr);
    void setSegments(std::vector<BarSegment> segments);
    // The visible slices and their rectangles in a bar of this width.
    std::vector<std::pair<BarSegment, QRectF>> layoutFor(double width) const;
    QString accessibilityValue() const;
    QSize sizeHint() const override { return {300, int(m_height)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<BarSegment> segmentAt(QPointF point) const;
    std::vector<BarSegment> m_segments;
    double m_height;
    SegmentHover* m_hover;
    std::function<void(const BarSegment&)> m_onSelect;
    std::optional<QString> m_inside;
};

class SegmentLegend final : public QWidget {
    Q_OBJECT
public:
    SegmentLegend(std::vector<BarSegment> segments, bool showsSizes, SegmentHover* hover,
                  std::function<void(const BarSegment&)> onSelect, std::set<QString> selectable, QWidget* parent = nullptr);
};

} // namespace vantrel
