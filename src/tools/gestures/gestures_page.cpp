#include "tools/gestures/gestures_page.h"

#include "kit/services/touch/trackpad_monitor.h"
#include "kit/ui/accessibility_access_view.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/notices.h"
#include "kit/ui/page_card.h"
#include "kit/ui/page_tab_memory.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include <QEvent>
#include "tools/gestures/gestures_store.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

namespace vantrel {

QString title(SideAction a) {
    static const char* const t[] = {"Nothing", "Volume", "Brightness", "Keyboard backlight", "Volume of the app in front"};
    return QString::fromLatin1(t[std::size_t(a)]);
}

QString symbol(SideAction a) {
    static const char* const t[] = {"minus", "speaker.wave.2.fill", "sun.max.fill", "light.max", "speaker.wave.2.circle.fill"};
    return QString::fromLatin1(t[std::size_t(a)]);
}

QString title(ActiveArea a) {
    static const char* const t[] = {"Whole edge", "Bottom ¾", "Bottom ½", "Bottom ¼"};
    return QString::fromUtf8(t[std::size_t(a)]);
}

QString title(HapticStrength s) {
    static const char* const t[] = {"Off", "Light", "Medium", "Strong"};
    return QString::fromLatin1(t[std::size_t(s)]);
}

QString title(RequiredKey k) {
    static const char* const t[] = {"No key", "fn", "⌥ Option"};
    return QString::fromUtf8(t[std::size_t(k)]);
}

QString cornerName(Corner c) {
    static const char* const t[] = {"Top left", "Top right", "Bottom left", "Bottom right"};
    return QString::fromLatin1(t[std::size_t(c)]);
}

QString gesturesStatusText(const TrackpadGesturesStore& store) {
    if (!store.settings().isOn) return QStringLiteral("Off");
    if (const auto& name = store.pausedFor()) return QStringLiteral("On · Paused while %1 is in front").arg(*name);
    QStringList names;
    for (const TrackpadDevice& d : store.devices())
        names << (d.isBuiltIn ? QStringLiteral("Built-in Trackpad") : QStringLiteral("Magic Trackpad"));
    return QStringLiteral("On · ") + QLocale().createSeparatedList(names);
}

bool PreviewZone::contains(double x, double y) const {
    return x >= rect.left() && x < rect.right() && y >= rect.top() && y < rect.bottom();
}

double previewAspect(const std::vector<TrackpadDevice>& devices) {
    if (!devices.empty() && devices.front().heightMM > 0) return devices.front().widthMM / devices.front().heightMM;
    return 1.6;
}

namespace {

const QColor kPurple(0xAF, 0x52, 0xDE), kPink(0xFF, 0x2D, 0x55), kBlue(0x0A, 0x84, 0xFF), kOrange(0xFF, 0x9F, 0x0A),
    kTeal(0x30, 0xB0, 0xC7);

QColor sideColor(SideAction a) {
    switch (a) {
    case SideAction::volume: return kBlue;
    case SideAction::brightness: return kOrange;
    case SideAction::keyboardBacklight: return kPurple;
    default: return kTeal;
    }
}

} // namespace

std::vector<PreviewZone> previewZones(const TrackpadGesturesSettings& s, double a) {
    std::vector<PreviewZone> zones;
    const double w = s.edgeWidth;
    const double h = std::min(a * w, 0.3);
    if (s.backlightEdge)
        zones.push_back({QStringLiteral("top"), QRectF(0, 1 - h, 1, h), kPurple, QStringLiteral("light.max"),
                         QStringLiteral("Top: keyboard backlight"), false});
    if (s.mediaStrip)
        zones.push_back({QStringLiteral("bottom"), QRectF(0, 0, 1, h), kPink, QStringLiteral("forward.fill"),
                         QStringLiteral("Bottom: tracks"), false});
    const double active = activeFraction(s.activeArea);
    if (s.leftEdge != SideAction::off)
        zones.push_back({QStringLiteral("left"), QRectF(0, 0, w, active), sideColor(s.leftEdge), symbol(s.leftEdge),
                         QStringLiteral("Left: ") + title(s.leftEdge).toLower(), false});
    if (s.rightEdge != SideAction::off)
        zones.push_back({QStringLiteral("right"), QRectF(1 - w, 0, w, active), sideColor(s.rightEdge),
                         symbol(s.rightEdge), QStringLiteral("Right: ") + title(s.rightEdge).toLower(), false});
    const double cw = std::max(2 * w, 0.12);
    const double ch = std::min(a * cw, 0.4);
    for (Corner c : kAllCorners) {
        const CornerSetting& setting = s.corner(c);
        if (!setting.isArmed()) continue;
        const bool left = c == Corner::topLeft || c == Corner::bottomLeft;
        const bool top = c == Corner::topLeft || c == Corner::topRight;
        zones.push_back({rawValue(c), QRectF(left ? 0 : 1 - cw, top ? 1 - ch : 0, cw, ch), kTeal,
                         symbol(setting.action), cornerName(c) + QStringLiteral(": ") + title(setting.action).toLower(),
                         true});
    }
    return zones;
}

std::vector<PreviewZone> previewLegend(const std::vector<PreviewZone>& zones) {
    std::vector<PreviewZone> out;
    int corners = 0;
    QColor first;
    for (const PreviewZone& z : zones) {
        if (!z.isCorner) out.push_back(z);
        else if (corners++ == 0) first = z.color;
    }
    if (corners > 0)
        out.push_back({QStringLiteral("corners"), {}, first, QString(),
                       corners == 1 ? QStringLiteral("1 corner") : QStringLiteral("%1 corners").arg(corners), true});
    return out;
}

CornerMenu cornerMenu(const CornerSetting& setting, bool hasBattery) {
    CornerMenu menu;
    for (CornerAction a : allCornerActions())
        if (isOffered(a, hasBattery)) menu.offered.push_back(a);
    if ((setting.action == CornerAction::captureArea || setting.action == CornerAction::copyText) &&
        !isOffered(setting.action, hasBattery))
        menu.unavailable = setting.action;
    return menu;
}

QStringList shortcutChoices(const QStringList& names, const QString& stored) {
    QStringList out = names;
    if (!stored.isEmpty() && !out.contains(stored)) out.prepend(stored);
    return out;
}

double springPosition(double t) {
    if (t <= 0) return 0;
    if (t >= kSpringSettles) return 1;
    constexpr double kResponse = 0.5, kDamping = 0.85;
    const double w0 = 2 * std::numbers::pi / kResponse;
    const double wd = w0 * std::sqrt(1 - kDamping * kDamping);
    const double decay = std::exp(-kDamping * w0 * t);
    return 1 - decay * (std::cos(wd * t) + kDamping * w0 / wd * std::sin(wd * t));
}

namespace {

using Edit = std::function<void(TrackpadGesturesSettings&)>;

// A change the bottom-edge toggle itself made, for the next face to animate:
// true, its options come in; false, they go.
using MediaMotion = std::shared_ptr<std::optional<bool>>;

qreal springEasing(qreal progress) { return springPosition(progress * kSpringSettles); }

// Fades `options` in (or out, then hides them) on the spring. Their height
// stays put while they fade: a height held below the rows' wrapped text
// squeezed the rows above them.
void fadeOptions(QWidget* options, bool in) {
    auto* fade = new QGraphicsOpacityEffect(options);
    options->setGraphicsEffect(fade);
    auto* motion = new QVariantAnimation(options);
    motion->setObjectName(QStringLiteral("mediaMotion"));
    motion->setStartValue(in ? 0.0 : 1.0);
    motion->setEndValue(in ? 1.0 : 0.0);
    motion->setDuration(int(kSpringSettles * 1000));
    QEasingCurve curve;
    curve.setCustomType(&springEasing);
    motion->setEasingCurve(curve);
    auto apply = [fade](const QVariant& value) { fade->setOpacity(std::clamp(value.toDouble(), 0.0, 1.0)); };
    QObject::connect(motion, &QVariantAnimation::valueChanged, options, apply);
    QObject::connect(motion, &QVariantAnimation::finished, options, [options, in] {
        options->setGraphicsEffect(nullptr);
        if (!in) options->hide();
    });
    apply(motion->startValue());
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void change(TrackpadGesturesStore* s, const Edit& edit) {
    auto copy = s->settings();
    edit(copy);
    s->setSettings(copy);
}

Binding<bool> boolBinding(TrackpadGesturesStore* s, bool TrackpadGesturesSettings::*field) {
    return {[s, field] { return s->settings().*field; }, [s, field](bool on) { change(s, [&](auto& c) { c.*field = on; }); }};
}

QWidget* detailToggle(const QString& title, const QString& detail, const Binding<bool>& binding) {
    return new SettingsToggleRow(title, detail, binding);
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.3);"));
    return line;
}

QComboBox* sidePicker(TrackpadGesturesStore* s, SideAction TrackpadGesturesSettings::*field, const QString& name) {
    auto* picker = new QComboBox;
    picker->setAccessibleName(name);
    picker->setObjectName(name);
    for (SideAction a : kAllSideActions) picker->addItem(title(a));
    picker->setCurrentIndex(int(s->settings().*field));
    QObject::connect(picker, &QComboBox::activated, picker,
                     [s, field](int i) { change(s, [&](auto& c) { c.*field = SideAction(i); }); });
    return picker;
}

QWidget* labelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new TextLabel(label, TextStyle::body));
    h->addStretch();
    h->addWidget(control);
    return row;
}

