#include "tools/color_picker/panels/multi_pick_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>

namespace vantrel {

QString multiPickBarText(int count, const QString& paletteName) {
    if (count <= 0)
        return QStringLiteral("Click colours to add them to ") + paletteName;
    return QString::number(count) + QStringLiteral(" colour") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" added to ") + paletteName;
}

MultiPickBar::MultiPickBar(const Screen& screen, double primaryHeight)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint),
      m_screen(screen), m_primaryHeight(primaryHeight) {
    setObjectName(QStringLiteral("MultiPickBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(this);
    QFont f = m_label->font();
    f.setPointSizeF(13);
    f.setWeight(QFont::Medium);
    m_label->setFont(f);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255, 235));
    m_label->setPalette(pal);
    m_undo = new QPushButton(QStringLiteral("Undo Last Pick"), this);
    m_undo->setToolTip(QStringLiteral("⌘Z"));
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setToolTip(QStringLiteral("D: copy every picked colour and finish"));
    // Return and Escape belong to the pick, never to these buttons.
    // Dark whatever the desktop's theme, like the loupe beside it.
    QPalette dark = m_undo->palette();
    dark.setColor(QPalette::Button, QColor(72, 72, 76));
    dark.setColor(QPalette::ButtonText, QColor(255, 255, 255, 235));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 90));
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    for (QPushButton* b : {m_undo, m_done}) {
        b->setPalette(dark);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_undo, &QPushButton::clicked, this, [this] { undo(); });
    connect(m_done, &QPushButton::clicked, this, [this] { done(); });
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(14, 8, 8, 8);
    row->addWidget(m_label);
    row->addWidget(m_undo);
    row->addWidget(m_done);
    update(0, QString());
}

void MultiPickBar::undo() {
    if (onUndo)
        onUndo();
}

void MultiPickBar::done() {
    if (onDone)
        onDone();
}

void MultiPickBar::update(int count, const QString& paletteName) {
    m_label->setText(multiPickBarText(count, paletteName));
    m_undo->setEnabled(count > 0);
    layout()->activate();
    resize(std::max(300, layout()->sizeHint().width()), 44);
    place();
    QWidget::update();
}

void MultiPickBar::place() {
    // Centred on the visible frame, 28 pt above its bottom (y up), in window coordinates.
    const QRectF v = m_screen.visibleFrame;
    const double x = v.center().x() - width() / 2.0;
    const double yUp = v.top() + 28;
    move(int(std::lround(x)), int(std::lround(m_primaryHeight - yUp - height())));
}

void MultiPickBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, QColor(28, 28, 30, 240));
}

} // namespace vantrel
