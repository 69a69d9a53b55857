#include "tools/disk_cleanup/explore/explore_map.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kInspected = 400;
constexpr double kMinShare = 0.012;
constexpr std::size_t kArcs = 24;
constexpr double kMinRest = 0.004;
constexpr double kMinOuterArc = 0.12;

struct Band {
    double inner, outer;
};
Band bandOf(int ring) { return ring == 0 ? Band{0.34, 0.68} : Band{0.70, 1.0}; }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

const QColor kDeveloperPurple = QColor::fromRgb(125, 76, 219);

} // namespace

QString byteCountText(std::int64_t bytes) { return formatBytes(double(bytes), 1000); }

const std::vector<QColor>& StorageMap::palette() {
    static const std::vector<QColor> colors = {
        brand::blue().light,          QColor::fromRgb(48, 176, 199), QColor::fromRgb(255, 149, 0),
        QColor::fromRgb(224, 69, 123), QColor::fromRgb(52, 199, 89), QColor::fromRgb(88, 86, 214),
        QColor::fromRgb(255, 204, 0),  QColor::fromRgb(0, 199, 190),
    };
    return colors;
}

std::vector<MapSlice> StorageMap::ringSlices(const ExploreModel::Column& column, const ExploreModel::Sizes& sizes,
                                             const FolderExplainer& explainer, int ring, const std::optional<QColor>& parent,
                                             double from, double to) {
    std::vector<MapSlice> out;
    const std::int64_t total = column.total;
    if (total < 1) return out;
    const std::size_t count = column.isMeasuring ? column.entries.size() : std::min(kInspected, column.entries.size());
    std::vector<std::pair<const ExploreEntry*, std::int64_t>> kept;
    for (std::size_t i = 0; i < count; ++i) {
        const ExploreEntry& e = column.entries[i];
        std::int64_t s = 0;
        if (!e.isFolder()) {
            s = e.fileBytes;
        } else {
            auto it = sizes.find(e.id);
            if (it == sizes.end() || *it == -1) continue;
            s = *it;
        }
        if (double(s) / double(total) >= kMinShare) kept.emplace_back(&e, s);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (kept.size() > kArcs) kept.resize(kArcs);
    double a = from;
    std::int64_t drawn = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& [entry, s] = kept[i];
        MapSlice slice;
        slice.id = entry->id;
        slice.name = entry->name;
        slice.bytes = s;
        slice.entry = *entry;
        slice.columnID = column.id;
        slice.ring = ring;
        slice.start = a;
        slice.end = a + double(s) * (to - from) / double(total);
        slice.isSelected = column.selection == entry->id;
        if (explainer.isDeveloperPath(entry->id))
            slice.color = withAlpha(kDeveloperPurple, ring == 0 ? 1.0 : 0.75);
        else if (parent)
            slice.color = withAlpha(*parent, i % 2 == 0 ? 0.75 : 0.55);
        else
            slice.color = palette()[i % 8];
        a = slice.end;
        drawn += s;
        out.push_back(std::move(slice));
    }
    const std::int64_t rest = total - drawn;
    if (double(rest) / double(total) > kMinRest) {
        MapSlice slice;
        slice.id = QStringLiteral("rest-") + column.id.toString(QUuid::WithoutBraces).toUpper();
        slice.name = QStringLiteral("Smaller items");
        slice.bytes = rest;
        slice.columnID = column.id;
        slice.ring = ring;
        slice.start = a;
        slice.end = to;
        slice.color = withAlpha(QColor::fromRgb(142, 142, 147), 0.5);
        out.push_back(std::move(slice));
    }
    return out;
}

StorageMap StorageMap::build(const ExploreModel& model) {
    StorageMap map;
    const auto& columns = model.columns();
    if (columns.empty()) return map;
    const std::size_t b = columns.size() == 1 ? 0 : columns.size() - 2;
    const ExploreModel::Column& base = columns[b];
    map.title = b == 0 ? QStringLiteral("Home") : QFileInfo(base.url.toLocalFile()).fileName();
    map.isMeasuring = base.isListing || base.isMeasuring;
    map.total = base.total;
    if (b >= 1)
        map.parentColumn = columns[b - 1].id;
    else if (columns.size() >= 2)
        map.parentColumn = columns[0].id;
    map.slices = ringSlices(base, model.sizes(), model.explainer(), 0, std::nullopt, 0, 2 * kPi);
    if (b + 1 < columns.size()) {
        const MapSlice* selected = nullptr;
        for (const MapSlice& s : map.slices)
            if (s.isSelected && s.entry) {
                selected = &s;
                break;
            }
        if (selected && selected->end - selected->start > kMinOuterArc) {
            const QColor parent = selected->color;
            const double from = selected->start, to = selected->end;
            for (MapSlice& s : ringSlices(columns[b + 1], model.sizes(), model.explainer(), 1, parent, from, to))
                map.slices.push_back(std::move(s));
        }
    }
    return map;
}

