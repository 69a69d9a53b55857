#include "tools/clipboard_history/picker/clip_picker_view.h"

#include "kit/base/clock.h"
#include "kit/base/relative_date.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/chips.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "tools/clipboard_history/engine/clip_storage.h"
#include "tools/clipboard_history/picker/clip_picker_controller.h"
#include "tools/clipboard_history/picker/clipboard_menu_items.h"
#include "tools/clipboard_history/picker/clip_preview_loader.h"
#include "tools/clipboard_history/picker/file_availability.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QGraphicsOpacityEffect>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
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
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        if (m_keepScroll && !m_scrollTimer.isActive()) bar->setValue(*m_keepScroll);
    });
    // What the user scrolls to is kept from then on.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keepScroll.reset(); });
    listColumn->addWidget(m_scroll);
    m_empty = new QWidget(m_listArea);
    new QVBoxLayout(m_empty);
    listColumn->addWidget(m_empty);
    content->addWidget(m_listArea, 1);
    // The preview column: a hairline and the 300-point pane, in a holder
    // whose width slides the column in and out.
    m_previewDivider = new QWidget(this);
    m_previewDivider->setObjectName(QStringLiteral("pickerPreviewHolder"));
    m_previewDivider->setFixedWidth(0);
    m_previewDivider->setVisible(false);
    auto* holderRow = new QHBoxLayout(m_previewDivider);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->setSpacing(0);
    auto* hairline = new QWidget(m_previewDivider);
    hairline->setFixedWidth(1);
    hairline->setAutoFillBackground(true);
    QPalette linePalette = hairline->palette();
    linePalette.setColor(QPalette::Window, separatorColor(scheme));
    hairline->setPalette(linePalette);
    holderRow->addWidget(hairline);
    m_preview = new QWidget(m_previewDivider);
    m_preview->setObjectName(QStringLiteral("pickerPreview"));
    m_preview->setFixedWidth(300);
    new QVBoxLayout(m_preview);
    holderRow->addWidget(m_preview);
    holderRow->addStretch(1);
    m_previewFade = new QGraphicsOpacityEffect(m_previewDivider);
    m_previewFade->setOpacity(0);
    m_previewDivider->setGraphicsEffect(m_previewFade);
    content->addWidget(m_previewDivider);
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

QString pinboardMenuTitle(const std::optional<QUuid>& board, const std::vector<Pinboard>& pinboards) {
    if (board)
        for (const Pinboard& p : pinboards)
            if (p.id == *board) return p.name;
    return QStringLiteral("All Pinboards");
}

std::vector<MenuEntry> pinboardMenuEntries(ClipPickerController& controller) {
    std::vector<MenuEntry> out;
    QPointer<ClipPickerController> weak(&controller);
    out.push_back(MenuEntry::button(QStringLiteral("All Pinboards"), [weak] {
        if (weak && weak->session()) weak->session()->setBoard(std::nullopt);
    }));
    out.push_back(MenuEntry::divider());
    if (!controller.store()) return out;
    for (const Pinboard& board : controller.store()->pinboards()) {
        const QUuid id = board.id;
        out.push_back(MenuEntry::button(board.name, [weak, id] {
            if (!weak || !weak->session()) return;
            weak->session()->setBoard(id);
            weak->session()->setFilter(ClipSearch::Filter::pinned);
        }));
    }
    return out;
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
        // The chip shows the session's filter; a pinboard choice leaves it as it is.
        auto* chip = new FilterChip(filterLabel(filter), std::nullopt, session->filter() == filter,
                                    [controller, filter] {
                                        if (!controller || !controller->session()) return;
                                        if (controller->session()->filter() == filter) return;
                                        controller->session()->setFilter(filter);
                                    },
                                    m_chips);
        chip->setFocusPolicy(Qt::NoFocus);
        row->addWidget(chip);
    }
    row->addStretch(1);
    auto* boards = new QToolButton(m_chips);
    boards->setObjectName(QStringLiteral("pinboardMenu"));
    boards->setText(pinboardMenuTitle(session->board(), store->pinboards()));
    boards->setFont(textFont(TextStyle::caption));
    boards->setAutoRaise(true);
    boards->setFocusPolicy(Qt::NoFocus);
    boards->setPopupMode(QToolButton::InstantPopup);
    boards->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The menu's arrow stays visible, beside the name rather than over it.
    boards->setStyleSheet(QStringLiteral("QToolButton { padding-right: 14px; border: none; } "
                                         "QToolButton::menu-indicator { subcontrol-position: right center; }"));
    auto* menu = new QMenu(boards);
    addMenuEntries(menu, pinboardMenuEntries(m_controller));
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
    // The new rows keep the list where it was, also once their height settles.
    if (!m_keepScroll) m_keepScroll = m_scroll->verticalScrollBar()->value();
    m_scroll->setWidget(rows);
    m_rows = rows;
    rows->layout()->activate();
    if (!m_scrollTimer.isActive()) m_scroll->verticalScrollBar()->setValue(*m_keepScroll);
    // Only a change of selection scrolls, and only as far as needed.
    if (session->selection != m_lastSelection) {
        m_lastSelection = session->selection;
        if (selected) scrollToSelection(selected);
    }
}