QWidget* edgesSection(TrackpadGesturesStore* s, const MediaMotion& mediaMotion) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("edgesSection"));
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(labelledRow(QStringLiteral("Left edge"), sidePicker(s, &TrackpadGesturesSettings::leftEdge, QStringLiteral("Left edge"))));
    v->addWidget(labelledRow(QStringLiteral("Right edge"), sidePicker(s, &TrackpadGesturesSettings::rightEdge, QStringLiteral("Right edge"))));
    auto* hint = new QWidget;
    auto* h = new QHBoxLayout(hint);
    h->setContentsMargins(0, 0, 0, 0);
    auto* caption = new TextLabel(QStringLiteral("Slide up or down along an edge; macOS shows its usual display."),
                                  TextStyle::caption, Tone::secondary);
    caption->setWraps(true);
    h->addWidget(caption, 1);
    h->addSpacing(8);
    auto* swap = new KitButton(QStringLiteral("Swap Sides"), ButtonStyle::standard);
    swap->setObjectName(QStringLiteral("swapSides"));
    QObject::connect(swap, &QPushButton::clicked, swap, [s] { s->swapEdges(); });
    h->addWidget(swap);
    v->addWidget(hint);
    v->addWidget(divider());
    v->addWidget(detailToggle(QStringLiteral("Top edge: keyboard backlight"),
                              QStringLiteral("Slide left or right along the top edge to dim or brighten the keyboard."),
                              boolBinding(s, &TrackpadGesturesSettings::backlightEdge)));
    v->addWidget(divider());
    Binding<bool> media = boolBinding(s, &TrackpadGesturesSettings::mediaStrip);
    media.set = [s, mediaMotion, write = media.set](bool on) {
        if (on != s->settings().mediaStrip) *mediaMotion = on;
        write(on);
    };
    v->addWidget(detailToggle(QStringLiteral("Bottom edge: skip tracks"),
                              QStringLiteral("Swipe right along the bottom edge for the next track, left for the previous."),
                              media));
    // Consumed by this face only: a change from elsewhere just shows the result.
    const std::optional<bool> moving = std::exchange(*mediaMotion, std::nullopt);
    if (s->settings().mediaStrip || moving == false) {
        auto* options = new QWidget;
        options->setObjectName(QStringLiteral("mediaOptions"));
        auto* o = new QVBoxLayout(options);
        o->setContentsMargins(20, 0, 0, 0);
        o->setSpacing(10);
        o->addWidget(detailToggle(QStringLiteral("Reverse swipe"), QStringLiteral("Swipe left for the next track instead."),
                                  boolBinding(s, &TrackpadGesturesSettings::reverseMediaSwipe)));
        o->addWidget(detailToggle(QStringLiteral("Swipes switch the output"),
                                  QStringLiteral("Next or previous speakers or headphones, instead of the track."),
                                  boolBinding(s, &TrackpadGesturesSettings::mediaStripSwitchesOutput)));
        o->addWidget(detailToggle(QStringLiteral("Double-tap to play or pause"),
                                  QStringLiteral("Double-tap anywhere along the bottom edge."),
                                  boolBinding(s, &TrackpadGesturesSettings::tapToPlayPause)));
        v->addWidget(options);
        if (moving) fadeOptions(options, *moving);
    }
    return view;
}

