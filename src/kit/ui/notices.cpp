#include "kit/ui/notices.h"

#include "kit/ui/brand_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vantrel {

namespace {
// The buttons may stack, so the row never insists on its side-by-side width.
class ButtonRow : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override {
        QSize size = QWidget::minimumSizeHint();
        int widest = 0;
        for (auto* b : findChildren<QPushButton*>()) widest = std::max(widest, b->sizeHint().width());
        return QSize(widest, size.height());
    }
};
} // namespace

QString ToolNotice::symbol(Kind kind) {
    switch (kind) {
    case Kind::warning: return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::problem: return QStringLiteral("xmark.octagon.fill");
    case Kind::info: return QStringLiteral("info.circle.fill");
    }
    return {};
}

const DynamicColor& ToolNotice::color(Kind kind) {
    switch (kind) {
    case Kind::warning: return brand::warning();
    case Kind::problem: return brand::danger();
    case Kind::info: return brand::info();
    }
    return brand::info();
}

QString ToolNotice::word(Kind kind) {
    switch (kind) {
    case Kind::warning: return QStringLiteral("Warning");
    case Kind::problem: return QStringLiteral("Problem");
    case Kind::info: return QStringLiteral("Note");
    }
    return {};
}

QString ToolNotice::accessibilityLabel(Kind kind, const std::optional<QString>& title, const QString& message) {
    if (title) return word(kind) + QStringLiteral(": ") + *title + QStringLiteral(". ") + message;
    return word(kind) + QStringLiteral(": ") + message;
}

