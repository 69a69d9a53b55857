#include "tools/disk_cleanup/cleanup_views/basket_views.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimerEvent>

namespace vantrel {

namespace {

const char* const kSectionOrder[][2] = {{"home", "Overview"},        {"explore", "Explore"},   {"duplicates", "Duplicates"},
                                        {"apps", "Apps"},            {"backgroundItems", "Background Items"},
                                        {"packages", "Packages"},    {"shrink", "Shrink"},     {"health", "Health"},
                                        {"history", "History"}};

QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, separatorColor(ColorScheme::light));
    line->setPalette(p);
    return line;
}

} // namespace

QString abbreviatedFolder(const QUrl& url, const QString& home) {
    QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    if (!home.isEmpty() && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
        folder = QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

QString itemCount(std::size_t count) {
    return count == 1 ? QStringLiteral("1 item") : QLocale().toString(qulonglong(count)) + QStringLiteral(" items");
}

QString basketSectionTitle(const QString& source) {
    for (const auto& pair : kSectionOrder)
        if (source == QLatin1String(pair[0])) return QString::fromLatin1(pair[1]);
    return source;
}

SmallSpinner::SmallSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("In progress"));
}

void SmallSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = toneColor(Tone::secondary, colorScheme(this));
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < 8; ++i) {
        QColor c = base;
        c.setAlphaF(float(0.25 + 0.75 * ((i + 8 - m_step) % 8) / 7.0));
        p.save();
        p.translate(centre);
        p.rotate(i * 45.0);
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
        p.restore();
    }
}

void SmallSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer) return;
    m_step = (m_step + 1) % 8;
    update();
}

void SmallSpinner::showEvent(QShowEvent*) {
    if (!m_timer) m_timer = startTimer(100);
}

void SmallSpinner::hideEvent(QHideEvent*) {
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

BasketBar::BasketBar(CleanupViewStore& store, std::function<void()> onReview, std::function<void()> onMoveToTrash, QWidget* parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("diskCleanup.basketBar"));
    setAccessibleName(QStringLiteral("Cleanup basket"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    auto* symbol = new SymbolView(QStringLiteral("basket.fill"), 16, this);
    symbol->setColor(brand::accentText());
    h->addWidget(symbol);
    m_count = new TextLabel;
    m_count->setTextStyle(TextStyle::body, QFont::Medium);
    h->addWidget(m_count);
    m_total = new TextLabel(QString(), TextStyle::body, Tone::secondary);
    m_total->setToolTip(QStringLiteral("What these items take up now. The space comes back once the Trash is emptied."));
    h->addWidget(m_total);
    h->addStretch(1);
    m_spinner = new SmallSpinner;
    h->addWidget(m_spinner);
    m_review = new KitButton(QStringLiteral("Review…"), ButtonStyle::standard);
    connect(m_review, &QAbstractButton::clicked, this, [onReview = std::move(onReview)] {
        if (onReview) onReview();
    });
    h->addWidget(m_review);
    m_move = new KitButton(QStringLiteral("Move to Trash"), ButtonStyle::prominent);
    connect(m_move, &QAbstractButton::clicked, this, [onMoveToTrash = std::move(onMoveToTrash)] {
        if (onMoveToTrash) onMoveToTrash();
    });
    h->addWidget(m_move);
    onChanged(store.changeSource(), this, [this] { refresh(); });
    onChanged(&store.basket(), this, [this] { refresh(); });
    refresh();
}

void BasketBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ColorScheme scheme = colorScheme(this);
    p.fillRect(rect(), windowBackgroundColor(scheme));
    p.fillRect(QRectF(0, 0, width(), 1), separatorColor(scheme));
}

void BasketBar::refresh() {
    const CleanupBasket& basket = m_store.basket();
    m_count->setText(itemCount(basket.items().size()));
    m_total->setText(QStringLiteral("up to ") + formatFileBytes(basket.totalBytes()));
    m_spinner->setVisible(m_store.isWorking());
    m_move->setEnabled(!basket.items().empty() && !m_store.isWorking());
}

BasketReviewRow::BasketReviewRow(const BasketItem& item, const QString& home, std::function<void()> onReveal,
                                 std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.basketRow"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(10);
    auto* icon = new SymbolView(item.isFolder ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"), 28);
    icon->setColor(item.isFolder ? brand::blue() : DynamicColor{QColor(0x8e, 0x8e, 0x93), QColor(0x98, 0x98, 0x9d)});
    icon->setFixedSize(28, 28);
    h->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* name = new TextLabel(item.url.fileName());
    name->setOneLine(Qt::ElideMiddle);
    auto* folder = new TextLabel(abbreviatedFolder(item.url, home), TextStyle::caption, Tone::secondary);
    folder->setOneLine(Qt::ElideMiddle);
    auto* reason = new TextLabel(item.group + QStringLiteral(" · ") + item.reason, TextStyle::caption, Tone::tertiary);
    reason->setOneLine(Qt::ElideRight);
    column->addWidget(name);
    column->addWidget(folder);
    column->addWidget(reason);
    h->addLayout(column, 1);
    h->addWidget(new TextLabel(formatFileBytes(item.bytes), TextStyle::body, Tone::secondary));
    auto* reveal = new KitButton(QStringLiteral("Show in Finder"), ButtonStyle::borderless);
    reveal->setSymbol(QStringLiteral("magnifyingglass"));
    reveal->setIconOnly(true);
    reveal->setToolTip(QStringLiteral("Show in Finder"));
    connect(reveal, &QAbstractButton::clicked, this, [onReveal = std::move(onReveal)] { onReveal(); });
    h->addWidget(reveal);
    auto* remove = new KitButton(QStringLiteral("Remove"), ButtonStyle::borderless);
    remove->setSymbol(QStringLiteral("xmark.circle.fill"), Tone::secondary);
    remove->setIconOnly(true);
    remove->setToolTip(QStringLiteral("Remove from basket"));
    connect(remove, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    h->addWidget(remove);
}

BasketReviewSheet::BasketReviewSheet(CleanupViewStore& store, QWidget* parent) : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("diskCleanup.basketSheet"));
    setWindowTitle(QStringLiteral("Cleanup Basket"));
    setMinimumSize(620, 460);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 18, 20, 10);
    header->setSpacing(4);
    auto* title = new TextLabel(QStringLiteral("Cleanup Basket"), TextStyle::title3);
    title->setTextStyle(TextStyle::title3, QFont::Bold);
    header->addWidget(title);
    m_summary = new TextLabel(QString(), TextStyle::body, Tone::secondary);
    m_summary->setWraps(true);
    header->addWidget(m_summary);
    v->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_body, 1);
    v->addWidget(divider());
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, 12);
    footer->setSpacing(10);
    m_removeAll = new KitButton(QStringLiteral("Remove All"), ButtonStyle::standard);
    m_removeAll->setObjectName(QStringLiteral("destructive"));
    connect(m_removeAll, &QAbstractButton::clicked, this, [this] { m_store.basket().removeAll(); });
    footer->addWidget(m_removeAll);
    footer->addStretch(1);
    footer->addWidget(new TextLabel(QStringLiteral("Goes to the Trash. You can undo until it's emptied."), TextStyle::caption, Tone::secondary));
    auto* close = new KitButton(QStringLiteral("Close"), ButtonStyle::standard);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject); // Escape rejects too
    footer->addWidget(close);
    m_move = new KitButton(QStringLiteral("Move to Trash"), ButtonStyle::prominent);
    m_move->setDefault(true);
    m_move->setAutoDefault(true);
    connect(m_move, &QAbstractButton::clicked, this, [this] {
        if (m_store.basket().items().empty() || m_store.isWorking()) return;
        std::vector<BasketItem> items = m_store.basket().items();
        accept();
        m_store.startMove(std::move(items));
    });
    footer->addWidget(m_move);
    v->addLayout(footer);
    onChanged(store.changeSource(), this, [this] { rebuild(); });
    onChanged(&store.basket(), this, [this] { rebuild(); });
    rebuild();
}

