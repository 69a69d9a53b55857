#include "tools/clipboard_history/picker/clip_picker_view.h"

#include "kit/base/relative_date.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/chips.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "tools/clipboard_history/engine/clip_storage.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/clipboard_menu_items.h"
#include "tools/clipboard_history/picker/file_availability.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QCache>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLabel* symbolLabel(const QString& symbol, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(symbol, points, color, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(int(points) + 2, int(points) + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString clipDetailLine(const ClipItem& clip, const ClipboardSettings& settings, const FileAvailability* files,
                       const AppLookup* apps, const QDateTime& now) {
    QStringList parts{clip.summary()};
    if (clip.kind == ClipItem::Kind::image) {
        if (clip.ocrState == ClipItem::OCRState::done && clip.ocrText) parts << QStringLiteral("Has text");
        else if (clip.ocrState == ClipItem::OCRState::pending) parts << QStringLiteral("Reading text\u2026");
    }
    if (clip.kind == ClipItem::Kind::files && files) {
        const FileAvailability::Overall overall = files->overall(clip);
        if (overall == FileAvailability::Overall::someMissing) parts << QStringLiteral("Some missing");
        else if (overall == FileAvailability::Overall::allMissing) parts << QStringLiteral("Missing");
    }
    if (settings.showsSourceApp && clip.sourceBundleID)
        parts << (apps ? appDisplayName(*apps, *clip.sourceBundleID) : *clip.sourceBundleID);
    parts << relativeDateText(clip.date, now);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString clipAccessibilityText(const ClipItem& clip, const std::vector<Pinboard>& pinboards, bool isMarked,
                              const QDateTime& now) {
    static const char* const kinds[] = {"Text", "Rich Text", "Link", "Image", "Files"};
    QString kind;
    switch (clip.kind) {
    case ClipItem::Kind::text: kind = QString::fromLatin1(kinds[0]); break;
    case ClipItem::Kind::richText: kind = QString::fromLatin1(kinds[1]); break;
    case ClipItem::Kind::link: kind = QString::fromLatin1(kinds[2]); break;
    case ClipItem::Kind::image: kind = QString::fromLatin1(kinds[3]); break;
    case ClipItem::Kind::files: kind = QString::fromLatin1(kinds[4]); break;
    }
    QStringList parts{kind, clip.title(), relativeDateText(clip.date, now)};
    if (clip.pinboardID)
        for (const Pinboard& board : pinboards)
            if (board.id == *clip.pinboardID) parts << QStringLiteral("pinned in ") + board.name;
    if (isMarked) parts << QStringLiteral("chosen");
    return parts.join(QStringLiteral(", "));
}

void addMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::divider) {
            menu->addSeparator();
        } else if (entry.kind == MenuEntry::Kind::submenu) {
            addMenuEntries(menu->addMenu(entry.title), entry.children);
        } else {
            QAction* action = menu->addAction(entry.title);
            action->setEnabled(entry.enabled);
            auto run = entry.run;
            QObject::connect(action, &QAction::triggered, action, [run] { if (run) run(); });
        }
    }
}

namespace {

// Takes a widget out at once; it is deleted once the event in hand is over.
void discard(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), separatorColor(colorScheme(this))); }
};

