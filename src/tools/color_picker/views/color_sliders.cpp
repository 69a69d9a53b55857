#include "tools/color_picker/views/color_sliders.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"
#include "platform/core/user_defaults.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

constexpr char kModelKey[] = "colorPickerSliderModel";
constexpr char kSpaceKey[] = "colorPickerSliderSpace";
// Sliders move in tenths, so a typed 50.4 shows where it belongs.
constexpr int kSliderScale = 10;

} // namespace

QString rawValue(SliderModel model) {
    switch (model) {
    case SliderModel::rgb: return QStringLiteral("rgb");
    case SliderModel::hsl: return QStringLiteral("hsl");
    case SliderModel::hsb: return QStringLiteral("hsb");
    }
    return {};
}

SliderModel sliderModelFromRaw(const QString& raw) {
    for (SliderModel m : {SliderModel::rgb, SliderModel::hsl, SliderModel::hsb})
        if (rawValue(m) == raw)
            return m;
    return SliderModel::rgb;
}

RGBSpace sliderSpaceFromRaw(const QString& raw) {
    return raw == QLatin1String("displayP3") ? RGBSpace::displayP3 : RGBSpace::sRGB;
}

const std::array<SliderChannel, 3>& sliderChannels(SliderModel model) {
    static const std::array<SliderChannel, 3> rgb{{{"Red", 255}, {"Green", 255}, {"Blue", 255}}};
    static const std::array<SliderChannel, 3> hsl{{{"Hue", 360}, {"Saturation", 100}, {"Lightness", 100}}};
    static const std::array<SliderChannel, 3> hsb{{{"Hue", 360}, {"Saturation", 100}, {"Brightness", 100}}};
    switch (model) {
    case SliderModel::rgb: return rgb;
    case SliderModel::hsl: return hsl;
    case SliderModel::hsb: return hsb;
    }
    return rgb;
}

ChannelValues readChannels(const ColorValue& color, SliderModel model, RGBSpace space, double stickyHue) {
    const ColorValue c = color.rgb(space).color;
    if (model == SliderModel::rgb)
        return {c.red * 255, c.green * 255, c.blue * 255};
    const Triple t = model == SliderModel::hsl ? rgbToHSL(c.red, c.green, c.blue) : rgbToHSB(c.red, c.green, c.blue);
    return {t[1] < 0.0001 ? stickyHue : t[0], t[1] * 100, t[2] * 100};
}

ChannelWrite writeChannel(const ColorValue& color, SliderModel model, RGBSpace space, double stickyHue, int index,
                          double value) {
    ChannelValues v = readChannels(color, model, space, stickyHue);
    const double upper = sliderChannels(model)[std::size_t(index)].upper;
    value = std::min(std::max(value, 0.0), upper);
    v[std::size_t(index)] = value;
    if (index == 0 && model != SliderModel::rgb)
        stickyHue = value;
    Triple rgb{};
    switch (model) {
    case SliderModel::rgb: rgb = {v[0] / 255, v[1] / 255, v[2] / 255}; break;
    case SliderModel::hsl: {
        const double l = v[2] / 100;
        const double chroma = (v[1] / 100) * (1 - std::fabs(2 * l - 1));
        rgb = hueChromaToRGB(v[0], chroma, l - chroma / 2);
        break;
    }
    case SliderModel::hsb: rgb = hsbToRGB(v[0], v[1] / 100, v[2] / 100); break;
    }
    const double alpha = std::clamp(color.alpha, 0.0, 1.0);
    return {ColorValue::fromComponents(space, rgb[0], rgb[1], rgb[2], alpha), stickyHue};
}

int shownOpacity(const ColorValue& color) { return int(std::lround(color.alpha * 100)); }

ColorValue withOpacity(const ColorValue& color, double percent) {
    ColorValue c = color;
    c.alpha = std::clamp(percent / 100, 0.0, 1.0);
    return c;
}

bool isOutsideSRGB(const ColorValue& color) {
    const Triple s = color.converted(RGBSpace::sRGB);
    return std::any_of(s.begin(), s.end(), [](double v) { return v < -1.5 / 255 || v > 1 + 1.5 / 255; });
}

QString outsideSRGBWarning() {
    return QStringLiteral(
        "This colour is outside sRGB. Moving an sRGB slider brings it into sRGB; choose Display P3 to keep it wide.");
}

ColorSliders::ColorSliders(ColorPickerStore& store, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent), m_store(store), m_defaults(defaults) {
    setObjectName(QStringLiteral("colorSliders"));
    if (defaults) {
        m_model = sliderModelFromRaw(defaults->string(QString::fromLatin1(kModelKey)));
        m_space = sliderSpaceFromRaw(defaults->string(QString::fromLatin1(kSpaceKey)));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&store, &ColorPickerStore::changed, this, [this] { refresh(); });
}

void ColorSliders::setModel(SliderModel model) {
    m_model = model;
    if (m_defaults)
        m_defaults->setValue(QString::fromLatin1(kModelKey), rawValue(model));
    rebuild();
}

