#include "tools/disk_cleanup/disk_cleanup_page.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/cleanup_views/basket_views.h"
#include "tools/disk_cleanup/cleanup_views/done_sheet.h"
#include "tools/disk_cleanup/cleanup_views/history_view.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/explore/explore_map.h"
#include "tools/disk_cleanup/explore_views.h"
#include "tools/disk_cleanup/storage_panel.h"
#include "tools/disk_cleanup/overview_cards.h"
#include "kit/ui/notices.h"
#include "tools/disk_cleanup/scan/scan_engine.h"
#include "tools/disk_cleanup/views/disk_chrome.h"
#include "tools/disk_cleanup/views/full_disk_access_views.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSplitter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString bytesText(std::int64_t bytes) { return formatBytes(double(bytes), 1000); }

// Takes every item out of a layout; widgets leave the screen at once and are
// deleted once the event that got here is done.
void clearLayout(QLayout* layout, int keep = 0) {
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

// The overview: the storage panel, then, once a scan has finished, a warning
// about folders it couldn't open, Quick Clean and the suggestions.
class OverviewSection final : public QWidget {
public:
    OverviewSection(DiskCleanupStore& store, std::function<void(const SidebarItem&)> openPage, QWidget* parent = nullptr)
        : QWidget(parent), m_store(store), m_openPage(std::move(openPage)) {
        setObjectName(QStringLiteral("diskCleanup.overview"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 20);
        m_layout->setSpacing(20);
        m_layout->addWidget(new StoragePanel(m_store, m_openPage));
        m_cards = new QWidget;
        m_cardsLayout = new QVBoxLayout(m_cards);
        m_cardsLayout->setContentsMargins(0, 0, 0, 0);
        m_cardsLayout->setSpacing(20);
        m_layout->addWidget(m_cards);
        m_layout->addStretch(1);
        // Only a new result rebuilds the cards: basket changes are followed
        // by the rows themselves, and an open files sheet stays open.
        connect(&store.engine(), &ScanEngine::changed, this, [this] { rebuild(); });
        rebuild();
        // Shown: a scan unless one has finished already.
        store.engine().scan(false);
    }

private:
    void rebuild() {
        const auto& result = m_store.engine().result();
        if (result == m_shown) return;
        m_shown = result;
        clearLayout(m_cardsLayout);
        m_cards->setVisible(bool(result));
        if (!result) return;
        if (!result->unreadableFolders.isEmpty()) {
            auto* notice = new ToolNotice(ToolNotice::Kind::warning, overview::unreadableTitle(result->unreadableFolders),
                                          QStringLiteral("macOS asked whether Vantrel may open these folders, and it wasn't allowed. "
                                                         "Turn Vantrel on in System Settings › Privacy & Security › Files and "
                                                         "Folders, then scan again."));
            notice->setObjectName(QStringLiteral("diskCleanup.unreadable"));
            m_cardsLayout->insertWidget(0, notice);
        }
        m_cardsLayout->addWidget(new QuickCleanCard(m_store, overview::quickCleanCategories(*result), m_openPage));
        m_cardsLayout->addWidget(new SuggestionsBlock(m_store, overview::suggestions(*result)));
    }

    DiskCleanupStore& m_store;
    std::function<void(const SidebarItem&)> m_openPage;
    QVBoxLayout* m_layout;
    QWidget* m_cards;
    QVBoxLayout* m_cardsLayout;
    std::optional<ScanResult> m_shown;
};

// Explore: the storage map and the selected item's explanation beside the
// column browser (or the search results while searching).
class ExploreSection final : public QWidget {
public:
    explicit ExploreSection(DiskCleanupStore& store, QWidget* parent = nullptr) : QWidget(parent), m_store(store) {
        setObjectName(QStringLiteral("diskCleanup.explore"));
        ExploreModel& model = store.explorer();
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        auto* toolbar = new QHBoxLayout;
        toolbar->setSpacing(12);
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("explore.search"));
        m_search->setPlaceholderText(QStringLiteral("Search file names in your home folder, hidden files included"));
        m_search->setClearButtonEnabled(true);
        connect(m_search, &QLineEdit::textChanged, this, [this, &model](const QString& text) {
            model.search(text);
            refresh();
        });
        toolbar->addWidget(m_search, 1);
        auto* rescan = new KitButton(QStringLiteral("Rescan"), ButtonStyle::standard);
        rescan->setSymbol(QStringLiteral("arrow.clockwise"));
        rescan->setIconOnly(true);
        rescan->setToolTip(QStringLiteral("Measure every folder again"));
        connect(rescan, &QAbstractButton::clicked, this, [&model] {
            model.setSizes({});
            model.refresh();
        });
        toolbar->addWidget(rescan);
        v->addLayout(toolbar);

        auto* body = new QHBoxLayout;
        body->setSpacing(12);
        auto* left = new QVBoxLayout;
        auto* map = new ExploreMapView(model);
        map->setFixedSize(280, 236);
        left->addWidget(map);
        m_detail = new QWidget;
        m_detail->setObjectName(QStringLiteral("explore.detail"));
        m_detail->setFixedWidth(280);
        new QVBoxLayout(m_detail);
        left->addWidget(m_detail, 1);
        body->addLayout(left);
        m_columns = new QWidget;
        m_columnsLayout = new QHBoxLayout(m_columns);
        m_columnsLayout->setContentsMargins(0, 0, 0, 0);
        m_columnsLayout->setSpacing(0);
        m_columnsLayout->addStretch(1);
        m_strip = new QScrollArea;
        m_strip->setObjectName(QStringLiteral("explore.strip"));
        m_strip->setWidgetResizable(true);
        m_strip->setWidget(m_columns);
        m_strip->setFrameShape(QFrame::NoFrame);
        m_strip->setMinimumHeight(360);
        m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body->addWidget(m_strip, 1);
        m_results = new SearchResultsView(store);
        m_results->hide();
        body->addWidget(m_results, 1);
        v->addLayout(body, 1);

        onChanged(&model, this, [this] { refresh(); });
        onChanged(&store, this, [this] { refresh(); });
        if (const auto& result = store.engine().result()) model.adopt(*result);
        if (model.columns().empty()) model.openColumn(model.root());
        refresh();
    }

private:
    void refresh() {
        ExploreModel& model = m_store.explorer();
        const QString query = m_search->text();
        const bool searching = !query.trimmed().isEmpty();
        m_results->setVisible(searching);
        m_strip->setVisible(!searching);
        if (searching) {
            m_results->refresh(query);
        } else {
            const int count = int(model.columns().size());
            const bool grew = count != int(m_columnViews.size());
            // Columns are kept while their place holds the same folder; the rest are made anew.
            while (int(m_columnViews.size()) > count) {
                QWidget* view = m_columnViews.back();
                m_columnViews.pop_back();
                view->hide();
                view->setParent(nullptr);
                view->deleteLater();
            }
            for (int i = 0; i < count; ++i) {
                if (i < int(m_columnViews.size())) {
                    m_columnViews[std::size_t(i)]->refresh();
                    continue;
                }
                auto* view = new ExploreColumnView(m_store, i);
                m_columnsLayout->insertWidget(i, view);
                m_columnViews.push_back(view);
            }
            if (grew && count > 0) {
                QPointer<QScrollArea> strip = m_strip;
                QTimer::singleShot(0, this, [strip] {
                    if (strip) strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
                });
            }
        }
        showDetail();
    }

    void showDetail() {
        ExploreModel& model = m_store.explorer();
        QLayout* layout = m_detail->layout();
        clearLayout(layout);
        auto* v = static_cast<QVBoxLayout*>(layout);
        v->setContentsMargins(8, 12, 8, 8);
        v->setSpacing(12);
        if (!model.selectedEntry()) {
            v->addStretch(1);
            auto* title = new TextLabel(QStringLiteral("Select a file or folder"));
            title->setTextStyle(TextStyle::body, QFont::Medium);
            title->setAlignment(Qt::AlignCenter);
            v->addWidget(title);
            auto* hint = new TextLabel(QStringLiteral("Vantrel explains what it is and whether it's safe to clear."), TextStyle::caption,
                                       Tone::secondary);
            hint->setWraps(true);
            hint->setAlignment(Qt::AlignCenter);
            v->addWidget(hint);
            v->addStretch(1);
            return;
        }
        const ExploreEntry entry = *model.selectedEntry();
        const FolderExplanation e = model.explanation(entry);

        auto* header = new QVBoxLayout;
        header->setSpacing(2);
        auto* name = new TextLabel(entry.name, TextStyle::headline);
        name->setMaximumLines(2);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        header->addWidget(name);
        QString folder = QFileInfo(entry.id).path();
        const QString home = model.root().toLocalFile();
        if (folder == home || folder.startsWith(home + QLatin1Char('/'))) folder = QLatin1Char('~') + folder.mid(home.size());
        auto* location = new TextLabel(folder, TextStyle::caption, Tone::secondary);
        location->setMaximumLines(2);
        location->setTextInteractionFlags(Qt::TextSelectableByMouse);
        header->addWidget(location);
        v->addLayout(header);

        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const auto bytes = model.bytes(entry);
        if (bytes) {
            auto* size = new TextLabel(bytesText(*bytes), TextStyle::title3);
            size->setTextStyle(TextStyle::title3, QFont::DemiBold);
            row->addWidget(size);
        } else if (model.isUnreadable(entry)) {
            auto* lock = new SymbolView(QStringLiteral("lock"), 13);
            lock->setTone(Tone::secondary);
            row->addWidget(lock);
            row->addWidget(new TextLabel(QStringLiteral("Can't read this folder"), TextStyle::body, Tone::secondary));
        } else {
            row->addWidget(new TextLabel(QStringLiteral("Measuring…"), TextStyle::body, Tone::secondary));
        }
        row->addStretch(1);
        row->addWidget(new SafetyPill(e.safety));
        v->addLayout(row);

        auto* title = new TextLabel(e.title);
        title->setTextStyle(TextStyle::body, QFont::DemiBold);
        if (e.isDeveloper) title->setColor(DynamicColor::fixed(QColor(125, 76, 219)));
        v->addWidget(title);
        auto* detail = new TextLabel(e.detail, TextStyle::callout, Tone::secondary);
        detail->setWraps(true);
        v->addWidget(detail);

        CleanupBasket& basket = m_store.basket();
        const bool inBasket = !basket.paths().isEmpty() && basket.covers(basket.canonicalPath(entry.url));
        KitButton* basketButton = nullptr;
        if (inBasket) {
            basketButton = new KitButton(QStringLiteral("Remove from Basket"), ButtonStyle::standard);
            connect(basketButton, &QAbstractButton::clicked, this, [this, url = entry.url] { m_store.basket().remove({url}); });
        } else if (e.safety == Safety::keep) {
            basketButton = new KitButton(QStringLiteral("Add to Basket"), ButtonStyle::standard);
            basketButton->setEnabled(false);
        } else {
            basketButton = new KitButton(QStringLiteral("Add to Basket"), ButtonStyle::prominent);
            basketButton->setEnabled(bytes.has_value() && !m_store.isWorking());
            connect(basketButton, &QAbstractButton::clicked, this, [this, entry, e, size = bytes.value_or(0)] {
                BasketItem item;
                item.url = entry.url;
                item.bytes = size;
                item.source = QStringLiteral("explore");
                item.group = e.title;
                item.reason = e.detail;
                item.permission = m_store.explainer().permission(entry.id);
                m_store.basket().add(item);
            });
        }
        basketButton->setSymbol(QStringLiteral("basket"));
        auto* actions = new QVBoxLayout;
        actions->setSpacing(8);
        actions->addWidget(basketButton, 0, Qt::AlignLeft);
        auto* reveal = new KitButton(QStringLiteral("Show in Finder"), ButtonStyle::standard);
        reveal->setSymbol(QStringLiteral("magnifyingglass"));
        connect(reveal, &QAbstractButton::clicked, this, [this, url = entry.url] { m_store.revealInFileViewer(url); });
        actions->addWidget(reveal, 0, Qt::AlignLeft);
        if (!model.currentQuery().isEmpty()) {
            auto* browse = new KitButton(QStringLiteral("Show in Browser"), ButtonStyle::standard);
            browse->setSymbol(QStringLiteral("rectangle.split.3x1"));
            connect(browse, &QAbstractButton::clicked, this, [this, entry] {
                m_search->clear();
                m_store.explorer().reveal(entry);
            });
            actions->addWidget(browse, 0, Qt::AlignLeft);
        }
        v->addLayout(actions);
        if (e.safety == Safety::keep)
            v->addWidget(new TextLabel(QStringLiteral("Vantrel keeps this. Add to Basket is turned off."), TextStyle::caption, Tone::secondary));
        v->addStretch(1);
    }

    DiskCleanupStore& m_store;
    QLineEdit* m_search;
    QWidget* m_detail;
    QWidget* m_columns;
    QHBoxLayout* m_columnsLayout;
    QScrollArea* m_strip;
    SearchResultsView* m_results;
    std::vector<ExploreColumnView*> m_columnViews;
};

} // namespace