void ClipPickerView::scrollToSelection(QWidget* row) {
    // Rows have no places before the list is on screen; it opens at the top.
    if (!isVisible()) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int now = m_scrollTimer.isActive() ? m_scrollTarget : bar->value();
    const int top = row->y();
    const int bottom = row->y() + row->height();
    const int view = m_scroll->viewport()->height();
    int target = now;
    if (top < now) target = top;
    else if (bottom > now + view) target = bottom - view;
    target = std::clamp(target, 0, bar->maximum());
    if (target == bar->value() && !m_scrollTimer.isActive()) return;
    MainLoop* loop = m_controller.loop();
    if (!loop || m_controller.reduceMotion()) {
        m_scrollTimer.reset();
        m_keepScroll = target;
        bar->setValue(target);
        return;
    }
    // 0.1 s, easing out.
    const int from = bar->value();
    const double begun = loop->clock().uptime();
    m_scrollTarget = target;
    m_keepScroll = target;
    QPointer<QScrollBar> guard(bar);
    m_scrollTimer.every(*loop, 1.0 / 60.0, [this, guard, from, target, begun, loop] {
        const double t = std::clamp((loop->clock().uptime() - begun) / 0.1, 0.0, 1.0);
        const double eased = 1.0 - std::pow(1.0 - t, 3.0);
        if (guard) guard->setValue(int(std::lround(from + (target - from) * eased)));
        if (t >= 1.0) m_scrollTimer.reset();
    });
}

