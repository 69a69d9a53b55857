#include "tools/disk_cleanup/overview_cards.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/cleanup_views/basket_views.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/views/disk_chrome.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel {

namespace {

// A one-point line in the separator colour, inset from the leading edge.
class Divider final : public QWidget {
public:
    explicit Divider(int inset, QWidget* parent = nullptr) : QWidget(parent), m_inset(inset) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(m_inset, 0, width() - m_inset, 1), separatorColor(colorScheme(this)));
    }

private:
    int m_inset;
};

// The system fonts here draw digits at one width already.
QFont fixedDigits(QFont font) { return font; }

// The row's "Remove" / "Add to Basket" title.
QString basketTitle(bool allIn) { return allIn ? QStringLiteral("Remove") : QStringLiteral("Add to Basket"); }

std::vector<QUrl> itemURLs(const ScanCategory& category) {
    std::vector<QUrl> urls;
    urls.reserve(category.items.size());
    for (const ScanItem& item : category.items) urls.push_back(item.url);
    return urls;
}

BasketItem basketItem(const ScanCategory& category, const ScanItem& item) {
    BasketItem b;
    b.url = item.url;
    b.bytes = item.bytes;
    b.source = QStringLiteral("home");
    b.group = category.title;
    b.reason = category.detail;
    b.permission = SafetyPolicy::Permission::standard;
    return b;
}

} // namespace

// --- SafetyPill ---

SafetyPill::SafetyPill(Safety safety, std::optional<QString> label, QWidget* parent)
    : QWidget(parent), m_safety(safety), m_label(std::move(label)) {
    setFont(textFont(TextStyle::caption2, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

QString SafetyPill::defaultText(Safety safety) {
    switch (safety) {
    case Safety::safe: return QStringLiteral("Safe to clear");
    case Safety::review: return QStringLiteral("Review first");
    case Safety::keep: return QStringLiteral("Keep");
    }
    return {};
}

QColor SafetyPill::tint() const {
    const ColorScheme scheme = colorScheme(this);
    switch (m_safety) {
    case Safety::safe: return brand::success().resolve(scheme);
    case Safety::review: return brand::warning().resolve(scheme);
    case Safety::keep: break;
    }
    return toneColor(Tone::secondary, scheme);
}

QSize SafetyPill::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 12, fm.height() + 4};
}

void SafetyPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    QColor fill = color;
    fill.setAlphaF(0.15f);
    p.fillPath(roundedRectPath(QRectF(rect()), height() / 2.0), fill);
    p.setPen(color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- logic ---

namespace overview {

std::vector<ScanCategory> quickCleanCategories(const ScanResult& result) {
    std::vector<ScanCategory> out;
    for (ScanCategoryID id : {ScanCategoryID::caches, ScanCategoryID::logs})
        if (const ScanCategory* c = result.category(id)) out.push_back(*c);
    return out;
}

std::vector<ScanCategory> suggestions(const ScanResult& result) {
    std::vector<ScanCategory> out;
    for (ScanCategoryID id : {ScanCategoryID::nodeModules, ScanCategoryID::xcode, ScanCategoryID::docker, ScanCategoryID::aiModels,
                              ScanCategoryID::installers, ScanCategoryID::oldDownloads})
        if (const ScanCategory* c = result.category(id); c && c->bytes() > 0) out.push_back(*c);
    return out;
}

QString unreadableTitle(const QStringList& folders) {
    return QStringLiteral("Couldn't look in ") + QLocale().createSeparatedList(folders);
}

std::int64_t trashLeftover(const std::vector<HistoryEntry>& history, const std::vector<ScanCategory>& categories) {
    QSet<QString> titles;
    for (const ScanCategory& c : categories) titles.insert(c.title);
    std::int64_t sum = 0;
    for (const HistoryEntry& entry : history) {
        if (entry.state != HistoryEntry::State::inTrash) continue;
        for (const TrashedItem& item : entry.items)
            if (titles.contains(item.group)) sum += item.bytes;
    }
    return sum;
}

QString biggestSummary(const ScanCategory& category, const AppLookup& apps) {
    std::vector<ScanItem> items = category.items;
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.bytes > b.bytes; });
    if (items.size() > 3) items.resize(3);
    QStringList entries;
    for (const ScanItem& item : items) {
        QString label = QFileInfo(item.url.toLocalFile()).fileName();
        // A cache folder named after an app's bundle identifier reads as the app.
        if (label.contains(QLatin1Char('.')) && !label.startsWith(QLatin1Char('.'))) {
            if (const auto path = apps.applicationPath(label)) label = apps.displayName(*path).remove(QStringLiteral(".app"));
        }
        entries << label + QLatin1Char(' ') + formatFileBytes(item.bytes);
    }
    // The locale's narrow conjunction list, which in English has no "and".
    return entries.join(QStringLiteral(", "));
}

bool isAllInBasket(CleanupBasket& basket, const ScanCategory& category) {
    if (category.items.empty() || basket.paths().isEmpty()) return false;
    for (const ScanItem& item : category.items)
        if (!basket.covers(basket.canonicalPath(item.url))) return false;
    return true;
}

void toggleBasket(CleanupBasket& basket, const ScanCategory& category) {
    if (isAllInBasket(basket, category))
        basket.remove(itemURLs(category));
    else
        basket.add(category.basketItems(QStringLiteral("home")));
}

QColor suggestionTint(const ScanCategory& category, bool dark) {
    if (category.id == ScanCategoryID::aiModels) return QColor(224, 69, 123);
    if (category.isDeveloper) return QColor(125, 76, 219);
    return brand::blue().resolve(dark ? ColorScheme::dark : ColorScheme::light);
}

} // namespace overview

