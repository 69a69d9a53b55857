#include "tools/clipboard_history/page/clipboard_sample_view.h"

#include "kit/ui/chips.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/page/clipboard_page_state.h"
#include "tools/clipboard_history/page/clipboard_sample.h"
#include "tools/clipboard_history/picker/clip_picker_session.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLabel* symbolBox(const QString& symbol, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(symbol, points, color, parent ? parent->devicePixelRatioF() : 1.0));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Out of the tree at once; deleted once the event in hand (maybe its own click) is over.
void discard(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QString kindSymbol(ClipItem::Kind kind) {
    switch (kind) {
    case ClipItem::Kind::text: return QStringLiteral("text.alignleft");
    case ClipItem::Kind::richText: return QStringLiteral("textformat");
    case ClipItem::Kind::link: return QStringLiteral("link");
    case ClipItem::Kind::image: return QStringLiteral("photo");
    case ClipItem::Kind::files: return QStringLiteral("doc.on.doc");
    }
    return {};
}

// The gradient the sample panel floats on, like a desktop behind the real one.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(39, 54, 79));
        gradient.setColorAt(1, QColor(103, 117, 139));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 11, 11);
        p.fillPath(path, gradient);
    }
};

class Panel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, windowBackgroundColor(scheme));
        p.setPen(QPen(separatorColor(scheme), 1));
        p.drawPath(path);
    }
};

class Line final : public QWidget {
public:
    explicit Line(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), separatorColor(colorScheme(this))); }
};

class SampleRow final : public QWidget {
public:
    SampleRow(const ClipboardSample& sample, std::optional<int> number, bool selected, std::function<void()> action,
              QWidget* parent)
        : QWidget(parent), m_selected(selected), m_action(std::move(action)) {
        setObjectName(QStringLiteral("sampleRow"));
        setAccessibleName(sample.accessibilityText());
        setCursor(Qt::PointingHandCursor);
        const ColorScheme scheme = colorScheme(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        QLabel* icon = nullptr;
        if (sample.fileType) {
            const QMimeType type = QMimeDatabase().mimeTypeForName(*sample.fileType);
            const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
            if (!themed.isNull()) {
                icon = new QLabel(this);
                icon->setPixmap(themed.pixmap(36, 36));
                icon->setScaledContents(true);
            }
        }
        if (!icon) {
            icon = symbolBox(sample.fileType ? QStringLiteral("doc.richtext") : kindSymbol(sample.kind), 15,
                             toneColor(Tone::secondary, scheme), this);
            icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(fillColor(FillLevel::quaternary, scheme).name(QColor::HexArgb)));
        }
        icon->setFixedSize(36, 36);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new TextLabel(sample.title, TextStyle::body);
        title->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        auto* details = new QHBoxLayout;
        details->setSpacing(4);
        details->addWidget(new TextLabel(sample.detail + QString::fromUtf8(" \u00B7 ") + sample.age, TextStyle::caption, Tone::secondary));
        if (sample.board) {
            details->addWidget(symbolBox(QStringLiteral("pin.fill"), 10, toneColor(Tone::secondary, scheme), this));
            details->addWidget(new TextLabel(*sample.board, TextStyle::caption, Tone::secondary));
        }
        details->addStretch(1);
        texts->addLayout(details);
        row->addLayout(texts, 1);
        row->addSpacing(6);
        if (number) {
            auto* badge = new TextLabel(QString::fromUtf8("\u2318") + QString::number(*number), TextStyle::caption, Tone::tertiary);
            badge->setObjectName(QStringLiteral("sampleNumber"));
            row->addWidget(badge);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_selected) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = rgbColor(0x0A84FF);
        fill.setAlphaF(0.22);
        p.setBrush(fill);
        p.setPen(QPen(rgbColor(0x0A84FF), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
    }

private:
    bool m_selected;
    std::function<void()> m_action;
};

} // namespace

ClipboardSamplePicker::ClipboardSamplePicker(ClipboardHistoryStore& store, ClipboardPageState& page, QWidget* parent)
    : QWidget(parent), m_store(store), m_page(page) {
    setObjectName(QStringLiteral("samplePicker"));
    const ColorScheme scheme = colorScheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* backdrop = new Backdrop(this);
    backdrop->setAccessibleName(QStringLiteral("Sample of the clipboard picker"));
    auto* backdropRow = new QHBoxLayout(backdrop);
    backdropRow->setContentsMargins(18, 18, 18, 18);
    auto* panel = new Panel(backdrop);
    panel->setMaximumWidth(620);
    backdropRow->addWidget(panel);
    column->addWidget(backdrop);

    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto* searchArea = new QVBoxLayout;
    searchArea->setContentsMargins(12, 12, 12, 12);
    searchArea->setSpacing(8);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(symbolBox(QStringLiteral("magnifyingglass"), 16, toneColor(Tone::secondary, scheme), panel));
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("sampleSearch"));
    m_search->setPlaceholderText(QString::fromUtf8("Search the sample: invoice, pdf, signature\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search the sample copies"));
    m_search->setFrame(false);
    m_search->setFont(textFont(TextStyle::title3));
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    m_search->setText(m_page.sampleQuery);
    m_search->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    auto* badge = new TextLabel(QStringLiteral("Sample"), TextStyle::caption, Tone::secondary);
    badge->setFont(textFont(TextStyle::caption, QFont::DemiBold));
    QColor capsule = toneColor(Tone::primary, scheme);
    capsule.setAlphaF(0.08);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 7px;")
                             .arg(capsule.name(QColor::HexArgb), toneColor(Tone::secondary, scheme).name(QColor::HexArgb)));
    searchRow->addWidget(badge);
    searchArea->addLayout(searchRow);
    m_chips = new QWidget(panel);
    m_chips->setAccessibleName(QStringLiteral("Sample filters"));
    auto* chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    searchArea->addWidget(m_chips);
    panelColumn->addLayout(searchArea);
    panelColumn->addWidget(new Line(panel));
    m_list = new QWidget(panel);
    m_list->setObjectName(QStringLiteral("sampleList"));
    m_list->setMinimumHeight(292);
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(6, 6, 6, 6);
    listColumn->setSpacing(2);
    panelColumn->addWidget(m_list);
    panelColumn->addWidget(new Line(panel));
    m_hints = new TextLabel({}, TextStyle::caption, Tone::secondary);
    m_hints->setObjectName(QStringLiteral("sampleHints"));
    m_hints->setContentsMargins(12, 7, 12, 7);
    panelColumn->addWidget(m_hints);

    m_caption = new TextLabel({}, TextStyle::caption, Tone::secondary);
    m_caption->setObjectName(QStringLiteral("sampleCaption"));
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_page.sampleQuery = text;
        queryOrFilterChanged();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { choose(m_selection); });
    connect(&m_store, &ClipboardHistoryStore::changed, this, &ClipboardSamplePicker::refresh);
    refresh();
}

