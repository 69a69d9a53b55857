#pragma once

// The editor card's sliders: three channels in RGB, HSL or HSB over sRGB or Display P3, and opacity.

#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <QWidget>
#include <array>
#include <optional>

namespace vantrel {

class ColorPickerStore;
class UserDefaults;

enum class SliderModel { rgb, hsl, hsb };
QString rawValue(SliderModel model);
SliderModel sliderModelFromRaw(const QString& raw); // the default (rgb) for an unknown value
RGBSpace sliderSpaceFromRaw(const QString& raw);    // the default (sRGB) for an unknown value

struct SliderChannel {
    const char* label;
    double upper; // every channel starts at 0
};
const std::array<SliderChannel, 3>& sliderChannels(SliderModel model);

using ChannelValues = std::array<double, 3>;
ChannelValues readChannels(const ColorValue& color, SliderModel model, RGBSpace space, double stickyHue);

struct ChannelWrite {
    ColorValue color;
    double stickyHue = 0;
};
// The colour after channel `index` is set to `value` (clamped into its range).
ChannelWrite writeChannel(const ColorValue& color, SliderModel model, RGBSpace space, double stickyHue, int index,
                          double value);

int shownOpacity(const ColorValue& color);
ColorValue withOpacity(const ColorValue& color, double percent);
// Outside sRGB by more than 1.5/255 on a component.
bool isOutsideSRGB(const ColorValue& color);
QString outsideSRGBWarning();

class ColorSliders final : public QWidget {
    Q_OBJECT
public:
    ColorSliders(ColorPickerStore& store, UserDefaults* defaults, QWidget* parent = nullptr);
    SliderModel model() const { return m_model; }
    RGBSpace space() const { return m_space; }
    double stickyHue() const { return m_stickyHue; }
    void setModel(SliderModel model);
    void setSpace(RGBSpace space);
    void setChannel(int index, double value);
    void setOpacity(double percent);
    void refresh();

private:
    void rebuild();

    ColorPickerStore& m_store;
    UserDefaults* m_defaults;
    SliderModel m_model = SliderModel::rgb;
    RGBSpace m_space = RGBSpace::sRGB;
    double m_stickyHue = 0;
    QWidget* m_body = nullptr;
    bool m_updating = false;
};

} // namespace vantrel