QWidget* cornerCell(TrackpadGesturesStore* s, Corner corner) {
    static const char* const symbols[] = {"arrow.up.left", "arrow.up.right", "arrow.down.left", "arrow.down.right"};
    auto* cell = new QWidget;
    cell->setObjectName(rawValue(corner));
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* head = new QWidget;
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new SymbolView(QString::fromLatin1(symbols[int(corner)]), 13));
    h->addWidget(new TextLabel(cornerName(corner), TextStyle::callout));
    h->addStretch();
    v->addWidget(head);
    const CornerSetting setting = s->settings().corner(corner);
    const CornerMenu menu = cornerMenu(setting, s->hasBattery());
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("action"));
    picker->setAccessibleName(cornerName(corner));
    for (CornerAction a : menu.offered) picker->addItem(title(a), int(a));
    if (menu.unavailable) {
        picker->insertSeparator(picker->count());
        picker->addItem(title(*menu.unavailable) + QStringLiteral(" (not available)"), int(*menu.unavailable));
    }
    picker->setCurrentIndex(picker->findData(int(setting.action)));
    QObject::connect(picker, &QComboBox::activated, picker, [s, corner, picker](int i) {
        const auto action = CornerAction(picker->itemData(i).toInt());
        change(s, [&](auto& c) { c.corner(corner).action = action; });
    });
    v->addWidget(picker, 0, Qt::AlignLeft);
    if (menu.unavailable)
        v->addWidget(new TextLabel(QStringLiteral("Not available in this version. Choose another action."), TextStyle::caption,
                                   Tone::secondary));
    if (setting.action == CornerAction::applyLayout)
        v->addWidget(new TextLabel(QStringLiteral("Save a layout in Window Snapping first."), TextStyle::caption, Tone::secondary));
    if (setting.action == CornerAction::shortcut) {
        auto* row = new QWidget;
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(8);
        auto* shortcuts = new QComboBox;
        shortcuts->setObjectName(QStringLiteral("shortcut"));
        shortcuts->setAccessibleName(QStringLiteral("Shortcut"));
        shortcuts->addItem(QStringLiteral("Choose a shortcut"), QString());
        for (const QString& name : shortcutChoices(s->shortcutNames(), setting.shortcut)) shortcuts->addItem(name, name);
        shortcuts->setCurrentIndex(std::max(0, shortcuts->findData(setting.shortcut)));
        QObject::connect(shortcuts, &QComboBox::activated, shortcuts, [s, corner, shortcuts](int i) {
            const QString name = shortcuts->itemData(i).toString();
            change(s, [&](auto& c) { c.corner(corner).shortcut = name; });
        });
        r->addWidget(shortcuts);
        auto* open = new KitButton(QStringLiteral("Open Shortcuts"), ButtonStyle::standard);
        QObject::connect(open, &QPushButton::clicked, open, [s] { s->openShortcutsApp(); });
        r->addWidget(open);
        r->addStretch();
        v->addWidget(row);
    }
    return cell;
}