// The square at the start of a row: the image's thumbnail, the first file's
// icon, or the kind's symbol.
class ClipIcon final : public QWidget {
public:
    ClipIcon(const ClipItem& clip, const QString& itemFolder, const FileAvailability* files, const AppLookup* apps,
             double size, QWidget* parent)
        : QWidget(parent), m_kind(clip.kind), m_size(size) {
        setObjectName(QStringLiteral("clipIcon"));
        setFixedSize(int(size), int(size));
        if (clip.kind == ClipItem::Kind::image) loadThumbnail(clip.id, itemFolder);
        if (clip.kind == ClipItem::Kind::files && !clip.files.empty() && files) {
            const FileAvailability::State state = files->state(clip.files.front());
            if (state.kind == FileAvailability::State::Kind::available && apps) {
                m_image = cachedFileIcon(*apps, state.path);
            } else if (state.kind == FileAvailability::State::Kind::checking) {
                // Judged by the name alone: the file hasn't been looked at yet.
                const QMimeType type = QMimeDatabase().mimeTypeForFile(clip.files.front().path, QMimeDatabase::MatchExtension);
                QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
                if (!icon.isNull()) m_image = icon.pixmap(64, 64).toImage();
            }
            m_fit = true;
        }
    }
    bool showsPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        p.setClipPath(clip);
        if (!m_image.isNull()) {
            QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), m_fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), scaled);
            target.moveCenter(QRectF(rect()).center());
            p.drawImage(target, m_image);
            return;
        }
        const ColorScheme scheme = colorScheme(this);
        p.fillRect(rect(), fillColor(FillLevel::quaternary, scheme));
        const double points = m_size * 0.42;
        const qreal ratio = devicePixelRatioF();
        const QPixmap symbol = symbolPixmap(iconSymbol(m_kind), points, toneColor(Tone::secondary, scheme), ratio);
        const QSizeF logical = QSizeF(symbol.size()) / ratio;
        p.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), symbol);
    }

private:
    static QString iconSymbol(ClipItem::Kind kind) {
        switch (kind) {
        case ClipItem::Kind::text: return QStringLiteral("text.alignleft");
        case ClipItem::Kind::richText: return QStringLiteral("textformat");
        case ClipItem::Kind::link: return QStringLiteral("link");
        case ClipItem::Kind::image: return QStringLiteral("photo");
        case ClipItem::Kind::files: return QStringLiteral("doc.on.doc");
        }
        return {};
    }
    // Reads the small "thumb.png" off the main thread; decoded ones are kept for the run.
    void loadThumbnail(const QUuid& id, const QString& folder) {
        static QCache<QUuid, QImage> cache(4000);
        if (QImage* hit = cache.object(id)) {
            m_image = *hit;
            return;
        }
        QPointer<ClipIcon> self(this);
        const QString path = folder + QStringLiteral("/thumb.png");
        QThreadPool::globalInstance()->start([self, id, path] {
            QImage image = QImageReader(path).read();
            QMetaObject::invokeMethod(qApp, [self, id, image] {
                if (image.isNull()) return;
                cache.insert(id, new QImage(image));
                if (self) {
                    self->m_image = image;
                    self->update();
                }
            });
        });
    }

    ClipItem::Kind m_kind;
    double m_size;
    QImage m_image;
    bool m_fit = false;
};

