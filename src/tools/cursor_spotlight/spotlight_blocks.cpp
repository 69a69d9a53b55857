#include "tools/cursor_spotlight/spotlight_blocks.h"

#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/look.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/widgets.h"
#include "tools/cursor_spotlight/cursor_spotlight_store.h"
#include "tools/cursor_spotlight/keystroke_overlay.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

QString pointsLabel(double value) { return QString::number(std::llround(value)) + QStringLiteral(" pt"); }
QString percentLabel(double value) { return QString::number(std::llround(value * 100)) + QStringLiteral("%"); }
QString idleChoiceLabel(int seconds) {
    return seconds == 1 ? QStringLiteral("After 1 second") : QStringLiteral("After %1 seconds").arg(seconds);
}
QString keySecondsLabel(double seconds) {
    return QString::number(seconds, 'f', 1) + QStringLiteral(" seconds");
}
QString showClicksDetail(SpotlightMode mode) {
    return QStringLiteral("A short pulse where each click lands, over the ") +
           (mode == SpotlightMode::spotlight ? QStringLiteral("clear circle") : QStringLiteral("halo")) +
           QStringLiteral(".");
}

namespace {

QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(14, 0, 0, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("pointerRowDivider"));
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
    layout->addWidget(line);
    return holder;
}

TextLabel* note(const QString& text) {
    auto* label = new TextLabel(text, TextStyle::caption, Tone::secondary);
    label->setWraps(true);
    label->setContentsMargins(14, 10, 14, 10);
    return label;
}

QColor display(const RGBA& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }

// The little sign of a button: a tinted disc and its ring shape.
class ClickShapeIcon final : public QWidget {
public:
    ClickShapeIcon(ClickButton button, QColor color) : m_button(button), m_color(color) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.2f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        auto ring = [&](double width, double inset, bool dashed) {
            QPen pen(m_color, width);
            pen.setCapStyle(Qt::FlatCap);
            if (dashed) pen.setDashPattern({4 / width, 2.5 / width});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double half = width / 2 + inset;
            p.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
        };
        switch (m_button) {
        case ClickButton::primary: ring(2.5, 0, false); break;
        case ClickButton::secondary: ring(2.5, 0, true); break;
        case ClickButton::middle:
            ring(1.8, 0, false);
            ring(1.8, 5, false);
            break;
        }
    }

private:
    ClickButton m_button;
    QColor m_color;
};

struct ButtonTexts {
    const char* title;
    const char* shape;
    const char* description;
};

ButtonTexts textsOf(ClickButton button) {
    switch (button) {
    case ClickButton::secondary:
        return {"Right click", "Dashed ring", "Two-finger click, the right button, or Control-click."};
    case ClickButton::middle: return {"Middle click", "Double ring", "The middle button or scroll-wheel click."};
    default: return {"Left click", "Solid ring", "The main button, or a tap on the trackpad."};
    }
}

QComboBox* popUp(const QString& label, const QStringList& items, int current, std::function<void(int)> chosen) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->addItems(items);
    box->setCurrentIndex(current);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QObject::connect(box, &QComboBox::activated, box, std::move(chosen));
    return box;
}

} // namespace

PointerGroup::PointerGroup(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new TextLabel(title, TextStyle::headline, Tone::primary));
    auto* card = new RoundedSurface(10);
    card->setObjectName(QStringLiteral("pointerGroupCard"));
    card->setFillColor([](ColorScheme scheme) { return controlBackgroundColor(scheme); });
    card->setBorder([](ColorScheme scheme) { return separatorColor(scheme); }, 1);
    m_rows = new QVBoxLayout(card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(card);
}

void PointerGroup::addRow(QWidget* row) { m_rows->addWidget(row); }
void PointerGroup::addDivider() { m_rows->addWidget(divider()); }

SpotlightBlock::SpotlightBlock(CursorSpotlightStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &CursorSpotlightStore::changed, this, &SpotlightBlock::refresh);
}

void SpotlightBlock::refresh() {
    const QString shape = shapeKey();
    if (!m_content || shape != m_shape) {
        m_shape = shape;
        rebuild();
        return;
    }
    for (auto& work : m_refreshers) work();
}

void SpotlightBlock::rebuild() {
    m_refreshers.clear();
    delete m_content;
    auto* group = new PointerGroup(groupTitle());
    m_content = group;
    build(group);
    layout()->addWidget(group);
    for (auto& work : m_refreshers) work();
}

