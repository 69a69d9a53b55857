#include "kit/ui/vantrel_hud.h"

#include "kit/base/clock.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/floating_panel.h"
#include "kit/ui/widgets.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

namespace {
DynamicColor primaryColor() { return {toneColor(Tone::primary, ColorScheme::light), toneColor(Tone::primary, ColorScheme::dark)}; }

// A linear progress bar, 150 wide.
class LevelBar : public QWidget {
public:
    explicit LevelBar(HudModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
        setFixedSize(150, 6);
        setObjectName(QStringLiteral("hudLevel"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ColorScheme scheme = colorScheme(this);
        QRectF r = QRectF(rect()).adjusted(0, 1, 0, -1);
        p.fillPath(roundedRectPath(r, r.height() / 2), fillColor(FillLevel::secondary, scheme));
        double fraction = HudModel::clampedLevel(m_model.level().value_or(0));
        if (fraction > 0) {
            QRectF f(r.left(), r.top(), r.width() * fraction, r.height());
            p.fillPath(roundedRectPath(f, r.height() / 2), m_model.levelTint().resolve(scheme));
        }
    }

private:
    HudModel& m_model;
};
} // namespace

HudModel::HudModel()
    : m_symbol(QStringLiteral("checkmark.circle.fill")), m_tint(primaryColor()), m_levelTint(brand::accentColor()) {}

template <class T>
void HudModel::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    ++m_changes;
    if (onChange) onChange();
}

void HudModel::setSymbol(const QString& v) { assign(m_symbol, v); }
void HudModel::setTint(const DynamicColor& v) { assign(m_tint, v); }
void HudModel::setTitle(const QString& v) { assign(m_title, v); }
void HudModel::setDetail(const std::optional<QString>& v) { assign(m_detail, v); }
void HudModel::setLevel(const std::optional<double>& v) { assign(m_level, v); }
void HudModel::setLevelTint(const DynamicColor& v) { assign(m_levelTint, v); }

QString HudModel::announcement() const { return m_detail ? m_title + QStringLiteral(", ") + *m_detail : m_title; }

HudView::HudView(HudModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("hudView"));
    auto* column = new QVBoxLayout(this);
    // Outer padding 8, then 22 × 16 inside the rounded background.
    column->setContentsMargins(8 + 22, 8 + 16, 8 + 22, 8 + 16);
    column->setSpacing(8);
    m_symbol = new SymbolView(model.symbol(), 36, this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = new TextLabel(QString(), TextStyle::headline, Tone::primary, this);
    m_title->setObjectName(QStringLiteral("hudTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_detail = new TextLabel(QString(), TextStyle::callout, Tone::secondary, this);
    m_detail->setObjectName(QStringLiteral("hudDetail"));
    m_detail->setAlignment(Qt::AlignHCenter);
    m_detail->setWraps(true);
    column->addWidget(m_detail, 0, Qt::AlignHCenter);
    m_bar = new LevelBar(model, this);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    setMinimumWidth(180 + 16);
    setAccessibleName(model.announcement());
    refresh();
}

void HudView::refresh() {
    m_symbol->setSymbol(m_model.symbol());
    m_symbol->setColor(m_model.tint());
    m_title->setText(m_model.title());
    m_detail->setVisible(m_model.detail().has_value());
    m_detail->setText(m_model.detail().value_or(QString()));
    m_bar->setVisible(m_model.level().has_value());
    m_bar->update();
    setAccessibleName(m_model.announcement());
    if (layout()) layout()->activate();
    adjustSize();
}

void HudView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF r = QRectF(rect()).adjusted(8, 8, -8, -8);
    QColor material = windowBackgroundColor(scheme);
    material.setAlphaF(0.92);
    p.fillPath(roundedRectPath(r, look::hudRadius), material);
    p.setPen(QPen(separatorColor(scheme), 1));
    p.drawPath(roundedRectPath(r.adjusted(0.5, 0.5, -0.5, -0.5), look::hudRadius - 0.5));
}

VantrelHUD::VantrelHUD(MainLoop& loop, const DisplayPreferences* preferences,
                       std::function<QScreen*()> screenUnderPointerFn, QObject* parent)
    : QObject(parent), m_loop(loop), m_preferences(preferences),
      m_screenUnderPointer(screenUnderPointerFn ? std::move(screenUnderPointerFn) : std::function<QScreen*()>(screenUnderPointer)) {
    m_model.onChange = [this] {
        if (m_view) m_view->refresh();
    };
}

VantrelHUD::~VantrelHUD() {
    m_hideTask.reset();
    m_fader.reset();
    delete m_panel;
}

bool VantrelHUD::isPanelVisible() const { return m_panel && m_panel->isVisible(); }

QRect VantrelHUD::frameFor(QSize fitting, const QRect& visible) {
    int x = visible.x() + visible.width() / 2 - fitting.width() / 2;
    // 80 points above the bottom of the visible area.
    int y = visible.y() + visible.height() - 80 - fitting.height();
    return QRect(QPoint(x, y), fitting);
}

void VantrelHUD::show(const HudRequest& request) {
    m_hideTask.reset();
    m_model.setTitle(request.title);
    m_model.setSymbol(request.symbol);
    m_model.setTint(request.tint);
    m_model.setDetail(request.detail);
    m_model.setLevel(request.level);
    m_model.setLevelTint(request.levelTint);

    if (!m_panel) {
        m_panel = new FloatingPanel(true);
        m_panel->setObjectName(QStringLiteral("hudPanel"));
        m_fader = std::make_unique<PanelFader>(m_panel, m_loop);
    }
    if (!m_view) {
        m_view = new HudView(m_model);
        m_panel->setContent(m_view);
    }
    m_view->refresh();

    QScreen* screen = request.screen ? request.screen.data() : m_screenUnderPointer();
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect visible = screen ? screen->availableGeometry() : QRect();
    m_panel->setGeometry(frameFor(m_panel->fittingSize(), visible));

    presentPanel(*m_panel, *m_fader, reduceMotion());
    m_panel->announce(m_model.announcement(), 50);

    m_hideTask.after(m_loop, request.duration, [this] { hide(); });
}

void VantrelHUD::hide() {
    m_hideTask.reset();
    if (!m_panel || !m_panel->isVisible()) return;
    if (reduceMotion()) {
        m_fader->stop();
        m_panel->hide();
        return;
    }
    m_fader->fadeTo(0.0, 0.3, [this] {
        // A show during the fade raised the opacity again and keeps the panel up.
        if (m_panel->windowOpacity() < 0.01) m_panel->hide();
    });
}

} // namespace vantrel
