#include "kit/ui/tiles.h"

#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantrel {

SymbolTile::SymbolTile(const QString& symbol, const DynamicColor& color, double size, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_size(size) {
    int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, m_size, m_size);
    QColor base = color();
    // The automatic gradient of a single colour: a little lighter at the top, a little darker below.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(112));
    g.setColorAt(1, base.darker(108));
    p.fillPath(roundedRectPath(r, cornerRadius()), g);
    double s = symbolPoints();
    paintSymbol(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), m_symbol, Qt::white);
}

ToolTile::ToolTile(ToolID tool, double size, QWidget* parent)
    : SymbolTile(info(tool).symbol, DynamicColor::fixed(rgbColor(info(tool).color)), size, parent), m_tool(tool) {}

PageHero::PageHero(const QString& title, const QString& summary, QWidget* icon, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    if (icon) column->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = new TextLabel(title, TextStyle::title, Tone::primary, this);
    m_title->setTextStyle(TextStyle::title, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWraps(true);
    column->addWidget(m_title);
    m_summary = new TextLabel(summary, TextStyle::callout, Tone::secondary, this);
    m_summary->setAlignment(Qt::AlignHCenter);
    m_summary->setWraps(true);
    m_summary->setMaximumWidth(420);
    m_summary->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    {
        QSizePolicy policy = m_summary->sizePolicy();
        policy.setHeightForWidth(true);
        m_summary->setSizePolicy(policy);
    }
    auto* centred = new QHBoxLayout();
    centred->addStretch(0);
    centred->addWidget(m_summary, 1);
    centred->addStretch(0);
    column->addLayout(centred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace vantrel