void SpotlightBlock::edit(const std::function<void(CursorSpotlightSettings&)>& change) {
    CursorSpotlightSettings settings = m_store.settings();
    change(settings);
    m_store.setSettings(settings);
}

QWidget* SpotlightBlock::sliderRow(const QString& title, const std::optional<QString>& detail,
                                   const std::optional<QString>& info, std::function<double(const SpotlightStyle&)> get,
                                   std::function<void(SpotlightStyle&, double)> set, double lower, double upper,
                                   std::optional<double> step, std::function<QString(double)> format) {
    auto* control = new QWidget;
    auto* line = new QHBoxLayout(control);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setFixedWidth(160);
    slider->setAccessibleName(title);
    // Continuous sliders get a fine grid; stepped ones land on the steps only.
    const double unit = step.value_or((upper - lower) / 1000.0);
    slider->setRange(0, int(std::lround((upper - lower) / unit)));
    auto* value = new TextLabel(QString(), TextStyle::body, Tone::secondary);
    value->setFixedWidth(52);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFontExplicit([] {
        QFont f = textFont(TextStyle::body);
        f.setStyleHint(QFont::Monospace); // tabular digits where the font has none
        return f;
    }());
    line->addWidget(slider);
    line->addWidget(value);
    connect(slider, &QSlider::valueChanged, this, [this, set, lower, unit](int position) {
        const double v = lower + position * unit;
        edit([&](CursorSpotlightSettings& s) { set(s.style, v); });
    });
    onRefresh([this, slider, value, get, format, lower, unit] {
        const double v = get(m_store.settings().style);
        QSignalBlocker block(slider);
        slider->setValue(int(std::lround((v - lower) / unit)));
        value->setText(format(v));
        slider->setAccessibleDescription(format(v));
    });
    return new SettingsRow(title, detail, false, info, control);
}

QWidget* SpotlightBlock::colourWell(const QString& label, std::function<RGBA()> get, std::function<void(RGBA)> set) {
    auto* well = new QPushButton;
    well->setAccessibleName(label);
    well->setObjectName(QStringLiteral("colourWell"));
    well->setFixedSize(44, 24);
    connect(well, &QPushButton::clicked, well, [well, get, set] {
        const QColor picked = QColorDialog::getColor(display(get()), well, QString());
        // Transparency is the Opacity row's: a picked colour is stored opaque.
        if (picked.isValid()) set(RGBA{picked.redF(), picked.greenF(), picked.blueF(), 1.0});
    });
    onRefresh([well, get] {
        well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid rgba(0,0,0,0.25); border-radius: 5px; }"
                                           "QPushButton:disabled { background: %2; }")
                                .arg(display(get()).name(QColor::HexArgb), QStringLiteral("rgba(160,160,160,0.4)")));
    });
    return well;
}

void HaloBlock::build(PointerGroup* group) {
    auto* segments = new QWidget;
    auto* line = new QHBoxLayout(segments);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* buttons = new QButtonGroup(segments);
    for (HaloStyle style : {HaloStyle::ring, HaloStyle::softCircle}) {
        auto* button = new QPushButton(style == HaloStyle::ring ? QStringLiteral("Outline Ring") : QStringLiteral("Soft Circle"));
        button->setCheckable(true);
        buttons->addButton(button);
        line->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, style] { edit([style](auto& s) { s.style.haloStyle = style; }); });
        onRefresh([this, button, style] { button->setChecked(m_store.settings().style.haloStyle == style); });
    }
    group->addRow(new SettingsRow(QStringLiteral("Style"), std::nullopt, false,
                                  QStringLiteral("A ring leaves what's under it untouched; a soft circle tints it."), segments));
    group->addDivider();
    group->addRow(sliderRow(QStringLiteral("Size"), std::nullopt, std::nullopt, [](const auto& s) { return s.haloRadius; },
                            [](auto& s, double v) { s.haloRadius = v; }, 14, 70, 1.0, pointsLabel));
    group->addDivider();
    group->addRow(new SettingsRow(QStringLiteral("Colour"), std::nullopt, false, std::nullopt,
                                  colourWell(QStringLiteral("Colour"), [this] { return m_store.settings().style.haloColor; },
                                             [this](RGBA c) { edit([c](auto& s) { s.style.haloColor = c; }); })));
    group->addDivider();
    group->addRow(sliderRow(QStringLiteral("Opacity"), std::nullopt, std::nullopt, [](const auto& s) { return s.haloOpacity; },
                            [](auto& s, double v) { s.haloOpacity = v; }, 0.2, 1.0, std::nullopt, percentLabel));
}