QWidget* cornersSection(TrackpadGesturesStore* s) {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    int i = 0;
    for (Corner c : kAllCorners) {
        grid->addWidget(cornerCell(s, c), i / 2, i % 2, Qt::AlignTop);
        ++i;
    }
    v->addLayout(grid);
    auto* foot = new QWidget;
    auto* h = new QHBoxLayout(foot);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(new TextLabel(QStringLiteral("Double-tap a corner to run its action."), TextStyle::caption, Tone::secondary));
    h->addWidget(new InfoButton(QStringLiteral("Corners"),
                                QStringLiteral("A tap in a corner that has an action never clicks what's under the pointer. The "
                                               "bottom corners are off at first, because they're easy to touch by accident.")));
    h->addStretch();
    v->addWidget(foot);
    auto* card = new PageCard(16, content);
    card->setObjectName(QStringLiteral("cornersSection"));
    return card;
}

// The live picture of the trackpad; a touch viewer while on screen.
class TrackpadPreview final : public QWidget {
public:
    explicit TrackpadPreview(TrackpadGesturesStore& store) : m_store(store) {
        setObjectName(QStringLiteral("trackpadPreview"));
        setAccessibleName(QStringLiteral("Trackpad preview"));
        setMinimumSize(268, int(268 / previewAspect(store.devices())));
        QStringList titles;
        for (const auto& z : previewZones(store.settings(), previewAspect(store.devices()))) titles << z.title;
        setAccessibleDescription(titles.join(QStringLiteral(", ")));
        m_store.beginPreview();
        QObject::connect(&store, &TrackpadGesturesStore::previewChanged, this, qOverload<>(&QWidget::update));
    }
    ~TrackpadPreview() override { m_store.endPreview(); }
    QSize sizeHint() const override { return {268, int(268 / previewAspect(m_store.devices()))}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double a = previewAspect(m_store.devices());
        double W = width(), H = W / a;
        if (H > height()) {
            H = height();
            W = H * a;
        }
        const double radius = 0.08 * std::min(W, H);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, W, H), radius, radius);
        p.setClipPath(outline);
        p.fillPath(outline, palette().color(QPalette::Base));
        const auto& touches = m_store.previewTouches();
        for (const PreviewZone& z : previewZones(m_store.settings(), a)) {
            const bool lit = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return z.contains(t.x, t.y); });
            const QRectF r(z.rect.left() * W, (1 - z.rect.bottom()) * H, z.rect.width() * W, z.rect.height() * H);
            QPainterPath shape;
            shape.addRoundedRect(r, 4, 4);
            QColor fill = z.color;
            fill.setAlphaF(z.isCorner ? (lit ? 0.35 : 0.08) : (lit ? 0.6 : 0.22));
            p.fillPath(shape, fill);
            if (z.isCorner) {
                QColor border = z.color;
                border.setAlphaF(0.7);
                QPen pen(border, 1);
                pen.setDashPattern({3, 3});
                p.setPen(pen);
                p.drawPath(shape);
            }
            const double side = std::min({9.0 + 2, r.width(), r.height()});
            paintSymbol(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), z.symbol, z.color);
        }
        for (const Touch& t : touches) {
            QColor c = palette().color(QPalette::Text);
            c.setAlphaF(0.7);
            p.setBrush(c);
            p.setPen(QPen(palette().color(QPalette::Base), 2));
            p.drawEllipse(QPointF(t.x * W, (1 - t.y) * H), 10, 10);
        }
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), radius, radius);
    }

