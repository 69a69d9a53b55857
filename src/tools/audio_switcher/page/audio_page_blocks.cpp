#include "tools/audio_switcher/page/audio_page_blocks.h"

#include "kit/ui/shell_cards.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace vantrel {

AudioTwoColumns::AudioTwoColumns(int minimum, QWidget* leading, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_minimum(minimum) {
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(leading, 1, Qt::AlignTop);
    m_layout->addWidget(trailing, 1, Qt::AlignTop);
}

void AudioTwoColumns::arrange(int width) {
    const bool side = width >= m_minimum;
    if (side == m_sideBySide) return;
    m_sideBySide = side;
    m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void AudioTwoColumns::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

AudioFactRow::AudioFactRow(const QString& text, const QString& symbol, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 9, 14, 9);
    h->setSpacing(6);
    auto* s = new SymbolView(symbol, 13, this);
    s->setTone(Tone::secondary);
    h->addWidget(s, 0, Qt::AlignTop);
    m_text = new TextLabel(text, TextStyle::callout, Tone::secondary, this);
    m_text->setWraps(true);
    h->addWidget(m_text, 1);
}

AudioCard::AudioCard(QWidget* parent) : QWidget(parent) {
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

void AudioCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardSurface{}.paint(p, QRectF(rect()), colorScheme(this));
}

AudioGroup::AudioGroup(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    m_title = new TextLabel(title, TextStyle::headline, Tone::primary, this);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    v->addWidget(m_title);
    m_card = new AudioCard(this);
    v->addWidget(m_card);
}

void AudioGroup::addRow(QWidget* row) { m_card->rows()->addWidget(row); }
void AudioGroup::addDivider() { m_card->rows()->addWidget(makeAudioRowDivider()); }

QWidget* makeAudioRowDivider(int indent) {
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(indent, 0, 0, 0);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, separatorColor(colorScheme(holder)));
    line->setPalette(pal);
    h->addWidget(line);
    return holder;
}

} // namespace vantrel