// --- CategoryFilesSheet ---

CategoryFilesSheet::CategoryFilesSheet(DiskCleanupStore& store, ScanCategory category, QWidget* parent)
    : QDialog(parent), m_store(store), m_category(std::move(category)) {
    setObjectName(QStringLiteral("diskCleanup.filesSheet"));
    setWindowTitle(m_category.title);
    setMinimumSize(600, 440);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 16);
    v->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new TextLabel(m_category.title, TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::Bold);
    titleRow->addWidget(title);
    titleRow->addWidget(new SafetyPill(m_category.safety), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    v->addLayout(titleRow);
    auto* detail = new TextLabel(m_category.detail, TextStyle::body, Tone::secondary);
    detail->setWraps(true);
    v->addWidget(detail);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(0);
    const QString home = store.homePath();
    for (std::size_t i = 0; i < m_category.items.size(); ++i) {
        const ScanItem item = m_category.items[i];
        if (i > 0) rows->addWidget(new Divider(34));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 6, 0, 6);
        h->setSpacing(10);
        auto* icon = new QLabel;
        icon->setFixedSize(24, 24);
        const QImage image = cachedFileIcon(store.apps(), item.url.toLocalFile());
        if (!image.isNull())
            icon->setPixmap(QPixmap::fromImage(image.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        h->addWidget(icon);
        auto* words = new QVBoxLayout;
        words->setSpacing(1);
        auto* name = new TextLabel(QFileInfo(item.url.toLocalFile()).fileName());
        name->setOneLine(Qt::ElideMiddle);
        words->addWidget(name);
        auto* folder = new TextLabel(abbreviatedFolder(item.url, home), TextStyle::caption, Tone::secondary);
        folder->setOneLine(Qt::ElideMiddle);
        words->addWidget(folder);
        h->addLayout(words, 1);
        auto* size = new TextLabel(formatFileBytes(item.bytes), TextStyle::body, Tone::secondary);
        size->setFontExplicit(fixedDigits(size->font()));
        h->addWidget(size);
        auto* reveal = new KitButton(QStringLiteral("Show in Finder"), ButtonStyle::borderless);
        reveal->setSymbol(QStringLiteral("magnifyingglass"));
        reveal->setIconOnly(true);
        reveal->setToolTip(QStringLiteral("Show in Finder"));
        connect(reveal, &QAbstractButton::clicked, this, [this, url = item.url] { m_store.revealInFileViewer(url); });
        h->addWidget(reveal);
        auto* box = new QCheckBox;
        box->setAccessibleName(QStringLiteral("In basket"));
        box->setToolTip(QStringLiteral("In Cleanup basket"));
        connect(box, &QCheckBox::clicked, this, [this, item](bool on) {
            CleanupBasket& basket = m_store.basket();
            if (on)
                basket.add(basketItem(m_category, item));
            else
                basket.remove({item.url});
            refresh(); // a refused file leaves its box unticked
        });
        h->addWidget(box);
        m_boxes.push_back(box);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    v->addWidget(new DiskPanel(0, scroll), 1);

    v->addWidget(new Divider(0));
    auto* footer = new QHBoxLayout;
    auto* total = new TextLabel(footerText(), TextStyle::body, Tone::secondary);
    total->setFontExplicit(fixedDigits(total->font()));
    footer->addWidget(total);
    footer->addStretch(1);
    auto* done = new KitButton(QStringLiteral("Done"), ButtonStyle::prominent);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    v->addLayout(footer);

    onChanged(&store, this, [this] { refresh(); });
    refresh();
}

QString CategoryFilesSheet::footerText() const {
    return formatFileBytes(m_category.bytes()) + QStringLiteral(" in ") + itemCount(m_category.items.size());
}

void CategoryFilesSheet::refresh() {
    CleanupBasket& basket = m_store.basket();
    const bool empty = basket.paths().isEmpty();
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(!empty && basket.covers(basket.canonicalPath(m_category.items[i].url)));
}

// --- CategoryRow ---

CategoryRow::CategoryRow(DiskCleanupStore& store, ScanCategory category, Kind kind, QWidget* parent)
    : QWidget(parent), m_store(store), m_category(std::move(category)) {
    setObjectName(QStringLiteral("category.") + rawValue(m_category.id));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(10);
    const DynamicColor tint = kind == Kind::quickClean
                                  ? brand::success()
                                  : DynamicColor{overview::suggestionTint(m_category, false), overview::suggestionTint(m_category, true)};
    h->addWidget(new TintedIcon(m_category.symbol, tint, 30), 0, Qt::AlignVCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = new TextLabel(m_category.title);
    title->setTextStyle(TextStyle::body, QFont::Medium);
    top->addWidget(title);
    if (kind == Kind::quickClean) top->addWidget(new TextLabel(itemCount(m_category.items.size()), TextStyle::body, Tone::secondary));
    top->addWidget(new SafetyPill(m_category.safety), 0, Qt::AlignVCenter);
    top->addStretch(1);
    words->addLayout(top);
    if (kind == Kind::quickClean) {
        auto* biggest = new TextLabel(QStringLiteral("Biggest: ") + overview::biggestSummary(m_category, store.apps()),
                                      TextStyle::caption, Tone::secondary);
        biggest->setObjectName(QStringLiteral("biggest"));
        biggest->setOneLine(Qt::ElideRight);
        biggest->setToolTip(m_category.detail);
        words->addWidget(biggest);
    } else {
        auto* detail = new TextLabel(m_category.detail, TextStyle::caption, Tone::secondary);
        detail->setWraps(true);
        words->addWidget(detail);
    }
    h->addLayout(words, 1);
    h->addSpacing(12);

    auto* size = new TextLabel(formatFileBytes(m_category.bytes()));
    size->setFontExplicit(fixedDigits(textFont(TextStyle::body, QFont::DemiBold)));
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (kind == Kind::quickClean) {
        h->addWidget(size);
    } else {
        auto* figures = new QVBoxLayout;
        figures->setSpacing(1);
        figures->addWidget(size, 0, Qt::AlignRight);
        auto* count = new TextLabel(itemCount(m_category.items.size()), TextStyle::caption, Tone::secondary);
        count->setAlignment(Qt::AlignRight);
        figures->addWidget(count, 0, Qt::AlignRight);
        h->addLayout(figures);
    }
    auto* see = new KitButton(QStringLiteral("See Files"), ButtonStyle::standard);
    connect(see, &QAbstractButton::clicked, this, &CategoryRow::showFiles);
    h->addWidget(see);
    m_basketButton = new KitButton(basketTitle(false), ButtonStyle::standard);
    m_basketButton->setObjectName(QStringLiteral("basket.") + rawValue(m_category.id));
    m_basketButton->setMinimumWidth(104);
    connect(m_basketButton, &QAbstractButton::clicked, this, [this] { overview::toggleBasket(m_store.basket(), m_category); });
    h->addWidget(m_basketButton);

    onChanged(&store, this, [this] { refresh(); });
    refresh();
}

void CategoryRow::refresh() {
    m_basketButton->setText(basketTitle(overview::isAllInBasket(m_store.basket(), m_category)));
    m_basketButton->setEnabled(!m_store.isWorking());
    m_basketButton->updateGeometry();
}

void CategoryRow::showFiles() {
    if (m_sheet) return;
    m_sheet = new CategoryFilesSheet(m_store, m_category, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

// --- QuickCleanCard ---

QuickCleanCard::QuickCleanCard(DiskCleanupStore& store, std::vector<ScanCategory> categories,
                               std::function<void(const SidebarItem&)> openPage, QWidget* parent)
    : QWidget(parent), m_store(store), m_categories(std::move(categories)), m_openPage(std::move(openPage)) {
    setObjectName(QStringLiteral("diskCleanup.quickClean"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* trailing = new QWidget;
    auto* th = new QHBoxLayout(trailing);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(10);
    auto* total = new TextLabel(formatFileBytes(totalBytes()), TextStyle::headline);
    total->setObjectName(QStringLiteral("quickClean.total"));
    total->setFontExplicit(fixedDigits(total->font()));
    th->addWidget(total);
    m_review = new KitButton(QStringLiteral("Review & Clean…"), ButtonStyle::prominent);
    connect(m_review, &QAbstractButton::clicked, this, &QuickCleanCard::reviewAndClean);
    th->addWidget(m_review);
    v->addWidget(new DiskHeading(QStringLiteral("Quick Clean"), trailing));

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    bool first = true;
    for (const ScanCategory& c : m_categories) {
        if (c.bytes() <= 0) continue;
        if (!first) rows->addWidget(new Divider(56));
        first = false;
        rows->addWidget(new CategoryRow(store, c, CategoryRow::Kind::quickClean));
    }
    if (first) {
        auto* none = new TextLabel(QStringLiteral("No caches or logs to clear right now."), TextStyle::body, Tone::secondary);
        none->setContentsMargins(16, 16, 16, 16);
        rows->addWidget(none);
    }
    m_leftoverLine = new QWidget;
    auto* lv = new QVBoxLayout(m_leftoverLine);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    lv->addWidget(new Divider(0));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(6);
    auto* trash = new SymbolView(QStringLiteral("trash"), 11);
    trash->setTone(Tone::secondary);
    line->addWidget(trash);
    m_leftoverText = new TextLabel({}, TextStyle::caption, Tone::secondary);
    m_leftoverText->setObjectName(QStringLiteral("quickClean.leftover"));
    m_leftoverText->setFontExplicit(fixedDigits(m_leftoverText->font()));
    line->addWidget(m_leftoverText);
    line->addStretch(1);
    auto* history = new KitButton(QStringLiteral("View in History"), ButtonStyle::link);
    history->setSmall(true);
    connect(history, &QAbstractButton::clicked, this, [this] {
        if (m_openPage) m_openPage(SidebarItem::diskCleanup(DiskCleanupSection::history));
    });
    line->addWidget(history);
    lv->addLayout(line);
    rows->addWidget(m_leftoverLine);
    v->addWidget(new DiskPanel(0, list));

    auto* note = new TextLabel(QStringLiteral("Apps rebuild these as they need them, so the first launch afterwards can be slower. "
                                              "You can undo until the Trash is emptied."),
                               TextStyle::caption, Tone::secondary);
    note->setWraps(true);
    v->addWidget(note);

    onChanged(&store, this, [this] { refresh(); });
    refresh();
}

std::int64_t QuickCleanCard::totalBytes() const {
    std::int64_t sum = 0;
    for (const ScanCategory& c : m_categories) sum += c.bytes();
    return sum;
}

void QuickCleanCard::reviewAndClean() {
    std::vector<BasketItem> items;
    for (const ScanCategory& c : m_categories)
        for (const ScanItem& item : c.items) items.push_back(basketItem(c, item));
    m_store.basket().add(items);
    m_store.setReviewingBasket(true);
}

void QuickCleanCard::refresh() {
    m_review->setEnabled(totalBytes() > 0 && !m_store.isWorking());
    const std::int64_t leftover = overview::trashLeftover(m_store.history().entries(), m_categories);
    m_leftoverLine->setVisible(leftover >= 1);
    m_leftoverText->setText(formatFileBytes(leftover) + QStringLiteral(" from an earlier Quick clean is still in the Trash."));
}

// --- SuggestionsBlock ---

SuggestionsBlock::SuggestionsBlock(DiskCleanupStore& store, const std::vector<ScanCategory>& suggestions, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("diskCleanup.suggestions"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(new DiskHeading(QStringLiteral("Worth a Look")));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (suggestions.empty()) {
        auto* none = new TextLabel(QStringLiteral("Nothing else stands out."), TextStyle::body, Tone::secondary);
        none->setContentsMargins(16, 16, 16, 16);
        rows->addWidget(none);
    }
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        if (i > 0) rows->addWidget(new Divider(56));
        rows->addWidget(new CategoryRow(store, suggestions[i], CategoryRow::Kind::suggestion));
    }
    v->addWidget(new DiskPanel(0, list));
}

} // namespace vantrel