// One clip: its icon, title and detail line, the chosen mark and quick number.
class ClipRow final : public QWidget {
public:
    ClipRow(const ClipItem& clip, std::optional<int> number, bool selected, bool marked, ClipPickerController& controller,
            QWidget* parent)
        : QWidget(parent), m_id(clip.id), m_selected(selected), m_controller(controller) {
        setObjectName(QStringLiteral("clipRow"));
        setAttribute(Qt::WA_Hover);
        ClipboardHistoryStore* store = controller.store();
        setAccessibleName(clipAccessibilityText(clip, store->pinboards(), marked, controller.now()));
        const FileAvailability* files = controller.session() ? controller.session()->files() : nullptr;
        const AppLookup* apps = controller.apps();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        row->addWidget(new ClipIcon(clip, store->storage().itemFolder(clip.id), files, apps, 36, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const bool allMissing = clip.kind == ClipItem::Kind::files && files &&
                                files->overall(clip) == FileAvailability::Overall::allMissing;
        auto* title = new TextLabel(clip.title().isEmpty() ? QStringLiteral(" ") : clip.title(), TextStyle::body,
                                    allMissing ? Tone::secondary : Tone::primary);
        title->setObjectName(QStringLiteral("clipTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setMinimumWidth(10);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        auto* details = new QHBoxLayout;
        details->setSpacing(4);
        auto* detail = new TextLabel(clipDetailLine(clip, store->settings(), files, apps, controller.now()),
                                     TextStyle::caption, Tone::secondary);
        detail->setObjectName(QStringLiteral("clipDetail"));
        detail->setTextFormat(Qt::PlainText);
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        details->addWidget(detail, 1);
        if (clip.pinboardID)
            for (const Pinboard& board : store->pinboards())
                if (board.id == *clip.pinboardID) {
                    details->addWidget(symbolLabel(QStringLiteral("pin.fill"), 10, toneColor(Tone::secondary, colorScheme(this)), this));
                    auto* name = new TextLabel(board.name, TextStyle::caption, Tone::secondary);
                    name->setObjectName(QStringLiteral("clipPinboard"));
                    details->addWidget(name);
                }
        texts->addLayout(details);
        row->addLayout(texts, 1);
        row->addSpacing(6);
        if (marked) row->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 16, rgbColor(0x0A84FF), this));
        if (number) {
            auto* hint = new TextLabel(QStringLiteral("\u2318") + QString::number(*number), TextStyle::caption, Tone::tertiary);
            row->addWidget(hint);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool hovered = underMouse();
        if (!m_selected && !hovered) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        QColor fill = m_selected ? rgbColor(0x0A84FF) : toneColor(Tone::primary, scheme);
        fill.setAlphaF(m_selected ? 0.22 : 0.06);
        p.setPen(m_selected ? QPen(rgbColor(0x0A84FF), 1.5) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mousePressEvent(QMouseEvent* event) override {
        ClipPickerSession* session = m_controller.session();
        if (!session || event->button() != Qt::LeftButton) return;
        if (event->modifiers() & Qt::ControlModifier) {
            if (session->selection && session->marked.isEmpty()) session->marked.insert(*session->selection);
            if (session->marked.contains(m_id)) session->marked.remove(m_id);
            else session->marked.insert(m_id);
        } else {
            session->marked.clear();
        }
        session->selection = m_id;
        session->notify();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        ClipboardHistoryStore* store = m_controller.store();
        if (!store) return;
        for (const ClipItem& clip : store->items())
            if (clip.id == m_id) {
                QMenu menu;
                addMenuEntries(&menu, m_controller.contextMenu(clip));
                menu.exec(event->globalPos());
                return;
            }
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        m_controller.deliver(ClipboardHistoryStore::Delivery::paste, {m_id});
    }

private:
    QUuid m_id;
    bool m_selected;
    ClipPickerController& m_controller;
};

} // namespace

ClipPickerView::ClipPickerView(ClipPickerController& controller, std::function<bool()> canPostEvents,
                               std::function<void()> allowDirectPaste, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_canPost(std::move(canPostEvents)),
      m_allowDirectPaste(std::move(allowDirectPaste)) {
    setObjectName(QStringLiteral("clipPickerView"));
    setAttribute(Qt::WA_TranslucentBackground);
    const ColorScheme scheme = colorScheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 12, 12, 12);
    headerColumn->setSpacing(8);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 16, toneColor(Tone::secondary, scheme), header));
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search clipboard history"));
    m_search->setAccessibleName(QStringLiteral("Search clipboard history"));
    m_search->setFrame(false);
    m_search->setFont(textFont(TextStyle::title3));
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    searchRow->addWidget(m_search, 1);
    auto* paused = new QWidget(header);
    auto* pausedRow = new QHBoxLayout(paused);
    pausedRow->setContentsMargins(0, 0, 0, 0);
    pausedRow->setSpacing(3);
    pausedRow->addWidget(symbolLabel(QStringLiteral("pause.circle"), 12, rgbColor(0xFF9F0A), paused));
    auto* pausedText = new TextLabel(QStringLiteral("Paused"), TextStyle::caption);
    pausedText->setStyleSheet(QStringLiteral("color: #FF9F0A;"));
    pausedRow->addWidget(pausedText);
    m_paused = paused;
    searchRow->addWidget(paused);
    auto* more = new QToolButton(header);
    more->setObjectName(QStringLiteral("pickerMore"));
    more->setAccessibleName(QStringLiteral("More"));
    more->setAutoRaise(true);
    more->setIcon(QIcon(symbolPixmap(QStringLiteral("ellipsis.circle"), 18, toneColor(Tone::secondary, scheme), devicePixelRatioF())));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(more);
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        ClipboardHistoryStore* store = m_controller.store();
        if (!store) return;
        if (store->isPaused()) {
            QPointer<ClipboardHistoryStore> s(store);
            menu->addAction(QStringLiteral("Resume"), menu, [s] { if (s) s->resume(); });
        } else {
            addMenuEntries(menu->addMenu(QStringLiteral("Pause")), pauseMenuItems(*store));
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("Clear History\u2026"), menu, [this] { m_controller.clearHistory(); });
    });
    more->setMenu(menu);
    searchRow->addWidget(more);
    headerColumn->addLayout(searchRow);
    m_chips = new QWidget(header);
    new QHBoxLayout(m_chips);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    m_chips->layout()->setSpacing(6);
    headerColumn->addWidget(m_chips);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    auto* content = new QHBoxLayout;
    content->setSpacing(0);
    m_listArea = new QWidget(this);
    auto* listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_listArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    listColumn->addWidget(m_scroll);
    m_empty = new QWidget(m_listArea);
    new QVBoxLayout(m_empty);
    listColumn->addWidget(m_empty);
    content->addWidget(m_listArea, 1);
    m_preview = new QWidget(this);
    m_preview->setObjectName(QStringLiteral("pickerPreview"));
    m_preview->setFixedWidth(300);
    new QVBoxLayout(m_preview);
    content->addWidget(m_preview);
    column->addLayout(content, 1);
    column->addWidget(new Divider(this));