const MapSlice* StorageMap::hitTest(QPointF point, QSizeF area) const {
    const double dx = point.x() - area.width() / 2, dy = point.y() - area.height() / 2;
    const double d = std::sqrt(dx * dx + dy * dy);
    double t = std::atan2(dy, dx) + kPi / 2;
    if (t < 0) t += 2 * kPi;
    const double r = radius(area);
    for (const MapSlice& s : slices) {
        const Band band = bandOf(s.ring);
        if (band.inner * r <= d && d <= band.outer * r && s.start <= t && t < s.end) return &s;
    }
    return nullptr;
}

QString StorageMap::accessibilityValue() const {
    QStringList parts;
    for (const MapSlice& s : slices) {
        if (s.ring != 0) continue;
        if (parts.size() == 8) break;
        parts << s.name + QLatin1Char(' ') + byteCountText(s.bytes);
    }
    return parts.join(QStringLiteral(", "));
}

ExploreMapView::ExploreMapView(ExploreModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("exploreMap"));
    setMouseTracking(true);
    setMinimumSize(120, 120);
    onChanged(&model, this, [this] {
        update();
        const StorageMap map = currentMap();
        setAccessibleName(QStringLiteral("Storage map of ") + map.title);
        setAccessibleDescription(map.accessibilityValue());
    });
}

QRectF ExploreMapView::drawingArea() const { return QRectF(rect()).adjusted(12, 12, -12, -12); }

void ExploreMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const QRectF area = drawingArea();
    const StorageMap map = currentMap();
    const QPointF c = area.center();
    const double r = StorageMap::radius(area.size());
    for (const MapSlice& s : map.slices) {
        const Band band = bandOf(s.ring);
        const double ro = band.outer * r, ri = band.inner * r;
        // Qt's angles: degrees, counter-clockwise from 3 o'clock.
        const double startDeg = 90.0 - s.start * 180.0 / kPi;
        const double spanDeg = -(s.end - s.start) * 180.0 / kPi;
        QPainterPath path;
        path.arcMoveTo(QRectF(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro), startDeg);
        path.arcTo(QRectF(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro), startDeg, spanDeg);
        path.arcTo(QRectF(c.x() - ri, c.y() - ri, 2 * ri, 2 * ri), startDeg + spanDeg, -spanDeg);
        path.closeSubpath();
        double factor = 1;
        if (m_hovered)
            factor = *m_hovered == s.id ? 1 : 0.5;
        else
            factor = s.isSelected ? 1 : 0.85;
        p.fillPath(path, withAlpha(s.color, factor));
        p.strokePath(path, QPen(controlBackgroundColor(scheme), 1));
    }
    // Centre label.
    const MapSlice* hovered = nullptr;
    if (m_hovered)
        for (const MapSlice& s : map.slices)
            if (s.id == *m_hovered) hovered = &s;
    const double width = std::max(0.0, 1.7 * 0.34 * r);
    QFont nameFont = textFont(TextStyle::caption, QFont::DemiBold);
    QFont sizeFont = textFont(TextStyle::caption2);
    const QString name = hovered ? hovered->name : map.title;
    const QString size = byteCountText(hovered ? hovered->bytes : map.total);
    QFontMetricsF nm(nameFont), sm(sizeFont);
    const bool chevron = !hovered && map.parentColumn;
    double y = c.y() - (nm.height() + sm.height() + (chevron ? 11 : 0)) / 2;
    if (chevron) {
        paintSymbol(p, QRectF(c.x() - 5, y, 10, 10), QStringLiteral("chevron.up"), toneColor(Tone::tertiary, scheme));
        y += 11;
    }
    if (!map.slices.empty() || !map.title.isEmpty()) {
        p.setFont(nameFont);
        p.setPen(toneColor(Tone::primary, scheme));
        p.drawText(QRectF(c.x() - width / 2, y, width, nm.height()), Qt::AlignCenter, nm.elidedText(name, Qt::ElideMiddle, width));
        y += nm.height() + 1;
        p.setFont(sizeFont);
        p.setPen(toneColor(Tone::secondary, scheme));
        p.drawText(QRectF(c.x() - width / 2, y, width, sm.height()), Qt::AlignCenter, size);
    }
    if (map.slices.empty() && !map.isMeasuring) {
        p.setFont(textFont(TextStyle::caption));
        p.setPen(toneColor(Tone::secondary, scheme));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nothing to show here."));
    }
}

void ExploreMapView::mouseMoveEvent(QMouseEvent* event) {
    const QRectF area = drawingArea();
    const StorageMap map = currentMap();
    const MapSlice* hit = map.hitTest(event->position() - area.topLeft(), area.size());
    std::optional<QString> next = hit ? std::optional(hit->id) : std::nullopt;
    if (next != m_hovered) {
        m_hovered = next;
        update();
    }
}

void ExploreMapView::leaveEvent(QEvent*) {
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void ExploreMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QRectF area = drawingArea();
    const StorageMap map = currentMap();
    const QPointF point = event->position() - area.topLeft();
    if (const MapSlice* hit = map.hitTest(point, area.size())) {
        if (hit->entry) m_model.select(hit->entry->id, hit->columnID);
        return;
    }
    const double dx = point.x() - area.width() / 2, dy = point.y() - area.height() / 2;
    if (std::sqrt(dx * dx + dy * dy) < 0.34 * StorageMap::radius(area.size()) && map.parentColumn)
        m_model.select(std::nullopt, *map.parentColumn);
}

} // namespace vantrel
