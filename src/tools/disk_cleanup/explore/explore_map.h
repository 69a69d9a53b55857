#pragma once

// The storage map: the folder in view as two rings of arcs (its largest items
// inside, the selected subfolder's items fanned out over its arc outside),
// rebuilt from the explore model at every paint; hover names an arc, a click
// selects it in the columns and the centre goes back up.

#include "tools/disk_cleanup/explore/explore_model.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace vantrel {

struct MapSlice {
    QString id;
    QString name;
    std::int64_t bytes = 0;
    std::optional<ExploreEntry> entry;
    QUuid columnID;
    int ring = 0;
    double start = 0; // radians clockwise from 12 o'clock
    double end = 0;
    QColor color;
    bool isSelected = false;
};

struct StorageMap {
    std::vector<MapSlice> slices; // inner ring first
    QString title;
    std::int64_t total = 0;
    bool isMeasuring = false;
    std::optional<QUuid> parentColumn;

    static StorageMap build(const ExploreModel& model);
    static std::vector<MapSlice> ringSlices(const ExploreModel::Column& column, const ExploreModel::Sizes& sizes,
                                            const FolderExplainer& explainer, int ring, const std::optional<QColor>& parent,
                                            double from, double to);
    // The slice under a point of a w × h drawing area; none in the gap, the hole or outside.
    const MapSlice* hitTest(QPointF point, QSizeF area) const;
    // "name size, name size …" of the first eight inner arcs.
    QString accessibilityValue() const;

    static const std::vector<QColor>& palette();
    static double radius(QSizeF area) { return std::min(area.width(), area.height()) / 2 - 4; }
};

// Byte counts as the explorer writes them ("12.4 GB", "0 bytes").
QString byteCountText(std::int64_t bytes);

class ExploreMapView final : public QWidget {
    Q_OBJECT
public:
    explicit ExploreMapView(ExploreModel& model, QWidget* parent = nullptr);
    const std::optional<QString>& hovered() const { return m_hovered; }
    StorageMap currentMap() const { return StorageMap::build(m_model); }
    QSize sizeHint() const override { return {280, 236}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF drawingArea() const;
    ExploreModel& m_model;
    std::optional<QString> m_hovered;
};

} // namespace vantrel