private:
    TrackpadGesturesStore& m_store;
};

QWidget* previewCard(TrackpadGesturesStore* s) {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* preview = new TrackpadPreview(*s);
    v->addWidget(preview);
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("legend"));
    auto* flow = new QGridLayout(legend);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setHorizontalSpacing(10);
    int i = 0;
    for (const PreviewZone& z : previewLegend(previewZones(s->settings(), previewAspect(s->devices())))) {
        auto* entry = new QWidget;
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto* dot = new QLabel;
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(z.color.name()));
        h->addWidget(dot);
        h->addWidget(new TextLabel(z.title, TextStyle::caption, Tone::secondary));
        flow->addWidget(entry, i / 2, i % 2, Qt::AlignLeft);
        ++i;
    }
    v->addWidget(legend);
    auto hintText = [s] {
        return s->previewTouches().empty() ? QStringLiteral("Touch your trackpad to try it.")
                                           : QStringLiteral("The zone under your finger lights up.");
    };
    auto* hint = new TextLabel(hintText(), TextStyle::caption, Tone::tertiary);
    hint->setObjectName(QStringLiteral("previewHint"));
    QObject::connect(s, &TrackpadGesturesStore::previewChanged, hint, [hint, hintText] { hint->setText(hintText()); });
    v->addWidget(hint);
    auto* card = new PageCard(16, content);
    card->setFixedWidth(300);
    return card;
}

QWidget* sliderRow(TrackpadGesturesStore* s, double TrackpadGesturesSettings::*field, double low, double high,
                   const QString& lowText, const QString& highText, const QString& name) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new TextLabel(lowText, TextStyle::caption, Tone::secondary));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setAccessibleName(name);
    slider->setRange(0, 1000);
    slider->setMinimumWidth(120);
    slider->setMaximumWidth(200);
    slider->setValue(int(std::lround((s->settings().*field - low) / (high - low) * 1000)));
    QObject::connect(slider, &QSlider::sliderReleased, slider, [s, field, low, high, slider] {
        const double value = low + (high - low) * slider->value() / 1000.0;
        change(s, [&](auto& c) { c.*field = value; });
    });
    h->addWidget(slider);
    h->addWidget(new TextLabel(highText, TextStyle::caption, Tone::secondary));
    return row;
}