    m_footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(12, 7, 12, 7);
    footerRow->setSpacing(14);
    m_footerText = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_footerText->setObjectName(QStringLiteral("pickerFooter"));
    m_footerText->setTextFormat(Qt::PlainText);
    footerRow->addWidget(m_footerText);
    footerRow->addStretch(1);
    auto* allow = new KitButton(QStringLiteral("Allow Direct Paste\u2026"), ButtonStyle::link, m_footer);
    allow->setObjectName(QStringLiteral("allowDirectPaste"));
    connect(allow, &QPushButton::clicked, this, [this] { if (m_allowDirectPaste) m_allowDirectPaste(); });
    m_allow = allow;
    footerRow->addWidget(allow);
    column->addWidget(m_footer);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (auto* session = m_controller.session()) session->setQuery(text);
    });
    connect(&m_controller, &ClipPickerController::changed, this, &ClipPickerView::refresh);
    if (ClipboardHistoryStore* store = m_controller.store())
        connect(store, &ClipboardHistoryStore::changed, this, &ClipPickerView::refresh);
    refresh();
    m_search->setFocus();
}

void ClipPickerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, windowBackgroundColor(scheme));
    p.setPen(QPen(separatorColor(scheme), 1));
    p.drawPath(path);
}

void ClipPickerView::refresh() {
    ClipPickerSession* session = m_controller.session();
    ClipboardHistoryStore* store = m_controller.store();
    if (!session || !store) return;
    if (m_search->text() != session->query()) m_search->setText(session->query());
    m_paused->setVisible(store->isPaused());
    rebuildChips();
    rebuildRows();
    rebuildPreview();
    m_footerText->setText(footerText());
    m_footerText->setStyleSheet(session->message ? QStringLiteral("color: #FF9F0A;") : QString());
    m_allow->setVisible(store->settings().pastesDirectly && m_canPost && !m_canPost());
}