ToolNotice::ToolNotice(Kind kind, const std::optional<QString>& title, const QString& message,
                       std::optional<Action> primary, std::optional<Action> secondary, std::function<void()> onDismiss,
                       QWidget* parent)
    : QWidget(parent), m_kind(kind) {
    setObjectName(QStringLiteral("toolNotice"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    auto* symbolBox = new QWidget(this);
    symbolBox->setFixedWidth(20);
    auto* symbolLayout = new QHBoxLayout(symbolBox);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    auto* symbolView = new SymbolView(symbol(kind), 17, symbolBox);
    symbolView->setColor(color(kind));
    symbolLayout->addWidget(symbolView, 0, Qt::AlignHCenter | Qt::AlignTop);
    top->addWidget(symbolBox, 0, Qt::AlignTop);

    m_textColumn = new QWidget(this);
    auto* text = new QVBoxLayout(m_textColumn);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(3);
    if (title) {
        m_title = new TextLabel(*title, TextStyle::headline, Tone::primary, m_textColumn);
        m_title->setWraps(true);
        text->addWidget(m_title);
    }
    m_message = new TextLabel(message, TextStyle::body, title ? Tone::secondary : Tone::primary, m_textColumn);
    m_message->setWraps(true);
    text->addWidget(m_message);
    m_textColumn->setAccessibleName(accessibilityLabel(kind, title, message));
    top->addWidget(m_textColumn, 1, Qt::AlignTop);

    if (onDismiss) {
        m_dismiss = new KitButton(QStringLiteral("Dismiss"), ButtonStyle::borderless, this);
        m_dismiss->setSymbol(QStringLiteral("xmark"), Tone::secondary);
        m_dismiss->setIconOnly(true);
        m_dismiss->setToolTip(QStringLiteral("Dismiss"));
        connect(m_dismiss, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });
        top->addWidget(m_dismiss, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    if (primary || secondary) {
        m_buttonRow = new ButtonRow(this);
        m_buttonLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_buttonRow);
        m_buttonLayout->setContentsMargins(0, 0, 0, 0);
        m_buttonLayout->setSpacing(8);
        m_buttonLayout->addStretch(1);
        if (secondary) {
            m_secondary = new KitButton(secondary->title, ButtonStyle::standard, m_buttonRow);
            auto run = secondary->run;
            connect(m_secondary, &QPushButton::clicked, this, [run] {
                if (run) run();
            });
            m_buttonLayout->addWidget(m_secondary, 0, Qt::AlignRight);
        }
        if (primary) {
            m_primary = new KitButton(primary->title, ButtonStyle::prominent, m_buttonRow);
            auto run = primary->run;
            connect(m_primary, &QPushButton::clicked, this, [run] {
                if (run) run();
            });
            m_buttonLayout->addWidget(m_primary, 0, Qt::AlignRight);
        }
        column->addWidget(m_buttonRow);
    }
}

void ToolNotice::arrangeButtons(int availableWidth) {
    if (!m_buttonLayout) return;
    int needed = 0;
    int buttons = 0;
    for (KitButton* b : {m_secondary, m_primary}) {
        if (!b) continue;
        needed += b->sizeHint().width();
        ++buttons;
    }
    needed += (buttons - 1) * 8;
    bool stack = needed > availableWidth;
    if (stack == m_stacked) return;
    m_stacked = stack;
    // Row: pushed to the trailing edge. Column: trailing-aligned, secondary above primary.
    m_buttonLayout->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QLayoutItem* stretch = m_buttonLayout->itemAt(0);
    if (stretch && stretch->spacerItem())
        stretch->spacerItem()->changeSize(0, 0, stack ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttonLayout->invalidate();
    updateGeometry();
}

void ToolNotice::resizeEvent(QResizeEvent* event) {
    arrangeButtons(event->size().width() - 28);
    QWidget::resizeEvent(event);
}

void ToolNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QColor base = color(m_kind).resolve(scheme);
    QColor fill = base;
    fill.setAlphaF(fillOpacity(scheme));
    QColor border = base;
    border.setAlphaF(borderOpacity(scheme));
    QRectF r = QRectF(rect());
    p.fillPath(roundedRectPath(r, look::noticeRadius), fill);
    p.setPen(QPen(border, 0.5));
    p.drawPath(roundedRectPath(r.adjusted(0.25, 0.25, -0.25, -0.25), look::noticeRadius - 0.25));
}

PermissionNotice::PermissionNotice(const PermissionDescription& permission, ToolID tool,
                                   const std::optional<QString>& detail, std::function<void()> request,
                                   const ViewEnvironment& environment, QWidget* parent)
    : ToolNotice(Kind::warning, info(tool).name + QStringLiteral(" needs ") + permission.title,
                 detail.value_or(permission.explanation), Action{QStringLiteral("Open System Settings"), request},
                 permission.needsRelaunch
                     ? std::optional<Action>(Action{QStringLiteral("Quit & Reopen"),
                                                    [environment] { relaunchApp(environment); }})
                     : std::nullopt,
                 {}, parent) {
    setObjectName(QStringLiteral("permissionNotice"));
}

NoticeStack::NoticeStack(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    setVisible(false);
}

NoticeStack::~NoticeStack() {
    // The notices die after this object's members: stop listening to them first.
    for (const auto& n : m_notices) {
        if (!n) continue;
        n->removeEventFilter(this);
        disconnect(n, nullptr, this, nullptr);
    }
}

void NoticeStack::addNotice(QWidget* notice) {
    if (!notice) return;
    m_notices.emplace_back(notice);
    m_layout->addWidget(notice);
    notice->installEventFilter(this);
    connect(notice, &QObject::destroyed, this, [this](QObject* gone) {
        // Still half alive while this runs: forget it first.
        m_notices.erase(std::remove_if(m_notices.begin(), m_notices.end(),
                                       [gone](const QPointer<QWidget>& n) { return !n || n.data() == gone; }),
                        m_notices.end());
        updateVisibility();
    });
    updateVisibility();
}

bool NoticeStack::hasVisibleNotice() const {
    // A notice counts unless the page hid it (children of an unshown page are
    // hidden too, but not explicitly).
    for (const auto& n : m_notices)
        if (n && !(n->isHidden() && n->testAttribute(Qt::WA_WState_ExplicitShowHide))) return true;
    return false;
}

bool NoticeStack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateVisibility();
    return QWidget::eventFilter(watched, event);
}

void NoticeStack::updateVisibility() {
    bool any = hasVisibleNotice();
    if (any != !isHidden()) setVisible(any);
}

} // namespace vantrel
