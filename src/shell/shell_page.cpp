#include "shell/shell_page.h"

#include "kit/ui/page_card.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tiles.h"
#include "kit/ui/widgets.h"

#include <QPainterPath>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

ShellPage::ShellPage(const ShellEnvironment& environment, Frame frame, int spacing, QWidget* parent)
    : QWidget(parent), m_env(environment), m_frame(frame), m_spacing(spacing) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator shows only when the content is taller than the page.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);
}

void ShellPage::watch(QObject* source) {
    if (!source) return;
    onChanged(source, this, [this] { scheduleRebuild(); });
}

void ShellPage::scheduleRebuild() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_pending) return;
            rebuild();
        },
        Qt::QueuedConnection);
}

void ShellPage::rebuild() {
    m_pending = false;
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    auto* column = new QWidget(holder);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(m_spacing);
    if (m_frame == Frame::scrolling) {
        row->setContentsMargins(32, 28, 32, 28);
        column->setMaximumWidth(940);
        row->addStretch(0);
        row->addWidget(column, 1);
        row->addStretch(0);
    } else {
        row->setContentsMargins(32, 24, 32, 24);
        row->addWidget(column, 1);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    build(layout);
    layout->addStretch(1);
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(holder);
    m_content = holder;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

QWidget* insetDivider(int inset) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(inset, 0, 0, 0);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
    row->addWidget(line);
    return holder;
}

void addRowsWithDividers(SettingsBlock* block, const std::vector<QWidget*>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) block->addRow(insetDivider());
        block->addRow(rows[i]);
    }
}

QWidget* settingsHeaderCard(const QString& symbol, const QColor& color, const QString& title, const QString& subtitle,
                            QWidget* trailing, TextLabel** subtitleLabel) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new SymbolTile(symbol, DynamicColor::fixed(color), 48), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* t = new TextLabel(title, TextStyle::title2);
    t->setTextStyle(TextStyle::title2, QFont::DemiBold);
    auto* s = new TextLabel(subtitle, TextStyle::body, Tone::secondary);
    s->setWraps(true);
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    if (subtitleLabel) *subtitleLabel = s;
    return new PageCard(20, content);
}

AttentionDot::AttentionDot(const QString& help, QWidget* parent) : QWidget(parent) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(7, 7);
    setObjectName(QStringLiteral("attentionDot"));
}

void AttentionDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 149, 0));
    p.drawEllipse(rect());
}

namespace {
class CapsuleBadge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRectPath(rect(), height() / 2.0), fillColor(FillLevel::quaternary, colorScheme(this)));
    }
};
} // namespace

QWidget* capsuleBadge(const QString& text, const QString& help) {
    auto* badge = new CapsuleBadge;
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 1, 6, 1);
    auto* label = new TextLabel(text, TextStyle::caption, Tone::secondary);
    label->setTextStyle(TextStyle::caption, QFont::Medium);
    row->addWidget(label);
    badge->setToolTip(help);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

ChevronView::ChevronView(bool down, double points, Tone tone, QWidget* parent)
    : QWidget(parent), m_down(down), m_points(points), m_tone(tone) {
    setFixedSize(int(points) + 4, int(points) + 4);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChevronView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    if (m_down) p.rotate(90);
    const QRectF box(-m_points / 2, -m_points / 2, m_points, m_points);
    paintSymbol(p, box, QStringLiteral("chevron.right"), toneColor(m_tone, colorScheme(this)));
}

KitButton* actionButton(const QString& title, int style, std::function<void()> action, QWidget* parent) {
    auto* button = new KitButton(title, static_cast<ButtonStyle>(style), parent);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

} // namespace vantrel
