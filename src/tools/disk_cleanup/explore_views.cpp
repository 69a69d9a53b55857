#include "tools/disk_cleanup/explore_views.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/explore/explore_model.h"

#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantrel {

namespace {

enum Role {
    entryIDRole = Qt::UserRole,
    sizeRole,
    fractionRole,
    developerRole,
    hiddenRole,
    basketRole,
    chevronRole,
    unreadableRole,
    folderRole,
    subtitleRole,
};

const QColor kDeveloperPurple(125, 76, 219);

QString bytesText(std::int64_t bytes) { return formatBytes(double(bytes), 1000); }

// One explorer row: icon, name, basket mark, size or its state, chevron, and
// the bar of its share of the folder.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool results = false;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {250, results ? 36 : 28}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The list itself is see-through; the window says which appearance is on.
        const ColorScheme scheme = colorScheme(option.widget ? option.widget->window() : nullptr);
        const bool selected = option.state & QStyle::State_Selected;
        const QRectF r = QRectF(option.rect).adjusted(6, 1, -6, -1);
        if (selected) p->fillPath(roundedRectPath(r, 5), brand::accentColor().resolve(scheme).lighter(scheme == ColorScheme::dark ? 80 : 170));
        const bool developer = index.data(developerRole).toBool();
        const bool hidden = index.data(hiddenRole).toBool();
        const bool folder = index.data(folderRole).toBool();
        // Icon.
        const double iconSize = results ? 20 : 16;
        const QRectF icon(r.left() + 4, r.center().y() - iconSize / 2, iconSize, iconSize);
        QColor iconColor = folder ? brand::blue().resolve(scheme) : toneColor(Tone::secondary, scheme);
        if (hidden && !results) iconColor.setAlphaF(0.6f);
        paintSymbol(*p, icon, folder ? QStringLiteral("folder") : QStringLiteral("doc"), iconColor);
        double x = icon.right() + (results ? 8 : 6);
        double right = r.right() - 4;
        // Chevron.
        if (index.data(chevronRole).toBool()) {
            paintSymbol(*p, QRectF(right - 8, r.center().y() - 4 - (results ? 0 : 2), 8, 8), QStringLiteral("chevron.right"),
                        toneColor(Tone::tertiary, scheme));
            right -= 12;
        }
        // Size, or its state.
        QFont caption = textFont(TextStyle::caption);
        p->setFont(caption);
        const QFontMetricsF fm(caption);
        const QString size = index.data(sizeRole).toString();
        const double topLine = results ? r.top() + 3 : r.top() + 2;
        const double lineHeight = fm.height();
        if (!size.isEmpty() || index.data(unreadableRole).toBool()) {
            const QString text = index.data(unreadableRole).toBool() ? QStringLiteral("—") : size;
            p->setPen(toneColor(index.data(unreadableRole).toBool() ? Tone::tertiary : Tone::secondary, scheme));
            const double w = fm.horizontalAdvance(text);
            p->drawText(QRectF(right - w, results ? r.top() : topLine, w, results ? r.height() : lineHeight), Qt::AlignVCenter | Qt::AlignRight, text);
            right -= w + 4;
        } else if (!results) {
            p->setPen(toneColor(Tone::tertiary, scheme));
            p->drawText(QRectF(right - 12, topLine, 12, lineHeight), Qt::AlignCenter, QStringLiteral("…"));
            right -= 16;
        }
        // Basket mark.
        QFont body = textFont(results ? TextStyle::body : TextStyle::callout);
        const QFontMetricsF bm(body);
        const QString name = index.data(Qt::DisplayRole).toString();
        double nameWidth = std::min(bm.horizontalAdvance(name), right - x - (index.data(basketRole).toBool() ? 14 : 0));
        p->setFont(body);
        QColor nameColor = toneColor(Tone::primary, scheme);
        if (developer && (results || !selected))
            nameColor = kDeveloperPurple;
        else if (hidden && !selected && !results)
            nameColor = toneColor(Tone::secondary, scheme);
        p->setPen(nameColor);
        const double nameTop = results ? r.top() + 2 : topLine - 1;
        p->drawText(QRectF(x, nameTop, std::max(0.0, nameWidth), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    bm.elidedText(name, Qt::ElideMiddle, std::max(0.0, nameWidth)));
        if (index.data(basketRole).toBool())
            paintSymbol(*p, QRectF(x + nameWidth + 4, nameTop + (bm.height() - 10) / 2, 10, 10), QStringLiteral("basket.fill"),
                        brand::accentText().resolve(scheme));
        if (results) {
            p->setFont(caption);
            p->setPen(toneColor(Tone::secondary, scheme));
            const QString folderText = index.data(subtitleRole).toString();
            p->drawText(QRectF(x, nameTop + bm.height(), r.right() - x - 80, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(folderText, Qt::ElideLeft, r.right() - x - 80));
        } else {
            // The bar of its share of the folder.
            const double barTop = topLine + lineHeight + 3;
            const QRectF track(x, barTop, r.right() - 4 - x, 3);
            QColor trackColor = fillColor(FillLevel::quaternary, scheme);
            p->fillPath(roundedRectPath(track, 1.5), trackColor);
            const double fraction = index.data(fractionRole).toDouble();
            if (fraction > 0) {
                const double w = fraction < 1 ? std::max(2.0, track.width() * fraction) : track.width();
                QColor tint = developer && !selected ? kDeveloperPurple : brand::accentColor().resolve(scheme);
                tint.setAlphaF(0.85f);
                p->fillPath(roundedRectPath(QRectF(track.left(), track.top(), w, 3), 1.5), tint);
            }
        }
        p->restore();
    }
};

QListWidget* makeList(bool results) {
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* delegate = new RowDelegate(list);
    delegate->results = results;
    list->setItemDelegate(delegate);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    return list;
}

} // namespace

