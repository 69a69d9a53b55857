#include "tools/disk_cleanup/storage_panel.h"

#include "kit/base/relative_date.h"
#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/cleanup_views/basket_views.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/scan/scan_engine.h"
#include "tools/disk_cleanup/views/disk_chrome.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

QString StoragePanel::durationText(double seconds) {
    const long total = std::lround(std::floor(std::max(0.0, seconds)));
    const long minutes = total / 60, rest = total % 60;
    QStringList parts;
    if (minutes > 0) parts << QStringLiteral("%1 min").arg(minutes);
    if (rest > 0 || minutes == 0) parts << QStringLiteral("%1 sec").arg(rest);
    return parts.join(QStringLiteral(", "));
}

QString StoragePanel::statusText(const ScanResult* result, bool scanning, bool hasFullDiskAccess, const QDateTime& now) {
    if (!result)
        return scanning ? QStringLiteral("Measuring apps, media, developer files and junk. This can take a minute.")
                        : QStringLiteral("Ready to scan. Nothing is moved without asking.");
    const QString date = relativeDateText(result->date, now);
    QString text;
    if (scanning)
        text = QStringLiteral("Scanning again. Showing the scan from ") + date + QStringLiteral(" meanwhile.");
    else
        text = QStringLiteral("Scanned ") + date + QStringLiteral(": ") + QLocale().toString(qlonglong(result->filesScanned)) +
               QStringLiteral(" files in ") + durationText(result->duration) + QStringLiteral(".");
    if (!hasFullDiskAccess)
        text += QStringLiteral(" Partial: home folder only, without the Trash, Mail and app containers.");
    else if (!result->unreadableFolders.isEmpty())
        text += QStringLiteral(" Partial: ") + QLocale().createSeparatedList(result->unreadableFolders) + QStringLiteral(" couldn't be read.");
    return text;
}

std::optional<DiskCleanupSection> StoragePanel::sectionFor(const QString& segmentID) {
    if (segmentID == QLatin1String("apps")) return DiskCleanupSection::apps;
    if (segmentID == QLatin1String("trash")) return DiskCleanupSection::history;
    return std::nullopt;
}

StoragePanel::StoragePanel(DiskCleanupStore& store, std::function<void(const SidebarItem&)> openPage, QWidget* parent)
    : QWidget(parent), m_store(store), m_openPage(std::move(openPage)) {
    setObjectName(QStringLiteral("diskCleanup.storagePanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    onChanged(&store, this, [this] { rebuild(); });
    // Command-R scans again while the panel shows and no scan runs.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!m_store.engine().isScanning()) scanAgain();
    });
    rebuild();
}

void StoragePanel::scanAgain() {
    m_store.refreshVolume();
    m_store.engine().scan(true);
}

void StoragePanel::rebuild() {
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
    }
    const VolumeInfo& volume = m_store.volume();
    const auto& result = m_store.engine().result();
    const bool scanning = m_store.engine().isScanning();
    const ColorScheme scheme = colorScheme(this);
    const std::int64_t trash = std::max<std::int64_t>(result ? result->trashBytes : 0, m_store.history().bytesInTrash());
    const auto segments = storageSegments(volume.total, volume.available, result ? &*result : nullptr, trash, scheme);

    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new TextLabel(volume.name, TextStyle::body, Tone::secondary));
    names->addWidget(new DiskFigure(formatFileBytes(volume.available), QStringLiteral("available"), 28));
    heading->addLayout(names);
    heading->addStretch(1);
    if (scanning) {
        heading->addWidget(new SmallSpinner, 0, Qt::AlignTop);
        auto* words = new TextLabel(QStringLiteral("Scanning…"), TextStyle::body, Tone::secondary);
        words->setObjectName(QStringLiteral("diskCleanup.scanning"));
        heading->addWidget(words, 0, Qt::AlignTop);
    } else {
        auto* scan = new KitButton(result ? QStringLiteral("Scan Again") : QStringLiteral("Scan"), ButtonStyle::prominent);
        scan->setToolTip(QStringLiteral("⌘R"));
        connect(scan, &QAbstractButton::clicked, this, [this] { scanAgain(); });
        heading->addWidget(scan, 0, Qt::AlignTop);
    }
    v->addLayout(heading);

    auto* hover = new SegmentHover;
    hover->setParent(content);
    auto open = [this](const BarSegment& segment) {
        if (const auto section = sectionFor(segment.id); section && m_openPage) m_openPage(SidebarItem::diskCleanup(*section));
    };
    v->addWidget(new SegmentBar(segments, 18, hover, open, QStringLiteral("Storage on ") + volume.name));
    std::vector<BarSegment> legend;
    for (const BarSegment& s : segments)
        if (s.id != QLatin1String("free") && !(s.id == QLatin1String("trash") && s.bytes <= 0)) legend.push_back(s);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(new SegmentLegend(legend, false, hover, open, {QStringLiteral("apps"), QStringLiteral("trash")}), 1);
    legendRow->addSpacing(12);
    auto* readout = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    readout->setObjectName(QStringLiteral("diskCleanup.readout"));
    auto showReadout = [hover, readout, segments, total = volume.total] {
        const auto& id = hover->hovered();
        for (const BarSegment& s : segments)
            if (id && s.id == *id) {
                readout->setText(s.name + QStringLiteral(" · ") + formatFileBytes(s.bytes));
                return;
            }
        readout->setText(formatFileBytes(total) + QStringLiteral(" capacity"));
    };
    connect(hover, &SegmentHover::changed, readout, showReadout);
    showReadout();
    legendRow->addWidget(readout, 0, Qt::AlignTop);
    v->addLayout(legendRow);
    auto* line = new RoundedSurface(0);
    line->setFill(FillLevel::tertiary);
    line->setFixedHeight(1);
    v->addWidget(line);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    const bool partial = result && (!m_store.hasFullDiskAccess() || !result->unreadableFolders.isEmpty());
    const QString symbol = scanning ? QStringLiteral("arrow.triangle.2.circlepath")
                           : !result ? QStringLiteral("circle.dashed")
                           : partial ? QStringLiteral("circle.lefthalf.filled")
                                     : QStringLiteral("checkmark.circle");
    auto* icon = new SymbolView(symbol, 12);
    icon->setObjectName(QStringLiteral("diskCleanup.statusIcon"));
    if (partial && !scanning)
        icon->setColor(brand::warning());
    else
        icon->setTone(Tone::secondary);
    status->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new TextLabel(statusText(result ? &*result : nullptr, scanning, m_store.hasFullDiskAccess(), m_store.now()),
                               TextStyle::caption, Tone::secondary);
    text->setObjectName(QStringLiteral("diskCleanup.status"));
    text->setMaximumLines(2);
    status->addWidget(text, 1);
    if (!m_store.hasFullDiskAccess()) {
        status->addSpacing(8);
        auto* access = new KitButton(QStringLiteral("Set Up Access…"), ButtonStyle::link);
        connect(access, &QAbstractButton::clicked, this, [this] { m_store.setHomeOnly(false); });
        status->addWidget(access, 0, Qt::AlignTop);
    }
    v->addLayout(status);
    m_card = new DiskPanel(16, content);
    layout()->addWidget(m_card);
}

} // namespace vantrel