void SpotlightDimBlock::build(PointerGroup* group) {
    group->addRow(sliderRow(QStringLiteral("Size"), QStringLiteral("The clear circle around the pointer."), std::nullopt,
                            [](const auto& s) { return s.spotlightRadius; }, [](auto& s, double v) { s.spotlightRadius = v; },
                            60, 320, 5.0, pointsLabel));
    group->addDivider();
    group->addRow(sliderRow(QStringLiteral("Dimming"), QStringLiteral("Outside the circle only."),
                            QStringLiteral("The circle itself always stays fully clear."),
                            [](const auto& s) { return s.dimOpacity; }, [](auto& s, double v) { s.dimOpacity = v; }, 0.2,
                            0.85, std::nullopt, percentLabel));
}

QString ClicksBlock::shapeKey() const {
    const auto& s = m_store.settings().style;
    return QStringLiteral("%1/%2/%3/%4%5%6")
        .arg(rawValue(s.mode))
        .arg(s.showsClicks)
        .arg(m_store.reduceMotion())
        .arg(s.primary.isOn)
        .arg(s.secondary.isOn)
        .arg(s.middle.isOn);
}

void ClicksBlock::build(PointerGroup* group) {
    const auto& style = m_store.settings().style;
    const bool clicksOnly = style.mode == SpotlightMode::clicksOnly;
    if (!clicksOnly) {
        group->addRow(new SettingsToggleRow(QStringLiteral("Show clicks"), showClicksDetail(style.mode),
                                            Binding<bool>{[this] { return m_store.settings().style.showsClicks; },
                                                          [this](bool on) { edit([on](auto& s) { s.style.showsClicks = on; }); }}));
    }
    if (!(clicksOnly || style.showsClicks)) return;
    for (ClickButton button : kClickButtons) {
        if (!(clicksOnly && button == ClickButton::primary)) group->addDivider();
        const ButtonTexts texts = textsOf(button);
        const ClickIndicator& indicator = style.indicator(button);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("clickButtonRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        auto* icon = new ClickShapeIcon(button, display(indicator.color));
        if (!indicator.isOn) {
            auto* dim = new QGraphicsOpacityEffect(icon);
            dim->setOpacity(0.35);
            icon->setGraphicsEffect(dim);
        }
        line->addWidget(icon);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(new TextLabel(QString::fromUtf8(texts.title), TextStyle::body, Tone::primary));
        auto* caption = new TextLabel(QString::fromUtf8(texts.shape) + QStringLiteral(" \u00B7 ") +
                                          QString::fromUtf8(texts.description),
                                      TextStyle::caption, Tone::secondary);
        caption->setWraps(true);
        column->addWidget(caption);
        line->addLayout(column, 1);
        line->addSpacing(12);
        QWidget* well = colourWell(QString::fromUtf8(texts.title) + QStringLiteral(" colour"),
                                   [this, button] { return m_store.settings().style.indicator(button).color; },
                                   [this, button](RGBA c) { edit([c, button](auto& s) { s.style.indicator(button).color = c; }); });
        well->setEnabled(indicator.isOn);
        line->addWidget(well);
        auto* toggle = new ToggleSwitch(ToggleSwitch::Size::small);
        toggle->setAccessibleName(QString::fromUtf8(texts.title));
        toggle->bind(Binding<bool>{[this, button] { return m_store.settings().style.indicator(button).isOn; },
                                   [this, button](bool on) { edit([on, button](auto& s) { s.style.indicator(button).isOn = on; }); }});
        line->addWidget(toggle);
        group->addRow(row);
    }
    group->addDivider();
    group->addRow(sliderRow(QStringLiteral("Pulse size"), std::nullopt, std::nullopt, [](const auto& s) { return s.clickRadius; },
                            [](auto& s, double v) { s.clickRadius = v; }, 16, 60, 1.0, pointsLabel));
    if (m_store.reduceMotion()) {
        group->addDivider();
        group->addRow(note(QStringLiteral("Reduce Motion is on, so clicks show a still marker instead of a ripple.")));
    }
}

QString CursorBehaviourBlock::shapeKey() const {
    const auto& s = m_store.settings();
    return QStringLiteral("%1/%2/%3/%4").arg(rawValue(s.style.mode)).arg(s.style.hidesWhenIdle).arg(s.keystrokes.isOn).arg(m_store.keysNeedPermission());
}

void CursorBehaviourBlock::build(PointerGroup* group) {
    const auto& settings = m_store.settings();
    const bool clicksOnly = settings.style.mode == SpotlightMode::clicksOnly;
    auto* control = new QWidget;
    auto* line = new QHBoxLayout(control);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const std::vector<int> choices{1, 2, 3, 5, 10};
    QStringList labels;
    int current = 2;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        labels << idleChoiceLabel(choices[i]);
        if (std::abs(settings.style.idleSeconds - choices[i]) < 1e-9) current = int(i);
    }
    auto* after = popUp(QStringLiteral("After"), labels, current, [this, choices](int index) {
        edit([&](auto& s) { s.style.idleSeconds = choices[std::size_t(index)]; });
    });
    after->setEnabled(settings.style.hidesWhenIdle);
    line->addWidget(after);
    auto* hide = new ToggleSwitch(ToggleSwitch::Size::small);
    hide->setAccessibleName(QStringLiteral("Hide while the pointer rests"));
    hide->bind(Binding<bool>{[this] { return m_store.settings().style.hidesWhenIdle; },
                             [this](bool on) { edit([on](auto& s) { s.style.hidesWhenIdle = on; }); }});
    line->addWidget(hide);
    auto* row = new SettingsRow(
        QStringLiteral("Hide while the pointer rests"),
        clicksOnly ? QStringLiteral("Not used in Clicks Only: nothing shows between clicks.")
                   : QStringLiteral("Comes back the moment you move, drag or click."),
        false, QStringLiteral("The halo or spotlight fades away while the pointer rests. Click pulses always finish."), control);
    row->setEnabled(!clicksOnly);
    group->addRow(row);
    group->addDivider();

    // The keystroke rows.
    const KeystrokeStyle& keys = settings.keystrokes;
    group->addRow(new SettingsToggleRow(
        QStringLiteral("Show the keys you press"),
        m_store.keysNeedPermission() ? QStringLiteral("Needs Input Monitoring.") : QStringLiteral("While Cursor Spotlight is on."),
        Binding<bool>{[this] { return m_store.settings().keystrokes.isOn; },
                      [this](bool on) { edit([on](auto& s) { s.keystrokes.isOn = on; }); }},
        QStringLiteral("Only the keys are shown, never stored. macOS hides password fields from every app.")));
    if (!keys.isOn) return;
    group->addDivider();
    group->addRow(new SettingsRow(
        QStringLiteral("Which keys"), QStringLiteral("Shortcuts keep what you type private; every key suits typing tutorials."),
        false, std::nullopt,
        popUp(QStringLiteral("Which keys"), {QStringLiteral("Shortcuts and special keys"), QStringLiteral("Every key")},
              keys.filter == KeystrokeStyle::Filter::all ? 1 : 0, [this](int index) {
                  edit([index](auto& s) {
                      s.keystrokes.filter = index == 1 ? KeystrokeStyle::Filter::all : KeystrokeStyle::Filter::shortcuts;
                  });
              })));
    group->addDivider();
    int position = 0;
    for (std::size_t i = 0; i < KeystrokeStyle::allPositions.size(); ++i)
        if (KeystrokeStyle::allPositions[i] == keys.position) position = int(i);
    group->addRow(new SettingsRow(
        QStringLiteral("Where"), std::nullopt, false, std::nullopt,
        popUp(QStringLiteral("Where"),
              {QStringLiteral("Bottom centre"), QStringLiteral("Bottom left"), QStringLiteral("Bottom right"), QStringLiteral("Top centre")},
              position, [this](int index) {
                  edit([index](auto& s) { s.keystrokes.position = KeystrokeStyle::allPositions[std::size_t(index)]; });
              })));
    auto keySlider = [this](const QString& label, double lower, double upper, double KeystrokeStyle::* field) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setFixedWidth(160);
        slider->setAccessibleName(label);
        slider->setRange(0, 1000);
        connect(slider, &QSlider::valueChanged, this, [this, lower, upper, field](int v) {
            edit([&](auto& s) { s.keystrokes.*field = lower + (upper - lower) * v / 1000.0; });
        });
        onRefresh([this, slider, lower, upper, field] {
            QSignalBlocker block(slider);
            slider->setValue(int(std::lround((m_store.settings().keystrokes.*field - lower) / (upper - lower) * 1000)));
        });
        return slider;
    };
    group->addDivider();
    group->addRow(new SettingsRow(QStringLiteral("Size"), std::nullopt, false, std::nullopt,
                                  keySlider(QStringLiteral("Key size"), 0.7, 1.6, &KeystrokeStyle::size)));
    group->addDivider();
    auto* stays = new SettingsRow(QStringLiteral("Each key stays for"), keySecondsLabel(keys.seconds), false, std::nullopt,
                                  keySlider(QStringLiteral("Each key stays for"), 0.8, 4.0, &KeystrokeStyle::seconds));
    onRefresh([this, stays] {
        if (stays->detailLabel()) stays->detailLabel()->setText(keySecondsLabel(m_store.settings().keystrokes.seconds));
    });
    group->addRow(stays);
    group->addDivider();
    auto* sample = new QWidget;
    sample->setObjectName(QStringLiteral("keySample"));
    auto* sampleLine = new QHBoxLayout(sample);
    sampleLine->setContentsMargins(12, 12, 12, 12);
    sampleLine->addStretch(1);
    sampleLine->addWidget(new KeyChip(QStringLiteral("\u2318 S"), keys.size * 0.6, false));
    sampleLine->addWidget(new KeyChip(QStringLiteral("\u21E7 \u2318 4"), keys.size * 0.6, false));
    sampleLine->addStretch(1);
    group->addRow(sample);
}