DiskCleanupPage::Gate DiskCleanupPage::gateFor(std::optional<DiskCleanupSection> section, bool hasFullDiskAccess, bool homeOnly) {
    const bool gated = !section || *section == DiskCleanupSection::explore || *section == DiskCleanupSection::duplicates ||
                       *section == DiskCleanupSection::apps || *section == DiskCleanupSection::home;
    if (hasFullDiskAccess || !gated) return Gate::section;
    if (!homeOnly) return Gate::accessPage;
    const bool overview = !section || *section == DiskCleanupSection::home;
    return overview ? Gate::section : Gate::sectionWithBanner;
}

DiskCleanupPage::DiskCleanupPage(DiskCleanupStore& store, const SidebarItem& item, std::function<void(const SidebarItem&)> openPage,
                                 QWidget* parent)
    : QWidget(parent), m_store(store), m_openPage(std::move(openPage)) {
    setObjectName(QStringLiteral("diskCleanup.page"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(look::pageInsetH, look::pageInsetV, look::pageInsetH, look::pageInsetV);
    m_layout->setSpacing(14);
    m_section = item.section();
    if (m_section == DiskCleanupSection::home) m_section.reset();
    onChanged(&store, this, [this] {
        if (m_store.isReviewingBasket()) reviewBasket();
        showDoneSheet();
        const Gate gate = gateFor(m_section, m_store.hasFullDiskAccess(), m_store.homeOnly());
        if (gate != m_shownGate) rebuild();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) m_store.refreshFullDiskAccess();
        });
    }
    store.refreshFullDiskAccess();
    rebuild();
}

