#include "tools/color_picker/panels/copy_toast.h"

#include "platform/system/workspace_notices.h"

#include <QAccessible>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {
namespace {

constexpr double kGap = 18;
constexpr double kMargin = 8;
constexpr int kValueWidth = 380;

bool containsPoint(const QRectF& r, QPointF p) {
    // The unflipped mouse-in-rectangle test: the bottom and left edges belong to the rectangle.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QColor onScreen(const ColorValue& c) {
    const ColorValue s = c.rgb(RGBSpace::sRGB).color;
    return QColor::fromRgbF(float(s.red), float(s.green), float(s.blue), float(clamp01(s.alpha)));
}

class SwatchChip final : public QWidget {
public:
    explicit SwatchChip(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color);
        p.setPen(QPen(QColor(255, 255, 255, 89), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

} // namespace

QRectF copyToastFrame(QPointF point, QSizeF size, const std::vector<Screen>& screens, const std::optional<Screen>& mainScreen) {
    const double w = size.width(), h = size.height();
    double x = point.x() + kGap;
    double y = point.y() - h - kGap;
    std::optional<Screen> screen;
    for (const Screen& s : screens)
        if (containsPoint(s.frame, point)) {
            screen = s;
            break;
        }
    if (!screen)
        screen = mainScreen;
    if (!screen)
        return {x, y, w, h};
    const QRectF v = screen->visibleFrame; // y up: top() is the bottom edge
    if (x + w > v.right() - kMargin)
        x = point.x() - w - kGap;
    if (y < v.top() + kMargin)
        y = point.y() + kGap;
    x = std::max(x, v.left() + kMargin);
    x = std::min(x, v.right() - w - kMargin);
    y = std::max(y, v.top() + kMargin);
    y = std::min(y, v.bottom() - h - kMargin);
    return {x, y, w, h};
}

CopyToastContent::CopyToastContent(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QHBoxLayout(this);
    stack->setSpacing(8);
    stack->setContentsMargins(10, 8, 12, 8);
    m_swatch = new SwatchChip(this);
    m_title = new QLabel(QStringLiteral("Copied"), this);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_value = new QLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    m_value->setFont(mono);
    m_value->setStyleSheet(QStringLiteral("color: white;"));
    stack->addWidget(m_swatch);
    stack->addWidget(m_title);
    stack->addWidget(m_value);
    stack->setSizeConstraint(QLayout::SetFixedSize);
}

void CopyToastContent::fill(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed) {
    m_title->setText(failed ? QStringLiteral("Not Copied") : title);
    m_title->setStyleSheet(failed ? QStringLiteral("color: rgb(255, 159, 10);") : QStringLiteral("color: rgba(235, 235, 245, 153);"));
    m_fullValue = value;
    m_value->setText(m_value->fontMetrics().elidedText(value, Qt::ElideMiddle, kValueWidth));
    m_color = color;
    static_cast<SwatchChip*>(m_swatch)->color = color ? onScreen(*color) : QColor();
    m_swatch->setVisible(color.has_value());
    adjustSize();
    update();
}

QString CopyToastContent::titleText() const { return m_title->text(); }
QString CopyToastContent::valueText() const { return m_value->text(); }
bool CopyToastContent::showsSwatch() const { return !m_swatch->isHidden(); }

void CopyToastContent::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(capsule, QColor(30, 30, 32, 235));
}

CopyToast::CopyToast(MainLoop& loop, const DisplayServer* displays, const WorkspaceNotices* notices)
    : m_loop(loop), m_displays(displays), m_notices(notices) {}

CopyToast::~CopyToast() { m_fader.reset(); }

bool CopyToast::reduceMotion() const { return m_notices && m_notices->reduceMotion(); }

bool CopyToast::isShowing() const { return m_panel && m_panel->isVisible(); }

void CopyToast::show(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed, QPointF at) {
    m_hide.reset();
    if (!m_panel) {
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setObjectName(QStringLiteral("CopyToast"));
        auto* layout = new QHBoxLayout(m_panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_content = new CopyToastContent(m_panel.get());
        layout->addWidget(m_content);
        m_fader = std::make_unique<PanelFader>(m_panel.get(), m_loop);
    }
    m_content->fill(value, color, title, failed);
    m_panel->adjustSize();
    const QSizeF size = m_content->sizeHint();
    std::vector<Screen> screens;
    std::optional<Screen> main;
    if (m_displays) {
        screens = m_displays->screens();
        main = m_displays->mainScreen();
        if (!main && !screens.empty())
            main = screens.front();
    }
    const QRectF frame = copyToastFrame(at, size, screens, main);
    // Screen coordinates grow upwards from the primary screen's bottom; windows are placed from the top.
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    m_panel->setGeometry(QRectF(frame.x(), primaryHeight - frame.y() - frame.height(), frame.width(), frame.height()).toRect());
    const bool still = reduceMotion();
    m_fader->stop();
    m_panel->setWindowOpacity(still ? 1.0 : 0.0);
    m_panel->show();
    if (!still)
        m_fader->fadeTo(1.0, 0.12);
    m_announcement = (failed ? QStringLiteral("Not Copied") : title) + QStringLiteral(": ") + value;
    m_announcementPriority = 50;
    m_panel->setAccessibleDescription(m_announcement);
    QAccessibleEvent event(m_panel.get(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    m_hide.after(m_loop, failed ? 2.6 : 1.4, [this] { hide(); });
}

void CopyToast::hide() {
    if (!m_panel)
        return;
    if (reduceMotion()) {
        m_fader->stop();
        m_panel->hide();
        return;
    }
    // A show during the fade raises the opacity again, and its toast stays up.
    m_fader->fadeTo(0.0, 0.2, [this] {
        if (m_panel->windowOpacity() == 0.0)
            m_panel->hide();
    });
}

} // namespace vantrel