SpotlightShortcutsBlock::SpotlightShortcutsBlock(CursorSpotlightStore& store, const KeyboardLayouts* layouts,
                                                 ShortcutRegistry* owners, QWidget* parent)
    : SpotlightBlock(store, parent), m_layouts(layouts), m_owners(owners) {}

QString SpotlightShortcutsBlock::shapeKey() const {
    return m_store.shortcutProblem().value_or(QString()) + QLatin1Char('\n') + m_store.modeShortcutProblem().value_or(QString());
}

void SpotlightShortcutsBlock::build(PointerGroup* group) {
    auto recorder = [this](int slot, const QString& owner, std::optional<KeyCombo> fallback, const QString& clearHelp) {
        auto* r = new ShortcutRecorder(m_layouts);
        r->setShortcut(m_store.shortcut(slot));
        r->setDefaultShortcut(fallback);
        r->setClearHelp(clearHelp);
        r->setOnShortcutChanged([this, slot](const std::optional<KeyCombo>& combo) { m_store.setShortcut(slot, combo, false); });
        // Both hot keys step aside while either is recorded.
        r->setOnSuspend([this] { m_store.suspendShortcuts(); });
        r->setOnResume([this] { m_store.registerShortcuts(); });
        ShortcutRegistry* owners = m_owners;
        r->setValidate([owners, owner](const KeyCombo& combo) -> std::optional<QString> {
            if (!owners) return combo.typingProblem();
            return owners->problem(combo, {}, owner);
        });
        onRefresh([this, r, slot] {
            if (!r->isRecording()) r->setShortcut(m_store.shortcut(slot));
        });
        return r;
    };
    const auto problem = m_store.shortcutProblem();
    group->addRow(new SettingsRow(QStringLiteral("Turn Cursor Spotlight on or off"),
                                  problem.value_or(QStringLiteral("Works in any app, with Vantrel's window closed.")),
                                  problem.has_value(), std::nullopt,
                                  recorder(0, QStringLiteral("Cursor Spotlight"), CursorSpotlightSettings::defaultShortcut(),
                                           QStringLiteral("No shortcut: use the switch here or the menu bar"))));
    group->addDivider();
    const auto modeProblem = m_store.modeShortcutProblem();
    group->addRow(new SettingsRow(
        QStringLiteral("Switch to the next mode"),
        modeProblem.value_or(QStringLiteral("Halo, then Spotlight, then Clicks Only. The menu bar also lists every mode.")),
        modeProblem.has_value(), std::nullopt,
        recorder(1, QStringLiteral("Cursor Spotlight next mode"), std::nullopt,
                 QStringLiteral("No shortcut: choose the mode here or in the menu bar"))));
}

} // namespace vantrel