namespace {

// Word wrapping a run of thousands of characters without a break (a key, a
// data URL) takes Qt's layout seconds; such texts wrap anywhere instead.
void wrapFor(QTextEdit* edit, const QString& text) {
    int run = 0;
    bool long_ = false;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > 1000) {
            long_ = true;
            break;
        }
    }
    edit->setWordWrapMode(long_ ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace

void ClipPickerView::rebuildPreview() {
    ClipPickerSession* session = m_controller.session();
    const ClipItem* clip = nullptr;
    for (const ClipItem& c : session->visible())
        if (session->selection == c.id) clip = &c;
    const bool wanted = session->showsPreview && clip;
    if (wanted) {
        // Another clip, text found in a picture, or a file clip whose files
        // may have been checked since: fill the pane anew.
        const bool hasText = clip->ocrText.has_value();
        if (m_previewClip != clip->id || hasText != m_previewHadText || clip->kind == ClipItem::Kind::files) {
            m_previewClip = clip->id;
            m_previewHadText = hasText;
            fillPreview(*clip);
        }
    }
    if (wanted != m_previewWanted) {
        m_previewWanted = wanted;
        slidePreview(wanted);
    }
}

void ClipPickerView::setPreviewShown(double shown) {
    m_previewShown = shown;
    m_previewDivider->setFixedWidth(int(std::lround(301 * shown)));
    m_previewFade->setOpacity(shown);
}

void ClipPickerView::slidePreview(bool in) {
    if (in) m_previewDivider->setVisible(true);
    auto finish = [this, in] {
        if (in) return;
        m_previewDivider->setVisible(false);
        m_previewClip.reset();
        ++m_previewLoad;
    };
    MainLoop* loop = m_controller.loop();
    if (!loop || m_controller.reduceMotion()) {
        m_previewTimer.reset();
        setPreviewShown(in ? 1.0 : 0.0);
        finish();
        return;
    }
    // In from the trailing edge while fading, 0.15 s, easing out; out the same way.
    const double from = m_previewShown;
    const double target = in ? 1.0 : 0.0;
    const double begun = loop->clock().uptime();
    m_previewTimer.every(*loop, 1.0 / 60.0, [this, from, target, begun, loop, finish] {
        const double t = std::clamp((loop->clock().uptime() - begun) / 0.15, 0.0, 1.0);
        const double eased = 1.0 - std::pow(1.0 - t, 3.0);
        setPreviewShown(from + (target - from) * eased);
        if (t < 1.0) return;
        const auto done = finish; // resetting the timer drops this closure
        m_previewTimer.reset();
        done();
    });
}

void ClipPickerView::fillPreview(const ClipItem& clip) {
    ClipPickerSession* session = m_controller.session();
    ClipboardHistoryStore* store = m_controller.store();
    auto* layout = static_cast<QVBoxLayout*>(m_preview->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    const int load = ++m_previewLoad;
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* title = new TextLabel(clip.title(), TextStyle::headline);
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addWidget(new TextLabel(clip.summary(), TextStyle::caption, Tone::secondary));
    if (clip.kind == ClipItem::Kind::image) {
        // A busy indicator until the picture is read and scaled, off the main thread.
        auto* progress = new QProgressBar(m_preview);
        progress->setObjectName(QStringLiteral("previewProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(6);
        layout->addWidget(progress);
        auto* picture = new QLabel(m_preview);
        picture->setObjectName(QStringLiteral("previewImage"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setVisible(false);
        layout->addWidget(picture);
        if (clip.ocrText) {
            auto* heading = new TextLabel(QStringLiteral("Text in the image"), TextStyle::caption, Tone::secondary);
            heading->setFont(textFont(TextStyle::caption, QFont::DemiBold));
            layout->addWidget(heading);
            auto* ocr = new TextLabel(*clip.ocrText, TextStyle::callout);
            ocr->setObjectName(QStringLiteral("previewRecognisedText"));
            ocr->setWordWrap(true);
            ocr->setTextFormat(Qt::PlainText);
            ocr->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout->addWidget(ocr);
        }
    } else if (clip.kind == ClipItem::Kind::files) {
        const FileAvailability* files = session->files();
        const ColorScheme scheme = colorScheme(this);
        for (const ClipItem::FileReference& reference : clip.files) {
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
        layout->addStretch(1);
        return;
    } else {
        // The stored preview at once; the formatting or the whole text when it arrives.
        auto* text = new QTextEdit(m_preview);
        text->setObjectName(QStringLiteral("previewText"));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->viewport()->setAutoFillBackground(false);
        text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
        text->setFont(textFont(TextStyle::body));
        wrapFor(text, clip.preview);
        text->setPlainText(clip.preview);
        layout->addWidget(text, 1);
    }
    if (clip.kind == ClipItem::Kind::image) layout->addStretch(1);
    MainLoop* loop = m_controller.loop();
    if (!store || !loop) return;
    QPointer<ClipPickerView> self(this);
    QPointer<ClipPickerController> controller(&m_controller);
    ClipPreviewLoader::load(*store, clip, *loop,
                            [controller](std::function<void()> job) {
                                if (controller) controller->runInBackground(std::move(job));
                                else job();
                            },
                            [self, load](ClipPreviewData data) {
                                // A late answer for a clip no longer shown is dropped.
                                if (self && self->m_previewLoad == load) self->showLoaded(data);
                            });
}

void ClipPickerView::showLoaded(const ClipPreviewData& data) {
    if (data.image) {
        auto* progress = m_preview->findChild<QProgressBar*>(QStringLiteral("previewProgress"));
        auto* picture = m_preview->findChild<QLabel*>(QStringLiteral("previewImage"));
        if (!picture) return;
        if (progress) progress->setVisible(false);
        picture->setPixmap(QPixmap::fromImage(*data.image).scaled(276, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->setVisible(true);
        return;
    }
    auto* text = m_preview->findChild<QTextEdit*>(QStringLiteral("previewText"));
    if (!text) return;
    if (data.rich) {
        wrapFor(text, data.rich->plain());
        text->clear();
        QTextCursor cursor(text->document());
        const QFont base = textFont(TextStyle::body);
        for (const RichTextRun& run : data.rich->runs) {
            QTextCharFormat format;
            QFont font = base;
            font.setPointSizeF(run.points);
            font.setBold(run.bold);
            font.setItalic(run.italic);
            font.setUnderline(run.underline);
            font.setStrikeOut(run.strike);
            format.setFont(font);
            cursor.insertText(run.text, format);
        }
        text->moveCursor(QTextCursor::Start);
    } else if (data.text) {
        wrapFor(text, *data.text);
        text->setPlainText(*data.text);
    }
}

} // namespace vantrel
