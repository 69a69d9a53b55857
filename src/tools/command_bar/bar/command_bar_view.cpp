#include "tools/command_bar/bar/command_bar_view.h"

#include "kit/base/text_folding.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/command_bar/bar/command_bar_store.h"

#include <QEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vantrel {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35); background: rgba(128,128,128,0.35); border: none;"));
    return line;
}

constexpr int kHeaderHeight = 55;
constexpr int kEmptyBodyHeight = 77;

} // namespace

CommandBarRow::CommandBarRow(const VantrelCommand& command, int number, bool isSelected, std::function<void()> onClick,
                             QWidget* parent)
    : QWidget(parent), m_selected(isSelected), m_onClick(std::move(onClick)) {
    setObjectName(QStringLiteral("commandBarRow"));
    setFixedHeight(44);
    setAccessibleName(command.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    const QColor white(Qt::white);
    if (command.appURL) {
        auto* icon = new QLabel(this);
        icon->setFixedSize(26, 26);
        icon->setPixmap(QFileIconProvider().icon(QFileInfo(*command.appURL)).pixmap(26, 26));
        row->addWidget(icon);
    } else {
        auto* icon = new SymbolView(command.symbol, 15, this);
        icon->setFixedSize(26, 26);
        if (isSelected) icon->setColor(DynamicColor::fixed(white));
        else icon->setColor(brand::accentText());
        row->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new TextLabel(command.title, TextStyle::body, Tone::primary, this);
    title->setFontExplicit(systemFont(14, QFont::Medium));
    title->setOneLine(Qt::ElideRight);
    if (isSelected) title->setFixedColor(white);
    texts->addWidget(title);
    if (command.subtitle && foldForSearch(*command.subtitle) != foldForSearch(command.title)) {
        auto* subtitle = new TextLabel(*command.subtitle, TextStyle::caption, Tone::secondary, this);
        subtitle->setFontExplicit(systemFont(11.5));
        subtitle->setOneLine(Qt::ElideRight);
        if (isSelected) subtitle->setFixedColor(QColor(255, 255, 255, 204));
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (command.shortcut) {
        auto* keys = new TextLabel(command.shortcut->displayString(), TextStyle::caption, Tone::secondary, this);
        keys->setFontExplicit(systemFont(12));
        if (isSelected) keys->setFixedColor(QColor(255, 255, 255, 204));
        row->addWidget(keys);
    }
    auto* digit = new TextLabel(QStringLiteral("\u2318") + QString::number(number), TextStyle::caption, Tone::tertiary, this);
    digit->setObjectName(QStringLiteral("commandBarRowNumber"));
    digit->setFontExplicit(systemFont(11, QFont::Medium));
    if (isSelected) digit->setFixedColor(QColor(255, 255, 255, 179));
    row->addWidget(digit);
}

void CommandBarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    if (m_selected) p.fillPath(roundedRectPath(QRectF(rect()), 8), brand::accentColor().resolve(scheme));
    else if (m_hovered) {
        QColor fill = toneColor(Tone::primary, scheme);
        fill.setAlphaF(0.06);
        p.fillPath(roundedRectPath(QRectF(rect()), 8), fill);
    }
}

void CommandBarRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void CommandBarRow::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void CommandBarRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) m_onClick();
}

CommandBarView::CommandBarView(CommandBarStore& store, std::function<void(double)> onHeight, QWidget* parent)
    : QWidget(parent), m_store(store), m_onHeight(std::move(onHeight)) {
    setObjectName(QStringLiteral("commandBarView"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(54);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 0);
    headerRow->setSpacing(10);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 18, header);
    glass->setTone(Tone::secondary);
    glass->setFixedSize(22, 22);
    headerRow->addWidget(glass);
    m_field = new QLineEdit(header);
    m_field->setObjectName(QStringLiteral("commandField"));
    m_field->setAccessibleName(QStringLiteral("Command"));
    m_field->setFrame(false);
    m_field->setFont(systemFont(20));
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    headerRow->addWidget(m_field, 1);
    m_layout->addWidget(header);
    m_layout->addWidget(divider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("commandBarResults"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_layout->addWidget(m_scroll, 1);

    m_messageLine = new QWidget(this);
    auto* messageColumn = new QVBoxLayout(m_messageLine);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(0);
    messageColumn->addWidget(divider(m_messageLine));
    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(16, 8, 16, 8);
    messageRow->setSpacing(6);
    auto* warningIcon = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, m_messageLine);
    warningIcon->setColor(brand::warning());
    warningIcon->setFixedSize(16, 16);
    messageRow->addWidget(warningIcon);
    m_message = new TextLabel(QString(), TextStyle::callout, Tone::primary, m_messageLine);
    m_message->setObjectName(QStringLiteral("commandBarMessage"));
    m_message->setColor(brand::warning());
    m_message->setWraps(true);
    messageRow->addWidget(m_message, 1);
    messageColumn->addLayout(messageRow);
    m_layout->addWidget(m_messageLine);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_store.setQuery(text); });
    connect(&m_store, &CommandBarStore::changed, this, &CommandBarView::rebuild);
    rebuild();
}