void ClipboardSamplePicker::queryOrFilterChanged() {
    m_selection = 0;
    m_note.reset();
    refresh();
}

void ClipboardSamplePicker::choose(int index) {
    const auto results = ClipboardSample::matching(m_page.sampleQuery, m_page.sampleFilter);
    if (index < 0 || index >= int(results.size())) return;
    m_selection = index;
    m_note = ClipboardSampleText::note(m_store.settings(), results[std::size_t(index)]);
    refresh();
}

QString ClipboardSamplePicker::hintLine() const {
    return m_note ? *m_note : ClipboardSampleText::hints(m_store.settings());
}

bool ClipboardSamplePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int count = int(ClipboardSample::matching(m_page.sampleQuery, m_page.sampleFilter).size());
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            if (auto next = ClipboardSampleText::step(m_selection, count, key->key() == Qt::Key_Down ? 1 : -1)) {
                m_selection = *next;
                m_note.reset();
                refresh();
            }
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (m_page.sampleQuery.isEmpty()) return false;
            m_search->clear();
            m_page.sampleQuery.clear();
            queryOrFilterChanged();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClipboardSamplePicker::refresh() {
    const ClipboardSettings& settings = m_store.settings();
    auto* chipRow = static_cast<QHBoxLayout*>(m_chips->layout());
    while (QLayoutItem* item = chipRow->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    for (ClipSearch::Filter filter : ClipSearch::kAllFilters) {
        QPointer<ClipboardSamplePicker> self(this);
        auto* chip = new FilterChip(filterLabel(filter), std::nullopt, m_page.sampleFilter == filter, [self, filter] {
            if (!self || self->m_page.sampleFilter == filter) return;
            self->m_page.sampleFilter = filter;
            self->queryOrFilterChanged();
        }, m_chips);
        chip->setObjectName(QStringLiteral("sampleChip"));
        chip->setFocusPolicy(Qt::NoFocus);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);

    auto* listColumn = static_cast<QVBoxLayout*>(m_list->layout());
    while (QLayoutItem* item = listColumn->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    const auto results = ClipboardSample::matching(m_page.sampleQuery, m_page.sampleFilter);
    const int shown = std::min(m_selection, int(results.size()) - 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        std::optional<int> number;
        if (settings.showsNumbers) number = int(i) + 1;
        QPointer<ClipboardSamplePicker> self(this);
        listColumn->addWidget(new SampleRow(results[i], number, int(i) == shown, [self, i] {
            if (self) self->choose(int(i));
        }, m_list));
    }
    if (results.empty()) {
        auto* empty = new TextLabel(ClipboardSampleText::empty(m_page.sampleQuery, m_page.sampleFilter), TextStyle::body,
                                    Tone::secondary);
        empty->setObjectName(QStringLiteral("sampleEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        listColumn->addWidget(empty);
    }
    listColumn->addStretch(1);
    m_hints->setText(hintLine());
    m_caption->setText(ClipboardSampleText::caption(settings));
}

} // namespace vantrel