QString abbreviatedHome(const QString& path, const QString& home) {
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

ExploreColumnView::ExploreColumnView(DiskCleanupStore& store, int index, QWidget* parent)
    : QWidget(parent), m_store(store), m_index(index) {
    setObjectName(QStringLiteral("explore.column%1").arg(index));
    setFixedWidth(270);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(6);
    m_name = new TextLabel(QString(), TextStyle::caption);
    m_name->setTextStyle(TextStyle::caption, QFont::DemiBold);
    m_name->setOneLine(Qt::ElideMiddle);
    header->addWidget(m_name, 1);
    m_total = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    header->addWidget(m_total);
    v->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.25); border: none;"));
    v->addWidget(line);
    m_state = new TextLabel(QString(), TextStyle::body, Tone::secondary);
    m_state->setAlignment(Qt::AlignCenter);
    m_stateDetail = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_stateDetail->setAlignment(Qt::AlignCenter);
    m_stateDetail->setWraps(true);
    m_list = makeList(false);
    v->addWidget(m_list, 1);
    v->addStretch(0);
    v->addWidget(m_state);
    v->addWidget(m_stateDetail);
    v->addStretch(1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_list->selectedItems();
        const std::optional<QString> id =
            selected.isEmpty() ? std::nullopt : std::optional(selected.front()->data(entryIDRole).toString());
        m_store.explorer().select(id, m_id);
    });
    refresh();
}

QString ExploreColumnView::headerTotal() const { return m_total->text(); }
QString ExploreColumnView::stateText() const { return m_state->isVisibleTo(this) ? m_state->text() : QString(); }