void CommandBarView::rebuild() {
    const CommandBarSettings& settings = m_store.settings();
    if (m_field->text() != m_store.query()) m_field->setText(m_store.query());
    m_field->setPlaceholderText(settings.findsFiles ? QStringLiteral("Open an app, find a file or do anything\u2026")
                                                    : QStringLiteral("Open an app or do anything: timer 25, awake 1h\u2026"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("commandBarBody"));
    auto* column = new QVBoxLayout(body);
    const auto& results = m_store.results();
    QWidget* selectedRow = nullptr;
    if (results.empty()) {
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(6);
        const QString first = m_store.query().isEmpty()
                                  ? QStringLiteral("Type the start of an app or an action.")
                                  : QStringLiteral("Nothing matches \u201C") + m_store.query() + QStringLiteral("\u201D.");
        auto* line = new TextLabel(first, TextStyle::body, Tone::secondary, body);
        line->setObjectName(QStringLiteral("commandBarEmpty"));
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
        auto* hint = new TextLabel(settings.findsFiles
                                       ? QStringLiteral("Try \u201Csafari\u201D, \u201Ctimer 25\u201D or \u201Cpdfs in downloads this month\u201D.")
                                       : QStringLiteral("Try \u201Csafari\u201D, \u201Ctimer 25\u201D, \u201Cawake 1h\u201D or \u201Coutput\u201D."),
                                   TextStyle::callout, Tone::tertiary, body);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
        // With the header, the 132 points the panel estimates for an empty list.
        body->setFixedHeight(kEmptyBodyHeight);
    } else {
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(2);
        bool fileHeader = false;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const VantrelCommand& command = results[i];
            if (!fileHeader && command.id.startsWith(QLatin1String("file."))) {
                fileHeader = true;
                auto* headerRow = new QWidget(body);
                headerRow->setObjectName(QStringLiteral("commandBarFilesHeader"));
                auto* h = new QHBoxLayout(headerRow);
                h->setContentsMargins(10, 6, 10, 2);
                auto* files = new TextLabel(QStringLiteral("Files"), TextStyle::caption, Tone::secondary, headerRow);
                files->setFontExplicit(systemFont(11, QFont::Medium));
                auto* hint = new TextLabel(QStringLiteral("Return opens \u00B7 \u2318Return shows in Finder"), TextStyle::caption,
                                           Tone::secondary, headerRow);
                hint->setFontExplicit(systemFont(11, QFont::Medium));
                h->addWidget(files);
                h->addStretch(1);
                h->addWidget(hint);
                column->addWidget(headerRow);
            }
            const bool selected = m_store.selectedID() && *m_store.selectedID() == command.id;
            CommandBarStore* store = &m_store;
            // Queued: running rebuilds this list, and the row must not go while it handles the click.
            auto* row = new CommandBarRow(
                command, int(i) + 1, selected,
                [store, command] { QMetaObject::invokeMethod(store, [store, command] { store->run(command); }, Qt::QueuedConnection); },
                body);
            if (selected) selectedRow = row;
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(body);
    m_body = body;
    if (selectedRow) m_scroll->ensureWidgetVisible(selectedRow, 0, 0);
    const bool hasMessage = m_store.message().has_value();
    m_message->setText(m_store.message().value_or(QString()));
    m_messageLine->setVisible(hasMessage);
    reportHeight();
}

double CommandBarView::contentHeight() const {
    double bodyHeight = 0;
    if (m_body) {
        m_body->adjustSize();
        bodyHeight = m_store.results().empty() ? kEmptyBodyHeight : m_body->layout()->sizeHint().height();
    }
    double message = 0;
    if (m_store.message()) message = m_messageLine->sizeHint().height();
    return kHeaderHeight + bodyHeight + message;
}

void CommandBarView::reportHeight() {
    const double h = contentHeight();
    if (h <= kHeaderHeight) return;
    m_lastReported = h;
    if (m_onHeight) m_onHeight(h);
}

void CommandBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    reportHeight();
}

void CommandBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    QColor material = windowBackgroundColor(scheme);
    material.setAlphaF(0.97);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = roundedRectPath(r, 14);
    p.fillPath(shape, material);
    p.setPen(QPen(separatorColor(scheme), 1));
    p.drawPath(shape);
}

} // namespace vantrel