void ColorSliders::setSpace(RGBSpace space) {
    m_space = space;
    if (m_defaults)
        m_defaults->setValue(QString::fromLatin1(kSpaceKey),
                             space == RGBSpace::displayP3 ? QStringLiteral("displayP3") : QStringLiteral("sRGB"));
    rebuild();
}

void ColorSliders::setChannel(int index, double value) {
    const ChannelWrite w = writeChannel(m_store.editorColor(), m_model, m_space, m_stickyHue, index, value);
    m_stickyHue = w.stickyHue;
    m_store.setEditor(w.color, ColorPickerStore::typedOrigin());
    refresh();
}

void ColorSliders::setOpacity(double percent) {
    const ColorOrigin origin = m_store.editorOrigin();
    m_store.setEditor(withOpacity(m_store.editorColor(), percent), origin);
    refresh();
}

void ColorSliders::rebuild() {
    delete m_body;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(10);
    auto segmented = [&](const QString& name, const QStringList& titles, int selected, std::function<void(int)> choose) {
        auto* box = new QWidget;
        box->setAccessibleName(name);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < titles.size(); ++i) {
            auto* b = new QPushButton(titles[i]);
            b->setCheckable(true);
            b->setChecked(i == selected);
            group->addButton(b, i);
            row->addWidget(b);
        }
        connect(group, &QButtonGroup::idClicked, this, [this, choose](int id) {
            QMetaObject::invokeMethod(this, [choose, id] { choose(id); }, Qt::QueuedConnection);
        });
        pickers->addWidget(box);
        return box;
    };
    segmented(QStringLiteral("Sliders"), {QStringLiteral("RGB"), QStringLiteral("HSL"), QStringLiteral("HSB")}, int(m_model),
              [this](int id) { setModel(SliderModel(id)); });
    QWidget* spaces = segmented(QStringLiteral("Colour Space"), {QStringLiteral("sRGB"), QStringLiteral("Display P3")},
                                m_space == RGBSpace::displayP3 ? 1 : 0,
                                [this](int id) { setSpace(id == 1 ? RGBSpace::displayP3 : RGBSpace::sRGB); });
    spaces->setToolTip(QStringLiteral("The space the sliders work in"));
    pickers->addStretch(1);
    column->addLayout(pickers);

    auto addRow = [&](const QString& label, double upper, int index) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* title = new TextLabel(label, TextStyle::body, Tone::secondary);
        title->setFixedWidth(78);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("slider%1").arg(index));
        slider->setRange(0, int(upper * kSliderScale));
        slider->setAccessibleName(label);
        auto* field = new QDoubleSpinBox;
        field->setObjectName(QStringLiteral("field%1").arg(index));
        field->setDecimals(1);
        field->setRange(-1e6, 1e6); // the setter clamps whatever arrives
        field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(58);
        field->setAccessibleName(label + QStringLiteral(" value"));
        field->setKeyboardTracking(false);
        auto set = [this, index](double v) {
            if (m_updating)
                return;
            index < 3 ? setChannel(index, v) : setOpacity(v);
        };
        connect(slider, &QSlider::valueChanged, this, [set](int v) { set(double(v) / kSliderScale); });
        connect(field, &QDoubleSpinBox::valueChanged, this, set);
        row->addWidget(title);
        row->addWidget(slider, 1);
        row->addWidget(field);
        column->addLayout(row);
    };
    const auto& channels = sliderChannels(m_model);
    for (int i = 0; i < 3; ++i)
        addRow(QString::fromLatin1(channels[std::size_t(i)].label), channels[std::size_t(i)].upper, i);
    addRow(QStringLiteral("Opacity"), 100, 3);

    auto* warning = new TextLabel(outsideSRGBWarning(), TextStyle::caption);
    warning->setObjectName(QStringLiteral("outsideSRGB"));
    warning->setColor(brand::warning());
    warning->setWraps(true);
    column->addWidget(warning);
    refresh();
}

void ColorSliders::refresh() {
    if (!m_body)
        return;
    m_updating = true;
    const ChannelValues v = readChannels(m_store.editorColor(), m_model, m_space, m_stickyHue);
    for (int i = 0; i < 4; ++i) {
        const double value = i < 3 ? v[std::size_t(i)] : shownOpacity(m_store.editorColor());
        if (auto* slider = m_body->findChild<QSlider*>(QStringLiteral("slider%1").arg(i))) {
            slider->setValue(int(std::lround(value * kSliderScale)));
            slider->setAccessibleDescription(formatDecimal(0, true, value) + (i == 3 ? QStringLiteral("%") : QString()));
        }
        if (auto* field = m_body->findChild<QDoubleSpinBox*>(QStringLiteral("field%1").arg(i)))
            field->setValue(i < 3 ? std::round(value * 10) / 10 : value);
    }
    if (auto* warning = m_body->findChild<QWidget*>(QStringLiteral("outsideSRGB")))
        warning->setVisible(m_space == RGBSpace::sRGB && isOutsideSRGB(m_store.editorColor()));
    m_updating = false;
}

} // namespace vantrel