bool DiskCleanupPage::show(const SidebarItem& item) {
    if (item.kind() == SidebarItem::Kind::tool && item.toolID() == ToolID::diskCleanup) {
        m_section.reset();
    } else if (item.kind() == SidebarItem::Kind::diskCleanup && DiskCleanupStore::offeredSections().count(*item.section())) {
        m_section = item.section();
    } else if (item.section() == DiskCleanupSection::home) {
        m_section.reset();
    } else {
        return false;
    }
    rebuild();
    return true;
}

void DiskCleanupPage::rebuild() {
    clearLayout(m_layout);
    auto* title = new TextLabel(QStringLiteral("Disk Cleanup"), TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::DemiBold);
    m_layout->addWidget(title);
    m_layout->addWidget(new DiskCleanupTabBar(m_section, DiskCleanupStore::offeredSections(), m_openPage));
    m_shownGate = gateFor(m_section, m_store.hasFullDiskAccess(), m_store.homeOnly());
    DiskCleanupStore* store = &m_store;
    Binding<bool> homeOnly{[store] { return store->homeOnly(); }, [store](bool on) { store->setHomeOnly(on); }, store};
    if (m_shownGate == Gate::accessPage) {
        m_layout->addWidget(new FullDiskAccessView(homeOnly, fullDiskAccessSteps(), [store] { store->openFullDiskAccessSettings(); }), 1);
        return;
    }
    if (m_shownGate == Gate::sectionWithBanner) m_layout->addWidget(new LimitedAccessBanner(homeOnly));
    if (m_section == DiskCleanupSection::explore) {
        m_layout->addWidget(new ExploreSection(m_store), 1);
        m_layout->addWidget(basketBar());
    } else if (m_section == DiskCleanupSection::history) {
        m_layout->addWidget(new HistoryView(m_store), 1);
        m_layout->addWidget(basketBar());
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* overview = new OverviewSection(m_store, m_openPage);
        scroll->setWidget(overview);
        m_layout->addWidget(scroll, 1);
        m_layout->addWidget(basketBar());
    }
}