template <class E, std::size_t N>
QWidget* segmented(TrackpadGesturesStore* s, E TrackpadGesturesSettings::*field, const E (&all)[N], const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* group = new QButtonGroup(box);
    for (E e : all) {
        auto* b = new QToolButton;
        b->setText(title(e));
        b->setCheckable(true);
        b->setChecked(s->settings().*field == e);
        group->addButton(b, int(e));
        h->addWidget(b);
    }
    QObject::connect(group, &QButtonGroup::idClicked, box, [s, field](int id) { change(s, [&](auto& c) { c.*field = E(id); }); });
    return box;
}

QWidget* feelSection(TrackpadGesturesStore* s) {
    auto* block = new SettingsBlock(QStringLiteral("Feel"));
    block->setObjectName(QStringLiteral("feelSection"));
    block->addRow(new SettingsRow(QStringLiteral("Sensitivity"), std::nullopt, false, std::nullopt,
                                  sliderRow(s, &TrackpadGesturesSettings::sensitivity, 0, 1, QStringLiteral("Long slides"),
                                            QStringLiteral("Short slides"), QStringLiteral("Sensitivity"))));
    block->addRow(new SettingsRow(QStringLiteral("Edge width"), std::nullopt, false, std::nullopt,
                                  sliderRow(s, &TrackpadGesturesSettings::edgeWidth, 0.03, 0.12, QStringLiteral("Narrow"),
                                            QStringLiteral("Wide"), QStringLiteral("Edge width"))));
    block->addRow(new SettingsRow(QStringLiteral("Slides start in"), std::nullopt, false, std::nullopt,
                                  segmented(s, &TrackpadGesturesSettings::activeArea, kAllActiveAreas, QStringLiteral("activeArea"))));
    block->addRow(new SettingsRow(QStringLiteral("Haptic feedback"), std::nullopt, false, std::nullopt,
                                  segmented(s, &TrackpadGesturesSettings::haptics, kAllHapticStrengths, QStringLiteral("haptics"))));
    auto* key = new QComboBox;
    key->setObjectName(QStringLiteral("requiredKey"));
    key->setAccessibleName(QStringLiteral("Only while holding"));
    for (RequiredKey k : kAllRequiredKeys) key->addItem(title(k));
    key->setCurrentIndex(int(s->settings().requiredKey));
    QObject::connect(key, &QComboBox::activated, key, [s](int i) { change(s, [&](auto& c) { c.requiredKey = RequiredKey(i); }); });
    block->addRow(new SettingsRow(QStringLiteral("Only while holding"), std::nullopt, false, std::nullopt, key));
    block->addRow(new SettingsToggleRow(QStringLiteral("Precise sliding"),
                                        QStringLiteral("Quarter steps, for fine control. You can also hold ⇧⌥ while sliding."),
                                        boolBinding(s, &TrackpadGesturesSettings::preciseSliding)));
    block->addRow(new SettingsToggleRow(QStringLiteral("Freeze pointer"),
                                        QStringLiteral("The pointer stays still and hidden while you slide."),
                                        boolBinding(s, &TrackpadGesturesSettings::freezeCursor)));
    return block;
}

QWidget* quietAppsSection(TrackpadGesturesStore* s) {
    static DesktopAppLookup workspace({});
    auto* block = new SettingsBlock(QStringLiteral("Off in These Apps"));
    block->setObjectName(QStringLiteral("quietAppsSection"));
    const QStringList apps = s->settings().quietApps;
    auto* edit = new KitButton(apps.isEmpty() ? QStringLiteral("Add App…") : QStringLiteral("Edit…"), ButtonStyle::standard);
    edit->setObjectName(QStringLiteral("editApps"));
    QObject::connect(edit, &QPushButton::clicked, edit, [s, button = edit] {
        auto* popover = new AppListPopover(
            workspace, QStringLiteral("Off in These Apps"), QStringLiteral("Edges and corners stop while one of them is in front."),
            Binding<QStringList>{[s] { return s->settings().quietApps; },
                                 [s](QStringList list) { change(s, [&](auto& c) { c.quietApps = list; }); }},
            [](bool) { return QStringList(); }, button->window());
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setWindowFlags(Qt::Popup);
        popover->move(button->mapToGlobal(QPoint(0, button->height())));
        popover->show();
    });
    block->addRow(new SettingsRow(QStringLiteral("Turn off in these apps"),
                                  QStringLiteral("Edges and corners stop while one of them is in front."), false,
                                  QStringLiteral("Such as games and drawing apps that use the whole trackpad."), edit));
    if (!apps.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("quietChips"));
        auto* flow = new QHBoxLayout(chips);
        flow->setContentsMargins(14, 0, 14, 12);
        flow->setSpacing(6);
        for (const QString& id : apps) flow->addWidget(new AppChip(workspace, id));
        flow->addStretch();
        block->addRow(chips);
    }
    return block;
}