QString ClipPickerView::footerText() const {
    ClipPickerSession* session = m_controller.session();
    if (!session) return {};
    if (session->message) return *session->message;
    if (session->marked.size() < 2)
        return QStringLiteral("\u21A9 Paste    \u21E7\u21A9 Plain Text    \u2318\u21A9 Copy    \u2318Y Preview    "
                              "\u2318P Pin    \u21E7\u2318P Next Board    \u21E5 Filter");
    return QString::number(session->marked.size()) + QStringLiteral(" chosen \u00B7 \u21E7\u2318C Copy Combined Text");
}

void ClipPickerView::rebuildChips() {
    ClipPickerSession* session = m_controller.session();
    ClipboardHistoryStore* store = m_controller.store();
    auto* row = static_cast<QHBoxLayout*>(m_chips->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    for (ClipSearch::Filter filter : ClipSearch::kAllFilters) {
        QPointer<ClipPickerController> controller(&m_controller);
        auto* chip = new FilterChip(filterLabel(filter), std::nullopt, session->filter() == filter && !session->board(),
                                    [controller, filter] {
                                        if (!controller || !controller->session()) return;
                                        controller->session()->setBoard(std::nullopt);
                                        controller->session()->setFilter(filter);
                                    },
                                    m_chips);
        chip->setFocusPolicy(Qt::NoFocus);
        row->addWidget(chip);
    }
    row->addStretch(1);
    auto* boards = new QToolButton(m_chips);
    boards->setObjectName(QStringLiteral("pinboardMenu"));
    QString title = QStringLiteral("Pinboards");
    for (const Pinboard& board : store->pinboards())
        if (session->board() == board.id) title = board.name;
    boards->setText(title);
    boards->setAutoRaise(true);
    boards->setFocusPolicy(Qt::NoFocus);
    boards->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(boards);
    for (const Pinboard& board : store->pinboards()) {
        QPointer<ClipPickerController> controller(&m_controller);
        const QUuid id = board.id;
        menu->addAction(board.name, menu, [controller, id] {
            if (!controller || !controller->session()) return;
            controller->session()->setBoard(id);
            controller->session()->setFilter(ClipSearch::Filter::pinned);
        });
    }
    boards->setMenu(menu);
    row->addWidget(boards);
}

void ClipPickerView::rebuildRows() {
    ClipPickerSession* session = m_controller.session();
    ClipboardHistoryStore* store = m_controller.store();
    const bool empty = session->visible().empty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    if (empty) {
        // A fresh panel each time: nothing of an earlier state stays behind.
        for (QWidget* old : m_empty->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) discard(old);
        auto* panel = new QWidget(m_empty);
        m_empty->layout()->addWidget(panel);
        auto* layout = new QVBoxLayout(panel);
        std::optional<QString> boardName;
        for (const Pinboard& board : store->pinboards())
            if (session->board() == board.id) boardName = board.name;
        const auto state = ClipPickerEmptyState::make(store->items().empty(), store->isActive(), session->query(),
                                                      session->filter(), boardName);
        layout->addStretch(1);
        auto* symbol = symbolLabel(state.symbol, 34, toneColor(Tone::tertiary, colorScheme(this)), panel);
        symbol->setFixedSize(44, 44);
        layout->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* title = new TextLabel(state.title, TextStyle::title3);
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setFont(textFont(TextStyle::title3, QFont::DemiBold));
        layout->addWidget(title, 0, Qt::AlignHCenter);
        auto* message = new TextLabel(state.message, TextStyle::callout, Tone::secondary);
        message->setObjectName(QStringLiteral("emptyMessage"));
        layout->addWidget(message, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return;
    }
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    QWidget* selected = nullptr;
    for (const ClipItem& clip : session->visible()) {
        std::optional<int> number;
        if (store->settings().showsNumbers && session->list().numbers.contains(clip.id))
            number = session->list().numbers.value(clip.id);
        const bool isSelected = session->selection == clip.id;
        auto* row = new ClipRow(clip, number, isSelected, session->marked.contains(clip.id), m_controller, rows);
        if (isSelected) selected = row;
        column->addWidget(row);
    }
    column->addStretch(1);
    m_scroll->setWidget(rows);
    m_rows = rows;
    if (selected) m_scroll->ensureWidgetVisible(selected, 0, 0);
}

void ClipPickerView::rebuildPreview() {
    ClipPickerSession* session = m_controller.session();
    ClipboardHistoryStore* store = m_controller.store();
    auto* layout = static_cast<QVBoxLayout*>(m_preview->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    const ClipItem* clip = nullptr;
    for (const ClipItem& c : session->visible())
        if (session->selection == c.id) clip = &c;
    m_preview->setVisible(session->showsPreview && clip);
    if (!session->showsPreview || !clip) return;
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto* title = new TextLabel(clip->title(), TextStyle::headline);
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addWidget(new TextLabel(clip->summary(), TextStyle::caption, Tone::secondary));
    if (clip->kind == ClipItem::Kind::image) {
        auto* picture = new QLabel(m_preview);
        picture->setObjectName(QStringLiteral("previewImage"));
        picture->setMinimumHeight(180);
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture);
        // The thumbnail is read off the main thread.
        const QString path = store->storage().itemFolder(clip->id) + QStringLiteral("/thumb.png");
        QPointer<QLabel> target(picture);
        QThreadPool::globalInstance()->start([path, target] {
            QImage image = QImageReader(path).read();
            QMetaObject::invokeMethod(qApp, [target, image] {
                if (target && !image.isNull()) target->setPixmap(QPixmap::fromImage(image).scaledToWidth(270, Qt::SmoothTransformation));
            });
        });
    } else if (clip->kind == ClipItem::Kind::files) {
        const FileAvailability* files = session->files();
        const ColorScheme scheme = colorScheme(this);
        for (const ClipItem::FileReference& reference : clip->files) {
            const bool missing = files && files->state(reference).kind == FileAvailability::State::Kind::missing;
            auto* entry = new QWidget(m_preview);
            entry->setObjectName(QStringLiteral("previewFile"));
            auto* line = new QHBoxLayout(entry);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            line->addWidget(symbolLabel(missing ? QStringLiteral("questionmark.folder") : QStringLiteral("doc"), 16,
                                        toneColor(Tone::secondary, scheme), entry),
                            0, Qt::AlignTop);
            auto* names = new QVBoxLayout;
            names->setSpacing(1);
            auto* name = new TextLabel(QFileInfo(reference.path).fileName(), TextStyle::body);
            name->setTextFormat(Qt::PlainText);
            names->addWidget(name);
            auto* where = new TextLabel(missing ? QStringLiteral("Missing or on a disk that isn't connected") : reference.path,
                                        TextStyle::caption, Tone::secondary);
            where->setObjectName(QStringLiteral("previewFileWhere"));
            where->setTextFormat(Qt::PlainText);
            where->setWordWrap(true);
            if (missing) where->setStyleSheet(QStringLiteral("color: #FF9F0A;"));
            names->addWidget(where);
            line->addLayout(names, 1);
            layout->addWidget(entry);
        }
    } else {
        auto* text = new TextLabel(clip->preview.left(3000), TextStyle::body);
        text->setObjectName(QStringLiteral("previewText"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        layout->addWidget(text);
    }
    if (clip->ocrText) {
        auto* ocr = new TextLabel(QStringLiteral("Text in image: ") + *clip->ocrText, TextStyle::caption, Tone::secondary);
        ocr->setWordWrap(true);
        layout->addWidget(ocr);
    }
    layout->addStretch(1);
}

} // namespace vantrel