QWidget* DiskCleanupPage::basketBar() {
    auto* bar = new BasketBar(m_store, [this] { reviewBasket(); }, [this] { m_store.moveToTrash(m_store.basket().items()); });
    auto follow = [this, bar] { bar->setVisible(!m_store.basket().items().empty() || m_store.isWorking()); };
    onChanged(&m_store, bar, follow);
    follow();
    return bar;
}

void DiskCleanupPage::reviewBasket() {
    if (m_sheet) return;
    auto* sheet = new BasketReviewSheet(m_store, this);
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DiskCleanupStore* store = &m_store;
    connect(sheet, &QDialog::finished, this, [store] { store->setReviewingBasket(false); });
    m_store.setReviewingBasket(true);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void DiskCleanupPage::showDoneSheet() {
    const auto& report = m_store.doneReport();
    if (!report || m_doneSheet) return;
    // A review sheet still closing gives way to this one.
    if (m_sheet) m_sheet->close();
    auto* sheet = new CleanupDoneSheet(m_store, {report->entryID, report->failures}, systemConfirm(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    DiskCleanupStore* store = &m_store;
    connect(sheet, &QDialog::finished, this, [store] { store->clearDoneReport(); });
    m_doneSheet = sheet;
    sheet->open();
}

} // namespace vantrel