QWidget* emptyState() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(new SymbolView(QStringLiteral("rectangle.and.hand.point.up.left"), 40), 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("No trackpad connected"), TextStyle::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* detail = new TextLabel(QStringLiteral("Trackpad Gestures works with a MacBook's trackpad or a Magic Trackpad. Connect "
                                                "one and this page comes back."),
                                 TextStyle::body, Tone::secondary);
    detail->setWraps(true);
    detail->setAlignment(Qt::AlignCenter);
    layout->addWidget(detail);
    layout->addStretch();
    return view;
}

QWidget* toolPage(TrackpadGesturesStore* s, const ViewEnvironment& env, const MediaMotion& mediaMotion) {
    ToolPage::Options options;
    options.status = gesturesStatusText(*s);
    options.isOn = Binding<bool>{[s] { return s->settings().isOn; }, [s](bool on) { s->setOn(on); }};
    options.footer = QStringLiteral("Stays on your Mac: Vantrel only notes where your fingers are on the trackpad, to spot "
                                    "edge slides and corner taps. Nothing is stored or sent anywhere.");
    options.tabs = PageTabs{QStringLiteral("Gestures"), false};
    auto* page = new ToolPage(ToolID::gestures, std::move(options), env);
    if (s->settings().isOn && s->pausedFor())
        page->addNotice(new ToolNotice(ToolNotice::Kind::info, QStringLiteral("Off right now"),
                                       *s->pausedFor() + QStringLiteral(" is in front, and it's on your list of apps where "
                                                                        "gestures turn off.")));
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(previewCard(s), 0, Qt::AlignTop);
    h->addWidget(new PageCard(16, edgesSection(s, mediaMotion)), 1, Qt::AlignTop);
    page->addTab(PageTabID::use, new PageSection(QStringLiteral("Edges"), row));
    page->addTab(PageTabID::use, new PageSection(QStringLiteral("Corners"), cornersSection(s)));
    page->addTab(PageTabID::settings, feelSection(s));
    page->addTab(PageTabID::settings, quietAppsSection(s));
    return page;
}

// Rebuilds its face from the store on every change.
class GesturesView final : public QWidget {
public:
    GesturesView(TrackpadGesturesStore& store, UserDefaults* defaults) : m_store(store) {
        setObjectName(QStringLiteral("gesturesPage"));
        if (defaults) {
            m_tabs = new PageTabMemory(*defaults, this);
            m_env.tabMemory = m_tabs;
        }
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&store, &TrackpadGesturesStore::changed, this, [this] {
            if (m_pending) return;
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        store.refreshAccess();
        store.refreshShortcutNames();
        rebuild();
    }
    void rebuild() {
        m_pending = false;
        QPointer<QWidget> old = m_content;
        if (m_store.devices().empty()) m_content = emptyState();
        else if (!m_store.hasAccess())
            m_content = new AccessibilityAccessView(
                ToolID::gestures, QStringLiteral("Let Vantrel use your trackpad's edges"),
                QStringLiteral("To change the volume and brightness as you slide, Vantrel presses the same keys your keyboard "
                               "has, and holds the pointer still while you slide. macOS asks for Accessibility permission for "
                               "that. Vantrel only notes where your fingers are on the trackpad, to spot edge slides and corner "
                               "taps. Nothing is stored or sent anywhere."),
                QStringLiteral("Gestures start as soon as the switch is on."), [s = &m_store] { s->turnOnAndAskForAccess(); },
                m_env);
        else m_content = toolPage(&m_store, m_env, m_mediaMotion);
        m_layout->addWidget(m_content);
        if (old) {
            old->hide();
            delete old;
        }
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_store.refreshAccess();
        QWidget::changeEvent(event);
    }

private:
    TrackpadGesturesStore& m_store;
    ViewEnvironment m_env;
    PageTabMemory* m_tabs = nullptr;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    bool m_pending = false;
    MediaMotion m_mediaMotion = std::make_shared<std::optional<bool>>();
};

} // namespace

QWidget* makeGesturesPage(TrackpadGesturesStore& store, UserDefaults* defaults) { return new GesturesView(store, defaults); }

} // namespace vantrel