void BasketReviewSheet::rebuild() {
    const std::vector<BasketItem>& items = m_store.basket().items();
    m_summary->setText(formatFileBytes(m_store.basket().totalBytes()) + QStringLiteral(" in ") + itemCount(items.size()) +
                       QStringLiteral(". Nothing moves until you press Move to Trash."));
    m_removeAll->setEnabled(!items.empty());
    m_move->setEnabled(!items.empty() && !m_store.isWorking());
    if (m_content) {
        // The click that got here may come from inside it: hide now, delete later.
        m_content->hide();
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = nullptr;
    if (items.empty()) {
        auto* empty = new QWidget;
        auto* v = new QVBoxLayout(empty);
        v->addStretch(1);
        auto* symbol = new SymbolView(QStringLiteral("basket"), 40);
        symbol->setTone(Tone::secondary);
        v->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* title = new TextLabel(QStringLiteral("The basket is empty"), TextStyle::title3);
        title->setTextStyle(TextStyle::title3, QFont::Bold);
        v->addWidget(title, 0, Qt::AlignHCenter);
        v->addWidget(new TextLabel(QStringLiteral("Add suggestions from any Disk Cleanup section."), TextStyle::body, Tone::secondary), 0,
                     Qt::AlignHCenter);
        v->addStretch(1);
        m_content = empty;
        m_body->addWidget(empty, 1);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(16, 4, 16, 12);
    v->setSpacing(6);
    const QString home = m_store.homePath();
    for (const auto& pair : kSectionOrder) {
        const QString source = QString::fromLatin1(pair[0]);
        std::vector<const BasketItem*> ofSection;
        std::int64_t total = 0;
        for (const BasketItem& item : items)
            if (item.source == source) {
                ofSection.push_back(&item);
                total += item.bytes;
            }
        if (ofSection.empty()) continue;
        auto* section = new RoundedSurface(8);
        section->setFill(FillLevel::quinary);
        auto* sv = new QVBoxLayout(section);
        sv->setContentsMargins(10, 8, 10, 8);
        sv->setSpacing(2);
        auto* head = new QHBoxLayout;
        auto* headTitle = new TextLabel(QString::fromLatin1(pair[1]), TextStyle::subheadline, Tone::secondary);
        headTitle->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
        head->addWidget(headTitle);
        head->addStretch(1);
        head->addWidget(new TextLabel(formatFileBytes(total), TextStyle::subheadline, Tone::secondary));
        sv->addLayout(head);
        for (const BasketItem* item : ofSection) {
            const QUrl url = item->url;
            sv->addWidget(new BasketReviewRow(
                *item, home, [this, url] { m_store.revealInFileViewer(url); }, [this, url] { m_store.basket().remove({url}); }));
        }
        v->addWidget(section);
    }
    v->addStretch(1);
    scroll->setWidget(list);
    m_content = scroll;
    m_body->addWidget(scroll, 1);
}

} // namespace vantrel