void ExploreColumnView::refresh() {
    ExploreModel& model = m_store.explorer();
    if (m_index >= int(model.columns().size())) return;
    const ExploreModel::Column& c = model.columns()[std::size_t(m_index)];
    m_id = c.id;
    m_name->setText(QFileInfo(c.url.toLocalFile()).fileName());
    m_total->setText(c.isListing ? QString() : (c.isMeasuring ? QStringLiteral("… ") : QString()) + bytesText(c.total));
    QString state, detail;
    if (c.isListing) {
        state = QStringLiteral("…");
    } else if (c.isUnreadable) {
        state = QStringLiteral("Can't read this folder");
        detail = m_store.hasFullDiskAccess() ? QStringLiteral("macOS protects this folder, even with Full Disk Access.")
                                             : QStringLiteral("Full Disk Access lets Vantrel look inside.");
    } else if (c.entries.empty()) {
        state = QStringLiteral("Empty folder");
    }
    m_state->setText(state);
    m_state->setVisible(!state.isEmpty());
    m_stateDetail->setText(detail);
    m_stateDetail->setVisible(!detail.isEmpty());
    m_list->setVisible(state.isEmpty());

    const QSignalBlocker block(m_list);
    const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_list->clear();
    CleanupBasket& basket = m_store.basket();
    const bool anyInBasket = !basket.paths().isEmpty();
    for (const ExploreEntry& e : c.entries) {
        auto* item = new QListWidgetItem(e.name);
        item->setData(entryIDRole, e.id);
        const auto bytes = model.bytes(e);
        item->setData(sizeRole, bytes ? bytesText(*bytes) : QString());
        item->setData(unreadableRole, !bytes && model.isUnreadable(e));
        item->setData(fractionRole, bytes && c.total >= 1 ? double(*bytes) / double(c.total) : 0.0);
        item->setData(developerRole, m_store.explainer().isDeveloperPath(e.id));
        item->setData(hiddenRole, e.isHidden);
        item->setData(folderRole, e.isDirectory);
        item->setData(chevronRole, e.isDirectory && !e.isPackage && !e.isSymlink);
        item->setData(basketRole, anyInBasket && basket.covers(basket.canonicalPath(e.url)));
        item->setToolTip(!bytes && model.isUnreadable(e) ? QStringLiteral("Vantrel can't read this folder") : QString());
        m_list->addItem(item);
        if (c.selection == e.id) item->setSelected(true);
    }
    if (m_list->verticalScrollBar()) m_list->verticalScrollBar()->setValue(scroll);
}

void ExploreColumnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ColorScheme scheme = colorScheme(this);
    p.fillRect(rect(), controlBackgroundColor(scheme));
    p.fillRect(QRectF(width() - 1, 0, 1, height()), separatorColor(scheme));
}

SearchResultsView::SearchResultsView(DiskCleanupStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("explore.results"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_list = makeList(true);
    v->addWidget(m_list, 1);
    m_note = new TextLabel(QStringLiteral("Showing the first 300 matches. Type more to narrow it down."), TextStyle::caption, Tone::secondary);
    m_note->setContentsMargins(12, 4, 12, 8);
    v->addWidget(m_note);
    m_state = new TextLabel(QString(), TextStyle::body, Tone::secondary);
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWraps(true);
    v->addWidget(m_state, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = m_list->selectedItems();
        m_store.explorer().selectSearchResult(selected.isEmpty() ? std::nullopt
                                                                 : std::optional(selected.front()->data(entryIDRole).toString()));
    });
}

void SearchResultsView::refresh(const QString& query) {
    ExploreModel& model = m_store.explorer();
    const auto& results = model.searchResults();
    const QString home = model.root().toLocalFile();
    m_list->setVisible(!results.empty());
    m_note->setVisible(results.size() >= std::size_t(ExploreModel::kSearchLimit));
    if (results.empty())
        m_state->setText(model.isSearching() ? QStringLiteral("Searching…") : QStringLiteral("No Results for “%1”").arg(query));
    m_state->setVisible(results.empty());
    const QSignalBlocker block(m_list);
    const int already = m_list->count();
    if (already > int(results.size())) m_list->clear();
    for (std::size_t i = std::size_t(m_list->count()); i < results.size(); ++i) {
        const ExploreEntry& e = results[i];
        auto* item = new QListWidgetItem(e.name);
        item->setData(entryIDRole, e.id);
        item->setData(subtitleRole, abbreviatedHome(QFileInfo(e.id).path(), home));
        item->setData(sizeRole, !e.isDirectory || e.isSymlink ? bytesText(e.fileBytes) : QString());
        item->setData(developerRole, m_store.explainer().isDeveloperPath(e.id));
        item->setData(folderRole, e.isDirectory);
        m_list->addItem(item);
    }
    const auto& selected = model.selectedEntry();
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(selected && m_list->item(i)->data(entryIDRole).toString() == selected->id);
}

} // namespace vantrel
