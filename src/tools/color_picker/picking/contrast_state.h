#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

enum class ContrastTarget { aaLarge, aaNormal, aaaNormal };
inline constexpr std::array<ContrastTarget, 3> kContrastTargets{ContrastTarget::aaLarge, ContrastTarget::aaNormal,
                                                                ContrastTarget::aaaNormal};
QString rawValue(ContrastTarget target);
std::optional<ContrastTarget> contrastTargetFromRaw(const QString& raw);
double ratio(ContrastTarget target);
QString title(ContrastTarget target);

// The contrast checker's colours and fix target, kept by the store for the run (never saved).
// Writing an equal value changes nothing and emits nothing.
class ContrastState final : public QObject {
    Q_OBJECT
public:
    explicit ContrastState(QObject* parent = nullptr);

    const ColorValue& text() const { return m_text; }
    const ColorValue& background() const { return m_background; }
    const ColorValue& underlying() const { return m_underlying; }
    ContrastTarget target() const { return m_target; }
    void setText(const ColorValue& color);
    void setBackground(const ColorValue& color);
    void setUnderlying(const ColorValue& color);
    void setTarget(ContrastTarget target);

Q_SIGNALS:
    void changed();

private:
    bool write(ColorValue& field, const ColorValue& value);

    ColorValue m_text{RGBSpace::sRGB, 29 / 255.0, 29 / 255.0, 31 / 255.0, 1};
    ColorValue m_background = ColorValue::white();
    ColorValue m_underlying = ColorValue::white();
    ContrastTarget m_target = ContrastTarget::aaNormal;
};

} // namespace vantrel
